/* Two small networks of built-in boxes made by name through the creator,
   driven by a bang outlet, in float and int forms:
   - chain10: driver -> f -> ten "+ 1" -> right inlet of a second f
     (12 deliveries a pass);
   - count: driver -> f -> "+ 1" -> right inlet of the same f (a counter),
     and f -> t f f: right -> right inlet of another f, left -> "* 2" -> "- 1"
     (7 deliveries an iteration);
   - counter: driver -> a tree of three "t b b b b b b b b b b" levels (each
     level's ten outlets into the next one) banging "i" a thousand times a
     pass; "i" -> "+ 1" -> its right inlet, and "i" -> the right inlet of
     a second "i" that keeps the count (an int to two cords): instructions
     per increment are a pass's over 1000;
   - cycle: driver -> "i" -> "+ 1" -> its own left inlet, which must stop
     at the stack guard (a send that called its receiver as a tail call
     would take no stack and run for ever): no instruction count, only the
     check that it stopped, deep.
   Beside them: one typed int, anything and list send against a direct call
   through a function pointer.

   Run with "--count=<network> <passes>" it runs that many passes and
   exits, for instruction counts under callgrind (bench/instr_count.sh). */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "zek/zek.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {

struct Driver {
  t_object ob;
  t_outlet *out;
};
t_messlist *s_driver_class;
void driver_define(void *) { c_new(gensym("benchdriver"), nullptr, (short)sizeof(Driver), 0, 0); }

/* three levels of ten outlets: a thousand increments a pass */
constexpr int COUNTER_LEVELS = 3;
constexpr long COUNTER_PASS = 1000;

struct Network {
  Driver *driver = nullptr;
  std::vector<t_object *> boxes;
  t_object *result = nullptr; /* the box whose value the pass leaves */
  bool fl = true;

  t_object *box(const char *name, double arg, bool has_arg = true) {
    t_atom a;
    if (fl) atom_setfloat(&a, arg);
    else atom_setlong(&a, (t_atom_long)arg);
    t_object *x = (t_object *)typedmess(gensym("#N")->s_thing, gensym(name), has_arg ? 1 : 0, &a);
    if (!x) {
      std::fprintf(stderr, "no box %s\n", name);
      std::abort();
    }
    boxes.push_back(x);
    return x;
  }
  t_object *bangs(int n) {
    std::vector<t_atom> a((size_t)n);
    for (t_atom &b : a) atom_setsym(&b, gensym("b"));
    t_object *x = (t_object *)typedmess(gensym("#N")->s_thing, gensym("t"), (short)n, a.data());
    if (!x) std::abort();
    boxes.push_back(x);
    return x;
  }
  t_object *trigger() {
    t_atom a[2];
    atom_setsym(a, gensym(fl ? "f" : "i"));
    atom_setsym(a + 1, gensym(fl ? "f" : "i"));
    t_object *x = (t_object *)typedmess(gensym("#N")->s_thing, gensym("t"), 2, a);
    if (!x) std::abort();
    boxes.push_back(x);
    return x;
  }
  static void cord(t_object *from, long outlet, t_object *to, long inlet) {
    t_object *r = inlet ? (t_object *)inlet_nth(to, inlet) : to;
    if (outlet_add(outlet_nth(from, outlet), r)) std::abort();
  }

  Network(const std::string &name, bool floats) : fl(floats) {
    zek_kernel_init();
    driver = (Driver *)obj_new(&s_driver_class, driver_define);
    driver->out = bangout(driver);
    const char *store = fl ? "f" : "i";
    if (name == "counter") {
      t_object *top = nullptr, *prev = nullptr;
      for (int level = 0; level < COUNTER_LEVELS; level++) {
        t_object *t = bangs(10);
        if (!top) top = t;
        for (int k = 0; prev && k < 10; k++) cord(prev, k, t, 0);
        prev = t;
      }
      t_object *counter = box("i", 0, false);
      t_object *plus = box("+", 1);
      result = box("i", 0, false);
      for (int k = 0; k < 10; k++) cord(prev, k, counter, 0);
      cord(counter, 0, result, 1);
      cord(counter, 0, plus, 0);
      cord(plus, 0, counter, 1);
      outlet_add(driver->out, top);
    } else if (name == "cycle") {
      t_object *counter = box("i", 0, false);
      result = box("+", 1);
      cord(counter, 0, result, 0);
      cord(result, 0, result, 0);
      outlet_add(driver->out, counter);
    } else if (name == "chain10") {
      t_object *first = box(store, 0);
      t_object *prev = first;
      for (int i = 0; i < 10; i++) {
        t_object *plus = box("+", 1);
        cord(prev, 0, plus, 0);
        prev = plus;
      }
      result = box(store, 0);
      cord(prev, 0, result, 1);
      outlet_add(driver->out, first);
    } else {
      t_object *counter = box(store, 0);
      t_object *plus = box("+", 1);
      t_object *t = trigger();
      result = box(store, 0);
      t_object *times = box("*", 2);
      t_object *minus = box("-", 1);
      /* newest first: the cord to the trigger is made first so that
         "+ 1" is served before it */
      cord(counter, 0, t, 0);
      cord(counter, 0, plus, 0);
      cord(plus, 0, counter, 1);
      cord(t, 1, result, 1);
      cord(t, 0, times, 0);
      cord(times, 0, minus, 0);
      outlet_add(driver->out, counter);
    }
  }
  ~Network() {
    for (t_object *x : boxes) freeobject(x);
    freeobject(&driver->ob);
  }
  void pass() { outlet_bang(driver->out); }
  /* the kept value: the result box banged into a catcher */
  double value();
};

double g_caught;
struct Catcher {
  t_object ob;
};
void catcher_int(Catcher *, long n) { g_caught = (double)n; }
void catcher_float(Catcher *, double f) { g_caught = f; }
t_messlist *s_catcher_class;
void catcher_define(void *) {
  c_new(gensym("benchcatcher"), nullptr, (short)sizeof(Catcher), 0, 0);
  addint((method)catcher_int);
  addfloat((method)catcher_float);
}

double Network::value() {
  Catcher *c = (Catcher *)obj_new(&s_catcher_class, catcher_define);
  outlet_add(outlet_nth(result, 0), &c->ob);
  g_caught = -1e30;
  zgetfn(result, gensym("bang"))(result);
  outlet_rm(outlet_nth(result, 0), &c->ob);
  freeobject(&c->ob);
  return g_caught;
}

/* The pass count the network leaves in its result box: chain10 keeps 10,
   count keeps N - 1; the cycle's "+ 1" keeps how deep it went. */
bool check(Network &net, const std::string &name, long passes) {
  if (name == "cycle") {
    double depth = net.value();
    if (depth >= 1000) return true;
    std::fprintf(stderr, "cycle: stopped after %g sends\n", depth);
    return false;
  }
  double want = name == "chain10" ? 10.0 : name == "counter" ? (double)(passes * COUNTER_PASS - 1) : (double)(passes - 1);
  double got = net.value();
  if (got != want) {
    std::fprintf(stderr, "%s: kept %g, expected %g\n", name.c_str(), got, want);
    return false;
  }
  return true;
}

void run_network(benchmark::State &state, const char *name, bool fl, long deliveries) {
  Network net(name, fl);
  net.pass();
  long before = bench::allocs();
  long passes = 1;
  for (auto _ : state) {
    net.pass();
    passes++;
  }
  state.counters["allocs_after_first"] = (double)(bench::allocs() - before);
  state.counters["ns_per_delivery"] = benchmark::Counter(
      (double)state.iterations() * deliveries, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (!check(net, name, passes)) state.SkipWithError("wrong result");
}

void BM_Chain10Float(benchmark::State &s) { run_network(s, "chain10", true, 12); }
void BM_Chain10Int(benchmark::State &s) { run_network(s, "chain10", false, 12); }
void BM_CountFloat(benchmark::State &s) { run_network(s, "count", true, 7); }
void BM_CountInt(benchmark::State &s) { run_network(s, "count", false, 7); }
BENCHMARK(BM_Chain10Float);
BENCHMARK(BM_Chain10Int);
BENCHMARK(BM_CountFloat);
void BM_Counter(benchmark::State &s) { run_network(s, "counter", false, 3 * COUNTER_PASS); }
BENCHMARK(BM_CountInt);
BENCHMARK(BM_Counter);

/* ---- one send against a direct call ---- */

struct Sink {
  t_object ob;
  long sum;
};
void sink_int(Sink *x, long n) { x->sum += n; }
void sink_anything(Sink *x, t_symbol *, long ac, t_atom *) { x->sum += ac; }
void sink_in1(Sink *x, long n) { x->sum += n; }
void sink_in2(Sink *x, long n) { x->sum -= n; }
t_messlist *s_sink_class;
void sink_define(void *) {
  c_new(gensym("benchsink"), nullptr, (short)sizeof(Sink), 0, 0);
  addint((method)sink_int);
  addinx((method)sink_in1, 1);
  addinx((method)sink_in2, 2);
  addmess((method)sink_anything, "foo", ATOM_VARIABLE, 0);
}

struct Pair {
  Driver *from;
  Sink *to;
  Pair(const char *type, int inlets) {
    zek_kernel_init();
    from = (Driver *)obj_new(&s_driver_class, driver_define);
    from->out = outlet_new(from, type);
    to = (Sink *)obj_new(&s_sink_class, sink_define);
    to->sum = 0;
    for (int i = inlets - 1; i >= 1; i--) intin(to, (short)i);
    outlet_add(from->out, &to->ob);
  }
  ~Pair() {
    freeobject(&to->ob);
    freeobject(&from->ob);
  }
};

void BM_OutletInt(benchmark::State &state) {
  Pair p("int", 1);
  outlet_int(p.from->out, 1);
  for (auto _ : state) outlet_int(p.from->out, 1);
  benchmark::DoNotOptimize(p.to->sum);
}
BENCHMARK(BM_OutletInt);

void BM_OutletAnything(benchmark::State &state) {
  Pair p(nullptr, 1);
  t_atom av[2];
  atom_setlong(av, 1);
  atom_setlong(av + 1, 2);
  t_symbol *foo = gensym("foo");
  outlet_anything(p.from->out, foo, 2, av);
  for (auto _ : state) outlet_anything(p.from->out, foo, 2, av);
  benchmark::DoNotOptimize(p.to->sum);
}
BENCHMARK(BM_OutletAnything);

void BM_OutletListThreeInlets(benchmark::State &state) {
  Pair p("list", 3);
  t_atom av[3];
  for (int i = 0; i < 3; i++) atom_setlong(av + i, i + 1);
  outlet_list(p.from->out, gensym("list"), 3, av);
  for (auto _ : state) outlet_list(p.from->out, ps_list, 3, av);
  benchmark::DoNotOptimize(p.to->sum);
}
BENCHMARK(BM_OutletListThreeInlets);

/* Baseline: the receiver's method called through a function pointer. */
void BM_DirectCall(benchmark::State &state) {
  Sink s{};
  void (*volatile fn)(Sink *, long) = &sink_int;
  for (auto _ : state) fn(&s, 1);
  benchmark::DoNotOptimize(s.sum);
}
BENCHMARK(BM_DirectCall);

/* The single sends, for instruction counts of their own. */
int count_send(const std::string &kind, long passes) {
  t_atom av[3];
  for (int i = 0; i < 3; i++) atom_setlong(av + i, i + 1);
  if (kind == "int") {
    Pair p("int", 1);
    for (long i = 0; i < passes; i++) outlet_int(p.from->out, 1);
  } else if (kind == "anything") {
    Pair p(nullptr, 1);
    t_symbol *foo = gensym("foo");
    for (long i = 0; i < passes; i++) outlet_anything(p.from->out, foo, 2, av);
  } else if (kind == "list") {
    Pair p("list", 3);
    for (long i = 0; i < passes; i++) outlet_list(p.from->out, ps_list, 3, av);
  } else {
    return 2;
  }
  return 0;
}

int count_main(const char *name, long passes) {
  std::string net = name;
  if (net.compare(0, 5, "send_") == 0) return count_send(net.substr(5), passes);
  bool fl = true;
  if (net.size() > 4 && net.compare(net.size() - 4, 4, "_int") == 0) {
    fl = false;
    net.resize(net.size() - 4);
  }
  if (net == "counter" || net == "cycle") fl = false;
  if (net != "chain10" && net != "count" && net != "counter" && net != "cycle") {
    std::fprintf(stderr, "unknown network %s\n", name);
    return 2;
  }
  Network n(net, fl);
  for (long i = 0; i < passes; i++) n.pass();
  return check(n, net, passes) ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strncmp(argv[1], "--count=", 8) == 0)
    return count_main(argv[1] + 8, std::atol(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
