/* Cord components: placement and painting through the cord object, hit
   tests, the pulse timer and the watchpoint badge.  Main thread. */
#include "view/cords/PatchlineComponent.h"

#include "graphics/drawing/jgraphics_internal.h"
#include "kernel/symbols/literal_symbol.h"
#include "view/cords/PatchlineBadgeComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_patcherview.h"

namespace zek::view {

static_assert(alignof(PatchlineComponent) <= KERNEL_HEAP_ALIGN);

PatchlineComponent::PatchlineComponent(PatcherComponent *o, t_object *l)
    : SelectableComponent(o), owner(o), patchline(l) {
  setInterceptsMouseClicks(false, false);
  if (((t_jpatchline *)patchline)->wiretap) addWiretapBadge();
}

PatchlineComponent::~PatchlineComponent() {
  setComponentEffect(nullptr);
  removeWiretapBadge();
  repaint();
  stopTimer();
}

t_symbol *PatchlineComponent::getType() { return ZEK_LITERAL_SYMBOL("patchline"); }

void PatchlineComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  t_rect r = {0, 0, 0, 0};
  object_method(patchline, ZEK_LITERAL_SYMBOL("getbounds"), &r);
  x = r.x;
  y = r.y;
  w = r.width;
  h = r.height;
}

void PatchlineComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  int ox, oy;
  getZoomController()->getOffset(&ox, &oy);
  g.setOrigin(ox - getX(), oy - getY());
  double x, y, w, h;
  getBoundsCanvasRelative(x, y, w, h);
  t_jgraphics *ctx = jgraphics_create_internal(g, t, w, h);
  t_object *view = owner->getPatcherView();
  patcherview_set_jgraphics(view, ctx);
  object_method(patchline, gensym("paint"), view, (void *)(t_ptr_int)(isSelected() ? 1 : 0));
  patcherview_set_jgraphics(view, nullptr);
  jgraphics_destroy(ctx);
}

bool PatchlineComponent::hitTest(int x, int y, int *segment) {
  int d = (int)(getZoomController()->getZoomFactor() * 3);
  if (d < 1) d = 1;
  return intersects(juce::Rectangle<int>(x + getX() - d / 2, y + getY() - d / 2, d, d), segment);
}

bool PatchlineComponent::intersects(const juce::Rectangle<int> &r, int *segment) {
  juce::Rectangle<int> b = getBounds();
  if (!r.intersects(b)) return false;
  if (r.contains(b)) return true;
  double x0, y0, x1, y1;
  owner->worldToCanvas(r.getX(), r.getY(), x0, y0);
  owner->worldToCanvas(r.getRight(), r.getBottom(), x1, y1);
  t_atom av[4], rv;
  atom_setfloat(av, x0);
  atom_setfloat(av + 1, y0);
  atom_setfloat(av + 2, x1 - x0);
  atom_setfloat(av + 3, y1 - y0);
  atom_setlong(&rv, -1);
  if (object_method_typed(patchline, gensym("hittest"), 4, av, &rv) != 0) return false;
  long result = (long)atom_getlong(&rv);
  if (segment) *segment = (int)result;
  return result != -1;
}

void PatchlineComponent::notify_linechanged() {
  updateComponentBounds();
  repaint();
  if (badge) badge->updateComponentBounds();
}

void PatchlineComponent::addWiretapBadge() {
  if (badge) return;
  badge = new PatchlineBadgeComponent(this);
  owner->getPatchingToolsLayer()->addAndMakeVisible(badge);
  badge->updateComponentBounds();
}

void PatchlineComponent::removeWiretapBadge() {
  PatchlineBadgeComponent *b = badge;
  badge = nullptr;
  delete b;
}

void PatchlineComponent::updatePulsation() {
  auto *l = (t_jpatchline *)patchline;
  if (!l->pulsate) {
    stopTimer();
    l->pulsephase = 0;
    repaint();
  } else {
    startTimer(PULSE_INTERVAL);
  }
}

void PatchlineComponent::timerCallback() {
  auto *l = (t_jpatchline *)patchline;
  l->pulsephase = (char)((l->pulsephase + 1) % PULSE_PHASES);
  repaint();
}

}  // namespace zek::view
