/* The methods a patcher view calls on a user-interface box, with their
   exact prototypes.  The kernel's untyped call replays registers, so a
   t_pt or a double reaches the box only when caller and box agree on the
   signature: views and boxes both use these types, and the view calls
   through the helpers below.  Main thread. */
#ifndef ZEK_PLUGINS_COMMON_JBOX_CALLS_H
#define ZEK_PLUGINS_COMMON_JBOX_CALLS_H

#include "zek/zek.h"

typedef void (*t_jbox_paint_fn)(t_object *box, t_object *view);
typedef void (*t_jbox_getdrawparams_fn)(t_object *box, t_object *view, t_jboxdrawparams *params);
/* point in box coordinates; modifiers are the host's modifier bits */
typedef void (*t_jbox_mouse_fn)(t_object *box, t_object *view, t_pt pt, long modifiers);
/* movement in pixels since the previous event */
typedef void (*t_jbox_mousedragdelta_fn)(t_object *box, t_object *view, t_pt delta, long modifiers);
typedef void (*t_jbox_mousewheel_fn)(t_object *box, t_object *view, t_pt pt, long modifiers, double x, double y);
/* 1 when the box handled the key */
typedef long (*t_jbox_key_fn)(t_object *box, t_object *view, long keycode, long modifiers, long textcharacter);
/* 1 lets the editor take the key, 0 swallows it */
typedef long (*t_jbox_keyfilter_fn)(t_object *box, t_object *view, long *keycode, long *modifiers,
                                    long *textcharacter);
typedef void (*t_jbox_focus_fn)(t_object *box, t_object *view);
/* changes the proposed rectangle (of the rect attribute named) in place;
   0 takes it as changed, non-zero lets the model apply its own limits */
typedef long (*t_jbox_oksize_fn)(t_object *box, t_rect *rect, t_symbol *rectname);
typedef void (*t_jbox_enter_fn)(t_object *box);
typedef void (*t_jbox_assist_fn)(t_object *box, void *patcherbox, long kind, long index, char *text);
typedef t_zek_err (*t_jbox_getvalueof_fn)(t_object *box, long *ac, t_atom **av);
typedef t_zek_err (*t_jbox_setvalueof_fn)(t_object *box, long ac, t_atom *av);
typedef void (*t_jbox_stdargs_fn)(t_dictionary *d, t_symbol *classname, long ac, t_atom *av);

#define JBOX_CALL_METHOD(box, name, type) ((type)zgetfn((t_object *)(box), gensym(name)))

inline void jbox_call_paint(t_object *box, t_object *view) {
  if (auto f = JBOX_CALL_METHOD(box, "paint", t_jbox_paint_fn)) f(box, view);
}
inline void jbox_call_getdrawparams(t_object *box, t_object *view, t_jboxdrawparams *params) {
  if (auto f = JBOX_CALL_METHOD(box, "getdrawparams", t_jbox_getdrawparams_fn)) f(box, view, params);
}
/* "mousedown", "mousedrag", "mouseup", "mouseenter", "mousemove", "mouseleave", "mousedoubleclick" */
inline void jbox_call_mouse(t_object *box, const char *name, t_object *view, t_pt pt, long modifiers) {
  if (auto f = JBOX_CALL_METHOD(box, name, t_jbox_mouse_fn)) f(box, view, pt, modifiers);
}
inline void jbox_call_mousedragdelta(t_object *box, t_object *view, t_pt delta, long modifiers) {
  if (auto f = JBOX_CALL_METHOD(box, "mousedragdelta", t_jbox_mousedragdelta_fn)) f(box, view, delta, modifiers);
}
inline long jbox_call_key(t_object *box, t_object *view, long keycode, long modifiers, long textcharacter) {
  auto f = JBOX_CALL_METHOD(box, "key", t_jbox_key_fn);
  return f ? f(box, view, keycode, modifiers, textcharacter) : 0;
}
/* no filter lets every key through */
inline long jbox_call_keyfilter(t_object *box, t_object *view, long *keycode, long *modifiers, long *textcharacter) {
  auto f = JBOX_CALL_METHOD(box, "keyfilter", t_jbox_keyfilter_fn);
  return f ? f(box, view, keycode, modifiers, textcharacter) : 1;
}
inline void jbox_call_focus(t_object *box, const char *name, t_object *view) {
  if (auto f = JBOX_CALL_METHOD(box, name, t_jbox_focus_fn)) f(box, view);
}
inline long jbox_call_oksize(t_object *box, t_rect *rect, t_symbol *rectname) {
  auto f = JBOX_CALL_METHOD(box, "oksize", t_jbox_oksize_fn);
  return f ? f(box, rect, rectname) : 1;
}
inline void jbox_call_enter(t_object *box) {
  if (auto f = JBOX_CALL_METHOD(box, "enter", t_jbox_enter_fn)) f(box);
}

#endif
