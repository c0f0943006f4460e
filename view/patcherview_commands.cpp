/* The view's commands: six clipboard and duplication commands and the
   Parameters window, each with an enable test, dispatched owner first.  Every view is locked, so a test
   asks the edited text or else the focused box.  Main thread. */
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "patcher/patcher_upcalls.h"
#include "view/patcherview_record.h"
#include "zek/zek_jpatcher_helpers.h"

using zek::view::BoxComponent;
using zek::view::PatcherComponent;

namespace {

// Edit commands on a patcher view are tested, routed and carried out here. Registration ties an
// action and an enable test to each command name and puts one shared dispatcher in front of them.
// A command goes to the view's owner first and falls back to the view's own handling; enable
// queries take the same path. The clipboard actions then pass to the view's component, while the
// tests read its current edit box, its focused child box and the clipboard. No state is kept here
// between calls, so each answer reflects the moment it is asked for.
t_symbol *S(const char *s) { return gensym(s); }

enum { CLIP_TEXT = 1, CLIP_JSON = 4 };

// A null view and a view without a component both come out as null, so callers need one check for
// the two cases.
PatcherComponent *pc(t_patcherview *x) { return x ? x->component : nullptr; }

BoxComponent *edit_box(t_patcherview *x) { return pc(x) ? pc(x)->getCurrentEditBox() : nullptr; }

}  // namespace

extern "C" {

// The box is only asked whether it has a method for the message; nothing is sent to it. With no
// view, component, focused child or box object, the answer is 0.
long patcherview_checklockedmenu(t_patcherview *x, t_symbol *message) {
  BoxComponent *c = pc(x) ? pc(x)->getFocusedChildBoxComponent() : nullptr;
  t_object *box = c ? c->getBox() : nullptr;
  return box && zgetfn(box, message) ? 1 : 0;
}

long patcherview_copy_enable(t_patcherview *x, t_symbol *name) {
  if (BoxComponent *e = edit_box(x)) return e->canCutOrCopyTextEditing() ? 1 : 0;
  // gensym returns one pointer per distinct string, so comparing symbols with == compares their
  // names.
  if (name == S("copy")) return patcherview_checklockedmenu(x, S("bcopy"));
  if (name == S("cut")) return patcherview_checklockedmenu(x, S("bcut"));
  return 0;
}

long patcherview_paste_enable(t_patcherview *x, t_symbol *) {
  long types = jclipboard_datatypes();
  // Text being edited accepts a paste only when the text bit is set and the JSON bit is clear:
  // types 1 gives 1, while 4 and 5 (both bits) give 0.
  if (edit_box(x)) return (types & CLIP_TEXT) && !(types & CLIP_JSON) ? 1 : 0;
  return patcherview_checklockedmenu(x, S("bpaste"));
}

long patcherview_clear_enable(t_patcherview *x, t_symbol *) {
  if (edit_box(x)) return 1;
  return patcherview_checklockedmenu(x, S("bclear"));
}

long patcherview_dup_enable(t_patcherview *x, t_symbol *) {
  if (edit_box(x)) return 1;
  return patcherview_copy_enable(x, S("dup"));
}

long patcherview_cut(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (pc(x)) pc(x)->menu_cut();
  return 0;
}
long patcherview_copy(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (pc(x)) pc(x)->menu_copy(false);
  return 0;
}
long patcherview_copycompressed(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (pc(x)) pc(x)->menu_copy(true);
  return 0;
}
long patcherview_paste(t_patcherview *x, t_symbol *s, long, t_atom *, t_atom *) {
  // The message symbol picks the mode: "contextualpaste" passes true, and other names, "paste"
  // included, pass false.
  if (pc(x)) pc(x)->menu_paste(s == S("contextualpaste"));
  return 0;
}
long patcherview_clear(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (pc(x)) pc(x)->menu_clear();
  return 0;
}
long patcherview_dup(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  if (pc(x)) pc(x)->menu_dup();
  return 0;
}

/* The Parameters window of the view's top-level patcher, which its hub
   opens; there is none to open while no box of it is a parameter. */
t_object *parameter_hub_of(t_patcherview *x) {
  t_object *top = x && x->patcher ? jpatcher_get_toppatcher(x->patcher) : nullptr;
  return top ? zek::patcher_up::parameter_get_hub_for_patcher(top, 0) : nullptr;
}
long patcherview_show_window_enable(t_patcherview *x, t_symbol *) { return parameter_hub_of(x) ? 1 : 0; }
long patcherview_show_window(t_patcherview *x, t_symbol *, long, t_atom *, t_atom *) {
  // The hub is looked up again rather than carried over from the enable test, so if it has gone in
  // the meantime the command does nothing.
  if (t_object *hub = parameter_hub_of(x)) object_method(hub, S("show_window"));
  return 0;
}

// Returns the owner's result if that is a nonzero long, otherwise what the view's own command
// handling returns. An owner method that fails, yields 0 or yields another atom type counts as not
// having handled the command, so the view's handling runs after it. An owner that wants to stop
// the command here must therefore return nonzero.
long patcherview_command(t_patcherview *x, t_symbol *s, long argc, t_atom *argv, t_atom *) {
  /* the caller's result atom is left as it was */
  t_atom local;
  atom_setlong(&local, 0);
  if (x->owner && s && zgetfn(x->owner, s)) {
    if (object_method_typed(x->owner, s, argc, argv, &local) == 0 && atom_gettype(&local) == ATOM_LONG &&
        atom_getlong(&local) != 0)
      return (long)atom_getlong(&local);
  }
  // The owner's call may have written to the atom, so it is zeroed again before the view's
  // handling receives it.
  atom_setlong(&local, 0);
  return object_handlecommand((t_object *)x, s, argc, argv, &local);
}

// The owner reports through a separate flag whether it answered, because 0 is itself a valid
// answer, meaning disabled. With handled = 1 and v = 0 the command stays disabled; with handled =
// 0 the value is dropped and the view's own enabler decides.
long patcherview_updatecommand(t_patcherview *x, t_symbol *name) {
  if (x->owner && zgetfn(x->owner, S("updatecommand"))) {
    long handled = 0;
    long v = (long)(t_ptr_int)object_method(x->owner, S("updatecommand"), name, &handled);
    if (handled) return v;
  }
  return object_commandenabled((t_object *)x, name);
}

// Each command is registered with patcherview_command beside its action, so the owner gets its
// turn before the action runs.
void patcherview_addcommand(t_class *c, method action, method enabler, const char *name) {
  class_addcommand(c, action, enabler, (method)patcherview_command, gensym(name));
}

void patcherview_addcommands(t_class *c) {
  patcherview_addcommand(c, (method)patcherview_cut, (method)patcherview_copy_enable, "cut");
  patcherview_addcommand(c, (method)patcherview_copy, (method)patcherview_copy_enable, "copy");
  patcherview_addcommand(c, (method)patcherview_copycompressed, (method)patcherview_copy_enable, "copycompressed");
  patcherview_addcommand(c, (method)patcherview_paste, (method)patcherview_paste_enable, "paste");
  patcherview_addcommand(c, (method)patcherview_clear, (method)patcherview_clear_enable, "clr");
  patcherview_addcommand(c, (method)patcherview_dup, (method)patcherview_dup_enable, "dup");
  patcherview_addcommand(c, (method)patcherview_show_window, (method)patcherview_show_window_enable, "show_window");
  class_addmethod(c, (method)patcherview_command, "command", ATOM_VARIABLE_RESULT, 0);
  // "anything" receives messages that have no method of their own, so those also reach the owner
  // first.
  class_addmethod(c, (method)patcherview_command, "anything", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)patcherview_updatecommand, "updatecommand", ATOM_UNTYPED, 0);
}

}  // extern "C"
