/* Watchpoint badges.  Main thread. */
#include "view/cords/PatchlineBadgeComponent.h"

#include <vector>

#include "view/cords/PatchlineComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_msgstack.h"

namespace zek::view {

// The colours are shared by all badges and set in the constructor; before the first badge exists
// they are transparent black.
juce::Colour PatchlineBadgeComponent::monitorColour, PatchlineBadgeComponent::breakColour,
    PatchlineBadgeComponent::disabledColour;

PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent *l)
    : ZoomableComponent(l->getZoomController()), line(l), shadow() {
  shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
  setComponentEffect(&shadow);
  // The line must outlive the badge: the destructor still uses it to take the listener off, and
  // without that the line would call a dead object.
  line->addComponentListener(this);
  // Clicks pass through to whatever lies below the badge.
  setInterceptsMouseClicks(false, false);
  monitorColour = juce::Colour(234, 161, 88);
  breakColour = juce::Colour(221, 70, 82);
  disabledColour = juce::Colour(204, 219, 204);
}

PatchlineBadgeComponent::~PatchlineBadgeComponent() {
  // The shadow is a member and is destroyed after this body, so the component has to let go of it
  // first.
  setComponentEffect(nullptr);
  line->removeComponentListener(this);
  // If the line already points to another badge, that pointer is left alone.
  if (line->badge == this) line->badge = nullptr;
}

namespace {
struct Pt {
  double x, y;
};
/* a list of x, y pairs of a cord attribute, each through single precision */
std::vector<Pt> points(t_object *l, const char *attr) {
  long ac = 0;
  t_atom *av = nullptr;
  std::vector<Pt> out;
  // Values are taken in pairs, and an odd last one is ignored.
  if (object_attr_getvalueof(l, gensym(attr), &ac, &av) == 0)
    for (long i = 0; i + 1 < ac; i += 2) out.push_back({(float)atom_getfloat(av + i), (float)atom_getfloat(av + i + 1)});
  if (av) sysmem_freeptr(av);
  return out;
}
}  // namespace

// Puts cx, cy in the middle of the first segment that is long enough, or of the first segment if
// none is. With size 10 the limit is 12: for points 0,0 then 5,0 then 5,40 the second segment is
// chosen, giving 5,20. Without midpoints it returns false and leaves cx and cy as the caller set
// them.
bool PatchlineBadgeComponent::segSearch(double &cx, double &cy) const {
  t_object *l = line->getPatchline();
  std::vector<Pt> mids = points(l, "midpoints");
  if (mids.empty()) return false;
  std::vector<Pt> start = points(l, "startpoint"), end = points(l, "endpoint");
  std::vector<Pt> all;
  // The start is always pushed and there is at least one midpoint, so all[chosen + 1] exists.
  all.push_back(start.empty() ? Pt{0, 0} : start[0]);
  all.insert(all.end(), mids.begin(), mids.end());
  if (!end.empty()) all.push_back(end[0]);
  const double longEnough = size + 2;
  size_t chosen = 0;
  auto is_long = [&](size_t i) {
    return all[i + 1].x - all[i].x >= longEnough || all[i + 1].y - all[i].y >= longEnough;
  };
  if (!is_long(0))
    for (size_t i = 1; i + 1 < all.size(); i++)
      if (is_long(i)) {
        chosen = i;
        break;
      }
  cx = (all[chosen].x + all[chosen + 1].x) / 2;
  cy = (all[chosen].y + all[chosen + 1].y) / 2;
  return true;
}

void PatchlineBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h) {
  double lx, ly, lw, lh;
  line->getBoundsCanvasRelative(lx, ly, lw, lh);
  double cx = lx + lw / 2, cy = ly + lh / 2;
  // The result can be ignored, because the centre of the line's bounds is already in place.
  segSearch(cx, cy);
  x = cx - size / 2.0;
  y = cy - size / 2.0;
  // The circle is drawn size wide from the top left corner, so it stays centred; the 2 extra units
  // lie at the right and bottom.
  w = h = size + 2;
}

juce::String PatchlineBadgeComponent::getLabel() const {
  t_object *w = ((t_jpatchline *)line->getPatchline())->wiretap;
  if (!w) return {};
  long id = wiretap_get_id(w);
  if (id == -1) return {};
  char text[32];
  snprintf(text, sizeof text, "%ld", id);
  return juce::String(text);
}

void PatchlineBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  t_object *l = line->getPatchline();
  PatcherComponent *pc = line->getPatcherComponent();
  if (jpatchline_get_hidden(l) && pc->getLocked()) return;
  t_object *w = ((t_jpatchline *)l)->wiretap;
  long flags = w ? wiretap_get_flags(w) : 0;
  juce::String label = getLabel();
  g.addTransform(t);
  const float s = (float)size;
  juce::Colour brk = breakColour.withAlpha(trace_isactive() ? 1.0f : 0.68f);
  // Both bits must be tested first, since 3 also passes the test for bit 1. The break disc covers
  // the middle 60 percent: with s at 10 it runs from 2 to 8, inside a monitor ring.
  if ((flags & 3) == 3) {
    g.setColour(monitorColour);
    g.fillEllipse(0, 0, s, s);
    g.setColour(brk);
    g.fillEllipse(0.2f * s, 0.2f * s, 0.6f * s, 0.6f * s);
  } else if (flags & 1) {
    g.setColour(monitorColour);
    g.fillEllipse(0, 0, s, s);
  } else if (flags & 2) {
    g.setColour(brk);
    g.fillEllipse(0, 0, s, s);
  } else {
    g.setColour(disabledColour);
    g.fillEllipse(0, 0, s, s);
  }
  g.setFont(juce::Font("Liberation Sans", getFontHeight(), juce::Font::bold));
  g.setColour(flags ? juce::Colours::white : juce::Colours::darkgrey);
  g.drawText(label, juce::Rectangle<float>(0, 0, s, s), juce::Justification::centred, false);
}

}  // namespace zek::view
