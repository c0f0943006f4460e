/* outdev~: each signal inlet is added into one logical output channel of
   the engine.  The output table holds, per inlet, the address of the
   engine's buffer pointer for its physical channel; perform routines read
   it at every run, so "set" and "list" move an inlet at the next vector
   with one atomic store and no new chain.  Write positions of the
   routines that change rate or vector size sit in counters allocated once
   for every inlet: a chain still running while "dsp" builds the next one
   keeps valid counters (they are only zeroed, never replaced).  The
   engine's output states let the first writer of a vector store, where
   the engine then clears nothing. */
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "plugins/common/ext_common.h"
#include "plugins/common/sigadapt.h"
#include "plugins/common/sigloops.h"
#include "zek/zek_dsp.h"

namespace {

enum { OUTDEV_MAXCHANNEL = 512 };

typedef std::atomic<float **> t_outentry; /* written on any thread, read by the audio thread */
typedef std::atomic<int32_t> t_counter;   /* zeroed on the main thread, advanced by the audio thread */

static_assert(sizeof(t_outentry) == sizeof(float **), "an output entry is one pointer");
static_assert(sizeof(t_counter) == sizeof(int32_t), "a counter is one 32-bit word");

struct t_outdev {
  t_pxobject ob;
  int32_t count;        /* signal inlets */
  int32_t *channels;    /* per inlet: 0 (off) or 1 .. 512 */
  t_outentry *outputs;  /* per inlet: &engine buffer pointer, or null */
  int32_t ncounters;    /* counters in use by the last set-up */
  t_counter *counters;  /* one per inlet: a routine never needs more */
  int32_t inhost;
  t_object *patcher;
  std::atomic<t_dsp_outstate *> outstates; /* the engine's, from "dsp" (of no buffer: it clears) */
};

t_messlist *s_outdev_class;
t_symbol *ps_dsp, *ps_stop, *ps_open, *ps_wclose, *ps_outputbuffers,
    *ps_outdevused, *ps_vst, *ps_P, *ps_pluginterface;

/* a binding that is no object is refused by zgetfn with its own line */
t_object *engine() { return ps_dsp->s_thing; }

/* ---- engine requests ---- */

void call_engine(t_object *e, t_symbol *s, short, t_atom *) {
  if (method m = zgetfn(e, s)) m(e);
}

void global_start(t_outdev *x) { ext::sigadapt_start(&x->ob.z_in, false, nullptr); }
void local_start(t_outdev *x) { ext::sigadapt_start(&x->ob.z_in, true, x->patcher); }

void stop(t_outdev *) {
  if (t_object *e = engine()) call_engine(e, ps_stop, 0, nullptr);
}

void outdev_int(t_outdev *x, t_atom_long n) {
  if (n) global_start(x);
  else stop(x);
}

void outdev_dblclick(t_outdev *) {
  if (t_object *e = engine()) call_engine(e, ps_open, 0, nullptr);
}

/* the engine owns the deferred call: it outlives any outdev~ */
void defer_engine(t_symbol *s) {
  if (t_object *e = engine()) defer(e, (method)call_engine, s, 0, nullptr);
}
void outdev_open(t_outdev *) { defer_engine(ps_open); }
void outdev_wclose(t_outdev *) { defer_engine(ps_wclose); }

/* ---- channels ---- */

struct Buffers {
  float **buffers = nullptr;
  short *map = nullptr;
  long count = 0, vectorsize = 0, word = 0, samplerate = 0;
};

bool output_buffers(t_object *e, Buffers *b) {
  auto fn = (t_dsp_outputbuffers_fn)zgetfn(e, ps_outputbuffers);
  if (!fn) return false;
  fn(e, &b->buffers, &b->map, &b->count, &b->vectorsize, &b->word, &b->samplerate);
  return true;
}

/* the entry of logical channel (from 1) in the engine's buffers, or null */
float **entry_for(const Buffers &b, long channel) {
  if (!b.buffers || !b.map || channel < 1 || channel > OUTDEV_MAXCHANNEL) return nullptr;
  long p = b.map[channel - 1];
  return p >= 0 && p < b.count ? &b.buffers[p] : nullptr;
}

void change_channel(t_outdev *x, long inlet, long value) {
  if (inlet < 0 || inlet >= x->count) return;
  int32_t ch = value < 0 ? 0 : value > OUTDEV_MAXCHANNEL ? OUTDEV_MAXCHANNEL : (int32_t)value;
  x->channels[inlet] = ch;
  if (ch == 0) {
    x->outputs[inlet].store(nullptr, std::memory_order_release);
    return;
  }
  t_object *e = engine();
  Buffers b;
  if (!e || !output_buffers(e, &b)) return; /* the entry stays as it was */
  x->outputs[inlet].store(entry_for(b, ch), std::memory_order_release);
}

void outdev_set(t_outdev *x, t_atom_long v) { change_channel(x, proxy_getinlet(&x->ob.z_ob), (long)v); }

void outdev_list(t_outdev *x, t_symbol *, long ac, t_atom *av) {
  for (long i = 0; i < ac && i < x->count; i++) change_channel(x, i, ext::sat_int32(atom_getfloat(av + i)));
}

/* ---- perform routines ---- */

/* The buffer this run writes, or null; a first writer of a routine that
   writes part of the vector clears the rest. */
inline float *output_of(t_outdev *x, intptr_t inlet, bool *first) {
  if (x->ob.z_disabled) return nullptr;
  float **entry = x->outputs[inlet].load(std::memory_order_acquire);
  float *out = entry ? *entry : nullptr;
  if (out) *first = ext::sigadapt_first(x->outstates.load(std::memory_order_relaxed), entry);
  return out;
}
inline float *partial_output_of(t_outdev *x, intptr_t inlet, long V) {
  bool first = false;
  float *out = output_of(x, inlet, &first);
  if (out && first) std::memset(out, 0, sizeof(float) * (size_t)V);
  return out;
}

/* (object, input, inlet, n) */
intptr_t *perform_direct(intptr_t *w) {
  t_outdev *x = (t_outdev *)w[1];
  bool first = false;
  if (float *out = output_of(x, w[3], &first)) {
    if (first) ext::sigadapt_put_direct((const float *)w[2], out, (long)w[4]);
    else ext::sigadapt_add_direct((const float *)w[2], out, (long)w[4]);
  }
  return w + 5;
}

/* (object, input, inlet, n): n a multiple of the wide block, the usual vector */
EXT_SIGNAL_LOOP intptr_t *perform_direct_wide(intptr_t *w) {
  t_outdev *x = (t_outdev *)w[1];
  bool first = false;
  if (float *out = output_of(x, w[3], &first)) {
    if (first) ext::sigadapt_wide<true>((const float *)w[2], out, (long)w[4]);
    else ext::sigadapt_wide<false>((const float *)w[2], out, (long)w[4]);
  }
  return w + 5;
}

t_counter &counter_of(t_outdev *x, intptr_t c) { return x->counters[c]; }
/* (object, input, inlet, n, V, [q,] counter) */
using Resampled = ext::SigAdaptRoutines<t_outdev, partial_output_of, counter_of>;

void reset_counters(t_outdev *x, long used) {
  for (long c = 0; c < x->count; c++) x->counters[c].store(0, std::memory_order_relaxed);
  x->ncounters = (int32_t)used;
}

void outdev_dsp(t_outdev *x, t_signal **sp, short *count) {
  t_object *e = engine();
  if (x->inhost || !e) return;
  Buffers b;
  bool answered = output_buffers(e, &b);
  x->outstates.store(ext::sigadapt_outstates(answered ? e : nullptr), std::memory_order_relaxed);
  auto used = (t_dsp_outdevused_fn)zgetfn(e, ps_outdevused);
  long c = 0;
  for (long i = 0; i < x->count; i++) {
    if (!count[i] || !answered) continue;
    /* an inlet that is off or unmapped still gets its routine (adding
       nothing), so a later "set" is heard without a new chain */
    long k = x->channels[i] - 1;
    float **entry = k >= 0 ? entry_for(b, k + 1) : nullptr;
    t_signal *in = sp[i];
    ext::SigAdaptPlan plan;
    if (const char *err = ext::sigadapt_plan(in->s_n, in->s_sr, b.vectorsize, (double)b.samplerate, &plan)) {
      reset_counters(x, c);
      object_error(&x->ob.z_ob, "%s", err);
      return;
    }
    x->outputs[i].store(entry, std::memory_order_release);
    switch (plan.kind) {
      case ext::SIGADAPT_DIRECT:
        dsp_add(in->s_n % ext::SIGNAL_WIDE ? perform_direct : perform_direct_wide, 4, x, in->s_vec, (intptr_t)i,
                (intptr_t)in->s_n);
        break;
      case ext::SIGADAPT_DOWN:
      case ext::SIGADAPT_UP:
        dsp_add(plan.kind == ext::SIGADAPT_DOWN ? Resampled::down : Resampled::up, 7, x, in->s_vec, (intptr_t)i,
                (intptr_t)in->s_n, (intptr_t)b.vectorsize, (intptr_t)plan.q, (intptr_t)c);
        c++;
        break;
      case ext::SIGADAPT_SIZE:
        dsp_add(Resampled::size, 6, x, in->s_vec, (intptr_t)i, (intptr_t)in->s_n, (intptr_t)b.vectorsize,
                (intptr_t)c);
        c++;
        break;
    }
    if (entry && used) used(e, k);
  }
  reset_counters(x, c);
}

void outdev_assist(t_outdev *x, void *, long kind, long index, char *dst) {
  if (!dst || kind != 1 || index < 0 || index >= x->count) return;
  if (index == 0) snprintf(dst, 512, "(signal) Audio Out Ch %i, start (1) and stop (0)", (int)x->channels[0]);
  else snprintf(dst, 512, "(signal) Audio Out Ch %i", (int)x->channels[index]);
}

void outdev_saveprefs(t_outdev *) {}

/* ---- life ---- */

bool in_plugin_host(t_object *x) {
  if (ps_vst->s_thing) return true;
  t_object *patcher = nullptr;
  if (object_obex_lookup(x, ps_P, &patcher) || !patcher) return false;
  t_object *mark = nullptr;
  return object_obex_lookup(patcher, ps_pluginterface, &mark) == 0;
}

void *outdev_new(t_symbol *, long argc, t_atom *argv) {
  t_outdev *x = (t_outdev *)newobject(s_outdev_class);
  if (!x) return nullptr;
  t_atom defaults[2];
  if (argc <= 0) {
    atom_setlong(defaults, 1);
    atom_setlong(defaults + 1, 2);
    argc = 2;
    argv = defaults;
  }
  long n = argc > 32767 ? 32767 : argc;
  x->count = (int32_t)n;
  x->channels = (int32_t *)t_getbytes(n * (long)sizeof(int32_t));
  x->outputs = (t_outentry *)t_getbytes(n * (long)sizeof(t_outentry));
  x->counters = (t_counter *)t_getbytes(n * (long)sizeof(t_counter));
  if (!x->channels || !x->outputs || !x->counters) {
    object_error(&x->ob.z_ob, "out of memory");
    if (x->channels) t_freebytes(x->channels, n * (long)sizeof(int32_t));
    if (x->outputs) t_freebytes(x->outputs, n * (long)sizeof(t_outentry));
    if (x->counters) t_freebytes(x->counters, n * (long)sizeof(t_counter));
    x->channels = nullptr;
    x->outputs = nullptr;
    x->counters = nullptr;
    x->count = 0;
    freeobject(&x->ob.z_ob);
    return nullptr;
  }
  for (long i = 0; i < n; i++) {
    t_atom_long v = atom_getintarg((short)i, (short)n, argv);
    x->channels[i] = v < 1 ? 1 : v > OUTDEV_MAXCHANNEL ? OUTDEV_MAXCHANNEL : (int32_t)v;
    new (&x->outputs[i]) t_outentry(nullptr);
    new (&x->counters[i]) t_counter(0);
  }
  new (&x->outstates) std::atomic<t_dsp_outstate *>(ext::sigadapt_outstates(nullptr));
  z_dsp_setup(&x->ob, n);
  x->ncounters = 0;
  x->inhost = in_plugin_host(&x->ob.z_ob) ? 1 : 0;
  x->patcher = ps_P->s_thing;
  return x;
}

void outdev_free(t_outdev *x) {
  z_dsp_free(&x->ob);
  long n = x->count;
  if (x->counters) t_freebytes(x->counters, n * (long)sizeof(t_counter));
  if (x->channels) t_freebytes(x->channels, n * (long)sizeof(int32_t));
  if (x->outputs) t_freebytes(x->outputs, n * (long)sizeof(t_outentry));
}

}  // namespace

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ps_dsp = gensym("dsp");
  ps_stop = gensym("stop");
  ps_open = gensym("open");
  ps_wclose = gensym("wclose");
  ps_outputbuffers = gensym("outputbuffers");
  ps_outdevused = gensym("outdevused");
  ps_vst = gensym("##vst##");
  ps_P = gensym("#P");
  ps_pluginterface = gensym("##pluginterface##");
  setup(&s_outdev_class, (method)outdev_new, (method)outdev_free, (short)sizeof(t_outdev), nullptr,
        ATOM_VARIABLE, 0);
  z_add_signalmethod();
  addmess((method)outdev_dsp, "dsp", ATOM_UNTYPED, 0);
  addint((method)outdev_int);
  addmess((method)global_start, "start", 0);
  addmess((method)local_start, "startwindow", 0);
  addmess((method)stop, "stop", 0);
  addmess((method)outdev_set, "set", ATOM_LONG, 0);
  addmess((method)outdev_list, "list", ATOM_VARIABLE, 0);
  addmess((method)outdev_dblclick, "dblclick", ATOM_UNTYPED, 0);
  addmess((method)outdev_open, "open", 0);
  addmess((method)outdev_wclose, "wclose", 0);
  addmess((method)outdev_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)outdev_saveprefs, "saveprefs", ATOM_UNTYPED, 0);
  finder_addclass();
  return 0;
}
