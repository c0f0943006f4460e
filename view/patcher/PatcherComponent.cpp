/* The patcher component: its tree, its display state, its component
   tables and listeners, and the shared class settings published as
   preferences.  Scrolling and the scrollable area are in
   PatcherComponent_bounds.cpp.  Main thread. */
#include "view/patcher/PatcherComponent.h"

#include <cmath>

#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponentDisableScreen.h"
#include "view/cords/PatchlineComponent.h"
#include "view/cords/SignalProbe.h"
#include "view/patcher/SizingPatcherComponentListener.h"
#include "view/ViewClock.h"
#include "view/patcherview_record.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

namespace zek::view {

// Builds a view's component tree and keeps two registers of what lives in it, one for boxes and
// one for cords. A register is a table for lookup and a vector for walking, and the register and
// unregister methods change both together. Zooming and display changes share a pattern: note a
// canvas point, recompute the scrollable area with the viewport at the origin, then scroll back.
// The settings are shared by all views: class_init defines them as preferences when the first view
// is built, and the C functions at the end read and write them.
const juce::Identifier PROP_START_X("start_x"), PROP_START_Y("start_y"), PROP_START_WIDTH("start_width"),
    PROP_START_HEIGHT("start_height"), PROP_START_FONTSIZE("start_fontsize"), PROP_SIZING_BOX("sizing_box"),
    PROP_DRAGGING_BOX("dragging_box"), PROP_SELECTED_AT_DRAG_START("selected_at_drag_start");

namespace {

/* the shared settings; preferences read and write them */
t_jrgba s_box_selectioncolor, s_assistance_bgcolor, s_assistance_textcolor;
long s_boxfadetime = 200;
bool s_classinit;

t_zek_err get_colour(const t_jrgba &c, long *ac, t_atom **av) {
  char alloc = 0;
  t_zek_err err = atom_alloc_array(4, ac, av, &alloc);
  if (err) return err;
  t_jrgba copy = c;
  // The copy gives jrgba_to_atoms a plain pointer without casting away the const of the setting.
  jrgba_to_atoms(&copy, *av);
  *ac = 4;
  return 0;
}
t_zek_err set_colour(t_jrgba &c, long ac, t_atom *av) { return atoms_to_jrgba(ac, av, &c); }
t_zek_err get_time(long v, long *ac, t_atom **av) {
  char alloc = 0;
  t_zek_err err = atom_alloc(ac, av, &alloc);
  if (err) return err;
  atom_setlong(*av, v);
  return 0;
}
// An empty or null atom list leaves the setting as it was. There is no range check: zero or a
// negative number is stored, and fade takes either as "no animation".
void set_time(long &v, long ac, t_atom *av) {
  if (ac > 0 && av) v = (long)atom_getlong(av);
}

// Runs its body once, from the first PatcherComponent constructor. The default colours are written
// before the definitions, so a setter called from then on is not overwritten.
void class_init() {
  if (s_classinit) return;
  s_classinit = true;
  s_box_selectioncolor = {128 / 255., 128 / 255., 128 / 255., 0.5};
  s_assistance_bgcolor = {0, 0, 0, 0.55};
  s_assistance_textcolor = {1, 1, 1, 1};
  preferences_define("box_selectioncolor", "atom", "Box Select-Highlight Color", "rgba", "Patching", 0,
                     (method)patchercomponent_getboxselectioncolor, (method)patchercomponent_setboxselectioncolor, 0);
  preferences_define("assistance_bgcolor", "atom", "Assistance Background Color", "rgba", "Assistance", 0,
                     (method)patchercomponent_getassistancebgcolor, (method)patchercomponent_setassistancebgcolor, 0);
  preferences_define("assistance_textcolor", "atom", "Assistance Text Color", "rgba", "Assistance", 0,
                     (method)patchercomponent_getassistancetextcolor, (method)patchercomponent_setassistancetextcolor,
                     0);
  preferences_define("patcher_boxfadetime", "long", "Box Fade Time (ms)", nullptr, "Patching", 0,
                     (method)patchercomponent_getboxfadetime, (method)patchercomponent_setboxfadetime, 0);
  preferences_define("patcher_scrollanimatetime", "long", "Scroll Animation Time (ms)", nullptr, "Patching", 0,
                     (method)patchercomponent_getscrollanimatetime, (method)patchercomponent_setscrollanimatetime, 0);
}

// Shows or hides c over ms milliseconds, or at once when ms is zero or less. A component already
// hidden is not faded out again. The animator fades out a proxy placed in the component's parent,
// so one without a parent is simply hidden.
void fade(juce::Component *c, bool in, int ms) {
  notifyFade(c, in, ms);
  auto &animator = juce::Desktop::getInstance().getAnimator();
  if (in) {
    if (ms > 0) animator.fadeIn(c, ms);
    else c->setVisible(true);
  } else if (c->isVisible()) {
    if (ms > 0 && c->getParentComponent()) animator.fadeOut(c, ms);
    else c->setVisible(false);
  }
}

}  // namespace

// Kept outside the unnamed namespace because the header declares it extern for other users. In
// milliseconds.
long s_scrollanimatetime = 200;

// The three colour accessors return references to the live settings, so a reference already held
// shows a later preference change.
const t_jrgba &boxSelectionColour() { return s_box_selectioncolor; }
const t_jrgba &assistanceBackgroundColour() { return s_assistance_bgcolor; }
const t_jrgba &assistanceTextColour() { return s_assistance_textcolor; }
long boxFadeTime() { return s_boxfadetime; }

PatcherComponent::PatcherComponent(t_object *p, t_object *view) : patcher(p), patcherView(view) {
  boxComponents.reserve(8);
  lineComponents.reserve(8);
  listeners.reserve(8);
  class_init();
  updateBoundsQelem = qelem_new(this, (method)updateBoundsForPatcherComponent);
  contentComponent = new PatcherContentComponent(this);
  worldComponent = new PatcherWorldComponent();
  backgroundLayer = new PatcherLayerComponent("background");
  foregroundLayer = new PatcherLayerComponent("foreground");
  cordsLayer = new PatcherLayerComponent("cords", this);
  toolsLayer = new PatcherLayerComponent("tools");
  patchingToolsLayer = new PatcherLayerComponent("patchingtools");
  presentationToolsLayer = new PatcherLayerComponent("presentationtools");
  // With (false, true) a layer lets clicks on its empty parts fall through to what lies behind,
  // while its children still get theirs.
  worldComponent->setInterceptsMouseClicks(false, true);
  foregroundLayer->setInterceptsMouseClicks(false, true);
  backgroundLayer->setInterceptsMouseClicks(false, true);
  // Neither the layer nor the cords in it receive mouse events. The cord under the mouse has to be
  // looked up, through getPatchLineForMouseEvent.
  cordsLayer->setInterceptsMouseClicks(false, false);
  toolsLayer->setInterceptsMouseClicks(false, true);
  patchingToolsLayer->setInterceptsMouseClicks(false, true);
  presentationToolsLayer->setInterceptsMouseClicks(false, true);
  // Needs the world component to exist, and must itself exist before the layout below:
  // getZoomFactor and the conversions use the pointer unchecked.
  zoomController = std::make_unique<ZoomController>(this, worldComponent, WORLD_OFFSET, WORLD_OFFSET);
  selectedBoxes.init(this);
  selectedLines.init(this);
  patcherController = jpatcher_get_controller(p);
  contentComponent->addAndMakeVisible(worldComponent);
  for (PatcherLayerComponent *l : allLayers())
    worldComponent->addAndMakeVisible(l);
  viewport = new PatcherViewport(this);
  addAndMakeVisible(viewport);
  // By default a JUCE viewport owns the component it is given, so the content component goes when
  // the viewport is deleted.
  viewport->setViewedComponent(contentComponent);
  // The negative position puts world point (WORLD_OFFSET, WORLD_OFFSET) at the content's top left
  // corner, which leaves room in the world for negative canvas coordinates.
  worldComponent->setBounds(-WORLD_OFFSET, -WORLD_OFFSET, WORLD_SIZE, WORLD_SIZE);
  for (PatcherLayerComponent *l : allLayers())
    l->setBounds(0, 0, WORLD_SIZE, WORLD_SIZE);
  passWholeRepaintsToCanvas();
  keepBoxSpan = true;
  resized();
  updateVisibilityOfContent(false, true);
  keepBoxSpan = boxSpanKept = false;
  /* the layout feedback and the signal probe follow every view */
  addPatcherComponentListener(new SizingPatcherComponentListener(this));
  addPatcherComponentListener(new SignalProbePatcherComponentListener(this));
}

PatcherComponent::~PatcherComponent() {
  /* last registered first; each listener deletes itself */
  std::vector<PatcherComponentListener *> told;
  // With the list swapped out, the view has no listeners while they delete themselves, so nothing
  // told during the teardown can reach one already gone.
  told.swap(listeners);
  for (auto it = told.rbegin(); it != told.rend(); ++it) (*it)->freeingPatcherComponent(this);
  // The disable screen is a child but owned by the unique_ptr. It must go before
  // deleteAllChildren, which would otherwise delete it a first time and leave the pointer to do it
  // again.
  disableScreen.reset();
  /* the selection sets refer to components about to go */
  selectedBoxes.init(nullptr);
  selectedLines.init(nullptr);
  selectedBoxes.deselectAll();
  selectedLines.deselectAll();
  boxComponents.clear();
  lineComponents.clear();
  /* the tables go first: a box component going asks the view for its layers */
  boxComponentTable.clear();
  lineComponentTable.clear();
  // Deletes the viewport and with it the content. zoomController is a member and outlives this
  // body, so components can still convert coordinates while they are destroyed.
  deleteAllChildren();
  viewport = nullptr;
  // The queue element carries this object as its argument, so it must not outlive it.
  if (updateBoundsQelem) qelem_free(updateBoundsQelem);
}

/* the record, as the attribute's getter reads it: asked several times for
   every box a view shows */
bool PatcherComponent::getLocked() const { return patcherView && ((t_patcherview *)patcherView)->locked; }
bool PatcherComponent::getUnlockedInteraction() const {
  /* read at every drag: the record, not the attribute by name */
  return patcherView && ((t_patcherview *)patcherView)->unlockedinteraction;
}
bool PatcherComponent::getPresentation() const { return patcherView && ((t_patcherview *)patcherView)->presentation; }
bool PatcherComponent::isBoxHiddenHere(t_object *box) const {
  const t_jbox *b = (const t_jbox *)box;
  if (!b || !patcherView) return false;
  // Two separate rules: the hidden flag counts only while the view is locked, and being left out
  // of the presentation counts only in presentation mode. So a hidden box in an unlocked patching
  // view gives false.
  return (b->b_hidden && getLocked()) || (!b->b_presentation && getPresentation());
}

// Zooms about a canvas point that ends up in the middle of the viewport: the centre of the
// selected boxes' span, or else the centre of what is shown. Returns false only for a factor that
// is not finite or not above zero, and true when there was nothing to change.
bool PatcherComponent::ZoomTo(double zoom) {
  if (!std::isfinite(zoom) || zoom <= 0) return false;
  /* near 1 means 1, and a change too small to see is none */
  if (zoom > 0.99 && zoom < 1.01) zoom = 1.0;
  // For example, 1.005 asked at factor 1 has become 1.0 above, the difference is 0, and the call
  // ends here without moving the view.
  if (std::fabs(zoom - getZoomFactor()) < 0.001) return true;
  double fx, fy;
  long n = 0;
  t_atom *atoms = nullptr;
  t_rect span = {0, 0, 0, 0};
  // The steps depend on each other from left to right; if one fails, the else branch supplies the
  // point. The array may be filled even when the span fails, so it is freed after both branches.
  if (boxselectcount() > 0 && getSelectedBoxes(&n, &atoms) == 0 &&
      jpatcher_boxspan((t_jpatcher *)patcher, patcherView, n, atoms, &span) == 0) {
    fx = span.x + span.width / 2;
    fy = span.y + span.height / 2;
  } else {
    // Must be read before the factor changes, since the conversion uses the current one.
    componentPositionToCanvas(contentComponent, viewport->getViewPositionX() + viewport->getViewWidth() / 2,
                              viewport->getViewPositionY() + viewport->getViewHeight() / 2, fx, fy);
  }
  if (atoms) sysmem_freeptr(atoms);
  zoomController->ZoomTo(zoom);
  viewport->setViewPosition(0, 0);
  patcherviewnotify_viewspan();
  int px, py;
  // Converted only now, because the new factor and the recomputed area both affect where the
  // canvas point lies in the content. With px at 500 and a view 300 wide, the view then starts at
  // 350.
  canvasToComponentPosition(contentComponent, fx, fy, px, py);
  viewport->setViewPosition(px - viewport->getViewWidth() / 2, py - viewport->getViewHeight() / 2);
  viewport->constrainVisibleArea();
  // Box layers drawn for the old factor are invalidated; a registered component that is not a
  // BoxComponent is passed over.
  for (SelectableComponent *c : boxComponents)
    if (auto *b = dynamic_cast<BoxComponent *>(c)) b->invalidateAllLayers();
  repaint();
  return true;
}

// The foreground layer fills the world from its origin, so its local coordinates are world
// coordinates. A null source component means screen coordinates to JUCE.
void PatcherComponent::screenToWorld(int sx, int sy, int &wx, int &wy) const {
  juce::Point<int> p = foregroundLayer->getLocalPoint(nullptr, juce::Point<int>(sx, sy));
  wx = p.x;
  wy = p.y;
}
void PatcherComponent::worldToScreen(int wx, int wy, int &sx, int &sy) const {
  juce::Point<int> p = foregroundLayer->localPointToGlobal(juce::Point<int>(wx, wy));
  sx = p.x;
  sy = p.y;
}
// Goes through whole world units, as screenToCanvas does, so a fraction of a unit can be lost and
// a round trip need not return the exact canvas point.
void PatcherComponent::canvasToScreen(double cx, double cy, int &sx, int &sy) const {
  int wx, wy;
  canvasToWorld(cx, cy, wx, wy);
  worldToScreen(wx, wy, sx, sy);
}
void PatcherComponent::screenToCanvas(int sx, int sy, double &cx, double &cy) const {
  int wx, wy;
  screenToWorld(sx, sy, wx, wy);
  worldToCanvas(wx, wy, cx, cy);
}

void PatcherComponent::holdLayerRepaints(bool hold) {
  layerRepaintsHeld = hold;
  for (PatcherLayerComponent *l : allLayers())
    l->holdRepaints(hold);
  // However many updates were asked for during the hold, this queues one. Clearing the flag first
  // keeps the next release from queuing it again.
  if (!hold && heldBoundsUpdate) {
    heldBoundsUpdate = false;
    qelem_set(updateBoundsQelem);
  }
}

void PatcherComponent::makeHeldLayerRepaints() {
  if (!layerRepaintsHeld) return;
  for (PatcherLayerComponent *l : allLayers()) {
    // Releasing and holding again makes the repaints collected so far and leaves the hold in force
    // for the caller that set it.
    l->holdRepaints(false);
    l->holdRepaints(true);
  }
}

// Brings each box and cord in line with the view's presentation mode and its own hidden flag, ends
// a running move or resize, and recomputes the scrollable area without losing the scroll position.
void PatcherComponent::updateVisibilityOfContent(bool animate, bool updateBoundsToo) {
  makeHeldLayerRepaints();
  int t = (int)s_boxfadetime;
  if (animate) {
    // An animated change takes its time from the patcher's own attribute instead of the shared
    // fade time, and Shift makes it seven times slower: 200 ms becomes 1400. Without animate the
    // boxes and cords still fade, over the shared time.
    t = patcher ? (int)object_attr_getlong(patcher, gensym("boxanimatetime")) : 0;
    if (shiftKeyDown()) t *= 7;
  }
  viewport->notifyLocked();
  bool P = getPresentation();
  grabKeyboardFocus();
  // This "startdrag" is paired with the "enddrag" below and encloses both selection updates; an
  // early return between them would leave the view object waiting for the end.
  if (patcherView) object_notify(patcherView, gensym("startdrag"), nullptr);
  selectedBoxes.updateSelectionForView();
  selectedLines.updateSelectionForView();
  if (patcherView) object_notify(patcherView, gensym("enddrag"), nullptr);
  if (animate) zoomController->setAnimationDuration(t);
  // Walks a copy, so that a change to boxComponents made by one of the calls does not invalidate
  // the iteration. The copy does not keep components alive: none may be deleted during the loop.
  for (SelectableComponent *c : std::vector<SelectableComponent *>(boxComponents)) {
    t_object *b = c->getObject();
    bool shown = !jbox_get_hidden(b);
    if (P) shown = shown && jbox_get_presentation(b);
    if (shown) {
      c->notify_locked(true);
      // Only a component not yet visible is faded in; one already shown is just repainted.
      if (!c->isVisible()) fade(c, true, t);
      c->repaint();
    } else {
      fade(c, false, t);
      c->notify_locked(true);
    }
    if (updateBoundsToo) c->updateComponentBounds();
    bool clicks = !jbox_get_ignoreclick(b);
    c->setInterceptsMouseClicks(clicks, clicks);
  }
  // Back to zero, so that the animation time applies to the box changes above and not to later
  // ones.
  if (animate) zoomController->setAnimationDuration(0);
  cordsLayer->setVisible(true);
  patchingToolsLayer->setVisible(!P);
  presentationToolsLayer->setVisible(P);
  // Cord components may still be deferred; they must be made here or the loop below would miss
  // them.
  makePendingLineComponents();
  for (SelectableComponent *c : std::vector<SelectableComponent *>(lineComponents)) {
    t_object *l = c->getObject();
    // Cords are never shown in presentation mode, whatever their own hidden flag says.
    fade(c, !P && !object_attr_getchar(l, gensym("hidden")), t);
  }
  patchernotify_bglocked();
  if (sizingBoxes) endSizeBoxes();
  if (movingBoxes) endMoveBoxes();
  contentComponent->setMouseCursor(juce::MouseCursor::NormalCursor);
  double cl, ct, cr, cb;
  // The top left corner is noted in canvas units, which keep their meaning when the scrollable
  // area changes size. The area is recomputed at the origin, then the corner is scrolled back, and
  // constrainVisibleArea follows because the area may have changed.
  getVisibleCanvasRect(cl, ct, cr, cb);
  t_pt origin = {0, 0}, noted = {cl, ct};
  scrollViewportTo(&origin, false);
  doUpdateBounds();
  scrollViewportTo(&noted, false);
  viewport->constrainVisibleArea();
  repaint();
}

void PatcherComponent::patchernotify_bglocked() {
  /* the view is locked, so the patcher's "bglocked" flag does not matter */
  backgroundLayer->setInterceptsMouseClicks(false, true);
}

void PatcherComponent::setPatcherDisabled(bool disabled) {
  // Dropping any earlier screen first means that disabling twice leaves one screen, not two.
  disableScreen.reset();
  if (!disabled) return;
  disableScreen = std::make_unique<PatcherComponentDisableScreen>(this);
  addAndMakeVisible(disableScreen.get());
}

void PatcherComponent::lookAndFeelChanged() {
  if (patcherView) object_method(patcherView, gensym("updatelookandfeel"));
}

// Hides the JUCE method of the same name to prefer the content component, which receives the keys.
// Focus is asked for only while showing, as JUCE expects of a component that grabs it.
void PatcherComponent::grabKeyboardFocus() {
  if (contentComponent && contentComponent->isShowing()) contentComponent->grabKeyboardFocus();
  else if (isShowing()) juce::Component::grabKeyboardFocus();
}

void PatcherComponent::focusGained(FocusChangeType) {
  if (contentComponent && contentComponent->isShowing()) contentComponent->grabKeyboardFocus();
}

void PatcherComponent::registerBoxComponent(t_object *box, SelectableComponent *c, bool background) {
  // A null argument or a box already registered is ignored, and c is then not taken over: it stays
  // with the caller.
  if (!box || !c || boxComponentFromBox(box)) return;
  // A box registered from here on may stand anywhere in the patcher's order, so the shortcut for a
  // new view no longer holds.
  makingBoxesInOrder = false;
  boxComponentTable[box] = c;
  boxComponents.push_back(c);
  (background ? backgroundLayer : foregroundLayer)->addAndMakeVisible(c);
  c->updateComponentBounds();
}

// Deletes the component, so pointers to it are invalid afterwards. It leaves the selection, the
// table and the vector first, so that no lookup made during its destruction can find it. A box
// without a component is ignored.
void PatcherComponent::unregisterBoxComponent(t_object *box) {
  SelectableComponent *c = boxComponentFromBox(box);
  if (!c) return;
  selectedBoxes.deselect(c);
  boxComponentTable.erase(box);
  boxComponents.erase(std::find(boxComponents.begin(), boxComponents.end(), c));
  delete c;
}

void PatcherComponent::registerLineComponent(t_object *line, SelectableComponent *c) {
  // The duplicate check goes through lineComponentFromLine, so a call while cords are still
  // deferred makes those first.
  if (!line || !c || lineComponentFromLine(line)) return;
  lineComponentTable[line] = c;
  lineComponents.push_back(c);
  cordsLayer->addAndMakeVisible(c);
  c->updateComponentBounds();
}

void PatcherComponent::unregisterLineComponent(t_object *line) {
  SelectableComponent *c = lineComponentFromLine(line);
  if (!c) return;
  selectedLines.deselect(c);
  // The handles must let go of the cord while it still exists. The cast is unchecked: every
  // component registered as a line has to be a PatchlineComponent.
  releasePatchlineHandleComponentLine(static_cast<PatchlineComponent *>(c));
  lineComponentTable.erase(line);
  lineComponents.erase(std::find(lineComponents.begin(), lineComponents.end(), c));
  delete c;
}

SelectableComponent *PatcherComponent::boxComponentFromBox(t_object *box) const {
  auto it = boxComponentTable.find(box);
  return it == boxComponentTable.end() ? nullptr : it->second;
}

SelectableComponent *PatcherComponent::lineComponentFromLine(t_object *line) const {
  makePendingLineComponents();
  return madeLineComponent(line);
}

SelectableComponent *PatcherComponent::madeLineComponent(t_object *line) const {
  auto it = lineComponentTable.find(line);
  return it == lineComponentTable.end() ? nullptr : it->second;
}

void PatcherComponent::addPatcherComponentListener(PatcherComponentListener *l) {
  // A null or repeated listener is ignored, so each is told once per event.
  if (l && std::find(listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back(l);
}

// Adjusts the dragged edges in place to the proportions of ref, whose width and height must not be
// zero as both are divisors. At a corner, the side that grew more in proportion decides and the
// other follows, with the opposite corner fixed. An unlisted mode changes nothing.
void constrainAspectRatio(int mode, double &left, double &top, double &right, double &bottom, const t_rect &ref) {
  const double x = ref.x, y = ref.y, w = ref.width, h = ref.height;
  switch (mode) {
    case SIZING_TOPLEFT:
      // With ref 100 x 50 at (0, 0), left dragged to -20 and top to -5 give 100 * -5 + 50 * 20 =
      // 500. The width leads, and top becomes 50 - 50 * 120 / 100 = -10.
      if (w * (top - y) + h * (x - left) >= 0) top = bottom - h * (right - left) / w;
      else left = right - w * (bottom - top) / h;
      break;
    case SIZING_TOPRIGHT:
      if (w * (top - y - h) + h * (right - x) >= 0) top = bottom - h * (right - left) / w;
      else right = left + w * (bottom - top) / h;
      break;
    case SIZING_BOTTOMRIGHT:
      // The test is turned round here, so height leads when it is positive. On a tie both branches
      // give the same rectangle.
      if (w * (bottom - y) + h * (x - right) > 0) right = left + w * (bottom - top) / h;
      else bottom = top + h * (right - left) / w;
      break;
    case SIZING_BOTTOMLEFT:
      if (w * (bottom - y - h) + h * (left - x) > 0) left = right - w * (bottom - top) / h;
      else bottom = top + h * (right - left) / w;
      break;
    case SIZING_TOP:
    case SIZING_BOTTOM: {
      // An edge handle sets one dimension and the other grows evenly about the reference's centre.
      // With ref 100 x 50 at (0, 0) and a height of 60, the width is 120, from -10 to 110.
      double nw = (bottom - top) * w / h;
      left = x - (nw - w) / 2;
      right = x + w + (nw - w) / 2;
      break;
    }
    case SIZING_RIGHT:
    case SIZING_LEFT: {
      double nh = (right - left) * h / w;
      top = y - (nh - h) / 2;
      bottom = y + h + (nh - h) / 2;
      break;
    }
    default:
      break;
  }
}

}  // namespace zek::view

/* ---- the preference accessors ---- */

using namespace zek::view;

// The first two arguments go unused in all these accessors, because the settings belong to no
// single object.
extern "C" t_zek_err patchercomponent_getboxselectioncolor(void *, void *, long *ac, t_atom **av) {
  return get_colour(s_box_selectioncolor, ac, av);
}
// Only stores the colour and passes on the conversion's error; no open view is repainted from
// here.
extern "C" t_zek_err patchercomponent_setboxselectioncolor(void *, void *, long ac, t_atom *av) {
  return set_colour(s_box_selectioncolor, ac, av);
}
extern "C" t_zek_err patchercomponent_getassistancebgcolor(void *, void *, long *ac, t_atom **av) {
  return get_colour(s_assistance_bgcolor, ac, av);
}
extern "C" t_zek_err patchercomponent_setassistancebgcolor(void *, void *, long ac, t_atom *av) {
  return set_colour(s_assistance_bgcolor, ac, av);
}
extern "C" t_zek_err patchercomponent_getassistancetextcolor(void *, void *, long *ac, t_atom **av) {
  return get_colour(s_assistance_textcolor, ac, av);
}
extern "C" t_zek_err patchercomponent_setassistancetextcolor(void *, void *, long ac, t_atom *av) {
  return set_colour(s_assistance_textcolor, ac, av);
}
extern "C" t_zek_err patchercomponent_getboxfadetime(void *, void *, long *ac, t_atom **av) {
  return get_time(s_boxfadetime, ac, av);
}
extern "C" t_zek_err patchercomponent_setboxfadetime(void *, void *, long ac, t_atom *av) {
  set_time(s_boxfadetime, ac, av);
  // Reports success even when the list was empty and the old time was kept, unlike the colour
  // setters.
  return 0;
}
extern "C" t_zek_err patchercomponent_getscrollanimatetime(void *, void *, long *ac, t_atom **av) {
  return get_time(s_scrollanimatetime, ac, av);
}
extern "C" t_zek_err patchercomponent_setscrollanimatetime(void *, void *, long ac, t_atom *av) {
  set_time(s_scrollanimatetime, ac, av);
  return 0;
}
