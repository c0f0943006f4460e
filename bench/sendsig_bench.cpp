/* Named signal buffers on the offline device: the cost of one 64-sample
   vector with N send~ objects summed at a receive~, against the same
   source wired straight to the capture. */
#include <benchmark/benchmark.h>

#include "tests/plugins/sendsig_fixture.h"

namespace {

void run_chain(benchmark::State &state, bool named) {
  sigtest::Patch p;
  t_object *src = p.add("tsig~ 0 1"), *c = p.add("tcap~");
  if (named) {
    t_object *r = p.add("receive~ benchbus");
    p.cord(r, 0, c, 0);
    for (long i = 0; i < state.range(0); i++) p.cord(src, 0, p.add("send~ benchbus"), 0);
  } else {
    p.cord(src, 0, c, 0);
  }
  if (dsp_offline_startwindow(p.p, 44100, 64, 1) != 0) {
    state.SkipWithError("the engine did not start");
    return;
  }
  for (auto _ : state) dsp_offline_run(1);
  state.SetItemsProcessed(state.iterations() * 64);
  dsp_offline_stop();
}

void BM_SendReceiveVector(benchmark::State &state) { run_chain(state, true); }
void BM_DirectCordVector(benchmark::State &state) { run_chain(state, false); }

BENCHMARK(BM_SendReceiveVector)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_DirectCordVector)->Arg(1);

}  // namespace
