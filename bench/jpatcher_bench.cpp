/* Making a patcher of N boxes from a document dictionary, beside building
   the same document (the baseline), at 1,000 and 10,000 boxes: equal
   per-box times at both sizes show that id look-up does not make loading
   quadratic.  Counters: time, heap allocations and bytes per box. */
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <string>

#include "bench/bench_util.h"
#include "bench/bench_patcher.h"
#include "zek/zek.h"

namespace {

void setup() { bench_outletbox_class<0>("benchbox"); }

/* every box claims an id that the previous paste already used */
t_dictionary *document(long n) {
  t_dictionary *doc = dictionary_new();
  t_atomarray *boxes = atomarray_new(0, nullptr);
  atomarray_flags(boxes, ATOMARRAY_OWNS_OBJECTS);
  for (long i = 0; i < n; i++) {
    t_dictionary *box = dictionary_new();
    std::string id = "obj-" + std::to_string(i + 1);
    dictionary_appendsym(box, gensym("zekclass"), gensym("benchbox"));
    dictionary_appendsym(box, gensym("id"), gensym(id.c_str()));
    t_atom rect[4];
    for (int k = 0; k < 4; k++) atom_setfloat(rect + k, (float)(10 * k + i % 50));
    dictionary_appendatoms(box, gensym("patching_rect"), 4, rect);
    t_dictionary *wrap = dictionary_new();
    dictionary_appenddictionary(wrap, gensym("box"), (t_object *)box);
    t_atom b;
    atom_setobj(&b, wrap);
    atomarray_appendatom(boxes, &b);
  }
  dictionary_appendatomarray(doc, gensym("boxes"), (t_object *)boxes);
  return doc;
}

void per_box(benchmark::State &state, long allocs, size_t bytes) {
  double boxes = (double)state.range(0) * (double)state.iterations();
  state.counters["per_box"] = benchmark::Counter(boxes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_box"] = (double)allocs / boxes;
  state.counters["bytes_per_box"] = (double)bytes / boxes;
}

void BM_DocumentOnly(benchmark::State &state) {
  setup();
  long allocs = 0;
  for (auto _ : state) {
    long before = bench::allocs();
    t_dictionary *doc = document(state.range(0));
    allocs += bench::allocs() - before;
    benchmark::DoNotOptimize(doc);
    object_free(doc);
  }
  per_box(state, allocs, 0);
}
BENCHMARK(BM_DocumentOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PatcherFromDocument(benchmark::State &state) {
  setup();
  t_dictionary *doc = document(state.range(0));
  long allocs = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    /* bytes from the C heap plus blocks taken off the small-block free lists */
    long heap = (long)mallinfo2().uordblks - freelist_total();
    long before = bench::allocs();
    jpatcher_pastefromdictionary((t_jpatcher *)p, doc);
    allocs += bench::allocs() - before;
    bytes += (size_t)((long)mallinfo2().uordblks - freelist_total() - heap);
    state.PauseTiming();
    object_free(p);
    state.ResumeTiming();
  }
  per_box(state, allocs, bytes);
  object_free(doc);
}
BENCHMARK(BM_PatcherFromDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
