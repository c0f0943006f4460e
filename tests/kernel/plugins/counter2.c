/* Fixture plug-in: a classic class "counter" in the bundle counter2.qzo. */
#include "zek/zek.h"

static t_messlist *counter_class;

typedef struct {
  t_object ob;
  long count;
  t_outlet *out;
} t_counter;

static void *counter_new(long start) {
  t_counter *x = (t_counter *)newobject(counter_class);
  if (!x) return 0;
  x->count = start;
  x->out = intout(x);
  return x;
}

static void counter_int(t_counter *x, long n) {
  /* n is added, not stored: from 5, an int 3 sends out 8. */
  x->count += n;
  outlet_int(x->out, (t_atom_long)x->count);
}

static void counter_set(t_counter *x, t_symbol *s) {
  /* gensym gives one symbol per name, so comparing pointers suffices; other symbols leave the
     count alone. */
  x->count = s == gensym("zero") ? 0 : x->count;
}

ZEK_API void main(void *shim) {
  (void)shim;
  /* Comes first: addint and addmess name no class and rely on it. */
  setup(&counter_class, (method)counter_new, 0, (short)sizeof(t_counter), 0, ATOM_LONG_DEFAULT, 0);
  addint((method)counter_int);
  addmess((method)counter_set, "set", ATOM_SYMBOL, 0);
}
