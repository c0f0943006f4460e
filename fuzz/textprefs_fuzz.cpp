/* Text preference files on any bytes: written into the preferences folder
   and read, each line evaluated as a message to its receiver (the zek
   object as a rule).  Nothing may crash or leak. */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_support.h"
#include "zek/zek_preferences.h"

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
    return preferences_path("", 1, &p) == 0 ? p : (short)0;
  }();
  if (home->dir.empty() || !prefs || size > 1 << 16) return 0;
  t_filehandle f = nullptr;
  if (path_createsysfile("fuzzprefs.txt", prefs, FILETYPE_TEXT, &f)) return 0;
  long n = (long)size;
  /* written first and cut at its end: a file cut to nothing and then
     written is flushed to the disk when closed, a wait of milliseconds */
  if (size) sysfile_write(f, &n, data);
  sysfile_seteof(f, (long)size);
  sysfile_close(f);
  textpreferences_read("fuzzprefs.txt", 0, 0);
  return 0;
}
