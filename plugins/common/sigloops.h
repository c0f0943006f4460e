/* Loops over whole signal vectors.  A routine marked EXT_SIGNAL_LOOP is
   compiled for the baseline processor and for one with 256-bit vectors,
   and the loader picks the one the processor runs; both do the same
   arithmetic sample by sample, so they give the same bits.  Vector sizes
   are powers of two: from ext::SIGNAL_BLOCK up a vector is whole blocks,
   each unrolled into straight vector code, and a shorter one goes sample
   by sample. */
#ifndef ZEK_PLUGINS_SIGLOOPS_H
#define ZEK_PLUGINS_SIGLOOPS_H

#if defined(__SANITIZE_THREAD__)
/* the thread sanitizer is not running yet when the loader picks a clone */
#define EXT_SIGNAL_LOOP
#elif defined(__clang__) && __clang_major__ < 16
/* older clang (the fuzz tree's) clones no templates */
#define EXT_SIGNAL_LOOP
#else
#define EXT_SIGNAL_LOOP __attribute__((target_clones("avx2", "default")))
#endif

namespace ext {
constexpr long SIGNAL_BLOCK = 32; /* the literal of the unroll pragmas */
inline long whole_blocks(long n) { return n & ~(SIGNAL_BLOCK - 1); }
}  // namespace ext

#endif
