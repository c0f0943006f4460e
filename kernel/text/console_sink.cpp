/* The headless console sink.  Without a console window the host's console
   is standard output: each line is written there once, and mirroring
   never doubles it.  A capture hook (tests) receives the lines instead,
   and then mirroring writes them to standard output. */
#include "kernel/text/console_sink.h"
#include "kernel/objects/live_objects.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

volatile char g_zek_mirrortoconsole;

namespace {
std::mutex g_capture_mutex; /* guards the hook and serialises its calls */
zek_console_capture_fn g_capture;
void *g_capture_data;
/* the console window's sink, installed once at start-up where a display
   exists; read on every post, hence atomic */
std::atomic<zek_console_sink_fn> g_sink;
std::atomic<const t_zek_console_window *> g_window;

/* The console shows who posted: the name a box answers to "postname"
   (print's name), else its class name. */
std::string source_of(t_object *obj) {
  if (!obj || !object_valid(obj)) return "";
  t_symbol *name = nullptr;
  if (method fn = zgetfn(obj, gensym("postname"))) fn(obj, &name);
  if (!name || name == ps_nothing) name = object_classname(obj);
  return name && name != ps_nothing ? std::string(name->s_name) + ": " : "";
}

void write_stdout(t_object *obj, long kind, const char *text) {
  const char *prefix = kind == 1 ? "error: " : kind == 2 ? "warning: " : kind == 3 ? "bug: " : "";
  std::string line = source_of(obj) + prefix + text + "\n";
  /* one write per line keeps lines from two threads apart */
  ssize_t r = write(1, line.data(), line.size());
  (void)r;
}
}  // namespace

extern "C" void zek_console_setcapture(zek_console_capture_fn fn, void *data) {
  std::lock_guard<std::mutex> lock(g_capture_mutex);
  g_capture = fn;
  g_capture_data = data;
}

extern "C" void zek_console_setsink(zek_console_sink_fn fn) { g_sink.store(fn); }

extern "C" void zek_console_setwindow(const t_zek_console_window *window) { g_window.store(window); }

extern "C" void zek_console_show(void) {
  if (const t_zek_console_window *w = g_window.load()) w->show();
}

extern "C" void console_flush(void) {
  if (const t_zek_console_window *w = g_window.load()) w->flush();
}

extern "C" t_symbol *postrow_refname(t_object *obj) {
  if (!obj || !zek::live(obj) || !object_valid(obj)) return gensym("");
  t_symbol *name = nullptr;
  method fn = zgetfn(obj, gensym("postname"));
  if (fn) fn(obj, &name);
  if (name && name != gensym("")) return name;
  t_symbol *cls = object_classname(obj);
  return cls ? cls : gensym("");
}

extern "C" void zek_console_writeline(t_object *obj, long kind, const char *text) {
  write_stdout(obj, kind, text ? text : "");
}

/* A capture (tests) comes first; then the console window's sink, which
   mirrors by itself; else standard output, once. */
extern "C" void object_poststring(t_object *obj, long kind, long flags, const char *text) {
  if (!text) text = "";
  {
    std::lock_guard<std::mutex> lock(g_capture_mutex);
    if (g_capture) {
      g_capture(g_capture_data, obj, kind, text);
      if (!g_zek_mirrortoconsole) return;
      write_stdout(obj, kind, text);
      return;
    }
  }
  if (zek_console_sink_fn sink = g_sink.load()) {
    sink(obj, kind, flags, text);
    return;
  }
  write_stdout(obj, kind, text);
}
