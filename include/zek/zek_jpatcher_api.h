/* The model's accessors: patchers, boxes, cords, watchpoints, patcher
   views and text fields read and written one attribute at a time through
   the attribute calls, so a setter's side effects run exactly as when the
   attribute is set by message.  An object that lacks the attribute reads
   as 0 or null (multi-value getters answer -1 and leave their outputs
   alone).  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JPATCHER_API_H
#define ZEK_JPATCHER_API_H

#include "zek_types.h"
#include "zek_geometry.h"
#include "zek_jbox.h"

/* Declares typed get and set calls over the attributes of patchers, boxes, cords, watchpoints,
   views and text fields. Single values are returned directly, while colours, rects and pairs go
   through pointers with an error code. The objects are all plain t_object pointers, so the
   compiler cannot tell a box from a patcher. Walks start at a patcher and continue on the box or
   view itself. A returned 0 can be a stored 0 or a lacking attribute, and void setters cannot
   report failure. */
ZEK_EXTERN_C_BEGIN

/* ---- patcher ---- */
ZEK_API long jpatcher_is_patcher(t_object *p);
/* noedit, cansave, locked and presentation have getters only in this group; zek_jpatcher_query.h
   offers jpatcher_setnoedit and jpatcher_setpresentation for two of them. */
ZEK_API char jpatcher_get_noedit(t_object *p);
ZEK_API t_object *jpatcher_get_collective(t_object *p);
ZEK_API char jpatcher_get_cansave(t_object *p);
ZEK_API char jpatcher_get_locked(t_object *p);
ZEK_API char jpatcher_get_presentation(t_object *p);
/* Start of a backward walk over the boxes with jbox_get_prevobject, until it gives null. When the
   walk may delete a box, fetch its neighbour first. */
ZEK_API t_object *jpatcher_get_lastobject(t_object *p);
ZEK_API t_object *jpatcher_get_firstline(t_object *p);
/* First link of the chain that patcherview_get_nextview follows; patcherview_get_patcher leads
   back from a view. */
ZEK_API t_object *jpatcher_get_firstview(t_object *p);
ZEK_API t_symbol *jpatcher_get_title(t_object *p);
ZEK_API void jpatcher_set_title(t_object *p, t_symbol *title);
ZEK_API t_symbol *jpatcher_get_name(t_object *p);
ZEK_API void jpatcher_set_name(t_object *p, t_symbol *name);
ZEK_API t_symbol *jpatcher_get_filepath(t_object *p);
ZEK_API t_symbol *jpatcher_get_filename(t_object *p);
ZEK_API char jpatcher_get_dirty(t_object *p);
/* Flags travel as char, so a wider value is cut down: 256 arrives as 0 where char has 8 bits. Pass
   0 or 1 rather than a masked long. */
ZEK_API void jpatcher_set_dirty(t_object *p, char dirty);
ZEK_API char jpatcher_get_bglocked(t_object *p);
ZEK_API void jpatcher_set_bglocked(t_object *p, char locked);
ZEK_API char jpatcher_get_bghidden(t_object *p);
ZEK_API void jpatcher_set_bghidden(t_object *p, char hidden);
ZEK_API char jpatcher_get_fghidden(t_object *p);
ZEK_API void jpatcher_set_fghidden(t_object *p, char hidden);
/* Test the result or preset out before the call; after an error, an uninitialised colour would
   still hold whatever was on the stack. */
ZEK_API t_zek_err jpatcher_get_bgcolor(t_object *p, t_jrgba *out);
ZEK_API t_zek_err jpatcher_set_bgcolor(t_object *p, t_jrgba *in);
ZEK_API t_zek_err jpatcher_get_editing_bgcolor(t_object *p, t_jrgba *out);
ZEK_API t_zek_err jpatcher_get_gridsize(t_object *p, double *x, double *y);
ZEK_API t_zek_err jpatcher_set_gridsize(t_object *p, double x, double y);
ZEK_API t_object *jpatcher_get_controller(t_object *p);
ZEK_API t_symbol *jpatcher_get_zekclass(t_object *p);
ZEK_API t_symbol *jpatcher_get_parentclass(t_object *p);
/* Differs from jpatcher_getrect in zek_jpatcher_query.h by one underscore and by the argument
   type, t_object here and t_jpatcher there. Several other accessors come in such pairs, so check
   which header a call belongs to. */
ZEK_API t_zek_err jpatcher_get_rect(t_object *p, t_rect *out);
ZEK_API t_zek_err jpatcher_set_rect(t_object *p, t_rect *in);
ZEK_API t_zek_err jpatcher_get_defrect(t_object *p, t_rect *out);
ZEK_API t_zek_err jpatcher_set_defrect(t_object *p, t_rect *in);
ZEK_API char jpatcher_get_imprint(t_object *p);
ZEK_API void jpatcher_set_imprint(t_object *p, char imprint);
ZEK_API char jpatcher_get_fileversion(t_object *p);
ZEK_API long jpatcher_get_currentfileversion(void);

/* ---- box ---- */
ZEK_API t_zek_err jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *out);
/* The view is needed because a box has separate patching and presentation places, and a view can
   show either one. */
ZEK_API t_zek_err jbox_set_rect_for_view(t_object *box, t_object *view, t_rect *in);
ZEK_API t_zek_err jbox_set_rect(t_object *box, t_rect *in);
ZEK_API t_zek_err jbox_set_position(t_object *box, t_pt *in);
ZEK_API t_zek_err jbox_get_presentation_position(t_object *box, t_pt *out);
ZEK_API t_zek_err jbox_set_presentation_position(t_object *box, t_pt *in);
ZEK_API t_zek_err jbox_set_size(t_object *box, t_size *in);
ZEK_API t_zek_err jbox_get_patching_size(t_object *box, t_size *out);
ZEK_API t_zek_err jbox_get_presentation_size(t_object *box, t_size *out);
ZEK_API t_symbol *jbox_get_zekclass(t_object *box);
ZEK_API t_symbol *jbox_get_fontname(t_object *box);
ZEK_API void jbox_set_fontname(t_object *box, t_symbol *name);
ZEK_API double jbox_get_fontsize(t_object *box);
ZEK_API void jbox_set_fontsize(t_object *box, double size);
ZEK_API t_zek_err jbox_get_color(t_object *box, t_jrgba *out);
ZEK_API t_zek_err jbox_set_color(t_object *box, t_jrgba *in);
ZEK_API t_symbol *jbox_get_hint(t_object *box);
ZEK_API void jbox_set_hint(t_object *box, t_symbol *hint);
ZEK_API char *jbox_get_hintstring(t_object *box);
ZEK_API void jbox_set_hintstring(t_object *box, const char *text);
ZEK_API char jbox_get_hinttrack(t_object *box);
ZEK_API void jbox_set_hinttrack(t_object *box, char track);
ZEK_API char *jbox_get_annotation(t_object *box);
ZEK_API void jbox_set_annotation(t_object *box, const char *text);
ZEK_API t_object *jbox_get_nextobject(t_object *box);
ZEK_API t_object *jbox_get_prevobject(t_object *box);
ZEK_API void jbox_set_varname(t_object *box, t_symbol *name);
ZEK_API char jbox_get_canhilite(t_object *box);
ZEK_API char jbox_get_background(t_object *box);
ZEK_API void jbox_set_background(t_object *box, char background);
ZEK_API char jbox_get_ignoreclick(t_object *box);
ZEK_API void jbox_set_ignoreclick(t_object *box, char ignoreclick);
ZEK_API char jbox_get_drawfirstin(t_object *box);
ZEK_API char jbox_get_outline(t_object *box);
ZEK_API void jbox_set_outline(t_object *box, char outline);
ZEK_API char jbox_get_growy(t_object *box);
ZEK_API char jbox_get_growboth(t_object *box);
ZEK_API char jbox_get_nogrow(t_object *box);
ZEK_API char jbox_get_drawinlast(t_object *box);
ZEK_API char jbox_get_mousedragdelta(t_object *box);
ZEK_API void jbox_set_mousedragdelta(t_object *box, char delta);
ZEK_API t_object *jbox_get_textfield(t_object *box);
ZEK_API char jbox_get_presentation(t_object *box);
ZEK_API void jbox_set_presentation(t_object *box, char presentation);
ZEK_API t_symbol *jbox_get_prototypename(t_object *box);
ZEK_API void jbox_set_prototypename(t_object *box, t_symbol *name);
ZEK_API long jbox_get_understanding(t_object *box, t_symbol *selector);
ZEK_API t_object *jbox_get_autocompletion(t_object *box);

/* ---- patch cord ---- */
ZEK_API t_zek_err jpatchline_get_startpoint(t_object *l, double *x, double *y);
ZEK_API t_zek_err jpatchline_get_endpoint(t_object *l, double *x, double *y);
/* Counts only the points between the ends, which have getters of their own: a cord with 2
   midpoints has 4 points and 3 segments. */
ZEK_API long jpatchline_get_nummidpoints(t_object *l);
ZEK_API char jpatchline_get_pending(t_object *l);
ZEK_API t_zek_err jpatchline_get_color(t_object *l, t_jrgba *out);
ZEK_API t_zek_err jpatchline_set_color(t_object *l, t_jrgba *in);
ZEK_API double jpatchline_get_straightthresh(t_object *l);
ZEK_API void jpatchline_set_straightthresh(t_object *l, double thresh);
ZEK_API char jpatchline_get_straightstart(t_object *l);
ZEK_API void jpatchline_set_straightstart(t_object *l, char straight);
ZEK_API char jpatchline_get_straightend(t_object *l);
ZEK_API void jpatchline_set_straightend(t_object *l, char straight);
/* Gives the object that the wiretap calls below work on; check for null before using it. */
ZEK_API t_object *jpatchline_get_wiretap(t_object *l);

/* ---- watchpoint ---- */
ZEK_API long wiretap_get_id(t_object *w);
ZEK_API long wiretap_get_flags(t_object *w);
/* Takes the whole flag word, so to change one bit read the flags, combine and write back: adding
   bit 2 to 5 gives 7. */
ZEK_API void wiretap_set_flags(t_object *w, long flags);

/* ---- patcher view ---- */
ZEK_API char patcherview_get_presentation(t_object *v);
ZEK_API void patcherview_set_presentation(t_object *v, char presentation);
ZEK_API char patcherview_get_visible(t_object *v);
ZEK_API void patcherview_set_visible(t_object *v, char visible);
ZEK_API t_zek_err patcherview_get_rect(t_object *v, t_rect *out);
ZEK_API t_zek_err patcherview_set_rect(t_object *v, t_rect *in);
ZEK_API char patcherview_get_locked(t_object *v);
ZEK_API void patcherview_set_locked(t_object *v, char locked);
ZEK_API double patcherview_get_zoomfactor(t_object *v);
ZEK_API void patcherview_set_zoomfactor(t_object *v, double zoom);
ZEK_API t_object *patcherview_get_nextview(t_object *v);
ZEK_API t_object *patcherview_get_patcher(t_object *v);
ZEK_API t_object *patcherview_get_topview(t_object *v);

/* ---- text field ---- */
ZEK_API t_object *textfield_get_owner(t_object *t);
ZEK_API t_zek_err textfield_get_textcolor(t_object *t, t_jrgba *out);
ZEK_API t_zek_err textfield_set_textcolor(t_object *t, t_jrgba *in);
ZEK_API t_zek_err textfield_get_bgcolor(t_object *t, t_jrgba *out);
ZEK_API t_zek_err textfield_set_bgcolor(t_object *t, t_jrgba *in);
/* Four distances in the order left, top, right, bottom, not a t_rect with width and height. They
   are all doubles, so a wrong order compiles. */
ZEK_API t_zek_err textfield_get_textmargins(t_object *t, double *left, double *top, double *right, double *bottom);
ZEK_API t_zek_err textfield_set_textmargins(t_object *t, double left, double top, double right, double bottom);
/* One list of names from which the accessors are generated. It stays defined after this header, so
   other code can expand it with its own M; a name added here is then added in every expansion.
   justification is a number rather than a flag, but passes as a char all the same. */
#define ZEK_TEXTFIELD_CHAR_ACCESSORS(M)                                                                    \
  M(editonclick) M(selectallonedit) M(noactivate) M(readonly) M(wordwrap) M(useellipsis) M(autoscroll) \
  M(wantsreturn) M(wantstab) M(underline) M(justification) M(autofixwidth)
/* ## joins the name into both functions: readonly becomes textfield_get_readonly and
   textfield_set_readonly. Each prototype carries its own semicolon. */
#define ZEK_TEXTFIELD_DECLARE(name)                 \
  ZEK_API char textfield_get_##name(t_object *t); \
  ZEK_API void textfield_set_##name(t_object *t, char value);
/* Expands to 24 prototypes, a getter and a setter for each of 12 names, and needs no semicolon
   after it. A text search for textfield_get_wordwrap will not find its declaration here. */
ZEK_TEXTFIELD_CHAR_ACCESSORS(ZEK_TEXTFIELD_DECLARE)
#undef ZEK_TEXTFIELD_DECLARE
ZEK_API t_symbol *textfield_get_emptytext(t_object *t);
ZEK_API void textfield_set_emptytext(t_object *t, t_symbol *text);

/* ---- scripting names and name paths (also in zek_jpatcher_query.h) ---- */
ZEK_API t_symbol *jpatcher_uniqueboxname(t_jpatcher *x, t_symbol **name);
/* The five prototypes of this group stand in zek_jpatcher_query.h as well. C accepts the repeat
   only while the types agree, so change both headers together. */
ZEK_API t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *path, t_symbol **attr);
ZEK_API t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *path, t_symbol **attr);
ZEK_API t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *path, t_symbol **attr, t_object **holder);
ZEK_API t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *path);

ZEK_EXTERN_C_END

#endif
