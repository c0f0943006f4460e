/* Evaluation cost of compiled expressions of ten operators, beside the
   same formulas written directly in C++ (the baseline of each pair). */
#include <benchmark/benchmark.h>

#include <cstring>

#include "builtins/expr/expr_lang.h"

namespace {
const char *kFloatText = "$f1 * 2.5 + $f2 / 3. - $f1 * $f2 + 1.5 * $f2 - $f1 / 7. + 0.25";
const char *kIntText = "$i1 * 3 + $i2 - ($i1 << 2) ^ $i2 & 255 | $i1 + 7 * $i2 - 1";

// Compiles one formula and keeps it for the benchmark's life. The structure is zeroed before
// ex_new fills it, and a nonzero result aborts, so a formula that fails to compile can't yield a
// timing. The destructor frees the evaluation stack.
struct Expr {
  t_expr x;
  explicit Expr(const char *text) {
    zek_kernel_init();
    memset(&x, 0, sizeof x);
    if (ex_new(&x, text)) abort();
  }
  ~Expr() { sysmem_freeptr(x.exp_stack); }
};

void BM_FloatExpr(benchmark::State &state) {
  Expr e(kFloatText);
  float a = 1.25f;
  for (auto _ : state) {
    // Slots 0 and 1 hold $f1 and $f2. They are written on every pass, and the first one changes,
    // as in the baseline.
    e.x.exp_var[0].ex_cont.v_flt = a;
    e.x.exp_var[1].ex_cont.v_flt = 2.f;
    ex_ex r;
    benchmark::DoNotOptimize(ex_eval(&e.x, e.x.exp_stack, &r));
    benchmark::DoNotOptimize(r);
    a += 1.f;
  }
}
BENCHMARK(BM_FloatExpr);

void BM_FloatBaseline(benchmark::State &state) {
  float a = 1.25f;
  for (auto _ : state) {
    float f1 = a, f2 = 2.f;
    // Hides the inputs' values from the compiler, which could otherwise fold the terms that use
    // the constant f2 ahead of time.
    benchmark::DoNotOptimize(f1);
    benchmark::DoNotOptimize(f2);
    float r = f1 * 2.5f + f2 / 3.f - f1 * f2 + 1.5f * f2 - f1 / 7.f + 0.25f;
    benchmark::DoNotOptimize(r);
    a += 1.f;
  }
}
BENCHMARK(BM_FloatBaseline);

void BM_IntExpr(benchmark::State &state) {
  Expr e(kIntText);
  t_atom_long a = 5;
  for (auto _ : state) {
    e.x.exp_var[0].ex_cont.v_int = a;
    e.x.exp_var[1].ex_cont.v_int = 9;
    ex_ex r;
    benchmark::DoNotOptimize(ex_eval(&e.x, e.x.exp_stack, &r));
    benchmark::DoNotOptimize(r);
    a++;
  }
}
BENCHMARK(BM_IntExpr);

void BM_IntBaseline(benchmark::State &state) {
  uint32_t a = 5;
  for (auto _ : state) {
    uint32_t i1 = a, i2 = 9;
    benchmark::DoNotOptimize(i1);
    benchmark::DoNotOptimize(i2);
    // The brackets spell out C precedence, & before ^ before |. With 5 and 9: 15 + 9 - 20 = 4, 4 ^
    // 9 = 13, and 13 | 67 = 79. Unsigned arithmetic makes any wraparound well defined.
    uint32_t r = ((i1 * 3 + i2 - (i1 << 2)) ^ (i2 & 255)) | (i1 + 7 * i2 - 1);
    benchmark::DoNotOptimize(r);
    a++;
  }
}
BENCHMARK(BM_IntBaseline);
}  // namespace
