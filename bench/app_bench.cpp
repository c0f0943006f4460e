/* The shell's main loop: an idle tick against a plain indirect call, the
   ticks the event-loop timer gives per second at intervals 2 and 1, and
   the time from starting the program to its first loadbang line (p50 of
   20 runs, headless). */
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <juce_events/juce_events.h>

#include "app/application.h"
#include "app/shell.h"
#include "app/zek_object.h"

namespace {

void nothing() {}
// The pointer itself is volatile, so each pass must load it and make a real call. A plain pointer
// would let the compiler see the empty target and drop the loop body.
void (*volatile g_fn)() = nothing;

void BM_PlainIndirectCall(benchmark::State &state) {
  for (auto _ : state) g_fn();
}
BENCHMARK(BM_PlainIndirectCall);

void BM_IdleTick(benchmark::State &state) {
  zek_kernel_init();
  for (auto _ : state) zek_tick();
}
BENCHMARK(BM_IdleTick);

/* The toolkit's own timer on this thread's message loop for one second. */
void BM_TicksPerSecond(benchmark::State &state) {
  zek_kernel_init();
  juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
  t_object *app = zekapplication_new();
  object_attr_setlong(zek_object(), gensym("eventinterval"), state.range(0));
  // Both totals run over all iterations, so the counter is an average weighted by measured time.
  double ticks = 0, seconds = 0;
  for (auto _ : state) {
    long before = serialno();
    auto t0 = std::chrono::steady_clock::now();
    zekapplication_installtimer(app);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1000);
    zekapplication_removetimer(app);
    // The divisor is the time measured, timer set-up and removal included, because the dispatch
    // loop need not return after exactly 1000 ms.
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ticks += serialno() - before;
  }
  state.counters["ticks_per_second"] = ticks / seconds;
  // The attribute sits on an object that outlives this function, so the run at 1 must not leave
  // its value behind.
  object_attr_setlong(zek_object(), gensym("eventinterval"), 2);
}
BENCHMARK(BM_TicksPerSecond)->Arg(2)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

std::string runtime_path() {
  char self[PATH_MAX];
  // readlink writes no closing zero, hence the byte held back for self[n].
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "zekruntime";
  self[n] = 0;
  std::string dir = self;
  // /b/bench/app_bench becomes /b/bench, and the result is /b/bench/../bin/zekruntime.
  dir = dir.substr(0, dir.rfind('/'));
  return dir + "/../bin/zekruntime";
}

void BM_ExecToFirstLoadbangLine(benchmark::State &state) {
  // The demo's path is relative, so the benchmark must be started from the folder that holds
  // demos.
  std::string cmd = "env -u DISPLAY " + runtime_path() + " demos/arith.zekpat";
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    FILE *f = popen(cmd.c_str(), "r");
    if (!f) {
      state.SkipWithError("cannot start the program");
      return;
    }
    char line[512];
    bool seen = false;
    // Reading goes on to the end of the output after the match, so the child never writes into a
    // closed pipe; only the first match sets the time.
    while (fgets(line, sizeof line, f)) {
      if (!seen && strncmp(line, "plus:", 5) == 0) {
        seen = true;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      }
    }
    pclose(f);
    if (!seen) {
      state.SkipWithError("no loadbang line");
      return;
    }
  }
}
BENCHMARK(BM_ExecToFirstLoadbangLine)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ComputeStatistics("p50",
                        [](const std::vector<double> &v) {
                          std::vector<double> s = v;
                          std::sort(s.begin(), s.end());
                          // With 20 runs this is index 10, the upper of the two middle values.
                          return s[s.size() / 2];
                        })
    ->Unit(benchmark::kMillisecond);

}  // namespace
