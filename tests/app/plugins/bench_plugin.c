/* Benchmark plug-in: one classic class named by BENCH_CLASS. */
#include "zek/zek.h"

static t_messlist *bench_class;

static void *bench_new(void) { return newobject(bench_class); }

static void bench_int(t_object *x, long n) {
  (void)x;
  (void)n;
}

ZEK_API void main(void *bundle) {
  (void)bundle;
  setup(&bench_class, (method)bench_new, 0, (short)sizeof(t_object), 0, 0);
  addint((method)bench_int);
}
