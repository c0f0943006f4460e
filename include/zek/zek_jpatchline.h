/* Patch cords: the cord record (class "jpatchline" in "nobox"), which joins
   an outlet of one box to an inlet of another in one patcher, owns its
   midpoints, cached path and look, and the kernel connection.  Made with
   object_new_typed("nobox", "jpatchline", (patcher, dictionary)) or
   (patcher, source box, outlet, destination box, inlet).  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JPATCHLINE_H
#define ZEK_JPATCHLINE_H

#include "zek_types.h"
#include "zek_geometry.h"
#include "zek_jbox.h"

/* Declares the cord record and the patcher functions that work on cords and boxes. A cord is built
   from a dictionary or from its two ends, linked into its patcher and plugged to make the kernel
   connection; its trail of midpoints feeds a cached path used for geometry and drawing. The
   patcher functions cover linking, temporary marks, queries and conversion to and from
   dictionaries. They take no undo object, so an edit the user can undo has to start at the
   patcher's controller instead. */
ZEK_EXTERN_C_BEGIN

struct outlet;
struct inlet;

/* midpoints: count, capacity, then capacity points */
typedef struct _jpatchline_trail {
  /* Keep 0 <= count <= capacity. Just the first count points hold midpoints; the rest is room to
     grow. */
  int32_t count;
  int32_t capacity;
  /* Declared with one element but allocated longer. As sizeof already includes one point, capacity
     4 needs sizeof(t_jpatchline_trail) + 3 * sizeof(t_pt) bytes. Growing may move the block, so
     the cord's trail pointer must be updated too. */
  t_pt points[1];
} t_jpatchline_trail;

typedef struct _jpatchline_paintmethod {
  /* Stored as the generic method type, so the compiler cannot check a painter's parameters; it
     must accept exactly these three. */
  method paint;           /* (cord, view, selected) */
  double linewidth;
  double margin;
} t_jpatchline_paintmethod;

typedef struct _jpatchline {
  t_object ob;
  t_jpatcher *patcher;
  /* The source end is box1, outletnum and outlet; the destination end is box2, inletnum and inlet.
     Keep the three parts of an end in step when changing one. */
  t_jbox *box1;
  int32_t outletnum;
  struct outlet *outlet;
  t_jbox *box2;
  t_object *wiretap;
  /* Held as int32_t, although jpatchline_get_inletnum returns long. */
  int32_t inletnum;
  struct inlet *inlet;
  /* Holds just the points between the two ends. A cord with 3 midpoints runs through 5 points and
     so has 4 segments, which is why segment and midpoint indexes have different ranges. */
  t_jpatchline_trail *trail;
  /* A change to the trail or to an end makes this stale, so it must go back to null. The shared
     empty path belongs to no single cord and must not be destroyed with one. */
  void *path;             /* t_jpath *, null when it must be rebuilt; until first drawn, a shared empty one */
  t_rect bounds;
  t_jpatchline_paintmethod *paintmethod;
  /* Because routing and marking share this field, one overwrites the other. Do not keep a routing
     value here across a marking pass, or it will be taken for a mark. */
  t_ptr_int routedata;    /* also the cord's mark during the patcher's passes */
  t_jrgba color;
  char connected;
  char straightstart;
  char straightend;
  char hidden;
  char pulsate;
  char pulsephase;
  char colorset;
  char probing;
  double straightthresh;
  t_symbol *defpaintmethod;
} t_jpatchline;

/* Must run before the first cord is made, because object_new_typed finds the class by name. */
ZEK_API void jpatchline_initclass(void);
/* The argument count tells the two forms apart: 2 atoms for patcher and dictionary, 5 for patcher,
   source box, outlet, destination box and inlet. */
ZEK_API t_jpatchline *jpatchline_new(t_symbol *s, long argc, t_atom *argv);
ZEK_API void jpatchline_free(t_jpatchline *x);

/* connection */
ZEK_API t_zek_err jpatchline_completeconnection(t_jpatchline *x, t_jbox *box, long num);
/* Makes the kernel connection, and jpatchline_unplug undoes it. This is separate from membership
   in the patcher, which jpatcher_linkline and jpatcher_unlinkline handle. */
ZEK_API t_zek_err jpatchline_plugin(t_jpatchline *x);
ZEK_API void jpatchline_unplug(t_jpatchline *x);
ZEK_API void jpatchline_patchlineupdate(t_jpatchline *x, long state);
ZEK_API void jpatchline_updateinletnum(t_jpatchline *x, long notify);
ZEK_API void jpatchline_updateoutletnum(t_jpatchline *x, long notify);
ZEK_API void jpatchline_notifychanged(t_jpatchline *x);

/* geometry: 0, or -1 when the point does not exist */
ZEK_API t_zek_err jpatchline_getstartpoint(t_jpatchline *x, t_pt *out);
ZEK_API t_zek_err jpatchline_getendpoint(t_jpatchline *x, t_pt *out);
ZEK_API long jpatchline_getnummidpoints(t_jpatchline *x);
ZEK_API t_zek_err jpatchline_settrail(t_jpatchline *x, long ac, t_atom *av);
ZEK_API t_zek_err jpatchline_setmidpoint(t_jpatchline *x, long index, double px, double py);
ZEK_API t_zek_err jpatchline_insertsegment(t_jpatchline *x, long index, double px, double py);
ZEK_API t_zek_err jpatchline_removesegment(t_jpatchline *x, long index);
ZEK_API t_zek_err jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy);
/* Uses the message form with a result atom, so its arguments arrive packed in av, unlike the typed
   parameters of jpatchercontroller_movesegment. It has no record argument either. */
ZEK_API t_zek_err jpatchline_movesegment(t_jpatchline *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API t_zek_err jpatchline_straighten(t_jpatchline *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API t_zek_err jpatchline_hittest(t_jpatchline *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API void jpatchline_lineup(t_jpatchline *x);
ZEK_API void jpatchline_updatepath(t_jpatchline *x);
ZEK_API void jpatchline_getbounds(t_jpatchline *x, t_rect *out);

/* look */
ZEK_API void jpatchline_getcolor(t_jpatchline *x, t_jrgba *out);
ZEK_API void jpatchline_setcolor(t_jpatchline *x, t_jrgba *c);
ZEK_API t_symbol *jpatchline_gettype(t_jpatchline *x);
/* Takes a type and no cord, so it registers a painter for that type. Register before
   jpatchline_initpaintmethod runs on a cord meant to use it. */
ZEK_API void jpatchline_addpaintmethod(t_symbol *type, method paint, double linewidth, double margin);
ZEK_API void jpatchline_initpaintmethod(t_jpatchline *x);
ZEK_API void jpatchline_appendtodictionary(t_jpatchline *x, t_dictionary *d);

/* accessors */
ZEK_API t_object *jpatchline_get_box1(t_object *l);
ZEK_API long jpatchline_get_outletnum(t_object *l);
ZEK_API t_object *jpatchline_get_box2(t_object *l);
ZEK_API long jpatchline_get_inletnum(t_object *l);
/* When freeing cords in a loop, fetch the next one first; a freed cord can no longer be asked for
   it. */
ZEK_API t_object *jpatchline_get_nextline(t_object *l);
ZEK_API char jpatchline_get_hidden(t_object *l);
ZEK_API t_zek_err jpatchline_set_hidden(t_object *l, char hidden);

/* ---- cords in a patcher ---- */
ZEK_API t_zek_err jpatcher_linkline(t_jpatcher *x, t_jpatchline *l);
ZEK_API void jpatcher_unlinkline(t_jpatcher *x, t_jpatchline *l);
ZEK_API t_zek_err jpatcher_linkview(t_jpatcher *x, t_object *view);
ZEK_API void jpatcher_unlinkview(t_jpatcher *x, t_object *view);
ZEK_API void jpatcher_linenotify(t_jpatcher *x, t_jpatchline *l, t_symbol *msg);
ZEK_API void *jpatcher_patchernotify(t_jpatcher *x, t_symbol *msg);
ZEK_API void jpatcher_viewnotify(t_jpatcher *x);
ZEK_API void jpatcher_redraw(t_jpatcher *x);
ZEK_API void jpatcher_updatelines(t_jpatcher *x);
ZEK_API void jpatcher_updatedirty(t_jpatcher *x);
ZEK_API t_zek_err jpatcher_deleteobj(t_jpatcher *x, t_jbox *b);
ZEK_API t_zek_err jpatcher_grabfocus(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_movebox(t_jpatcher *x, t_jbox *b, t_symbol *rectname, double dx, double dy);
ZEK_API t_zek_err jpatcher_sizebox(t_jpatcher *x, t_jbox *b, t_symbol *rectname, double dx, double dy);
/* The message form packs the whole request into av, whereas jpatcher_movebox takes one box, a
   rectangle name and the two distances as typed parameters. */
ZEK_API t_zek_err jpatcher_moveboxes(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_sizeboxes(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_remove(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_disconnect(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_freelinesconnectedto(t_jpatcher *x, t_jbox *b, long freeio, t_object *io);
ZEK_API t_zek_err jpatcher_bringtofront(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_sendtoback(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_bringforward(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_sendbackward(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_includebg(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_excludebg(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
/* Lets a nested pass use the box marks without losing its caller's. Each push needs one
   jpatcher_box_poptemp, also on error paths, or the outer pass goes on with the wrong marks. */
ZEK_API void jpatcher_box_pushtemp(t_jpatcher *x);
ZEK_API void jpatcher_box_poptemp(t_jpatcher *x);
ZEK_API void jpatcher_box_cleartemp(t_jpatcher *x);
ZEK_API void jpatcher_box_marktemp(t_jpatcher *x, long ac, t_atom *av);
ZEK_API long jpatcher_box_checktemp(t_jpatcher *x, t_jbox *b);
ZEK_API void jpatcher_box_settemp(t_jpatcher *x, t_jbox *b, long flag);
/* Cords have no push and pop like the boxes, so cord marking passes must not nest. Finish with
   jpatcher_patchline_cleartemp before routedata is used for routing again. */
ZEK_API void jpatcher_patchline_marktemp(t_jpatcher *x, long ac, t_atom *av);
ZEK_API void jpatcher_patchline_cleartemp(t_jpatcher *x);
/* All four values are needed to name one cord: outlet 0 of a box may go to inlets 0 and 1 of the
   same destination, which makes two cords. */
ZEK_API t_jpatchline *jpatcher_getpatchline(t_jpatcher *x, t_jbox *src, long outlet, t_jbox *dst, long inlet);
/* Takes no inlet, so in that example the arguments cannot say which of the two cords is wanted. */
ZEK_API t_jpatchline *jpatcher_linefromobjects(t_jpatcher *x, t_object *src, long outlet, t_object *dst);
ZEK_API t_jbox *jpatcher_getjboxfromobj(t_jpatcher *x, t_object *o);
/* The result comes back through outc and outv together; read outv no further than outc entries. */
ZEK_API t_zek_err jpatcher_getfullyconnectedlines(t_jpatcher *x, long ac, t_atom *av, long *outc, t_atom **outv);
ZEK_API t_zek_err jpatcher_getsemiconnectedlines(t_jpatcher *x, long ac, t_atom *av, long *outc, t_atom **outv);
ZEK_API t_zek_err jpatcher_appendboxestodictionary(t_jpatcher *x, t_dictionary *d, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_appendlinestodictionary(t_jpatcher *x, t_dictionary *d, long ac, t_atom *av);
/* Unlike the two queries above, this has no output count, just the array pointer, so the caller
   must work from the ac it passed in. */
ZEK_API t_zek_err jpatcher_linestodictionaries(t_jpatcher *x, long ac, t_atom *av, t_atom **out);
/* The count and array it gives back have the shape jpatcher_restorelines takes, so a box's cords
   can be put aside while it is replaced and then put back. */
ZEK_API t_zek_err jpatcher_baglines(t_jpatcher *x, t_jbox *b, long *outc, t_atom **outv);
ZEK_API t_zek_err jpatcher_restorelines(t_jpatcher *x, long ac, t_atom *av);
ZEK_API t_zek_err jpatcher_replace(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
/* jpatcher_objectformoniker goes the other way. A moniker is a dictionary describing an object,
   not a pointer to it, so it can be kept where the object itself may be deleted and made again. */
ZEK_API t_dictionary *jpatcher_monikerforobject(t_jpatcher *x, t_object *o);
ZEK_API t_object *jpatcher_objectformoniker(t_jpatcher *x, t_object *o);
ZEK_API t_jbox *jpatcher_boxfromatom(t_jpatcher *x, t_atom *a);
/* fn's parameters are not checked against a, b and c. These are pointers, so pass a double by its
   address. */
ZEK_API void jpatcher_applytolines(t_jpatcher *x, method fn, void *a, void *b, void *c);
ZEK_API t_zek_err jpatcher_addboxlistener(t_jpatcher *x, t_object *o);
ZEK_API t_zek_err jpatcher_removeboxlistener(t_jpatcher *x, t_object *o);
ZEK_API t_zek_err jpatcher_view(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void jpatcher_imbed(t_jpatcher *x, t_object *box);
ZEK_API t_object *jpatcher_getnamedbox(t_jpatcher *x, t_symbol *name);
/* Pair with jpatcher_finishbulkupdate on every way out, or the patcher is left in its bulk state. */
ZEK_API void jpatcher_beginbulkupdate(t_jpatcher *x);
ZEK_API void jpatcher_finishbulkupdate(t_jpatcher *x);

/* ---- the document ---- */
ZEK_API t_zek_err jpatcher_appendtodictionary(t_jpatcher *x, t_dictionary *d);
ZEK_API void jpatcher_fromdictionary(t_jpatcher *x, t_dictionary *p);
ZEK_API t_zek_err jpatcher_savedependencies(t_jpatcher *x, t_dictionary *p);
ZEK_API t_zek_err jpatcher_restoredependencies(t_jpatcher *x, t_dictionary *p);

/* Declarations added below this line would lose C linkage for C++ includers and fail to link. */
ZEK_EXTERN_C_END

#endif
