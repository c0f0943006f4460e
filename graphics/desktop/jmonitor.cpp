// Displays and their work areas.  The toolkit gives Linux displays no
// work area, so the root window's _NET_WORKAREA is clipped to each one.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

#include "graphics/desktop/jdesktop_internal.h"

namespace {

std::optional<std::vector<zek::DisplayArea>> g_fake;

std::optional<juce::Rectangle<int>> root_work_area() {
  auto *dpy = (Display *)zek::desktop_x_display();
  if (!dpy) return std::nullopt;
  Atom hint = XInternAtom(dpy, "_NET_WORKAREA", True);
  if (hint == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  std::optional<juce::Rectangle<int>> out;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), hint, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32 && count >= 4) {
    auto *v = (long *)data; // format 32 arrives as longs
    out = juce::Rectangle<int>((int)v[0], (int)v[1], (int)v[2], (int)v[3]);
  }
  if (data) XFree(data);
  return out;
}

void to_rect(const juce::Rectangle<int> &a, t_rect *r) {
  if (!r) return;
  r->x = a.getX();
  r->y = a.getY();
  r->width = a.getWidth();
  r->height = a.getHeight();
}

// Doubles from callers may be NaN or huge; the toolkit's int conversions
// are undefined past the int range.
int clamp_coord(double v) {
  if (!(v == v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return (int)v;
}

} // namespace

namespace zek {

void desktop_set_fake_displays(const DisplayArea *areas, size_t count) {
  if (!areas && count == 0)
    g_fake.reset();
  else
    g_fake = std::vector<DisplayArea>(areas, areas + count);
}

std::vector<DisplayArea> desktop_displays() {
  if (g_fake) return *g_fake;
  std::vector<DisplayArea> out;
  if (!desktop_connected()) return out;
  auto work = root_work_area();
  for (auto &d : juce::Desktop::getInstance().getDisplays().displays) {
    DisplayArea a;
    a.total = d.totalArea;
    a.work = d.totalArea;
    if (work) {
      auto clipped = d.totalArea.getIntersection(*work);
      if (!clipped.isEmpty()) a.work = clipped;
    }
    out.push_back(a);
  }
  return out;
}

int desktop_clamp_coord(double v) { return clamp_coord(v); }

} // namespace zek

extern "C" long jmonitor_getnumdisplays(void) { return (long)zek::desktop_displays().size(); }

extern "C" void jmonitor_getdisplayrect(long workarea, long index, t_rect *r) {
  auto list = zek::desktop_displays();
  if (index < 0 || (size_t)index >= list.size()) {
    to_rect({}, r);
    return;
  }
  to_rect(workarea ? list[(size_t)index].work : list[(size_t)index].total, r);
}

extern "C" void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *r) {
  juce::Rectangle<int> all;
  bool first = true;
  for (auto &d : zek::desktop_displays()) {
    auto a = workarea ? d.work : d.total;
    all = first ? a : all.getUnion(a);
    first = false;
  }
  to_rect(all, r);
}

extern "C" void jmonitor_getdisplayrect_forpoint(long workarea, t_pt p, t_rect *r) {
  // the toolkit hands out its display list read-only, refresh included
  if (!g_fake && zek::desktop_connected()) {
    const_cast<juce::Displays &>(juce::Desktop::getInstance().getDisplays()).refresh();
    zek::desktop_settle_refresh_rates();
  }
  auto list = zek::desktop_displays();
  const juce::Point<int> pt(clamp_coord(p.x), clamp_coord(p.y));
  // A point on no display takes the nearest one, as the toolkit does.
  const zek::DisplayArea *best = nullptr;
  int best_distance = 0;
  for (auto &d : list) {
    if (d.total.contains(pt)) {
      best = &d;
      break;
    }
    int distance = d.total.getConstrainedPoint(pt).getDistanceFrom(pt);
    if (!best || distance < best_distance) {
      best = &d;
      best_distance = distance;
    }
  }
  to_rect(best ? (workarea ? best->work : best->total) : juce::Rectangle<int>(), r);
}
