/* Transports inside: the records behind t_itm and t_itmclock, and the
   calls the transport, its clocks, time units and time values share.
   All transport work runs on the thread of the transport's scheduler;
   nothing here takes a lock of its own. */
#ifndef ZEK_SCHEDULING_ITM_INTERNAL_H
#define ZEK_SCHEDULING_ITM_INTERNAL_H

#include <map>
#include <memory>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_attr.h"

enum {
  ITM_TICK_BUDGET = 300,      /* regular itmclocks one pass runs at most */
  ITM_DEFAULT_SR = 44100
};
constexpr double ITM_DEFAULT_RESOLUTION = 480.0;
constexpr double ITM_DEFAULT_TEMPO = 120.0;
constexpr double ITM_EARLY_TICKS = 3.0;     /* regular clocks this early run now */
constexpr double ITM_PERM_LATE_TICKS = 5.0; /* a permanent plan this late is kept */
constexpr double ITM_PERM_NEAR_TICKS = 1.0; /* permanent clocks this near the plan run */
constexpr double ITM_ORIGIN_UNITS = 240.0;  /* not scaled by the resolution */

using itm_clocklist = std::vector<t_itmclock *>;

/* The C++ side of a transport, owned by it. */
struct itm_lists {
  itm_clocklist regular;                    /* sorted by tick, equal ticks in order set */
  itm_clocklist permanent;                  /* the default event list, sorted likewise */
  std::map<t_symbol *, itm_clocklist> eventlists;
  std::shared_ptr<std::vector<t_itm *>> siblings; /* every transport of this name */
};

struct _itm {
  t_object ob;
  void *obex;
  t_symbol *name;
  itm_lists *lists;
  t_scheduler *scheduler;     /* also "#S" in the extension table; held */
  double reftime;             /* scheduler time at the last synchronisation */
  double refticks;            /* position at the last synchronisation */
  double curtick;             /* non-zero while an itmclock runs: its tick */
  t_clock *tickclock;         /* runs itm_tick */
  t_clock *permclock;         /* runs itm_permtick */
  long running;               /* state of the internal source */
  long tickbudget;
  t_itmclock *lastperm;       /* the last permanent itmclock run */
  char debug;
  double tempo;               /* "tempo": the internal source's */
  double ticksperms;
  double mspertick;
  double ticksperminute;      /* exact: positions from times multiply first */
  char seekflag;              /* a seek while running ends the passes */
  t_atom_long num, den;
  t_symbol *curevlist;        /* chosen by itm_switcheventlist, or null */
  char evlistseek;
  t_psy *psy;                 /* the host-sync record, master only */
  long refcount;
  t_atom_long sr;             /* "sr" */
  double lastpoked;
  double plannedperm;         /* -1 when nothing is planned */
  t_clocksource *source;
  t_symbol *sourcename;       /* "clocksource" */
  double originticks;
  t_atom_long originbar, originbeat;
  char resetbarcount;         /* "resetbarcount" */
  double lasttempo;
  char sigchanged;            /* a signature change waits for the next seek */
  double originunits;
};

struct _itmclock {
  t_object ob;
  void *obex;
  double tick;
  method fn;                  /* called as fn(owner) */
  void *arg;                  /* kept, not passed */
  t_object *owner;
  long permanent;
  long quantum;               /* grid recorded by itmclock_delay, 0 for none */
  t_symbol *eventlist;        /* null: the default list */
  t_itm *transport;           /* where it is installed, or null */
  t_timeobject *timeobj;      /* the time value owning it, or null */
  long setwhilerunning;
};

void itmclock_initclass();
/* A double truncated to a long, saturating instead of overflowing; NaN
   gives 0.  Time read from users may be any size. */
inline long itm_trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return (long)9.2e18;
  if (v <= -9.2e18) return (long)-9.2e18;
  return (long)v;
}

/* The transport used when a caller passes none. */
t_itm *itm_orglobal(t_itm *t);
bool itm_isinternal(t_itm *t);

double itm_getfuturems(t_itm *t, double tick);
void itm_poke(t_itm *t, double tick);
void itm_pokeperm(t_itm *t, t_itmclock *c);
void itm_repoke(t_itm *t);
void itm_tick(t_itm *t);
void itm_permtick(t_itm *t);
void itm_computetempo(t_itm *t);
/* Every transport takes up a new resolution: synchronised, its tempo
   fields recomputed and its wake-ups re-planned. */
void itm_resolution_changed();
void itm_setorigin(t_itm *t, double from, double to);
void itm_updatepermanenttimes(t_itm *t);
/* Unsets every itmclock installed in t, for freeing. */
void itm_releaseclocks(t_itm *t);
/* Sets the tempo as the "tempo" attribute does: refuses v <= 0; true when
   it changed.  The _notify form also tells the listeners. */
bool itm_settempo(t_itm *t, double v);
void itm_settempo_notify(t_itm *t, double v);

/* Ticks to samples at the tempo and sample rate, for phases. */
long itm_tickstosamps(t_itm *t, double ticks);

/* The note-value table, made with the first transport. */
void itm_notevalues_init();
/* Ticks at resolution 480 for a note-value name; -1 when unknown. */
double itm_notevalue_ticks(t_symbol *name);
/* The name whose tick count at resolution 480 is ticks, or null. */
t_symbol *itm_notevalue_name(long ticks);

/* Time values: the transport calls these when a signature changes. */
void time_initclass_internal();
void time_recompute_bbu(t_timeobject *tv);
extern "C" void time_initclass(void);

#endif
