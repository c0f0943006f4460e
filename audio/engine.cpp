/* The engine core: signal objects, the chain and its swap, one vector. */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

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

Engine &engine() {
  static Engine e;
  return e;
}

namespace {
thread_local bool t_audio_thread = false;
}
bool on_audio_thread() { return t_audio_thread; }
void set_audio_thread(bool on) { t_audio_thread = on; }

Chain::~Chain() {
  for (float *b : blocks) std::free(b);
  for (t_signal *s : signals) delete s;
}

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

void wait_audio_leaves() {
  if (on_audio_thread()) return;
  Engine &e = engine();
  uint64_t c = e.cycle.load();
  if (!(c & 1)) return;
  while (e.cycle.load() == c) std::this_thread::yield();
}

void mark_dead(Chain *c, t_object *x) {
  if (!c || !c->objects.count(x)) return;
  for (size_t i = 0; i < c->routines.size(); ++i)
    if (c->routines[i].owner == x) c->dead[i].store(c->routines[i].standin ? 0 : 1);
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
  Engine &e = engine();
  {
    std::lock_guard<std::mutex> lock(e.chain_mutex);
    // pending before current: only the audio thread moves one to the other
    mark_dead(e.pending.load(), x);
    mark_dead(e.current.load(), x);
  }
  wait_audio_leaves();
  {
    // a vector taking the pending chain holds it in neither slot for a
    // moment; once that vector has ended it is the current one
    std::lock_guard<std::mutex> lock(e.chain_mutex);
    mark_dead(e.pending.load(), x);
    mark_dead(e.current.load(), x);
  }
  wait_audio_leaves();
  // set only once no perform routine of x can be running: they read it unlocked
  h->z_disabled = 1;
  {
    // the chains no longer count it as running
    std::lock_guard<std::mutex> lock(e.chain_mutex);
    if (Chain *c = e.pending.load()) c->objects.erase(x);
    if (Chain *c = e.current.load()) c->objects.erase(x);
  }
  if (void **proxies = (void **)h->z_proxy) {
    for (short i = 0; i + 1 < n; ++i)
      if (proxies[i]) object_free(proxies[i]);
    sysmem_freeptr(proxies);
    h->z_proxy = nullptr;
  }
}

/* ---- routines of the engine's own ---- */
intptr_t *zero_perform(intptr_t *w) {
  std::memset((float *)w[1], 0, sizeof(float) * (size_t)w[2]);
  return w + 3;
}
intptr_t *copy_perform(intptr_t *w) {
  std::memcpy((float *)w[1], (const float *)w[2], sizeof(float) * (size_t)w[3]);
  return w + 4;
}
/* w: dst, n, k, k sources */
intptr_t *sum_perform(intptr_t *w) {
  float *dst = (float *)w[1];
  long n = (long)w[2], k = (long)w[3];
  std::memcpy(dst, (const float *)w[4], sizeof(float) * (size_t)n);
  for (long j = 1; j < k; ++j) {
    const float *src = (const float *)w[4 + j];
    for (long i = 0; i < n; ++i) dst[i] += src[i];
  }
  return w + 4 + k;
}

void add_routine(Chain *c, t_perfroutine f, long n, const intptr_t *args, t_object *owner) {
  Routine r;
  r.fn = f;
  r.off = c->words.size();
  r.owner = owner;
  r.standin = false;
  c->words.push_back((intptr_t)f);
  for (long i = 0; i < n; ++i) c->words.push_back(args[i]);
  c->routines.push_back(r);
}

float *new_block(Chain *c, int n) {
  float *b = (float *)std::aligned_alloc(64, ((sizeof(float) * (size_t)n + 63) / 64) * 64);
  std::memset(b, 0, sizeof(float) * (size_t)n);
  c->blocks.push_back(b);
  return b;
}

t_signal *new_signal(Chain *c, int n, double sr) {
  t_signal *s = new t_signal;
  s->s_n = n;
  s->s_vec = new_block(c, n);
  s->s_sr = (float)sr;
  c->signals.push_back(s);
  return s;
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
  std::vector<std::vector<t_signal *>> outsig(nodes.size());
  for (int k : order) {
    Node &nd = nodes[(size_t)k];
    for (int j = 0; j < nd.nsigout; ++j) outsig[(size_t)k].push_back(new_signal(c, n, e.sr));
  }
  for (int k : order) {
    Node &nd = nodes[(size_t)k];
    c->objects.insert(nd.obj);
    size_t nin = nd.in.size();
    std::vector<t_signal *> sp;
    std::vector<short> counts(nin + 1, 0);
    for (size_t i = 0; i < nin; ++i) {
      // each inlet has a vector of its own: a routine may write into it
      t_signal *s = new_signal(c, n, e.sr);
      sp.push_back(s);
      auto &srcs = nd.in[i];
      counts[i] = (short)std::min<size_t>(srcs.size(), 0x7fff);
      if (srcs.empty()) {
        intptr_t a[2] = {(intptr_t)s->s_vec, n};
        add_routine(c, zero_perform, 2, a, nullptr);
      } else if (srcs.size() == 1) {
        intptr_t a[3] = {(intptr_t)s->s_vec, (intptr_t)outsig[(size_t)srcs[0].first][(size_t)srcs[0].second]->s_vec, n};
        add_routine(c, copy_perform, 3, a, nullptr);
      } else {
        std::vector<intptr_t> a = {(intptr_t)s->s_vec, n, (intptr_t)srcs.size()};
        for (auto &sr : srcs) a.push_back((intptr_t)outsig[(size_t)sr.first][(size_t)sr.second]->s_vec);
        add_routine(c, sum_perform, (long)a.size(), a.data(), nullptr);
      }
    }
    for (t_signal *s : outsig[(size_t)k]) sp.push_back(s);
    if (nd.hdr->z_disabled) nd.hdr->z_disabled = 0;  // the running chain may be reading it
    method dsp = zgetfn(nd.obj, gensym("dsp"));
    if (dsp) {
    s_building = c;
    s_building_owner = nd.obj;
    ((t_dspmethod)(void (*)(void))dsp)(nd.obj, sp.data(), counts.data());
    s_building = nullptr;
    s_building_owner = nullptr;
    }
    // once the object is freed its outlets read as silence
    for (t_signal *s : outsig[(size_t)k]) {
      intptr_t a[2] = {(intptr_t)s->s_vec, n};
      add_routine(c, zero_perform, 2, a, nd.obj);
      c->routines.back().standin = true;
    }
  }
  c->words.push_back(0);
  c->dead.reset(new std::atomic<int>[c->routines.size() + 1]);
  for (size_t i = 0; i < c->routines.size(); ++i) c->dead[i].store(c->routines[i].standin ? 1 : 0);
  return c;
}

/* While held, vectors run no chain; on returns once none runs one. */
void hold_chain(bool on) {
  engine().hold.store(on ? 1 : 0);
  if (on) wait_audio_leaves();
}

void reclaim_retired() {
  for (auto &slot : engine().retired)
    if (Chain *c = slot.exchange(nullptr)) delete c;
}

/* Main thread: the new chain is taken at the next vector boundary. */
void publish_chain(Chain *c) {
  Engine &e = engine();
  std::lock_guard<std::mutex> lock(e.chain_mutex);
  reclaim_retired();
  if (!e.running.load() || !e.current.load()) {
    Chain *old = e.current.exchange(c);
    delete e.pending.exchange(nullptr);
    wait_audio_leaves();
    delete old;
  } else {
    // the audio thread never took an older pending one: it is ours to free
    delete e.pending.exchange(c);
  }
  dsp_chainsize = c ? (int)c->routines.size() : 0;
}

void drop_chains() {
  Engine &e = engine();
  std::lock_guard<std::mutex> lock(e.chain_mutex);
  wait_audio_leaves();
  delete e.pending.exchange(nullptr);
  delete e.current.exchange(nullptr);
  reclaim_retired();
  dsp_chainsize = 0;
}

void process_vector() {
  Engine &e = engine();
  e.cycle.fetch_add(1);
  if (Chain *p = e.pending.load(); p) {
    // keep the old chain until a slot for it is free
    for (auto &slot : e.retired) {
      Chain *expected = nullptr;
      Chain *old = e.current.load();
      if (slot.compare_exchange_strong(expected, old)) {
        e.current.store(e.pending.exchange(nullptr));
        break;
      }
    }
  }
  for (int ch = 0; ch < e.nout; ++ch)
    if (e.outbuf[ch]) std::memset(e.outbuf[ch], 0, sizeof(float) * (size_t)e.vs);
  if (e.claimed.load(std::memory_order_relaxed)) {
    g_takeover.t_schedtime += 1000.0 * e.vs / e.sr;
    if (g_takeover.t_poll) g_takeover.t_poll();
  }
  if (Chain *c = e.hold.load() ? nullptr : e.current.load()) {
    intptr_t *base = c->words.data();
    const size_t nr = c->routines.size();
    for (size_t i = 0; i < nr; ++i) {
      if (c->dead[i].load()) continue;
      const Routine &r = c->routines[i];
      r.fn(base + r.off);
    }
  }
  // release: a reader of the vector count sees everything the vector did
  e.vectors.fetch_add(1, std::memory_order_release);
  e.cycle.fetch_add(1);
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
  Chain *p = e.pending.load();
  return (c && c->objects.count(x)) || (p && p->objects.count(x));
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
