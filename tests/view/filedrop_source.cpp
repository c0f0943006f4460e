/* A program of ours that drops files on a window from outside, for the
   file drop display test: it speaks the source side of the X drag and
   drop protocol (version 3, "text/uri-list") to the window named on the
   command line, at a root position; once the target says it has finished
   it creates the file MARK and stays (the target may still write to its
   window) until it is ended, at most 60 seconds.
   usage: filedrop_source WINDOW X Y MARK FILE... */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <string>

namespace {

Display *dpy;
Window src, target;
Atom a_aware, a_enter, a_position, a_status, a_drop, a_finished, a_selection, a_copy, a_urilist;

void send(Atom type, long l1, long l2, long l3, long l4) {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.display = dpy;
  e.xclient.window = target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)src;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(dpy, target, False, NoEventMask, &e);
  XFlush(dpy);
}

/* waits for a client message of that type, answering selection requests meanwhile */
bool wait_for(Atom type, const std::string &uris, XEvent *got, int seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == SelectionRequest) {
        XSelectionRequestEvent &r = e.xselectionrequest;
        XEvent reply = {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        if (r.target == a_urilist) {
          XChangeProperty(dpy, r.requestor, r.property, r.target, 8, PropModeReplace,
                          (const unsigned char *)uris.data(), (int)uris.size());
          reply.xselection.property = r.property;
        }
        XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
        XFlush(dpy);
      } else if (e.type == ClientMessage && e.xclient.message_type == type) {
        *got = e;
        return true;
      }
    }
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  return false;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 6) return 2;
  dpy = XOpenDisplay(nullptr);
  if (!dpy) return 3;
  target = (Window)std::strtoul(argv[1], nullptr, 0);
  long x = std::strtol(argv[2], nullptr, 10), y = std::strtol(argv[3], nullptr, 10);
  std::string uris;
  for (int i = 5; i < argc; i++) uris += std::string("file://") + argv[i] + "\r\n";
  a_aware = XInternAtom(dpy, "XdndAware", False);
  a_enter = XInternAtom(dpy, "XdndEnter", False);
  a_position = XInternAtom(dpy, "XdndPosition", False);
  a_status = XInternAtom(dpy, "XdndStatus", False);
  a_drop = XInternAtom(dpy, "XdndDrop", False);
  a_finished = XInternAtom(dpy, "XdndFinished", False);
  a_selection = XInternAtom(dpy, "XdndSelection", False);
  a_copy = XInternAtom(dpy, "XdndActionCopy", False);
  a_urilist = XInternAtom(dpy, "text/uri-list", False);
  src = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
  XSetSelectionOwner(dpy, a_selection, src, CurrentTime);
  XEvent got;
  /* positions again until the target, having read the list, accepts: it then knows the files at the
     drop (a loaded machine may take seconds to read it).  A target that lets a position go unanswered
     (it can miss the first events of a window just shown) is entered afresh. */
  bool accepted = false;
  for (int attempt = 0; attempt < 4 && !accepted; attempt++) {
    send(a_enter, 3L << 24, (long)a_urilist, 0, 0);
    bool answered = true;
    for (int i = 0; i < 20 && answered && !accepted; i++) {
      send(a_position, 0, (x << 16) | (y & 0xffff), CurrentTime, (long)a_copy);
      answered = wait_for(a_status, uris, &got, 5);
      accepted = answered && i > 0 && (got.xclient.data.l[1] & 1);
      if (answered && !accepted) wait_for(None, uris, &got, 1);
    }
    if (!answered && attempt == 3) return 4;
  }
  if (!accepted) return 5;  // refused
  send(a_drop, 0, CurrentTime, 0, 0);
  if (!wait_for(a_finished, uris, &got)) return 6;
  std::ofstream(argv[4]) << "finished\n";
  wait_for(None, uris, &got, 60);
  XDestroyWindow(dpy, src);
  XCloseDisplay(dpy);
  return 0;
}
