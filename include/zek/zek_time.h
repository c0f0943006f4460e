/* Time values: an object's attribute holding a duration or position in any
   time unit.  Tempo-relative values are scheduled on a transport, fixed
   ones (ms, hh:mm:ss, hz, samples) on a clock through a setclock.
   Defined in libzekhost. */
#ifndef ZEK_TIME_H
#define ZEK_TIME_H

#include "zek_types.h"
#include "zek_itm.h"

ZEK_EXTERN_C_BEGIN

struct mclass;
typedef struct _time t_timeobject;

/* Flags of a value (time_new), of class_time_addattr (where they share a
   bit the meaning is given second) and of time_listen. */
enum {
  TIME_FLAGS_POSITION = 0x1,       /* bars.beats.units count from 1.1.0 */
  TIME_FLAGS_TICKSONLY = 0x2,      /* parse to ticks / only tempo-relative units */
  TIME_FLAGS_FIXEDONLY = 0x4,      /* parse to ms / only fixed units */
  TIME_FLAGS_LOOKAHEAD = 0x8,      /* class: adds "lookahead" */
  TIME_FLAGS_USECLOCK = 0x10,      /* make the clock and the itmclock */
  TIME_FLAGS_TICKCALLBACK = 0x20,  /* clocks call time_tick / class: adds "defer" */
  TIME_FLAGS_FIXED = 0x40,         /* the current unit is fixed */
  TIME_FLAGS_PERMANENT = 0x80,     /* permanent itmclock, scheduled when set */
  TIME_FLAGS_TRANSPORT = 0x100,    /* class: adds "transport" */
  TIME_FLAGS_EVENTLIST = 0x200,    /* class: adds "eventlist" */
  TIME_FLAGS_CHECKSCHEDULE = 0x400,/* ask the owner "canschedule" first */
  TIME_FLAGS_LISTENTICKS = 0x800,  /* time_listen: a fixed value does not attach */
  TIME_FLAGS_NOUNITS = 0x1000,     /* formatting omits the unit atom */
  TIME_FLAGS_BBUSOURCE = 0x2000,   /* last given in bars.beats.units */
  TIME_FLAGS_POSITIVE = 0x4000     /* negative parsed values become 0 */
};


ZEK_API void class_time_addattr(struct mclass *c, const char *attrname, const char *attrlabel, long flags);

ZEK_API t_timeobject *time_new(t_object *owner, t_symbol *attrname, method tick, long flags);
ZEK_API t_timeobject *time_getnamed(t_object *owner, t_symbol *attrname);
ZEK_API void time_setvalue(t_timeobject *tv, t_symbol *s, long argc, const t_atom *argv);
ZEK_API double time_getms(t_timeobject *tv);
ZEK_API double time_getticks(t_timeobject *tv);
ZEK_API t_itm *time_getitm(t_timeobject *tv);
ZEK_API long time_isfixedunit(t_timeobject *tv);
ZEK_API void time_schedule(t_timeobject *tv, t_timeobject *quantize);
ZEK_API void time_now(t_timeobject *tv, t_timeobject *quantize);
ZEK_API void time_schedule_limit(t_timeobject *tv, t_timeobject *quantize);
ZEK_API void time_stop(t_timeobject *tv);
ZEK_API void time_tick(t_timeobject *tv);
ZEK_API double time_calcquantize(t_timeobject *tv, t_itm *t, t_timeobject *quantize);
ZEK_API void time_listen(t_timeobject *tv, t_symbol *msattr, long flags);
ZEK_API void time_getphase(t_timeobject *tv, double *phase, double *slope, double *ticks);
ZEK_API void time_enable_attributes(t_timeobject *tv);
ZEK_API void time_setclock(t_timeobject *tv, t_symbol *sc);

ZEK_EXTERN_C_END

#endif
