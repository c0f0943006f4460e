/* statevault: storing one slot of 1,000 clients against copying their
   mirrors with plain atom copies; storing slot 256 when every client holds
   255 slots (the per-item slot search) against storing into an empty
   slot table; a harvest of 1,000 clients in 50 subpatchers against a bare
   traversal of the same boxes. */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/paths/pathcache_private.h"
#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"
#include "tests/plugins/svclient.h"
#include "zek/zek.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

void prepare() {
  static bool done = [] {
    zek_kernel_init();
    sched_reset();
    timesource_simulate(0.0);
    t_pathobject *p = pathobject_newfromstring(ZEK_PLUGIN_DIR);
    short id = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
    path_addpath(id, 0, 0);
    path_freecache();
    path_buildcache();
    svtest::client_class();
    return true;
  }();
  (void)done;
}

/* the main tick as the shell runs it, on a simulated clock, until the
   queue of a thousand clients' start-ups has drained */
void settle() {
  for (int i = 0; i < 400; i++) {
    sched_settime();
    sched_dequeue();
    sysqelem_dequeue();
    sched_poll();
  }
}

t_object *new_patcher() { return (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr); }

/* clients spread over subs subpatchers (none: all in the top patcher), and a store */
struct Scene {
  t_object *top = nullptr, *store = nullptr;
  std::vector<svtest::Client *> clients;
  std::vector<t_object *> subs;
  Scene(long count, long nsubs) {
    prepare();
    top = new_patcher();
    for (long s = 0; s < nsubs; s++) {
      t_object *b = (t_object *)newobject_sprintf(top, "@zekclass newobj @text \"p sub%ld\" @patching_rect 0 0 9 9", s);
      subs.push_back(jbox_get_object(b));
    }
    for (long i = 0; i < count; i++) {
      t_object *p = nsubs ? subs[(size_t)(i % nsubs)] : top;
      clients.push_back(svtest::client(p, ("c" + std::to_string(i)).c_str(), i));
    }
    t_object *b = (t_object *)newobject_sprintf(top, "@zekclass newobj @text \"statevault bench\" @patching_rect 0 0 9 9");
    store = jbox_get_object(b);
    settle();
  }
  ~Scene() {
    object_free(top);
    settle();
  }
  void store_slot(long n) {
    t_atom a;
    atom_setlong(&a, n);
    object_method_typed(store, S("store"), 1, &a, nullptr);
  }
};

/* the number of clients the store claimed (checks the scene) */
long claimed(t_object *store) {
  t_linklist *items = store ? (t_linklist *)object_method(store, S("getitemlist")) : nullptr;
  return items ? linklist_getsize(items) : 0;
}

void BM_StoreOneSlotOf1000Clients(benchmark::State &st) {
  Scene scene(1000, 0);
  if (claimed(scene.store) != 1000) st.SkipWithError("the store claimed the wrong number of clients");
  for (auto _ : st) scene.store_slot(1);
}
BENCHMARK(BM_StoreOneSlotOf1000Clients);

/* the baseline: 1,000 one-atom mirrors copied into blocks that exist */
void BM_CopyMirrorsBaseline(benchmark::State &st) {
  std::vector<t_atom> mirrors(1000), slots(1000);
  for (long i = 0; i < 1000; i++) atom_setlong(&mirrors[(size_t)i], i);
  for (auto _ : st) {
    for (size_t i = 0; i < mirrors.size(); i++) memcpy(&slots[i], &mirrors[i], sizeof(t_atom));
    benchmark::DoNotOptimize(slots.data());
  }
}
BENCHMARK(BM_CopyMirrorsBaseline);

void BM_StoreSlot256After255(benchmark::State &st) {
  Scene scene(200, 0);
  if (claimed(scene.store) != 200) st.SkipWithError("the store claimed the wrong number of clients");
  for (long n = 1; n <= 255; n++) scene.store_slot(n);
  for (auto _ : st) scene.store_slot(256);
}
BENCHMARK(BM_StoreSlot256After255);

void BM_StoreSlot1AfterNone(benchmark::State &st) {
  Scene scene(200, 0);
  if (claimed(scene.store) != 200) st.SkipWithError("the store claimed the wrong number of clients");
  for (auto _ : st) scene.store_slot(1);
}
BENCHMARK(BM_StoreSlot1AfterNone);

void BM_Harvest1000ClientsIn50Subpatchers(benchmark::State &st) {
  Scene scene(1000, 50);
  if (claimed(scene.store) != 50) st.SkipWithError("the store claimed the wrong number of levels");
  for (auto _ : st) object_attr_setlong(scene.store, S("greedy"), 0);
}
BENCHMARK(BM_Harvest1000ClientsIn50Subpatchers);

long visit(t_object *p) {
  long n = 0;
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    n += o != nullptr;
    long index = 0;
    while (t_object *sub = o ? (t_object *)object_subpatcher(o, &index, nullptr) : nullptr) n += visit(sub);
  }
  return n;
}

/* the baseline: every box and subpatcher of the same scene visited */
void BM_BareTraversalBaseline(benchmark::State &st) {
  Scene scene(1000, 50);
  for (auto _ : st) benchmark::DoNotOptimize(visit(scene.top));
}
BENCHMARK(BM_BareTraversalBaseline);

}  // namespace
