// Whether a toolkit window is minimised, from the window's own events.
// The toolkit asks the server for a window's WM_STATE every time a
// component asks whether it is showing: every bounds change of every box
// made a round trip.  The answers are kept per window here and dropped
// when the window's events say they may have changed (a WM_STATE
// property change, a map, an unmap, a destroy), so the server is asked
// once per change.  Main thread (the toolkit's X calls all run there).
#include "graphics/desktop/toolkit_x11.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "graphics/desktop/jdesktop_internal.h"

namespace {

using juce::X11Symbols;

struct StateReply {
  int result;
  Atom type;
  int format;
  unsigned long items, after;
  std::vector<unsigned char> data;
};

X11Symbols::XGetWindowProperty g_get_property;
X11Symbols::XNextEvent g_next_event;
Atom g_wm_state;
std::unordered_map<::Window, StateReply> g_states;

size_t item_bytes(int format) { return format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1; }

int get_property(::Display *d, ::Window w, Atom property, long offset, long length, Bool del, Atom req_type,
                 Atom *type, int *format, unsigned long *items, unsigned long *after, unsigned char **data) {
  if (property != g_wm_state || del)
    return g_get_property(d, w, property, offset, length, del, req_type, type, format, items, after, data);
  if (property == None) {
    // no window manager ever ran on this server, so the toolkit found no
    // atom: the server would answer BadAtom every time
    *type = None;
    *format = 0;
    *items = *after = 0;
    *data = nullptr;
    return BadAtom;
  }
  // only the toolkit's own reading (the whole state, its own type) is kept
  auto it = g_states.find(w);
  if (it == g_states.end() || offset != 0 || length != 64 || req_type != g_wm_state) {
    int r = g_get_property(d, w, property, offset, length, del, req_type, type, format, items, after, data);
    if (offset != 0 || length != 64 || req_type != g_wm_state) return r;
    StateReply s{r, *type, *format, *items, *after, {}};
    if (r == Success && *data) s.data.assign(*data, *data + *items * item_bytes(*format));
    g_states[w] = std::move(s);
    return r;
  }
  const StateReply &s = it->second;
  *type = s.type;
  *format = s.format;
  *items = s.items;
  *after = s.after;
  *data = nullptr;
  if (s.result == Success) {
    // the caller frees it with XFree, which is free
    *data = (unsigned char *)std::malloc(s.data.size() + 1);
    if (!*data) return g_get_property(d, w, property, offset, length, del, req_type, type, format, items, after, data);
    if (!s.data.empty()) std::memcpy(*data, s.data.data(), s.data.size());
    (*data)[s.data.size()] = 0;
  }
  return s.result;
}

int next_event(::Display *d, XEvent *e) {
  int r = g_next_event(d, e);
  switch (e->type) {
    case PropertyNotify:
      if (e->xproperty.atom == g_wm_state) g_states.erase(e->xproperty.window);
      break;
    case MapNotify: g_states.erase(e->xmap.window); break;
    case UnmapNotify: g_states.erase(e->xunmap.window); break;
    case DestroyNotify: g_states.erase(e->xdestroywindow.window); break;
    case ReparentNotify: g_states.erase(e->xreparent.window); break;
    default: break;
  }
  return r;
}

}  // namespace

namespace zek {

void desktop_keep_window_states() {
  static bool done = false;
  if (done || !desktop_connected()) return;
  done = true;
  auto *xs = juce::XWindowSystem::getInstance();
  ::Display *d = xs ? xs->getDisplay() : nullptr;
  if (!d) return;
  auto *sym = X11Symbols::getInstance();
  // the toolkit's own atom: None when it found none at start
  g_wm_state = xs->getAtoms().state;
  g_get_property = sym->xGetWindowProperty;
  g_next_event = sym->xNextEvent;
  sym->xGetWindowProperty = get_property;
  sym->xNextEvent = next_event;
}

}  // namespace zek
