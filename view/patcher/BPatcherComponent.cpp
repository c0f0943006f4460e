/* A bpatcher's inner view in one parent view, and the handle object the
   box talks to it through.  The inner view's window object is a
   "bpatcher_holder" made from (component, parent view).  Main thread. */
#include "view/patcher/BPatcherComponent.h"
#include "kernel/threads/main_thread.h"

#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/bpatcherview.h"
#include "zek/zek_jpatcher_api.h"

namespace zek::view {

namespace {

// Hosts a nested patcherview inside a component and lets the box drive it through a small kernel
// object whose methods forward to that component. bpatcherview_new makes the pair and places the
// component in the box's component. attachToPatcher then builds or tears down the inner view and
// brings its scrolling, zoom and offset in line with the box and the parent view. While there is
// no inner view, updateScroll, updateOffset, resized and zoomTo do nothing.
t_symbol *S(const char *s) { return gensym(s); }

// The t_object header comes first so that a Handle can pass as a t_object. The component pointer
// is a back reference, not ownership, and is null once the component is gone; the forwarding
// functions test it through of.
struct Handle {
  t_object ob;
  BPatcherComponent *component;
};
t_class *s_handle_class;

BPatcherComponent *of(Handle *h) { return h ? h->component : nullptr; }
void h_attach(Handle *h, t_object *p) {
  if (auto *c = of(h)) c->attachToPatcher(p);
}
void h_detach(Handle *h) {
  if (auto *c = of(h)) c->attachToPatcher(nullptr);
}
void h_updateoffset(Handle *h) {
  if (auto *c = of(h)) c->updateOffset();
}
void h_resize(Handle *h) {
  if (auto *c = of(h)) {
    c->resized();
    c->repaint();
  }
}
void h_updatescroll(Handle *h) {
  if (auto *c = of(h)) c->updateScroll();
}
void h_zoom(Handle *h, t_object *sender) {
  auto *c = of(h);
  // Only the parent view that holds this component may zoom it; the same message from another view
  // is ignored.
  if (c && sender == c->getParentPatcherview()) c->zoomTo(patcherview_get_zoomfactor(sender));
}
t_object *h_getparentview(Handle *h) { return of(h) ? of(h)->getParentPatcherview() : nullptr; }
t_object *h_getinnerview(Handle *h) { return of(h) ? of(h)->getPatcherview() : nullptr; }
void h_ownerfreed(Handle *h) {
  if (auto *c = of(h)) c->ownerFreed();
}

// Built on first use and kept for later handles. The name given here is the one
// bpatcherview_component checks before it casts.
t_class *handle_class() {
  if (!s_handle_class) {
    t_class *c = class_new("bpatcherview", nullptr, nullptr, sizeof(Handle), nullptr, 0);
    class_addmethod(c, (method)h_attach, "attach", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_detach, "detach", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_updateoffset, "updateoffset", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_resize, "resize", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_updatescroll, "updatescroll", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_zoom, "zoom", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_getparentview, "getparentview", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_getinnerview, "getinnerview", ATOM_UNTYPED, 0);
    class_addmethod(c, (method)h_ownerfreed, "ownerfreed", ATOM_UNTYPED, 0);
    s_handle_class = c;
  }
  return s_handle_class;
}

// Asks the view for its component by message. Null comes back for a null view and for one whose
// component is of another type.
PatcherComponent *patcher_component_of(t_object *view) {
  juce::Component *c = nullptr;
  if (view) object_method(view, S("patchercomponent"), &c);
  return dynamic_cast<PatcherComponent *>(c);
}

}  // namespace

BPatcherComponent::BPatcherComponent(t_object *o, t_object *parent) : owner(o), parentPatcherview(parent) {
  // Clicks go to the children, which hold the inner view, and not to this component itself.
  setInterceptsMouseClicks(false, true);
  auto *h = (Handle *)object_alloc(handle_class());
  if (h) h->component = this;
  handle = (t_object *)h;
}

BPatcherComponent::~BPatcherComponent() {
  // The inner view was made with a pointer to this component, so it goes first, while the
  // component is still whole.
  attachToPatcher(nullptr);
  // The back pointer is cleared before the free, so a message that reaches the handle meanwhile
  // finds no component.
  if (handle) {
    ((Handle *)handle)->component = nullptr;
    object_free(handle);
  }
}

void BPatcherComponent::attachToPatcher(t_object *patcher) {
  if (patcherview) {
    t_object *v = patcherview;
    // Cleared before the free, so that a call back into this component during it sees no inner
    // view. Child components still left are deleted afterwards.
    patcherview = nullptr;
    object_free(v);
    deleteAllChildren();
  }
  if (!patcher) return;
  t_atom av[4];
  atom_setobj(av, patcher);
  atom_setsym(av + 1, S("bpatcher_holder"));
  // The cast passes through juce::Component so that the atom carries the base class address;
  // whoever unpacks it must cast back to that same type.
  atom_setobj(av + 2, (t_object *)(juce::Component *)this);
  atom_setobj(av + 3, parentPatcherview);
  patcherview = (t_object *)object_new_typed(S("nobox"), S("patcherview"), 4, av);
  if (!patcherview) return;
  updateScroll();
  object_attr_setobj(patcherview, S("owner"), nullptr);
  object_method(patcherview, S("vis"));
  // Zoom comes before the offset, because updateOffset turns canvas units into component
  // positions, which depend on the zoom.
  if (parentPatcherview) zoomTo(patcherview_get_zoomfactor(parentPatcherview));
  updateOffset();
}

void BPatcherComponent::updateScroll() {
  if (!patcherview || !owner) return;
  object_attr_setchar(patcherview, S("enablehscroll"), object_attr_getchar(owner, S("enablehscroll")));
  object_attr_setchar(patcherview, S("enablevscroll"), object_attr_getchar(owner, S("enablevscroll")));
}

void BPatcherComponent::updateOffset() {
  PatcherComponent *pc = patcher_component_of(patcherview);
  if (!pc || !owner) return;
  PatcherViewport *vp = pc->getViewport();
  // The offset may point outside the inner view's contents, so the viewport must not pull the
  // position back to their edges.
  vp->setConstrainViewPosition(false);
  long ac = 0;
  t_atom *av = nullptr;
  // A missing or short offset attribute counts as (0, 0); the atoms are freed in either case.
  double ox = 0, oy = 0;
  if (object_attr_getvalueof(owner, S("offset"), &ac, &av) == 0 && ac >= 2) {
    ox = atom_getfloat(av);
    oy = atom_getfloat(av + 1);
  }
  if (av) sysmem_freeptr(av);
  // The offset moves the contents, so the visible corner is its negative: an offset of (-100, -50)
  // puts canvas point (100, 50) at the top left. The span is set and the bounds updated before the
  // position is worked out, since both can affect where that point lies.
  t_atom span[4];
  atom_setfloat(span, -ox);
  atom_setfloat(span + 1, -oy);
  atom_setfloat(span + 2, getWidth());
  atom_setfloat(span + 3, getHeight());
  object_attr_setvalueof(patcherview, S("minimumviewspan"), 4, span);
  pc->updateBounds(false);
  int x = 0, y = 0;
  pc->canvasToComponentPosition(vp->getViewedComponent(), -ox, -oy, x, y);
  vp->setViewPosition(x, y);
}

void BPatcherComponent::resized() {
  PatcherComponent *pc = patcher_component_of(patcherview);
  if (!pc) return;
  PatcherViewport *vp = pc->getViewport();
  vp->setConstrainViewPosition(false);
  // The scroll position is read before the new bounds are set and put back after, so a resize does
  // not shift the visible contents.
  int x = vp->getViewPositionX(), y = vp->getViewPositionY();
  pc->setBounds(getLocalBounds());
  vp->setViewPosition(x, y);
}

void BPatcherComponent::zoomTo(double factor) {
  if (patcherview) patcherview_set_zoomfactor(patcherview, factor);
}

void BPatcherComponent::paintOverChildren(juce::Graphics &g) {
  juce::Colour c;
  // The box's own border wins and is black. Without it, a light blue outline marks the box while
  // the parent view is unlocked, and a locked one shows nothing.
  if (owner && object_attr_getlong(owner, S("border"))) c = juce::Colours::black;
  else if (parentPatcherview && !patcherview_get_locked(parentPatcherview)) c = juce::Colour(0xff8fb8ff);
  else return;
  g.setColour(c);
  g.drawRect(getLocalBounds(), 1);
}

bool BPatcherComponent::hitTest(int x, int y) {
  if (!juce::Component::hitTest(x, y)) return false;
  juce::ModifierKeys m = juce::ModifierKeys::currentModifiers;
  // With this attribute on, command and shift together make the inner view transparent to the
  // mouse, so the gesture reaches what lies behind it.
  if (owner && object_attr_getlong(owner, S("lockeddragscroll")) && m.isCommandDown() && m.isShiftDown()) return false;
  auto *box = findParentComponentOfClass<BoxComponent>();
  if (!box) return true;
  // The box has the last word on the hit, and needs the point in its own coordinates.
  juce::Point<int> p = box->getLocalPoint(this, juce::Point<int>(x, y));
  return box->hitTest(p.x, p.y);
}

}  // namespace zek::view

using zek::view::BPatcherComponent;

/* placed in the box's component of that view, which then owns it */
extern "C" t_object *bpatcherview_new(t_object *box, t_object *parentview) {
  ZEK_ASSERT_MAIN_THREAD();
  juce::Component *found = nullptr;
  if (parentview) object_method(parentview, gensym("boxcomponent"), box, &found);
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(found);
  // Nothing has been allocated yet, so a box with no component in this view simply gets null.
  if (!bc) return nullptr;
  auto *c = new BPatcherComponent(box, parentview);
  // Ownership passes to the box's component only at setContainedComponent, so a component without
  // a handle is deleted here.
  if (!c->getHandle()) {
    delete c;
    return nullptr;
  }
  bc->setContainedComponent(c);
  return c->getHandle();
}

extern "C" juce::Component *bpatcherview_component(t_object *handle) {
  // The class name is checked before the cast, so objects of other classes give null, as does a
  // handle whose component is gone.
  return handle && object_classname(handle) == gensym("bpatcherview") ? ((zek::view::Handle *)handle)->component
                                                                      : nullptr;
}
