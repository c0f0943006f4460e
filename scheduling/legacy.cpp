/* Classic support the scheduler owns: the untyped clock wrappers, the
   old integer time calls, and posting a symbol from any thread by
   deferring it to the main thread.  Any thread, as the calls they wrap. */
#include "zek/zek.h"

extern "C" void clock_xdelay(void *c, long ms) { clock_delay((t_clock *)c, ms); }
extern "C" void clock_xset(void *c, long time) { clock_set((t_clock *)c, time); }
extern "C" void clock_xunset(void *c) { clock_unset((t_clock *)c); }

extern "C" long gettime(void) {
  double t = 0;
  clock_getftime(&t);
  return (long)t;
}
extern "C" long getschedtime(void) { return gettime(); }
extern "C" long getexttime(void) { return 0; } /* nothing sets the external time */
extern "C" short clock_getextfmt(void) { return 0; }

static void post_sym_deferred(t_object *x, t_symbol *s, short, t_atom *) { object_post(x, "%s", s->s_name); }
static void error_sym_deferred(t_object *x, t_symbol *s, short, t_atom *) { object_error(x, "%s", s->s_name); }

extern "C" void error_sym(void *x, t_symbol *s) {
  if (!s) return;
  defer_medium(x, (method)error_sym_deferred, s, 0, nullptr);
}

extern "C" void post_sym(void *x, t_symbol *s) {
  if (!s) return;
  defer_medium(x, (method)post_sym_deferred, s, 0, nullptr);
}
