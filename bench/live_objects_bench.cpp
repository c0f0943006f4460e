/* The set of live objects: allocating and freeing an object (which enters
   and leaves the set) against the allocator alone, and the "is this a live
   object" test on 1 and 4 threads against reading the magic word. */
#include <benchmark/benchmark.h>

#include <vector>

#include "zek/zek.h"

namespace {
enum { LIVE = 1024 };

t_class *bench_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("liveobj_bench", nullptr, nullptr, sizeof(t_object) + 16, nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

/* Objects the look-ups ask about, made once for every thread. */
const std::vector<t_object *> &population() {
  static std::vector<t_object *> v = [] {
    std::vector<t_object *> p;
    for (int i = 0; i < LIVE; i++) p.push_back((t_object *)object_alloc(bench_class()));
    return p;
  }();
  return v;
}

void BM_AllocatorOnly(benchmark::State &state) {
  long size = (long)sizeof(t_object) + 16;
  for (auto _ : state) {
    void *p = sysmem_newptr(size);
    benchmark::DoNotOptimize(p);
    sysmem_freeptr(p);
  }
}
BENCHMARK(BM_AllocatorOnly);

void BM_ObjectAllocFree(benchmark::State &state) {
  t_class *c = bench_class();
  for (auto _ : state) {
    void *x = object_alloc(c);
    benchmark::DoNotOptimize(x);
    freeobject(x);
  }
}
BENCHMARK(BM_ObjectAllocFree);

void BM_MagicWordTest(benchmark::State &state) {
  const auto &p = population();
  size_t i = (size_t)state.thread_index() * 97;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p[i % LIVE]->o_magic == ZEK_OBJECT_MAGIC);
    i += 7;
  }
}
BENCHMARK(BM_MagicWordTest)->Threads(1)->Threads(4);

void BM_LiveLookup(benchmark::State &state) {
  const auto &p = population();
  size_t i = (size_t)state.thread_index() * 97;
  for (auto _ : state) {
    benchmark::DoNotOptimize(object_valid(p[i % LIVE]));
    i += 7;
  }
}
BENCHMARK(BM_LiveLookup)->Threads(1)->Threads(4);

/* A plain value a symbol may hold: answered without reading through it. */
void BM_LiveLookupOfAPlainValue(benchmark::State &state) {
  population();
  for (auto _ : state) benchmark::DoNotOptimize(object_valid((void *)1));
}
BENCHMARK(BM_LiveLookupOfAPlainValue)->Threads(1)->Threads(4);
}  // namespace
