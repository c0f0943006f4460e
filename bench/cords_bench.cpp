/* Message delivery along a chain of 10 objects: a typed cached int, an
   untyped anything, and a list through stdlist, against a chain of direct
   calls through function pointers.  Heap allocations after the first send
   are counted by wrapping the C allocator. */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_util.h"
#include "zek/zek.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {
enum { CHAIN = 10 };

// Source and receivers share this type; sum gives each delivery a small visible effect.
struct Node {
  t_object ob;
  t_outlet *out;
  long sum;
};

void node_int(Node *x, long n) {
  x->sum += n;
  outlet_int(x->out, (t_atom_long)n);
}
// The count is narrowed to short for the outlet call, so longer lists would not pass through
// intact.
void node_foo(Node *x, t_symbol *s, long ac, t_atom *av) {
  x->sum += ac;
  outlet_anything(x->out, s, (short)ac, av);
}
void node_list(Node *x, t_symbol *s, long ac, t_atom *av) {
  x->sum += ac;
  outlet_list(x->out, s, (short)ac, av);
}

// One slot for all nodes: its address goes to each obj_new together with node_define.
t_messlist *s_node_class;
void node_define(void *) {
  c_new(gensym("benchnode"), nullptr, (short)sizeof(Node), 0, 0);
  addint((method)node_int);
  addmess((method)node_foo, "foo", ATOM_VARIABLE, 0);
  addmess((method)node_list, "list", ATOM_VARIABLE, 0);
}

// Eleven objects but ten deliveries, since the source only sends. That is why the counters
// multiply by CHAIN and not by CHAIN + 1.
struct Chain {
  Node *source;
  Node *nodes[CHAIN];
  explicit Chain(const char *type) {
    zek_kernel_init();
    source = (Node *)obj_new(&s_node_class, node_define);
    // The type picks the path under test: "int", "list", or null for an untyped outlet.
    source->out = outlet_new(source, type);
    for (auto &n : nodes) {
      n = (Node *)obj_new(&s_node_class, node_define);
      n->out = outlet_new(n, type);
    }
    outlet_add(source->out, &nodes[0]->ob);
    // The last node's outlet gets no cord, which is where a message ends.
    for (int i = 0; i + 1 < CHAIN; i++) outlet_add(nodes[i]->out, &nodes[i + 1]->ob);
  }
  ~Chain() {
    freeobject(source);
    for (auto n : nodes) freeobject(n);
  }
};

template <class Send>
void run_chain(benchmark::State &state, const char *type, Send send) {
  Chain chain(type);
  send(chain.source->out); /* the first send of a thread sets up its record */
  // Read after the warm-up send, so what that one allocates is left out.
  long before = bench::allocs();
  for (auto _ : state) send(chain.source->out);
  // A total over the whole loop, not a figure per send.
  state.counters["allocs_after_first"] = (double)(bench::allocs() - before);
  // An inverted rate is seconds per delivery: 1,000,000 sends of ten deliveries in 0.2 s give 20
  // ns.
  state.counters["ns_per_delivery"] =
      benchmark::Counter((double)state.iterations() * CHAIN,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * CHAIN);
}

void BM_TypedIntChain(benchmark::State &state) {
  run_chain(state, "int", [](t_outlet *o) { outlet_int(o, 1); });
}
BENCHMARK(BM_TypedIntChain);

void BM_UntypedAnythingChain(benchmark::State &state) {
  // Atoms and symbol are made once, outside the loop, so the timing covers delivery alone. The
  // lambda holds them by reference, which is valid because run_chain returns before they go out of
  // scope.
  t_atom av[2];
  atom_setlong(av, 1);
  atom_setlong(av + 1, 2);
  t_symbol *foo = gensym("foo");
  run_chain(state, nullptr, [&](t_outlet *o) { outlet_anything(o, foo, 2, av); });
}
BENCHMARK(BM_UntypedAnythingChain);

void BM_ListThroughStdlistChain(benchmark::State &state) {
  t_atom av[3];
  for (int i = 0; i < 3; i++) atom_setlong(av + i, i);
  t_symbol *list = gensym("list");
  run_chain(state, "list", [&](t_outlet *o) { outlet_list(o, list, 3, av); });
}
BENCHMARK(BM_ListThroughStdlistChain);

/* Baseline: the same chain as direct calls through function pointers. */
struct Direct {
  void (*fn)(Direct *, long);
  Direct *next;
  long sum;
};
// Kept out of line so that each step stays a real call.
__attribute__((noinline)) void direct_int(Direct *x, long n) {
  x->sum += n;
  if (x->next) x->next->fn(x->next, n);
  // Placed after the call, this also stops the compiler from turning it into a tail jump, so the
  // ten calls truly nest.
  benchmark::ClobberMemory();
}

void BM_DirectCallChain(benchmark::State &state) {
  Direct nodes[CHAIN];
  // The tenth node's next is null, which ends the recursion.
  for (int i = 0; i < CHAIN; i++) nodes[i] = {&direct_int, i + 1 < CHAIN ? &nodes[i + 1] : nullptr, 0};
  // Volatile, so the compiler cannot replace the first call with a direct one.
  void (*volatile entry)(Direct *, long) = &direct_int;
  for (auto _ : state) entry(&nodes[0], 1);
  state.counters["ns_per_delivery"] =
      benchmark::Counter((double)state.iterations() * CHAIN,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * CHAIN);
}
BENCHMARK(BM_DirectCallChain);
}  // namespace
