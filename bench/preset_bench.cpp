/* Recalling a preset slot of 1,000 entries (one per box, each resolved by
   box id) against sending the same 1,000 "int" messages straight to the
   boxes: the ratio is what the weak references and the entry walk cost. */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "params/preset/jpreset_private.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_preset.h"

namespace {

// A small box class remembers the last int it got, and a scene of 1,000 such boxes plus one preset
// is built on first use. Storing slot 1 records the boxes, and recalling it should send each box
// its int again. Both benchmarks run on that one scene, so they reach the same boxes by two
// routes.
struct Dial {
  t_jbox box;
  t_atom_long value;
};
// Counts ints that reach a box by either route, which lets the recall benchmark prove that no box
// was left out.
long g_heard;
void dial_int(Dial *x, t_atom_long n) {
  x->value = n;
  g_heard++;
}
// The answer to a "preset" message: the box hands its present value to the preset as an int.
void dial_preset(Dial *x) { preset_int((t_object *)x, x->value); }
void *dial_new(t_symbol *s, long ac, t_atom *av) {
  auto *x = (Dial *)object_alloc(class_findbyname(gensym("box"), s));
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = (t_object *)x;
  jbox_ready(&x->box);
  return x;
}
void dial_free(Dial *x) { jbox_free(&x->box); }

// The text goes through "%s", so a percent sign in it is not read as a format.
t_object *add(t_object *p, const std::string &text) { return newobject_sprintf(p, "%s", text.c_str()); }

struct Scene {
  t_object *patcher;
  std::vector<t_object *> dials;
  t_jpreset *preset;
};

Scene &scene() {
  static Scene s = [] {
    zek_kernel_init();
    jpreset_initclass();
    t_class *c = class_new("benchdial", (method)dial_new, (method)dial_free, sizeof(Dial), nullptr, ATOM_VARIABLE, 0);
    // The flag and the methods are set before class_register, and the first box is made after it,
    // since dial_new finds its class by name.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_addmethod(c, (method)dial_int, "int", ATOM_LONG, 0);
    class_addmethod(c, (method)dial_preset, "preset", 0);
    class_register(gensym("box"), c);
    Scene sc;
    sc.patcher = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    for (int i = 0; i < 1000; i++)
      sc.dials.push_back(add(sc.patcher, "@zekclass benchdial @id d" + std::to_string(i) + " @patching_rect 0 0 9 9"));
    sc.preset = (t_jpreset *)add(sc.patcher, "@zekclass preset @id pre @patching_rect 0 0 100 40");
    // Has to follow the loop above: the slot is meant to hold an entry for each box, so they must
    // all exist by now.
    jpreset_store(sc.preset, 1);
    return sc;
  }();
  return s;
}

/* Baseline: the same messages sent directly. */
void BM_DirectMessages(benchmark::State &state) {
  Scene &s = scene();
  t_atom a;
  atom_setlong(&a, 0);
  for (auto _ : state)
    for (t_object *d : s.dials) typedmess(d, gensym("int"), 1, &a);
  state.SetItemsProcessed(state.iterations() * (long)s.dials.size());
}
BENCHMARK(BM_DirectMessages);

void BM_RecallSlot(benchmark::State &state) {
  Scene &s = scene();
  // The direct benchmark and earlier runs of this one also raise the counter. From zero, 3 passes
  // must end at exactly 3000.
  g_heard = 0;
  for (auto _ : state) jpreset_execute(s.preset, 1);
  if (g_heard != state.iterations() * 1000) state.SkipWithError("a recall missed boxes");
  state.SetItemsProcessed(state.iterations() * (long)s.dials.size());
}
BENCHMARK(BM_RecallSlot);

}  // namespace
