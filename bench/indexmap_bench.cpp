/* The data view's row store: a million appends against a vector with a
   hash map beside it, sorts of 100,000 rows through the client against
   std::stable_sort of the same keys, and a type-to-find over 100,000 rows
   (cache built, then one search). */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_jdataview.h"

namespace {

// Both sides of each comparison work on one shared pool of pseudo-random rows that grows on demand
// and lives until exit. The append runs hand pointers to those rows to an indexmap, or to a vector
// and hash map. For the sorts and the search, table() wires a data view to a small client object
// that answers the view's questions about a row, and drop() takes the pair apart. The stores hold
// pointers into the pool, so it must not grow while one of them is still in use.
struct Row {
  float value;
  char text[12];
};

// Returns at least n rows, and more if an earlier caller asked for more, so callers wanting an
// exact count must bound their own loops. Growing restarts the generator from the same seed, so
// row i holds the same data whatever n was, though its address may change.
std::vector<Row> &rows(size_t n) {
  static std::vector<Row> r;
  if (r.size() < n) {
    r.resize(n);
    unsigned s = 12345;
    for (size_t i = 0; i < n; i++) {
      s = s * 1103515245u + 12345u;
      // The value is the last five digits of the number in the text: the first s is 3554416254,
      // giving 16254 and "k4416254". Values stay below 100000, which a float holds exactly, and
      // the text needs 9 of its 12 bytes.
      r[i].value = (float)(s % 100000);
      std::snprintf(r[i].text, sizeof r[i].text, "k%07u", s % 10000000);
    }
  }
  return r;
}

void init() {
  static bool done = [] {
    zek_kernel_init();
    jdataview_initclass();
    return true;
  }();
  (void)done;
}

void BM_IndexmapAppend(benchmark::State &state) {
  init();
  std::vector<Row> &r = rows(1000000);
  for (auto _ : state) {
    t_indexmap *m = indexmap_new();
    for (Row &x : r) indexmap_append(m, &x);
    benchmark::DoNotOptimize(indexmap_getsize(m));
    state.PauseTiming();
    // Freeing a million-entry map happens with the clock stopped, so the figure covers creation
    // and appends.
    object_free(m);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (long)r.size());
}
BENCHMARK(BM_IndexmapAppend)->Unit(benchmark::kMillisecond);

void BM_VectorAndHashAppend(benchmark::State &state) {
  std::vector<Row> &r = rows(1000000);
  for (auto _ : state) {
    std::vector<void *> v;
    std::unordered_map<void *, long> h;
    for (Row &x : r) {
      // The hash entry goes in before the push, while v.size() is still this row's index: the
      // first row maps to 0.
      h.emplace(&x, (long)v.size());
      v.push_back(&x);
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * (long)r.size());
}
BENCHMARK(BM_VectorAndHashAppend)->Unit(benchmark::kMillisecond);

struct Client {
  t_object ob;
};

// Answers with one float atom, written into storage that the caller supplies.
void client_getcellvalue(Client *, t_symbol *, void *row, long *argc, t_atom *argv) {
  atom_setfloat(argv, ((Row *)row)->value);
  *argc = 1;
}
void client_getcelltext(Client *, t_symbol *, void *row, char *buf, long size) {
  std::snprintf(buf, (size_t)size, "%s", ((Row *)row)->text);
}

struct Table {
  t_jdataview *dv;
  Client *client;
};

// The class is made on the first call and reused by later ones. The view stores pointers to the
// first n pool rows, not copies.
Table table(size_t n, bool numeric) {
  init();
  static t_class *c = [] {
    t_class *k = class_new("benchdvclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_addmethod(k, (method)client_getcellvalue, "getcellvalue", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)client_getcelltext, "getcelltext", ATOM_UNTYPED, 0);
    return k;
  }();
  Table t;
  t.dv = jdataview_new();
  t.client = (Client *)object_alloc(c);
  jdataview_setclient(t.dv, &t.client->ob);
  t_jcolumn *col = jdataview_addcolumn(t.dv, gensym("k"), nullptr, 0);
  jcolumn_setnumeric(col, numeric);
  jdataview_setsearchcolumn(t.dv, col);
  std::vector<Row> &r = rows(n);
  for (size_t i = 0; i < n; i++) indexmap_append(jdataview_getrowstore(t.dv), &r[i]);
  return t;
}

void drop(Table &t) {
  // The view goes first, so that it is not left holding a pointer to a freed client.
  object_free(t.dv);
  object_free(&t.client->ob);
}

/* 100,000 rows sorted on one column, the direction flipping each time */
void dataview_sort(benchmark::State &state, bool numeric) {
  Table t = table(100000, numeric);
  long fwd = 0;
  for (auto _ : state) {
    // fwd runs 1, 0, 1 and so on, so an iteration does not meet rows already in the order it asks
    // for.
    jdataview_sort(t.dv, gensym("k"), fwd ^= 1);
    benchmark::DoNotOptimize(jdataview_id2row(t.dv, 0));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  drop(t);
}

void BM_DataviewSortNumeric(benchmark::State &state) { dataview_sort(state, true); }
BENCHMARK(BM_DataviewSortNumeric)->Unit(benchmark::kMillisecond);

void BM_DataviewSortText(benchmark::State &state) { dataview_sort(state, false); }
BENCHMARK(BM_DataviewSortText)->Unit(benchmark::kMillisecond);

void BM_StableSortSameKeys(benchmark::State &state) {
  std::vector<Row> &r = rows(100000);
  std::vector<Row *> p(100000);
  bool fwd = false;
  for (auto _ : state) {
    // The pointers are put back in pool order each time, inside the timing, so every sort starts
    // from unsorted keys.
    for (size_t i = 0; i < p.size(); i++) p[i] = &r[i];
    fwd = !fwd;
    std::stable_sort(p.begin(), p.end(),
                     [fwd](Row *a, Row *b) { return fwd ? a->value < b->value : a->value > b->value; });
    benchmark::DoNotOptimize(p.data());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_StableSortSameKeys)->Unit(benchmark::kMillisecond);

void BM_TypeToFindCacheAndSearch(benchmark::State &state) {
  Table t = table(100000, false);
  // This begins the texts of rows whose number lies between 5000000 and 5999999, such as
  // "k5000000".
  char typed[] = "k5";
  char pause[] = "";
  for (auto _ : state) {
    jdataview_keynavigate(t.dv, pause);
    jdataview_keynavigate(t.dv, typed);
  }
  state.SetItemsProcessed(state.iterations() * 100000);
  drop(t);
}
BENCHMARK(BM_TypeToFindCacheAndSearch)->Unit(benchmark::kMillisecond);

}  // namespace
