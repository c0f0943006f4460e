/* Output adapters: what adding one engine vector of 64 samples costs in
   each routine (direct, every second sample of 128, four runs of 16),
   against a memcpy of the same 64 samples. */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "plugins/common/sigadapt.h"

namespace {

constexpr long V = 64;

void BM_MemcpyVector(benchmark::State &state) {
  std::vector<float> in(V, 0.25f), out(V);
  for (auto _ : state) {
    memcpy(out.data(), in.data(), V * sizeof(float));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyVector);

void BM_AddDirect(benchmark::State &state) {
  std::vector<float> in(V, 0.25f), out(V);
  for (auto _ : state) {
    ext::sigadapt_add_direct(in.data(), out.data(), V);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AddDirect);

void BM_AddDownsampled128(benchmark::State &state) {
  std::vector<float> in(2 * V, 0.25f), out(V);
  int32_t pos = 0;
  for (auto _ : state) {
    pos = ext::sigadapt_add_down(in.data(), out.data(), 2 * V, V, 2, pos);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AddDownsampled128);

void BM_AddFourRunsOf16(benchmark::State &state) {
  std::vector<float> in(16, 0.25f), out(V);
  int32_t pos = 0;
  for (auto _ : state) {
    for (int r = 0; r < 4; r++) pos = ext::sigadapt_add_size(in.data(), out.data(), 16, V, pos);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AddFourRunsOf16);

}  // namespace
