/* The cord end markers.  Main thread. */
#include "view/cords/PatchlineHandleComponent.h"

#include <algorithm>
#include <cmath>

#include "view/patcher/PatcherComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "zek/zek_jpatchline.h"

namespace zek::view {

// Derives the marker's place from its cord's points, draws it as a diamond and passes the mouse on
// to the patcher component. getBoundsCanvasRelative is the source of all geometry: besides the
// rectangle it sets the axis, centre and colours and drops the path, which updatePath rebuilds
// from them when paint or hitTest next needs it. The cord is swapped through moveHandleToPatchline
// alone, so the listener registration stays in step with lineComponent. The cord may be null, in
// which case the zoom controller comes from the patcher component.
PatchlineHandleComponent::PatchlineHandleComponent(PatcherComponent *pc, PatchlineComponent *l, int index)
    : ZoomableComponent(l ? l->getZoomController() : pc->getZoomController()), patcherComponent(pc),
      pointIndex(index) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
  moveHandleToPatchline(l);
}

PatchlineHandleComponent::~PatchlineHandleComponent() { moveHandleToPatchline(nullptr); }

// Leaves the old cord before joining the new one, so a single cord drives update. Null only
// detaches, which the destructor uses so that the cord keeps no pointer to a dead listener. The
// bounds stay as they were until update runs.
void PatchlineHandleComponent::moveHandleToPatchline(PatchlineComponent *l) {
  if (lineComponent) lineComponent->removeComponentListener(this);
  lineComponent = l;
  if (lineComponent) lineComponent->addComponentListener(this);
}

t_object *PatchlineHandleComponent::getLine() const { return lineComponent ? lineComponent->getObject() : nullptr; }

void PatchlineHandleComponent::update() {
  updateComponentBounds();
  // The path is kept in canvas units, so it is stale once the cord's points have moved.
  path.reset();
  repaint();
}

void PatchlineHandleComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  x = y = w = h = 0;
  path.reset();
  t_object *cord = getLine();
  if (!cord) return;
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(cord, gensym("allpoints"), &ac, &av);
  // The attribute is a flat list of x, y pairs: 6 atoms are 3 points with indices 0 to 2. The list
  // is ours to free, on the early return as well.
  const long n = ac / 2;
  if (n < 2 || pointIndex >= n || pointIndex < 0) {
    if (av) sysmem_freeptr(av);
    return;
  }
  auto pt = [&](long i) { return juce::Point<double>(atom_getfloat(av + 2 * i), atom_getfloat(av + 2 * i + 1)); };
  // The last point looks back along its segment, the others look forward. With 4 points, index 0
  // is green, 1 and 2 are orange and 3 is red.
  bool inletEnd = pointIndex == n - 1, orange = false;
  juce::Point<double> start, toward;
  if (inletEnd) {
    start = pt(n - 1);
    toward = pt(n - 2);
    fillColour = juce::Colours::red;
    strokeColour = juce::Colours::darkred;
  } else {
    start = pt(pointIndex);
    toward = pt(pointIndex + 1);
    orange = pointIndex != 0;
    fillColour = orange ? juce::Colours::orange : juce::Colours::lightgreen;
    strokeColour = orange ? juce::Colours::darkorange : juce::Colours::darkgreen;
  }
  fillColour = fillColour.withAlpha(0.3f);
  sysmem_freeptr(av);
  juce::Point<double> dir = toward - start;
  double len = dir.getDistanceFromOrigin();
  // Two points in the same place have no direction, so the axis falls back to horizontal instead
  // of dividing by zero.
  juce::Point<double> unit = len > 0 ? dir / len : juce::Point<double>(1, 0);
  if (jpatchline_get_box1(cord) && jpatchline_get_box2(cord)) {
    // A two-point cord has both markers on one segment, so each gets half of it. At length 30, l
    // is 15 and the marker starts 2 units in, 3 at the outlet end; at length 16, l is 8 and it
    // starts at -2 or -1, outside the segment. An orange marker uses -5, which puts its centre
    // exactly on the point.
    double l = n == 2 ? len / 2 : len;
    double d = l >= 12 ? 2 : std::max(-5.0, l - 10);
    if (!inletEnd) d += 1;
    if (orange) d = -5;
    start += unit * d;
  }
  line = juce::Line<double>(start, start + unit * 10.0);
  centre = start + unit * 5.0;
  x = centre.x - 10;
  y = centre.y - 10;
  w = h = 20;
}

void PatchlineHandleComponent::updatePath() {
  juce::Point<double> a = line.getStart(), b = line.getEnd();
  // A default line has equal ends; the path then stays null, and paint and hitTest treat the
  // marker as absent.
  if (a == b) {
    path.reset();
    return;
  }
  juce::Point<double> p0, p1;
  double dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0) {
    p0 = {centre.x - 5, centre.y};
    p1 = {centre.x + 5, centre.y};
  } else if (dy == 0) {
    p0 = {centre.x, centre.y - 5};
    p1 = {centre.x, centre.y + 5};
  } else {
    // The cross axis has slope -1/m, which is why horizontal and vertical axes are handled apart.
    // For an axis from (0, 0) to (6, 8), u becomes (0.8, -0.6) and the side corners are (-1, 7)
    // and (7, 1).
    double m = dy / dx;
    juce::Point<double> u(1, -1 / m);
    u /= u.getDistanceFromOrigin();
    p0 = centre - u * 5.0;
    p1 = centre + u * 5.0;
  }
  path = std::make_unique<juce::Path>();
  path->startNewSubPath(a.toFloat());
  path->lineTo(p1.toFloat());
  path->lineTo(b.toFloat());
  path->lineTo(p0.toFloat());
  path->closeSubPath();
}

bool PatchlineHandleComponent::hitTest(int x, int y) {
  if (!path) updatePath();
  if (!path) return false;
  double cx, cy;
  patcherComponent->componentPositionToCanvas(this, x, y, cx, cy);
  // The diamond is convex, so a point lies inside it when the line from there to the centre
  // crosses no edge.
  return !path->intersectsLine(juce::Line<float>((float)cx, (float)cy, (float)centre.x, (float)centre.y));
}

void PatchlineHandleComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  if (!path) updatePath();
  if (!path) return;
  int ox, oy;
  patcherComponent->canvasToComponentPosition(this, 0, 0, ox, oy);
  // A copy is transformed because hitTest needs the kept path in canvas units.
  juce::Path p(*path);
  p.applyTransform(t.translated((float)ox, (float)oy));
  g.setColour(fillColour);
  g.fillPath(p);
  g.setColour(strokeColour);
  g.strokePath(p, juce::PathStrokeType(1.0f));
}

// The mouse events are rebased to the patcher component, whose handlers then see positions in its
// own coordinates.
void PatchlineHandleComponent::mouseMove(const juce::MouseEvent &e) {
  patcherComponent->mouseMove(e.getEventRelativeTo(patcherComponent));
}
void PatchlineHandleComponent::mouseDown(const juce::MouseEvent &e) {
  patcherComponent->mouseDown(e.getEventRelativeTo(patcherComponent));
}
void PatchlineHandleComponent::mouseDrag(const juce::MouseEvent &e) {
  patcherComponent->mouseDrag(e.getEventRelativeTo(patcherComponent));
}
void PatchlineHandleComponent::mouseUp(const juce::MouseEvent &e) {
  patcherComponent->mouseUp(e.getEventRelativeTo(patcherComponent));
}
void PatchlineHandleComponent::mouseEnter(const juce::MouseEvent &) {
  patcherComponent->setPatchlineHandleComponent(this);
}
void PatchlineHandleComponent::mouseExit(const juce::MouseEvent &) {
  patcherComponent->setPatchlineHandleComponent(nullptr);
}

}  // namespace zek::view
