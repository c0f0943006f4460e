/* Time values: an object's attribute holding a time in any unit, with its
   scheduling on a transport (tempo-relative units) or on a clock through
   a setclock (fixed units), quantising and rate limiting.  The values of
   one owner hang off its interface, stored under "time". */
#include "kernel/objects/method_cast.h"
#include "kernel/objects/upcalls.h"
#include "scheduling/itm_internal.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

#include "scheduling/itm_pending.h"

struct _time {
  t_object ob;
  void *obex;
  double ticks;
  double ms;
  double lookahead;          /* the negated "lookahead" */
  t_symbol *unit;
  t_symbol *name;            /* the owner's attribute */
  // TIME_FLAGS_FIXED and TIME_FLAGS_BBUSOURCE change with each accepted value, as they follow the
  // unit and form it was given in; the code here leaves the other bits as time_new got them.
  uint32_t flags;
  t_object *owner;
  t_clock *clock;            /* fixed units */
  t_itmclock *itmclock;      /* tempo-relative units */
  method tickfn;             /* tickfn(owner, defer) */
  t_symbol *eventlist;
  t_symbol *msattr;          /* the owner's attribute mirroring ms, or null */
  double nextdue;            /* rate limiting: ms for fixed units, else ticks */
  // The grid of the latest tempo-relative time_schedule_limit, or null. time_tick reads it again
  // to work out the next interval, so the object has to outlive the wait.
  t_timeobject *limitquantize;
  char defer;
  // Set while the value is attached to its interface's transport, so that it attaches once and
  // detaches only if attached.
  char listening;
  // A rate-limited call is waiting on a clock; until it has run, further calls to
  // time_schedule_limit are dropped.
  char pending;
  // The bars, beats and units as last given. They are kept beside ticks because a new time
  // signature changes how many ticks they make; see time_recompute_bbu.
  long bars, beats, units;
  t_symbol *setclock;        /* its bound object is the setclock; empty: none */
};

namespace {
/* Kept in the owner's extension table under "time". */
struct itm_interface {
  t_object ob;
  void *obex;
  // Finds values by attribute name but does not own them: interface_free deletes the map alone,
  // and time_free takes a value's own entry out.
  std::map<t_symbol *, t_timeobject *> *values;
  t_itm *transport;          /* referenced while held */
};

t_class *g_time_class;
t_class *g_interface_class;

t_symbol *sym_time() { return gensym("time"); }

itm_interface *interface_of(t_object *owner) {
  t_object *v = nullptr;
  if (!owner || object_obex_lookup(owner, sym_time(), &v) != 0 || !object_valid(v)) return nullptr;
  return (itm_interface *)v;
}

itm_interface *interface_new(t_object *owner, t_symbol *transportname) {
  itm_interface *x = (itm_interface *)object_alloc(g_interface_class);
  if (!x) return nullptr;
  x->values = new std::map<t_symbol *, t_timeobject *>();
  x->transport = itm_getfromarg(owner, transportname);
  itm_reference(x->transport);
  object_obex_store(owner, sym_time(), (t_object *)x);
  return x;
}

void interface_free(itm_interface *x) {
  delete x->values;
  x->values = nullptr;
  if (x->transport) itm_dereference(x->transport);
  x->transport = nullptr;
}

// An owner without an interface falls back to the global transport. time_getitm differs here: it
// returns null in that case.
t_itm *transport_of(t_timeobject *tv) {
  itm_interface *i = interface_of(tv->owner);
  return i ? i->transport : itm_getglobal();
}

bool fixed(t_timeobject *tv) { return (tv->flags & TIME_FLAGS_FIXED) != 0; }

// The symbol's binding is looked up at each call, so an object bound to the name later is picked
// up the next time the value is scheduled.
t_object *setclock_of(t_timeobject *tv) {
  return tv->setclock && tv->setclock != ps_nothing ? tv->setclock->s_thing : nullptr;
}

/* Without a setclock a value's clock runs on the system scheduler. */
void tv_clock_delay(t_timeobject *tv, double ms) {
  if (!zek::up::setclock_fdelay((t_setclock *)setclock_of(tv), tv->clock, ms)) clock_fdelay(tv->clock, ms);
}
void tv_clock_stop(t_timeobject *tv) {
  if (!zek::up::setclock_unset((t_setclock *)setclock_of(tv), tv->clock) && tv->clock) clock_unset(tv->clock);
}

double now_ms() {
  double now = 0;
  clock_getftime(&now);
  return now;
}

// pending is cleared after the callback, not before it. When a delayed call runs, a
// time_schedule_limit made from inside the owner's callback therefore still finds pending set and
// returns at once.
void call_owner(t_timeobject *tv) {
  if (tv->tickfn) tv->tickfn(tv->owner, (t_ptr_int)tv->defer);
  tv->pending = 0;
}

void update_msattr(t_timeobject *tv) {
  if (tv->msattr) object_attr_setfloat(tv->owner, tv->msattr, (float)time_getms(tv));
}

// With TIME_FLAGS_CHECKSCHEDULE the owner has a veto: its "canschedule" method gets the
// attribute's name, and a zero result leaves the value unscheduled.
void mayschedule(t_timeobject *tv, t_timeobject *q) {
  if (tv->flags & TIME_FLAGS_CHECKSCHEDULE) {
    if (!object_method(tv->owner, gensym("canschedule"), tv->name)) return;
  }
  time_schedule(tv, q);
}

t_symbol *attr_name(void *attr) {
  return attr ? ((t_attr *)attr)->name : nullptr;
}

/* The time value a companion attribute serves, by its "timeobj". */
t_timeobject *companion_value(t_object *owner, void *attr) {
  itm_interface *i = interface_of(owner);
  if (!i) return nullptr;
  t_symbol *name = object_attr_getsym(attr, gensym("timeobj"));
  auto found = i->values->find(name);
  return found == i->values->end() ? nullptr : found->second;
}

// Readies the output of a getter for one atom. An array passed in with a nonzero count is reused;
// otherwise one is allocated. If that fails, the count becomes 0 and the getter returns -4 without
// touching the array.
t_zek_err one_atom(long *ac, t_atom **av) {
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptrclear((long)sizeof(t_atom));
    if (!*av) {
      *ac = 0;
      return -4;
    }
  }
  *ac = 1;
  return 0;
}

t_zek_err time_attr_getvalue(t_object *owner, void *attr, long *ac, t_atom **av) {
  t_timeobject *tv = time_getnamed(owner, attr_name(attr));
  if (!tv) {
    *ac = 0;
    return -1;
  }
  itm_format(transport_of(tv), tv->ms, tv->ticks, tv->flags, tv->unit, ac, av);
  return 0;
}

t_zek_err time_attr_setvalue(t_object *owner, void *attr, long ac, t_atom *av) {
  t_timeobject *tv = time_getnamed(owner, attr_name(attr));
  if (!tv) return -1;
  time_setvalue(tv, nullptr, ac, av);
  return 0;
}

// The sign is turned on the way in and again on the way out: setting 50 stores -50, and reading
// gives 50 back. Without a matching value the getter answers 0.
t_zek_err lookahead_get(t_object *owner, void *attr, long *ac, t_atom **av) {
  if (t_zek_err e = one_atom(ac, av)) return e;
  t_timeobject *tv = companion_value(owner, attr);
  atom_setfloat(*av, tv ? -tv->lookahead : 0.0);
  return 0;
}
t_zek_err lookahead_set(t_object *owner, void *attr, long ac, t_atom *av) {
  t_timeobject *tv = companion_value(owner, attr);
  if (tv && ac && av) tv->lookahead = -atom_getfloat(av);
  return 0;
}
t_zek_err defer_get(t_object *owner, void *attr, long *ac, t_atom **av) {
  if (t_zek_err e = one_atom(ac, av)) return e;
  t_timeobject *tv = companion_value(owner, attr);
  atom_setlong(*av, tv ? tv->defer : 0);
  return 0;
}
t_zek_err defer_set(t_object *owner, void *attr, long ac, t_atom *av) {
  t_timeobject *tv = companion_value(owner, attr);
  if (tv && ac && av) tv->defer = (char)atom_getlong(av);
  return 0;
}
t_zek_err eventlist_get(t_object *owner, void *attr, long *ac, t_atom **av) {
  if (t_zek_err e = one_atom(ac, av)) return e;
  t_timeobject *tv = companion_value(owner, attr);
  atom_setsym(*av, tv && tv->eventlist ? tv->eventlist : ps_nothing);
  return 0;
}
t_zek_err eventlist_set(t_object *owner, void *attr, long ac, t_atom *av) {
  t_timeobject *tv = companion_value(owner, attr);
  if (tv && ac && av) tv->eventlist = atom_getsym(av);
  return 0;
}

t_zek_err transport_get(t_object *owner, void *, long *ac, t_atom **av) {
  if (t_zek_err e = one_atom(ac, av)) return e;
  itm_interface *i = interface_of(owner);
  t_symbol *name = ps_nothing;
  if (i && i->transport)
    name = i->transport == itm_getglobal() ? gensym("<default>") : itm_getname(i->transport);
  atom_setsym(*av, name);
  return 0;
}

// Moves the owner to another transport. Without an interface, making one with the given name is
// enough, as there are no values to move yet.
t_zek_err transport_set(t_object *owner, void *, long ac, t_atom *av) {
  t_symbol *name = ac && av ? atom_getsym(av) : ps_nothing;
  itm_interface *i = interface_of(owner);
  if (!i) {
    interface_new(owner, name);
    return 0;
  }
  t_itm *t = itm_getfromarg(owner, name);
  // The new transport is referenced before the old one is let go. If both are the same, the extra
  // reference is given back and nothing is re-planned.
  itm_reference(t);
  t_itm *old = i->transport;
  if (t == old) {
    itm_dereference(t);
    return 0;
  }
  /* the values move over with the interface, and the owner re-plans */
  std::vector<t_timeobject *> values;
  // The pointers are copied out first, because the "reschedule" call below runs the owner's code,
  // which may add values and so change the map during the walk.
  for (auto &e : *i->values) values.push_back(e.second);
  for (t_timeobject *tv : values)
    if (tv->itmclock) itmclock_unset(tv->itmclock);
  // The switch comes after every tempo-relative clock is unset and before any "reschedule", since
  // transport_of reads this field and the owner's new plans must land on the new transport.
  i->transport = t;
  for (t_timeobject *tv : values) {
    if (tv->listening) {
      if (old) object_detach_byptr(tv, old);
      object_attach_byptr(tv, t);
    }
    object_method(owner, gensym("reschedule"), tv);
  }
  // Dropped last: the loop above still needs the old transport to detach the listening values from
  // it.
  if (old) itm_dereference(old);
  return 0;
}

// Two messages matter. A tempo change on the value's own transport alters how long its ticks last,
// so the mirrored ms attribute is refreshed. A new time signature alters how many ticks a
// bars.beats.units value makes, so those are worked out again.
void *time_notify(t_timeobject *tv, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == gensym("attr_modified")) {
    if (sender == transport_of(tv) && attr_name(data) == gensym("tempo")) update_msattr(tv);
  } else if (msg == gensym("timesigchanged")) {
    time_recompute_bbu(tv);
  }
  return nullptr;
}

void time_free(t_timeobject *tv) {
  itm_interface *i = interface_of(tv->owner);
  if (i) {
    auto found = i->values->find(tv->name);
    // The entry goes only if it still points at this value. time_new replaces the entry when a
    // name is used twice, and freeing the earlier value must not remove the later one.
    if (found != i->values->end() && found->second == tv) i->values->erase(found);
  }
  // Detaching needs the transport held by the interface; if the owner's interface is already gone,
  // this step is skipped.
  if (tv->listening && i && i->transport) object_detach_byptr(tv, i->transport);
  tv->listening = 0;
  if (tv->clock) object_free(tv->clock);
  if (tv->itmclock) object_free(tv->itmclock);
  tv->clock = nullptr;
  tv->itmclock = nullptr;
}

void add_meta_sym(t_class *c, const char *attr, const char *meta, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  class_attr_addattr_atoms(c, attr, meta, gensym("symbol"), 0, 1, &a);
}

// Adds an attribute that serves a time attribute. The name of the time attribute is stored in
// "timeobj", and companion_value reads it back to find the value in the owner's map; without it
// the getters would answer their defaults and the setters would do nothing.
void add_companion(t_class *c, const char *name, const char *type, const char *label,
                   method get, method set, const char *timeattr) {
  class_addattr(c, attribute_new(name, gensym(type), 0, get, set));
  add_meta_sym(c, name, "label", gensym(label));
  add_meta_sym(c, name, "timeobj", gensym(timeattr));
}
}  // namespace

void time_initclass_internal() {
  // Both classes are built once, however many callers arrive and from whatever thread; a second
  // caller waits until the class pointers are set.
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("time", nullptr, as_method(time_free), (long)sizeof(t_timeobject),
                           nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_timeobject, obex));
    class_addmethod(c, as_method(time_notify), "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    g_time_class = c;
    c = class_new("itm_interface", nullptr, as_method(interface_free),
                  (long)sizeof(itm_interface), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(itm_interface, obex));
    class_register(gensym("nobox"), c);
    g_interface_class = c;
  });
}

extern "C" void time_initclass(void) { time_initclass_internal(); }

extern "C" void class_time_addattr(struct mclass *c, const char *attrname, const char *attrlabel,
                                   long flags) {
  if (!c || !attrname) return;
  itm_initclass();
  class_addattr(c, attribute_new(attrname, gensym("atom"), 0,
                                            as_method(time_attr_getvalue),
                                            as_method(time_attr_setvalue)));
  add_meta_sym(c, attrname, "style", gensym("time"));
  if (attrlabel) add_meta_sym(c, attrname, "label", gensym(attrlabel));
  static const char *kTempo[] = {"ticks", "bars.beats.units", "notevalues"};
  static const char *kFixed[] = {"ms", "hh:mm:ss", "hz", "samples"};
  static const char *kAll[] = {"ms", "hh:mm:ss", "ticks", "bars.beats.units", "notevalues",
                               "hz", "samples"};
  const char **names = kAll;
  long n = 7;
  // TIME_FLAGS_TICKSONLY wins if both restricting flags are given. The counts must match the
  // arrays above, and av below has room for the longest list, 7 names.
  if (flags & TIME_FLAGS_TICKSONLY) names = kTempo, n = 3;
  else if (flags & TIME_FLAGS_FIXEDONLY) names = kFixed, n = 4;
  t_atom av[7];
  for (long k = 0; k < n; k++) atom_setsym(av + k, gensym(names[k]));
  class_attr_addattr_atoms(c, attrname, "units", gensym("symbol"), 0, n, av);

  if (flags & TIME_FLAGS_LOOKAHEAD) {
    add_companion(c, "lookahead", "float64", "Lookahead", as_method(lookahead_get),
                  as_method(lookahead_set), attrname);
    t_atom one;
    atom_setlong(&one, 1);
    class_attr_addattr_atoms(c, "lookahead", "invisible", gensym("long"), 0, 1, &one);
  }
  if (flags & TIME_FLAGS_TICKCALLBACK) {
    add_companion(c, "defer", "float64", "Defer", as_method(defer_get), as_method(defer_set),
                  attrname);
    add_meta_sym(c, "defer", "style", gensym("onoff"));
  }
  if (flags & TIME_FLAGS_TRANSPORT)
    add_companion(c, "transport", "symbol", "Transport", as_method(transport_get),
                  as_method(transport_set), attrname);
  if (flags & TIME_FLAGS_EVENTLIST)
    add_companion(c, "eventlist", "symbol", "Event List", as_method(eventlist_get),
                  as_method(eventlist_set), attrname);
}

// Creates a value, enters it in the owner's interface and, with TIME_FLAGS_USECLOCK, gives it both
// kinds of clock. The interface is made on first use with an empty transport name. Null comes back
// for a missing owner or name, or if an allocation fails.
extern "C" t_timeobject *time_new(t_object *owner, t_symbol *attrname, method tick, long flags) {
  if (!owner || !attrname) return nullptr;
  itm_initclass();
  itm_interface *i = interface_of(owner);
  if (!i) i = interface_new(owner, ps_nothing);
  if (!i) return nullptr;
  t_timeobject *tv = (t_timeobject *)object_alloc(g_time_class);
  if (!tv) return nullptr;
  (*i->values)[attrname] = tv;
  if (t_scheduler *s = scheduler_fromobject(owner))
    object_obex_storeflags(tv, gensym("#S"), (t_object *)s, OBJ_FLAG_REF);
  tv->ticks = tv->ms = tv->lookahead = 0;
  tv->flags = (uint32_t)flags;
  tv->unit = gensym(flags & TIME_FLAGS_TICKSONLY ? "ticks" : "ms");
  // The fixed flag is derived from the starting unit, whatever the caller passed in flags.
  // time_schedule and the others choose between ms and ticks by this bit alone.
  if (itm_isunitfixed(tv->unit)) tv->flags |= TIME_FLAGS_FIXED;
  else tv->flags &= ~(uint32_t)TIME_FLAGS_FIXED;
  tv->name = attrname;
  tv->owner = owner;
  tv->tickfn = tick;
  tv->eventlist = ps_nothing;
  tv->msattr = nullptr;
  tv->nextdue = 0;
  tv->limitquantize = nullptr;
  tv->defer = tv->listening = tv->pending = 0;
  tv->bars = tv->beats = tv->units = 0;
  tv->setclock = ps_nothing;
  tv->clock = nullptr;
  tv->itmclock = nullptr;
  if (flags & TIME_FLAGS_USECLOCK) {
    // With TIME_FLAGS_TICKCALLBACK the clocks call time_tick on the value, which passes owner and
    // defer on to tick. Without it they call tick directly on the owner, and time_tick's
    // bookkeeping of pending and nextdue does not take place.
    bool viatick = flags & TIME_FLAGS_TICKCALLBACK;
    void *cowner = viatick ? (void *)tv : (void *)owner;
    method fn = viatick ? as_method(time_tick) : tick;
    // Both clocks are made at once, whatever the unit, because a later time_setvalue can switch
    // between fixed and tempo-relative units.
    tv->clock = clock_new(cowner, fn);
    tv->itmclock = itmclock_new((t_object *)cowner, (t_object *)tv, fn, nullptr,
                                (flags & TIME_FLAGS_PERMANENT) ? 1 : 0);
  }
  return tv;
}

extern "C" t_timeobject *time_getnamed(t_object *owner, t_symbol *attrname) {
  itm_interface *i = interface_of(owner);
  if (!i || !attrname) return nullptr;
  auto found = i->values->find(attrname);
  return found == i->values->end() ? nullptr : found->second;
}

// Parses a new value, which may arrive as a message whose selector is part of it: any symbol other
// than "list" is put in front of the arguments.
extern "C" void time_setvalue(t_timeobject *tv, t_symbol *s, long argc, const t_atom *argv) {
  if (!tv) return;
  std::vector<t_atom> atoms;
  if (s && s != gensym("list")) {
    t_atom first;
    atom_setsym(&first, s);
    atoms.push_back(first);
  }
  for (long k = 0; k < argc && argv; k++) atoms.push_back(argv[k]);
  // Parsing works on copies that start from the present value, so input that is refused leaves the
  // value, its flags and its schedule as they were.
  long bbu[3] = {tv->bars, tv->beats, tv->units};
  char bbugiven = 0;
  double ticks = tv->ticks, ms = tv->ms;
  t_symbol *unit = tv->unit;
  if (itm_parse(transport_of(tv), (long)atoms.size(), atoms.data(), tv->flags, &ticks, &ms, &unit,
                bbu, &bbugiven) != 0)
    return;
  tv->ticks = ticks;
  tv->ms = ms;
  tv->unit = unit;
  if (itm_isunitfixed(unit)) tv->flags |= TIME_FLAGS_FIXED;
  else tv->flags &= ~(uint32_t)TIME_FLAGS_FIXED;
  if (bbugiven) {
    tv->flags |= TIME_FLAGS_BBUSOURCE;
    tv->bars = bbu[0];
    tv->beats = bbu[1];
    tv->units = bbu[2];
  } else {
    tv->flags &= ~(uint32_t)TIME_FLAGS_BBUSOURCE;
  }
  // Only permanent values are rescheduled by a change, and only after the fixed flag and the new
  // numbers are stored, since time_schedule picks its clock and delay from them.
  if (tv->flags & TIME_FLAGS_PERMANENT) mayschedule(tv, nullptr);
  update_msattr(tv);
}

extern "C" double time_getms(t_timeobject *tv) {
  if (!tv) return 0;
  // Ticks are converted at each call, not taken from the stored ms, so the result follows the
  // transport's tempo.
  return fixed(tv) ? tv->ms : itm_tickstoms(transport_of(tv), tv->ticks);
}

extern "C" double time_getticks(t_timeobject *tv) { return tv ? tv->ticks : 0; }

extern "C" t_itm *time_getitm(t_timeobject *tv) {
  itm_interface *i = tv ? interface_of(tv->owner) : nullptr;
  return i ? i->transport : nullptr;
}

extern "C" long time_isfixedunit(t_timeobject *tv) { return tv && fixed(tv) ? 1 : 0; }

// Returns the delay in ticks that makes the value end on a multiple of q's ticks. An end point
// over 0.49 of the way to the next multiple goes up, as does any off the grid when the value is
// shorter than the grid; others go down. At 500 with value and grid both 480, the end 980 falls
// back to 960, so the delay is 460.
extern "C" double time_calcquantize(t_timeobject *tv, t_itm *t, t_timeobject *q) {
  if (!tv) return 0;
  if (!q || q->ticks == 0) return tv->ticks;
  double c = itm_getticks(t), ticks = tv->ticks;
  double x = (c + ticks) / q->ticks;
  double n = std::trunc(x), frac = x - n;
  if (frac > 0.49 || (frac > 0 && ticks < q->ticks)) n += 1;
  double a = q->ticks * n - (c + ticks);
  return ticks + a < 0 ? ticks - a : ticks + a;
}

// A fixed value starts its ordinary clock and ignores q. A tempo-relative one goes to the
// transport: permanent positions are set at their own ticks, anything else is a delay from now,
// quantised if q is given. Without clocks nothing happens.
extern "C" void time_schedule(t_timeobject *tv, t_timeobject *q) {
  if (!tv) return;
  if (fixed(tv)) {
    if (tv->clock) tv_clock_delay(tv, tv->ms);
    return;
  }
  if (!tv->itmclock) return;
  t_itm *t = transport_of(tv);
  if ((tv->flags & TIME_FLAGS_PERMANENT) && (tv->flags & TIME_FLAGS_POSITION)) {
    itmclock_set(tv->itmclock, t, nullptr, tv->ticks);
    return;
  }
  double d = q ? time_calcquantize(tv, t, q) : tv->ticks;
  itmclock_delay(tv->itmclock, t, nullptr, d, q ? itm_trunc(q->ticks) : 0);
}

extern "C" void time_now(t_timeobject *tv, t_timeobject *q) {
  if (!tv) return;
  if (fixed(tv)) {
    if (tv->clock) tv_clock_delay(tv, 0);
    return;
  }
  if (!tv->itmclock) return;
  t_itm *t = transport_of(tv);
  if ((tv->flags & TIME_FLAGS_PERMANENT) && (tv->flags & TIME_FLAGS_POSITION)) {
    itmclock_set(tv->itmclock, t, nullptr, 0);
    return;
  }
  double d = 0;
  if (q && q->ticks != 0) {
    /* the next grid point: the value's own length taken as 0 */
    double saved = tv->ticks;
    // Zeroed only for the calculation and then restored. At 500 on a grid of 480 the end point is
    // 500 itself, which goes up to 960 and gives a delay of 460.
    tv->ticks = 0;
    d = time_calcquantize(tv, t, q);
    tv->ticks = saved;
  }
  itmclock_delay(tv->itmclock, t, nullptr, d, q ? itm_trunc(q->ticks) : 0);
}

// nextdue is left alone, so stopping drops a waiting call but does not shorten the rate limit.
extern "C" void time_stop(t_timeobject *tv) {
  if (!tv) return;
  /* both: the unit may have changed since the value was scheduled */
  if (tv->clock) tv_clock_stop(tv);
  if (tv->itmclock) itmclock_unset(tv->itmclock);
  tv->pending = 0;
}

// Calls the owner at most once per interval: at once if the interval has passed, otherwise through
// one delayed call. With 100 ms, a call at 0 runs and sets nextdue to 100; one at 30 waits 70 ms;
// one at 50 is dropped. The waiting call clears pending through time_tick, so this relies on
// clocks made with TIME_FLAGS_TICKCALLBACK.
extern "C" void time_schedule_limit(t_timeobject *tv, t_timeobject *q) {
  if (!tv || tv->pending) return;
  if (fixed(tv)) {
    double now = now_ms();
    if (tv->nextdue <= now) {
      tv->nextdue = now + tv->ms;
      call_owner(tv);
    } else if (tv->clock) {
      tv_clock_delay(tv, tv->nextdue - now);
      tv->pending = 1;
    }
    return;
  }
  t_itm *t = transport_of(tv);
  double interval = q ? time_calcquantize(tv, t, q) : tv->ticks;
  tv->limitquantize = q;
  double cur = itm_getticks(t);
  // nextdue is normally no more than one interval ahead. With an interval of 480 and nextdue at
  // 1480, a jump back to 0 leaves 1480 to go; without this reset the owner would be held up until
  // the transport got there again.
  if (tv->nextdue - cur > interval) tv->nextdue = cur; /* the transport moved back */
  if (tv->nextdue <= cur) {
    call_owner(tv);
    tv->nextdue = cur + interval;
  } else if (tv->itmclock) {
    itmclock_delay(tv->itmclock, t, nullptr, tv->nextdue - cur, q ? itm_trunc(q->ticks) : 0);
    tv->pending = 1;
  }
}

extern "C" void time_tick(t_timeobject *tv) {
  if (!tv) return;
  // Read before call_owner clears it. Only a call delayed by the rate limit starts a new interval;
  // a tick from time_schedule or time_now leaves nextdue unchanged.
  bool was_pending = tv->pending;
  call_owner(tv);
  if (!was_pending) return;
  if (fixed(tv)) {
    tv->nextdue = now_ms() + tv->ms;
  } else {
    t_itm *t = transport_of(tv);
    double interval =
        tv->limitquantize ? time_calcquantize(tv, t, tv->limitquantize) : tv->ticks;
    tv->nextdue = itm_getticks(t) + interval;
  }
}

// Attaches the value to its transport so that time_notify hears of changes. With
// TIME_FLAGS_LISTENTICKS a fixed value is not attached. A null msattr keeps the one set earlier,
// and the mirror is brought up to date in either case.
extern "C" void time_listen(t_timeobject *tv, t_symbol *msattr, long flags) {
  if (!tv) return;
  itm_interface *i = interface_of(tv->owner);
  if (!i || !i->transport) return;
  if (msattr) tv->msattr = msattr;
  if (!tv->listening && !((flags & TIME_FLAGS_LISTENTICKS) && fixed(tv))) {
    object_attach_byptr(tv, i->transport);
    tv->listening = 1;
  }
  update_msattr(tv);
}

// Phase is the position within the current cycle: at 600 ticks with a value of 480, 120 / 480
// gives 0.25. Slope is the phase gained per sample, and 0 while the transport stands still. Each
// output may be null; for fixed units ticks is not written.
extern "C" void time_getphase(t_timeobject *tv, double *phase, double *slope, double *ticks) {
  if (!tv) return;
  if (fixed(tv)) {
    if (phase) *phase = 0;
    if (slope) *slope = 0;
    return;
  }
  t_itm *t = transport_of(tv);
  double cur = itm_getticks(t);
  if (ticks) *ticks = cur;
  if (phase) *phase = tv->ticks != 0 ? std::fmod(cur, tv->ticks) / tv->ticks : 0;
  if (slope) {
    long samps = tv->ticks != 0 ? itm_tickstosamps(t, tv->ticks) : 0;
    *slope = (!itm_getstate(t) || samps == 0) ? 0 : 1.0 / (double)samps;
  }
}

// Quantising and the choice of transport have no bearing on a clock in fixed units, so both
// attributes are disabled on the owner while the value is fixed.
extern "C" void time_enable_attributes(t_timeobject *tv) {
  if (!tv) return;
  long off = fixed(tv) ? 1 : 0;
  object_attr_setdisabled(tv->owner, gensym("quantize"), off);
  object_attr_setdisabled(tv->owner, gensym("transport"), off);
}

extern "C" void time_setclock(t_timeobject *tv, t_symbol *sc) {
  if (tv) tv->setclock = sc ? sc : ps_nothing;
}

// Works ticks and ms out again from the stored bars, beats and units; values given in another form
// are left alone.
void time_recompute_bbu(t_timeobject *tv) {
  if (!tv || !(tv->flags & TIME_FLAGS_BBUSOURCE)) return;
  t_itm *t = transport_of(tv);
  if (tv->flags & TIME_FLAGS_POSITION) {
    long bar, beat;
    double units;
    itm_tickstobarbeatunits(t, itm_getticks(t), &bar, &beat, &units, 1);
    // Compares bar, then beat, then units, so 2.3.0 has passed at 3.1.0 although its beat is
    // higher. A position already behind the transport keeps its old ticks and is not scheduled
    // again; one exactly at the present point still counts as ahead.
    bool passed = tv->bars != bar ? tv->bars < bar
                  : tv->beats != beat ? tv->beats < beat
                                      : (double)tv->units < units;
    if (passed) return;
  }
  itm_barbeatunitstoticks(t, tv->bars, tv->beats, (double)tv->units, &tv->ticks,
                          (char)(tv->flags & TIME_FLAGS_POSITION));
  tv->ms = itm_tickstoms(t, tv->ticks);
  if (!fixed(tv) && (tv->flags & TIME_FLAGS_PERMANENT)) time_schedule(tv, nullptr);
  else if (fixed(tv)) update_msattr(tv);
}
