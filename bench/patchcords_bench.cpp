/* Cords in patchers: ordering one outlet's 500 connections by where their
   receivers stand, and reading and writing a document of 5,000 boxes and
   5,000 cords (a chain), per box. */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_patcher.h"
#include "zek/zek.h"

namespace {

// Three benchmarks work on patchers filled with "chainbox" boxes, and each calls setup before it
// names that class. The sort benchmark builds its patcher by hand, one emitter wired to 500
// receivers, and times only the reordering of the outlet. The other two share chain_document,
// which builds the document as nested dictionaries, and load, which gives it to a new jpatcher.
// Loading is timed from dictionary to patcher, writing from patcher through a fresh dictionary to
// JSON text.
void setup() { bench_outletbox_class<JBOX_DRAWFIRSTIN>("chainbox", true); }

t_atom obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

// Puts inner under a single key of a new dictionary, the form that each entry of "boxes" and
// "lines" takes here. The caller goes on with the outer dictionary alone.
t_dictionary *wrap(const char *key, t_dictionary *inner) {
  t_dictionary *w = dictionary_new();
  dictionary_appenddictionary(w, gensym(key), (t_object *)inner);
  return w;
}

t_dictionary *chain_document(long n) {
  t_dictionary *p = dictionary_new();
  std::vector<t_atom> boxes, lines;
  for (long i = 0; i < n; i++) {
    t_dictionary *b = dictionary_new();
    std::string id = "obj-" + std::to_string(i + 1);
    dictionary_appendsym(b, gensym("zekclass"), gensym("chainbox"));
    dictionary_appendsym(b, gensym("id"), gensym(id.c_str()));
    t_atom r[4];
    // Boxes stand in rows of 100, 50 apart across and 40 apart down, so at 40 by 20 none overlap.
    // For i = 257 the integer division gives row 2 and the remainder column 57, hence x 2850 and y
    // 80.
    atom_setfloat(r, (float)(i % 100) * 50);
    atom_setfloat(r + 1, (float)(i / 100) * 40);
    atom_setfloat(r + 2, 40);
    atom_setfloat(r + 3, 20);
    dictionary_appendatoms(b, gensym("patching_rect"), 4, r);
    boxes.push_back(obj(wrap("box", b)));
    t_dictionary *l = dictionary_new();
    t_atom src[2], dst[2];
    atom_setsym(src, gensym(id.c_str()));
    atom_setlong(src + 1, 0);
    // The remainder closes the chain: box 1 leads to obj-2, and for i = n - 1 the sum wraps to 0
    // and the cord ends at obj-1. That is why there are as many cords as boxes.
    std::string next = "obj-" + std::to_string((i + 1) % n + 1);
    atom_setsym(dst, gensym(next.c_str()));
    atom_setlong(dst + 1, 0);
    dictionary_appendatoms(l, gensym("source"), 2, src);
    dictionary_appendatoms(l, gensym("destination"), 2, dst);
    dictionary_appendlong(l, gensym("hidden"), 0);
    dictionary_appendatoms(l, gensym("midpoints"), 0, nullptr);
    lines.push_back(obj(wrap("patchline", l)));
  }
  t_atomarray *ba = atomarray_new((long)boxes.size(), boxes.data());
  // The array has to own the wrapped dictionaries, as no pointer to them is kept once boxes and
  // lines go out of scope; freeing the document must reach them.
  atomarray_flags(ba, ATOMARRAY_OWNS_OBJECTS);
  t_atomarray *la = atomarray_new((long)lines.size(), lines.data());
  atomarray_flags(la, ATOMARRAY_OWNS_OBJECTS);
  dictionary_appendatomarray(p, gensym("boxes"), (t_object *)ba);
  dictionary_appendatomarray(p, gensym("lines"), (t_object *)la);
  return p;
}

// The document travels as the one object argument of the new patcher. The caller frees the patcher
// and the document separately, so one document can serve many loads.
t_object *load(t_dictionary *p) {
  t_atom a = obj(p);
  return (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
}

void BM_SortOutlet500(benchmark::State &state) {
  setup();
  t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
  t_dictionary *d = dictionary_sprintf("@zekclass chainbox @patching_rect 0 0 40 20");
  t_atom a = obj(d), rv;
  jpatcher_newobject((t_jpatcher *)p, gensym("newobject"), 1, &a, &rv);
  t_jbox *emitter = (t_jbox *)atom_getobj(&rv);
  object_free(d);
  t_outlet *o = (t_outlet *)jbox_getoutlet(emitter, 0);
  std::vector<t_jbox *> receivers;
  for (long i = 0; i < 500; i++) {
    // 37 and 1000 share no factor, so the 500 x positions are all different and not in order of
    // connection: i = 27 gives 999, i = 28 gives 36. With y fixed at 100, only x tells the
    // receivers apart.
    t_dictionary *rd = dictionary_sprintf("@zekclass chainbox @patching_rect %ld 100 40 20", (i * 37) % 1000);
    t_atom ra = obj(rd);
    jpatcher_newobject((t_jpatcher *)p, gensym("newobject"), 1, &ra, &rv);
    object_free(rd);
    receivers.push_back((t_jbox *)atom_getobj(&rv));
    outlet_add(o, (t_object *)receivers.back());
  }
  for (auto _ : state) {
    jbox_sort_outlet(emitter, o);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 500);
  object_free(p);
}
BENCHMARK(BM_SortOutlet500)->Unit(benchmark::kMicrosecond);

void BM_LoadDocument5000(benchmark::State &state) {
  setup();
  t_dictionary *doc = chain_document(5000);
  for (auto _ : state) {
    t_object *p = load(doc);
    benchmark::DoNotOptimize(p);
    // Tearing down 5,000 boxes is kept out of the figure, yet has to happen in each pass or the
    // patchers would pile up.
    state.PauseTiming();
    object_free(p);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 5000);
  object_free(doc);
}
BENCHMARK(BM_LoadDocument5000)->Unit(benchmark::kMillisecond);

void BM_WriteDocument5000(benchmark::State &state) {
  setup();
  t_dictionary *doc = chain_document(5000);
  t_object *p = load(doc);
  for (auto _ : state) {
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary((t_jpatcher *)p, d);
    t_object *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    benchmark::DoNotOptimize(h);
    object_free(w);
    object_free(d);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
  object_free(p);
  object_free(doc);
}
BENCHMARK(BM_WriteDocument5000)->Unit(benchmark::kMillisecond);

}  // namespace
