/* metro, qmetro and clocker: one class registered as "metro"; the name a
   box was made under (the loader's class-name table gives the other two)
   chooses the behaviour.  Ticks run where the scheduler runs clocks; a
   qmetro moves only its output to the main thread.  Each tick outputs
   first and then schedules the next, so what the output does (a stop, a
   new interval) applies from the next tick. */
#include <cstddef>
#include <cstring>

#include "plugins/common/ext_common.h"

namespace {

// Sends a bang, or for a clocker the elapsed time, at each interval. Start and stop requests
// arrive as messages or as the autostart callback, and set the "active" attribute, so
// metro_active_set decides whether the interval starts, restarts or stops. metro_start hands the
// interval to the scheduler, which calls metro_tick, and each tick schedules the following one
// while active is set. The left inlet controls running; the right one feeds new values to the
// interval.
struct t_metro {
  t_object ob;
  void *obex;
  t_outlet *out;
  void *proxy;
  int32_t inletnum;
  double starttime; /* scheduler time at the last start or "reset" */
  t_timeobject *autostarttime;
  t_timeobject *quantize;
  t_timeobject *interval;
  char active;
  char autostart;
  char clocker;
  char restartpending; /* a clocker's bang restarts even while running */
  t_symbol *creationname;
  t_symbol *clockname;
  t_qelem *qelem;
};

t_class *s_metro_class;
t_symbol *ps_active, *ps_autostarttime, *ps_interval, *ps_quantize, *ps_clocker, *ps_qmetro,
    *ps_defer;

// Has two callers: metro_tick directly, and the qelem when the tick was deferred. The clocker's
// time is read here rather than in the tick, so a deferred output reports the moment it goes out.
// With starttime 1000 and now at 1750, the outlet gets 750.
void metro_output(t_metro *x) {
  if (x->clocker) {
    double now = 0;
    t_object *sc = x->clockname ? x->clockname->s_thing : nullptr;
    setclock_getftime((t_setclock *)sc, &now);
    outlet_float(x->out, now - x->starttime);
  } else {
    outlet_bang(x->out);
  }
}

void metro_tick(t_metro *x, t_ptr_int defer) {
  if (defer) qelem_set(x->qelem);
  else metro_output(x);
  if (x->active) time_schedule(x->interval, x->quantize);
}

void metro_start(t_metro *x) {
  clock_getftime(&x->starttime);
  time_now(x->interval, x->quantize);
}

t_zek_err metro_active_set(t_metro *x, void *, long ac, t_atom *av) {
  if (!ac || !av) return 0;
  char v = atom_getfloat(av) != 0;
  // A metro or qmetro takes each set as a new start or stop, even when the state is unchanged. A
  // clocker takes only a change: sending 1 to a running one leaves its count going, while a bang
  // has set restartpending beforehand and so gets through to metro_start.
  if (!x->clocker || v != x->active || x->restartpending) {
    x->restartpending = 0;
    x->active = v;
    if (v) metro_start(x);
    else time_stop(x->interval);
  }
  return 0;
}

t_zek_err metro_autostart_set(t_metro *x, void *, long ac, t_atom *av) {
  if (!ac || !av) return 0;
  x->autostart = (char)atom_getlong(av);
  if (x->autostart) time_schedule(x->autostarttime, nullptr);
  else time_stop(x->autostarttime);
  return 0;
}

void metro_bang(t_metro *x) {
  if (proxy_getinlet(&x->ob) != 0) return;
  // Has to be set before the attribute, since the setter runs inside that call and reads it.
  if (x->clocker) x->restartpending = 1;
  object_attr_setchar(x, ps_active, 1);
}

/* the autostart position's callback: as bang, whatever inlet was last used */
void metro_autostart_tick(t_metro *x, t_ptr_int) {
  if (x->clocker) x->restartpending = 1;
  object_attr_setchar(x, ps_active, 1);
}

void metro_stop(t_metro *x) { object_attr_setchar(x, ps_active, 0); }

void metro_int(t_metro *x, t_atom_long n) {
  if (proxy_getinlet(&x->ob) == 0) {
    object_attr_setchar(x, ps_active, n != 0);
  } else {
    t_atom a;
    atom_setlong(&a, n);
    time_setvalue(x->interval, nullptr, 1, &a);
  }
}

void metro_float(t_metro *x, double f) {
  if (proxy_getinlet(&x->ob) == 0) {
    object_attr_setchar(x, ps_active, f != 0); /* NaN is not 0: it starts */
  } else {
    t_atom a;
    atom_setfloat(&a, f);
    time_setvalue(x->interval, nullptr, 1, &a);
  }
}

void metro_list(t_metro *x, t_symbol *, long ac, t_atom *av) {
  if (proxy_getinlet(&x->ob) != 0) time_setvalue(x->interval, nullptr, ac, av);
}

void metro_anything(t_metro *x, t_symbol *s, long ac, t_atom *av) {
  // Passes the leading word on along with the atoms, whereas a list has none to pass; in the left
  // inlet both are dropped.
  if (proxy_getinlet(&x->ob) != 0) time_setvalue(x->interval, s, ac, av);
}

// Moves only the point a clocker counts from; the ticks keep their schedule. After a reset at
// 1750, a tick at 2000 outputs 250.
void metro_reset(t_metro *x) { clock_getftime(&x->starttime); }

void metro_clock(t_metro *x, t_symbol *name) {
  x->clockname = name;
  time_setclock(x->interval, name);
}

void *metro_canschedule(t_metro *x, t_symbol *name) {
  // Only the autostart time can get a yes, and only while autostart is on; other names get 0. The
  // flag travels as an integer inside the pointer.
  return (void *)(t_ptr_int)(name == ps_autostarttime ? x->autostart : 0);
}

// The autostart time is scheduled again only if autostart is on; a change to another time object
// reschedules the interval, provided the box is running.
void metro_reschedule(t_metro *x, t_timeobject *tv) {
  if (tv == x->autostarttime) {
    if (x->autostart) time_schedule(x->autostarttime, nullptr);
  } else if (x->active) {
    time_schedule(x->interval, x->quantize);
  }
}

void metro_helpname(t_metro *x, char *dst) {
  if (dst) strncpy_zero(dst, x->creationname->s_name, 256);
}

void metro_assist(t_metro *, void *, long kind, long index, char *dst) {
  if (!dst) return;
  const char *text = kind == 1 ? (index == 0 ? "Start/Stop Metronome" : "Set Metronome Time Interval")
                               : "Output Ticks of Metronome";
  strncpy_zero(dst, text, 512);
}

void metro_inletinfo(t_metro *, void *, long index, char *cold) {
  if (index == 1 && cold) *cold = 1;
}

void *metro_new(t_symbol *s, long ac, t_atom *av) {
  t_class *c = class_findbyname(gensym("box"), s);
  t_metro *x = c ? (t_metro *)object_alloc(c) : nullptr;
  if (!x) return nullptr;
  x->proxy = proxy_new(x, 1, &x->inletnum);
  x->qelem = qelem_new(x, (method)metro_output);
  x->clocker = s == ps_clocker;
  x->out = outlet_new(x, x->clocker ? "float" : "bang");
  x->restartpending = 0;
  x->interval = time_new(&x->ob, ps_interval, (method)metro_tick, 16432);
  x->quantize = time_new(&x->ob, ps_quantize, nullptr, 2);
  x->autostarttime = time_new(&x->ob, ps_autostarttime, (method)metro_autostart_tick, 1171);
  t_atom a;
  atom_setfloat(&a, 5.0);
  time_setvalue(x->interval, nullptr, 1, &a);
  atom_setfloat(&a, 0);
  time_setvalue(x->quantize, nullptr, 1, &a);
  time_setvalue(x->autostarttime, nullptr, 1, &a);
  if (s == ps_qmetro) object_attr_setlong(x, ps_defer, 1);
  // These must be cleared before attr_args_process: a typed "active" or "autostart" argument runs
  // its setter there, and clearing later would wipe the state while the interval stays scheduled.
  x->active = 0;
  x->autostart = 0;
  x->creationname = s;
  x->clockname = gensym("");
  /* "500 ms": only the number counts, in the interval's own unit */
  if (attr_args_offset((short)ac, av) > 0) time_setvalue(x->interval, nullptr, 1, av);
  // Comes last, since the setters it runs use the time objects, clocker and restartpending set up
  // above.
  attr_args_process(x, (short)ac, av);
  return x;
}

void metro_free(t_metro *x) {
  // Both callbacks are stopped before their time objects go, so that none fires into a box being
  // freed; the qelem goes last because metro_tick sets it.
  time_stop(x->interval);
  time_stop(x->autostarttime);
  if (x->interval) object_free(x->interval);
  if (x->autostarttime) object_free(x->autostarttime);
  if (x->quantize) object_free(x->quantize);
  if (x->proxy) object_free(x->proxy);
  if (x->qelem) qelem_free(x->qelem);
}

void add_char_attr(t_class *c, const char *name, const char *label, method set, long offset) {
  class_addattr(c, attr_offset_new(name, gensym("char"), 0, nullptr, set, offset));
  attr_addfilter_clip(class_attr_get(c, gensym(name)), 0, 1, 1, 1);
  class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "onoff");
  class_attr_addattr_format(c, name, "label", gensym("symbol"), 0, "s", gensym(label));
}

// Finds the message in the class's own "methods" table and adds the attribute to its entry. A name
// not found is passed over silently, so this must run after class_addmethod has added the message.
void method_attr(t_class *c, const char *name, const char *attr, const char *type,
                 const char *value) {
  t_hashtab *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
  t_object *m = nullptr;
  if (methods && hashtab_lookup(methods, gensym(name), &m) == 0 && m)
    object_addattr_parse(m, attr, gensym(type), 0, value);
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  // The symbols come first: metro_new compares the creation name with ps_clocker and ps_qmetro by
  // pointer, and the message handlers reach "active" through ps_active, so they must be filled in
  // before a box is made.
  ps_active = gensym("active");
  ps_autostarttime = gensym("autostarttime");
  ps_interval = gensym("interval");
  ps_quantize = gensym("quantize");
  ps_clocker = gensym("clocker");
  ps_qmetro = gensym("qmetro");
  ps_defer = gensym("defer");
  t_class *c = class_new("metro", (method)metro_new, (method)metro_free, (long)sizeof(t_metro),
                         nullptr, ATOM_VARIABLE, 0);
  class_obexoffset_set(c, (long)offsetof(t_metro, obex));
  class_addmethod(c, (method)metro_bang, "bang", 0);
  class_addmethod(c, (method)metro_stop, "stop", 0);
  class_addmethod(c, (method)metro_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)metro_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)metro_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)metro_anything, "anything", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)metro_reset, "reset", 0);
  class_addmethod(c, (method)metro_clock, "clock", ATOM_SYMBOL_DEFAULT, 0);
  class_addmethod(c, (method)metro_canschedule, "canschedule", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)metro_reschedule, "reschedule", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)metro_helpname, "helpname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)metro_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)metro_inletinfo, "inletinfo", ATOM_UNTYPED, 0);
  add_char_attr(c, "active", "Active", (method)metro_active_set, (long)offsetof(t_metro, active));
  add_char_attr(c, "autostart", "Autostart", (method)metro_autostart_set,
                (long)offsetof(t_metro, autostart));
  class_time_addattr(c, "interval", "Interval", 312);
  class_time_addattr(c, "quantize", "Quantization", 2);
  class_time_addattr(c, "autostarttime", "Autostart Time", 16515);
  method_attr(c, "bang", "inlet", "long", "1");
  method_attr(c, "stop", "inlet", "long", "1");
  method_attr(c, "anything", "inlet", "long", "2");
  method_attr(c, "reset", "undocumentedfor", "symbol", "metro");
  class_register(gensym("box"), c);
  s_metro_class = c;
  return 0;
}
