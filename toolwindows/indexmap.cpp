/* Row index map: the ordered row references of a data view, answering in
   constant time which reference stands at an index and where a reference
   stands.  Invariants: for every index i below count, array[i]->index == i
   and the table maps array[i]->data to array[i]; a reference occurs once.
   Changes hold the plain (not recursive) lock for their whole work; lookups
   read without it and are made on the thread that changes the map. */
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kernel/objects/method_cast.h"
#include "zek/zek.h"
#include "zek/zek_jdataview.h"

namespace {

enum { INDEXMAP_SLOTS = 1021, INDEXMAP_GROW = 100 };

struct Entry {
  long index;
  void *data;
  long mark;
};

t_class *s_indexmap_class;

/* The map a sort on this thread is ordering: client code called by the
   compare must not change it, since the lock is not recursive. */
thread_local t_indexmap *tl_sorting = nullptr;

}  // namespace

struct _indexmap {
  t_object i_ob;
  std::unordered_map<void *, Entry *> *table;
  /* grown geometrically underneath; capacity reports the steps of 100 */
  std::vector<Entry *> *array;
  long capacity;
  long count;
  std::mutex *lock;  // guards every change of table, array, capacity and count
};

namespace {

void reset(t_indexmap *x) {
  x->table = new std::unordered_map<void *, Entry *>(INDEXMAP_SLOTS);
  x->array = new std::vector<Entry *>();
  x->array->reserve(INDEXMAP_GROW);
  x->capacity = INDEXMAP_GROW;
  x->count = 0;
}

void drop(t_indexmap *x) {
  if (x->table) {
    for (auto &kv : *x->table) delete kv.second;
    delete x->table;
  }
  delete x->array;
  x->table = nullptr;
  x->array = nullptr;
}

bool refused_in_sort(t_indexmap *x) {
  if (tl_sorting != x) return false;
  error("indexmap: rows cannot change while they are being sorted");
  return true;
}

/* one pass: marked entries go, the rest close up in order */
void sweep(t_indexmap *x) {
  std::vector<Entry *> &a = *x->array;
  long w = 0, removed = 0;
  for (long i = 0; i < x->count; i++) {
    Entry *e = a[i];
    if (e->mark) {
      x->table->erase(e->data);
      delete e;
      removed++;
    } else {
      e->index = w;
      a[w++] = e;
    }
  }
  x->count -= removed;
  a.resize(x->count);
}

void *indexmap_construct() {
  indexmap_initclass();
  t_indexmap *x = (t_indexmap *)object_alloc(s_indexmap_class);
  if (!x) return nullptr;
  x->lock = new std::mutex;
  reset(x);
  return x;
}

}  // namespace

extern "C" void indexmap_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    s_indexmap_class = class_new("indexmap", as_method(indexmap_construct), as_method(indexmap_free),
                                 sizeof(t_indexmap), nullptr, 0);
  });
}

extern "C" t_indexmap *indexmap_new(void) { return (t_indexmap *)indexmap_construct(); }

extern "C" void indexmap_free(t_indexmap *x) {
  if (!x) return;
  drop(x);
  delete x->lock;
  x->lock = nullptr;
}

extern "C" void indexmap_clear(t_indexmap *x) {
  if (!x || refused_in_sort(x)) return;
  std::lock_guard<std::mutex> g(*x->lock);
  drop(x);
  reset(x);
}

extern "C" long indexmap_append(t_indexmap *x, void *data) {
  if (!x || refused_in_sort(x)) return -1;
  Entry *e = new Entry{0, data, 0};
  std::lock_guard<std::mutex> g(*x->lock);
  if (!x->table->emplace(data, e).second) {
    delete e;
    error("indexmap: row %p is already in the table", data);
    return -1;
  }
  if (x->count == x->capacity) x->capacity += INDEXMAP_GROW;
  e->index = x->count;
  x->array->push_back(e);
  x->count++;
  return 0;
}

extern "C" long indexmap_delete(t_indexmap *x, void *data) {
  if (!x || refused_in_sort(x)) return -1;
  std::lock_guard<std::mutex> g(*x->lock);
  auto it = x->table->find(data);
  if (it == x->table->end()) return -1;
  Entry *e = it->second;
  x->table->erase(it);
  std::vector<Entry *> &a = *x->array;
  for (long i = e->index + 1; i < x->count; i++) {
    a[i - 1] = a[i];
    a[i - 1]->index = i - 1;
  }
  x->count--;
  a.resize(x->count);
  delete e;
  return 0;
}

extern "C" long indexmap_delete_index(t_indexmap *x, long index) {
  if (!x || index < 0 || index >= x->count) return -1;
  return indexmap_delete(x, (*x->array)[index]->data);
}

extern "C" long indexmap_delete_multi(t_indexmap *x, long count, void **datas) {
  if (!x || refused_in_sort(x)) return 0;
  std::lock_guard<std::mutex> g(*x->lock);
  for (long i = 0; datas && i < count; i++) {
    auto it = x->table->find(datas[i]);
    if (it != x->table->end()) it->second->mark = 1;
  }
  sweep(x);
  return 0;
}

extern "C" long indexmap_delete_index_multi(t_indexmap *x, long count, long *indexes) {
  if (!x || refused_in_sort(x)) return 0;
  std::lock_guard<std::mutex> g(*x->lock);
  for (long i = 0; indexes && i < count; i++)
    if (indexes[i] >= 0 && indexes[i] < x->count) (*x->array)[indexes[i]]->mark = 1;
  sweep(x);
  return 0;
}

extern "C" long indexmap_move(t_indexmap *x, void *data, long index) {
  if (!x || refused_in_sort(x)) return -1;
  std::lock_guard<std::mutex> g(*x->lock);
  auto it = x->table->find(data);
  if (it == x->table->end()) return -1;
  Entry *e = it->second;
  long from = e->index;
  if (index < 0) index = 0;
  if (index >= x->count) index = x->count - 1;
  if (from == index) return 0;
  std::vector<Entry *> &a = *x->array;
  if (from < index)
    for (long i = from; i < index; i++) a[i] = a[i + 1];
  else
    for (long i = from; i > index; i--) a[i] = a[i - 1];
  a[index] = e;
  long lo = from < index ? from : index, hi = from < index ? index : from;
  for (long i = lo; i <= hi; i++) a[i]->index = i;
  return 0;
}

extern "C" void *indexmap_datafromindex(t_indexmap *x, long index) {
  if (!x || index < 0 || index >= x->count) return nullptr;
  return (*x->array)[index]->data;
}

extern "C" long indexmap_indexfromdata(t_indexmap *x, void *data, long *index) {
  if (!x) return -1;
  auto it = x->table->find(data);
  if (it == x->table->end()) return -1;
  if (index) *index = it->second->index;
  return 0;
}

extern "C" long indexmap_getsize(t_indexmap *x) { return x ? x->count : 0; }

extern "C" long indexmap_getcapacity(t_indexmap *x) { return x ? x->capacity : 0; }

extern "C" void indexmap_sort(t_indexmap *x, long (*compare)(void *a, void *b)) {
  if (!x || !compare || refused_in_sort(x)) return;
  std::lock_guard<std::mutex> g(*x->lock);
  t_linklist *l = linklist_new();
  if (!l) return;
  linklist_readonly(l, 1);
  std::vector<Entry *> &a = *x->array;
  for (long i = 0; i < x->count; i++) linklist_append(l, a[i]->data);
  t_indexmap *outer = tl_sorting;
  tl_sorting = x;
  linklist_sort(l, (t_llcmp)compare);
  tl_sorting = outer;
  std::vector<void *> sorted((size_t)x->count);
  long n = x->count ? linklist_makearray(l, sorted.data(), x->count) : 0;
  for (long j = 0; j < n; j++) {
    Entry *e = x->table->find(sorted[(size_t)j])->second;
    e->index = j;
    a[(size_t)j] = e;
  }
  linklist_chuck(l);
}
