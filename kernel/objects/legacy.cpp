/* Classic support layer: thin wrappers kept for classic classes and
   plug-ins, the per-thread lockout flag and the event serial numbers. */
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zek/zek.h"

/* Services of other modules, reached weakly until they exist. */
extern "C" {
}

namespace {
/* initial-exec, as the send state: every small allocation sets this twice,
   and a lookup call per access cost more than the rest of the setter */
__attribute__((tls_model("initial-exec"))) thread_local signed char t_lockout;
std::atomic<int32_t> s_evnum_main{0};
std::atomic<int32_t> s_evnum_other{100000};
short s_version = 1120;
volatile short s_noworrymove;
}  // namespace

extern "C" short lockout_set(short value) {
  signed char was = t_lockout;
  t_lockout = (signed char)(value & 0xFF);
  return (short)was;
}

extern "C" void wind_noworrymove(short value) { s_noworrymove = value; }
extern "C" short zekversion(void) { return s_version; }
extern "C" void zekversion_set(short version) { s_version = version; }

extern "C" void evnum_incr(void) {
  /* each counter is written by its own kind of thread only */
  if (systhread_ismainthread()) s_evnum_main.fetch_add(1, std::memory_order_relaxed);
  else s_evnum_other.fetch_add(1, std::memory_order_relaxed);
  if (ps_nothing) ps_nothing->s_thing = nullptr;
}

extern "C" long evnum_get(void) {
  return systhread_ismainthread() ? s_evnum_main.load(std::memory_order_relaxed)
                                  : s_evnum_other.load(std::memory_order_relaxed);
}

extern "C" void *newobject(void *classvar) {
  return classvar ? c_newobject((t_messlist *)classvar) : nullptr;
}

extern "C" void *newinstance(t_symbol *s, short argc, t_atom *argv) {
  t_symbol *creator = gensym("#N");
  if (!s || !creator->s_thing) return nullptr;
  return typedmess(creator->s_thing, s, argc, argv);
}

extern "C" void stdassist(void) {}
extern "C" void assist_text(void) {}
extern "C" void assist_sprintf(void) {}
extern "C" void SIOUXclrscr(void) {}
extern "C" void *callback_new(void) { return nullptr; }

extern "C" void exterror(const char *fmt, ...) {
  /* the legacy bullet mark, in UTF-8 */
  post("\xE2\x80\xA2 external object error:");
  char buf[2048];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  post("%s", buf);
}

extern "C" void c_notyet(void) { exterror("function not yet implemented"); }

