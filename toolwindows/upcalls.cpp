/* The tool windows' entries in the patcher's table of upcalls: the
   console window's set-up and shutdown, the conflicts window, showing
   boxes in their windows.  Filled while the host library loads. */
#include "patcher/patcher_upcalls.h"
#include "toolwindows/conflicts/resolveconflicts.h"
#include "toolwindows/jzekwindow_private.h"

namespace {
const bool s_filled = [] {
  zek::PatcherUpcalls &u = zek::g_patcher_upcalls;
  u.setup_consolewindow = jzekwindow_initclass;
  u.consolewindow_shutdown = jzekwindow_shutdown;
  u.resolveconflicts_show = resolveconflicts_show;
  u.object_show_ifvisible = object_show_ifvisible;
  return true;
}();
}  // namespace
