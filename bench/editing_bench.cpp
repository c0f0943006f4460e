/* Editing: a typical and a worst-case cord route (the line-up of the same
   cord is the baseline), and undoing a paste of 1,000 boxes beside
   removing them directly. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_patcher.h"
#include "zek/zek.h"
#include "zek/zek_astar.h"
#include "zek/zek_jpatchercontroller.h"

namespace {

// Called at the start of both route and undo_paste, since the boxes they make or paste name
// routebox as their class and it has to be registered by then.
void setup() { bench_outletbox_class<JBOX_DRAWFIRSTIN>("routebox"); }

// The rectangle is left, top, width, height. %g keeps six significant digits, which is exact for
// the whole numbers used here.
t_jbox *box(t_object *p, double x, double y, double w, double h) {
  char text[160];
  snprintf(text, sizeof text, "@zekclass routebox @patching_rect %g %g %g %g", x, y, w, h);
  return (t_jbox *)bench_box(p, text);
}

t_jpatchline *cord(t_object *p, t_jbox *a, t_jbox *b) { return (t_jpatchline *)bench_cord(p, a, b); }

/* typical: a handful of boxes between a source and a destination beside it */
t_object *typical(t_jpatchline **l) {
  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  t_jbox *a = box(p, 50, 50, 60, 20), *b = box(p, 300, 260, 60, 20);
  // The obstacles form a staircase from (80, 120) to (280, 195), across the way from the source at
  // (50, 50) to the destination at (300, 260).
  for (int i = 0; i < 6; i++) box(p, 80 + 40 * i, 120 + 15 * i, 50, 20);
  *l = cord(p, a, b);
  return p;
}

/* worst case: the destination above the source behind a wide wall */
t_object *worst(t_jpatchline **l) {
  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  t_jbox *a = box(p, 600, 500, 60, 20), *b = box(p, 600, 60, 60, 20);
  // The wall spans x 0 to 1300 and y 250 to 290, between the source at y 500 and the destination
  // at y 60, so the straight way up is blocked.
  box(p, 0, 250, 1300, 40);
  *l = cord(p, a, b);
  return p;
}

// Builds the patcher and its cord once, outside the timed loop, and runs either the line-up or the
// route on that same cord in every pass. Both cases so share all their set-up, and the difference
// is the cost of the search.
void route(benchmark::State &state, t_object *(*make)(t_jpatchline **), bool lineup) {
  setup();
  t_jpatchline *l = nullptr;
  t_object *p = make(&l);
  for (auto _ : state) {
    if (lineup) jpatchline_lineup(l);
    else benchmark::DoNotOptimize(jpatchline_route(l));
  }
  object_free(p);
}

void BM_LineupBaseline(benchmark::State &state) { route(state, typical, true); }
void BM_RouteTypical(benchmark::State &state) { route(state, typical, false); }
void BM_RouteWorstCase(benchmark::State &state) { route(state, worst, false); }
BENCHMARK(BM_LineupBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteTypical)->Unit(benchmark::kMillisecond);
// The count is fixed at three, so the library doesn't choose its own number of repeats for this
// case.
BENCHMARK(BM_RouteWorstCase)->Unit(benchmark::kMillisecond)->Iterations(3);

// Builds the nesting a paste reads: a document holding "patcher", which holds "boxes", an array of
// wrappers that each hold one "box". The caller owns the result and frees the outer dictionary
// alone.
t_dictionary *thousand() {
  t_dictionary *doc = dictionary_new(), *pd = dictionary_new();
  t_atomarray *boxes = atomarray_new(0, nullptr);
  // Makes the array the owner of the wrapper dictionaries put in it below; without the flag
  // nothing here would free them along with the document.
  atomarray_flags(boxes, ATOMARRAY_OWNS_OBJECTS);
  for (long i = 0; i < 1000; i++) {
    // Lays the boxes out in 40 columns and 25 rows. Box 999 is at column 39, row 24, so at (1950,
    // 720). The steps of 50 and 30 exceed the 40 by 20 size, so no two overlap.
    t_dictionary *b = dictionary_sprintf("@zekclass routebox @patching_rect %ld %ld 40 20", (i % 40) * 50, (i / 40) * 30);
    t_dictionary *wrap = dictionary_new();
    dictionary_appenddictionary(wrap, gensym("box"), (t_object *)b);
    t_atom a;
    atom_setobj(&a, wrap);
    atomarray_appendatom(boxes, &a);
  }
  dictionary_appendatomarray(pd, gensym("boxes"), (t_object *)boxes);
  dictionary_appenddictionary(doc, gensym("patcher"), (t_object *)pd);
  return doc;
}

// Each pass pastes into a new patcher with the timer paused, then times either one undo or the
// removal of the boxes one by one. The same document serves every paste, so it is freed after the
// loop.
void undo_paste(benchmark::State &state, bool undo) {
  setup();
  t_dictionary *doc = thousand();
  for (auto _ : state) {
    state.PauseTiming();
    t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    t_jpatchercontroller *c = (t_jpatchercontroller *)object_attr_getobj(p, gensym("controller"));
    jpatchercontroller_pastefromdictionary(c, doc, 0);
    state.ResumeTiming();
    if (undo) {
      jpatchercontroller_undo(c);
    } else {
      t_object *first = jpatcher_get_firstobject(p);
      while (first) {
        t_atom a;
        atom_setobj(&a, first);
        jpatcher_remove((t_jpatcher *)p, gensym("remove"), 1, &a);
        // Asks the patcher for its first object again instead of stepping on from the one just
        // removed. The loop ends when the patcher has none left.
        first = jpatcher_get_firstobject(p);
      }
    }
    state.PauseTiming();
    object_free(p);
    state.ResumeTiming();
  }
  object_free(doc);
}

void BM_RemoveThousandBaseline(benchmark::State &state) { undo_paste(state, false); }
void BM_UndoThousandBoxPaste(benchmark::State &state) { undo_paste(state, true); }
BENCHMARK(BM_RemoveThousandBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoThousandBoxPaste)->Unit(benchmark::kMillisecond);

}  // namespace
