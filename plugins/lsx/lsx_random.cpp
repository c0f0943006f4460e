/* scramble's generator and its seeding. */
#include "plugins/lsx/lsx_random.h"

#include "zek/zek.h"

namespace lsx {

namespace {
// Draws pseudo-random integers by stepping a seed and swapping the results through the object's
// table. random_seed ends with a negated seed and a zero last, and the next random_draw turns
// these into a warmed-up table through init.
enum : int32_t { IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836, NTAB = 32, NDIV = 67108864 };

long s_lasttick = 0; /* module-wide: every object of the plug-in */
tick_source s_ticks = nullptr;

void init(Random *r) {
  if (r->seed == 0) r->seed = 1;
  else if (r->seed < 0) r->seed = r->seed == INT32_MIN ? IM : -r->seed;
  for (int j = NTAB + 7; j >= 0; j--) {
    r->seed = random_step(r->seed);
    if (j < NTAB) r->table[j] = r->seed;
  }
  r->last = r->table[0];
}
}  // namespace

int32_t random_step(int32_t seed) {
  int32_t k = seed / IQ;
  int32_t s = IA * (seed - k * IQ) - IR * k;
  return s < 0 ? s + IM : s;
}

int32_t random_draw(Random *r) {
  if (r->seed <= 0 || r->last == 0) init(r);
  r->seed = random_step(r->seed);
  int32_t j = r->last / NDIV;
  if (j < 0 || j >= NTAB) j = 0;
  r->last = r->table[j];
  r->table[j] = r->seed;
  return r->last;
}

void random_seed(Random *r) {
  long t = s_ticks ? s_ticks() : systime_ticks();
  if (t <= s_lasttick) t = s_lasttick + 1;
  s_lasttick = t;
  r->seed = (int32_t)-(t & 0x7fffffff);
  r->last = 0;
  int32_t v = random_draw(r);
  // The first draw becomes the real seed: stored as -v with last at 0, it makes the next
  // random_draw refill the table from it.
  r->seed = -v;
  r->last = 0;
}

void random_set_ticksource(tick_source fn) { s_ticks = fn; }
void random_reset_lasttick() { s_lasttick = 0; }

}  // namespace lsx
