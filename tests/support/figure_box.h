/* A user-interface box class for view tests, registered under any name
   with any box flags: it paints a known figure (its left half, inset 1
   unit, filled; no text), has a red border 2 units wide and a green
   fill colour, records the view messages it gets, and
   with "layered" draws that figure through a box layer of its own.  The
   dictionary's "numinlets" and "numoutlets" give its inlets and outlets. */
#ifndef ZEK_TESTS_SUPPORT_FIGURE_BOX_H
#define ZEK_TESTS_SUPPORT_FIGURE_BOX_H

#include <string>
#include <vector>

#include "zek/zek.h"

/* the colour of the figure */
constexpr double FIGURE_RED = 40 / 255.0, FIGURE_GREEN = 120 / 255.0, FIGURE_BLUE = 200 / 255.0;

t_class *figurebox_class(const char *name, long flags, bool layered = false);
/* "paint", "paintoverchildren", "newpatcherview", "freepatcherview",
   "patcherview_notify_locked", "patcherview_notify_presentation" */
std::vector<std::string> &figurebox_log();
/* how often a layered figure was drawn into its layer */
long &figurebox_layer_draws();

/* A box of the class at the rect; more: further dictionary text. */
t_jbox *figurebox(t_object *patcher, const char *cls, double x, double y, double w, double h, long ins = 1,
                  long outs = 1, const char *more = "");

#endif
