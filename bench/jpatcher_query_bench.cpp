/* The view's box queries on a patcher of 2,000 boxes: hit test (all
   boxes, three attribute filters, the nearest box and its hit test) and
   nearest inlet and outlet over the whole list, beside a plain loop over
   the same boxes' rectangles (the baseline).  Counters: heap allocations
   per query (the box array and the nearest-box copy are all the queries
   may take; the small-block heap serves both). */
#include <benchmark/benchmark.h>

#include <cstddef>

/* the allocation counter wraps malloc, which a sanitizer build must not */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
namespace bench {
inline long allocs() { return 0; }
}  // namespace bench
#else
#include "bench/bench_util.h"
#endif
#include "zek/zek.h"
#include "zek/zek_jpatcher_query.h"

namespace {

typedef struct _querybox {
  t_jbox box;
} t_querybox;

t_class *s_class;
t_object *s_patcher, *s_view;

void *querybox_new(t_symbol *, long argc, t_atom *argv) {
  t_querybox *x = (t_querybox *)object_alloc(s_class);
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  inlet_append((t_object *)x, nullptr, nullptr, nullptr);
  outlet_new(x, nullptr);
  outlet_new(x, nullptr);
  jbox_ready(&x->box);
  return x;
}

/* a view that is neither locked nor in presentation */
typedef struct _queryview {
  t_object ob;
  char locked;
} t_queryview;

t_jpatcher *setup() {
  zek_kernel_init();
  if (s_patcher) return (t_jpatcher *)s_patcher;
  s_class = class_new("querybox", (method)querybox_new, (method)jbox_free, sizeof(t_querybox), nullptr, ATOM_VARIABLE,
                      0);
  s_class->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(s_class, JBOX_DRAWFIRSTIN);
  class_register(gensym("box"), s_class);
  t_class *v = class_new("queryview", nullptr, nullptr, sizeof(t_queryview), nullptr, 0);
  class_addattr(v, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, offsetof(t_queryview, locked)));
  class_register(gensym("nobox"), v);
  s_view = (t_object *)object_alloc(v);
  s_patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  for (long i = 0; i < 2000; i++)
    newobject_sprintf(s_patcher, "@zekclass querybox @patching_rect %ld %ld 60 20", (i % 50) * 80, (i / 50) * 40);
  return (t_jpatcher *)s_patcher;
}

void BM_Baseline_RectLoop(benchmark::State &state) {
  t_jpatcher *p = setup();
  long n = 0;
  t_atom *av = nullptr;
  jpatcher_getboxes(p, &n, &av);
  for (auto _ : state) {
    double best = 1e10;
    for (long i = 0; i < n; i++) {
      t_rect r;
      jbox_get_rect_for_view((t_object *)atom_getobj(av + i), s_view, &r);
      double d = (r.x - 1234) * (r.x - 1234) + (r.y - 567) * (r.y - 567);
      if (d < best) best = d;
    }
    benchmark::DoNotOptimize(best);
  }
  sysmem_freeptr(av);
}
BENCHMARK(BM_Baseline_RectLoop)->Unit(benchmark::kMicrosecond);

void BM_HitTest2000(benchmark::State &state) {
  t_jpatcher *p = setup();
  long before = bench::allocs();
  for (auto _ : state) {
    long result = 0, index = 0;
    t_object *box = nullptr;
    jpatcher_hittest(p, s_view, 1234, 567, &result, &box, &index);
    benchmark::DoNotOptimize(box);
  }
  state.counters["allocs/query"] = benchmark::Counter((double)(bench::allocs() - before) / (double)state.iterations());
}
BENCHMARK(BM_HitTest2000)->Unit(benchmark::kMicrosecond);

void BM_NearestInletOutlet2000(benchmark::State &state) {
  t_jpatcher *p = setup();
  long n = 0;
  t_atom *av = nullptr;
  jpatcher_getboxes(p, &n, &av);
  long before = bench::allocs();
  for (auto _ : state) {
    t_object *box = nullptr;
    long num = 0;
    jpatcher_nearestinlet(p, s_view, 1234, 567, n, av, &box, &num);
    jpatcher_nearestoutlet(p, s_view, 1234, 567, n, av, &box, &num);
    benchmark::DoNotOptimize(box);
  }
  state.counters["allocs/query"] = benchmark::Counter((double)(bench::allocs() - before) / (double)state.iterations());
  sysmem_freeptr(av);
}
BENCHMARK(BM_NearestInletOutlet2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
