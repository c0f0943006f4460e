/* The spectroscope: a 1024-point real transform against the direct sum,
   its perform routine per 64-sample vector against a memcpy of the
   vector, and painting a 300 x 100 spectrum and one sonogram column. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/box_bench_support.h"
#include "plugins/rerezavorode/fft.h"
#include "plugins/rerezavorode/sscope.h"

namespace {

// Gives n samples of a sine that makes bin cycles in size samples. The two lengths are separate so
// that a short vector can carry a tone placed for a longer transform: sine(64, 32, 1024) holds 64
// * 32 / 1024 = 2 whole cycles, so feeding the same vector again and again makes an unbroken sine.
std::vector<float> sine(long n, double bin, long size) {
  std::vector<float> v((size_t)n);
  for (long i = 0; i < n; i++) v[(size_t)i] = (float)std::sin(2 * M_PI * bin * (double)i / (double)size);
  return v;
}

void BM_RealFft1024(benchmark::State &state) {
  // Bin 32.5 lies halfway between two bins, so the energy spreads over many outputs instead of
  // landing in one.
  const std::vector<float> in = sine(1024, 32.5, 1024);
  std::vector<float> x(1024);
  for (auto _ : state) {
    // The transform gets a writable buffer, so each pass starts from a fresh copy of the input.
    // Both vectors hold 1024 floats, so the copy allocates nothing, but its time is part of the
    // result.
    x = in;
    benchmark::DoNotOptimize(realfft(1024, x.data()));
  }
}
BENCHMARK(BM_RealFft1024)->Unit(benchmark::kNanosecond);

/* the baseline: the same half-complex spectrum summed directly */
void BM_NaiveDft1024(benchmark::State &state) {
  const std::vector<float> in = sine(1024, 32.5, 1024);
  std::vector<double> c(1024), s(1024);
  for (long k = 0; k < 1024; k++) {
    c[(size_t)k] = std::cos(2 * M_PI * (double)k / 1024);
    s[(size_t)k] = std::sin(2 * M_PI * (double)k / 1024);
  }
  std::vector<float> out(1024);
  for (auto _ : state) {
    for (long k = 0; k <= 512; k++) {
      double re = 0, im = 0;
      for (long j = 0; j < 1024; j++) {
        // The angle repeats every 1024 steps, so masking the product replaces a modulo: j = 3, k =
        // 512 gives 1536 & 1023 = 512, whose cosine is -1.
        const size_t a = (size_t)((j * k) & 1023);
        re += in[(size_t)j] * c[a];
        im -= in[(size_t)j] * s[a];
      }
      out[(size_t)k] = (float)re;
      // Real parts go to 0..512 and the other part of bin k to 1024 - k. Bins 0 and 512 have none
      // for real input; storing them would write past the end at 1024 and over the real part at
      // 512.
      if (k > 0 && k < 512) out[(size_t)(1024 - k)] = (float)-im;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_NaiveDft1024)->Unit(benchmark::kNanosecond);

/* A record with the analysis buffers and no clock to start. */
t_sscope *analysis_record(long n) {
  // A zeroed record made outside the object system, so the caller releases it with
  // sscope_freebuffers and then free, not freeobject.
  t_sscope *x = (t_sscope *)calloc(1, sizeof(t_sscope));
  x->fftsize = SSCOPE_FFTSIZE;
  x->hop = SSCOPE_HOP;
  x->sr = 44100;
  x->domain[1] = 22050;
  sscope_setup(x, n, 44100);
  return x;
}

void BM_PerformPer64Vector(benchmark::State &state) {
  zek_kernel_init();
  t_sscope *x = analysis_record(64);
  std::vector<float> in = sine(64, 32, 1024);
  // Laid out as a perform routine reads it: arguments start at slot 1, here the record, two signal
  // pointers sharing one buffer, and the vector length.
  intptr_t w[5] = {0, (intptr_t)x, (intptr_t)in.data(), (intptr_t)in.data(), 64};
  for (auto _ : state) {
    x->clockidle = 0;
    benchmark::DoNotOptimize(sscope_perform(w));
  }
  sscope_freebuffers(x);
  free(x);
}
BENCHMARK(BM_PerformPer64Vector)->Unit(benchmark::kNanosecond);

void BM_MemcpyPer64Vector(benchmark::State &state) {
  std::vector<float> in = sine(64, 32, 1024), out(64);
  for (auto _ : state) {
    memcpy(out.data(), in.data(), 64 * sizeof(float));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MemcpyPer64Vector)->Unit(benchmark::kNanosecond);

/* ---- painting through the loaded bundle ---- */

t_sscope *scope_box() {
  boxbench::start({"rerezavorode~"});
  // Cleared first, so that a failed creation leaves null here and not some earlier object.
  g_zek_newest = nullptr;
  typedmess(gensym("#N")->s_thing, gensym("rerezavorode~"), 0, nullptr);
  t_sscope *x = (t_sscope *)g_zek_newest;
  if (!x) return nullptr;
  /* buffers as "dsp" leaves them, holding the spectrum of a sine */
  sscope_setup(x, 64, 44100);
  std::vector<float> in = sine(64, 32, 1024);
  intptr_t w[5] = {0, (intptr_t)x, (intptr_t)in.data(), (intptr_t)in.data(), 64};
  // 16 vectors of 64 are 1024 samples, or 32 cycles of the sine.
  for (int i = 0; i < 16; i++) {
    x->clockidle = 0;
    sscope_perform(w);
  }
  return x;
}

void paint_bench(benchmark::State &state, bool sono) {
  t_sscope *x = scope_box();
  if (!x) {
    state.SkipWithError("no rerezavorode~ box");
    return;
  }
  object_attr_setlong(x, gensym("sono"), sono);
  {
    // The inner block ends the surface's life before the box is freed.
    boxbench::Surface s(300, 100);
    for (auto _ : state) object_method(x, gensym("paint"), boxbench::view());
  }
  freeobject((t_object *)x);
}

void BM_PaintSpectrum300x100(benchmark::State &state) { paint_bench(state, false); }
BENCHMARK(BM_PaintSpectrum300x100)->Unit(benchmark::kMicrosecond);

void BM_PaintSonogramColumn(benchmark::State &state) { paint_bench(state, true); }
BENCHMARK(BM_PaintSonogramColumn)->Unit(benchmark::kMicrosecond);

}  // namespace
