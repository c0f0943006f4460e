/* Control bundles: metro's lateness at 5 ms for 10 s (simulated clock,
   then the real clock with overdrive off and on), lsx sort and rev of 256
   and 32767 atoms against a memcpy of the same atoms, and the cold load
   of the seven bundles. */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/objects/classic.h"
#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"
#include "zek/zek.h"

namespace {

const char *const kBundles[] = {"metro", "lsx", "tempogate", "scale", "round", "bootmsg", "prepend"};

void load_all() {
  zek_kernel_init();
  for (const char *n : kBundles)
    if (!class_getifloaded(gensym("box"), gensym(n)))
      install_bundle(ZEK_PLUGIN_DIR, (std::string(n) + ".qzo").c_str(), 0, gensym(n));
}

/* Cold load: runs first, once, in a process that has loaded no bundle. */
void BM_ColdLoadSevenBundles(benchmark::State &state) {
  zek_kernel_init();
  for (auto _ : state) load_all();
}
BENCHMARK(BM_ColdLoadSevenBundles)->Iterations(1)->Unit(benchmark::kMillisecond);

/* Receives the metro's bangs and keeps each one's lateness in ms. */
struct Taker {
  t_object ob;
  std::vector<double> *late;
  double start;
  long n;
};
void taker_bang(Taker *t) {
  double now = timesource_now();
  double due = t->start + 5.0 * (double)t->n++;
  if (t->late->size() < t->late->capacity()) t->late->push_back(now - due);
}
t_messlist *s_taker;
void taker_define(void *) {
  c_new(gensym("benchtaker"), nullptr, (short)sizeof(Taker), 0, 0);
  addbang((method)taker_bang);
}

t_object *new_metro() {
  t_atom a;
  atom_setlong(&a, 5);
  return (t_object *)object_new_typed(gensym("box"), gensym("metro"), 1, &a);
}

void report(benchmark::State &state, std::vector<double> &late) {
  if (late.empty()) return;
  std::sort(late.begin(), late.end());
  state.counters["p50_ms"] = late[late.size() / 2];
  state.counters["p99_ms"] = late[late.size() * 99 / 100];
  state.counters["max_ms"] = late.back();
  state.counters["bangs"] = (double)late.size();
}

/* mode 0: simulated clock; 1: real clock, main-loop ticks; 2: overdrive */
void BM_MetroJitter5msFor10s(benchmark::State &state) {
  load_all();
  long mode = state.range(0);
  std::vector<double> late;
  late.reserve(4000);
  for (auto _ : state) {
    sched_reset();
    if (mode == 0) timesource_simulate(0);
    else timesource_use_real();
    Taker *t = (Taker *)obj_new(&s_taker, taker_define);
    t->late = &late;
    t->n = 0;
    t_object *m = new_metro();
    outlet_add(outlet_nth(m, 0), &t->ob);
    /* The scheduler's time is the system timer's, which only its 1 ms
       task advances: the host starts it at start-up, and sched_reset
       stopped it.  In overdrive that task also polls. */
    if (mode != 0) sched_start();
    if (mode == 2) sched_overdrive_set(1);
    sched_settime();
    t->start = timesource_now();
    object_method(m, gensym("bang"));
    double end = t->start + 10000;
    if (mode == 0) {
      for (double at = 0; at < 10000; at += 1) {
        timesource_simulate(at);
        systimer_settime(at);
        sched_settime();
        sched_dequeue();
        sched_poll();
      }
    } else {
      while (timesource_now() < end) {
        if (mode == 1) {
          sched_settime();
          sched_dequeue();
          sched_poll();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (mode == 2) sched_overdrive_set(0);
    if (mode != 0) systimer_stop();
    object_free(m);
    freeobject(t);
  }
  report(state, late);
  timesource_use_real();
}
BENCHMARK(BM_MetroJitter5msFor10s)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

/* A sink for lsx output. */
struct Sink {
  t_object ob;
  long got;
};
void sink_list(Sink *s, t_symbol *, long ac, t_atom *) { s->got += ac; }
t_messlist *s_sink;
void sink_define(void *) {
  c_new(gensym("benchsink"), nullptr, (short)sizeof(Sink), 0, 0);
  addmess((method)sink_list, "list", ATOM_VARIABLE, 0);
}

void BM_Memcpy(benchmark::State &state) {
  long n = state.range(0);
  std::vector<t_atom> a((size_t)n), b((size_t)n);
  for (auto _ : state) {
    memcpy(b.data(), a.data(), (size_t)n * sizeof(t_atom));
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_Memcpy)->Arg(256)->Arg(32767)->Unit(benchmark::kMicrosecond);

void lsx_run(benchmark::State &state, const char *mode, bool shuffled) {
  load_all();
  long n = state.range(0);
  t_atom args[2];
  atom_setlong(args, 32767);
  atom_setsym(args + 1, gensym(mode));
  t_object *x = (t_object *)newinstance(gensym("lsx"), 2, args);
  Sink *s = (Sink *)obj_new(&s_sink, sink_define);
  outlet_add(outlet_nth(x, 0), &s->ob);
  std::vector<t_atom> av((size_t)n);
  for (long i = 0; i < n; i++) atom_setlong(&av[(size_t)i], shuffled ? (i * 7919) % n : i);
  for (auto _ : state) typedmess(x, gensym("list"), n, av.data());
  freeobject(x);
  freeobject(s);
}

void BM_LsxSortShuffled(benchmark::State &state) { lsx_run(state, "sort", true); }
BENCHMARK(BM_LsxSortShuffled)->Arg(256)->Arg(32767)->Unit(benchmark::kMicrosecond);
void BM_LsxSortSorted(benchmark::State &state) { lsx_run(state, "sort", false); }
BENCHMARK(BM_LsxSortSorted)->Arg(256)->Arg(32767)->Unit(benchmark::kMicrosecond);
void BM_LsxRev(benchmark::State &state) { lsx_run(state, "rev", false); }
BENCHMARK(BM_LsxRev)->Arg(256)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace
