/* Transport-timed callbacks: installing itmclocks, the regular and the
   permanent passes, planning the two ordinary clocks behind them, seeks,
   event lists and the dump.  A transport keeps at most two clocks
   pending whatever the number of itmclocks. */
#include "kernel/objects/method_cast.h"
#include "scheduling/itm_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>

#include "scheduling/itm_pending.h"

namespace {
t_class *g_itmclock_class;

/* Equal ticks go behind the ones already there. */
void insert_sorted(itm_clocklist &list, t_itmclock *c) {
  // The search stops at the first clock with a strictly greater tick, so adding 20 to 10, 20, 20,
  // 30 puts it just before 30. The passes depend on this order.
  auto at = std::upper_bound(list.begin(), list.end(), c->tick,
                             [](double tick, t_itmclock *o) { return tick < o->tick; });
  list.insert(at, c);
}

bool remove_from(itm_clocklist &list, t_itmclock *c) {
  auto at = std::find(list.begin(), list.end(), c);
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

// A null name means the default list. An unknown name gives null unless create is set, when an
// empty list is added for it.
itm_clocklist *permanent_list_of(t_itm *t, t_symbol *eventlist, bool create) {
  if (!eventlist) return &t->lists->permanent;
  auto found = t->lists->eventlists.find(eventlist);
  if (found != t->lists->eventlists.end()) return &found->second;
  if (!create) return nullptr;
  return &t->lists->eventlists[eventlist];
}

t_itmclock *first_permanent_from(t_itm *t, double ticks) {
  for (t_itmclock *c : t->lists->permanent)
    if (c->tick >= ticks) return c;
  return nullptr;
}

// Only the default list is searched, at or after the current position. When nothing lies ahead,
// the pending wake-up is cancelled and plannedperm goes back to -1.
void plan_permanent_from_now(t_itm *t) {
  t_itmclock *c = first_permanent_from(t, itm_getticks(t));
  if (c) itm_pokeperm(t, c);
  else {
    t->plannedperm = -1;
    clock_unset(t->permclock);
  }
}

void itmclock_free(t_itmclock *c) { itmclock_unset(c); }

void install(t_itmclock *c, t_itm *t, t_symbol *eventlist, double tick, long quantum) {
  t = itm_orglobal(t);
  if (!c || !t) return;
  // This must come before the fields change: itmclock_unset finds the list holding the clock
  // through its old transport and eventlist. It also keeps a clock in one list at a time.
  itmclock_unset(c);
  c->tick = tick;
  c->quantum = quantum;
  c->transport = t;
  c->eventlist = eventlist;
  if (c->permanent) {
    insert_sorted(*permanent_list_of(t, eventlist, true), c);
    plan_permanent_from_now(t);
  } else {
    c->setwhilerunning = itm_getstate(t) != 0;
    insert_sorted(t->lists->regular, c);
    // The single tickclock has to wake for the earliest clock, which need not be the one just
    // added, so the front is planned.
    itm_poke(t, t->lists->regular.front()->tick);
  }
}

void post_clock(t_itmclock *c) {
  if (!c->owner) post("<no owner> %.2f", c->tick);
  else if (!object_valid(c->owner)) post("BAD OWNER -- this is not good");
  else post("%s %.2f", object_classname(c->owner)->s_name, c->tick);
}
}  // namespace

void itmclock_initclass() {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("itmclock", nullptr, as_method(itmclock_free),
                           (long)sizeof(t_itmclock), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_itmclock, obex));
    class_register(gensym("nobox"), c);
    g_itmclock_class = c;
  });
}

extern "C" t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method fn, void *arg,
                                    long permanent) {
  itmclock_initclass();
  t_itmclock *c = (t_itmclock *)object_alloc(g_itmclock_class);
  if (!c) return nullptr;
  c->tick = 0;
  c->fn = fn;
  c->arg = arg;
  c->owner = owner;
  c->permanent = permanent;
  c->quantum = 0;
  c->eventlist = nullptr;
  c->transport = nullptr;
  c->timeobj = (t_timeobject *)timeobj;
  c->setwhilerunning = 0;
  return c;
}

extern "C" void itmclock_set(t_itmclock *c, t_itm *t, t_symbol *eventlist, double tick) {
  install(c, t, eventlist, tick, 0);
}

extern "C" void itmclock_delay(t_itmclock *c, t_itm *t, t_symbol *eventlist, double ticks,
                               long quantum) {
  t = itm_orglobal(t);
  if (!c || !t) return;
  install(c, t, eventlist, itm_getticks(t) + ticks, quantum);
}

// The transport's wake-up stays pending. If it fires with nothing due, itm_tick plans the new
// front or returns on an empty list. A clock that is not installed returns at once, so repeated
// calls are harmless.
extern "C" void itmclock_unset(t_itmclock *c) {
  if (!c || !c->transport) return;
  t_itm *t = c->transport;
  if (c->permanent) {
    if (itm_clocklist *list = permanent_list_of(t, c->eventlist, false)) remove_from(*list, c);
  } else {
    remove_from(t->lists->regular, c);
  }
  if (t->lastperm == c) t->lastperm = nullptr;
  c->transport = nullptr;
}

void itm_releaseclocks(t_itm *t) {
  auto release = [](itm_clocklist &list) {
    // With transport null, a later itmclock_unset returns early instead of reaching into a
    // transport that is gone.
    for (t_itmclock *c : list) c->transport = nullptr;
    list.clear();
  };
  release(t->lists->regular);
  release(t->lists->permanent);
  for (auto &e : t->lists->eventlists) release(e.second);
  t->lists->eventlists.clear();
}

double itm_getfuturems(t_itm *t, double tick) {
  /* multiply before dividing: whole ticks then land on whole ms */
  double perminute = t->ticksperminute;
  // The internal source extrapolates from the last synchronisation. With refticks 0, reftime 1000
  // and ticksperminute 57600, tick 480 gives 480 * 60000 / 57600 + 1000 = 1500 ms. Other sources
  // extrapolate from the current position and time.
  if (itm_isinternal(t)) return (tick - t->refticks) * 60000.0 / perminute + t->reftime;
  return (tick - itm_getticks(t)) * 60000.0 / perminute + itm_gettime();
}

void itm_poke(t_itm *t, double tick) {
  t->lastpoked = tick;
  double delay = itm_getfuturems(t, tick) - itm_gettime();
  // A tick already passed gives a negative delay, which becomes 0 so the clock still fires.
  clock_fdelay(t->tickclock, delay < 0 ? 0 : delay);
}

void itm_pokeperm(t_itm *t, t_itmclock *c) {
  t->plannedperm = c->tick;
  double delay = itm_getfuturems(t, c->tick) - itm_gettime();
  clock_fdelay(t->permclock, delay < 0 ? 0 : delay);
}

void itm_repoke(t_itm *t) {
  if (!t->lists->regular.empty()) itm_poke(t, t->lists->regular.front()->tick);
  plan_permanent_from_now(t);
}

// Runs due clocks from the front of the list. The position is read once, so a clock that a
// callback installs within the early margin runs in this same pass, until the budget ends it.
void itm_tick(t_itm *t) {
  if (!itm_getstate(t)) return;
  t->seekflag = 0;
  double cur = itm_getticks(t);
  itm_clocklist &list = t->lists->regular;
  long n = 0;
  for (; n < t->tickbudget; n++) {
    if (list.empty()) return;
    t_itmclock *c = list.front();
    // At position 100 a clock at 103 runs now, while one at 104 is planned and ends the pass.
    if (c->tick > cur + ITM_EARLY_TICKS) {
      itm_poke(t, c->tick);
      return;
    }
    // The clock leaves the list before its function runs, so the function may install it again or
    // free it. Nothing reads c after the call.
    list.erase(list.begin());
    c->transport = nullptr;
    t->curtick = c->tick;
    if (c->fn) c->fn(c->owner);
    t->curtick = 0;
    if (t->seekflag) return; /* the seek has planned afresh */
  }
  /* out of budget: plan the rest instead of leaving them stranded */
  if (!list.empty()) itm_poke(t, list.front()->tick);
}

// Permanent clocks stay in their list after running, so this pass walks by index and picks those
// within one tick of p.
void itm_permtick(t_itm *t) {
  if (!itm_getstate(t)) return;
  t->lastperm = nullptr;
  double cur = itm_getticks(t);
  double p = t->plannedperm;
  t->plannedperm = -1;
  // A slightly late wake-up keeps the planned tick: planned 480 and now 483 leaves p at 480, so
  // clocks at 480 run. At 490 p becomes 490 and they are skipped.
  if (!(p == cur || (cur > p && cur - p <= ITM_PERM_LATE_TICKS))) p = cur;
  t->seekflag = 0;
  itm_clocklist &list = t->lists->permanent;
  t_itmclock *next = nullptr;
  bool seeked = false;
  size_t i = 0;
  while (i < list.size()) {
    t_itmclock *c = list[i];
    if (c->tick > p + ITM_PERM_NEAR_TICKS) {
      next = c;
      break;
    }
    if (c->tick < p - ITM_PERM_NEAR_TICKS) {
      i++;
      continue;
    }
    t->curtick = c->tick;
    if (c->fn) c->fn(c->owner);
    t->lastperm = c;
    t->curtick = 0;
    if (t->seekflag) {
      seeked = true;
      break;
    }
    /* the call may have changed the list: go on after this clock */
    if (i < list.size() && list[i] == c) i++;
    else {
      auto at = std::find(list.begin(), list.end(), c);
      // If the call removed this clock, i stays put, because the following entry has moved into
      // its index.
      if (at != list.end()) i = (size_t)(at - list.begin()) + 1;
    }
  }
  // A callback may have stopped the transport, and then nothing further is planned.
  if (!itm_getstate(t)) return;
  if (seeked) plan_permanent_from_now(t);
  else if (next) itm_pokeperm(t, next);
}

// Moves the position and carries the regular clocks along. The reference pair is updated first
// because the planning at the end works from it.
extern "C" void itm_seek(t_itm *t, double from, double to) {
  t = itm_orglobal(t);
  if (!t) return;
  t->reftime = itm_gettime();
  t->refticks = to;
  if (t->curtick != 0) t->curtick = to;
  if (t->sigchanged) {
    itm_setorigin(t, from, to);
    if (to < from) itm_updatepermanenttimes(t);
    t->sigchanged = 0;
  }
  for (t_itmclock *c : t->lists->regular) {
    if (!c->quantum) {
      double diff = c->tick - from;
      // A clock without a grid keeps its distance: from 1000 to 200, tick 1240 becomes 440. One
      // set while stopped and already behind becomes due at the new position, while one set while
      // running keeps its lateness.
      if (!c->setwhilerunning && diff < 0) diff = 0;
      c->tick = to + diff;
    } else {
      double gap = to - c->tick;
      // A clock at the new position or up to 3 ticks behind it keeps its tick. Others go to the
      // next grid line: with quantum 480 and to 1000, tick 2400 becomes ceil(1000 / 480) * 480 =
      // 1440.
      if (gap > ITM_EARLY_TICKS || gap < 0) {
        double q = (double)c->quantum;
        c->tick = std::ceil(to / q) * q;
      }
    }
  }
  // Clocks with and without a grid move by different amounts, so they can change places. The
  // stable sort keeps equal ticks in the order they had.
  std::stable_sort(t->lists->regular.begin(), t->lists->regular.end(),
                   [](t_itmclock *a, t_itmclock *b) { return a->tick < b->tick; });
  if (itm_getstate(t)) {
    itm_repoke(t);
    // Tells a pass whose callback made this seek to stop, since its position is out of date. The
    // passes clear the flag when they start.
    t->seekflag = 1;
  }
}

void itm_updatepermanenttimes(t_itm *t) {
  /* a recomputed value may move its own clock, so walk a copy */
  itm_clocklist copy = t->lists->permanent;
  for (t_itmclock *c : copy)
    if (c->timeobj) time_recompute_bbu(c->timeobj);
  t_itmclock *first = first_permanent_from(t, itm_getticks(t));
  // The permanent clock that ran last is not planned again, which would run it twice.
  if (first && first != t->lastperm) itm_pokeperm(t, first);
}

extern "C" void itm_switcheventlist(t_itm *t, t_symbol *name) {
  t = itm_orglobal(t);
  if (!t) return;
  if (name && !permanent_list_of(t, name, false)) permanent_list_of(t, name, true);
  t->curevlist = name;
  t->evlistseek = 1;
}

// The clocks are only uninstalled, not freed; they remain their owners' and can be set again.
extern "C" void itm_deleteeventlist(t_itm *t, t_symbol *name) {
  t = itm_orglobal(t);
  if (!t || !name) return;
  if (t->curevlist == name) t->curevlist = nullptr;
  auto found = t->lists->eventlists.find(name);
  if (found == t->lists->eventlists.end()) return;
  for (t_itmclock *c : found->second) c->transport = nullptr;
  t->lists->eventlists.erase(found);
}

extern "C" void itm_eventlistseek(t_itm *t) {
  t = itm_orglobal(t);
  if (t) t->evlistseek = 1;
}

// The array is newly allocated and not kept here, so the caller has to release it. With no lists,
// or when allocation fails, the results stay 0 and null. Names come in the map's pointer order,
// not alphabetically.
extern "C" void itm_geteventlistnames(t_itm *t, long *count, t_symbol ***names) {
  if (!count || !names) return;
  *count = 0;
  *names = nullptr;
  t = itm_orglobal(t);
  if (!t || t->lists->eventlists.empty()) return;
  long n = (long)t->lists->eventlists.size();
  *names = (t_symbol **)sysmem_newptr((long)sizeof(t_symbol *) * n);
  if (!*names) return;
  long i = 0;
  for (auto &e : t->lists->eventlists) (*names)[i++] = e.first;
  *count = n;
}

extern "C" void itm_dump(t_itm *t) {
  t = itm_orglobal(t);
  if (!t) return;
  const char *name = t->name->s_name;
  post("%s regular list:", name);
  for (t_itmclock *c : t->lists->regular) post_clock(c);
  post("%s permanent list:", name);
  for (t_itmclock *c : t->lists->permanent) post_clock(c);
  post("%s current eventlist:", name);
  // Of the named lists only the chosen one is printed. With curevlist null the heading stands
  // alone.
  if (t->curevlist)
    if (itm_clocklist *list = permanent_list_of(t, t->curevlist, false))
      for (t_itmclock *c : *list) post_clock(c);
}
