/* What a patcher answers beyond its record: global names and patcher ids,
   finding boxes, the error bar, walks over the tree of patchers and boxes,
   queries on box lists (hit tests, nearest box, inlet or outlet, span),
   scripting names and the "script" message, name paths, grid and
   accessors, and the watching of a patcher's file.  Box lists are a count
   and an array of object atoms; filters keep the boxes that pass, in
   order, at the front of the caller's array.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JPATCHER_QUERY_H
#define ZEK_JPATCHER_QUERY_H

#include "zek_types.h"
#include "zek_geometry.h"
#include "zek_jbox.h"

/* Declares queries and changes on one patcher or a tree of patchers, mostly on t_jpatcher
   pointers. Box queries form a chain: jpatcher_getboxes supplies an atom array, the filters shrink
   it in place, and the nearest, sort and span calls work on what is left. Each filter is a
   selector function plus a record of its arguments, which jpatcher_apply_selector also accepts
   directly. Tree walks take a callback and an untyped argument in the same way. File watching runs
   through a client, which is created, started, stopped and freed. */
ZEK_EXTERN_C_BEGIN

struct hashtab;

/* ---- services ---- */
ZEK_API t_symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, t_symbol *name);
/* Has the four-argument form of an attribute setter: owner, attribute object, atom count and
   atoms. jpatcher_attrsetcollective and jpatcher_attrsetlocked share it, so keep this signature. */
ZEK_API t_zek_err jpatcher_attrsetglobalpatchername(t_jpatcher *x, void *attr, long ac, t_atom *av);
ZEK_API t_jpatcher *jpatcher_frompatcherid(t_symbol *id);
ZEK_API t_jpatcher *jpatcher_windowalreadyopen(const char *filename, short path);
ZEK_API t_object *jpatcher_findnamedsubpatcher(t_jpatcher *x, t_symbol *name);
/* jpatcher_helpname takes no length, so its caller must supply a buffer of this size, which holds
   511 characters and the terminator. */
enum { JPATCHER_HELPNAME_SIZE = 512 };
ZEK_API void jpatcher_helpname(t_jpatcher *x, char *name);
ZEK_API t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, long *istitle);
ZEK_API void jpatcher_getdescription(t_jpatcher *x, char *buf, long size);
ZEK_API long jpatcher_save_disabled(t_jpatcher *x);
ZEK_API long jpatcher_saveas_disabled(t_jpatcher *x);
/* find flags: what is compared, and how */
enum {
  /* The low bits choose what is compared and those from 0x10000 up choose how, so the two groups
     can be joined freely: an exact search of text and scripting names is 2 | 4 | 0x20000 =
     0x20006. */
  JPATCHER_FIND_CLASS = 1,
  JPATCHER_FIND_TEXT = 2,
  JPATCHER_FIND_VARNAME = 4,
  JPATCHER_FIND_MATCHCASE = 0x10000,
  JPATCHER_FIND_EXACT = 0x20000
};
/* Returns two lists in one call, ids and pairs, each with its own count. Don't use one count to
   walk the other list. */
ZEK_API t_zek_err jpatcher_find(t_jpatcher *x, const char *text, long flags, long *count, t_atom **ids,
                                long *paircount, t_atom **pairs);
ZEK_API void jpatcher_listfiles(t_jpatcher *x);
ZEK_API long jpatcher_forbidclose(t_jpatcher *x);
ZEK_API void jpatcher_error_obtrusive_owner(t_jpatcher *x, t_object *obj, const char *text, t_object *owner,
                                            long param);
/* The short form of the call above, without owner and param. */
ZEK_API void jpatcher_error_obtrusive(t_jpatcher *x, t_object *obj, const char *text);
ZEK_API void jpatcher_error(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void jpatcher_clear_obtrusiveerror(t_jpatcher *x, long index);
ZEK_API void jpatcher_clearall_obtrusiveerrors(t_jpatcher *x);
ZEK_API t_zek_err jpatcher_get_obtrusiveerror(t_jpatcher *x, long index, t_object **obj, char **text,
                                              t_object **owner, long *param);
/* Bracket a group of changes with this call and jpatcher_notifyendtransaction on the same view,
   and reach the end call on error paths too. */
ZEK_API void jpatcher_notifybegintransaction(t_jpatcher *x, t_object *view);
ZEK_API void jpatcher_notifyendtransaction(t_jpatcher *x, t_object *view);
ZEK_API void jpatcher_notifypreview(t_jpatcher *x, long value);
ZEK_API t_object *jpatcher_gethub(t_jpatcher *x, long create);
ZEK_API void jpatcher_setcoll(t_jpatcher *x, t_object *coll);
ZEK_API void jpatcher_freecoll(t_jpatcher *x);
ZEK_API t_zek_err jpatcher_attrsetcollective(t_jpatcher *x, void *attr, long ac, t_atom *av);
ZEK_API void jpatcher_frontcoll(t_jpatcher *x, t_object *coll, long flag);
ZEK_API void jpatcher_allowmod(t_jpatcher *x);

/* ---- accessors and grid ---- */
ZEK_API t_zek_err jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height);
ZEK_API t_zek_err jpatcher_getrect(t_jpatcher *x, t_rect *out);
ZEK_API void jpatcher_setzoomfactor(t_jpatcher *x, double factor);
ZEK_API double jpatcher_getzoomfactor(t_jpatcher *x);
ZEK_API void jpatcher_setpresentation(t_jpatcher *x, long value);
ZEK_API long jpatcher_getpresentation(t_jpatcher *x);
ZEK_API void jpatcher_setgridsize(t_jpatcher *x, double width, double height);
ZEK_API void jpatcher_snaptogrid_notify(t_jpatcher *x);
/* Takes no patcher: this is the library-wide default, whereas jpatcher_setgridsize works on a
   single patcher. */
ZEK_API void jpatcher_setdefaultgridsize(double width, double height);
ZEK_API void jpatcher_getdefaultgridsize(double *width, double *height);
/* px and py are both input and output, so the point is changed in place; keep a copy if the
   unsnapped position is still needed. */
ZEK_API void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py);
ZEK_API void jpatcher_setbgcolor(t_jpatcher *x, double red, double green, double blue, double alpha);
ZEK_API void jpatcher_setbglocked(t_jpatcher *x, long value);
ZEK_API void jpatcher_setopenrect(t_jpatcher *x, double left, double top, double width, double height);
ZEK_API long jpatcher_getcount(t_jpatcher *x);
ZEK_API long jpatcher_getfgcount(t_jpatcher *x);
ZEK_API long jpatcher_getbgcount(t_jpatcher *x);
ZEK_API long jpatcher_getnumviews(t_jpatcher *x);
ZEK_API long jpatcher_getnumwindowviews(t_jpatcher *x);
ZEK_API t_object *jpatcher_getfirstobject(t_jpatcher *x);
ZEK_API t_object *jpatcher_getlastobject(t_jpatcher *x);
ZEK_API t_object *jpatcher_getfirstline(t_jpatcher *x);
ZEK_API t_object *jpatcher_getfirstview(t_jpatcher *x);
ZEK_API t_object *jpatcher_getnthview(t_jpatcher *x, long index);
ZEK_API t_symbol *jpatcher_getfilepath(t_jpatcher *x);
ZEK_API t_symbol *jpatcher_getpathname(t_jpatcher *x);
ZEK_API t_symbol *jpatcher_getfilename(t_jpatcher *x);
ZEK_API t_object *jpatcher_getparentpatcher(t_jpatcher *x);
ZEK_API t_object *jpatcher_gettoppatcher(t_jpatcher *x);
ZEK_API long jpatcher_containedwithin(t_jpatcher *x, t_symbol *classname, long ownboxonly);
ZEK_API t_symbol *jpatcher_getzekclass(t_jpatcher *x);
ZEK_API t_symbol *jpatcher_getparentclass(t_jpatcher *x);
ZEK_API void jpatcher_get_boguscolor(t_jrgba *out);
/* a legacy font number as a name and size, through the patcher's setfont state */
ZEK_API void jpatcher_getboxfont(t_jpatcher *x, short number, double *size, t_symbol **name);
/* Joins the folder and file name into one symbol, so a watched file can be found under a single
   key. */
ZEK_API t_symbol *filewatchermanager_key(short path, const char *name);
/* The "locked" attribute's setter: stores nothing (jpatcher_set_locked locks). */
ZEK_API t_zek_err jpatcher_attrsetlocked(t_jpatcher *x, void *attr, long ac, t_atom *av);

/* ---- walks and tree-wide flags ---- */
enum { JPATCHER_ITERATE_SUBPATCHERS = 1, JPATCHER_ITERATE_SKIPEMPTY = 2, JPATCHER_ITERATE_BOXES = 4 };
/* These bits are not interchangeable with the iterate flags above: 1 means subpatchers there and
   own folder here, 2 means skip empty there and post-order here. Both are plain long arguments, so
   a mix-up compiles. */
enum { JPATCHER_TRAVERSE_OWNFOLDER = 1, JPATCHER_TRAVERSE_POSTORDER = 2 };
/* The argument comes first and the subject second, the reverse of t_jpatcher_travfn below. The
   subject is a plain t_object because an iteration can hand over boxes as well as patchers. */
typedef short (*t_jpatcher_iterfn)(void *arg, t_object *subject);
typedef short (*t_jpatcher_travfn)(t_jpatcher *patcher, void *arg);
ZEK_API t_zek_err jpatcher_iterate(t_jpatcher *x, t_jpatcher_iterfn fn, void *arg, long flags, t_object **outbox);
ZEK_API t_zek_err jpatcher_traverse_flags(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, short *result,
                                          long flags);
/* The form of jpatcher_traverse_flags without a flags argument; use the longer one for post-order
   or own-folder walks. */
ZEK_API t_zek_err jpatcher_traverse(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, short *result);
ZEK_API long jpatcher_subtraverse(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, struct hashtab *visited,
                                  long flags);
/* The caller supplies the visited table, so several walks can share one and a patcher met in an
   earlier walk is not taken as new. Start with an empty table for an independent walk. */
ZEK_API t_zek_err jpatcher_traverseunique(t_jpatcher *x, t_jpatcher_travfn fn, void *arg, struct hashtab *visited,
                                          short *result);
ZEK_API void jpatcher_traverseclear(t_jpatcher *x);
ZEK_API void jpatcher_noedit(t_jpatcher *x);
ZEK_API void jpatcher_allowedit(t_jpatcher *x, t_symbol *please);
ZEK_API void jpatcher_setnoedit(t_jpatcher *x, long flag);
ZEK_API void jpatcher_setabstraction(t_jpatcher *x, long value);
/* This and the next functions ending in _fun have the shape of t_jpatcher_travfn, so they can be
   handed straight to jpatcher_traverse. Changing their parameters would break that. */
ZEK_API short jpatcher_noedit_fun(t_jpatcher *x, void *arg);
ZEK_API short jpatcher_allowedit_fun(t_jpatcher *x, void *arg);
ZEK_API short jpatcher_setabstraction_fun(t_jpatcher *x, void *value);
ZEK_API short jpatcher_allowmod_fun(t_jpatcher *x, void *arg);
ZEK_API short jpatcher_clearvisited(t_jpatcher *x, void *arg);
ZEK_API long jpatcher_getdirty(t_jpatcher *x);
/* Its second parameter is a long pointer, so unlike its neighbours it does not match
   t_jpatcher_travfn without a cast. The same long is handed over at each patcher, so set it before
   the walk starts. */
ZEK_API short jpatcher_getdirty_fun(t_jpatcher *x, long *dirty);

/* ---- scaling and the dictionary query ---- */
ZEK_API void jpatcher_scale(t_jpatcher *x, double factor);
ZEK_API void jpatcher_scalefonts(t_jpatcher *x, double factor);
ZEK_API short jpatcher_scalebox(t_jbox *b, double *ratio);
ZEK_API short jpatcher_scaleboxfont(t_jbox *b, double *ratio);
/* required and optional come without a length; count and out describe the result only. */
ZEK_API t_zek_err jpatcher_dictionary_query(t_dictionary *doc, void *unused, t_symbol **required,
                                            t_symbol **optional, long *count, t_atom **out);

/* ---- box lists ---- */
typedef struct _outletcanconnect {
  t_object *box;
  long outletnum;
} t_outletcanconnect;
/* Laid out like t_outletcanconnect, a box and a number, yet meant for a different selector. Since
   records travel as void pointers, giving one in place of the other raises no warning. */
typedef struct _inletcanconnect {
  t_object *box;
  long inletnum;
} t_inletcanconnect;
typedef struct _rectintersectsboxrect {
  t_symbol *rectname;
  /* Points at the caller's rect rather than holding a copy, so the rect must stay valid until the
     filter has returned. */
  t_rect *rect;
} t_rectintersectsboxrect;
typedef struct _ptintersectsboxrect {
  t_symbol *rectname;
  t_pt *pt;
} t_ptintersectsboxrect;
/* operations: 0 equal, -1 less than, 1 not less than */
typedef struct _queryattr {
  t_symbol *attrname;
  /* There is no code for "greater than"; it takes two passes over the same list. For values 3, 5
     and 8 against 5, op 1 keeps 5 and 8, and then op 0 with negate set leaves 8. */
  long op;
  long negate;
  long count;
  t_atom *values;
} t_queryattr;
/* The record's type is known to the selector alone: jpatcher_queryattr_selector needs a
   t_queryattr, for example, and the compiler cannot check that the two belong together. */
typedef long (*t_jpatcher_selector)(t_jbox *b, void *record);

ZEK_API t_zek_err jpatcher_getboxes(t_jpatcher *x, long *count, t_atom **boxes);
/* atoms and count go by address because a resized block may move. Other copies of the old pointer
   must not be used afterwards. */
ZEK_API t_zek_err jpatcher_atomrealloc(long n, long *count, t_atom **atoms);
/* Makes a separate array of n atoms. Use it before a filter when the full list is needed again,
   because filters overwrite the array they are given. */
ZEK_API t_zek_err atom_copyargv(long n, t_atom *src, t_atom **dst);
/* count is both input and output: of boxes A, B, C, D with B and D passing, the array starts B, D
   and count becomes 2. What lies beyond the new count is left over and must not be read. Calling
   several filters in turn on one array keeps the boxes that pass them all. */
ZEK_API t_zek_err jpatcher_apply_selector(t_jpatcher *x, t_jpatcher_selector test, void *record, long *count,
                                          t_atom *boxes);
ZEK_API t_zek_err jpatcher_outletcanconnect(t_jpatcher *x, t_object *other, long outletnum, long *count,
                                            t_atom *boxes);
ZEK_API t_zek_err jpatcher_inletcanconnect(t_jpatcher *x, t_object *other, long inletnum, long *count,
                                           t_atom *boxes);
ZEK_API t_zek_err jpatcher_rectintersectsboxrect(t_jpatcher *x, t_rect *r, t_symbol *rectname, long *count,
                                                 t_atom *boxes);
ZEK_API t_zek_err jpatcher_ptintersectsboxrect(t_jpatcher *x, t_pt *pt, t_symbol *rectname, long *count,
                                               t_atom *boxes);
ZEK_API t_zek_err jpatcher_queryattr(t_jpatcher *x, t_symbol *attrname, long op, long negate, long valuecount,
                                     t_atom *values, long *count, t_atom *boxes);
ZEK_API t_zek_err jpatcher_excludeboxes(t_jpatcher *x, long dropcount, t_atom *drop, long *count, t_atom *boxes);
/* count goes by value here, unlike in the filters, since sorting reorders the atoms but keeps
   their number. */
ZEK_API t_zek_err jpatcher_sortboxes_byzorder(t_jpatcher *x, long frontfirst, long count, t_atom *boxes);
ZEK_API long jpatcher_outletcanconnect_selector(t_jbox *b, void *record);
ZEK_API long jpatcher_inletcanconnect_selector(t_jbox *b, void *record);
ZEK_API long jpatcher_rectintersectsboxrect_selector(t_jbox *b, void *record);
ZEK_API long jpatcher_ptintersectsboxrect_selector(t_jbox *b, void *record);
ZEK_API long jpatcher_queryattr_selector(t_jbox *b, void *record);

/* The general form behind the two searches below: inlet tells which kind is wanted, and fixed with
   fixednum gives the end already chosen. The ends are opposite, so looking for an outlet starts
   from a fixed inlet and the other way round. */
ZEK_API t_zek_err jpatcher_nearestconnectableio(t_jpatcher *x, t_object *view, double px, double py,
                                                t_object *fixed, long fixednum, long inlet, long count,
                                                t_atom *boxes, t_object **outbox, long *outnum);
ZEK_API t_zek_err jpatcher_nearestconnectableoutlet(t_jpatcher *x, t_object *view, double px, double py,
                                                    t_object *fixed, long fixedinlet, long count, t_atom *boxes,
                                                    t_object **outbox, long *outlet);
ZEK_API t_zek_err jpatcher_nearestconnectableinlet(t_jpatcher *x, t_object *view, double px, double py,
                                                   t_object *fixed, long fixedoutlet, long count, t_atom *boxes,
                                                   t_object **outbox, long *inlet);
ZEK_API t_zek_err jpatcher_nearestoutlet(t_jpatcher *x, t_object *view, double px, double py, long count,
                                         t_atom *boxes, t_object **outbox, long *outlet);
ZEK_API t_zek_err jpatcher_nearestinlet(t_jpatcher *x, t_object *view, double px, double py, long count,
                                        t_atom *boxes, t_object **outbox, long *inlet);
/* No distance limit can be passed, so a caller who wants only close boxes has to check the
   distance; jpatcher_hittest asks what lies at the point itself and takes no box list. */
ZEK_API t_zek_err jpatcher_nearestbox(t_jpatcher *x, t_object *view, double px, double py, long count,
                                      t_atom *boxes, t_object **outbox);
ZEK_API t_zek_err jpatcher_hittest(t_jpatcher *x, t_object *view, double px, double py, long *result,
                                   t_object **outbox, long *index);
/* A box at 10, 10 sized 50 by 20 and one at 100, 40 sized 30 by 30 span x 10 to 130 and y 10 to
   70, a rect at 10, 10 sized 120 by 60. */
ZEK_API t_zek_err jpatcher_boxspan(t_jpatcher *x, t_object *view, long count, t_atom *boxes, t_rect *out);

/* ---- scripting names and name paths ---- */
ZEK_API t_zek_err jpatcher_getboxnames(t_jpatcher *x, long *count, t_symbol ***names);
ZEK_API t_symbol *jpatcher_uniqueboxname(t_jpatcher *x, t_symbol **name);
ZEK_API void jpatcher_forceboxname(t_jpatcher *x, t_jbox *b, t_symbol *name);
ZEK_API void jpatcher_deleteboxname(t_jpatcher *x, t_jbox *b);
ZEK_API void jpatcher_script(t_jpatcher *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void jpatcher_sendbox(t_jpatcher *x, t_object *box, long ac, t_atom *av);
ZEK_API void jpatcher_sendobj(t_jpatcher *x, t_object *box, long ac, t_atom *av);
ZEK_API void jpatcher_sendmessage(t_object *receiver, long ac, t_atom *av);
ZEK_API t_object *jpatcher_classintobox(t_jpatcher *x, long ac, t_atom *av);
ZEK_API t_object *jpatcher_nthintobox(t_jpatcher *x, long ac, t_atom *av);
/* Limits of a split name path. An element of 511 characters needs a 512-byte buffer with its
   terminator, so raise buffers along with these numbers. */
enum { JPATCHER_NAMEPATH_MAXELEMENTS = 255, JPATCHER_NAMEPATH_MAXELEMENT = 511 };
/* Splits a path into a symbol array for jpatcher_resolvebox_symarray_ex; hand the array to
   jpatcher_namepath_symarray_free when done. Splitting once pays when the same path is resolved
   repeatedly, as the calls that take a path symbol start from the unsplit name. */
ZEK_API long jpatcher_namepath_symarray_new(t_symbol *name, t_symbol ***out);
ZEK_API void jpatcher_namepath_symarray_free(t_symbol **names);
ZEK_API t_object *jpatcher_getnamedbox_ex(t_jpatcher *x, t_symbol *name, t_object **voice);
ZEK_API t_object *jpatcher_subpatcherfrombox(t_object *box);
ZEK_API t_object *jpatcher_resolvebox_symarray_ex(t_jpatcher *x, t_symbol **names, t_symbol **attr,
                                                  t_object **holder);
ZEK_API t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *path, t_symbol **attr);
ZEK_API t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *path, t_symbol **attr);
ZEK_API t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *path, t_symbol **attr, t_object **holder);
ZEK_API t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *path);

/* ---- file identity and watching ---- */
ZEK_API void jpatcher_filename(t_jpatcher *x, const char *name, short path);
/* Creating and starting are separate steps, so a client can exist without watching. Stop it before
   freeing it, and free it before its patcher goes away. */
ZEK_API t_object *filewatcherclient_new(t_jpatcher *x, short path, const char *name);
ZEK_API void filewatcherclient_start(t_object *client);
ZEK_API void filewatcherclient_stop(t_object *client);
ZEK_API void filewatcherclient_free(t_object *client);
ZEK_API t_object *filewatchermanager_new(short path, const char *name);
ZEK_API void filewatchermanager_free(t_object *manager);
/* Registers the class, so it has to run before the first filewatchermanager_new; the same holds
   for the client class below. */
ZEK_API void filewatchermanager_initclass(void);
ZEK_API void filewatcherclient_initclass(void);
ZEK_API void jpatcher_filechanged(t_jpatcher *x);
ZEK_API long jpatcher_pupdate(t_jpatcher *x, t_object *holder);
/* Works on one patcher; jpatcher_dopupdate below is the call to make after writing a file, as
   other open patchers may use it too. */
ZEK_API long jpatcher_classupdate(t_jpatcher *x, t_symbol *filename);
/* jpatcher_classupdate on every patcher alive (after a file was rewritten). */
ZEK_API void jpatcher_dopupdate(t_symbol *filename);
ZEK_API void jpatcher_updatepathids(t_jpatcher *x);

ZEK_EXTERN_C_END

#endif
