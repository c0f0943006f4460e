/* Transports: musical clocks that advance a tick position at a tempo under
   a time signature, and run itmclocks at tick positions.  Also the
   arithmetic of musical time: conversions, bars.beats.units, parsing and
   formatting of time given as atoms.
   Defined in libzekhost. */
#ifndef ZEK_ITM_H
#define ZEK_ITM_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _itm t_itm;
typedef struct _itmclock t_itmclock;

/* A clock source: where a transport reads position, state, tempo and time
   signature.  Outside code that creates a named source replaces these
   functions and notifies the attached transports ("updatestate", "tempo",
   "seek", "timesigchanged"). */
typedef struct _clocksource {
  t_object c_ob;
  void *c_obex;
  void (*getticks)(struct _clocksource *s, t_itm *t, double *out);
  long (*getstate)(struct _clocksource *s, t_itm *t);
  t_symbol *name;
  void *spare;
  void (*gettempo)(struct _clocksource *s, t_itm *t, double *out);
  void (*gettimesig)(struct _clocksource *s, t_itm *t, long *numerator, long *denominator);
} t_clocksource;

/* Flags of itm_parse and itm_format. */
enum {
  ITM_PARSE_POSITION = 0x1,   /* bars.beats.units are positions */
  ITM_PARSE_TICKS = 0x2,      /* the result must be ticks */
  ITM_PARSE_MS = 0x4,         /* the result must be ms */
  ITM_FORMAT_NOUNIT = 0x1000, /* formatting omits the unit atom */
  ITM_PARSE_POSITIVE = 0x4000 /* negative results become 0 */
};

/* Start-up: the transport, itmclock and time-value classes, the master
   transport and the host-sync record; once. */
ZEK_API void itm_initclass(void);

/* Finding and keeping transports. */
ZEK_API t_itm *itm_getglobal(void);
ZEK_API t_itm *itm_getnamed(t_symbol *name, t_object *scheduler, t_symbol *clocksource, long create);
ZEK_API t_itm *itm_getfromarg(t_object *o, t_symbol *name);
ZEK_API void itm_reference(t_itm *t);
ZEK_API void itm_dereference(t_itm *t);
ZEK_API t_symbol *itm_getname(t_itm *t);

/* Position, state and motion. */
ZEK_API long itm_getstate(t_itm *t);
ZEK_API double itm_getticks(t_itm *t);
ZEK_API double itm_gettime(void);
ZEK_API double itm_gettempo(t_itm *t);
ZEK_API void itm_sync(t_itm *t);
ZEK_API void itm_seek(t_itm *t, double from, double to);
/* 0, or -1 for a transport that is not clocked internally. */
ZEK_API long itm_pause(t_itm *t);
ZEK_API long itm_resume(t_itm *t);
ZEK_API void itm_settimesignature(t_itm *t, long num, long den, long flags);
ZEK_API void itm_gettimesignature(t_itm *t, long *num, long *den);

/* Clock sources. */
ZEK_API t_clocksource *itm_clocksource_getnamed(t_symbol *name, long create);
ZEK_API void itm_getclocksources(long *count, t_symbol ***names);

/* Event lists of permanent itmclocks. */
ZEK_API void itm_switcheventlist(t_itm *t, t_symbol *name);
ZEK_API void itm_deleteeventlist(t_itm *t, t_symbol *name);
ZEK_API void itm_eventlistseek(t_itm *t);
ZEK_API void itm_geteventlistnames(t_itm *t, long *count, t_symbol ***names);
ZEK_API void itm_dump(t_itm *t);

/* Transport-timed callbacks: fn(owner) runs when the position reaches the
   tick.  Free with object_free. */
ZEK_API t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method fn, void *arg,
                                 long permanent);
ZEK_API void itmclock_set(t_itmclock *c, t_itm *t, t_symbol *eventlist, double tick);
ZEK_API void itmclock_delay(t_itmclock *c, t_itm *t, t_symbol *eventlist, double ticks,
                            long quantum);
ZEK_API void itmclock_unset(t_itmclock *c);

/* Musical time.  itm_mstoticks and itm_tickstoms count 480 ticks to the
   quarter note whatever the resolution; bars.beats.units use the
   resolution. */
ZEK_API void itm_setresolution(double res);
ZEK_API double itm_getresolution(void);
ZEK_API double itm_tickstoms(t_itm *t, double ticks);
ZEK_API double itm_mstoticks(t_itm *t, double ms);
ZEK_API double itm_mstosamps(t_itm *t, double ms);
ZEK_API double itm_sampstoms(t_itm *t, double samps);
ZEK_API void itm_barbeatunitstoticks(t_itm *t, long bars, long beats, double units,
                                     double *ticks, char position);
ZEK_API void itm_tickstobarbeatunits(t_itm *t, double ticks, long *bars, long *beats,
                                     double *units, char position);
/* 0, or -1 for no atoms.  bbu receives bars, beats and units (3 longs)
   when they were read, and bbugiven is set then. */
ZEK_API long itm_parse(t_itm *t, long argc, const t_atom *argv, long flags, double *ticks,
                       double *ms, t_symbol **unit, long *bbu, char *bbugiven);
/* Allocates *argv (sysmem_newptr, the caller frees it). */
ZEK_API void itm_format(t_itm *t, double ms, double ticks, long flags, t_symbol *unit,
                        long *argc, t_atom **argv);
ZEK_API long itm_isunitfixed(t_symbol *unit);

ZEK_EXTERN_C_END

#endif
