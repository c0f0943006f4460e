/* The patcher's editing controller (class "jpatchercontroller" in "nobox",
   made by each patcher with the patcher as its one argument): every edit a
   user can undo runs through it as a named transaction that records the
   messages reversing it.  Operations that take boxes accept box ids,
   monikers or the boxes themselves.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JPATCHERCONTROLLER_H
#define ZEK_JPATCHERCONTROLLER_H

#include "zek_types.h"
#include "zek_geometry.h"
#include "zek_jundo.h"

/* Declares a per-patcher object that turns editing requests into undo records. A caller opens a
   transaction, runs operations that take counted atom arrays, then ends or cancels it; the open
   groups sit in a list on the controller, beside its undo object. The view, prototype name and
   position are controller state, so they must be set before the operation that is to use them.
   Boxes travel between copy and paste as dictionaries, binbufs or clipboard text, and a set of
   flag bits chooses how new ones are treated. */
ZEK_EXTERN_C_BEGIN

struct linklist;
struct _dictionary;
struct binbuf;

/* flags of new boxes */
enum {
  /* The values from here to JPC_NEW_POSITION are single bits, so they combine with | and test with
     &. The next free bit is 0x200; reusing a lower one would also change the presets below, which
     are written as plain numbers. */
  JPC_NEW_FRONT = 0x1,
  JPC_NEW_SCROLL = 0x2,
  JPC_NEW_OFFSET = 0x4,
  JPC_NEW_FIXWIDTH = 0x8,
  JPC_NEW_SELECT = 0x10,
  JPC_NEW_AVOID = 0x20,
  JPC_NEW_INSIGHT = 0x40,
  JPC_NEW_PROTONAME = 0x80,
  /* A bit carries no coordinates. The point has to be in the controller's position field
     beforehand, just as JPC_NEW_PROTONAME depends on protoname. */
  JPC_NEW_POSITION = 0x100,
  /* 0x53 is 0x40 + 0x10 + 0x2 + 0x1: INSIGHT, SELECT, SCROLL and FRONT. OFFSET (0x4) is not part
     of it. */
  JPC_FLAGS_PASTE = 0x53,
  /* 0x17 is 0x10 + 0x4 + 0x2 + 0x1: SELECT, OFFSET, SCROLL and FRONT. Compared with
     JPC_FLAGS_PASTE it gains OFFSET and drops INSIGHT. */
  JPC_FLAGS_PASTEAT = 0x17,
  /* 0x11 is SELECT and FRONT, with neither SCROLL nor OFFSET. */
  JPC_FLAGS_DUPLICATE = 0x11,
  /* 0x12 is SELECT and SCROLL. It is the one preset without FRONT. */
  JPC_FLAGS_PASTEREPLACE = 0x12
};

typedef struct _jpatchercontroller {
  /* Must stay the first member: a pointer to the controller is also used as a t_object pointer,
     which works because both have the same address. */
  t_object ob;
  t_object *patcher;
  t_jundo *undo;
  /* A list rather than one pointer, so a transaction can be opened while another is still open;
     jpatchercontroller_toptransaction gives access to the top one. */
  struct linklist *transactions;
  /* This and savetextgroup are single pointers apart from the transactions list, so each can refer
     to no more than one group at a time. */
  t_jundo_commandgroup *saveboxgroup;
  t_jundo_commandgroup *savetextgroup;
  t_object *view;
  t_pt pasteoffset;
  int32_t offsetdisabled;
  int32_t autoeditnextbox;
  int32_t keepnewobjects;
  t_symbol *protoname;
  t_pt position;
  void *obex;
} t_jpatchercontroller;

/* Has to run before a controller is made, since creation looks the class up by name. */
ZEK_API void jpatchercontroller_initclass(void);

/* transactions */
ZEK_API t_zek_err jpatchercontroller_begintransaction(t_jpatchercontroller *x, const char *name);
/* This and the localized form both take a t_symbol, so the compiler will not notice a command
   passed as a key or the reverse. The plain form above takes C text instead. */
ZEK_API t_zek_err jpatchercontroller_begintransaction_command(t_jpatchercontroller *x, t_symbol *command);
ZEK_API t_zek_err jpatchercontroller_begintransaction_localized(t_jpatchercontroller *x, t_symbol *key);
ZEK_API t_zek_err jpatchercontroller_endtransaction(t_jpatchercontroller *x);
/* The alternative to jpatchercontroller_endtransaction. Each begin needs one of the two on every
   way out, early error returns included; otherwise the group stays open and later edits fall into
   it. */
ZEK_API t_zek_err jpatchercontroller_canceltransaction(t_jpatchercontroller *x);
ZEK_API t_jundo_commandgroup *jpatchercontroller_toptransaction(t_jpatchercontroller *x);

/* undo */
ZEK_API t_zek_err jpatchercontroller_undo(t_jpatchercontroller *x);
ZEK_API t_zek_err jpatchercontroller_redo(t_jpatchercontroller *x);

/* settings */
ZEK_API void jpatchercontroller_setpatcherview(t_jpatchercontroller *x, t_object *view);
ZEK_API void jpatchercontroller_setautoeditnextbox(t_jpatchercontroller *x);
/* The parameter is long but the field is int32_t. Pass 0 or 1: on a platform with 64-bit long, a
   value such as 0x100000000 would become 0 when narrowed. */
ZEK_API void jpatchercontroller_setkeepnewobjects(t_jpatchercontroller *x, long keep);
ZEK_API void jpatchercontroller_setprotoname(t_jpatchercontroller *x, t_symbol *name);
ZEK_API void jpatchercontroller_setposition(t_jpatchercontroller *x, double px, double py);
ZEK_API long jpatchercontroller_disableoffset(t_jpatchercontroller *x, long flag);

/* undoable operations: boxes as atoms (ids, monikers or boxes) */
ZEK_API t_zek_err jpatchercontroller_moveboxes(t_jpatchercontroller *x, t_symbol *layer, double dx, double dy,
                                               long count, t_atom *boxes);
/* One dx, dy pair serves the whole list of count boxes. To give a box its own rectangle, use
   jpatchercontroller_setboxrect, which takes one box and a full t_rect. */
ZEK_API t_zek_err jpatchercontroller_sizeboxes(t_jpatchercontroller *x, t_symbol *layer, double dx, double dy,
                                               long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_setboxrect(t_jpatchercontroller *x, t_symbol *layer, long record, t_object *box,
                                                t_rect *r);
/* Takes no rectangle or distance, so it has nothing to change the boxes with: it deals with the
   rectangles they have now and belongs before a change, not after it. */
ZEK_API t_zek_err jpatchercontroller_saveboxrects(t_jpatchercontroller *x, t_symbol *layer, long count, t_atom *boxes);
/* Here flags comes before count, whereas jpatchercontroller_pastefrombinbuf takes count before
   flags. Both are long, so a swapped pair compiles silently. */
ZEK_API t_zek_err jpatchercontroller_newobjects(t_jpatchercontroller *x, long flags, long count, t_atom *items);
ZEK_API t_zek_err jpatchercontroller_removeobjects(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_newlines(t_jpatchercontroller *x, long count, t_atom *lines);
ZEK_API t_zek_err jpatchercontroller_removelines(t_jpatchercontroller *x, long count, t_atom *lines);
ZEK_API t_zek_err jpatchercontroller_completeconnection(t_jpatchercontroller *x, t_object *line, t_object *box,
                                                        long inlet);
ZEK_API t_zek_err jpatchercontroller_copyboxes(t_jpatchercontroller *x, long count, t_atom *boxes, long compressed);
ZEK_API t_zek_err jpatchercontroller_cutboxes(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_paste(t_jpatchercontroller *x);
ZEK_API t_zek_err jpatchercontroller_pasteat(t_jpatchercontroller *x, double px, double py);
ZEK_API t_zek_err jpatchercontroller_pastereplaceboxes(t_jpatchercontroller *x, long count, t_atom *boxes);
/* The dictionary describes the replacement and the atoms name the boxes to be replaced; flags
   comes first, ahead of both. */
ZEK_API t_zek_err jpatchercontroller_replaceboxes(t_jpatchercontroller *x, long flags, struct _dictionary *d,
                                                  long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_duplicateboxes(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_entertext(t_jpatchercontroller *x, t_object *box, long fixwidth,
                                               const char *text);
/* Takes a single atom with no count, so it handles exactly one box, whereas
   jpatchercontroller_entertext takes the box itself along with the text. */
ZEK_API t_zek_err jpatchercontroller_beginentertext(t_jpatchercontroller *x, t_atom *box);
/* Two separate counted arrays of the same types: n values first, then count objects. Setting a
   four-part colour on three boxes means n = 4 and count = 3; swapping the pairs compiles but reads
   the wrong arrays. */
ZEK_API t_zek_err jpatchercontroller_setattr(t_jpatchercontroller *x, t_symbol *attr, long n, t_atom *values,
                                             long count, t_atom *objects);
/* Has no object list because the target is the controller's own patcher. */
ZEK_API t_zek_err jpatchercontroller_setpatcherattr(t_jpatchercontroller *x, t_symbol *attr, long n, t_atom *values);
/* The atoms are pairs, not the plain list of boxes that the four relative ordering calls below
   take. */
ZEK_API t_zek_err jpatchercontroller_setzorder(t_jpatchercontroller *x, long count, t_atom *pairs);
ZEK_API t_zek_err jpatchercontroller_bringtofront(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_sendtoback(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_bringforward(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_sendbackward(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_includebg(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_excludebg(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_hideobjects(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_showobjects(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_ignoreclick(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_respondtoclick(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_addtopresentation(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_removefrompresentation(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_alignboxes(t_jpatchercontroller *x, t_symbol *layer, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_alignconnections(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_fixwidth(t_jpatchercontroller *x, t_object *view, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_route(t_jpatchercontroller *x, long count, t_atom *lines);
ZEK_API t_zek_err jpatchercontroller_alignlines(t_jpatchercontroller *x, long count, t_atom *lines);
ZEK_API t_zek_err jpatchercontroller_removesegment(t_jpatchercontroller *x, t_object *line, long index);
/* record and index are neighbouring longs, so check their order at the call: record comes first.
   In jpatchercontroller_movelines, record likewise comes before count. */
ZEK_API t_zek_err jpatchercontroller_movesegment(t_jpatchercontroller *x, t_object *line, long record, long index,
                                                 double dx, double dy);
ZEK_API t_zek_err jpatchercontroller_movelines(t_jpatchercontroller *x, long record, long count, t_atom *lines,
                                               double dx, double dy);
ZEK_API t_zek_err jpatchercontroller_savelinemidpoints(t_jpatchercontroller *x, long count, t_atom *lines);
ZEK_API t_zek_err jpatchercontroller_setdefaults(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_adddependency(t_jpatchercontroller *x, t_symbol *name, t_fourcc type);
ZEK_API t_zek_err jpatchercontroller_removedependency(t_jpatchercontroller *x, t_symbol *name, t_fourcc type);
/* A dependency is identified by name and type together, so both the old and the new pair are
   passed, even when just one half changes. */
ZEK_API t_zek_err jpatchercontroller_setdependency(t_jpatchercontroller *x, t_symbol *oldname, t_fourcc oldtype,
                                                   t_symbol *newname, t_fourcc newtype);
ZEK_API t_zek_err jpatchercontroller_cleardependencies(t_jpatchercontroller *x);
/* An index stands for a place in the list, not for an entry. After an add, removal or clear, look
   it up again before using it here or in jpatchercontroller_removedependencyat. */
ZEK_API t_zek_err jpatchercontroller_setdependencyat(t_jpatchercontroller *x, long index, t_symbol *name,
                                                     t_fourcc type);
ZEK_API t_zek_err jpatchercontroller_removedependencyat(t_jpatchercontroller *x, long index);

/* further functions */
ZEK_API t_object *jpatchercontroller_createobject(t_jpatchercontroller *x, struct _dictionary *d, long flags);
/* Returns the object rather than an error code, so the caller tests the pointer and has no reason
   for a failure. */
ZEK_API t_zek_err jpatchercontroller_connectobjects(t_jpatchercontroller *x, t_object *src, long outlet,
                                                    t_object *dst, long inlet);
/* The result has the type jpatchercontroller_pastefromdictionary takes, so boxes can be copied and
   pasted this way without passing through clipboard text. */
ZEK_API struct _dictionary *jpatchercontroller_copytodictionary(t_jpatchercontroller *x, long count, t_atom *boxes);
ZEK_API t_zek_err jpatchercontroller_pastefromdictionary(t_jpatchercontroller *x, struct _dictionary *d, long flags);
ZEK_API t_zek_err jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *x, struct binbuf *b, long count,
                                                     long flags);
ZEK_API t_zek_err jpatchercontroller_pastefileat(t_jpatchercontroller *x, const char *filename, double px, double py);
ZEK_API t_zek_err jpatchercontroller_pastefileintoobject(t_jpatchercontroller *x, t_object *o, const char *filename);
ZEK_API t_zek_err jpatchercontroller_applyboxprototype(t_jpatchercontroller *x, t_object *box, t_symbol *name,
                                                       long flags);
/* The group to record into is passed explicitly, here and in jpatchercontroller_savepatcherattr,
   instead of being implied by the controller's open transaction. */
ZEK_API t_zek_err jpatchercontroller_saveattr(t_jpatchercontroller *x, t_jundo_commandgroup *group, long count,
                                              t_atom *objects, t_symbol *attr);
ZEK_API t_zek_err jpatchercontroller_savepatcherattr(t_jpatchercontroller *x, t_jundo_commandgroup *group,
                                                     t_symbol *attr);
/* Takes the view as an argument, as jpatchercontroller_fixwidth does, so the caller chooses it
   independently of the controller's view field. */
ZEK_API t_zek_err jpatchercontroller_movetoavoidcollision(t_jpatchercontroller *x, long count, t_atom *boxes,
                                                          t_object *view);

/* The in-memory clipboard behind the "clipboard" class until the view's
   system clipboard is registered: its text (JSON, compressed JSON or
   legacy patcher text); null clears it. */
ZEK_API void jpatchercontroller_memoryclipboard_settext(const char *text);
/* The text is const and belongs to the clipboard: do not write to it or free it, and copy it if it
   must outlast the next settext. */
ZEK_API const char *jpatchercontroller_memoryclipboard_gettext(void);

/* New functions go above this line. Below it, a C++ includer would give them C++ names that do not
   match the library's C symbols. */
ZEK_EXTERN_C_END

#endif
