/* The handles a view shows for its selection: eight sizing handles per
   box selected in presentation, two end markers on the one selected
   cord, and the reshaping of a cord's segment point.  The active cord
   handle (under the mouse) outlives rebuilds until the mouse leaves it.
   Main thread. */
#include "view/box/BoxComponent.h"
#include "view/box/BoxSizingComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "view/cords/PatchlineHandleComponent.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jpatchline.h"

namespace zek::view {

// Handles live as children of toolsLayer and are found again by walking that layer and testing
// types. Box handles are made or deleted for one box at a time, while cord handles are rebuilt
// from the line selection. While activeHandle is set it blocks the making of new cord handles. A
// segment drag repeats handleDragPatchline and ends in releaseSegmentDrag, with
// movingOrSizingObjects holding off doUpdateBounds in between.
PatchlineComponent *PatcherComponent::getMouseNearLine() const {
  return dynamic_cast<PatchlineComponent *>(mouseNearComponent.getComponent());
}

void PatcherComponent::updateComponent(SelectableComponent *c) {
  auto *box = dynamic_cast<BoxComponent *>(c);
  if (!box) return;
  if (c->isSelected() && getPresentation()) {
    t_object *b = box->getBox();
    const bool growy = jbox_get_growy(b), growboth = jbox_get_growboth(b), nogrow = jbox_get_nogrow(b);
    static const SizingMode order[] = {SIZING_RIGHT, SIZING_LEFT, SIZING_TOP, SIZING_BOTTOM,
                                       SIZING_TOPLEFT, SIZING_TOPRIGHT, SIZING_BOTTOMRIGHT, SIZING_BOTTOMLEFT};
    for (SizingMode m : order) {
      bool enabled;
      // With none of the three flags set, only left and right are enabled; growy alone enables
      // just the four corners, growboth alone all eight. Disabled handles are still created and
      // shown.
      if (m == SIZING_RIGHT || m == SIZING_LEFT) enabled = !growy && !nogrow;
      else if (m == SIZING_TOP || m == SIZING_BOTTOM) enabled = growboth;
      else enabled = growy || growboth;
      auto *h = new BoxSizingComponent(box, m, enabled);
      toolsLayer->addAndMakeVisible(h);
      h->updateComponentBounds();
    }
    return;
  }
  // Runs backwards because deleting a child removes it from the layer and shifts the later ones
  // down.
  for (int i = toolsLayer->getNumChildComponents(); --i >= 0;)
    if (auto *h = dynamic_cast<BoxSizingComponent *>(toolsLayer->getChildComponent(i)))
      if (h->getBoxComponent() == box) delete h;
}

/* ---- cord handles ---- */

void PatcherComponent::updatePatchlineHandleComponents() {
  freePatchlineHandleComponents();
  // The active handle has survived the call above and is only refreshed, even if the selection has
  // changed meanwhile.
  if (activeHandle) {
    activeHandle->update();
    return;
  }
  if (selectedLines.getNumSelected() == 1)
    if (auto *c = dynamic_cast<PatchlineComponent *>(selectedLines.getSelectedItem(0)))
      createPatchlineHandleComponent(c);
}

void PatcherComponent::createPatchlineHandleComponent(PatchlineComponent *c) {
  if (activeHandle || !c) return;
  t_object *line = c->getPatchline();
  // Finds the index of the far end; the near end is 0. With three midpoints and both boxes
  // attached last is 4, with one box missing it is 3, and with neither it is 2.
  long last = jpatchline_getnummidpoints((t_jpatchline *)line);
  if (jpatchline_get_box2(line)) last += 1;
  if (!jpatchline_get_box1(line)) last -= 1;
  for (long index : {0L, last}) {
    auto *h = new PatchlineHandleComponent(this, c, (int)index);
    toolsLayer->addAndMakeVisible(h);
    h->update();
  }
}

void PatcherComponent::freePatchlineHandleComponents() {
  for (int i = toolsLayer->getNumChildComponents(); --i >= 0;)
    if (auto *h = dynamic_cast<PatchlineHandleComponent *>(toolsLayer->getChildComponent(i)))
      if (h != activeHandle) delete h;
}

void PatcherComponent::releasePatchlineHandleComponentLine(PatchlineComponent *c) {
  if (segmentDragLine == c) segmentDragLine = nullptr;
  for (int i = toolsLayer->getNumChildComponents(); --i >= 0;)
    if (auto *h = dynamic_cast<PatchlineHandleComponent *>(toolsLayer->getChildComponent(i)))
      if (h->getLineComponent() == c) {
        // The handle is detached rather than deleted, as it may be the active one. With no cord,
        // setPatchlineHandleComponent deletes it once the mouse leaves.
        h->moveHandleToPatchline(nullptr);
        h->update();
      }
}

void PatcherComponent::setPatchlineHandleComponent(PatchlineHandleComponent *h) {
  if (!h && activeHandle) {
    PatchlineComponent *c = activeHandle->getLineComponent();
    if (!c || !c->isSelected()) {
      /* called from the handle's own mouseExit, which touches nothing after */
      PatchlineHandleComponent *gone = activeHandle;
      // Cleared before the delete, so the member does not point at a handle being destroyed.
      activeHandle = nullptr;
      delete gone;
    }
  }
  // If the old handle's cord is still selected, the handle was not deleted above; with
  // activeHandle now null, the rebuild frees it and makes a fresh pair.
  activeHandle = h;
  if (!h) updatePatchlineHandleComponents();
}

/* ---- reshaping a segment ---- */

void PatcherComponent::closeGestureTransactions() {
  auto *ctl = (t_jpatchercontroller *)patcherController;
  // Ends as many transactions as were counted, then the one marked by transactionOpen. Both marks
  // are reset, so a second call ends nothing.
  for (; controllerTransactions > 0; controllerTransactions--) jpatchercontroller_endtransaction(ctl);
  if (transactionOpen) {
    jpatchercontroller_endtransaction(ctl);
    transactionOpen = false;
  }
}

void PatcherComponent::handleDragPatchline(const juce::MouseEvent &e) {
  if (!segmentDragLine) return;
  movingOrSizingObjects = true;
  // World coordinates make the position comparable with lastMouseX and lastMouseY whichever
  // component received the event.
  juce::Point<int> w = worldComponent->getLocalPoint(e.eventComponent, e.getPosition());
  double x0, y0, x1, y1;
  worldToCanvas(lastMouseX, lastMouseY, x0, y0);
  worldToCanvas(w.x, w.y, x1, y1);
  /* recording the old shape opens a transaction that is ours to close */
  if (segmentDragFirstStep) controllerTransactions++;
  // Each call passes only the step since the last event: canvas x going 100, 112, 115 sends 12 and
  // then 3.
  jpatchercontroller_movesegment((t_jpatchercontroller *)patcherController, segmentDragLine->getPatchline(),
                                 segmentDragFirstStep ? 1 : 0, segmentDragIndex, x1 - x0, y1 - y0);
  segmentDragFirstStep = false;
  lastMouseX = w.x;
  lastMouseY = w.y;
}

void PatcherComponent::releaseSegmentDrag() {
  if (!segmentDragLine) return;
  segmentDragLine = nullptr;
  segmentDragIndex = 0;
  closeGestureTransactions();
  // Must come before doUpdateBounds, which returns at once while the flag is set.
  movingOrSizingObjects = false;
  doUpdateBounds();
}

}  // namespace zek::view
