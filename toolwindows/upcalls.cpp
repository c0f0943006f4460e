/* The tool windows' entries in the patcher's table of upcalls: their
   class set-ups (data views, the console window, watchpoints, the
   inspector), the console's shutdown, the conflicts window, showing boxes
   in their windows, a cord's watchpoint; for the MIDI built-ins, the MIDI
   set-up window.  Filled while the host library loads. */
#include "kernel/objects/class_pending.h"
#include "kernel/objects/upcalls.h"
#include "patcher/patcher_upcalls.h"
#include "toolwindows/conflicts/resolveconflicts.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_jdatatest.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_midisetup.h"
#include "zek/zek_objectlist.h"
#include "zek/zek_wiretap.h"

namespace {
void setup_datatables() {
  indexmap_initclass();
  jdataview_initclass();
  objectlist_initclass();
}

void setup_watchpoints() {
  wiretap_initclass();
  zek::class_pending_add(jdatatest_initclass, {{"box", "jdatatest"}, {"box", "fcb"}});
}

/* the inspector: its box, rows, window and single inspectors; its
   controller follows the active window only once it has one */
void setup_inspector() {
  zek::class_pending_add(
      jinspector_initclass,
      {{"box", "inspector"}, {"nobox", "attreditor"}, {"nobox", "inspectorcontroller"}, {"nobox", "singleinspector"}});
}

const bool s_filled = [] {
  zek::PatcherUpcalls &u = zek::g_patcher_upcalls;
  u.setup_datatables = setup_datatables;
  u.setup_consolewindow = jzekwindow_initclass;
  u.wiretap_new = wiretap_new;
  u.wiretap_remove = wiretap_remove;
  u.setup_watchpoints = setup_watchpoints;
  u.setup_inspector = setup_inspector;
  u.consolewindow_shutdown = jzekwindow_shutdown;
  u.resolveconflicts_show = resolveconflicts_show;
  u.object_show_ifvisible = object_show_ifvisible;
  zek::Upcalls &k = zek::g_upcalls;
  k.midisetup_show = midisetup_show;
  k.midisetup_invalidate = midisetup_invalidate;
  k.midisetup_portdeleted = midisetup_portdeleted;
  return true;
}();
}  // namespace
