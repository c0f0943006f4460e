/* The built-ins' entries in the lower layers' table of upcalls: the
   class-name table for the kernel's plug-in loading, the MIDI queue for
   the scheduler's rest, the load-bang queue and tables for the kernel's
   document loading, the error boxes for its error posts; the MIDI system and the setclocks
   for the scheduler; the picture importer for the sketch engine.  Filled while
   the host library loads. */
#include "builtins/midi/sysmidi_internal.h"
#include "builtins/nametab.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_expr.h"
#include "zek/zek_loadbang.h"
#include "zek/zek_qtimage.h"
#include "zek/zek_setclock.h"
#include "zek/zek_sysmidi.h"
#include "zek/zek_through.h"

namespace {
const bool s_filled = [] {
  zek::g_upcalls.nametab_filename_sized = nametab_filename_sized;
  zek::g_upcalls.midi_queue_used = sysmidi_queue_used;
  zek::g_upcalls.nametab_objectname = nametab_objectname;
  zek::g_upcalls.nametab_makealiases = nametab_makealiases;
  zek::g_upcalls.loadbang_clearqueue = loadbang_clearqueue;
  zek::g_upcalls.loadbang_dequeue = loadbang_dequeue;
  zek::g_upcalls.tabfromhandle = tabfromhandle;
  zek::g_upcalls.error_dispatch = error_dispatch;
  zek::g_upcalls.sysmidi_init = sysmidi_init;
  zek::g_upcalls.sysmidi_stop = sysmidi_stop;
  zek::g_upcalls.sysmidi_usingdriver = sysmidi_usingdriver;
  zek::g_upcalls.sysmidi_rcvpacket = sysmidi_rcvpacket;
  zek::g_upcalls.setclock_fdelay = setclock_fdelay;
  zek::g_upcalls.setclock_unset = setclock_unset;
  zek::g_upcalls.qti_extra_new = qti_extra_new;
  zek::g_upcalls.qti_extra_free = qti_extra_free;
  zek::g_upcalls.qtimage_open = qtimage_open;
  return true;
}();
}  // namespace
