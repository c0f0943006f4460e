/* The window of a tool patcher (Watchpoints, MIDI Setup, Parameters,
   Conflicts): a toolkit window of its own showing the viewer box's data
   view component for the patcher's first view.  The host owns the
   component and the window.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_TOOLWINDOW_H
#define ZEK_TOOLWINDOWS_TOOLWINDOW_H

#include <functional>

#include "toolwindows/jdataview_private.h"

namespace juce {
class Component;
class DocumentWindow;
}  // namespace juce

namespace zek {

struct ToolWindowHost {
  t_object *view = nullptr;
  DataViewComponentIface *component = nullptr;
  juce::DocumentWindow *window = nullptr;
  /* told the window's rectangle when the user closes it */
  std::function<void(const double *rect)> closed;
};

/* Shows the patcher (making its view) and, with a display, the window at
   rect (x, y, width, height). */
void toolwindow_open(ToolWindowHost &h, t_object *patcher, t_jdataview *dv, const char *title, const double *rect);
/* Takes c back from the box component of dv's client in view, when that
   holds it: the caller owns and shows c from then on. */
void toolwindow_adopt(t_object *view, t_jdataview *dv, DataViewComponentIface *c);
/* Deletes window and component; dv may be null when already freed. */
void toolwindow_release(ToolWindowHost &h, t_jdataview *dv);
/* The window's rectangle into r when it is on screen; false otherwise. */
bool toolwindow_rect(const ToolWindowHost &h, double *r);
/* The component as a toolkit component, null without one. */
juce::Component *toolwindow_component(const ToolWindowHost &h);

}  // namespace zek

#endif
