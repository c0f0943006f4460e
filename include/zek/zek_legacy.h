/* Support functions of the classic object style: instances of classic
   classes, sending atoms by their first atom, old clock names, the
   scheduler lockout, event serial numbers, version and assistance text.
   Defined in libzekhost. */
#ifndef ZEK_LEGACY_H
#define ZEK_LEGACY_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct outlet;

/* Assistance buffers handed to "assist" methods and assist_string hold this
   many bytes; nothing is written past them. */
#define ZEK_ASSIST_MAX 512

ZEK_API void *newobject(void *classvar);
ZEK_API void *newinstance(t_symbol *s, short argc, t_atom *argv);
ZEK_API void *outlet_atoms(struct outlet *o, short argc, t_atom *argv);

ZEK_API void clock_xdelay(void *clock, long ms);
ZEK_API void clock_xset(void *clock, long time);
ZEK_API void clock_xunset(void *clock);
ZEK_API long gettime(void);
ZEK_API long getschedtime(void);
ZEK_API long getexttime(void);
ZEK_API short clock_getextfmt(void);
ZEK_API short defvolume(void);

/* The lockout flag is kept per thread, so that a restore on one thread
   never undoes a set made on another. */
ZEK_API short lockout_set(short value);
ZEK_API void wind_noworrymove(short value);
ZEK_API short zekversion(void);
ZEK_API void zekversion_set(short version);
ZEK_API void evnum_incr(void);
ZEK_API long evnum_get(void);

/* Fetches string index + first inlet (msg 1) or first outlet (msg 2) of
   string list rsrc and formats it into dst, which holds ZEK_ASSIST_MAX bytes. */
ZEK_API void assist_string(short rsrc, long msg, long index, short firstin, short firstout,
                           char *dst, ...);
ZEK_API void stdassist(void);
ZEK_API void assist_text(void);
ZEK_API void assist_sprintf(void);
ZEK_API void SIOUXclrscr(void);
ZEK_API void *callback_new(void);

ZEK_API void exterror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEK_API void c_notyet(void);

/* Calls of older hosts kept for plug-ins that still make them: most do
   nothing, some post that they are no longer supported. */
ZEK_API void drawstr(void);
ZEK_API void inspector_open(t_object *x);
ZEK_API void hilite_settarget(void);
ZEK_API void hilite_clearall(void);
ZEK_API void notify_free(t_object *x);
ZEK_API void GWorldFromPict(void);
ZEK_API void plug_init(void);
ZEK_API void plug_free(void);
ZEK_API void plug_setloopfun(void);
ZEK_API void plug_setoptions(long a, long b, long c);
ZEK_API void plug_getoptions(long *a, long *b, long *c);
ZEK_API void wind_clean(t_object *window);

ZEK_EXTERN_C_END

#endif
