/* The scrollable area of a patcher component and its scrolling: every box,
   the cords, an optional minimum span and the part already in view stay
   reachable.  One queue element folds any number of requests into one
   recomputation; a direct one cancels the queued one.  Main thread. */
#include "view/patcher/PatcherComponent.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_patcherview.h"


namespace zek::view {


namespace {
/* the larger of two, as the kernel's "rir" */
double rir(double a, double b) { return a > b ? a : b; }
}  // namespace

// Maps two opposite corners of the visible area through the content component, so the result is in
// canvas units and changes whenever the content is scrolled or the world is moved inside it.
void PatcherComponent::getVisibleCanvasRect(double &l, double &t, double &r, double &b) const {
  int vx = viewport->getViewPositionX(), vy = viewport->getViewPositionY();
  int vw = viewport->getMaximumVisibleWidth(), vh = viewport->getMaximumVisibleHeight();
  componentPositionToCanvas(contentComponent, vx, vy, l, t);
  componentPositionToCanvas(contentComponent, vx + vw, vy + vh, r, b);
}

void PatcherComponent::doUpdateBounds() {
  // Nothing is recomputed during a gesture, so releaseSegmentDrag clears this flag before it calls
  // here.
  if (movingOrSizingObjects) return;
  makeHeldLayerRepaints();
  updateBoundsCount++;
  double W = getWidth(), H = getHeight();
  double cl, ct, cr, cb;
  // Read before anything moves: the corner cl, ct is what the view is scrolled back to at the end.
  getVisibleCanvasRect(cl, ct, cr, cb);
  t_rect span = {0, 0, 0, 0};
  const bool locked = getLocked(), presentation = getPresentation();
  // The kept span wins, then the one heard under the same locked and presentation state. Failing
  // both, the boxes are measured afresh and the result is stored for the next pass.
  if (boxSpanKept) {
    span = keptBoxSpan;
  } else if (spanHeard && spanHeardLocked == locked && spanHeardPresentation == presentation) {
    span = heardSpan;
  } else if (patcher) {
    jpatcher_boxspan((t_jpatcher *)patcher, patcherView, 0, nullptr, &span);
    if (keepBoxSpan) keptBoxSpan = span, boxSpanKept = true;
    heardSpan = span;
    spanHeard = true, spanHeardLocked = locked, spanHeardPresentation = presentation;
  }
  double spanRight = span.x + span.width, spanBottom = span.y + span.height;
  // The canvas origin stays inside the area: boxes starting at x 50 give left 0, boxes starting at
  // x -40 give left -40.
  double left = std::min(0.0, span.x), top = std::min(0.0, span.y);
  /* W and H are pixels compared with canvas values, as published */
  double right = rir(W, spanRight), bottom = rir(H, spanBottom);
  t_rect minimum;
  if (patcherView && object_attr_get_rect(patcherView, gensym("minimumviewspan"), &minimum) == 0) {
    left = std::min(left, minimum.x);
    top = std::min(top, minimum.y);
    right = rir(right, minimum.x + minimum.width);
    bottom = rir(bottom, minimum.y + minimum.height);
  }
  // The content may not shrink under the current view: with boxes ending at 300 and the view
  // reaching 900, right becomes at least 900.
  right = rir(right, cr);
  bottom = rir(bottom, cb);
  if (getZoomFactor() <= 1) {
    bool h = right - left > viewport->getWidth() && viewport->isHorizontalScrollBarShown();
    bool v = bottom - top > viewport->getHeight() && viewport->isVerticalScrollBarShown();
    if (h && !v) bottom -= viewport->getScrollBarThickness();
    else if (v && !h) right -= viewport->getScrollBarThickness();
  }
  // Taking off the scroll bar's thickness may have cut into the boxes, so their far edges are put
  // back.
  right = rir(right, spanRight);
  bottom = rir(bottom, spanBottom);
  int wl, wt, wr, wb;
  canvasToWorld(left, top, wl, wt);
  canvasToWorld(right, bottom, wr, wb);
  if (contentComponent->getWidth() != wr - wl || contentComponent->getHeight() != wb - wt)
    contentComponent->setBounds(0, 0, wr - wl, wb - wt);
  // The content starts at 0, so the world is shifted inside it: a left edge at world -40 gives a
  // shift of 40.
  contentComponent->moveWorld(worldComponent, -wl, -wt);
  int x, y;
  // Converted only now, because moveWorld has changed where this canvas corner lies in the
  // content.
  canvasToComponentPosition(contentComponent, cl, ct, x, y);
  viewport->setViewPosition(x, y);
  viewport->constrainVisibleArea();
  updateWhetherCordsLayerIsBufferedToImage();
  qelem_unset(updateBoundsQelem);
  heldBoundsUpdate = false;
}

void PatcherComponent::updateBounds(bool later) {
  if (!later) doUpdateBounds();
  else if (layerRepaintsHeld) heldBoundsUpdate = true;
  else qelem_set(updateBoundsQelem);
}

void PatcherComponent::resized() {
  if (viewport) viewport->setBounds(0, 0, getWidth(), getHeight());
  if (patcherView) object_method(patcherView, gensym("resizenotify"));
  if (viewport) doUpdateBounds();
}

void PatcherComponent::scrollViewportTo(const t_pt *p, bool animate) {
  if (!p || !viewport) return;
  int x, y;
  canvasToComponentPosition(contentComponent, p->x, p->y, x, y);
  viewport->setViewPosition(x, y, animate ? (int)s_scrollanimatetime : 0);
  viewport->constrainVisibleArea();
}

void PatcherComponent::scrollViewportToShow(const t_rect *r, bool animate) {
  if (!r || !viewport) return;
  // The area is brought up to date first, since the target position is worked out from it and then
  // constrained to it.
  doUpdateBounds();
  double l, t, re, be;
  getVisibleCanvasRect(l, t, re, be);
  double nl = l, nt = t;
  // Each axis moves no further than needed. With 0 to 500 visible and a rectangle from 450 to 600,
  // nl becomes 600 - 500 = 100. A rectangle starting before the view is aligned to its near edge
  // instead, even if its far edge is also out of view.
  if (l > r->x) nl = r->x;
  else if (re < r->x + r->width) nl = r->x + r->width - (re - l);
  if (t > r->y) nt = r->y;
  else if (be < r->y + r->height) nt = r->y + r->height - (be - t);
  int x, y;
  canvasToComponentPosition(contentComponent, nl, nt, x, y);
  if (x != viewport->getViewPositionX() || y != viewport->getViewPositionY())
    viewport->setViewPosition(x, y, animate ? (int)s_scrollanimatetime : 0);
  viewport->constrainVisibleArea();
}

}  // namespace zek::view

extern "C" void updateBoundsForPatcherComponent(zek::view::PatcherComponent *c) {
  if (c) c->doUpdateBounds();
}
