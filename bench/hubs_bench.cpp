/* Cordless sends: one send fanned out to 1, 100 and 1000 receives,
   against the same receivers on a plain outlet; and seq playback timing
   on simulated time (10,000 events at rates 512, 1024 and 2048), whose
   counters give the error of each output against its ideal time. */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "builtins/midi/seq.h"
#include "scheduling/sched_internal.h"
#include "scheduling/timesource.h"
#include "zek/zek.h"
#include "zek/zek_midiseq.h"
#include "zek/zek_through.h"

namespace {

struct Sink {
  t_object ob;
};
long g_heard;
double g_now;
std::vector<double> g_times;
void sink_int(Sink *, long) { g_heard++; }
void sink_define(void *) {
  c_new(gensym("hubbenchsink"), nullptr, (short)sizeof(Sink), 0, 0);
  addint((method)sink_int);
}
void stamp_int(Sink *, long n) {
  if (n >= 0x80) g_times.push_back(g_now);
}
void stamp_define(void *) {
  c_new(gensym("seqbenchstamp"), nullptr, (short)sizeof(Sink), 0, 0);
  addint((method)stamp_int);
}

void setup() {
  static bool once = [] {
    zek_kernel_init();
    return true;
  }();
  (void)once;
}

std::vector<t_object *> sinks(long n) {
  static t_messlist *cls;
  std::vector<t_object *> v;
  for (long i = 0; i < n; i++) v.push_back((t_object *)obj_new(&cls, sink_define));
  return v;
}

/* Baseline: the receivers on one outlet, no hub in between. */
void BM_OutletFanout(benchmark::State &state) {
  setup();
  std::vector<t_object *> r = sinks(state.range(0));
  t_outlet *o = outlet_new(nullptr, nullptr);
  for (t_object *x : r) outlet_add(o, x);
  for (auto _ : state) outlet_int(o, 1);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  for (t_object *x : r) outlet_rm(o, x);
  freeobject(o);
  for (t_object *x : r) freeobject(x);
}
BENCHMARK(BM_OutletFanout)->Arg(1)->Arg(100)->Arg(1000);

void BM_SendFanout(benchmark::State &state) {
  setup();
  std::vector<t_object *> r = sinks(state.range(0)), recv;
  t_symbol *name = gensym("hubbench");
  for (t_object *x : r) {
    t_object *rc = (t_object *)receive_new(name);
    outlet_add(outlet_nth(rc, 0), x);
    recv.push_back(rc);
  }
  t_object *s = (t_object *)send_new(name);
  t_atom a;
  atom_setlong(&a, 1);
  for (auto _ : state) typedmess(s, ps_int, 1, &a);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  freeobject(s);
  for (size_t i = 0; i < recv.size(); i++) {
    outlet_rm(outlet_nth(recv[i], 0), r[i]);
    freeobject(recv[i]);
    freeobject(r[i]);
  }
}
BENCHMARK(BM_SendFanout)->Arg(1)->Arg(100)->Arg(1000);

/* 10,000 note-ons with deltas 0..99 ms, played on a simulated clock
   advanced 1 ms a step.  Counters: mean and largest error (ms) of each
   status byte's time against the delta sum scaled by 1024 / rate. */
void BM_SeqPlaybackTiming(benchmark::State &state) {
  setup();
  static t_messlist *cls;
  long rate = state.range(0);
  const long N = 10000;
  double maxerr = 0, sumerr = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sched_reset();
    timesource_simulate(0);
    t_midiseq *x = (t_midiseq *)midiseq_new(gensym("seq"), 0, nullptr);
    t_object *stamp = (t_object *)obj_new(&cls, stamp_define);
    outlet_add(x->midiout, stamp);
    std::vector<double> ideal;
    double t = 0;
    uint32_t rnd = 12345;
    for (long i = 0; i < N; i++) {
      rnd = rnd * 1103515245u + 12345u;
      long d = (rnd >> 16) % 100;
      seq_event *e = seqstore_append_timed(&x->store, d);
      e->bytes[0] = 0x90;
      e->bytes[1] = 60;
      e->bytes[2] = 1;
      t += (double)d;
      ideal.push_back(t * 1024.0 / (double)rate);
    }
    g_times.clear();
    g_times.reserve(N);
    state.ResumeTiming();
    t_atom a;
    atom_setlong(&a, rate);
    typedmess(&x->ob, gensym("start"), 1, &a);
    double end = ideal.back() + 10;
    for (g_now = 0; g_now <= end; g_now += 1) {
      systimer_settime(g_now);
      sched_settime();
      sched_poll();
    }
    state.PauseTiming();
    for (size_t i = 0; i < g_times.size() && i < ideal.size(); i++) {
      double err = std::fabs(g_times[i] - ideal[i]);
      maxerr = std::fmax(maxerr, err);
      sumerr += err;
    }
    if (g_times.size() != (size_t)N) state.SkipWithError("events lost");
    outlet_rm(x->midiout, stamp);
    freeobject(x);
    freeobject(stamp);
    state.ResumeTiming();
  }
  state.counters["mean_error_ms"] = sumerr / (double)(N * state.iterations());
  state.counters["max_error_ms"] = maxerr;
}
BENCHMARK(BM_SeqPlaybackTiming)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

/* Baseline for the playback run: the same simulated ticks with nothing due. */
void BM_EmptyTicks(benchmark::State &state) {
  setup();
  for (auto _ : state) {
    sched_reset();
    timesource_simulate(0);
    for (double t = 0; t <= 500000; t += 1) {
      systimer_settime(t);
      sched_settime();
      sched_poll();
    }
  }
}
BENCHMARK(BM_EmptyTicks)->Unit(benchmark::kMillisecond);

}  // namespace
