/* The messages a patcher view sends a box, each with its exact
   prototype.  The kernel's untyped call replays registers, so a t_pt or
   a double reaches the box only when caller and box agree on the
   signature: a box class registers these methods through jbox_method
   (a method-table row) or jbox_addmethod, which take only a function of
   the message's prototype, and the view calls them through the
   jbox_call_ helpers, which fetch whatever the class registered, plain
   class_addmethod with ATOM_UNTYPED included, and call it with those
   types.  Header only, for the view and the box bundles alike.  Main
   thread. */
#ifndef ZEK_PATCHER_RECORDS_JBOX_CALLS_H
#define ZEK_PATCHER_RECORDS_JBOX_CALLS_H

#include "kernel/objects/method_table.h"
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

/* A box message: its name and what it takes after the box. */
template <class Sig>
struct t_jbox_message;
template <class R, class... A>
struct t_jbox_message<R(A...)> {
  const char *name;
  using fn = R (*)(t_object *box, A...);
};

namespace jbox_msg {
using t_view = void(t_object *view);
using t_mouse = void(t_object *view, t_pt pt, long modifiers);

inline constexpr t_jbox_message<t_view> paint{"paint"}, paintoverchildren{"paintoverchildren"};
inline constexpr t_jbox_message<void(t_object *view, t_jboxdrawparams *params)> getdrawparams{"getdrawparams"};
inline constexpr t_jbox_message<t_mouse> mousedown{"mousedown"}, mousedrag{"mousedrag"}, mouseup{"mouseup"},
    mousemove{"mousemove"}, mouseenter{"mouseenter"}, mouseleave{"mouseleave"},
    mousedoubleclick{"mousedoubleclick"};
/* non-zero takes the press: no "mousedown" follows */
inline constexpr t_jbox_message<long(t_object *view, t_pt pt, long modifiers)> boxcontextmenu{"boxcontextmenu"};
inline constexpr t_jbox_message<void(t_object *view, t_pt delta, long modifiers)> mousedragdelta{"mousedragdelta"};
inline constexpr t_jbox_message<void(t_object *view, t_pt pt, long modifiers, double x, double y)> mousewheel{
    "mousewheel"};
inline constexpr t_jbox_message<long(t_object *view, long keycode, long modifiers, long textcharacter)> key{"key"};
inline constexpr t_jbox_message<long(t_object *view, long *keycode, long *modifiers, long *textcharacter)> keyfilter{
    "keyfilter"};
inline constexpr t_jbox_message<t_view> focusgained{"focusgained"}, focuslost{"focuslost"};
/* non-zero: the box takes the files (symbols, one a path) */
inline constexpr t_jbox_message<long(t_object *view, long count, t_atom *files)> candropfiles{"candropfiles"};
/* the point in the box component's pixels; the answer is not used */
inline constexpr t_jbox_message<long(t_object *view, t_pt pt, long count, t_atom *files)> dropfiles{"dropfiles"};
inline constexpr t_jbox_message<void()> filedragenter{"filedragenter"}, filedragmove{"filedragmove"},
    filedragexit{"filedragexit"};
inline constexpr t_jbox_message<void(long *delay)> gethintdelay{"gethintdelay"};
inline constexpr t_jbox_message<long(t_rect *rect, t_symbol *rectname)> oksize{"oksize"};
inline constexpr t_jbox_message<void()> enter{"enter"}, textchangedfrommenu{"textchangedfrommenu"};
inline constexpr t_jbox_message<void(const char *text)> settext{"settext"};
/* from the box's text field: its text changed; the text to show in a view */
inline constexpr t_jbox_message<void()> textchanged{"textchanged"};
inline constexpr t_jbox_message<const char *(t_object *textfield, t_object *view)> getptr_forview{"getptr_forview"};
inline constexpr t_jbox_message<void(long index, long character, const char *word)> mousedownonchar{
    "mousedownonchar"};
/* an item drag dropped on the box, at a point in the box component's pixels */
inline constexpr t_jbox_message<void(t_object *drag, t_object *view, void *source, double x, double y)> dragdrop{
    "dragdrop"};
/* the view's notifications */
inline constexpr t_jbox_message<t_view> newpatcherview{"newpatcherview"}, freepatcherview{"freepatcherview"},
    boxscreenrectchanged{"boxscreenrectchanged"};
inline constexpr t_jbox_message<void(t_object *view, long visible)> boxvisibilitychanged{"boxvisibilitychanged"};
/* a text buffer of size bytes and the caption rectangle, box-relative */
inline constexpr t_jbox_message<void(char *text, long size, int *x, int *y, int *width, int *height)> getcaptioninfo{
    "getcaptioninfo"};
}  // namespace jbox_msg

/* A method-table row for box message m; only a function of m's prototype
   (on any box record) compiles. */
template <class Box, class R, class... A>
inline t_method_row jbox_method(t_jbox_message<R(A...)> m, R (*fn)(Box *, A...)) {
  return {m.name, (method)fn, {ATOM_UNTYPED}};
}
template <class Box, class R, class... A>
inline void jbox_addmethod(t_class *c, t_jbox_message<R(A...)> m, R (*fn)(Box *, A...)) {
  class_addmethod(c, (method)fn, m.name, ATOM_UNTYPED, 0);
}

/* The box's method for m, typed; null when its class has none.  name is
   m's name, interned by the caller where a lookup a call counts. */
template <class R, class... A>
inline typename t_jbox_message<R(A...)>::fn jbox_getmethod(t_object *box, t_jbox_message<R(A...)>, t_symbol *name) {
  return (typename t_jbox_message<R(A...)>::fn)zgetfn(box, name);
}
template <class R, class... A>
inline typename t_jbox_message<R(A...)>::fn jbox_getmethod(t_object *box, t_jbox_message<R(A...)> m) {
  return jbox_getmethod(box, m, gensym(m.name));
}

/* Calls m on the box when its class has it; answers absent otherwise. */
template <class R, class... A, class... Args>
inline R jbox_send(t_object *box, t_jbox_message<R(A...)> m, R absent, Args &&...args) {
  auto f = jbox_getmethod(box, m);
  return f ? f(box, static_cast<Args &&>(args)...) : absent;
}
template <class... A, class... Args>
inline void jbox_send(t_object *box, t_jbox_message<void(A...)> m, Args &&...args) {
  if (auto f = jbox_getmethod(box, m)) f(box, static_cast<Args &&>(args)...);
}

inline void jbox_call_paint(t_object *box, t_object *view) { jbox_send(box, jbox_msg::paint, view); }
inline void jbox_call_getdrawparams(t_object *box, t_object *view, t_jboxdrawparams *params) {
  jbox_send(box, jbox_msg::getdrawparams, view, params);
}
/* "mousedown", "mousedrag", "mouseup", "mouseenter", "mousemove", "mouseleave", "mousedoubleclick" */
inline void jbox_call_mouse(t_object *box, t_symbol *name, t_object *view, t_pt pt, long modifiers) {
  if (auto f = jbox_getmethod(box, jbox_msg::mousedown, name)) f(box, view, pt, modifiers);
}
inline void jbox_call_mouse(t_object *box, const char *name, t_object *view, t_pt pt, long modifiers) {
  jbox_call_mouse(box, gensym(name), view, pt, modifiers);
}
inline void jbox_call_mousedragdelta(t_object *box, t_object *view, t_pt delta, long modifiers) {
  jbox_send(box, jbox_msg::mousedragdelta, view, delta, modifiers);
}
inline void jbox_call_mousewheel(t_object *box, t_object *view, t_pt pt, long modifiers, double x, double y) {
  jbox_send(box, jbox_msg::mousewheel, view, pt, modifiers, x, y);
}
inline long jbox_call_key(t_object *box, t_object *view, long keycode, long modifiers, long textcharacter) {
  return jbox_send(box, jbox_msg::key, 0L, view, keycode, modifiers, textcharacter);
}
/* no filter lets every key through */
inline long jbox_call_keyfilter(t_object *box, t_object *view, long *keycode, long *modifiers, long *textcharacter) {
  return jbox_send(box, jbox_msg::keyfilter, 1L, view, keycode, modifiers, textcharacter);
}
/* "focusgained", "focuslost" */
inline void jbox_call_focus(t_object *box, const char *name, t_object *view) {
  if (auto f = jbox_getmethod(box, jbox_msg::focusgained, gensym(name))) f(box, view);
}
inline long jbox_call_oksize(t_object *box, t_rect *rect, t_symbol *rectname) {
  return jbox_send(box, jbox_msg::oksize, 1L, rect, rectname);
}
inline void jbox_call_enter(t_object *box) { jbox_send(box, jbox_msg::enter); }

#endif
