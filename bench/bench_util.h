/* Heap-allocation counting for benchmarks: including this header wraps
   the C allocator of the whole program, so include it from one source of
   a benchmark program only.  bench::allocs() reads the running count. */
#ifndef ZEK_BENCH_BENCH_UTIL_H
#define ZEK_BENCH_BENCH_UTIL_H

#include <atomic>
#include <cstddef>

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace bench {
/* relaxed: only the total after the timed loop is read */
inline std::atomic<long> g_allocs{0};
inline long allocs() { return g_allocs.load(); }
}  // namespace bench

extern "C" void *malloc(size_t n) {
  bench::g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
  bench::g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
extern "C" void *realloc(void *p, size_t n) {
  bench::g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}

#endif
