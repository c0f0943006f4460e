/* Tinges: red 183 green 255 blue 83 at the opacity, corner radius 9
   times the zoom.  The set of live tinges lets "fadetinge" ignore a
   pointer to one that has gone (faded out, or freed with its view).
   Main thread. */
#include "view/patcher/TingeComponent.h"

#include <set>

#include "view/patcher/PatcherComponent.h"
#include "view/ViewClock.h"
#include "view/patcherview_record.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_query.h"

namespace zek::view {

namespace {
std::set<const void *> &live() {
  static std::set<const void *> s;
  return s;
}
/* a toolkit timer may fire a little early */
constexpr int TIMER_SLACK = 5;
}  // namespace

TingeComponent::TingeComponent(PatcherComponent *o, const t_rect &r)
    : ZoomableComponent(o->getZoomController()), owner(o) {
  rect = {r.x - 4, r.y - 4, r.width + 8, r.height + 8};
  setInterceptsMouseClicks(false, false);
  live().insert(this);
}

TingeComponent::~TingeComponent() { live().erase(this); }

// The address is just looked up, not followed, so a pointer to a deleted tinge can be passed in.
bool TingeComponent::isLive(const void *t) { return t && live().count(t) != 0; }

void TingeComponent::show(bool persistent) {
  owner->getToolsLayer()->addAndMakeVisible(this);
  updateComponentBounds();
  opacity = 0.5;
  fading = false;
  // A persistent tinge gets no timer here and stays until fade is called.
  if (!persistent) arm(1000);
}

// The fade starts from the present opacity, with the first loss one tick of 100 ms later.
void TingeComponent::fade() {
  fading = true;
  arm(100);
}

void TingeComponent::arm(int ms) {
  armed = true;
  // The due time is kept beside the toolkit timer, so a callback can be checked against the view
  // clock.
  due = millisecondCounter() + (uint32_t)ms;
  startTimer(ms);
}

void TingeComponent::timerCallback() {
  // With due at 1100, a call at 1096 counts, since 1096 plus 5 has passed it, while one at 1090
  // does nothing. Without the slack, a slightly early tick would be lost and the repeating timer
  // would return a whole period later.
  if (!armed || counterDifference(millisecondCounter() + TIMER_SLACK, due) < 0) return;
  fading = true;
  arm(100);
  repaint();
  // Ten ticks bring 0.5 down to about 0. Rounding may leave a trace above 0, and one more tick
  // then makes the value negative, which is why paint clamps it. The deletion has to stay the last
  // thing done, as no member may be touched after it.
  if (opacity > 0) opacity -= 0.05;
  else delete this;
}

void TingeComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  g.setColour(juce::Colour((juce::uint8)183, (juce::uint8)255, (juce::uint8)83, (float)std::max(0.0, opacity)));
  g.fillRoundedRectangle(getLocalBounds().toFloat(), (float)(9 * owner->getZoomFactor()));
}

void TingeComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  x = rect.x;
  y = rect.y;
  w = rect.width;
  h = rect.height;
}

}  // namespace zek::view

namespace {
t_object *box_in(t_object *patcher, t_object *o) {
  if (!o || !object_valid(o)) return nullptr;
  if (jbox_get_patcher(o) == patcher) return o;
  t_object *box = nullptr;
  // An object that is not itself a box of this patcher is replaced by the box stored with it under
  // "#B", provided that box lies in this same patcher.
  if (object_obex_lookup(o, gensym("#B"), &box) == 0 && box && jbox_get_patcher(box) == patcher) return box;
  return nullptr;
}
}  // namespace

extern "C" void *patcherview_tinge(t_patcherview *x, long ac, t_atom *av, long scroll, long animate, long keep) {
  if (!x || !x->component || !av || ac <= 0) return nullptr;
  std::vector<t_atom> boxes;
  for (long i = 0; i < ac; i++) {
    t_object *o = nullptr;
    if (atom_gettype(av + i) == ATOM_OBJECT) o = (t_object *)atom_getobj(av + i);
    if (t_jbox *b = jpatcher_boxfromatom((t_jpatcher *)x->patcher, av + i)) o = (t_object *)b;
    t_object *box = box_in(x->patcher, o);
    // An atom that leads to no box here is passed over, and the rest still form the span.
    if (!box) continue;
    t_atom a;
    atom_setobj(&a, box);
    boxes.push_back(a);
  }
  if (boxes.empty()) return nullptr;
  t_rect span = {0, 0, 0, 0};
  if (jpatcher_boxspan((t_jpatcher *)x->patcher, (t_object *)x, (long)boxes.size(), boxes.data(), &span) != 0)
    return nullptr;
  // An empty span would leave nothing to see, so the answer is null as it is when no box was
  // found.
  if (span.width <= 0 || span.height <= 0) return nullptr;
  return x->component->tinge(&span, scroll != 0, animate != 0, keep != 0);
}

extern "C" void patcherview_fadetinge(t_patcherview *x, void *tinge) {
  if (x && x->component) x->component->fadeTinge(tinge);
}
