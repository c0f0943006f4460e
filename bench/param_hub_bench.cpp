/* The parameter hub: a host's automation of 500 parameters for one
   64-sample vector at 48 kHz (setautomationvalue for each, then one tick)
   beside calling the owners' int methods directly; gathering and swapping
   2,000 parameters beside copying their table into a list. */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "params/param_private.h"
#include "zek/zek.h"

namespace {

// Builds a patcher full of parameter boxes and measures work on its hub. BenchBox is a minimal
// owner: it stores one value, which its valueof methods set and report and its int method writes
// directly. make() creates and registers the boxes, then has the hub gather and swap them, so each
// benchmark starts its loop with a filled hub. The two baselines use the same patch but leave the
// hub out of the loop.
struct BenchBox {
  t_jbox box;
  double value;
};

t_class *s_class;

// The box part is set up before the parameter part, and jbox_ready comes last, when the object is
// complete.
void *benchbox_new(t_symbol *, long argc, t_atom *argv) {
  BenchBox *x = (BenchBox *)object_alloc(s_class);
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  object_parameter_init((t_object *)x, 0);
  jbox_ready(&x->box);
  return x;
}
// Undoes the constructor in reverse: the parameter goes while the box beneath it still exists.
void benchbox_free(BenchBox *x) {
  object_parameter_free((t_object *)x);
  jbox_free(&x->box);
}
// An empty list leaves the value as it was.
t_zek_err benchbox_setvalueof(BenchBox *x, long ac, t_atom *av) {
  if (ac > 0) x->value = atom_getfloat(av);
  return 0;
}
// atom_alloc provides the room for the answer, and a failure there is returned before *av is
// written.
t_zek_err benchbox_getvalueof(BenchBox *x, long *ac, t_atom **av) {
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc)) return -1;
  atom_setfloat(*av, (float)x->value);
  *ac = 1;
  return 0;
}
void benchbox_int(BenchBox *x, t_atom_long n) { x->value = (double)n; }

struct Patch {
  t_object *patcher = nullptr;
  t_object *hub = nullptr;
  std::vector<t_object *> boxes;
};

// The class is made on the first call only; later calls find s_class set and just build another
// patch.
Patch make(int n) {
  zek_kernel_init();
  if (!s_class) {
    s_class = class_new("benchparambox", (method)benchbox_new, (method)benchbox_free, (long)sizeof(BenchBox), nullptr,
                        ATOM_VARIABLE, 0);
    jbox_initclass(s_class, 0);
    class_addmethod(s_class, (method)benchbox_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
    class_addmethod(s_class, (method)benchbox_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
    class_addmethod(s_class, (method)benchbox_int, "int", ATOM_LONG, 0);
    class_parameter_init(s_class);
    class_register(gensym("box"), s_class);
  }
  Patch p;
  p.patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  for (int i = 0; i < n; i++) {
    std::string id = "p" + std::to_string(i);
    t_object *b = newobject_sprintf(p.patcher, "@zekclass benchparambox @id %s @patching_rect 0 0 20 20", id.c_str());
    object_attr_setlong(b, gensym("parameter_enable"), 1);
    t_param_object *r = zek_params::record_of(b);
    // Name and tempo gate are set on the record before param_object_loadfn registers it, so it is
    // registered under its own id as long name.
    object_attr_setsym(r, gensym("parameter_longname"), gensym(id.c_str()));
    object_attr_setfloat(r, gensym("parameter_tempogate"), 0);
    param_object_loadfn(r);
    p.boxes.push_back(b);
  }
  // The hub is fetched and filled only after the last box is registered, so the gather finds all
  // n.
  p.hub = parameter_get_hub_for_patcher(p.patcher, 1);
  object_method(p.hub, gensym("gather"), 0L);
  object_method(p.hub, gensym("swap"));
  param_hub_setsr(p.hub, 48000);
  return p;
}

void BM_OwnersIntDirect(benchmark::State &state) {
  Patch p = make(500);
  long v = 0;
  std::vector<method> fns;
  // Methods are looked up before the loop, so the baseline pays for the calls alone.
  for (t_object *b : p.boxes) fns.push_back(zgetfn(b, gensym("int")));
  for (auto _ : state) {
    // Runs through 0 to 127 and wraps, as (127 + 1) % 128 = 0, so each pass brings a value
    // different from the last one.
    v = (v + 1) % 128;
    for (size_t i = 0; i < p.boxes.size(); i++) ((void (*)(t_object *, t_atom_long))fns[i])(p.boxes[i], v);
  }
  // The boxes were created inside the patcher, so freeing it is the only clean-up here.
  object_free(p.patcher);
}
BENCHMARK(BM_OwnersIntDirect)->Unit(benchmark::kMicrosecond);

void BM_AutomateAndTick500(benchmark::State &state) {
  Patch p = make(500);
  long v = 0;
  for (auto _ : state) {
    v = (v + 1) % 128;
    // The index runs over the 500 parameters made above; the single tick after the loop handles
    // the whole batch.
    for (long i = 0; i < 500; i++) param_hub_setautomationvalue(p.hub, i, (double)v, 0, 64, 0);
    param_hub_tick(p.hub);
  }
  object_free(p.patcher);
}
BENCHMARK(BM_AutomateAndTick500)->Unit(benchmark::kMicrosecond);

void BM_TableToListBaseline(benchmark::State &state) {
  Patch p = make(2000);
  // The quotation marks are part of the name space symbol, so the look-up needs them.
  t_hashtab *t = (t_hashtab *)object_findregistered(gensym("\"parameter\""),
                                                    param_object_patcher_to_hashtab_name(p.patcher));
  for (auto _ : state) {
    t_linklist *l = linklist_new();
    // The list only refers to the records, which must stay in the table for the next pass.
    linklist_flags(l, OBJ_FLAG_REF);
    object_method(t, gensym("tolinklist"), l);
    linklist_chuck(l);
  }
  object_free(p.patcher);
}
BENCHMARK(BM_TableToListBaseline)->Unit(benchmark::kMillisecond);

void BM_GatherAndSwap2000(benchmark::State &state) {
  Patch p = make(2000);
  for (auto _ : state) {
    object_method(p.hub, gensym("gather"), 0L);
    object_method(p.hub, gensym("swap"));
  }
  object_free(p.patcher);
}
BENCHMARK(BM_GatherAndSwap2000)->Unit(benchmark::kMillisecond);

}  // namespace
