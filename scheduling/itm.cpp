/* Transports: the "itm" class, the transport and clock-source tables,
   finding and freeing transports, tempo, time signature and origin,
   clock sources and their notifications, and the host-sync record. */
#include "kernel/objects/method_cast.h"
#include "scheduling/itm_internal.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "scheduling/itm_pending.h"

namespace {
t_class *g_itm_class;
t_class *g_source_class;
/* name -> first transport of that name; name -> clock source.  Changed
   only on the threads that make and free transports. */
std::unordered_map<t_symbol *, t_itm *> *g_transports;
std::unordered_map<t_symbol *, t_clocksource *> *g_sources;
// Source names in the order they were made, which the hash map does not keep. itm_getclocksources
// lists them from here.
std::vector<t_symbol *> *g_source_order;
// Comparing a transport's source with this pointer is what decides whether it is internal.
t_clocksource *g_default_source;
t_symbol *g_default_sourcename;
t_itm *g_master;
t_psy g_psy;

t_symbol *sym_master() { return gensym("__masterclock__"); }
t_symbol *sym_nobox() { return gensym("nobox"); }

/* "internal": position from scheduler time, state and tempo from the
   transport's own fields. */
void internal_getticks(t_clocksource *, t_itm *t, double *out) {
  // A stopped transport stands at its anchor. While running, a nonzero curtick wins over elapsed
  // time. Otherwise the position grows from the anchor: with refticks 960 at reftime 1000 and
  // 57600 ticks a minute, time 1500 gives 500 * 57600 / 60000 + 960 = 1440.
  if (!t->running) *out = t->refticks;
  else if (t->curtick != 0) *out = t->curtick;
  else *out = (itm_gettime() - t->reftime) * t->ticksperminute / 60000.0 + t->refticks;
}
long internal_getstate(t_clocksource *, t_itm *t) { return t->running; }
void internal_gettempo(t_clocksource *, t_itm *t, double *out) { *out = t->tempo; }
void internal_gettimesig(t_clocksource *, t_itm *t, long *num, long *den) {
  *num = t->num;
  *den = t->den;
}

/* A source made by name reads as stopped at 0, tempo 127, 4/4 until its
   creator replaces the functions. */
void zero_getticks(t_clocksource *, t_itm *, double *out) { *out = 0; }
long zero_getstate(t_clocksource *, t_itm *) { return 0; }
void zero_gettempo(t_clocksource *, t_itm *, double *out) { *out = 127; }
void zero_gettimesig(t_clocksource *, t_itm *, long *num, long *den) {
  *num = 4;
  *den = 4;
}


// Prepares the output of an attribute getter. With no array from the caller it allocates n atoms,
// which then belong to the caller. With one, it only lowers the count to n, or leaves a smaller
// count alone. On failure the count is 0 and the error is passed on.
t_zek_err give_atoms(long *ac, t_atom **av, long n) {
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptrclear((long)sizeof(t_atom) * n);
    if (!*av) {
      *ac = 0;
      return -4;
    }
  } else if (*ac < n) {
    n = *ac;
  }
  *ac = n;
  return 0;
}

t_zek_err tempo_get(t_itm *t, void *, long *ac, t_atom **av) {
  if (t_zek_err e = give_atoms(ac, av, 1)) return e;
  atom_setfloat(*av, itm_gettempo(t));
  return 0;
}
t_zek_err tempo_set(t_itm *t, void *, long ac, t_atom *av) {
  if (ac && av) itm_settempo(t, atom_getfloat(av));
  return 0;
}
t_zek_err externalsync_get(t_itm *t, void *, long *ac, t_atom **av) {
  if (t_zek_err e = give_atoms(ac, av, 1)) return e;
  atom_setlong(*av, itm_isinternal(t) ? 0 : 1);
  return 0;
}
t_zek_err clocksource_get(t_itm *t, void *, long *ac, t_atom **av) {
  if (t_zek_err e = give_atoms(ac, av, 1)) return e;
  atom_setsym(*av, t->sourcename ? t->sourcename : ps_nothing);
  return 0;
}

// Attaching lets the source's notifications reach itm_notify. The internal source works from the
// transport's own fields, so it is not attached.
void attach_source(t_itm *t) {
  if (!itm_isinternal(t)) object_attach_byptr(t, t->source);
}
void detach_source(t_itm *t) {
  if (!itm_isinternal(t)) object_detach_byptr(t, t->source);
}

// No name, or the default one, goes back to the internal source. An unknown name creates a source
// that reads as stopped until its functions are replaced.
t_zek_err clocksource_set(t_itm *t, void *, long ac, t_atom *av) {
  t_symbol *name = (ac && av) ? atom_getsym(av) : ps_nothing;
  t_clocksource *src = (name == ps_nothing || name == g_default_sourcename)
                           ? g_default_source
                           : itm_clocksource_getnamed(name, 1);
  if (!src || src == t->source) return 0;
  // The position must be read while the old source still answers, as it is the starting point of
  // the seek below.
  double old = itm_getticks(t);
  // Both helpers act on t->source, so the detach has to come before the switch and the attach
  // after it.
  detach_source(t);
  t->source = src;
  t->sourcename = src->name;
  attach_source(t);
  double tempo = 0;
  src->gettempo(src, t, &tempo);
  if (tempo > 0) itm_settempo_notify(t, tempo);
  double now_ticks = 0;
  src->getticks(src, t, &now_ticks);
  itm_seek(t, old, now_ticks);
  // Still needed after the tempo call above, which is skipped for a tempo of 0 and changes nothing
  // when the tempo equals the last one. The rates must follow the new source in those cases too.
  itm_computetempo(t);
  return 0;
}

// Receives what an attached clock source reports. The form of data depends on the message:
// "updatestate" carries the state itself in the pointer, while the others point to an array of
// doubles.
void *itm_notify(t_itm *t, t_symbol *, t_symbol *msg, void *, void *data) {
  t_scheduler *cur = scheduler_get();
  /* a source must speak on the thread that runs this transport */
  if (cur && cur != t->scheduler) return nullptr;
  if (msg == gensym("updatestate")) {
    long s = (long)(t_ptr_int)data;
    itm_sync(t);
    if (!s) {
      t->running = 0;
      clock_unset(t->tickclock);
    } else {
      itm_computetempo(t);
      t->running = 1;
      double now = itm_getticks(t);
      itm_seek(t, now, now);
    }
  } else if (msg == gensym("tempo")) {
    if (data) itm_settempo_notify(t, *(double *)data);
  } else if (msg == gensym("seek")) {
    if (data) itm_seek(t, ((double *)data)[0], ((double *)data)[1]);
  } else if (msg == gensym("timesigchanged")) {
    if (!data) return nullptr;
    // Four doubles: numerator, denominator, origin in ticks and the bar there. For {7, 8, 1920, 5}
    // the signature becomes 7/8 and tick 1920 counts as bar 5, beat 1.
    const double *d = (const double *)data;
    long num = itm_trunc(d[0]), den = itm_trunc(d[1]);
    if (den == 0) den = 1;
    t->originticks = d[2];
    t->originbar = (t_atom_long)d[3];
    t->originbeat = 1;
    t->originunits = 0;
    // The origin above moves on every such message, but listeners and permanent times hear only of
    // a real change of signature.
    if (num != t->num || den != t->den) {
      t->num = (t_atom_long)num;
      t->den = (t_atom_long)den;
      object_notify(t, gensym("timesigchanged"), nullptr);
      itm_updatepermanenttimes(t);
      t->sigchanged = 1;
    }
  }
  return nullptr;
}

void add_attr(t_class *c, const char *name, const char *type, long flags, method get, method set,
              size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), flags, get, set, (long)offset));
}

t_itm *itm_new(t_symbol *name, t_scheduler *sched, t_symbol *sourcename);
void itm_free(t_itm *t);

void make_classes() {
  t_class *c = class_new("itm", nullptr, as_method(itm_free), (long)sizeof(t_itm), nullptr, 0);
  class_obexoffset_set(c, (long)offsetof(t_itm, obex));
  add_attr(c, "tempo", "float64", 0, as_method(tempo_get), as_method(tempo_set),
           offsetof(t_itm, tempo));
  add_attr(c, "sr", "long", 0, nullptr, nullptr, offsetof(t_itm, sr));
  add_attr(c, "clocksource", "symbol", 0, as_method(clocksource_get), as_method(clocksource_set),
           offsetof(t_itm, sourcename));
  add_attr(c, "resetbarcount", "char", 0, nullptr, nullptr, offsetof(t_itm, resetbarcount));
  // Read-only, and worked out by externalsync_get from the source. The offset of running is not
  // where its value comes from.
  add_attr(c, "externalsync", "long", ATTR_NOSET | ATTR_NOSET_USER, as_method(externalsync_get),
           nullptr, offsetof(t_itm, running));
  class_addmethod(c, as_method(itm_notify), "notify", ATOM_UNTYPED, 0);
  class_register(sym_nobox(), c);
  g_itm_class = c;

  c = class_new("itm_clocksource", nullptr, nullptr, (long)sizeof(t_clocksource), nullptr, 0);
  class_obexoffset_set(c, (long)offsetof(t_clocksource, c_obex));
  class_register(sym_nobox(), c);
  g_source_class = c;
}

// The four functions are filled in before the source enters the tables, so a transport can use it
// at once, even if nobody ever replaces them.
t_clocksource *new_source(t_symbol *name) {
  t_clocksource *s = (t_clocksource *)object_alloc(g_source_class);
  if (!s) return nullptr;
  s->getticks = zero_getticks;
  s->getstate = zero_getstate;
  s->gettempo = zero_gettempo;
  s->gettimesig = zero_gettimesig;
  s->name = name;
  s->spare = nullptr;
  object_register_unique(sym_nobox(), symbol_unique(), s);
  (*g_sources)[name] = s;
  g_source_order->push_back(name);
  return s;
}

// Makes a transport and joins it to any others of the same name. Its reference count starts at 0,
// so whoever keeps it calls itm_reference.
t_itm *itm_new(t_symbol *name, t_scheduler *sched, t_symbol *sourcename) {
  t_itm *t = (t_itm *)object_alloc(g_itm_class);
  if (!t) return nullptr;
  t->name = name;
  t->lists = new itm_lists;
  t->scheduler = sched;
  if (sched) object_obex_storeflags(t, gensym("#S"), (t_object *)sched, OBJ_FLAG_REF);
  t->reftime = t->refticks = t->curtick = 0;
  // clock_new finds the scheduler from t itself, not from the sched argument, so t is tied to its
  // scheduler first.
  t->tickclock = clock_new(t, as_method(itm_tick));
  t->permclock = clock_new(t, as_method(itm_permtick));
  t->running = 0;
  t->tickbudget = ITM_TICK_BUDGET;
  t->lastperm = nullptr;
  t->debug = 0;
  t->tempo = ITM_DEFAULT_TEMPO;
  t->seekflag = 0;
  t->num = t->den = 4;
  t->curevlist = nullptr;
  t->evlistseek = 0;
  t->psy = nullptr;
  t->refcount = 0;
  t->sr = ITM_DEFAULT_SR;
  t->lastpoked = 0;
  t->plannedperm = -1;
  t->source = (sourcename && sourcename != ps_nothing && sourcename != g_default_sourcename)
                  ? itm_clocksource_getnamed(sourcename, 1)
                  : g_default_source;
  // Creating a named source can fail. The transport then runs on the internal one, so source is
  // not left null for the calls through it.
  if (!t->source) t->source = g_default_source;
  t->sourcename = t->source->name;
  t->originticks = 0;
  t->originbar = t->originbeat = 1;
  t->resetbarcount = 0;
  t->lasttempo = ITM_DEFAULT_TEMPO;
  t->sigchanged = 0;
  t->originunits = 0;
  // Asks the source for the tempo, so it must follow the choice of source and the setting of
  // tempo.
  itm_computetempo(t);

  // Transports of one name share a single siblings vector, while the map points at just one of
  // them. The first creates the vector and later ones take a share of it.
  auto found = g_transports->find(name);
  if (found == g_transports->end()) {
    t->lists->siblings = std::make_shared<std::vector<t_itm *>>();
    (*g_transports)[name] = t;
  } else {
    t->lists->siblings = found->second->lists->siblings;
  }
  t->lists->siblings->push_back(t);
  object_register_unique(sym_nobox(), symbol_unique(), t);
  attach_source(t);
  itm_notevalues_init();
  return t;
}

// Null lists mean the transport was not fully made or is already torn down, and there is nothing
// to undo.
void itm_free(t_itm *t) {
  if (!t->lists) return;
  auto &sib = *t->lists->siblings;
  for (auto it = sib.begin(); it != sib.end(); ++it)
    if (*it == t) {
      sib.erase(it);
      break;
    }
  // If the map pointed at this transport, the next sibling takes its place. The name leaves the
  // map only with its last transport, otherwise lookups would reach freed memory.
  auto found = g_transports->find(t->name);
  if (found != g_transports->end() && found->second == t) {
    if (sib.empty()) g_transports->erase(found);
    else found->second = sib.front();
  }
  detach_source(t);
  itm_releaseclocks(t);
  if (t->tickclock) object_free(t->tickclock);
  if (t->permclock) object_free(t->permclock);
  t->tickclock = t->permclock = nullptr;
  // Drops this transport's share of the siblings vector, which lives on while others hold it. The
  // reference sib must not be used past this point.
  delete t->lists;
  t->lists = nullptr;
  if (g_master == t) g_master = nullptr;
}
}  // namespace

// Callers may pass null to mean the master transport. The answer can still be null before the
// class is set up.
t_itm *itm_orglobal(t_itm *t) { return t ? t : g_master; }

bool itm_isinternal(t_itm *t) { return t->source == g_default_source; }

// The steps depend on each other. Classes come before objects of them, the tables before the
// entries, and the resolution and default source before the master, whose tempo rates are computed
// from both.
extern "C" void itm_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    itmclock_initclass();
    time_initclass_internal();
    make_classes();
    g_transports = new std::unordered_map<t_symbol *, t_itm *>();
    g_sources = new std::unordered_map<t_symbol *, t_clocksource *>();
    g_source_order = new std::vector<t_symbol *>();
    itm_setresolution(ITM_DEFAULT_RESOLUTION);
    g_default_sourcename = gensym("internal");
    g_default_source = new_source(g_default_sourcename);
    g_default_source->getticks = internal_getticks;
    g_default_source->getstate = internal_getstate;
    g_default_source->gettempo = internal_gettempo;
    g_default_source->gettimesig = internal_gettimesig;
    g_master = itm_new(sym_master(), nullptr, nullptr);
    // One reference for g_master, with a second taken below once the sync record also points at
    // the transport.
    itm_reference(g_master);
    memset(&g_psy, 0, sizeof g_psy);
    g_psy.numerator = 4;
    g_psy.denominator = 4;
    g_psy.beatunit = 1.0f;
    g_psy.syncproc = itm_syncproc;
    g_psy.transport = g_master;
    g_master->psy = &g_psy;
    // Publishes the record under this symbol, where code that knows the name can find it and call
    // its syncproc.
    gensym("##plugsync_host##")->s_thing = (t_object *)&g_psy;
    itm_reference(g_master);
  });
}

extern "C" t_itm *itm_getglobal(void) { return g_master; }

// A transport is identified by name and scheduler together. A null scheduler accepts whichever one
// the map holds for the name. The clock source matters only when a transport is created here; one
// that is found keeps its own.
extern "C" t_itm *itm_getnamed(t_symbol *name, t_object *scheduler, t_symbol *clocksource,
                               long create) {
  if (!g_transports) return nullptr;
  if (!name || name == ps_nothing || name == gensym("<default>")) name = sym_master();
  t_scheduler *sched = (t_scheduler *)scheduler;
  t_itm *t = nullptr;
  auto found = g_transports->find(name);
  if (found != g_transports->end()) {
    t = found->second;
    if (sched && t->scheduler != sched) {
      t = nullptr;
      // The map's entry belongs to another scheduler, so the rest of the name is searched. If none
      // matches and create is set, a further transport of the same name is made for this
      // scheduler.
      for (t_itm *s : *found->second->lists->siblings)
        if (s->scheduler == sched) {
          t = s;
          break;
        }
    }
  }
  if (!t && create) t = itm_new(name, sched, clocksource);
  return t;
}

// Uses the object's scheduler, or the current one without an object, and takes a default clock
// source from the object's patcher if one is stored there.
extern "C" t_itm *itm_getfromarg(t_object *o, t_symbol *name) {
  t_scheduler *sched = o ? scheduler_fromobject(o) : scheduler_get();
  t_symbol *sourcename = nullptr;
  t_object *patcher = nullptr;
  if (o && object_obex_lookup(o, gensym("#P"), &patcher) == 0 && patcher) {
    t_object *v = nullptr;
    if (object_obex_lookup(patcher, gensym("##defaultclocksourcename##"), &v) == 0 && v)
      sourcename = (t_symbol *)v;
  }
  t_itm *t = itm_getnamed(name, (t_object *)sched, sourcename, 1);
  // When the request comes down to the master name but the patcher has a default source, the
  // transport named after that source is used instead. A transport asked for by its own name is
  // left as found.
  if (sourcename && sourcename != ps_nothing && t && t->name == sym_master())
    t = itm_getnamed(sourcename, (t_object *)sched, sourcename, 1);
  return t;
}

extern "C" void itm_reference(t_itm *t) {
  if (t) t->refcount++;
}

// The last reference frees the transport, except for the master, which stays whatever its count.
extern "C" void itm_dereference(t_itm *t) {
  if (!t) return;
  if (--t->refcount <= 0 && t != g_master) object_free(t);
}

extern "C" t_symbol *itm_getname(t_itm *t) {
  t = itm_orglobal(t);
  return t ? t->name : ps_nothing;
}

// Asks the source rather than reading running, so an external source decides whether the transport
// plays.
extern "C" long itm_getstate(t_itm *t) {
  t = itm_orglobal(t);
  return t ? t->source->getstate(t->source, t) : 0;
}

extern "C" double itm_getticks(t_itm *t) {
  t = itm_orglobal(t);
  if (!t) return 0;
  // A nonzero curtick answers for any source, without asking it. Zero means none is set, so the
  // source then gives the position.
  if (t->curtick != 0) return t->curtick;
  double out = 0;
  t->source->getticks(t->source, t, &out);
  return out;
}

extern "C" double itm_gettime(void) {
  double now = 0;
  clock_getftime(&now);
  return now;
}

// A source that reports zero or less yields the default tempo, so callers can divide by the
// result.
extern "C" double itm_gettempo(t_itm *t) {
  t = itm_orglobal(t);
  if (!t) return ITM_DEFAULT_TEMPO;
  double tempo = 0;
  t->source->gettempo(t->source, t, &tempo);
  return tempo > 0 ? tempo : ITM_DEFAULT_TEMPO;
}

extern "C" void itm_sync(t_itm *t) {
  t = itm_orglobal(t);
  if (!t) return;
  // The position must be taken before reftime moves. The internal source measures from the old
  // reftime, and resetting that first would lose the ticks played since the last anchor.
  t->refticks = itm_getticks(t);
  t->reftime = itm_gettime();
}

// Refreshes the three cached rates. Tempo 120 at a resolution of 480 gives 57600 ticks a minute,
// 0.96 ticks a millisecond and about 1.04 ms a tick. Call itm_sync first on a running transport,
// or time already played is counted at the new rate.
void itm_computetempo(t_itm *t) {
  double tempo = itm_gettempo(t);
  t->ticksperminute = tempo * itm_getresolution();
  t->ticksperms = tempo * itm_getresolution() / 60000.0;
  t->mspertick = 60000.0 / (tempo * itm_getresolution());
}

void itm_resolution_changed() {
  if (!g_transports) return;
  /* positions carry on from where they are, at the new rate */
  for (auto &e : *g_transports)
    for (t_itm *t : *e.second->lists->siblings) {
      itm_sync(t);
      itm_computetempo(t);
      if (itm_getstate(t)) itm_repoke(t);
    }
}

// Answers true only if the tempo changed, which itm_settempo_notify uses to decide whether to tell
// listeners.
bool itm_settempo(t_itm *t, double v) {
  if (v <= 0) {
    error("cannot set master clock tempo negative or zero");
    return false;
  }
  // Compared with lasttempo rather than tempo, because tempo is not updated while an external
  // source is in use.
  if (v == t->lasttempo) return false;
  // Setting tempo before the sync does no harm: the internal position uses ticksperminute, which
  // keeps the old rate until itm_computetempo. After 1000 ms at 57600 ticks a minute, a change
  // still anchors at 960 ticks.
  if (itm_isinternal(t)) t->tempo = v;
  itm_sync(t);
  itm_computetempo(t);
  if (itm_getstate(t)) itm_repoke(t);
  t->lasttempo = v;
  return true;
}

void itm_settempo_notify(t_itm *t, double v) {
  /* what the attribute's own setting path would tell its listeners */
  if (itm_settempo(t, v))
    object_notify(t, gensym("attr_modified"), class_attr_get(g_itm_class, gensym("tempo")));
}

extern "C" long itm_pause(t_itm *t) {
  t = itm_orglobal(t);
  if (!t || !itm_isinternal(t)) return -1;
  // Anchors while still running. With running cleared first, the internal source would answer the
  // old refticks and the transport would jump back.
  itm_sync(t);
  t->running = 0;
  clock_unset(t->tickclock);
  return 0;
}

extern "C" long itm_resume(t_itm *t) {
  t = itm_orglobal(t);
  if (!t || !itm_isinternal(t)) return -1;
  // Anchors while still stopped, so only reftime moves and the pause is not counted: stopped at
  // 960 for five seconds, it carries on from 960.
  itm_sync(t);
  t->running = 1;
  double now = itm_getticks(t);
  itm_seek(t, now, now);
  return 0;
}

// Gives the tick position "to" a bar, beat and units, from which later bars are counted. External
// sources send their own origin through itm_notify, so they are left alone here, as is a negative
// position.
void itm_setorigin(t_itm *t, double from, double to) {
  if (!itm_isinternal(t) || to < 0) return;
  long bars = 0, beats = 0;
  double units = 0;
  if (to >= from) {
    itm_tickstobarbeatunits(t, to, &bars, &beats, &units, 1);
    // With resetbarcount a new bar starts here. Inside bar 3, at beat 2, the origin becomes bar 4,
    // beat 1. On beat 1 with units no greater than ITM_ORIGIN_UNITS, the position counts as the
    // start of bar 3 and the number stays.
    if (t->resetbarcount && (beats > 1 || units > ITM_ORIGIN_UNITS)) {
      bars++;
      beats = 1;
      units = 0;
    }
  } else {
    // Going back, the stored numbers are one above what this conversion gives: 2 bars and 1 beat
    // become bar 3, beat 2, or bar 3, beat 1 with resetbarcount.
    itm_tickstobarbeatunits(t, to, &bars, &beats, &units, 0);
    bars++;
    if (t->resetbarcount) {
      beats = 1;
      units = 0;
    } else {
      beats++;
    }
  }
  t->originticks = to;
  t->originbar = (t_atom_long)bars;
  t->originbeat = (t_atom_long)beats;
  t->originunits = units;
}

extern "C" void itm_settimesignature(t_itm *t, long num, long den, long flags) {
  (void)flags;
  t = itm_orglobal(t);
  if (!t) return;
  // Done while num and den still hold the old signature, under which the position was reached.
  // Starting from 0 means only the forward case can apply.
  itm_setorigin(t, 0, itm_getticks(t));
  if (den == 0) den = 1;
  bool changed = num != t->num || den != t->den;
  t->num = (t_atom_long)num;
  t->den = (t_atom_long)den;
  if (changed) {
    object_notify(t, gensym("timesigchanged"), nullptr);
    itm_updatepermanenttimes(t);
    t->sigchanged = 1;
  }
}

// Either pointer may be null if that half is not wanted. Without any transport the answer is 4/4.
extern "C" void itm_gettimesignature(t_itm *t, long *num, long *den) {
  t = itm_orglobal(t);
  long n = 4, d = 4;
  if (t) t->source->gettimesig(t->source, t, &n, &d);
  if (num) *num = n;
  if (den) *den = d;
}

extern "C" t_clocksource *itm_clocksource_getnamed(t_symbol *name, long create) {
  if (!g_sources || !name) return nullptr;
  auto found = g_sources->find(name);
  if (found != g_sources->end()) return found->second;
  return create ? new_source(name) : nullptr;
}

// On success the caller owns the array of names. If there are no sources or the allocation fails,
// count is 0 and the array null.
extern "C" void itm_getclocksources(long *count, t_symbol ***names) {
  if (!count || !names) return;
  *count = 0;
  *names = nullptr;
  if (!g_source_order || g_source_order->empty()) return;
  long n = (long)g_source_order->size();
  *names = (t_symbol **)sysmem_newptr((long)sizeof(t_symbol *) * n);
  if (!*names) return;
  for (long i = 0; i < n; i++) (*names)[i] = (*g_source_order)[i];
  *count = n;
}

// Fills the record afresh from its transport at each call. The flags are cleared at the start and
// the refresh flags set once the fields are written.
extern "C" void itm_syncproc(t_psy *record) {
  if (!record || !record->transport) return;
  t_itm *t = (t_itm *)record->transport;
  record->cleared[0] = record->cleared[1] = 0;
  record->flags = 0;
  record->state = (int32_t)itm_getstate(t);
  long num, den;
  itm_gettimesignature(t, &num, &den);
  record->numerator = (int32_t)num;
  record->denominator = (int32_t)den;
  // The length of a beat in quarter notes: 1 for a denominator of 4, 0.5 for 8. A zero denominator
  // gives 0 instead of dividing.
  record->beatunit = den ? 4.0f / (float)den : 0.0f;
  double ticks = itm_getticks(t);
  long bars = 0, beats = 0;
  double units = 0;
  itm_tickstobarbeatunits(t, ticks, &bars, &beats, &units, 1);
  record->bar = (int32_t)bars;
  record->beat = (int32_t)beats;
  double res = itm_getresolution();
  // Dividing by the resolution turns ticks into quarter notes: 240 units at a resolution of 480
  // give 0.5.
  record->unitsqn = units / res;
  record->ppqpos = ticks / res;
  // itm_gettempo does not answer zero, so the division holds. Tempo 120 gives 22050.
  record->samplesperbeat = 2646000.0 / itm_gettempo(t);
  record->flags |= PSY_REFRESH_FLAGS;
}
