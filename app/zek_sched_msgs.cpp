/* Scheduler, timing and overdrive messages of the zek object: thin
   stores into the scheduler's, the timer's and the redraw queue's
   settings, with the bounds below as the only checks.  The overdrive
   lock state is used from the main thread only. */
#include "app/preferences_private.h"
#include "app/zek_handlers.h"
#include "kernel/objects/obex_private.h"
#include "zek/zek_loadbang.h"
#include "zek/zek_systime.h"

unsigned char g_zek_lockpreempt = 0, g_zek_savepreempt = 0;

namespace {
t_symbol *S(const char *s) { return gensym(s); }

void set_overdrive(void *x, long v) { object_attr_setchar(x, S("overdrive"), (char)v); }
}  // namespace

void zek::reply_int(t_symbol *name, long v) {
  if (!name || !zek::valid(name->s_thing)) return;
  t_atom a;
  atom_setlong(&a, v);
  typedmess(name->s_thing, S("int"), 1, &a);
}

void zek::reply_float(t_symbol *name, double v) {
  if (!name || !zek::valid(name->s_thing)) return;
  t_atom a;
  atom_setfloat(&a, v);
  typedmess(name->s_thing, S("float"), 1, &a);
}

void zek::reply_list(t_symbol *name, long ac, t_atom *av) {
  if (!name || !zek::valid(name->s_thing)) return;
  typedmess(name->s_thing, S("list"), (short)ac, av);
}

extern "C" {

void zek_msg_set(t_zek *, double ms) { systimer_settime(ms); }

void zek_msg_goto(t_zek *, long month, long day, long year) {
  t_datetime d = {};
  d.datetime_year = year;
  d.datetime_month = month;
  d.datetime_day = day;
  post("%lx", (unsigned long)systime_datetoseconds(&d));
}

void zek_msg_interval(t_zek *, double ms) {
  if (ms >= 1 && ms <= 20) systimer_setinterval(ms);
}
void zek_msg_sendinterval(t_zek *, t_symbol *name) { zek::reply_float(name, systimer_getinterval()); }

void zek_msg_setsleep(t_zek *, long n) {
  if (n >= 0) g_zek_sleep = n;
}
void zek_msg_getsleep(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_sleep); }

void zek_msg_seteventinterval(t_zek *x, long ms) {
  if (ms > 0) object_attr_setlong(x, S("eventinterval"), ms);
}
void zek_msg_geteventinterval(t_zek *x, t_symbol *name) {
  zek::reply_int(name, object_attr_getlong(x, S("eventinterval")));
}

void zek_msg_setslop(t_zek *, double ms) {
  if (ms >= 1) sched_setslop(ms, nullptr);
}
void zek_msg_getslop(t_zek *, t_symbol *name) {
  double v = 0;
  sched_setslop(-1, &v);
  zek::reply_float(name, v);
}

void zek_msg_setpollthrottle(t_zek *, long n) {
  if (n > 0) sched_setpollthrottle(n, nullptr);
}
void zek_msg_getpollthrottle(t_zek *, t_symbol *name) {
  long v = 0;
  sched_setpollthrottle(-1, &v);
  zek::reply_int(name, v);
}
void zek_msg_setqueuethrottle(t_zek *, long n) {
  if (n > 0) sched_setqueuethrottle(n, nullptr);
}
void zek_msg_getqueuethrottle(t_zek *, t_symbol *name) {
  long v = 0;
  sched_setqueuethrottle(-1, &v);
  zek::reply_int(name, v);
}
void zek_msg_setsysqelemthrottle(t_zek *, long n) {
  if (n > 0) sysqelem_setthrottle(n, nullptr);
}
void zek_msg_getsysqelemthrottle(t_zek *, t_symbol *name) {
  long v = 0;
  sysqelem_setthrottle(-1, &v);
  zek::reply_int(name, v);
}

/* The message takes hertz; the value kept (and saved) is the interval. */
void zek_msg_refreshrate(t_zek *, double hz) {
  if (hz == 0) return;
  g_zek_flushrate = 1000.0 / hz;
  sysqelem_setflushinterval(g_zek_flushrate, nullptr);
}
void zek_msg_getrefreshrate(t_zek *, t_symbol *name) {
  zek::reply_float(name, g_zek_flushrate == 0 ? 0.f : (float)(1000.0 / g_zek_flushrate));
}

void zek_msg_enablerefresh(t_zek *, long flag) { g_zek_flush = (char)flag; }
void zek_msg_getenablerefresh(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_flush); }

void zek_msg_preempt(t_zek *x, long flag) { set_overdrive(x, (char)flag); }
void zek_msg_checkpreempt(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_wantpreempt); }

void zek_lockoverdrive(t_object *x, long on) {
  bool running = sched_overdrive_get() != 0;
  if (g_zek_lockpreempt == 0) g_zek_savepreempt = running ? 1 : 0;
  long v = on ? on : (running && g_zek_lockpreempt > 0 ? 1 : 0);
  if (g_zek_lockpreempt < 255) g_zek_lockpreempt++;
  set_overdrive(x, v);
}

/* An inner unlock only counts down: the outer lock still holds, so the
   state it chose stays until the outermost unlock restores the saved one.
   An unlock without a lock is ignored rather than wrapping the depth. */
void zek_unlockoverdrive(t_object *x, long) {
  if (g_zek_lockpreempt == 0) return;
  if (--g_zek_lockpreempt == 0) set_overdrive(x, g_zek_savepreempt);
}

void zek_msg_lockoverdrive(t_zek *x, long on) { zek_lockoverdrive((t_object *)x, on); }
void zek_msg_unlockoverdrive(t_zek *x, long flag) { zek_unlockoverdrive((t_object *)x, flag); }

void zek_msg_takedump(t_zek *) { sched_takedump(); }
void zek_msg_printqueue(t_zek *) { sched_printqueue(); }
void zek_msg_printthreads(t_zek *) {}

t_zek_err zek_msg_loadbangsuspend(t_zek *, t_symbol *, long, t_atom *, t_atom *rv) {
  if (rv) atom_setlong(rv, 0);
  loadbang_suspend();
  return 0;
}
t_zek_err zek_msg_loadbangresume(t_zek *, t_symbol *, long, t_atom *, t_atom *rv) {
  if (rv) atom_setlong(rv, 0);
  loadbang_resume();
  return 0;
}

/* accepted for old patches and preference files; they do nothing */
void zek_msg_int(t_zek *, long) {}
void zek_msg_stop(t_zek *, long) {}
void zek_msg_start(t_zek *) {}
void zek_msg_write(t_zek *, long) {}
void zek_msg_granularity(t_zek *, long) {}
void zek_msg_v2(t_zek *) {}

}  // extern "C"
