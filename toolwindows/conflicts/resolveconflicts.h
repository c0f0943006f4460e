/* The resolve-conflicts window: the patcher message "resolveconflicts"
   shows it for the patcher's collective.  Main thread. */
#ifndef ZEK_TOOLWINDOWS_CONFLICTS_RESOLVECONFLICTS_H
#define ZEK_TOOLWINDOWS_CONFLICTS_RESOLVECONFLICTS_H

#include <cstdint>
#include <string>

#include "zek/zek.h"
#include "zek/zek_jdataview.h"

extern "C" void resolveconflicts_show(t_object *patcher);

/* A date (1904 seconds) and size as the window shows them; a bundle
   shows the date only. */
std::string resolveconflicts_datesize(uint32_t date, long size, bool bundle);
/* for tests: the patcher's controller, its viewer box and data view */
t_object *resolveconflicts_controller(t_object *patcher);
t_object *resolveconflicts_viewer(t_object *controller);
t_object *resolveconflicts_patcher(t_object *controller);
t_jdataview *resolveconflicts_dataview(t_object *controller);
/* the window's rectangle on screen into r; false when not shown */
bool resolveconflicts_windowrect(t_object *controller, double *r);

#endif
