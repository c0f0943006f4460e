/* The console's top-level window until document windows exist: a plain
   toolkit window that shows the viewer's data view component.  Also the
   component factory of data views and the clipboard of the console's
   copy.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_CONSOLEWINDOW_H
#define ZEK_TOOLWINDOWS_CONSOLEWINDOW_H

#include <string>

#include "toolwindows/jdataview_private.h"
#include "toolwindows/jzekwindow_private.h"

namespace juce {
class Component;
}

namespace zek {

/* Text for the system clipboard: the "clipboard" class when it exists,
   else the toolkit's clipboard.  The last text is kept for tests. */
void console_copytoclipboard(const std::string &text);
const std::string &console_lastcopied();
/* The open window's rectangle into r (x, y, width, height) when there is
   one on screen. */
void console_windowrect(jzekwindow *x, double *r);
/* The data view component factory the console installs. */
DataViewComponentIface *console_makecomponent(t_jdataview *dv, t_object *pv);
juce::Component *console_component(jzekwindow *x);
/* the console's top-level window, null before it is first shown */
juce::Component *console_window(jzekwindow *x);

}  // namespace zek

void console_open_view(jzekwindow *x);
void console_release_view(jzekwindow *x);
/* File > Close on the console: hides it as its close button does */
void console_close_window(jzekwindow *x);

#endif
