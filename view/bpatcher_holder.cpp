/* "bpatcher_holder": the window object of a bpatcher's inner view.  It
   puts the inner view's component into the bpatcher component and
   answers the window questions from the box and the parent view.
   Main thread. */
#include "view/patcher/BPatcherComponent.h"
#include "view/bpatcherview.h"
#include "zek/zek_jpatcher_api.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// The three pointers are borrowed: the class is registered without a free method, so freeing a
// holder leaves them alone. The constructor refuses a null component or patcherview, but
// parentpatcherview may be null and is tested before a message goes to it.
struct t_jbpatcher_holder {
  t_object ob;
  zek::view::BPatcherComponent *component;
  t_object *patcherview;
  t_object *parentpatcherview;
};

t_class *s_holder_class;

juce::Component *inner_component(t_jbpatcher_holder *x) {
  juce::Component *c = nullptr;
  // The view writes its component through the address of c, which stays null if nothing is
  // written.
  if (x->patcherview) object_method(x->patcherview, S("getcomponent"), &c);
  return c;
}

void holder_vis(t_jbpatcher_holder *x) {
  juce::Component *c = inner_component(x);
  if (!c || !x->component) return;
  // Taking the component out first also covers a repeated "vis": it is then added anew as the last
  // child, in front of its siblings.
  if (auto *p = c->getParentComponent()) p->removeChildComponent(c);
  x->component->addAndMakeVisible(c);
  // Bounds are relative to the new parent, hence 0, 0. The size is the one the bpatcher component
  // has at this moment.
  c->setBounds(0, 0, x->component->getWidth(), x->component->getHeight());
}

void holder_invis(t_jbpatcher_holder *x) {
  juce::Component *c = inner_component(x);
  // Removing a child does not delete it, so a later "vis" can put the same component back.
  if (c)
    if (auto *p = c->getParentComponent()) p->removeChildComponent(c);
}

long holder_getrect(t_jbpatcher_holder *x, t_rect *r) {
  if (!x || !r) return 0;
  t_object *box = x->component ? x->component->getOwner() : nullptr;
  if (!box) return 0;
  // Without a parent view the patching rectangle is used.
  bool presentation = x->parentpatcherview && object_attr_getchar(x->parentpatcherview, S("presentation"));
  if (presentation) jbox_get_presentation_rect(box, r);
  else jbox_get_patching_rect(box, r);
  // Here nonzero means that r was filled and 0 that it was not, the reverse of a t_zek_err.
  return -1;
}

t_object *holder_parentpatcherview(t_jbpatcher_holder *x) { return x->parentpatcherview; }
t_object *holder_getwind(t_jbpatcher_holder *x) {
  if (!x->parentpatcherview || !zgetfn(x->parentpatcherview, S("getwind"))) return nullptr;
  return (t_object *)object_method(x->parentpatcherview, S("getwind"));
}
long holder_focusonvis(t_jbpatcher_holder *) { return 0; }
t_object *holder_getassoc(t_jbpatcher_holder *x) { return x->patcherview; }
void holder_selectwindow(t_jbpatcher_holder *x) {
  if (x->parentpatcherview) object_method(x->parentpatcherview, S("selectwindow"));
}

void *jbpatcher_holder_new(t_symbol *, long argc, t_atom *argv) {
  // The view and the component are required, in that order; the parent view is an optional third
  // argument.
  if (argc < 2 || atom_gettype(argv) != ATOM_OBJECT || atom_gettype(argv + 1) != ATOM_OBJECT) return nullptr;
  t_object *view = (t_object *)atom_getobj(argv);
  // The atom is read as a juce::Component pointer before the cast down, so the compiler can adjust
  // the address if that base does not lie at the start of the class.
  auto *component = (zek::view::BPatcherComponent *)(juce::Component *)atom_getobj(argv + 1);
  if (!view || !component) return nullptr;
  // This needs the class pointer that jbpatcher_holder_initclass stores.
  auto *x = (t_jbpatcher_holder *)object_alloc(s_holder_class);
  if (!x) return nullptr;
  x->patcherview = view;
  x->component = component;
  x->parentpatcherview = argc > 2 && atom_gettype(argv + 2) == ATOM_OBJECT ? (t_object *)atom_getobj(argv + 2) : nullptr;
  return x;
}

}  // namespace

extern "C" void jbpatcher_holder_initclass(void) {
  if (s_holder_class) return;
  t_class *c = class_new("bpatcher_holder", (method)jbpatcher_holder_new, nullptr, sizeof(t_jbpatcher_holder), nullptr,
                         ATOM_VARIABLE, 0);
  class_addmethod(c, (method)holder_vis, "vis", 0);
  class_addmethod(c, (method)holder_invis, "invis", 0);
  class_addmethod(c, (method)holder_getrect, "getrect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)holder_parentpatcherview, "parentpatcherview", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)holder_getwind, "getwind", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)holder_focusonvis, "focusonvis", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)holder_getassoc, "getassoc", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)holder_selectwindow, "selectwindow", ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  s_holder_class = c;
}
