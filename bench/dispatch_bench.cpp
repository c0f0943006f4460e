/* Typed dispatch and container hot paths against direct calls. */
#include <benchmark/benchmark.h>

#include "kernel/text/console_sink.h"
#include "zek/zek.h"

namespace {
// Each target adds to this volatile, so the compiler must keep the store and can't reduce a call
// to nothing.
volatile long g_sink;
void *b_long(t_object *x, long n) { g_sink += n; return x; }
void *b_ff(t_object *x, double a, double b) { g_sink += (long)(a + b); return x; }
void *b_var(t_object *x, t_symbol *, long ac, t_atom *) { g_sink += ac; return x; }

// Registers one class whose three methods differ in argument signature (one long, two floats, a
// variable list), so each typed benchmark times a different way of passing arguments to the same
// object. The 0 after the types ends each argument list.
struct Setup {
  t_object *obj;
  Setup() {
    zek_kernel_init();
    t_class *c = class_new("bench_dispatch", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, (method)b_long, "int", ATOM_LONG, 0);
    class_addmethod(c, (method)b_ff, "ff", ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, (method)b_var, "list", ATOM_VARIABLE, 0);
    class_register(gensym("nobox"), c);
    obj = (t_object *)object_alloc(c);
  }
};
// The function static is built on the first call, and that is what starts the kernel. The
// benchmarks therefore call setup() before their first gensym or container call.
Setup &setup() {
  static Setup s;
  return s;
}

void BM_DirectCall(benchmark::State &st) {
  t_object *x = setup().obj;
  // The pointer itself is volatile, so it is reloaded on each pass. Without that the compiler
  // could see b_long behind it and inline the call, and the baseline would measure an addition
  // instead of a call.
  auto fn = (void *(*volatile)(t_object *, long))b_long;
  for (auto _ : st) benchmark::DoNotOptimize(fn(x, 1));
}
void BM_TypedmessLong(benchmark::State &st) {
  t_object *x = setup().obj;
  t_symbol *s = gensym("int");
  t_atom a;
  atom_setlong(&a, 1);
  for (auto _ : st) benchmark::DoNotOptimize(typedmess(x, s, 1, &a));
}
void BM_TypedmessFloatFloat(benchmark::State &st) {
  t_object *x = setup().obj;
  t_symbol *s = gensym("ff");
  t_atom a[2];
  atom_setfloat(&a[0], 1.5);
  atom_setfloat(&a[1], 2.5);
  for (auto _ : st) benchmark::DoNotOptimize(typedmess(x, s, 2, a));
}
void BM_TypedmessVariable(benchmark::State &st) {
  t_object *x = setup().obj;
  t_symbol *s = gensym("list");
  t_atom a[3];
  for (auto &v : a) atom_setlong(&v, 1);
  for (auto _ : st) benchmark::DoNotOptimize(typedmess(x, s, 3, a));
}
void BM_TypedmessUnknown(benchmark::State &st) {
  t_object *x = setup().obj;
  t_symbol *s = gensym("nosuch");
  /* each miss posts "doesn't understand"; the line is formatted, then dropped */
  zek_console_setcapture([](void *, t_object *, long, const char *) {}, nullptr);
  for (auto _ : st) benchmark::DoNotOptimize(typedmess(x, s, 0, nullptr));
}
void BM_HashtabLookup(benchmark::State &st) {
  setup();
  t_hashtab *t = hashtab_new(0);
  char name[16];
  for (int i = 0; i < 200; i++) {
    snprintf(name, sizeof name, "k%d", i);
    // The stored values are the integers 1 to 200 cast to pointers, so "k77" gives 78. They point
    // at no object, hence the data flag; starting at 1 keeps a null out of the table.
    hashtab_storeflags(t, gensym(name), (t_object *)(t_ptr_int)(i + 1), OBJ_FLAG_DATA);
  }
  t_symbol *k = gensym("k77");
  t_object *v;
  for (auto _ : st) {
    hashtab_lookup(t, k, &v);
    benchmark::DoNotOptimize(v);
  }
  object_free(t);
}
void BM_LinklistAppend(benchmark::State &st) {
  setup();
  t_linklist *l = linklist_new();
  // Set before the first append, because the items are the bare value 1 and must not be treated as
  // objects when the list is cleared or freed.
  linklist_flags(l, OBJ_FLAG_DATA);
  long n = 0;
  for (auto _ : st) {
    linklist_append(l, (void *)1);
    // Emptying the list at 10,000 items bounds its memory however many iterations are run. The
    // clear happens with the timer paused, so the figure is for appends.
    if (++n == 10000) {
      st.PauseTiming();
      linklist_clear(l);
      n = 0;
      st.ResumeTiming();
    }
  }
  object_free(l);
}
}  // namespace

BENCHMARK(BM_DirectCall);
BENCHMARK(BM_TypedmessLong);
BENCHMARK(BM_TypedmessFloatFloat);
BENCHMARK(BM_TypedmessVariable);
BENCHMARK(BM_TypedmessUnknown);
BENCHMARK(BM_HashtabLookup);
BENCHMARK(BM_LinklistAppend);
