/* Fan-in sums: an inlet with several cords reads one vector, its sources
   added in cord order, up to four a pass, so that the result is the same
   bits however many passes it takes.  Audio thread.  The chain's vectors
   are 64-byte aligned. */
#include "audio/engine_internal.h"

namespace zekaudio {

namespace {

inline const float *vec(intptr_t word) { return (const float *)__builtin_assume_aligned((const float *)word, 64); }

/* one sample: the first pass starts from a, a later one from what is there */
template <int K, bool FIRST>
inline void fold(float *__restrict d, const float *__restrict a, const float *__restrict b,
                 const float *__restrict c, const float *__restrict e, long i) {
  float v = FIRST ? a[i] : d[i] + a[i];
  if (K > 1) v += b[i];
  if (K > 2) v += c[i];
  if (K > 3) v += e[i];
  d[i] = v;
}

template <int K, bool FIRST>
ZEK_SIGNAL_LOOP intptr_t *fanin_perform(intptr_t *w) {
  float *d = (float *)__builtin_assume_aligned((float *)w[1], 64);
  const long n = (long)w[2];
  const float *a = vec(w[3]), *b = K > 1 ? vec(w[4]) : a, *c = K > 2 ? vec(w[5]) : a, *e = K > 3 ? vec(w[6]) : a;
  // the sum is the chain's own vector, never a source
  const long whole = whole_blocks(n);
#pragma GCC ivdep
  for (long i = 0; i < whole; i += SIGNAL_BLOCK)
#pragma GCC unroll 32
    for (long j = i; j < i + SIGNAL_BLOCK; j++) fold<K, FIRST>(d, a, b, c, e, j);
#pragma GCC ivdep
  for (long j = whole; j < n; j++) fold<K, FIRST>(d, a, b, c, e, j);
  return w + 3 + K;
}

}  // namespace

t_perfroutine fanin_routine(long k, bool first) {
  if (first) {
    switch (k) {
      case 2: return fanin_perform<2, true>;
      case 3: return fanin_perform<3, true>;
      case 4: return fanin_perform<4, true>;
    }
    return nullptr;
  }
  switch (k) {
    case 1: return fanin_perform<1, false>;
    case 2: return fanin_perform<2, false>;
    case 3: return fanin_perform<3, false>;
    case 4: return fanin_perform<4, false>;
  }
  return nullptr;
}

}  // namespace zekaudio
