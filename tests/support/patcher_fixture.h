/* Patcher test helpers: a box class with any number of inlets and outlets
   whose object logs what reaches its first inlet, cords made through the
   cord class, and a recording view attached through the patcher's view
   list, which keeps every notification it hears as "kind name". */
#ifndef ZEK_TESTS_SUPPORT_PATCHER_FIXTURE_H
#define ZEK_TESTS_SUPPORT_PATCHER_FIXTURE_H

#include <string>
#include <vector>

#include "zek/zek.h"

/* An "iobox" at the rect with ins inlets (the first is the object) and
   outs outlets; an int reaching it is logged as "<id> <n>". */
t_jbox *iobox(t_object *patcher, double x, double y, double w, double h, long ins = 1, long outs = 1,
              const char *id = nullptr);
std::vector<std::string> &iobox_log();

/* Gives box object x the inlets and outlets its dictionary d names
   ("numinlets", "numoutlets"), or ins and outs where d names none; the
   first inlet is the object's own. */
void box_add_ports(t_object *x, t_dictionary *d, t_atom_long ins, t_atom_long outs);

/* A cord from outlet out of a to inlet in of b, or null when refused. */
t_jpatchline *cord(t_object *patcher, t_jbox *a, long out, t_jbox *b, long in);

/* A recording view linked into the patcher; freeing it unlinks it. */
struct RecordingView {
  explicit RecordingView(t_object *patcher);
  ~RecordingView();
  std::vector<std::string> heard;  // "boxnotify redraw", "linenotify linechanged", ...
  long count(const std::string &what) const;
  t_object *view;
  t_object *patcher;
  uint64_t patcher_serial; /* tells the patcher from a later object at its address */
};

#endif
