/* Classic support the files own: the default volume and the assistance
   strings read from a resource's string list.  Main thread. */
#include <cstdarg>
#include <cstdio>

#include "zek/zek.h"

extern "C" short defvolume(void) { return path_getdefault(); }

extern "C" void assist_string(short rsrc, long msg, long index, short firstin, short firstout,
                              char *dst, ...) {
  if (!dst) return;
  char fmt[256] = "";
  long n = index + (msg == 1 ? firstin : firstout);
  if (sysres_getstring(rsrc, (short)n, fmt) != 0) fmt[0] = 0;
  fmt[sizeof fmt - 1] = 0;
  va_list ap;
  va_start(ap, dst);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  vsnprintf(dst, ZEK_ASSIST_MAX, fmt, ap);
#pragma GCC diagnostic pop
  va_end(ap);
}
