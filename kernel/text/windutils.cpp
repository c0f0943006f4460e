/* Alerts: the modal questions and the plain alert.  Modal alerts run on
   the main thread; a plain alert asked for anywhere else (another thread,
   the timer thread's scheduler run, interrupt level) is deferred to it,
   one at a time.  A provider shows them; the headless one posts. */
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "zek/zek.h"
#include "kernel/objects/upcalls.h"

namespace {

enum { ADVISE_TEXT = 255, OUCH_TEXT = 256 };

/* Without a window system nobody can answer: the text is posted as an
   error line and the default button is taken. */
short headless_provider(const t_zek_alert *alert) {
  if (alert->message) error("%s", alert->message);
  return 1;
}

std::atomic<zek_alert_provider> g_provider{headless_provider};
bool g_nocancel; /* main thread */

/* The one pending deferred alert; empty when none. */
std::mutex g_pending_mutex;
char g_pending[OUCH_TEXT];

short show(const t_zek_alert &alert) {
  zek_alert_provider p = g_provider.load();
  return p ? p(&alert) : 0;
}

/* The question alerts keep the cancel key from stopping the scheduler
   while they are up. */
short run_question(const t_zek_alert &alert) {
  short old = zek::up::sched_ignorecancel(1);
  short r = show(alert);
  zek::up::sched_ignorecancel(old);
  return r;
}

bool must_defer() {
  if (!systhread_ismainthread()) return true;
  return zek::up::isr();
}

void show_plain(const char *text) { advise_explain(text, "", "OK", nullptr, nullptr); }

void show_pending(t_object *owner, t_symbol *s, short argc, t_atom *argv) {
  (void)owner, (void)s, (void)argc, (void)argv;
  char text[OUCH_TEXT];
  {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    std::memcpy(text, g_pending, sizeof text);
  }
  show_plain(text);
  std::lock_guard<std::mutex> lock(g_pending_mutex);
  g_pending[0] = 0;
}

}  // namespace

extern "C" zek_alert_provider zek_alert_setprovider(zek_alert_provider p) {
  return g_provider.exchange(p ? p : headless_provider);
}

extern "C" void wind_nocancel(void) { g_nocancel = true; }
extern "C" void zek_alert_clearnocancel(void) { g_nocancel = false; }

extern "C" short advise(const char *fmt, ...) {
  char text[ADVISE_TEXT + 1];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt ? fmt : "", ap);
  va_end(ap);
  t_zek_alert alert = {};
  alert.message = text;
  alert.button1 = "Yes";
  alert.button2 = "No";
  if (!g_nocancel) {
    alert.button3 = "Cancel";
    alert.cancel_result = 3;
  }
  g_nocancel = false;
  return run_question(alert);
}

extern "C" short wind_advise(t_object *w, const char *fmt, ...) {
  char text[ADVISE_TEXT + 1];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt ? fmt : "", ap);
  va_end(ap);
  t_zek_alert alert = {};
  alert.message = text;
  alert.button1 = "Save";
  alert.button2 = "Don't Save";
  alert.button3 = "Cancel";
  alert.cancel_result = 3;
  if (w) alert.window = (t_object *)object_method(w, gensym("getsyswind"));
  return alert.window ? show(alert) : run_question(alert);
}

extern "C" short advise_explain(const char *msg, const char *explanation, const char *ok,
                                const char *cancel, const char *other) {
  if (!msg) return 0;
  t_zek_alert alert = {};
  alert.message = msg;
  alert.explanation = explanation;
  alert.button1 = ok && *ok ? ok : "";
  alert.button2 = cancel; /* null: no cancel button; empty: the default title */
  alert.button3 = other && *other ? other : nullptr;
  alert.cancel_result = cancel ? 2 : 0;
  return show(alert);
}

extern "C" void ouchstring(const char *fmt, ...) {
  char text[OUCH_TEXT];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt ? fmt : "", ap);
  va_end(ap);
  if (!must_defer()) {
    show_plain(text);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_pending_mutex);
    if (g_pending[0]) return; /* one pending alert at a time; later ones are dropped */
    std::memcpy(g_pending, text, sizeof text);
    if (!g_pending[0]) return;
  }
  zek::up::defer(nullptr, (method)(void (*)(void))show_pending, nullptr, 0, nullptr);
}

extern "C" void memouch(void) { ouchstring("%s", "Out of memory"); }

extern "C" void readerror(const char *name) { error("%s: read failed", name ? name : ""); }
