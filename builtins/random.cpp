/* random: numbers from 0 to range-1 from a generator of the box's own, so
   two boxes with the same seed give the same sequence. */
#include "builtins/builtins.h"

namespace {

enum { RANDOM_TABLE = 32, RANDOM_SMALL_RANGE = 32766 };

struct t_random {
  t_object ob;
  long range; /* at least 1 */
  long seed;
  long table[RANDOM_TABLE];
  long last;
  t_outlet *out;
};

t_messlist *s_random_class;

void random_seed(t_random *x, long n) {
  if (n == 0) {
    /* a scratch generator turns the tick count into a well-mixed seed */
    long s = -(long)(int32_t)(uint32_t)zek_tickcount(), table[RANDOM_TABLE] = {}, last = 0;
    ran1s(&s, table, &last);
    n = last;
  }
  /* a negative seed makes the next draw rebuild the shuffle table */
  x->seed = -n;
  x->last = 0;
}

void random_bang(t_random *x) {
  ran1s(&x->seed, x->table, &x->last);
  long r = x->last, n = x->range;
  outlet_int(x->out, (t_atom_long)(n > RANDOM_SMALL_RANGE ? r % n : (n * (r % 32767)) >> 15));
}

void random_in1(t_random *x, long n) { x->range = n < 2 ? 1 : (long)(t_atom_long)n; }

void random_seedmess(t_random *x, long n) { random_seed(x, (long)(t_atom_long)n); }

void random_assist(t_random *, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_OUTLET)
    builtins::assist_write(dst, " Random Number Output");
  else
    builtins::assist_write(dst, index == 0 ? " Causes Random Number Output"
                                           : " Set the Random Number Range");
}

void random_define(void *) {
  c_new(gensym("random"), nullptr, (short)sizeof(t_random), 0, 0);
  addbang((method)random_bang);
  addinx((method)random_in1, 1);
  addmess((method)random_seedmess, "seed", ATOM_LONG, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)random_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *random_new(long range, long seed) {
  t_random *x = (t_random *)box_obj_new(&s_random_class, random_define);
  if (!x) return nullptr;
  x->range = range <= 0 ? 1 : (long)(t_atom_long)range;
  for (long &t : x->table) t = 0;
  random_seed(x, (long)(t_atom_long)seed);
  intin(x, 1);
  x->out = intout(x);
  return x;
}
