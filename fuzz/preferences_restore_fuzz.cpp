/* Start-up preference files on any bytes: the preferences file is written
   into the preferences folder and restored into the zek object as the
   program starts (values of any kind and count, unknown keys, files set
   aside when unreadable), then written back as it quits.  The zek object
   is given its own values again after each input, and the calls its
   font setters defer are run, as the event loop runs them.  No crash, no
   leak, no read outside the input. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/zek_object.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_support.h"
#include "zek/zek_preferences.h"
#include "zek/zek_sched.h"

namespace {
const char PREFS_FILE[] = "zekpreferences.zekpref";
const char BASELINE[] = "fuzz-baseline.zekpref";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder *home = [] {
    static ZekFuzzFolder f;
    /* the preferences folder lives under the configuration home */
    setenv("XDG_CONFIG_HOME", f.dir.c_str(), 1);
    zek_fuzz_ready();
    return &f;
  }();
  static short prefs = [] {
    short p = 0;
    if (preferences_path("", 1, &p) || !zek_object()) return (short)0;
    /* the zek object's values before any input, to go back to */
    if (preferences_savefile((t_object *)zek_object(), gensym("preferences"), BASELINE, p, 1)) return (short)0;
    return p;
  }();
  if (home->dir.empty() || !prefs || size > 1 << 16) return 0;
  t_filehandle f = nullptr;
  if (path_createsysfile(PREFS_FILE, prefs, FILETYPE_JSON, &f)) return 0;
  long n = (long)size;
  if (size) sysfile_write(f, &n, data);
  sysfile_seteof(f, (long)size);
  sysfile_close(f);
  preferences_startup();
  preferences_shutdown();

  t_dictionary *file = nullptr, *sub = nullptr;
  if (preferences_restore((t_object *)zek_object(), BASELINE, gensym("preferences"), prefs, &file, &sub) == 0)
    object_free(file);
  /* A font name queues a repaint of every window on the low-priority
     queue; nothing else runs that queue here, and the calls left on it
     looked to the leak check like blocks kept by each input.  Each pass
     runs no more than the queue throttle, which an input may set low. */
  for (int k = 0; k < 16; ++k) sched_dequeue();
  /* the file written back, and those set aside (while one stays aside,
     the next unreadable file takes the next name) */
  path_deletefile(PREFS_FILE, prefs);
  for (int k = 1; k < 100; ++k) {
    std::string aside = std::string(PREFS_FILE) + ".bad" + (k > 1 ? std::to_string(k) : std::string());
    if (path_deletefile(aside.c_str(), prefs)) break;
  }
  return 0;
}

ZEK_FUZZ_START_EARLY
