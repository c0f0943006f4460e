/* The audio engine and its framework: signal classes, the signal header of
   their instances, the chain of perform routines and the engine object
   bound to "dsp".

   Defined in libzekaudio and libzekhost.  All but dsp_engine_load are the
   audio engine's, libzekaudio: a program that calls them or reads
   dsp_chainsize links -lzekaudio beside -lzekhost, and a signal plug-in
   links it beside the API shim (docs/usage.md gives the lines).

   Threads: class and instance set-up, "dsp" and every engine method run on
   the main thread; perform routines run on the audio thread (the calling
   thread for the offline device). */
#ifndef ZEK_DSP_H
#define ZEK_DSP_H

#include "zek_types.h"
#include "zek_class.h"
#include "zek_jbox.h"
#include "zek_dspstatus.h"

ZEK_EXTERN_C_BEGIN

/* ---- records ---- */

/* One signal: the vector of an inlet or an outlet during one chain.  An
   inlet's vector is read-only: it may be another object's outlet or the
   silence that every inlet without a cord shares.  An outlet's vector is
   the object's own, never one of its inlets'. */
typedef struct _signal {
  int32_t s_n;   /* vector size, a power of two */
  float *s_vec;  /* s_n samples, owned by the engine */
  float s_sr;    /* sample rate */
} t_signal;

/* The signal header, after the object header (classic and object-style
   classes) ... */
typedef struct _pxobject {
  t_object z_ob;
  int32_t z_in;       /* current inlet: the proxies write it */
  void *z_proxy;      /* the proxies of inlets 1.. (engine-owned) */
  int32_t z_disabled; /* non-zero: perform routines must do nothing */
  short z_count;      /* number of signal inlets */
  short z_misc;       /* flag word, ZEK_DSP_* below */
} t_pxobject;

/* ... or after the box record (box classes). */
typedef struct _pxjbox {
  t_jbox z_box;
  int32_t z_in;
  void *z_proxy;
  int32_t z_disabled;
  short z_count;
  short z_misc;
} t_pxjbox;

/* Flag word: the object's routines run after all others of its chain
   (a reader of buffers that other objects write in the same vector). */
enum { ZEK_DSP_PUTLAST = 2 };

/* A perform routine gets w (its words are w[1]..w[n]) and returns w + n + 1. */
typedef intptr_t *(*t_perfroutine)(intptr_t *w);

typedef struct _dspchain t_dspchain;

/* "dsp" is sent untyped as
     void dsp(t_object *x, t_signal **sp, short *count)
   sp: the object's signal inlets, then its signal outlets; count: the
   number of signal connections of each inlet. */
typedef void (*t_dspmethod)(t_object *x, t_signal **sp, short *count);

/* ---- class and instance set-up ---- */
ZEK_API void class_dspinit(t_class *c);     /* object-style classes */
ZEK_API void class_dspinitjbox(t_class *c); /* box classes, after jbox_initclass */
ZEK_API void z_add_signalmethod(void);      /* classic classes, after setup */
ZEK_API void z_sysinit(void);               /* binds the engine to "dsp" */

/* n signal inlets; inlets after the first also take ints and floats. */
ZEK_API void z_dsp_setup(t_pxobject *x, long n);
ZEK_API void z_jbox_dsp_setup(t_pxjbox *x, long n);
/* The first step of freeing: takes x's routines out of the running chain
   (its outlets fall silent); none of them runs once it returns. */
ZEK_API void z_dsp_free(t_pxobject *x);
ZEK_API void z_jbox_dsp_free(t_pxjbox *x);

/* ---- the chain being built (inside "dsp") ---- */
ZEK_API void dsp_add(t_perfroutine f, long n, ...);
ZEK_API void dsp_addv(t_perfroutine f, long n, void **vector); /* vector copied */
ZEK_API t_dspchain *dspchain_get(void);
/* routines in the chain last compiled */
ZEK_API extern int dsp_chainsize;

/* ---- queries ---- */
ZEK_API float sys_getsr(void);
ZEK_API int sys_getblksize(void);
ZEK_API int sys_getmaxblksize(void);
ZEK_API int sys_getdspstate(void);
ZEK_API int sys_getdspobjdspstate(t_object *x);
ZEK_API void set_zero(float *vector, long n);
ZEK_API void *t_getbytes(long size);
ZEK_API void t_freebytes(void *p, long size);
ZEK_API t_atom_long atom_getintarg(short which, short argc, t_atom *argv);
/* null: the next start covers all patchers */
ZEK_API void z_patcher_for_dsp(t_object *patcher);

/* ---- engine methods, looked up with zgetfn on the object bound to "dsp" ----
   "start"(engine, long 0), "startwindow"(engine, patcher), "stop"(engine),
   "open"(engine), "wclose"(engine);
   "iovs" "sr" "sigvs" "takeover" "cpulimit" "optimize" "timecode"(engine, long);
   "inremap" "outremap"(engine, long channel, long value);
   "xgetoption"(engine, long index, t_atom_long *result);
   typed: "setdriver" (two symbols), "setoption" (two longs), "override"
   (selector, longs), "status".  The object starts with t_dspstatus. */
typedef void (*t_dsp_outputbuffers_fn)(t_object *engine, float ***buffers, short **map, long *count,
                                       long *vectorsize, long *word, long *samplerate);
typedef void (*t_dsp_outdevused_fn)(t_object *engine, long channel);
/* "outputfresh"(engine): the state of each buffer that "outputbuffers"
   gives, state[k] for buffers[k], k < count; the record lives as long as
   the engine.  An object that asks for it in its "dsp" and then writes a
   buffer whose state is not DSP_OUT_WRITTEN writes the whole vector
   (storing, NaN as 0, what 0 + x would be) and sets the state to
   DSP_OUT_WRITTEN; where the state is DSP_OUT_WRITTEN it adds.  While an
   object of the chain takes the buffers in its "dsp" without asking for
   their states, the engine clears them before each vector instead. */
enum { DSP_OUT_WRITTEN = 0 };
typedef struct _dsp_outstate {
  float **buffers;
  unsigned char *state;
  long count;
} t_dsp_outstate;
typedef t_dsp_outstate *(*t_dsp_outputfresh_fn)(t_object *engine);
typedef void (*t_dsp_xgetoption_fn)(t_object *engine, long index, t_atom_long *result);

/* The host's loader (in the host library): opens libzekaudio from beside
   the host library when it is not loaded, binds "dsp" and answers the
   engine, or null. */
ZEK_API t_object *dsp_engine_load(void);

/* ---- devices and the offline API (tests, rendering) ---- */
enum { DSP_DEVICE_OFFLINE = 0, DSP_DEVICE_NULL = 1, DSP_DEVICE_AUDIO = 2 };

/* The engine object, made and bound to "dsp" on first use. */
ZEK_API t_object *dsp_engine(void);
/* Chooses the device of the next start (not while audio runs): 0 or -1. */
ZEK_API t_zek_err dsp_setdevice(long device);
ZEK_API long dsp_getdevice(void);
/* Sample rate, signal vector size (a power of two, 1..4096) and output
   channel count (1..512) of the next start: 0 or -1. */
ZEK_API t_zek_err dsp_setformat(double samplerate, long vectorsize, long outchannels);
/* Offline: start with the offline device (the chain of all patchers, or
   of patcher and its sub-patchers), run n vectors on the calling thread,
   stop.  0 or -1. */
ZEK_API t_zek_err dsp_offline_start(double samplerate, long vectorsize, long outchannels);
ZEK_API t_zek_err dsp_offline_startwindow(t_object *patcher, double samplerate, long vectorsize,
                                          long outchannels);
ZEK_API long dsp_offline_run(long nvectors);
ZEK_API void dsp_offline_stop(void);
/* The engine's output buffer of physical channel ch (from 0) after the
   last vector, or null; the vector size samples are valid. */
ZEK_API float *dsp_output(long ch);
/* Vectors run since the last start. */
ZEK_API long dsp_vectorcount(void);
/* Rebuilds the chain while audio runs; the new one is taken at the next
   vector boundary. */
ZEK_API void dsp_rechain(void);
/* The null device's latest period starts (ns from its start, oldest
   first, at most 4096): the count copied. */
ZEK_API long dsp_null_periods(int64_t *ns, long max);
/* Under- and over-runs of the sound card since it opened, or -1. */
ZEK_API long dsp_device_xruns(void);

ZEK_EXTERN_C_END

#endif
