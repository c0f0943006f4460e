/* The view's edit box, its keyboard focus, the clipboard commands that
   go to the edited text or to the focused box, scrolling the selection
   into view and the tinge highlights.  Every view is locked, so the
   clipboard serves text and "dup" does nothing.  Main thread. */
#include "scheduling/sched_internal.h"
#include "patcher/records/jbox_calls.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/patcher/TingeComponent.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatchline.h"

namespace zek::view {

// Most of this code turns on one shared pointer, currentEditBox. While it is set, the text calls
// and clipboard commands go to that box; when it is null, the text calls do nothing and the
// clipboard commands try the box of this view that holds the keyboard focus. Setting it redraws
// the box being left and then notifies the patcher view that its editbox attribute changed.
// Scrolling to the selection and showing a tinge both go through scrollViewportToShow.
void PatcherComponent::setCurrentEditBox(BoxComponent *c) {
  if (currentEditBox && currentEditBox != c) {
    currentEditBox->invalidateFrame();
    currentEditBox->repaint();
  }
  currentEditBox = c;
  if (patcherView) object_notify(patcherView, gensym("attr_modified"), object_attr_get(patcherView, gensym("editbox")));
}

void PatcherComponent::beginEditBox(t_object *box, const char *text) {
  if (msg_debug_intraceloop()) return;
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  if (!c) return;
  c->beginEdit(nullptr);
  if (text) c->insertText(text);
}

BoxComponent *PatcherComponent::endEditBox() {
  if (!currentEditBox) return nullptr;
  t_jpatcher *p = (t_jpatcher *)patcher;
  // The moniker must be taken before the edit ends. Afterwards the old box pointer may be stale,
  // and the moniker is what finds the box again.
  t_dictionary *moniker = jpatcher_monikerforobject(p, currentEditBox->getBox());
  /* ending may retype the box and so replace it */
  currentEditBox->endEdit();
  // Stays null if no object answers to the moniker or the object has no BoxComponent.
  BoxComponent *now = nullptr;
  if (moniker) {
    if (t_object *box = jpatcher_objectformoniker(p, (t_object *)moniker))
      now = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
    object_free(moniker);
  }
  return now;
}

void PatcherComponent::setEditBoxHighlightedRegion(int start, int end) {
  if (currentEditBox) currentEditBox->setTextHighlightedRegion(start, end);
}

void PatcherComponent::setEditBoxCaretPosition(int pos) {
  if (currentEditBox) currentEditBox->setTextCaretPosition(pos);
}

// Climbs from the focused component, because focus may sit on something inside a box. The first
// BoxComponent met settles the answer: if it belongs to another patcher component the result is
// null, and the climb does not go on to an outer box.
BoxComponent *PatcherComponent::getFocusedChildBoxComponent() const {
  for (juce::Component *c = juce::Component::getCurrentlyFocusedComponent(); c; c = c->getParentComponent())
    if (auto *b = dynamic_cast<BoxComponent *>(c)) return b->getPatcherComponent() == this ? b : nullptr;
  return nullptr;
}

void PatcherComponent::boxnotify_grabfocus(t_object *box) {
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  if (!c) return;
  juce::Component *target = c->getContainedComponent() ? c->getContainedComponent() : c;
  // The test also counts focus held by a child of the target, so a child that already has it does
  // not lose it.
  if (!target->hasKeyboardFocus(true)) target->grabKeyboardFocus();
}

void PatcherComponent::scrollSelectedObjectsIntoView(bool animate) {
  long n = 0;
  t_atom *atoms = nullptr;
  // An empty selection must stop here, because doUpdateBounds uses a count of 0 with no atoms to
  // measure the whole patcher.
  if (boxselectcount() == 0 || getSelectedBoxes(&n, &atoms) != 0) return;
  t_rect span = {0, 0, 0, 0};
  if (jpatcher_boxspan((t_jpatcher *)patcher, patcherView, n, atoms, &span) == 0) scrollViewportToShow(&span, animate);
  // The atoms belong to this method once getSelectedBoxes succeeds, and are freed whether or not a
  // span was found.
  sysmem_freeptr(atoms);
}

bool PatcherComponent::focusGained(FocusChangeType, BoxComponent *) { return getUnlockedInteraction() || getLocked(); }
bool PatcherComponent::keyPressed(const juce::KeyPress &, BoxComponent *) {
  return getUnlockedInteraction() || getLocked();
}

/* ---- clipboard commands ---- */

namespace {
// Does nothing when no box of this view has the focus or when that box has no method for the
// message.
void to_focused_box(const PatcherComponent *pc, const char *msg) {
  if (BoxComponent *b = pc->getFocusedChildBoxComponent())
    if (auto m = jbox_getmethod(b->getBox(), t_jbox_message<jbox_msg::t_view>{msg}, gensym(msg)))
      m(b->getBox(), pc->getPatcherView());
}
}  // namespace

void PatcherComponent::menu_cut() {
  if (currentEditBox) currentEditBox->menu_cut();
  else to_focused_box(this, "bcut");
}
void PatcherComponent::menu_copy(bool) {
  if (currentEditBox) currentEditBox->menu_copy();
  else to_focused_box(this, "bcopy");
}
void PatcherComponent::menu_paste(bool) {
  if (currentEditBox) currentEditBox->menu_paste();
  else to_focused_box(this, "bpaste");
}
void PatcherComponent::menu_clear() {
  if (currentEditBox) currentEditBox->menu_clear();
  else to_focused_box(this, "bclear");
}
void PatcherComponent::menu_dup() {}

/* ---- tinges ---- */

TingeComponent *PatcherComponent::tinge(const t_rect *r, bool scroll, bool animate, bool persistent) {
  if (!r) return nullptr;
  // The view moves only if both scroll bars are shown; otherwise the tinge is made where it is,
  // without scrolling.
  if (scroll && viewport->isHorizontalScrollBarShown() && viewport->isVerticalScrollBarShown())
    scrollViewportToShow(r, animate);
  auto *t = new TingeComponent(this, *r);
  t->show(persistent);
  return t;
}

void PatcherComponent::fadeTinge(void *t) {
  /* a pointer kept by a client may name a tinge long gone */
  if (!TingeComponent::isLive(t)) return;
  auto *tinge = static_cast<TingeComponent *>(t);
  // A live tinge owned by another view is left alone.
  if (tinge->getOwner() == this) tinge->fade();
}

}  // namespace zek::view
