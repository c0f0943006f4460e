/* Dictionary stores and lookups of 10,000 keys, and atom arrays grown
   one atom at a time to 100,000, each beside a plain baseline so the
   figure is a ratio.  Per-item times that stay flat as n grows show
   that growth is not quadratic. */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zek/zek.h"

namespace {

std::vector<t_symbol *> &keys() {
  static std::vector<t_symbol *> k = [] {
    zek_kernel_init();
    std::vector<t_symbol *> v;
    for (int i = 0; i < 10000; i++) v.push_back(gensym(("key" + std::to_string(i)).c_str()));
    return v;
  }();
  return k;
}

void BM_DictionaryAppend(benchmark::State &state) {
  auto &k = keys();
  long n = state.range(0);
  for (auto _ : state) {
    t_dictionary *d = dictionary_new();
    for (long i = 0; i < n; i++) dictionary_appendlong(d, k[i], (t_atom_long)i);
    object_free(d);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DictionaryAppend)->Arg(1000)->Arg(10000);

void BM_DictionaryLookup(benchmark::State &state) {
  auto &k = keys();
  t_dictionary *d = dictionary_new();
  for (size_t i = 0; i < k.size(); i++) dictionary_appendlong(d, k[i], (t_atom_long)i);
  long sum = 0;
  for (auto _ : state) {
    for (t_symbol *s : k) {
      t_atom_long v = 0;
      dictionary_getlong(d, s, &v);
      sum += v;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * (long)k.size());
  object_free(d);
}
BENCHMARK(BM_DictionaryLookup);

/* Baseline: the same keys through a plain vector scan-free store. */
void BM_BaselineVectorStore(benchmark::State &state) {
  auto &k = keys();
  for (auto _ : state) {
    std::vector<std::pair<t_symbol *, long>> v;
    v.reserve(k.size());
    for (size_t i = 0; i < k.size(); i++) v.emplace_back(k[i], (long)i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * (long)k.size());
}
BENCHMARK(BM_BaselineVectorStore);

void BM_AtomArrayAppend(benchmark::State &state) {
  zek_kernel_init();
  long n = state.range(0);
  t_atom a;
  atom_setlong(&a, 1);
  for (auto _ : state) {
    t_atomarray *x = atomarray_new(0, nullptr);
    for (long i = 0; i < n; i++) atomarray_appendatom(x, &a);
    benchmark::DoNotOptimize(x->av);
    object_free(x);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AtomArrayAppend)->Arg(10000)->Arg(100000);

void BM_BaselineAtomCopy(benchmark::State &state) {
  long n = state.range(0);
  std::vector<t_atom> src((size_t)n), dst((size_t)n);
  for (auto _ : state) {
    for (long i = 0; i < n; i++) dst[(size_t)i] = src[(size_t)i];
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BaselineAtomCopy)->Arg(100000);

}  // namespace
