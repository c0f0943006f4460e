/* The engine core: signal objects, the chain and its swap, one vector.
   Invariants: an inlet reads its one source's outlet vector, the shared
   silence or a sum of its own, and no object writes what it reads; an
   outlet vector is written by its object alone.  The chain is changed only
   under the engine's lock, so a freed object's routines never run again. */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include <sys/mman.h>

#include "audio/engine_internal.h"
#include "kernel/objects/live_objects.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

using namespace zekaudio;

extern "C" {
int dsp_chainsize = 0;
}

namespace zekaudio {

static_assert(offsetof(t_pxobject, z_in) == sizeof(t_object), "signal header follows the object header");
static_assert(offsetof(t_pxjbox, z_in) == sizeof(t_jbox), "signal header follows the box record");
static_assert(offsetof(t_pxobject, z_misc) - offsetof(t_pxobject, z_in) ==
                  offsetof(t_pxjbox, z_misc) - offsetof(t_pxjbox, z_in),
              "one header layout after either record");

constinit Engine g_engine;

namespace {
thread_local bool t_audio_thread = false;
}
bool on_audio_thread() { return t_audio_thread; }
void set_audio_thread(bool on) { t_audio_thread = on; }

Chain::~Chain() {
  for (float *b : blocks) std::free(b);
  for (t_signal *s : signals) delete s;
}

const float *zero_vector() {
  static const float *z = [] {
    const size_t bytes = sizeof(float) * MAX_VECTOR;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // a plug-in that writes into an inlet without a cord faults at once
    void *p = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) return (const float *)p;
#endif
    float *v = (float *)std::aligned_alloc(64, bytes);
    std::memset(v, 0, bytes);
    return (const float *)v;
  }();
  return z;
}

/* ---- the engine's lock ---- */
namespace {

inline void relax(int &spins) {
  if (++spins < 64) __builtin_ia32_pause();
  else std::this_thread::yield();
}

/* Main side: holds chain_mutex and, once the vector under way has ended,
   keeps the audio thread from starting another.  On the audio thread
   itself no vector is under way but, at worst, the caller's own. */
class EngineLock {
 public:
  EngineLock() : lock_(engine().chain_mutex) {
    Engine &e = engine();
    e.excluded.store(1);
    int spins = 0;
    if (!on_audio_thread())
      while (e.busy.load()) relax(spins);
  }
  ~EngineLock() { engine().excluded.store(0, std::memory_order_release); }
  EngineLock(const EngineLock &) = delete;
  EngineLock &operator=(const EngineLock &) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

/* Audio side: a vector starts only while no chain change is under way. */
void enter_vector() {
  Engine &e = engine();
  int spins = 0;
  for (;;) {
    e.busy.store(1);
    if (!e.excluded.load()) break;
    e.busy.store(0);
    while (e.excluded.load(std::memory_order_acquire)) relax(spins);
  }
}
void leave_vector() { engine().busy.store(0, std::memory_order_release); }

}  // namespace

/* ---- the registry of signal objects (main thread) ---- */
namespace {

struct SigObj {
  SigHdr *hdr;
  uint64_t order;
  zek::LiveRef patcher;  // "#P" when it was made
  bool box;              // a box class: the object is its own box
};

std::mutex &reg_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<t_object *, SigObj> &registry() {
  static std::unordered_map<t_object *, SigObj> r;
  return r;
}
uint64_t s_order = 0;

/* the chain being compiled and the object whose "dsp" runs */
Chain *s_building = nullptr;
t_object *s_building_owner = nullptr;
/* what that object's "dsp" asked of the output buffers; the compiling
   thread's own, as another thread may ask for the buffers meanwhile */
thread_local bool t_took_buffers = false, t_took_states = false;

void setup_common(t_object *x, SigHdr *h, long n, bool box) {
  dsp_engine();
  if (n < 0) n = 0;
  if (n > 0x7fff) n = 0x7fff;
  h->z_in = 0;
  h->z_disabled = 0;
  h->z_count = (short)n;
  h->z_misc = 0;
  h->z_proxy = nullptr;
  if (n > 1) {
    void **proxies = (void **)sysmem_newptrclear((long)(sizeof(void *) * (size_t)(n - 1)));
    // inlets are prepended: make the rightmost first
    for (long i = n - 1; i >= 1 && proxies; --i) proxies[i - 1] = proxy_new(x, i, &h->z_in);
    h->z_proxy = proxies;
  }
  SigObj o;
  o.hdr = h;
  o.box = box;
  t_object *p = gensym("#P")->s_thing;
  o.patcher.set(p && object_valid(p) ? p : nullptr);
  std::lock_guard<std::mutex> lock(reg_mutex());
  o.order = ++s_order;
  registry()[x] = o;
}

/* Takes x's routines out of c, closing the gaps, and silences its outlets
   for the objects that read them.  Under the engine's lock: the words
   only move down, so nothing is allocated while the audio thread waits. */
void remove_object(Chain *c, t_object *x) {
  size_t out = 0, kept = 0;
  for (const Span &s : c->spans) {
    if (s.owner == x) continue;
    if (s.off != out) std::memmove(&c->words[out], &c->words[s.off], sizeof(intptr_t) * s.len);
    c->spans[kept++] = Span{out, s.len, s.owner};
    out += s.len;
  }
  c->words[out] = 0;
  c->words.resize(out + 1);
  c->spans.resize(kept);
  auto range = c->outlets.equal_range(x);
  for (auto it = range.first; it != range.second; ++it) std::memset(it->second, 0, sizeof(float) * (size_t)c->n);
  c->outlets.erase(x);
  c->objects.erase(x);
}

void free_common(t_object *x, SigHdr *h) {
  short n = 0;
  {
    std::lock_guard<std::mutex> lock(reg_mutex());
    auto it = registry().find(x);
    if (it == registry().end()) return;
    n = h->z_count;
    registry().erase(it);
  }
  {
    EngineLock lock;
    Chain *c = engine().current.load(std::memory_order_relaxed);
    if (c && c->objects.count(x)) remove_object(c, x);
  }
  // nothing of x runs any more; a class that tests the flag sees it
  h->z_disabled = 1;
  if (void **proxies = (void **)h->z_proxy) {
    for (short i = 0; i + 1 < n; ++i)
      if (proxies[i]) object_free(proxies[i]);
    sysmem_freeptr(proxies);
    h->z_proxy = nullptr;
  }
}

void add_routine(Chain *c, t_perfroutine f, long n, const intptr_t *args, t_object *owner) {
  c->spans.push_back(Span{c->words.size(), (size_t)n + 1, owner});
  c->words.push_back((intptr_t)f);
  c->words.insert(c->words.end(), args, args + n);
}

float *new_block(Chain *c, int n) {
  float *b = (float *)std::aligned_alloc(64, ((sizeof(float) * (size_t)n + 63) / 64) * 64);
  std::memset(b, 0, sizeof(float) * (size_t)n);
  c->blocks.push_back(b);
  return b;
}

t_signal *new_signal(Chain *c, int n, double sr, float *vec) {
  t_signal *s = new t_signal;
  s->s_n = n;
  s->s_vec = vec;
  s->s_sr = (float)sr;
  c->signals.push_back(s);
  return s;
}

/* The inlet's vector: silence, its one source's outlet, or the sum of its
   sources made by the routines added here (the owner's: they go with it). */
float *inlet_vector(Chain *c, const std::vector<float *> &sources, t_object *owner) {
  if (sources.empty()) return const_cast<float *>(zero_vector());
  if (sources.size() == 1) return sources[0];
  float *dst = new_block(c, c->n);
  const long k = (long)sources.size();
  for (long at = 0; at < k; at += FANIN_GROUP) {
    long m = std::min<long>(FANIN_GROUP, k - at);
    intptr_t a[2 + FANIN_GROUP] = {(intptr_t)dst, c->n};
    for (long j = 0; j < m; ++j) a[2 + j] = (intptr_t)sources[(size_t)(at + j)];
    add_routine(c, fanin_routine(m, at == 0), 2 + m, a, owner);
  }
  return dst;
}

bool is_within(t_object *patcher, t_object *top) {
  for (int depth = 0; patcher && depth < 256; ++depth) {
    if (patcher == top) return true;
    patcher = jpatcher_get_parentpatcher(patcher);
  }
  return false;
}

t_object *patcher_of(t_object *x, const SigObj &o) {
  t_object *box = nullptr;
  if (o.box) box = x;
  else object_obex_lookup(x, gensym("#B"), &box);
  t_object *p = box ? jbox_get_patcher(box) : nullptr;
  if (!p) p = (t_object *)o.patcher.get();
  return p;
}

struct Node {
  t_object *obj;
  SigHdr *hdr;
  uint64_t order;
  std::vector<int> sigout;  // outlet number -> signal outlet index, or -1
  int nsigout = 0;
  std::vector<std::vector<std::pair<int, int>>> in;  // per inlet: (source node, signal outlet)
  std::vector<int> down;                             // nodes fed by this one
  int indegree = 0;
};

t_symbol *sym_signal() {
  static t_symbol *s = gensym("signal");
  return s;
}

}  // namespace

/* Builds the chain of the signal objects of all patchers (window null) or
   of window and its sub-patchers; null with one line posted on a loop. */
Chain *compile_chain(t_object *window) {
  Engine &e = engine();
  std::vector<Node> nodes;
  std::unordered_map<t_object *, int> index;
  std::vector<t_object *> patchers;
  {
    std::lock_guard<std::mutex> lock(reg_mutex());
    std::vector<std::pair<uint64_t, t_object *>> sorted;
    for (auto &kv : registry()) sorted.push_back({kv.second.order, kv.first});
    std::sort(sorted.begin(), sorted.end());
    for (auto &so : sorted) {
      const SigObj &o = registry()[so.second];
      t_object *p = patcher_of(so.second, o);
      if (window && !is_within(p, window)) continue;
      Node nd;
      nd.obj = so.second;
      nd.hdr = o.hdr;
      nd.order = o.order;
      index[nd.obj] = (int)nodes.size();
      nodes.push_back(std::move(nd));
      if (p && std::find(patchers.begin(), patchers.end(), p) == patchers.end()) patchers.push_back(p);
    }
  }
  for (Node &nd : nodes) {
    nd.in.resize((size_t)std::max<short>(nd.hdr->z_count, 0));
    long outs = outlet_count(nd.obj);
    for (long i = 0; i < outs; ++i) {
      t_outlet *o = outlet_nth(nd.obj, i);
      nd.sigout.push_back(o && o->o_type == sym_signal() ? nd.nsigout++ : -1);
    }
  }
  for (t_object *p : patchers) {
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l)) {
      t_object *b1 = jpatchline_get_box1(l), *b2 = jpatchline_get_box2(l);
      t_object *o1 = b1 ? jbox_get_object(b1) : nullptr, *o2 = b2 ? jbox_get_object(b2) : nullptr;
      auto i1 = index.find(o1), i2 = index.find(o2);
      if (i1 == index.end() || i2 == index.end()) continue;
      Node &src = nodes[(size_t)i1->second];
      Node &dst = nodes[(size_t)i2->second];
      long out = jpatchline_get_outletnum(l), in = jpatchline_get_inletnum(l);
      if (out < 0 || out >= (long)src.sigout.size() || src.sigout[(size_t)out] < 0) continue;
      if (in < 0 || in >= (long)dst.in.size()) continue;
      dst.in[(size_t)in].push_back({i1->second, src.sigout[(size_t)out]});
      src.down.push_back(i2->second);
      dst.indegree++;
    }
  }
  // order by cords; objects flagged to run last wait until nothing else is ready
  std::vector<int> order, ready, late;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i].indegree) (nodes[i].hdr->z_misc & ZEK_DSP_PUTLAST ? late : ready).push_back((int)i);
  auto pop_first = [&](std::vector<int> &v) {
    auto it = std::min_element(v.begin(), v.end(),
                               [&](int a, int b) { return nodes[(size_t)a].order < nodes[(size_t)b].order; });
    int r = *it;
    v.erase(it);
    return r;
  };
  while (!ready.empty() || !late.empty()) {
    int k = !ready.empty() ? pop_first(ready) : pop_first(late);
    order.push_back(k);
    for (int d : nodes[(size_t)k].down)
      if (--nodes[(size_t)d].indegree == 0)
        (nodes[(size_t)d].hdr->z_misc & ZEK_DSP_PUTLAST ? late : ready).push_back(d);
  }
  if (order.size() < nodes.size()) {
    for (Node &nd : nodes)
      if (nd.indegree) {
        object_error(nd.obj, "dsp: signal loop through %s: audio not started",
                     object_classname(nd.obj) ? object_classname(nd.obj)->s_name : "?");
        break;
      }
    return nullptr;
  }
  Chain *c = new Chain;
  const int n = e.vs;
  c->n = n;
  // every outlet has a vector of its own, written by its object alone
  std::vector<std::vector<float *>> outvec(nodes.size());
  for (int k : order)
    for (int j = 0; j < nodes[(size_t)k].nsigout; ++j) {
      float *v = new_block(c, n);
      outvec[(size_t)k].push_back(v);
      c->outlets.emplace(nodes[(size_t)k].obj, v);
    }
  std::vector<t_signal *> sp;
  std::vector<short> counts;
  std::vector<float *> sources;
  for (int k : order) {
    Node &nd = nodes[(size_t)k];
    c->objects.insert(nd.obj);
    size_t nin = nd.in.size();
    sp.clear();
    counts.assign(nin + 1, 0);
    for (size_t i = 0; i < nin; ++i) {
      auto &srcs = nd.in[i];
      counts[i] = (short)std::min<size_t>(srcs.size(), 0x7fff);
      sources.clear();
      for (auto &sr : srcs) sources.push_back(outvec[(size_t)sr.first][(size_t)sr.second]);
      sp.push_back(new_signal(c, n, e.sr, inlet_vector(c, sources, nd.obj)));
    }
    for (float *v : outvec[(size_t)k]) sp.push_back(new_signal(c, n, e.sr, v));
    if (nd.hdr->z_disabled) nd.hdr->z_disabled = 0;  // the running chain may be reading it
    method dsp = zgetfn(nd.obj, gensym("dsp"));
    if (dsp) {
      s_building = c;
      s_building_owner = nd.obj;
      t_took_buffers = t_took_states = false;
      ((t_dspmethod)(void (*)(void))dsp)(nd.obj, sp.data(), counts.data());
      if (t_took_buffers && !t_took_states) c->clears_outputs = true;
      t_took_buffers = t_took_states = false;
      s_building = nullptr;
      s_building_owner = nullptr;
    }
  }
  c->words.push_back(0);
  return c;
}

/* While held, vectors run no chain; on returns once none runs one. */
void hold_chain(bool on) {
  Engine &e = engine();
  e.hold.store(on ? 1 : 0);
  if (on && !on_audio_thread()) {
    int spins = 0;
    while (e.busy.load()) relax(spins);
  }
}

/* Main thread: the new chain runs from the next vector on. */
void publish_chain(Chain *c) {
  Chain *old;
  {
    EngineLock lock;
    old = engine().current.exchange(c);
    dsp_chainsize = c ? (int)c->spans.size() : 0;
  }
  delete old;
}

void drop_chains() { publish_chain(nullptr); }

void note_output_buffers() { t_took_buffers = true; }
void note_output_states() { t_took_states = true; }

namespace {

/* Silences the channels among the eight from at that no one wrote in a
   vector but hold an older one's output. */
__attribute__((noinline)) void silence_stale(Engine &e, int at) {
  for (int ch = at; ch < at + 8 && ch < e.nout; ++ch)
    if (e.outstate[ch] == OUT_STALE) {
      std::memset(e.outbuf[ch], 0, sizeof(float) * (size_t)e.vs);
      e.outstate[ch] = OUT_SILENT;
    }
}

/* After a vector: a channel no one wrote is silenced once, and what each
   other channel holds becomes the last vector's for its next writer.
   Eight states a word: written (0) becomes stale (1), silent (2) stays;
   the states past the last channel are silent. */
inline void settle_word(Engine &e, int at) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  uint64_t s;
  std::memcpy(&s, e.outstate + at, sizeof s);
  if (s & ONES) [[unlikely]] {
    silence_stale(e, at);
    std::memcpy(&s, e.outstate + at, sizeof s);
  }
  s |= (~s >> 1) & ONES;
  std::memcpy(e.outstate + at, &s, sizeof s);
}
__attribute__((noinline)) void settle_more(Engine &e) {
  for (int at = 8, n = e.nout; at < n; at += 8) settle_word(e, at);
}
inline void settle_outputs(Engine &e) {
  settle_word(e, 0);
  if (e.nout > 8) [[unlikely]] settle_more(e);
}

/* A writer that does not ask for the states adds: every channel starts
   the vector silent and is taken as written. */
__attribute__((noinline)) void clear_outputs(Engine &e) {
  if (e.outblock) std::memset(e.outblock, 0, sizeof(float) * e.outlen);
  std::memset(e.outstate, OUT_WRITTEN, (size_t)e.nout);
}

inline void one_vector(Engine &e) {
  // the poll may free objects or change the chain: it runs outside the vector
  if (e.claimed.load(std::memory_order_relaxed)) [[unlikely]] {
    g_takeover.t_schedtime += 1000.0 * e.vs / e.sr;
    if (g_takeover.t_poll) g_takeover.t_poll();
  }
  enter_vector();
  // hold is read as the other side of its waiter's busy check
  if (Chain *c = e.hold.load() ? nullptr : e.current.load(std::memory_order_relaxed)) {
    if (c->clears_outputs) [[unlikely]] clear_outputs(e);
    for (intptr_t *w = c->words.data(); *w;) w = ((t_perfroutine)*w)(w);
  }
  settle_outputs(e);
  // release: a reader of the vector count sees everything the vector did
  e.vectors.fetch_add(1, std::memory_order_release);
  leave_vector();
}

}  // namespace

void process_vector() { one_vector(engine()); }

void process_vectors(long n) {
  Engine &e = engine();
  for (long i = 0; i < n; ++i) one_vector(e);
}

std::vector<t_object *> signal_objects() {
  std::lock_guard<std::mutex> lock(reg_mutex());
  std::vector<std::pair<uint64_t, t_object *>> sorted;
  for (auto &kv : registry()) sorted.push_back({kv.second.order, kv.first});
  std::sort(sorted.begin(), sorted.end());
  std::vector<t_object *> r;
  for (auto &s : sorted) r.push_back(s.second);
  return r;
}

bool is_building() { return s_building != nullptr; }
void building_add(t_perfroutine f, long n, const intptr_t *args) {
  if (s_building && f && n >= 0) add_routine(s_building, f, n, args, s_building_owner);
}
t_dspchain *building_chain() { return (t_dspchain *)s_building; }

bool chain_runs(t_object *x) {
  Engine &e = engine();
  if (!e.running.load()) return false;
  std::lock_guard<std::mutex> lock(e.chain_mutex);
  Chain *c = e.current.load();
  return c && c->objects.count(x);
}

}  // namespace zekaudio

/* ---- the published framework calls ---- */
extern "C" {

}  // extern "C"

namespace {
/* Signal cords are typed "signal": a class takes them through this method. */
void *signal_nothing(void *) { return nullptr; }
}  // namespace

extern "C" {

void class_dspinit(t_class *c) {
  dsp_engine();
  if (c) class_addmethod(c, (method)signal_nothing, "signal", ATOM_UNTYPED, 0);
}
void class_dspinitjbox(t_class *c) { class_dspinit(c); }
void z_add_signalmethod(void) {
  dsp_engine();
  addmess((method)signal_nothing, "signal", ATOM_UNTYPED, 0);
}
void z_sysinit(void) { dsp_engine(); }

void z_dsp_setup(t_pxobject *x, long n) {
  if (x) setup_common((t_object *)x, (SigHdr *)&x->z_in, n, false);
}
void z_jbox_dsp_setup(t_pxjbox *x, long n) {
  if (x) setup_common((t_object *)x, (SigHdr *)&x->z_in, n, true);
}
void z_dsp_free(t_pxobject *x) {
  if (x) free_common((t_object *)x, (SigHdr *)&x->z_in);
}
void z_jbox_dsp_free(t_pxjbox *x) {
  if (x) free_common((t_object *)x, (SigHdr *)&x->z_in);
}

void dsp_add(t_perfroutine f, long n, ...) {
  if (n < 0 || n > 4096) return;
  std::vector<intptr_t> a((size_t)n);
  va_list ap;
  va_start(ap, n);
  for (long i = 0; i < n; ++i) a[(size_t)i] = va_arg(ap, intptr_t);
  va_end(ap);
  building_add(f, n, a.data());
}

void dsp_addv(t_perfroutine f, long n, void **vector) {
  if (n < 0 || (n > 0 && !vector)) return;
  building_add(f, n, (const intptr_t *)vector);
}

t_dspchain *dspchain_get(void) { return building_chain(); }

float sys_getsr(void) { return (float)engine().sr; }
int sys_getblksize(void) { return engine().vs; }
int sys_getmaxblksize(void) { return MAX_VECTOR; }
int sys_getdspstate(void) { return engine().running.load() ? 1 : 0; }
int sys_getdspobjdspstate(t_object *x) { return x && chain_runs(x) ? 1 : 0; }

void set_zero(float *v, long n) {
  if (v && n > 0) std::memset(v, 0, (size_t)n * sizeof(float));
}
void *t_getbytes(long size) { return size > 0 ? sysmem_newptrclear(size) : nullptr; }
void t_freebytes(void *p, long) {
  if (p) sysmem_freeptr(p);
}
t_atom_long atom_getintarg(short which, short argc, t_atom *argv) {
  if (!argv || which < 0 || which >= argc) return 0;
  t_atom *a = argv + which;
  if (a->a_type == ATOM_LONG) return a->a_w.w_long;
  if (a->a_type == ATOM_FLOAT) {
    float f = a->a_w.w_float;
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.f) return INT32_MAX;
    if (f <= -2147483648.f) return INT32_MIN;
    return (t_atom_long)f;
  }
  return 0;
}

}  // extern "C"
