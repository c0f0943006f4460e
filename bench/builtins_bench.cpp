/* Messages through built-in boxes made by name: a chain of ten "+ 1"
   boxes, and trigger -> pack -> unpack, against the plain outlet chain of
   ten typed int deliveries and a direct-call chain in the same run. */
#include <benchmark/benchmark.h>

#include <vector>

#pragma GCC diagnostic ignored "-Wcast-function-type"

#include "zek/zek.h"

namespace {

enum { CHAIN = 10 };

t_object *make_box(const char *name, long ac, t_atom *av) {
  zek_kernel_init();
  return (t_object *)typedmess(gensym("#N")->s_thing, gensym(name), ac, av);
}

struct Boxes {
  std::vector<t_object *> all;
  ~Boxes() {
    for (t_object *x : all) freeobject(x);
  }
  t_object *add(t_object *x) {
    all.push_back(x);
    return x;
  }
};

void report(benchmark::State &state, long deliveries) {
  state.counters["ns_per_message"] = benchmark::Counter(
      (double)state.iterations() * deliveries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * deliveries);
}

void BM_PlusOneChain(benchmark::State &state) {
  Boxes b;
  t_atom one;
  atom_setlong(&one, 1);
  std::vector<t_object *> chain;
  for (int i = 0; i < CHAIN; i++) chain.push_back(b.add(make_box("+", 1, &one)));
  for (int i = 0; i + 1 < CHAIN; i++) outlet_add(outlet_nth(chain[i], 0), chain[i + 1]);
  method entry = zgetfn(chain[0], gensym("int"));
  for (auto _ : state) entry(chain[0], 1L);
  report(state, CHAIN);
}
BENCHMARK(BM_PlusOneChain);

/* trigger i i feeds both inlets of pack 0 0, which feeds unpack 0 0 */
void BM_TriggerPackUnpack(benchmark::State &state) {
  Boxes b;
  t_atom args[2];
  atom_setsym(args, gensym("i"));
  atom_setsym(args + 1, gensym("i"));
  t_object *t = b.add(make_box("t", 2, args));
  atom_setlong(args, 0);
  atom_setlong(args + 1, 0);
  t_object *p = b.add(make_box("pack", 2, args));
  t_object *u = b.add(make_box("unpack", 2, args));
  if (!t || !p || !u) {
    state.SkipWithError("boxes missing");
    return;
  }
  outlet_add(outlet_nth(t, 1), (t_object *)inlet_nth(p, 1));
  outlet_add(outlet_nth(t, 0), p);
  outlet_add(outlet_nth(p, 0), u);
  method entry = zgetfn(t, gensym("int"));
  for (auto _ : state) entry(t, 5L);
  report(state, 5); /* two trigger outlets, one pack list, two unpack outlets */
}
BENCHMARK(BM_TriggerPackUnpack);

/* The kernel's own typed cord: ten outlets chained through "int". */
struct Relay {
  t_object ob;
  t_outlet *out;
};
void relay_int(Relay *x, long n) { outlet_int(x->out, (t_atom_long)n); }
void relay_define(void *) {
  c_new(gensym("benchrelay"), nullptr, (short)sizeof(Relay), 0, 0);
  addint((method)relay_int);
}

void BM_PlainOutletChain(benchmark::State &state) {
  zek_kernel_init();
  static t_messlist *cls;
  Boxes b;
  std::vector<Relay *> chain;
  for (int i = 0; i < CHAIN; i++) {
    Relay *r = (Relay *)obj_new(&cls, relay_define);
    r->out = intout(r);
    chain.push_back(r);
    b.add(&r->ob);
  }
  for (int i = 0; i + 1 < CHAIN; i++) outlet_add(chain[i]->out, &chain[i + 1]->ob);
  for (auto _ : state) relay_int(chain[0], 1);
  report(state, CHAIN);
}
BENCHMARK(BM_PlainOutletChain);

struct Direct {
  Direct *next;
  long value;
};
__attribute__((noinline)) void direct_plus(Direct *x, long n) {
  x->value = n + 1;
  if (x->next) direct_plus(x->next, x->value);
  benchmark::ClobberMemory();
}
void BM_DirectCallChain(benchmark::State &state) {
  Direct nodes[CHAIN];
  for (int i = 0; i < CHAIN; i++) nodes[i] = {i + 1 < CHAIN ? &nodes[i + 1] : nullptr, 0};
  void (*volatile entry)(Direct *, long) = &direct_plus;
  for (auto _ : state) entry(&nodes[0], 1);
  report(state, CHAIN);
}
BENCHMARK(BM_DirectCallChain);

}  // namespace
