/* Messages per second through a trigger feeding a pack feeding an unpack,
   against the same int sent straight from one outlet to one receiver. */
#include <benchmark/benchmark.h>

#include "zek/zek.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

// Compares two message paths that both start at a bare int outlet: one runs straight into a Sink,
// the other goes through three boxes and ends in two Sinks. Source has no methods and exists only
// to own the outlet, while Sink adds up what arrives so that the deliveries have a visible result.
// Each benchmark wires its objects before the timed loop and frees them after it.
struct Sink {
  t_object ob;
  long total;
};

void sink_int(Sink *x, long n) { x->total += n; }

void sink_define(void *) {
  c_new(gensym("benchsink"), nullptr, (short)sizeof(Sink), 0, 0);
  addint((method)sink_int);
}

struct Source {
  t_object ob;
};

void source_define(void *) { c_new(gensym("benchsource"), nullptr, (short)sizeof(Source), 0, 0); }

// Class slots for obj_new, which is handed the matching define function along with the slot.
t_messlist *s_sink, *s_source;

Sink *sink_new() {
  Sink *s = (Sink *)obj_new(&s_sink, sink_define);
  s->total = 0;
  return s;
}

// Hands the owner back through the pointer because the caller needs the outlet for sending and the
// object for freeing.
t_outlet *source_outlet(t_object **owner) {
  *owner = (t_object *)obj_new(&s_source, source_define);
  return intout(*owner);
}

t_object *make(void *(*fn)(t_symbol *, long, t_atom *), const char *name, long ac, t_atom *av) {
  return (t_object *)fn(gensym(name), ac, av);
}

void BM_Baseline_PlainOutlet(benchmark::State &state) {
  zek_kernel_init();
  t_object *src;
  t_outlet *o = source_outlet(&src);
  Sink *sink = sink_new();
  outlet_add(o, &sink->ob);
  t_atom_long n = 0;
  for (auto _ : state) outlet_int(o, n++);
  benchmark::DoNotOptimize(sink->total);
  state.SetItemsProcessed(state.iterations());
  freeobject(src);
  freeobject(sink);
}
BENCHMARK(BM_Baseline_PlainOutlet);

/* source -> t i i -> pack 0 0 (both inlets) -> unpack 0 0 -> two sinks */
void BM_TriggerPackUnpack(benchmark::State &state) {
  zek_kernel_init();
  t_object *src;
  t_outlet *o = source_outlet(&src);
  t_object *t = make(trigger_new, "t", 0, nullptr);
  t_object *p = make(pack_new, "pack", 0, nullptr);
  t_object *u = make(unpack_new, "unpack", 0, nullptr);
  Sink *left = sink_new(), *right = sink_new();
  outlet_add(o, t);
  // The leftmost inlet is the box itself, while a further inlet is an object of its own, fetched
  // with inlet_nth.
  outlet_add(outlet_nth(t, 1), (t_object *)inlet_nth(p, 1));
  outlet_add(outlet_nth(t, 0), p);
  outlet_add(outlet_nth(p, 0), u);
  outlet_add(outlet_nth(u, 0), &left->ob);
  outlet_add(outlet_nth(u, 1), &right->ob);
  t_atom_long n = 0;
  for (auto _ : state) outlet_int(o, n++);
  benchmark::DoNotOptimize(left->total + right->total);
  // One item is one message from the source, not one delivery, so the rate compares directly with
  // the baseline.
  state.SetItemsProcessed(state.iterations());
  for (t_object *x : {src, t, p, u, &left->ob, &right->ob}) freeobject(x);
}
BENCHMARK(BM_TriggerPackUnpack);

}  // namespace
