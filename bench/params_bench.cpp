/* Parameters: int messages to a box in parameter mode against the same
   class with the mode off (each message then also travels through
   "valueof" to the owner), and registering 1,000 boxes of one name against
   1,000 distinct names; a host's automation of 500 parameters for one
   64-sample vector at 48 kHz (setautomationvalue for each, then one tick)
   against calling the owners' int methods directly; gathering and swapping
   2,000 parameters against copying their table into a list.  Each pair
   runs in one benchmark and reports the ratio, so the figure survives a
   noisy machine. */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "params/param_private.h"
#include "zek/zek.h"

namespace {

// Times both sides of each comparison inside the same loop and reports their quotient as a
// counter, so the usual time column covers the two together. BenchBox is the parameter owner under
// test; setup() registers its class once, and make() puts boxes into a patcher. The message and
// registration tests build their own patchers, while the two hub tests use Patch, which fill()
// loads with registered boxes and a swapped hub. In all of them param_object_loadfn is the step
// that registers a box, after its parameter has been enabled.
struct BenchBox {
  t_jbox box;
  double value;
};

t_class *s_class;
// Volatile, so the additions in benchbox_int must really take place even where the call is
// inlined.
volatile long g_sink;

void *benchbox_new(t_symbol *, long argc, t_atom *argv) {
  BenchBox *x = (BenchBox *)object_alloc(s_class);
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  object_parameter_init((t_object *)x, 0);
  // Comes last, once both the box part and the parameter part are set up.
  jbox_ready(&x->box);
  return x;
}
// Releases the parameter before the box it belongs to, the reverse of the constructor.
void benchbox_free(BenchBox *x) {
  object_parameter_free((t_object *)x);
  jbox_free(&x->box);
}
// Leaves x->value alone: in this class only setvalueof changes it, so a direct call costs no more
// than one addition.
void benchbox_int(BenchBox *, t_atom_long n) { g_sink = g_sink + n; }
t_zek_err benchbox_setvalueof(BenchBox *x, long ac, t_atom *av) {
  if (ac > 0) x->value = atom_getfloat(av);
  return 0;
}
// Reports one atom, in room provided by atom_alloc; when that fails, the error is returned and *av
// is not touched.
t_zek_err benchbox_getvalueof(BenchBox *x, long *ac, t_atom **av) {
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setfloat(*av, (float)x->value);
  *ac = 1;
  return 0;
}

void setup() {
  zek_kernel_init();
  // Each benchmark calls setup(), so a class that already exists must not be made and registered
  // again.
  if (s_class) return;
  s_class = class_new("benchparambox", (method)benchbox_new, (method)benchbox_free, sizeof(BenchBox), nullptr,
                      ATOM_VARIABLE, 0);
  jbox_initclass(s_class, 0);
  class_addmethod(s_class, (method)benchbox_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
  class_addmethod(s_class, (method)benchbox_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
  class_parameter_init(s_class);
  // Added through the parameter variant of addmethod, after class_parameter_init, so the same int
  // message can take the parameter path when a box has the mode on.
  class_parameter_addmethod(s_class, (method)benchbox_int, "int", 0, ATOM_LONG, 0);
  class_register(gensym("box"), s_class);
}

BenchBox *make(t_object *p, const char *id) {
  return (BenchBox *)newobject_sprintf(p, "@zekclass benchparambox @id %s @patching_rect 0 0 20 20", id);
}

// Sends n int messages by name and returns the seconds taken. The symbol is looked up before the
// clock starts. Values cycle through 0 to 127, so message 130 carries 130 & 127 = 2 and
// neighbouring messages always differ.
double seconds_for(BenchBox *b, long n) {
  t_symbol *s = gensym("int");
  t_atom a;
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < n; i++) {
    atom_setlong(&a, (t_atom_long)(i & 127));
    typedmess((t_object *)b, s, 1, &a);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_IntParameterModeAgainstOff(benchmark::State &st) {
  setup();
  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  // Same class, same patcher: the two boxes differ only in the parameter settings made on the
  // first.
  BenchBox *on = make(p, "on"), *off = make(p, "off");
  object_attr_setlong(on, gensym("parameter_enable"), 1);
  param_object_loadfn(zek_params::record_of((t_object *)on));
  object_attr_setfloat(on, gensym("_parameter_tempogate"), 0);
  const long n = 2000;
  double t_on = 0, t_off = 0;
  for (auto _ : st) {
    // Alternating the two in each pass spreads a slow spell of the machine over both totals.
    t_on += seconds_for(on, n);
    t_off += seconds_for(off, n);
  }
  // Messages sent over seconds spent on this side alone: 10 passes of 2,000 in 0.5 s give 40,000
  // per second.
  st.counters["on_per_s"] = benchmark::Counter((double)n * (double)st.iterations() / t_on);
  st.counters["off_per_s"] = benchmark::Counter((double)n * (double)st.iterations() / t_off);
  // Above 1, parameter mode is the slower side.
  st.counters["on_over_off_time"] = t_on / t_off;
  object_free(p);
}

/* Registers count boxes; one name when same, else a name each. */
double register_seconds(long count, bool same) {
  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  std::vector<BenchBox *> boxes;
  for (long i = 0; i < count; i++) {
    std::string id = "obj-" + std::to_string(i);
    BenchBox *b = make(p, id.c_str());
    object_attr_setlong(b, gensym("parameter_enable"), 1);
    t_param_object *r = zek_params::record_of((t_object *)b);
    // Written before registration, so the record is registered under this name. The temporary
    // string lives until the end of the full statement, so its c_str() is still valid while gensym
    // reads it.
    r->parameter_longname = gensym(same ? "freq" : ("freq" + std::to_string(i)).c_str());
    boxes.push_back(b);
  }
  // The clock starts only when all boxes exist, so their creation is left out and the
  // registrations alone are measured. With one shared name, every box after the first asks for a
  // name already in use.
  auto start = std::chrono::steady_clock::now();
  for (BenchBox *b : boxes) param_object_loadfn(zek_params::record_of((t_object *)b));
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Freed after the time is taken, and before the next call builds a new patcher, so one run's
  // boxes do not pile up on another's.
  object_free(p);
  return s;
}

void BM_RegisterOneNameAgainstDistinct(benchmark::State &st) {
  setup();
  double same = 0, distinct = 0;
  for (auto _ : st) {
    same += register_seconds(1000, true);
    distinct += register_seconds(1000, false);
  }
  st.counters["same_s"] = same / (double)st.iterations();
  st.counters["distinct_s"] = distinct / (double)st.iterations();
  // Near 1 means that clashing names cost no more than distinct ones; both sums cover the same
  // number of boxes.
  st.counters["same_over_distinct"] = same / distinct;
}

/* count registered boxes and their hub, gathered and swapped */
struct Patch {
  t_object *patcher = nullptr;
  t_object *hub = nullptr;
  std::vector<BenchBox *> boxes;
  // Freeing the patcher takes the boxes along, so the vector holds plain pointers that are not
  // freed here. The pointer is null if fill() never ran.
  ~Patch() {
    if (patcher) object_free(patcher);
  }
};

// Makes count boxes, each registered under its own id, then takes the hub and fills it. The gather
// must follow the last registration, and the swap follows the gather it puts to use.
void fill(Patch &p, long count) {
  p.patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  for (long i = 0; i < count; i++) {
    std::string id = "p" + std::to_string(i);
    BenchBox *b = make(p.patcher, id.c_str());
    object_attr_setlong(b, gensym("parameter_enable"), 1);
    t_param_object *r = zek_params::record_of((t_object *)b);
    r->parameter_longname = gensym(id.c_str());
    // Set directly in the record, before registration, as is the name.
    r->parameter_tempogate = 0;
    param_object_loadfn(r);
    p.boxes.push_back(b);
  }
  p.hub = parameter_get_hub_for_patcher(p.patcher, 1);
  object_method(p.hub, gensym("gather"), 0L);
  object_method(p.hub, gensym("swap"));
  param_hub_setsr(p.hub, 48000);
}

void BM_AutomateVectorAgainstIntDirect(benchmark::State &st) {
  setup();
  Patch p;
  fill(p, 500);
  double t_hub = 0, t_direct = 0;
  long v = 0;
  for (auto _ : st) {
    // The mask wraps 127 back to 0, so the hub is given a changed value in every pass.
    v = (v + 1) & 127;
    auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < 500; i++) param_hub_setautomationvalue(p.hub, i, (double)v, 0, 64, 0);
    // One tick for all 500 changes belongs to the hub's time, as the values set before it stand
    // for one vector.
    param_hub_tick(p.hub);
    auto mid = std::chrono::steady_clock::now();
    // A direct C++ call with no look-up or message dispatch, so the ratio is taken against the
    // least the owners' work can cost.
    for (BenchBox *b : p.boxes) benchbox_int(b, v);
    auto end = std::chrono::steady_clock::now();
    t_hub += std::chrono::duration<double>(mid - start).count();
    t_direct += std::chrono::duration<double>(end - mid).count();
  }
  // Mean time of one vector in microseconds: 0.2 s over 1,000 passes gives 200.
  st.counters["vector_us"] = 1e6 * t_hub / (double)st.iterations();
  st.counters["hub_over_direct"] = t_hub / t_direct;
}

void BM_GatherSwapAgainstTableCopy(benchmark::State &st) {
  setup();
  Patch p;
  fill(p, 2000);
  t_hashtab *t = (t_hashtab *)object_findregistered(gensym("\"parameter\""),
                                                    param_object_patcher_to_hashtab_name(p.patcher));
  double t_gather = 0, t_copy = 0;
  for (auto _ : st) {
    auto start = std::chrono::steady_clock::now();
    object_method(p.hub, gensym("gather"), 0L);
    object_method(p.hub, gensym("swap"));
    auto mid = std::chrono::steady_clock::now();
    t_linklist *l = linklist_new();
    // The list refers to records that stay in the table, so discarding it must leave them for the
    // next pass.
    linklist_flags(l, OBJ_FLAG_REF);
    object_method(t, gensym("tolinklist"), l);
    // Making and discarding the list are part of the copy's time, since both fall before the end
    // mark.
    linklist_chuck(l);
    auto end = std::chrono::steady_clock::now();
    t_gather += std::chrono::duration<double>(mid - start).count();
    t_copy += std::chrono::duration<double>(end - mid).count();
  }
  st.counters["gather_swap_ms"] = 1e3 * t_gather / (double)st.iterations();
  st.counters["over_table_copy"] = t_gather / t_copy;
}

}  // namespace

BENCHMARK(BM_AutomateVectorAgainstIntDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GatherSwapAgainstTableCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntParameterModeAgainstOff)->Unit(benchmark::kMillisecond);
// A single pass already creates and registers 2,000 boxes, 1,000 for each kind of naming, so the
// count is fixed at one.
BENCHMARK(BM_RegisterOneNameAgainstDistinct)->Unit(benchmark::kMillisecond)->Iterations(1);
