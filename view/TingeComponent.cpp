/* Tinges: the highlight spans the boxes named by object atoms (an object
   stands for its box), grown by 4 on every side, corner radius 9 times the
   zoom, red 183 green 255 blue 83 at alpha 0.5.  After 1 s the alpha drops
   by 0.05 every 100 ms; at 0 the highlight deletes itself.  Main thread. */
#include "view/TingeComponent.h"

#include "view/PatcherComponent.h"
#include "view/ViewClock.h"
#include "view/patcherview_record.h"
#include "zek/zek_jbox.h"

namespace zek::view {

TingeComponent::TingeComponent(PatcherComponent *pc, juce::Rectangle<double> span, bool keep)
    : fading_(!keep), shown_(millisecondCounter()) {
  setInterceptsMouseClicks(false, false);
  radius_ = (float)(9 * pc->getZoomFactor());
  int x0, y0, x1, y1;
  pc->canvasToWorld(span.getX() - 4, span.getY() - 4, x0, y0);
  pc->canvasToWorld(span.getRight() + 4, span.getBottom() + 4, x1, y1);
  setBounds(x0, y0, x1 - x0, y1 - y0);
  pc->getToolsLayer()->addAndMakeVisible(this);
  startTimer(100);
}

void TingeComponent::paint(juce::Graphics &g) {
  g.setColour(juce::Colour((juce::uint8)183, (juce::uint8)255, (juce::uint8)83, alpha()));
  g.fillRoundedRectangle(getLocalBounds().toFloat(), radius_);
}

void TingeComponent::startFade() {
  fading_ = true;
  shown_ = millisecondCounter() - 1000;
}

void TingeComponent::step() {
  if (!fading_ || counterDifference(millisecondCounter(), shown_) < 1000) return;
  if (++steps_ >= 10) {
    delete this;
    return;
  }
  repaint();
}

}  // namespace zek::view

namespace {
t_object *box_in(t_object *patcher, t_object *o) {
  if (!o || !object_valid(o)) return nullptr;
  if (jbox_get_patcher(o) == patcher) return o;
  t_object *box = nullptr;
  if (object_obex_lookup(o, gensym("#B"), &box) == 0 && box && jbox_get_patcher(box) == patcher) return box;
  return nullptr;
}
}  // namespace

extern "C" void *patcherview_tinge(t_patcherview *x, long ac, t_atom *av, long scroll, long, long keep) {
  if (!x || !x->component || !av || ac <= 0) return nullptr;
  juce::Rectangle<double> span;
  bool any = false;
  for (long i = 0; i < ac; i++) {
    if (atom_gettype(av + i) != ATOM_OBJECT) continue;
    t_object *box = box_in(x->patcher, (t_object *)atom_getobj(av + i));
    t_rect r;
    if (!box || jbox_get_patching_rect(box, &r) != 0) continue;
    juce::Rectangle<double> b(r.x, r.y, r.width, r.height);
    span = any ? span.getUnion(b) : b;
    any = true;
  }
  if (!any || span.isEmpty()) return nullptr;
  if (scroll) {
    t_rect r = {span.getX(), span.getY(), span.getWidth(), span.getHeight()};
    x->component->scrollViewportToShow(&r, true);
  }
  return new zek::view::TingeComponent(x->component, span, keep != 0);
}

extern "C" void patcherview_fadetinge(t_patcherview *x, void *tinge) {
  if (!x || !x->component || !tinge) return;
  /* only a highlight still in this view's tools layer */
  juce::Component *layer = x->component->getToolsLayer();
  for (int i = 0; i < layer->getNumChildComponents(); i++)
    if (layer->getChildComponent(i) == tinge) static_cast<zek::view::TingeComponent *>(tinge)->startFade();
}
