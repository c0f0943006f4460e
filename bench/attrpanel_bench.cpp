/* The inspector: building the box for 1 and 50 selected boxes against
   only reading the attribute names of the same boxes
   (object_attr_getnames), and one selection change followed by the
   inspector window's controller (setup with 50 boxes, target under
   50 ms). */
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/box_fixture.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "zek/zek.h"

namespace {

struct World {
  t_object *patcher = nullptr;
  std::vector<t_object *> boxes;
  std::vector<t_atom> atoms;
};

World &world() {
  static World w = [] {
    World x;
    x.patcher = test_patcher();
    jinspector_initclass();
    testbox_class("benchbox", 0, true);
    for (int i = 0; i < 50; i++) x.boxes.push_back(newobject_sprintf(x.patcher, "@zekclass benchbox @value %d", i));
    x.atoms.resize(x.boxes.size());
    for (size_t i = 0; i < x.boxes.size(); i++) atom_setobj(&x.atoms[i], x.boxes[i]);
    return x;
  }();
  return w;
}

void BM_BuildInspector(benchmark::State &state) {
  World &w = world();
  long n = state.range(0);
  t_jrgba stripe = {0.94, 0.94, 0.94, 1};
  for (auto _ : state) {
    t_object *box = inspector_makeinspector(nullptr, w.patcher, n, w.atoms.data(), &stripe, 22, 1, 1);
    benchmark::DoNotOptimize(box);
    jpatcher_deleteobj((t_jpatcher *)w.patcher, (t_jbox *)box);
  }
}
BENCHMARK(BM_BuildInspector)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_AttrGetNames(benchmark::State &state) {
  World &w = world();
  long n = state.range(0);
  for (auto _ : state) {
    for (long i = 0; i < n; i++) {
      long count = 0;
      t_symbol **names = nullptr;
      object_attr_getnames(w.boxes[(size_t)i], &count, &names);
      benchmark::DoNotOptimize(names);
      if (names) sysmem_freeptr(names);
    }
  }
}
BENCHMARK(BM_AttrGetNames)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

/* a selection of 50 boxes followed, then the window emptied again */
void BM_SelectionChangeFollowed(benchmark::State &state) {
  World &w = world();
  for (auto _ : state) {
    inspectorcontroller_setup(nullptr, 50, w.atoms.data(), 0, 0);
    inspectorcontroller_setup(nullptr, 0, nullptr, 0, 0);
  }
}
BENCHMARK(BM_SelectionChangeFollowed)->Unit(benchmark::kMillisecond);

}  // namespace
