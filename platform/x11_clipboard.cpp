/* The CLIPBOARD selection through plain Xlib on a connection of our own:
   the toolkit's event loop never sees its events, so a small thread of
   ours answers other programs' requests (large data in INCR steps) and
   drops ownership when another program takes it.  Our own reads of data
   we own never go through the server.  One lock guards the connection,
   the owned data and the transfers under way; the reader holds it while it
   waits and answers requests that arrive meanwhile. */
#include "platform/x11_clipboard.h"
#include "platform/x11_loss.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zek::platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto REPLY_TIMEOUT = std::chrono::milliseconds(3000);

struct Transfer {
  Window requestor;
  Atom property, type;
  std::shared_ptr<const std::string> data;
  size_t offset;
  Clock::time_point last;
};

struct State {
  std::mutex lock;
  bool inited = false;
  Display *dpy = nullptr;
  Window win = 0;
  Atom clipboard = 0, targets = 0, utf8 = 0, png = 0, incr = 0, prop = 0, textplain = 0;
  ClipKind kind = ClipKind::Empty;
  std::shared_ptr<const std::string> data = std::make_shared<const std::string>();
  bool owned = false; /* we hold the X selection */
  bool forced = false; /* tests asked for the in-process clipboard */
  std::vector<Transfer> transfers;
  size_t chunk = 65536;
};

/* never destroyed: the server thread may run until the process ends */
State &st() {
  static State *s = new State;
  return *s;
}

std::string latin1_to_utf8(const unsigned char *p, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; i++) {
    unsigned c = p[i];
    if (c < 0x80) out += (char)c;
    else {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

/* Characters beyond Latin-1 become '?': STRING can carry nothing else. */
std::string utf8_to_latin1(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    unsigned cp = c;
    size_t len = 1;
    if (c >= 0xF0) len = 4, cp = c & 0x07;
    else if (c >= 0xE0) len = 3, cp = c & 0x0F;
    else if (c >= 0xC0) len = 2, cp = c & 0x1F;
    else if (c >= 0x80) len = 1, cp = '?';
    if (i + len > s.size()) len = s.size() - i;
    for (size_t k = 1; k < len; k++) cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
    out += cp < 0x100 ? (char)cp : '?';
    i += len;
  }
  return out;
}

bool offers(const State &s, Atom target) {
  if (s.kind == ClipKind::Text) return target == s.utf8 || target == XA_STRING || target == s.textplain;
  if (s.kind == ClipKind::Png) return target == s.png;
  return false;
}

void answer_request(State &s, const XSelectionRequestEvent &req) {
  XSelectionEvent n{};
  n.type = SelectionNotify;
  n.display = req.display;
  n.requestor = req.requestor;
  n.selection = req.selection;
  n.target = req.target;
  n.time = req.time;
  n.property = req.property != None ? req.property : req.target;
  if (!s.owned || req.selection != s.clipboard) {
    n.property = None;
  } else if (req.target == s.targets) {
    std::vector<Atom> list{s.targets};
    if (s.kind == ClipKind::Text) list.insert(list.end(), {s.utf8, XA_STRING, s.textplain});
    if (s.kind == ClipKind::Png) list.push_back(s.png);
    XChangeProperty(s.dpy, req.requestor, n.property, XA_ATOM, 32, PropModeReplace, (unsigned char *)list.data(),
                    (int)list.size());
  } else if (offers(s, req.target)) {
    std::shared_ptr<const std::string> bytes = s.data;
    if (req.target == XA_STRING) bytes = std::make_shared<const std::string>(utf8_to_latin1(*s.data));
    if (bytes->size() > s.chunk) {
      XSelectInput(s.dpy, req.requestor, PropertyChangeMask);
      long size = (long)bytes->size();
      XChangeProperty(s.dpy, req.requestor, n.property, s.incr, 32, PropModeReplace, (unsigned char *)&size, 1);
      s.transfers.push_back({req.requestor, n.property, req.target, bytes, 0, Clock::now()});
    } else {
      XChangeProperty(s.dpy, req.requestor, n.property, req.target, 8, PropModeReplace,
                      (const unsigned char *)bytes->data(), (int)bytes->size());
    }
  } else {
    n.property = None;
  }
  XSendEvent(s.dpy, req.requestor, False, 0, (XEvent *)&n);
  XFlush(s.dpy);
}

/* The requestor deleted the last chunk: the next one, then an empty one. */
void continue_transfer(State &s, const XPropertyEvent &e) {
  for (size_t i = 0; i < s.transfers.size(); i++) {
    Transfer &t = s.transfers[i];
    if (t.requestor != e.window || t.property != e.atom) continue;
    size_t n = std::min(s.chunk, t.data->size() - t.offset);
    XChangeProperty(s.dpy, t.requestor, t.property, t.type, 8, PropModeReplace,
                    (const unsigned char *)t.data->data() + t.offset, (int)n);
    t.offset += n;
    t.last = Clock::now();
    if (n == 0) {
      XSelectInput(s.dpy, t.requestor, NoEventMask);
      s.transfers.erase(s.transfers.begin() + (long)i);
    }
    XFlush(s.dpy);
    return;
  }
}

/* Any event that is not what a reader waits for. */
void handle_event(State &s, XEvent &ev) {
  switch (ev.type) {
    case SelectionRequest:
      answer_request(s, ev.xselectionrequest);
      break;
    case SelectionClear:
      if (ev.xselectionclear.selection == s.clipboard && !s.forced) {
        s.owned = false;
        s.kind = ClipKind::Empty;
        s.data = std::make_shared<const std::string>();
      }
      break;
    case PropertyNotify:
      if (ev.xproperty.state == PropertyDelete && ev.xproperty.window != s.win) continue_transfer(s, ev.xproperty);
      break;
    default:
      break;
  }
}

void drop_stale_transfers(State &s) {
  auto now = Clock::now();
  for (size_t i = s.transfers.size(); i-- > 0;)
    if (now - s.transfers[i].last > std::chrono::seconds(10)) s.transfers.erase(s.transfers.begin() + (long)i);
}

bool wait_readable(State &s, int ms) {
  pollfd p{ConnectionNumber(s.dpy), POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

void serve(State *s) {
  /* a server that went away has nothing more to ask */
  while (!x11_display_lost()) {
    wait_readable(*s, 50);
    std::lock_guard<std::mutex> g(s->lock);
    /* once a connection is lost, Xlib may wait for ever on the waiter the
       failed call left behind: nothing calls it again */
    while (!x11_display_lost() && XPending(s->dpy)) {
      XEvent ev;
      XNextEvent(s->dpy, &ev);
      handle_event(*s, ev);
    }
    drop_stale_transfers(*s);
  }
}

XErrorHandler s_previous_handler;

/* A requestor may vanish while we answer it: errors on our connection are
   dropped (the default handler would end the process); others go on. */
int on_x_error(Display *d, XErrorEvent *e) {
  if (d == st().dpy) return 0;
  return s_previous_handler ? s_previous_handler(d, e) : 0;
}

/* Called under the lock. */
void init_locked(State &s) {
  if (s.inited) return;
  s.inited = true;
  const char *name = getenv("DISPLAY");
  if (!name || !*name) return;
  s.dpy = XOpenDisplay(nullptr);
  if (!s.dpy) return;
  s_previous_handler = XSetErrorHandler(on_x_error);
  x11_outlive_loss(s.dpy);
  s.win = XCreateSimpleWindow(s.dpy, DefaultRootWindow(s.dpy), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(s.dpy, s.win, PropertyChangeMask);
  s.clipboard = XInternAtom(s.dpy, "CLIPBOARD", False);
  s.targets = XInternAtom(s.dpy, "TARGETS", False);
  s.utf8 = XInternAtom(s.dpy, "UTF8_STRING", False);
  s.png = XInternAtom(s.dpy, "image/png", False);
  s.incr = XInternAtom(s.dpy, "INCR", False);
  s.prop = XInternAtom(s.dpy, "ZEK_CLIPBOARD", False);
  s.textplain = XInternAtom(s.dpy, "text/plain;charset=utf-8", False);
  long max = XExtendedMaxRequestSize(s.dpy);
  if (max <= 0) max = XMaxRequestSize(s.dpy);
  s.chunk = std::max<size_t>(4096, std::min<size_t>(262144, (size_t)max * 4 / 2));
  XFlush(s.dpy);
  std::thread(serve, &s).detach();
}

State &ready() {
  State &s = st();
  std::lock_guard<std::mutex> g(s.lock);
  init_locked(s);
  return s;
}

/* Waits (under the lock) for an event that pred accepts, handling others. */
template <class Pred> bool wait_for(State &s, XEvent &out, Pred pred) {
  auto deadline = Clock::now() + REPLY_TIMEOUT;
  for (;;) {
    while (XPending(s.dpy)) {
      XNextEvent(s.dpy, &out);
      if (pred(out)) return true;
      handle_event(s, out);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    wait_readable(s, (int)std::min<long long>(left, 100));
  }
}

bool read_property(State &s, Atom &type, std::string &out) {
  Atom t = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(s.dpy, s.win, s.prop, 0, LONG_MAX / 4, True, AnyPropertyType, &t, &format, &n, &after,
                         &data) != Success)
    return false;
  type = t;
  size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
  if (data) out.append((const char *)data, n * unit);
  if (data) XFree(data);
  return t != None;
}

/* One conversion of the selection to target, INCR included. */
bool convert(State &s, Atom target, std::string &out, Atom &type) {
  out.clear();
  XDeleteProperty(s.dpy, s.win, s.prop);
  XConvertSelection(s.dpy, s.clipboard, target, s.prop, s.win, CurrentTime);
  XFlush(s.dpy);
  XEvent ev;
  if (!wait_for(s, ev, [&](XEvent &e) { return e.type == SelectionNotify && e.xselection.requestor == s.win; }))
    return false;
  if (ev.xselection.property == None) return false;
  if (!read_property(s, type, out)) return false;
  if (type != s.incr) return true;
  out.clear();
  for (;;) {
    auto is_new = [&](XEvent &e) {
      return e.type == PropertyNotify && e.xproperty.window == s.win && e.xproperty.atom == s.prop &&
             e.xproperty.state == PropertyNewValue;
    };
    if (!wait_for(s, ev, is_new)) return false;
    std::string part;
    Atom t = None;
    if (!read_property(s, t, part)) return false;
    if (part.empty()) break;
    out += part;
    type = t;
  }
  return true;
}

std::vector<Atom> foreign_targets(State &s) {
  std::vector<Atom> list;
  std::string raw;
  Atom type = None;
  if (!convert(s, s.targets, raw, type) || type != XA_ATOM) return list;
  const Atom *a = (const Atom *)raw.data();
  list.assign(a, a + raw.size() / sizeof(Atom));
  return list;
}

/* after the server has gone, a call on its connection would never return */
bool use_inprocess(const State &s) { return !s.dpy || s.forced || x11_display_lost(); }

}  // namespace

void sysclip_open() { ready(); }

bool sysclip_isnative() { return !use_inprocess(ready()); }

void sysclip_use_inprocess() {
  State &s = st();
  std::lock_guard<std::mutex> g(s.lock);
  init_locked(s);
  if (s.dpy && s.owned) {
    XSetSelectionOwner(s.dpy, s.clipboard, None, CurrentTime);
    XFlush(s.dpy);
  }
  s.owned = false;
  s.forced = true; /* an open display keeps its thread; it only stops being used */
}

void sysclip_set(ClipKind kind, const std::string &bytes) {
  State &s = ready();
  std::lock_guard<std::mutex> g(s.lock);
  s.kind = kind;
  s.data = std::make_shared<const std::string>(bytes);
  if (use_inprocess(s)) return;
  XSetSelectionOwner(s.dpy, s.clipboard, s.win, CurrentTime);
  s.owned = XGetSelectionOwner(s.dpy, s.clipboard) == s.win;
  XFlush(s.dpy);
}

void sysclip_clear() { sysclip_set(ClipKind::Empty, std::string()); }

bool sysclip_get(ClipKind kind, std::string &out) {
  out.clear();
  if (kind == ClipKind::Empty) return false;
  State &s = ready();
  std::lock_guard<std::mutex> g(s.lock);
  if (use_inprocess(s) || s.owned) {
    if (s.kind != kind) return false;
    out = *s.data;
    return true;
  }
  if (XGetSelectionOwner(s.dpy, s.clipboard) == None) return false;
  Atom type = None;
  if (kind == ClipKind::Png) return convert(s, s.png, out, type);
  if (convert(s, s.utf8, out, type)) return true;
  if (!convert(s, XA_STRING, out, type)) return false;
  std::string raw;
  raw.swap(out);
  out = latin1_to_utf8((const unsigned char *)raw.data(), raw.size());
  return true;
}

bool sysclip_has(ClipKind kind) {
  if (kind == ClipKind::Empty) return false;
  State &s = ready();
  std::lock_guard<std::mutex> g(s.lock);
  if (use_inprocess(s) || s.owned) return s.kind == kind;
  if (XGetSelectionOwner(s.dpy, s.clipboard) == None) return false;
  for (Atom a : foreign_targets(s)) {
    if (kind == ClipKind::Png && a == s.png) return true;
    if (kind == ClipKind::Text && (a == s.utf8 || a == XA_STRING || a == s.textplain)) return true;
  }
  return false;
}

}  // namespace zek::platform
