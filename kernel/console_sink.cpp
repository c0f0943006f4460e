/* The headless console sink: every posted line goes to standard output,
   and to a capture hook that tests install. */
#include "kernel/console_sink.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

volatile char g_zek_mirrortoconsole;

namespace {
std::mutex g_capture_mutex;
zek_console_capture_fn g_capture;
void *g_capture_data;
}

extern "C" void zek_console_setcapture(zek_console_capture_fn fn, void *data) {
  std::lock_guard<std::mutex> lock(g_capture_mutex);
  g_capture = fn;
  g_capture_data = data;
}

extern "C" void object_poststring(t_object *obj, long kind, long flags, const char *text) {
  (void)flags;
  {
    std::lock_guard<std::mutex> lock(g_capture_mutex);
    if (g_capture) {
      g_capture(g_capture_data, obj, kind, text);
      return;
    }
  }
  const char *prefix = kind == 1 ? "error: " : kind == 2 ? "warning: " : kind == 3 ? "bug: " : "";
  std::string line = std::string(prefix) + text + "\n";
  ssize_t r = write(1, line.data(), line.size());
  (void)r;
}
