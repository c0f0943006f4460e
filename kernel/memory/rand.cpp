/* The shared pseudo-random generator: the minimal standard generator with
   a 32-entry shuffle table.  A call that arrives while another is running
   uses the second state, so it cannot disturb the first. */
#include "kernel/memory/rand.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {
constexpr long IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836;
constexpr int NTAB = 32;
constexpr long NDIV = 1 + (IM - 1) / NTAB; /* 67108864 */

struct RandState {
  long seed = 1;
  long table[NTAB] = {};
  long last = 0;
};

/* Each state is used only by the holder of its flag. */
RandState g_states[2];
std::atomic<bool> g_busy[2];

void acquire(int i) {
  while (g_busy[i].exchange(true, std::memory_order_acquire)) std::this_thread::yield();
}
void release(int i) { g_busy[i].store(false, std::memory_order_release); }
}  // namespace

extern "C" long rand_minstd_step(long s) {
  long k = s / IQ;
  s = IA * (s - k * IQ) - IR * k;
  if (s < 0) s += IM;
  return s;
}

extern "C" void ran1s(long *seed, long *table, long *last) {
  if (!seed || !table || !last) return;
  if (*seed <= 0 || *last == 0) {
    /* the modulus is the generator's zero: a seed of +-(2^31 - 1) would
       stick at 0 for good, so seeds are taken modulo it */
    long s = *seed % IM;
    if (s < 0) s = -s;
    *seed = s == 0 ? 1 : s;
    for (int j = NTAB + 7; j >= 0; j--) {
      *seed = rand_minstd_step(*seed);
      if (j < NTAB) table[j] = *seed;
    }
    *last = table[0];
  }
  *seed = rand_minstd_step(*seed);
  int j = (int)(*last / NDIV);
  *last = table[j];
  table[j] = *seed;
}

extern "C" long rerand(void) {
  int which = 0;
  if (g_busy[0].exchange(true, std::memory_order_acquire)) {
    which = 1; /* another call is running: leave its state alone */
    acquire(1);
  }
  RandState &st = g_states[which];
  ran1s(&st.seed, st.table, &st.last);
  long result = st.last;
  release(which);
  return result;
}

extern "C" void rand_setseed(unsigned long seed) {
  /* seeds are 32-bit: a value past 2^31 reads as negative and so refills */
  long s = (long)(int32_t)(uint32_t)(seed ? seed : zek_tickcount());
  for (int i = 0; i < 2; i++) {
    acquire(i);
    g_states[i].seed = s;
    release(i);
  }
}

extern "C" unsigned long zek_tickcount(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (unsigned long)ts.tv_sec * 60UL + (unsigned long)ts.tv_nsec / (1000000000UL / 60UL);
}
