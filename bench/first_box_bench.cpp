/* The first box a program makes through the C API alone, without the
   shell: its text is measured, so the first font is found then.  Run with
   "--count=<boxes>" it starts the kernel, makes a patcher and that many
   boxes, and exits, for instruction counts under callgrind
   (bench/startup_bench.sh takes 1 box minus 0).  Beside it, a box made
   once the fonts are known. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zek/zek.h"

namespace {

t_object *patcher() {
  zek_kernel_init();
  static t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  return p;
}

/* no size given: the box is as wide as its text */
t_object *box(t_object *p, long i) { return newobject_sprintf(p, "@zekclass newobj @text \"+ %ld\"", i); }

int count_main(long boxes) {
  t_object *p = patcher();
  if (!p) return 1;
  for (long i = 0; i < boxes; i++)
    if (!box(p, i + 1)) return 1;
  return 0;
}

void BM_BoxMade(benchmark::State &state) {
  t_object *p = patcher();
  long i = 0;
  for (auto _ : state) {
    t_object *b = box(p, ++i);
    if (!b) state.SkipWithError("no box");
    jpatcher_deleteobj((t_jpatcher *)p, (t_jbox *)b);
  }
}
BENCHMARK(BM_BoxMade);

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strncmp(argv[1], "--count=", 8) == 0) return count_main(std::atol(argv[1] + 8));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
