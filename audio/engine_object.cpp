/* The engine object bound to "dsp": its status record, its methods, start
   and stop, and the offline API. */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/engine_internal.h"

namespace zekaudio {
// Callers here take a null return as failure and hand only a non-null chain to publish_chain();
// after that they never touch it again.
Chain *compile_chain(t_object *window);
void publish_chain(Chain *c);
void drop_chains();
void hold_chain(bool on);
std::vector<t_object *> signal_objects();
}  // namespace zekaudio

using namespace zekaudio;

namespace {

// A t_dspengine pointer is cast to t_object * and back, so the status record has to stay the first
// member.
struct t_dspengine {
  t_dspstatus st;
};

t_class *s_engine_class = nullptr;
t_class *s_driver_class = nullptr;
t_dspengine *s_engine = nullptr;
t_dspstatus_driver *s_driver = nullptr;
t_object *s_window_next = nullptr;  // z_patcher_for_dsp
t_qelem *s_overlimit_q = nullptr;

// Sized for the largest input and output counts together, because inputs and outputs share the
// array.
t_dspstatus_channel s_channels[2 * MAX_CHANNELS];
t_dspstatus_driverentry s_drivers[2];
const char *const s_driver_names[2] = {"NullAudio", "ALSA"};
const long s_driver_devices[2] = {DSP_DEVICE_NULL, DSP_DEVICE_AUDIO};

const int32_t s_sr_choices[] = {22050, 32000, 44100, 48000, 88200, 96000};
const int32_t s_iovs_choices[] = {64, 128, 256, 512, 1024, 2048};
const int32_t s_sigvs_choices[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
// 64. The v > 0 test is needed because 0 would pass the bit test.
bool power_of_two(long v) { return v > 0 && (v & (v - 1)) == 0; }

// Both results are the I/O vector size last copied in by fill_driver_fields(); either pointer may
// be null.
void driver_latency(t_dspstatus_driver *d, t_atom_long *first, t_atom_long *second) {
  if (!d) return;
  if (first) *first = d->d_iovs;
  if (second) *second = d->d_iovs;
}

/* The status boxes walk their own list through "next". */
void tell_statusboxes(const char *what) {
  t_symbol *head = gensym(DSPSTATUS_SYM_LISTHEAD);
  if (!head->s_thing) return;
  // s_thing does not point at the first box but at a variable holding its address, hence the
  // double dereference.
  t_object *x = *(t_object **)head->s_thing;
  t_symbol *sel = gensym(what), *next = gensym("next");
  // The count bounds the walk, so a list that loops back on itself still ends; an object that is
  // no longer valid ends it too.
  for (int guard = 0; x && guard < 100000; ++guard) {
    if (!object_valid(x)) break;
    if (method m = zgetfn(x, sel)) m(x);
    method n = zgetfn(x, next);
    x = n ? (t_object *)n(x) : nullptr;
  }
}

void overlimit_fire(void *) {
  // Rearms note_cpu() before the boxes are told, so an overload during the notification can queue
  // another one.
  engine().overlimit.store(0);
  tell_statusboxes("overlimit");
}

// Copies the engine's format into the status record and the driver object. It dereferences
// s_engine, so dsp_engine() must have created it; the setters call it after changing a value so
// that readers of the record see the new one.
void fill_driver_fields() {
  Engine &e = engine();
  t_dspstatus &st = s_engine->st;
  st.s_sr = (int32_t)e.sr;
  st.s_sigvs = e.vs;
  if (!st.s_iovs) st.s_iovs = 512;
  if (s_driver) {
    s_driver->d_numinputs = e.nin;
    s_driver->d_numoutputs = e.nout;
    s_driver->d_sigvs = e.vs;
    s_driver->d_iovs = st.s_iovs;
    s_driver->d_sr = e.sr;
  }
  // Inputs come first and outputs follow from index nin. With 2 in and 2 out, slots 0 and 1 are
  // "Input 1" and "Input 2", slots 2 and 3 "Output 1" and "Output 2".
  for (int i = 0; i < e.nin; ++i) {
    char name[32];
    snprintf(name, sizeof name, "Input %d", i + 1);
    s_channels[i].c_name = gensym(name);
  }
  for (int i = 0; i < e.nout; ++i) {
    char name[32];
    snprintf(name, sizeof name, "Output %d", i + 1);
    s_channels[e.nin + i].c_name = gensym(name);
  }
}

/* The output channels lie one after another in one block, so that one
   memset a vector clears them all.  Laid out only while no vector runs.
   Blocks are never freed: outdev~ keeps the addresses of the pointers and
   a caller may keep a buffer; a larger format takes a new block. */
void ensure_outbuffers() {
  Engine &e = engine();
  if (e.running.load()) return;
  static std::vector<float *> &blocks = *new std::vector<float *>;  // outlives every exit hook
  static size_t capacity = 0;
  const size_t need = (size_t)e.nout * (size_t)e.vs;
  if (need > capacity) {
    // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded
    // up: one channel of 8 samples is 32 bytes and takes 64.
    float *b = (float *)std::aligned_alloc(64, (sizeof(float) * need + 63) / 64 * 64);
    std::memset(b, 0, sizeof(float) * need);
    blocks.push_back(b);
    capacity = need;
  }
  // The list cannot be empty here: nout and vs are at least 1, so the first call exceeds the
  // capacity of 0. A smaller format reuses the newest block, which is also the largest.
  float *b = blocks.back();
  for (int ch = 0; ch < e.nout; ++ch) e.outbuf[ch] = b + (size_t)ch * (size_t)e.vs;
  e.outblock = b;
  e.outlen = need;
  // a new layout leaves anything in the block: the first vector overwrites or clears it
  std::memset(e.outstate, OUT_SILENT, sizeof e.outstate);
  // Only the first nout channels have a place in this layout; the ones above keep OUT_SILENT from
  // the line before.
  std::memset(e.outstate, OUT_STALE, (size_t)e.nout);
  e.outstates.count = e.nout;
}

// Tells the signal objects whether audio is on: 1 before the chain is compiled, 0 once it is
// dropped or could not be started.
void send_dspstate(long on) {
  t_symbol *s = gensym("dspstate");
  for (t_object *x : signal_objects())
    if (method m = zgetfn(x, s)) ((void (*)(t_object *, long))(void (*)(void))m)(x, on);
}

// Repeated calls with the same value do nothing, so each t_claim(1) is paired with one t_claim(0).
// The flag is raised after the claim callback and lowered before the release callback; either way
// the callback is optional.
void claim(bool on) {
  Engine &e = engine();
  if (on && !e.claimed.load()) {
    if (g_takeover.t_claim) g_takeover.t_claim(1);
    e.claimed.store(1);
  } else if (!on && e.claimed.load()) {
    e.claimed.store(0);
    if (g_takeover.t_claim) g_takeover.t_claim(0);
  }
}

}  // namespace

namespace zekaudio {

// The device is closed before running is cleared and the chains are dropped, so that the driver of
// the vectors goes first. The early return keeps a second stop from sending "dspstate" 0 again.
void engine_stop() {
  Engine &e = engine();
  if (!e.running.load()) return;
  device_close();
  e.running.store(0);
  claim(false);
  drop_chains();
  send_dspstate(0);
}

int engine_start(t_object *window) {
  Engine &e = engine();
  // Creates the engine object if need be; fill_driver_fields() below writes into it.
  dsp_engine();
  if (e.running.load()) {
    // a start while running takes in what changed
    e.window = window;
    dsp_rechain();
    return 0;
  }
  // Has to come before running is set, since ensure_outbuffers() leaves the layout alone while
  // running. Compiling comes later because objects may ask for the buffer addresses in the
  // process.
  ensure_outbuffers();
  fill_driver_fields();
  e.window = window;
  e.vectors.store(0);
  send_dspstate(1);
  Chain *c = compile_chain(window);
  if (!c) {
    send_dspstate(0);
    return -1;
  }
  publish_chain(c);
  e.running.store(1);
  if (e.takeover) claim(true);
  // Remembers what this run was started on. e.device may change back afterwards, as in
  // dsp_offline_startwindow(), so dsp_offline_run() checks this copy.
  e.active_device = e.device;
  // The chain is already published and running is set when the device opens, so its first vector
  // finds both ready. On failure the steps above are undone in the order engine_stop() uses.
  if (e.device != DSP_DEVICE_OFFLINE && device_open(e.device) != 0) {
    e.running.store(0);
    claim(false);
    drop_chains();
    send_dspstate(0);
    return -1;
  }
  return 0;
}

/* From the audio thread: the measurement of one vector's time. */
void note_cpu(double fraction) {
  if (!s_engine) return;
  // The record's fields are plain doubles shared with the main side, so both are accessed through
  // atomic_ref; relaxed order is enough because no other data depends on them.
  std::atomic_ref<double>(s_engine->st.s_cputime).store(fraction, std::memory_order_relaxed);
  double limit = std::atomic_ref<double>(s_engine->st.s_cpulimit).load(std::memory_order_relaxed);
  // A limit of 0 turns the check off. With a limit of 0.5, a fraction of 0.6 sets the flag and
  // queues overlimit_fire(); further overloads find the flag already 1 and queue nothing until it
  // is cleared.
  if (limit > 0 && fraction > limit && !engine().overlimit.exchange(1) && s_overlimit_q) qelem_set(s_overlimit_q);
}

}  // namespace zekaudio

namespace {

/* ---- methods ---- */
void m_start(t_dspengine *, long) {
  t_object *w = s_window_next;
  engine_start(w);
}
// A null or no longer valid patcher starts all windows.
void m_startwindow(t_dspengine *, t_object *patcher) { engine_start(patcher && object_valid(patcher) ? patcher : nullptr); }
void m_stop(t_dspengine *) { engine_stop(); }

void m_status(t_dspengine *, t_symbol *, long, t_atom *) {
  Engine &e = engine();
  static const char *const devs[] = {"offline", "null", "audio device"};
  // The device number is clamped to 0..2 so that it can index the names.
  post("dsp: audio %s, %s, sampling rate %g, signal vector %d, %d outputs, %d routines",
       e.running.load() ? "on" : "off", devs[std::min<long>(std::max<long>(e.device, 0), 2)], e.sr, e.vs, e.nout,
       dsp_chainsize);
}
void m_open(t_dspengine *x) { m_status(x, nullptr, 0, nullptr); }
void m_wclose(t_dspengine *) {}

// A full stop and start rather than dsp_rechain(), because the output buffers are laid out anew
// only while stopped. The window is kept so that the same patcher restarts.
void restart_if_running() {
  Engine &e = engine();
  if (!e.running.load()) return;
  t_object *w = e.window;
  engine_stop();
  engine_start(w);
}

void m_sr(t_dspengine *, long v) {
  if (v < 1000 || v > 768000) {
    error("dsp: sampling rate %ld out of range", v);
    return;
  }
  engine().sr = (double)v;
  fill_driver_fields();
  restart_if_running();
  tell_statusboxes("reset");
}
void m_sigvs(t_dspengine *, long v) {
  if (!power_of_two(v) || v > MAX_VECTOR) {
    error("dsp: signal vector size %ld is not a power of two from 1 to %d", v, (int)MAX_VECTOR);
    return;
  }
  engine().vs = (int)v;
  fill_driver_fields();
  restart_if_running();
  tell_statusboxes("reset");
}
void m_iovs(t_dspengine *, long v) {
  if (!power_of_two(v) || v > 8192) {
    error("dsp: I/O vector size %ld is not a power of two up to 8192", v);
    return;
  }
  // Changes only the record and the driver's copy; unlike the sampling rate and the signal vector
  // size, it does not restart the audio.
  s_engine->st.s_iovs = (int32_t)v;
  fill_driver_fields();
  tell_statusboxes("reset");
}
void m_takeover(t_dspengine *, long v) {
  Engine &e = engine();
  e.takeover = v != 0;
  s_engine->st.s_takeover = (int32_t)e.takeover;
  // While stopped only the setting is stored; engine_start() makes the claim later.
  if (e.running.load()) claim(e.takeover != 0);
}
void m_cpulimit(t_dspengine *, long v) {
  if (v < 0) v = 0;
  if (v > 100) v = 100;
  engine().cpulimit = v;
  // The argument is a percentage and the record holds a fraction, the unit note_cpu() compares: 50
  // is stored as 0.5. Clearing overlimit lets the new limit report at once.
  std::atomic_ref<double>(s_engine->st.s_cpulimit).store(v / 100.0, std::memory_order_relaxed);
  engine().overlimit.store(0);
}
void m_optimize(t_dspengine *, long v) {
  engine().optimize = v != 0;
  s_engine->st.s_optimize = (int32_t)(v != 0);
}
void m_timecode(t_dspengine *, long v) { engine().timecode = v != 0; }

// Channels and targets count from 1, the map from 0, and -1 means not connected. With a limit of
// 2, a target of 2 is stored as 1, while 0, 3 or a negative one gives -1. A channel outside
// 1..MAX_CHANNELS is ignored.
void remap(short *map, long ch, long v, int limit) {
  if (ch < 1 || ch > MAX_CHANNELS) return;
  if (v < 0) v = 0;
  map[ch - 1] = (short)(v == 0 || v > limit ? -1 : v - 1);
}
void m_inremap(t_dspengine *, long ch, long v) { remap(engine().inmap, ch, v, engine().nin); }
void m_outremap(t_dspengine *, long ch, long v) { remap(engine().outmap, ch, v, engine().nout); }

void m_xgetoption(t_dspengine *, long, t_atom_long *result) {
  if (result) *result = 0;  // the devices here have no options
}

void m_outputbuffers(t_dspengine *, float ***buffers, short **map, long *count, long *vs, long *word,
                     long *sr) {
  Engine &e = engine();
  // Does nothing while running, so a query then gets the buffers in use; while stopped it makes
  // sure they match the current format.
  ensure_outbuffers();
  note_output_buffers();
  if (buffers) *buffers = e.outbuf;
  if (map) *map = e.outmap;
  if (count) *count = e.nout;
  if (vs) *vs = e.vs;
  if (word) *word = 0;
  if (sr) *sr = (long)e.sr;
}
void m_outdevused(t_dspengine *, long) {}
t_dsp_outstate *m_outputfresh(t_dspengine *) {
  // The record returned is the engine's own, not a copy, and asking is noted for the object being
  // compiled.
  note_output_states();
  return &engine().outstates;
}

void m_setdriver(t_dspengine *, t_symbol *, long ac, t_atom *av) {
  t_symbol *name = ac > 0 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : gensym("");
  long device = -1;
  for (int i = 0; i < 2; ++i)
    if (name == gensym(s_driver_names[i])) device = s_driver_devices[i];
  if (!*name->s_name) device = DSP_DEVICE_OFFLINE;
  // An unknown name leaves before anything is changed, so audio that is running goes on.
  if (device < 0) {
    error("dsp: no audio driver %s", name->s_name);
    return;
  }
  Engine &e = engine();
  bool was = e.running.load() != 0;
  t_object *w = e.window;
  // Stopped before e.device changes, then restarted on the new device with the window saved above.
  if (was) engine_stop();
  e.device = device;
  s_engine->st.s_drivername = device == DSP_DEVICE_OFFLINE ? gensym("") : name;
  s_engine->st.s_subname = gensym("");
  s_engine->st.s_driver = device == DSP_DEVICE_OFFLINE ? nullptr : s_driver;
  if (was) engine_start(w);
  tell_statusboxes("reset");
}
void m_setoption(t_dspengine *, t_symbol *, long, t_atom *) {}

// The first atom names a setting and the rest are its values. The two remaps take two values and
// are called directly.
void m_override(t_dspengine *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || av[0].a_type != ATOM_SYMBOL) return;
  const char *sel = av[0].a_w.w_sym->s_name;
  long v1 = atom_getintarg(1, (short)ac, av), v2 = atom_getintarg(2, (short)ac, av);
  if (!strcmp(sel, "inremap")) m_inremap(x, v1, v2);
  else if (!strcmp(sel, "outremap")) m_outremap(x, v1, v2);
  else if (method m = zgetfn((t_object *)x, av[0].a_w.w_sym)) {
    // The call below passes exactly one long, so only methods with that signature may be listed;
    // any other selector is ignored.
    static const char *const ones[] = {"iovs", "sr", "sigvs", "takeover", "cpulimit", "optimize", "timecode"};
    for (const char *o : ones)
      if (!strcmp(sel, o)) ((void (*)(t_dspengine *, long))(void (*)(void))m)(x, v1);
  }
}

void m_free(t_dspengine *) {}

void make_class() {
  t_class *c = class_new("dspengine", nullptr, (method)m_free, (long)sizeof(t_dspengine), nullptr, 0);
  class_addmethod(c, (method)m_start, "start", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_startwindow, "startwindow", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_stop, "stop", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_open, "open", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_wclose, "wclose", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_iovs, "iovs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_sr, "sr", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_sigvs, "sigvs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_takeover, "takeover", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_cpulimit, "cpulimit", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_optimize, "optimize", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_timecode, "timecode", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_inremap, "inremap", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_outremap, "outremap", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_xgetoption, "xgetoption", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_outputbuffers, "outputbuffers", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_outdevused, "outdevused", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_outputfresh, "outputfresh", ATOM_UNTYPED, 0);
  // ATOM_VARIABLE handlers take a symbol, a count and atoms, whereas the ATOM_UNTYPED ones above
  // have argument lists of their own that a caller must match exactly.
  class_addmethod(c, (method)m_setdriver, "setdriver", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_setoption, "setoption", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_override, "override", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_status, "status", ATOM_VARIABLE, 0);
  class_register(gensym("nobox"), c);
  s_engine_class = c;
  t_class *d = class_new("dspdriver", nullptr, nullptr, (long)sizeof(t_dspstatus_driver), nullptr, 0);
  class_addmethod(d, (method)driver_latency, "latency", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), d);
  s_driver_class = d;
}

// Runs when the object is created and again from dsp_setformat(), so a new format also puts both
// channel maps back to one-to-one.
void fill_record() {
  Engine &e = engine();
  t_dspstatus &st = s_engine->st;
  st.s_channels = s_channels;
  st.s_options = nullptr;
  st.s_numoptions = 0;
  st.s_inmap = e.inmap;
  st.s_outmap = e.outmap;
  st.s_numchannels = MAX_CHANNELS;
  for (int i = 0; i < MAX_CHANNELS; ++i) {
    // With nout 2, outputs 0 and 1 map to themselves and all higher ones hold -1.
    e.outmap[i] = (short)(i < e.nout ? i : -1);
    e.inmap[i] = (short)(i < e.nin ? i : -1);
  }
  st.s_numsr = (int32_t)(sizeof s_sr_choices / sizeof *s_sr_choices);
  st.s_numiovs = (int32_t)(sizeof s_iovs_choices / sizeof *s_iovs_choices);
  st.s_numsigvs = (int32_t)(sizeof s_sigvs_choices / sizeof *s_sigvs_choices);
  // The counts above come from the same arrays, so a choice added there is picked up, provided the
  // record's array has room for it.
  memcpy(st.s_srchoices, s_sr_choices, sizeof s_sr_choices);
  memcpy(st.s_iovschoices, s_iovs_choices, sizeof s_iovs_choices);
  memcpy(st.s_sigvschoices, s_sigvs_choices, sizeof s_sigvs_choices);
  for (int i = 0; i < 2; ++i) {
    s_drivers[i].de_name = gensym(s_driver_names[i]);
    s_drivers[i].de_subs = nullptr;
    s_drivers[i].de_menuindex = i + 1;
    s_drivers[i].de_next = i == 0 ? &s_drivers[1] : nullptr;
  }
  st.s_drivers = s_drivers;
  st.s_drivername = gensym("");
  st.s_subname = gensym("");
  st.s_iovs = 512;
  st.s_cpuscale = 1.0;
  st.s_cpulimit = 0.0;
  st.s_driver = nullptr;
  fill_driver_fields();
}

}  // namespace

extern "C" {

t_object *dsp_engine(void) {
  // Created on first use and kept; later calls return the same object.
  if (s_engine) return (t_object *)s_engine;
  make_class();
  s_engine = (t_dspengine *)object_alloc(s_engine_class);
  if (!s_engine) return nullptr;
  s_driver = (t_dspstatus_driver *)object_alloc(s_driver_class);
  s_overlimit_q = qelem_new(nullptr, (method)overlimit_fire);
  // Needs s_engine, and s_driver for the driver's fields, so it follows both allocations. The
  // symbol is bound last, so whoever finds the engine through it sees a filled record.
  fill_record();
  gensym(DSPSTATUS_SYM_ENGINE)->s_thing = (t_object *)s_engine;
  return (t_object *)s_engine;
}

// Only remembers the patcher; the next "start" message reads it.
void z_patcher_for_dsp(t_object *patcher) { s_window_next = patcher; }

t_zek_err dsp_setdevice(long device) {
  if (device < DSP_DEVICE_OFFLINE || device > DSP_DEVICE_AUDIO || engine().running.load()) return -1;
  dsp_engine();
  engine().device = device;
  s_engine->st.s_driver = device == DSP_DEVICE_OFFLINE ? nullptr : s_driver;
  // The driver names begin at device 1, as offline has none.
  s_engine->st.s_drivername = device == DSP_DEVICE_OFFLINE ? gensym("") : gensym(s_driver_names[device - 1]);
  return 0;
}
long dsp_getdevice(void) { return engine().device; }

t_zek_err dsp_setformat(double sr, long vs, long nout) {
  Engine &e = engine();
  // Written as a negated range so that a NaN rate, which fails both comparisons, is refused too.
  if (e.running.load() || !(sr >= 1000 && sr <= 768000) || !power_of_two(vs) || vs > MAX_VECTOR || nout < 1 ||
      nout > MAX_CHANNELS)
    return -1;
  dsp_engine();
  e.sr = sr;
  e.vs = (int)vs;
  e.nout = (int)nout;
  fill_record();
  return 0;
}

t_zek_err dsp_offline_startwindow(t_object *patcher, double sr, long vs, long nout) {
  // dsp_setformat() refuses while running, so the stop comes first; if the format is then
  // rejected, the audio stays off.
  engine_stop();
  if (dsp_setformat(sr, vs, nout) != 0) return -1;
  long dev = engine().device;
  // Offline is set only for the start; the chosen device is put back whatever the result.
  engine().device = DSP_DEVICE_OFFLINE;
  int r = engine_start(patcher);
  engine().device = dev;
  return r;
}
t_zek_err dsp_offline_start(double sr, long vs, long nout) { return dsp_offline_startwindow(nullptr, sr, vs, nout); }

long dsp_offline_run(long n) {
  Engine &e = engine();
  if (!e.running.load() || e.active_device != DSP_DEVICE_OFFLINE) return 0;
  // The calling thread plays the audio thread for the length of the run, and the mark is removed
  // before returning.
  set_audio_thread(true);
  if (n < 0) n = 0;
  process_vectors(n);
  set_audio_thread(false);
  return n;
}
void dsp_offline_stop(void) { engine_stop(); }

float *dsp_output(long ch) {
  Engine &e = engine();
  // An entry is null until ensure_outbuffers() has laid out that channel.
  return ch >= 0 && ch < e.nout ? e.outbuf[ch] : nullptr;
}
long dsp_vectorcount(void) { return engine().vectors.load(); }

void dsp_rechain(void) {
  Engine &e = engine();
  if (!e.running.load()) return;
  // objects may remake the buffers their routines use in "dsp": the running
  // chain sits out (silence) until the new one is in
  hold_chain(true);
  Chain *c = compile_chain(e.window);
  // If compiling fails, the chain already current stays and resumes once the hold is lifted, which
  // therefore has to happen on both paths.
  if (c) publish_chain(c);
  hold_chain(false);
}

}  // extern "C"
