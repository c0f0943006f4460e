/* statevault: storing one slot of 1,000 clients against copying their
   mirrors with plain atom copies; storing slot 256 when every client holds
   255 slots (the per-item slot search) against storing into an empty
   slot table; a harvest of 1,000 clients in 50 subpatchers against a bare
   traversal of the same boxes; a 0.5 blend of 1,000 clients against the
   same arithmetic in a plain loop; "recall x.y" every 20 ms for 10 s over
   200 clients of 256 slots (p50 and p99); and XML and JSON files of 10,000
   clients of 100 slots written and read against one write of the same
   bytes. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/paths/pathcache_private.h"
#include "kernel/text/console_sink.h"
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

/* ---- recall and files ---- */

void send(t_object *store, const char *text) {
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) object_method_typed(store, atom_getsym(av), ac - 1, av + 1, nullptr);
  sysmem_freeptr(av);
}

void set_all(Scene &scene, long v) {
  for (size_t i = 0; i < scene.clients.size(); i++) {
    atom_setlong(scene.clients[i]->value, v + (long)i);
    object_notify(scene.clients[i], S("modified"), nullptr);
  }
}

void BM_Blend1000Clients(benchmark::State &st) {
  Scene scene(1000, 0);
  set_all(scene, 0);
  scene.store_slot(1);
  set_all(scene, 100);
  scene.store_slot(2);
  for (auto _ : st) send(scene.store, "recall 1 2 0.5");
}
BENCHMARK(BM_Blend1000Clients);

/* the baseline: the same 1,000 blends of one number, into atoms */
void BM_BlendArithmeticBaseline(benchmark::State &st) {
  std::vector<t_atom> a(1000), b(1000), out(1000);
  for (long i = 0; i < 1000; i++) atom_setlong(&a[(size_t)i], i), atom_setlong(&b[(size_t)i], i + 100);
  for (auto _ : st) {
    for (size_t i = 0; i < out.size(); i++) {
      float x = (float)atom_getlong(&a[i]), y = (float)atom_getlong(&b[i]);
      atom_setfloat(&out[i], (y - x) * 0.5f + x);
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BlendArithmeticBaseline);

/* 500 recalls, one every 20 simulated ms, each timed */
void BM_RecallFractionEvery20ms(benchmark::State &st) {
  Scene scene(200, 0);
  for (long n = 1; n <= 256; n++) {
    set_all(scene, n);
    scene.store_slot(n);
  }
  std::vector<double> us;
  for (auto _ : st) {
    us.clear();
    for (long k = 0; k < 500; k++) {
      char text[64];
      snprintf(text, sizeof text, "recall %ld.%ld", 1 + k % 255, 1 + k % 9);
      auto t0 = std::chrono::steady_clock::now();
      send(scene.store, text);
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      timesource_simulate(20.0 * (double)(k + 1));
    }
  }
  std::sort(us.begin(), us.end());
  st.counters["p50_us"] = us[us.size() / 2];
  st.counters["p99_us"] = us[us.size() * 99 / 100];
}
BENCHMARK(BM_RecallFractionEvery20ms)->Iterations(1)->Unit(benchmark::kMillisecond);

/* 10,000 clients of 100 slots, written to the default folder */
struct FileScene {
  Scene scene{10000, 0};
  std::string dir;
  FileScene() {
    for (int i = 0; i < 50 && claimed(scene.store) < 10000; i++) settle();
    dir = (std::filesystem::temp_directory_path() / "svbench").string();
    std::filesystem::create_directories(dir);
    t_pathobject *p = pathobject_newfromstring(dir.c_str());
    path_setdefault(p ? pathobject_genpath(p) : 0, 0);
    pathobject_free(p);
    for (long n = 1; n <= 100; n++) {
      set_all(scene, n);
      scene.store_slot(n);
    }
  }
  ~FileScene() { std::filesystem::remove_all(dir); }
};

void BM_WriteAndRead10000x100(benchmark::State &st) {
  FileScene f;
  if (claimed(f.scene.store) != 10000) st.SkipWithError("the store claimed the wrong number of clients");
  const char *write = st.range(0) ? "writexml big" : "writejson big";
  const char *read = st.range(0) ? "read big.xml" : "read big.json";
  for (auto _ : st) {
    send(f.scene.store, write);
    send(f.scene.store, read);
  }
  st.counters["bytes"] = (double)std::filesystem::file_size(f.dir + (st.range(0) ? "/big.xml" : "/big.json"));
}
BENCHMARK(BM_WriteAndRead10000x100)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

/* the baseline: the XML file's bytes written with one call */
void BM_OneWriteOfTheSameBytesBaseline(benchmark::State &st) {
  FileScene f;
  send(f.scene.store, "writexml big");
  std::string bytes;
  {
    FILE *in = fopen((f.dir + "/big.xml").c_str(), "rb");
    char buf[65536];
    size_t n;
    while (in && (n = fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
    if (in) fclose(in);
  }
  for (auto _ : st) {
    FILE *out = fopen((f.dir + "/copy.xml").c_str(), "wb");
    if (out) {
      fwrite(bytes.data(), 1, bytes.size(), out);
      fclose(out);
    }
  }
  st.counters["bytes"] = (double)bytes.size();
}
BENCHMARK(BM_OneWriteOfTheSameBytesBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
