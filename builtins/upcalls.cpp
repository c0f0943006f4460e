/* The built-ins' entries in the lower layers' table of upcalls: the
   class-name table for the kernel's plug-in loading, the MIDI queue for
   the scheduler's rest.  Filled while the host library loads. */
#include "builtins/midi/sysmidi_internal.h"
#include "builtins/nametab.h"
#include "kernel/objects/upcalls.h"

namespace {
const bool s_filled = [] {
  zek::g_upcalls.nametab_filename_sized = nametab_filename_sized;
  zek::g_upcalls.midi_queue_used = sysmidi_queue_used;
  return true;
}();
}  // namespace
