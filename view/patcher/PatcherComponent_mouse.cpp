/* What every mouse gesture in a locked view means.  A press on a box
   whose hit test takes the point sets "unlockedinteraction" until the
   release and the box plays it; a refused press falls through to a cord
   under the mouse.  Every "startdrag" is paired with one "enddrag".
   Hovering tracks the cord under the mouse for the listeners.  All
   positions are world coordinates unless named canvas.  Main thread. */
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "view/cords/PatchlineHandleComponent.h"
#include "view/patcherview_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_preferences.h"

namespace zek::view {

namespace {
t_symbol *S(const char *s) { return gensym(s); }
}  // namespace

// The flag is kept on the view object, so without a patcherView the call does nothing.
void PatcherComponent::setUnlockedInteraction(bool on) {
  if (patcherView) ((t_patcherview *)patcherView)->unlockedinteraction = on ? 1 : 0;
}

// A change while the button is held is remembered until the next press on a box clears it. Only a
// change of the cord selection rebuilds the handles.
void PatcherComponent::notifySelectionChanged(t_symbol *type) {
  if (mouseIsDown) selectionChangedDuringPress = true;
  if (type == S("patchline")) updatePatchlineHandleComponents();
}

// The old place is told of the exit while the three fields still describe it, then they are
// replaced and the new place is told. Moving from segment 1 to segment 2 of one cord therefore
// gives an exit and an enter, while a repeat of the same three values gives neither. Places
// without a case, such as 0 or HITTEST_SIZING, are stored silently.
void PatcherComponent::updateMouseNearParameters(long place, juce::Component *c, long index) {
  if (place == mouseNearPlace && c == mouseNearComponent.getComponent() && index == mouseNearIndex) return;
  switch (mouseNearPlace) {
    case HITTEST_INLET: tellListeners([this](PatcherComponentListener *l) { l->mouseExitInletArea(this); }); break;
    case HITTEST_OUTLET: tellListeners([this](PatcherComponentListener *l) { l->mouseExitOutletArea(this); }); break;
    case HITTEST_BOX: tellListeners([this](PatcherComponentListener *l) { l->mouseExitBox(this); }); break;
    case HITTEST_PATCHLINE: tellListeners([this](PatcherComponentListener *l) { l->mouseExitLine(this); }); break;
    default: break;
  }
  mouseNearPlace = place;
  mouseNearComponent = c;
  mouseNearIndex = index;
  switch (place) {
    case HITTEST_INLET: tellListeners([this](PatcherComponentListener *l) { l->mouseEnterInletArea(this); }); break;
    case HITTEST_OUTLET: tellListeners([this](PatcherComponentListener *l) { l->mouseEnterOutletArea(this); }); break;
    case HITTEST_BOX: tellListeners([this](PatcherComponentListener *l) { l->mouseEnterBox(this); }); break;
    case HITTEST_PATCHLINE: tellListeners([this](PatcherComponentListener *l) { l->mouseEnterLine(this); }); break;
    default: break;
  }
}

PatchlineComponent *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment) {
  // No hit test runs here, so segment keeps the value the caller gave it. A box press passes 0,
  // with which handleClickOnPatchline neither removes a segment nor starts a segment drag.
  if (activeHandle) return activeHandle->getLineComponent();
  if (!cordsLayer->isVisible()) return nullptr;
  // The scans below see components, not model cords, so cords still waiting for a component must
  // get one first.
  makePendingLineComponents();
  /* the cords lie in the cords layer, which covers the world at (0, 0) */
  juce::Point<int> w = worldComponent->getLocalPoint(e.eventComponent, e.getPosition());
  // The bounds reject most cords cheaply before the exact test, which wants a point local to the
  // cord: world (120, 80) on a cord at (100, 50) becomes (20, 30). The unchecked cast needs both
  // lists to hold nothing but cord components.
  auto test = [&](SelectableComponent *c) -> PatchlineComponent * {
    if (!c->isVisible() || !c->getBounds().contains(w)) return nullptr;
    auto *cord = static_cast<PatchlineComponent *>(c);
    return cord->hitTest(w.x - c->getX(), w.y - c->getY(), segment) ? cord : nullptr;
  };
  // Selected cords are asked first, so where cords cross, a selected one wins over an unselected
  // one.
  for (int i = 0; i < selectedLines.getNumSelected(); i++)
    if (PatchlineComponent *c = test(selectedLines.getSelectedItem(i))) return c;
  for (SelectableComponent *c : lineComponents)
    if (PatchlineComponent *cord = test(c)) return cord;
  return nullptr;
}

void PatcherComponent::handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, int segment) {
  mouseDownPlace = HITTEST_PATCHLINE;
  mouseDownBox = cord;
  mouseDownModifiers = e.mods;
  // The hit test's segments count from 1 here and the controller's from 0: a command-click on
  // segment 3 removes index 2. The selection is left as it was.
  if (e.mods.isCommandDown() && segment > 0) {
    jpatchercontroller_removesegment((t_jpatchercontroller *)patcherController, cord->getPatchline(), segment - 1);
    return;
  }
  const bool popup = e.mods.isPopupMenu();
  // Shift toggles this one cord and leaves the other selected cords and boxes alone.
  if (e.mods.isShiftDown()) {
    if (cord->isSelected()) selectedLines.deselect(cord);
    else selectedLines.addToSelection(cord);
    if (selectedLines.getNumSelected() > 0 && popup) popupClickHandled = !popupClickHandled;
    return;
  }
  // A popup click on a cord already selected keeps the whole selection, boxes included; other
  // clicks reduce it to this cord.
  if (!(cord->isSelected() && popup)) {
    selectedLines.deselectAll();
    selectedBoxes.deselectAll();
  }
  selectedLines.addToSelection(cord);
  if (popup) {
    // The box press cleared this flag at its start, so the flip sets it. A popup release then
    // finds it set, clears it and skips the rest of its work.
    popupClickHandled = !popupClickHandled;
    return;
  }
  long mid = jpatchline_getnummidpoints((t_jpatchline *)cord->getPatchline());
  // With 3 midpoints, segments 1 and 2 can be dragged and segment 3 cannot; with 0 or 1 midpoint
  // none can. A held modifier also rules the drag out.
  if (segment > 0 && segment < mid && !e.mods.isAnyModifierKeyDown()) {
    segmentDragLine = cord;
    segmentDragIndex = segment;
    // The transaction is begun once per gesture, and mouseUp closes it through
    // closeGestureTransactions.
    if (!transactionOpen) {
      jpatchercontroller_begintransaction_localized((t_jpatchercontroller *)patcherController, S("movesegment"));
      transactionOpen = true;
    }
    segmentDragFirstStep = true;
  }
}

/* ---- a press, its drags and its release on a box ---- */

bool PatcherComponent::mouseDown(const juce::MouseEvent &e, BoxComponent *box, long place, long index, bool) {
  /* a box freed in its own press left its gesture open */
  if (dragNotified) {
    dragNotified = false;
    // Left on, the flag would make mouseDrag and mouseUp take this new press for one that the box
    // plays.
    setUnlockedInteraction(false);
    if (patcherView) object_notify(patcherView, S("enddrag"), nullptr);
  }
  // Notifications and the end of an edit can run code that deletes the box. The safe pointer then
  // turns null, and it is tested after such calls before the box is used again.
  juce::Component::SafePointer<BoxComponent> watch(box);
  juce::Point<int> w = worldComponent->getLocalPoint(e.eventComponent, e.getPosition());
  t_object *b = box->getBox();
  const bool ignore = jbox_get_ignoreclick(b);
  // This state is set before "startdrag" goes out. If a handler frees the box, boxnotify_free
  // recognises the press by mouseIsDown and pressedBox and ends it through mouseUp, which sends
  // the matching "enddrag".
  mouseIsDown = true;
  pressedBox = box;
  selectionChangedDuringPress = false;
  dragNotified = true;
  if (patcherView) object_notify(patcherView, S("startdrag"), nullptr);
  if (!watch) return false;
  mouseDownX = w.x;
  mouseDownY = w.y;
  popupClickHandled = false;
  double cx, cy;
  worldToCanvas(w.x, w.y, cx, cy);
  bool plays = false;
  // A press on the sizing place is not offered to the box and goes straight on to the selection
  // and sizing path.
  if (place != HITTEST_SIZING) {
    if (ignore) return false;
    // The flag is already on while the box is asked, and is taken back if the box finds nothing.
    // When the box accepts, it stays on until mouseUp.
    setUnlockedInteraction(true);
    long found = 0, idx = 0;
    jbox_hittest((t_jbox *)b, patcherView, cx, cy, &found, &idx);
    plays = found != 0;
    if (!plays) setUnlockedInteraction(false);
    if (currentEditBox) {
      currentEditBox->endEdit();
      if (!watch) return false;
    }
    if (plays) return true;
  }
  BoxComponent *target = box;
  if (place != 0) {
    mouseDownPlace = place;
    mouseDownIndex = index;
  } else {
    // The box refused the press with the flag on; it is asked again with the flag off, and this
    // answer decides the place.
    long found = 0, idx = 0;
    jbox_hittest((t_jbox *)b, patcherView, cx, cy, &found, &idx);
    mouseDownPlace = found;
    mouseDownIndex = idx;
    // With the cords hidden, a hit on an inlet or outlet counts as a hit on the box itself.
    if (!cordsLayer->isVisible() && (found == HITTEST_INLET || found == HITTEST_OUTLET)) mouseDownPlace = HITTEST_BOX;
    if (mouseDownPlace != HITTEST_INLET && mouseDownPlace != HITTEST_OUTLET) {
      int segment = 0;
      if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment)) {
        handleClickOnPatchline(e, cord, segment);
        lastMouseX = w.x;
        lastMouseY = w.y;
        return false;
      }
    }
  }
  if (currentEditBox) {
    bool same = currentEditBox == target;
    // An edit survives only a press on its own box, at the sizing place or an outlet. If the
    // edited box was pressed elsewhere, the result of endEditBox becomes the target, and null ends
    // the press here.
    if (!same || !(place == HITTEST_SIZING || mouseDownPlace == HITTEST_OUTLET)) {
      target = endEditBox();
      if (!watch || (same && !target)) {
        lastMouseX = w.x;
        lastMouseY = w.y;
        return false;
      }
      if (!same) target = watch.getComponent();
    }
  }
  updateMouseNearParameters(mouseDownPlace, target, mouseDownIndex);
  mouseDownModifiers = e.mods;
  duplicatedByDrag = false;
  if (mouseDownPlace == HITTEST_BOX || mouseDownPlace == HITTEST_SIZING) {
    mouseDownBox = target;
    tellListeners([this](PatcherComponentListener *l) { l->mouseDownOverBox(this); });
    // With three boxes selected, a plain press on one of them keeps all three, so that a drag can
    // act on them together; on a fourth box it leaves just that one. Shift adds an unselected box
    // and removes none.
    if (e.mods.isShiftDown()) {
      if (!target->isSelected()) {
        selectedBoxes.addToSelection(target);
        addedToSelectionOnPress = true;
      }
    } else if (!target->isSelected()) {
      selectedLines.deselectAll();
      selectedBoxes.selectOnly(target);
    }
  }
  lastMouseX = w.x;
  lastMouseY = w.y;
  return false;
}

bool PatcherComponent::mouseDrag(const juce::MouseEvent &e, BoxComponent *) {
  if (getUnlockedInteraction()) return true;
  if (segmentDragLine) {
    handleDragPatchline(e);
  } else if (mouseDownPlace == HITTEST_BOX || mouseDownPlace == HITTEST_SIZING) {
    // Returning here leaves lastMouseX and lastMouseY at the previous position while the drag
    // waits.
    if (altDragWaits(e)) return false;
    dragBoxesOrHandle(e);
  }
  juce::Point<int> w = worldComponent->getLocalPoint(e.eventComponent, e.getPosition());
  // Updated after the drag handlers, which therefore still find the previous mouse position in
  // these fields.
  lastMouseX = w.x;
  lastMouseY = w.y;
  // Painting now lets the picture keep up with the mouse instead of waiting for the message loop;
  // there is no peer when the view is in no window.
  if (juce::ComponentPeer *peer = getPeer()) peer->performAnyPendingRepaintsNow();
  return false;
}

bool PatcherComponent::mouseUp(const juce::MouseEvent &e, BoxComponent *) {
  // Both flags drop before "enddrag" is sent, so a handler that frees the box cannot start a
  // second release from boxnotify_free.
  auto endDrag = [this] {
    mouseIsDown = false;
    pressedBox = nullptr;
    if (!dragNotified) return;
    dragNotified = false;
    if (patcherView) object_notify(patcherView, S("enddrag"), nullptr);
  };
  if (getUnlockedInteraction()) {
    setUnlockedInteraction(false);
    endDrag();
    return true;
  }
  bool setPopupHandled = false;
  if (e.mods.isPopupMenu() && !e.mods.isAltDown()) {
    if (popupClickHandled) {
      popupClickHandled = false;
      endDrag();
      return false;
    }
    setPopupHandled = true;
  }
  // The place is saved before the reset below clears it. The listeners told later find no place or
  // box pressed, though mouseIsDown stays true until endDrag runs.
  lastMouseDownPlace = mouseDownPlace;
  mouseDownPlace = mouseDownIndex = 0;
  mouseDownBox = nullptr;
  duplicatedByDrag = addedToSelectionOnPress = false;
  setMovingOrSizingObjects(false);
  releaseSegmentDrag();
  closeGestureTransactions();
  if (sizingBoxes) endSizeBoxes();
  if (movingBoxes) endMoveBoxes();
  tellListeners([this](PatcherComponentListener *l) { l->mouseUpOverBox(this); });
  endDrag();
  if (setPopupHandled) popupClickHandled = true;
  return false;
}

// As in mouseDown, true leaves the event to the box.
bool PatcherComponent::mouseMove(const juce::MouseEvent &, BoxComponent *) { return true; }
bool PatcherComponent::mouseEnter(const juce::MouseEvent &, BoxComponent *) { return true; }
bool PatcherComponent::mouseExit(const juce::MouseEvent &, BoxComponent *) {
  if (mouseNearPlace == HITTEST_INLET)
    tellListeners([this](PatcherComponentListener *l) { l->mouseExitInletArea(this); });
  else if (mouseNearPlace == HITTEST_OUTLET)
    tellListeners([this](PatcherComponentListener *l) { l->mouseExitOutletArea(this); });
  updateMouseNearParameters(0, nullptr, 0);
  return true;
}
bool PatcherComponent::mouseDoubleClick(const juce::MouseEvent &, BoxComponent *) { return true; }
bool PatcherComponent::mouseWheelMove(const juce::MouseEvent &, float, float, BoxComponent *) { return true; }

/* ---- the canvas ---- */

void PatcherComponent::mouseDown(const juce::MouseEvent &e) {
  juce::Point<int> w = worldComponent->getLocalPoint(e.eventComponent, e.getPosition());
  // A press on the canvas sets no pressedBox and sends no "startdrag", so its release owes no
  // "enddrag".
  mouseIsDown = true;
  grabKeyboardFocus();
  popupClickHandled = false;
  mouseDownX = lastMouseX = w.x;
  mouseDownY = lastMouseY = w.y;
  if (currentEditBox) endEditBox();
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &) {}

void PatcherComponent::mouseUp(const juce::MouseEvent &e) {
  if (e.mods.isPopupMenu()) {
    if (popupClickHandled) {
      popupClickHandled = false;
      mouseIsDown = false;
      return;
    }
    popupClickHandled = true;
  }
  mouseIsDown = false;
  if (e.mods.isCommandDown() && patcherView) object_method(patcherView, S("updatecommand"), S("edit"));
}

void PatcherComponent::mouseMove(const juce::MouseEvent &e) {
  juce::Point<int> w = worldComponent->getLocalPoint(e.eventComponent, e.getPosition());
  lastMouseX = w.x;
  lastMouseY = w.y;
  int segment = 1;
  if (PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment))
    updateMouseNearParameters(HITTEST_PATCHLINE, cord, segment);
  else
    updateMouseNearParameters(0, nullptr, 0);
}

namespace {
/* the box that embeds this view, when the view that holds it is locked */
BoxComponent *embedding_box(juce::Component *c, bool needLocked) {
  auto *box = c->findParentComponentOfClass<BoxComponent>();
  if (!box) return nullptr;
  PatcherComponent *outer = box->findParentComponentOfClass<PatcherComponent>();
  if (!outer) return nullptr;
  // Without needLocked the box is returned whatever the outer view's state; with it, only when
  // that view is locked.
  return !needLocked || outer->getLocked() ? box : nullptr;
}
}  // namespace

void PatcherComponent::mouseEnter(const juce::MouseEvent &) {
  if (BoxComponent *b = embedding_box(this, true)) b->showAnnotation();
}

void PatcherComponent::mouseExit(const juce::MouseEvent &) {
  // The lock is not asked for here, so an annotation shown earlier is still cleared if the outer
  // view was unlocked in the meantime.
  if (BoxComponent *b = embedding_box(this, false)) b->clearAnnotation();
}

}  // namespace zek::view
