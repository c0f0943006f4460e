/* scramble's generator: the minimal standard multiplicative generator
   (16807 mod 2^31 - 1, by Schrage's method) behind a 32-entry shuffle
   table, seeded per object from the tick count.  The last seed tick is
   shared by every object of the plug-in, so two objects made in one tick
   still differ. */
#ifndef ZEK_PLUGINS_LSX_RANDOM_H
#define ZEK_PLUGINS_LSX_RANDOM_H

#include <cstdint>

namespace lsx {

struct Random {
  int32_t seed;
  int32_t table[32];
  int32_t last;
};

int32_t random_step(int32_t seed);
int32_t random_draw(Random *r);
/* Seeds r from the tick source (a later tick than any used before). */
void random_seed(Random *r);
/* Where seed ticks come from: the system tick count unless replaced. */
typedef long (*tick_source)(void);
void random_set_ticksource(tick_source fn);
void random_reset_lasttick();

}  // namespace lsx

#endif
