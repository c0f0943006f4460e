/* Linked list: ownership flags, insertion rules, iteration that survives
   removal, sorting order. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/counting_object.h"
#include "zek/zek.h"

namespace {

std::vector<int> ids(t_linklist *l) {
  std::vector<int> out;
  for (long i = 0; i < linklist_getsize(l); i++) out.push_back(((Counted *)linklist_getindex(l, i))->id);
  return out;
}

t_linklist *list_of(std::initializer_list<int> v) {
  t_linklist *l = linklist_new();
  for (int i : v) linklist_append(l, counted_new(i));
  return l;
}

struct OwnershipCase {
  long listflags;
  long elemflags;
  int freed_by_delete; /* of the one element deleted */
};

TEST(Linklist, OwnershipFlagsDecideWhatIsFreed) {
  const OwnershipCase cases[] = {{0, 0, 1}, {OBJ_FLAG_REF, 0, 0}, {OBJ_FLAG_DATA, 0, 0},
                                 {0, OBJ_FLAG_REF, 0}, {0, OBJ_FLAG_DATA, 0}};
  for (const OwnershipCase &c : cases) {
    t_linklist *l = list_of({1, 2, 3});
    linklist_flags(l, c.listflags);
    void *first = linklist_getindex(l, 0);
    linklist_objptrflags(l, first, c.elemflags);
    std::vector<void *> things = {linklist_getindex(l, 0), linklist_getindex(l, 1), linklist_getindex(l, 2)};
    counted_reset();
    EXPECT_EQ(linklist_deleteindex(l, 0), 0);
    EXPECT_EQ(counted_frees(), c.freed_by_delete) << c.listflags << "/" << c.elemflags;
    counted_reset();
    linklist_chuckindex(l, 0);
    EXPECT_EQ(counted_frees(), 0);
    linklist_clear(l);
    EXPECT_EQ(counted_frees(), c.listflags ? 0 : 1);
    EXPECT_EQ(linklist_getsize(l), 0);
    object_free(l);
    for (int i = 0; i < 3; i++)
      if (c.listflags || (i == 0 && c.elemflags) || i == 1) {
        if (object_valid(things[i])) object_free(things[i]);
      }
  }
}

TEST(Linklist, MemoryFlagFreesBlocksAndChuckKeepsThings) {
  t_linklist *l = linklist_new();
  linklist_flags(l, OBJ_FLAG_MEMORY);
  linklist_append(l, sysmem_newptr(32));
  linklist_append(l, sysmem_newptr(8));
  object_free(l); /* the sanitizer sees a leak if the blocks stay */

  counted_reset();
  t_linklist *k = list_of({1, 2});
  void *a = linklist_getindex(k, 0), *b = linklist_getindex(k, 1);
  linklist_chuck(k);
  EXPECT_EQ(counted_frees(), 0);
  object_free(a);
  object_free(b);
  EXPECT_EQ(counted_frees(), 2);
}

TEST(Linklist, InsertionPositions) {
  t_linklist *l = list_of({1, 2, 3});
  EXPECT_EQ(linklist_append(l, counted_new(4)), 4);
  EXPECT_EQ(linklist_insertindex(l, counted_new(0), -5), 0);
  EXPECT_EQ(linklist_insertindex(l, counted_new(9), 100), 5);
  EXPECT_EQ(linklist_insertindex(l, counted_new(7), 2), 2);
  EXPECT_EQ(ids(l), (std::vector<int>{0, 1, 7, 2, 3, 4, 9}));
  void *two = linklist_getindex(l, 3), *nine = linklist_getindex(l, 6);
  EXPECT_NE(linklist_insertafterobjptr(l, counted_new(5), nine), nullptr);
  EXPECT_NE(linklist_movebeforeobjptr(l, nine, two), nullptr);
  EXPECT_EQ(ids(l), (std::vector<int>{0, 1, 7, 9, 2, 3, 4, 5}));
  Counted *stranger = counted_new(99);
  Counted *six = counted_new(6);
  EXPECT_EQ(linklist_insertafterobjptr(l, six, stranger), nullptr);
  object_free(stranger);
  object_free(six);
  object_free(l);
}

long by_id_lt(void *a, void *b) { return ((Counted *)a)->id < ((Counted *)b)->id; }
long by_id_le(void *a, void *b) { return ((Counted *)a)->id <= ((Counted *)b)->id; }

TEST(Linklist, SortedInsertAndStableSortTieRule) {
  t_linklist *l = list_of({3, 5, 7});
  Counted *old5 = (Counted *)linklist_getindex(l, 1);
  Counted *lt = counted_new(5), *le = counted_new(5);
  EXPECT_EQ(linklist_insert_sorted(l, lt, by_id_le), 1); /* a <= b: before the old 5 */
  EXPECT_EQ(linklist_insert_sorted(l, le, by_id_lt), 3); /* a < b: after both, before 7 */
  EXPECT_EQ(linklist_getindex(l, 1), lt);
  EXPECT_EQ(linklist_getindex(l, 2), old5);
  object_free(l);

  /* ids tagged by tens: equal keys must keep their order with <= */
  t_linklist *s = list_of({31, 12, 33, 11, 32, 13, 2});
  struct Key { static long le(void *a, void *b) { return ((Counted *)a)->id / 10 <= ((Counted *)b)->id / 10; }
               static long lt(void *a, void *b) { return ((Counted *)a)->id / 10 < ((Counted *)b)->id / 10; } };
  linklist_sort(s, Key::le);
  EXPECT_EQ(ids(s), (std::vector<int>{2, 12, 11, 13, 31, 33, 32}));
  linklist_sort(s, Key::lt); /* zero for equals: the later one goes first */
  EXPECT_EQ(ids(s)[0], 2);
  EXPECT_EQ(linklist_getsize(s), 7);
  object_free(s);
}

TEST(Linklist, ReorderingAndEmptyList) {
  t_linklist *l = list_of({1, 2, 3});
  linklist_rotate(l, 1);
  EXPECT_EQ(ids(l), (std::vector<int>{3, 1, 2}));
  linklist_rotate(l, -2);
  EXPECT_EQ(ids(l), (std::vector<int>{2, 3, 1}));
  linklist_reverse(l);
  EXPECT_EQ(ids(l), (std::vector<int>{1, 3, 2}));
  void *first = linklist_getindex(l, 0);
  linklist_objptrflags(l, first, OBJ_FLAG_REF);
  linklist_swap(l, 0, 2);
  EXPECT_EQ(ids(l), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(linklist_getobjptrflags(l, first), 0); /* the flag stays with the element */
  EXPECT_EQ(linklist_getobjptrflags(l, linklist_getindex(l, 0)), OBJ_FLAG_REF);
  linklist_objptrflags(l, linklist_getindex(l, 0), 0);
  void *next = nullptr, *last = nullptr;
  linklist_next(l, linklist_getindex(l, 1), &next);
  EXPECT_EQ(next, linklist_getindex(l, 2));
  linklist_last(l, &last);
  EXPECT_EQ(last, next);
  object_free(l);

  t_linklist *e = linklist_new();
  void *out = (void *)1;
  EXPECT_EQ(linklist_getindex(e, 0), nullptr);
  EXPECT_EQ(linklist_makearray(e, &out, 1), -1);
  EXPECT_EQ(linklist_findfirst(e, &out, by_id_lt, nullptr), -1);
  EXPECT_EQ(out, nullptr);
  linklist_sort(e, by_id_lt);
  linklist_rotate(e, 3);
  EXPECT_EQ(linklist_getsize(e), 0);
  object_free(e);
}

struct Visit {
  t_linklist *list;
  std::vector<int> seen;
  int remove_offset; /* 0: the visited element, 1: the one after it */
  int inner_runs;
};

long visit_and_delete(void *thing, void *data) {
  Visit *v = (Visit *)data;
  v->seen.push_back(((Counted *)thing)->id);
  if (((Counted *)thing)->id == 2) {
    long i = linklist_objptr2index(v->list, thing) + v->remove_offset;
    linklist_deleteindex(v->list, i);
  }
  return 0;
}

TEST(Linklist, IterationSurvivesDeletingTheCurrentOrNextElement) {
  for (int offset : {0, 1}) {
    Visit v{list_of({1, 2, 3, 4}), {}, offset, 0};
    linklist_funall(v.list, visit_and_delete, &v);
    if (offset == 0) EXPECT_EQ(v.seen, (std::vector<int>{1, 2, 3, 4}));
    else EXPECT_EQ(v.seen, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(linklist_getsize(v.list), 3);
    object_free(v.list);
  }
}

long outer_visit(void *thing, void *data) {
  Visit *v = (Visit *)data;
  v->seen.push_back(((Counted *)thing)->id);
  if (v->inner_runs++ < 1)
    linklist_funall(v->list, [](void *t, void *d) -> long {
      ((Visit *)d)->seen.push_back(100 + ((Counted *)t)->id);
      return 0;
    }, v);
  return 0;
}

TEST(Linklist, NestedIterationLeavesTheOuterOneIntact) {
  Visit v{list_of({1, 2, 3}), {}, 0, 0};
  linklist_funall(v.list, outer_visit, &v);
  EXPECT_EQ(v.seen, (std::vector<int>{1, 101, 102, 103, 2, 3}));
  EXPECT_EQ(linklist_funall_break(v.list, [](void *t, void *) -> long { return ((Counted *)t)->id == 2; }, nullptr), 1);
  object_free(v.list);
}

TEST(Linklist, FindAllAndPrune) {
  t_linklist *l = list_of({1, 2, 3, 4, 5, 6});
  t_linklist *even = nullptr;
  auto is_even = [](void *t, void *) -> long { return ((Counted *)t)->id % 2 == 0; };
  linklist_findall(l, &even, is_even, nullptr);
  EXPECT_EQ(ids(even), (std::vector<int>{2, 4, 6}));
  linklist_chuck(even);
  counted_reset();
  linklist_prune(l, is_even, nullptr, 0);
  EXPECT_EQ(ids(l), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(counted_frees(), 3);
  object_free(l);
}

TEST(Linklist, AnswersItsOperationsAsMessages) {
  t_linklist *l = list_of({1, 2});
  Counted *c = counted_new(3);
  object_method(l, gensym("append"), c);
  EXPECT_EQ((long)object_method(l, gensym("getsize")), 3);
  EXPECT_EQ(object_method(l, gensym("getindex"), (long)2), c);
  object_free(l);
}

}  // namespace

/* A walk by next or prev whose body looks one step ahead (as a view that
   asks each box for its neighbour does) still visits every element once,
   a thing held twice included. */
TEST(Linklist, AWalkThatLooksAheadVisitsEachElementOnce) {
  t_linklist *l = list_of({1, 2, 3, 4});
  void *two = linklist_getindex(l, 1);
  linklist_insertindex(l, two, 3); /* 1 2 3 2 4 */
  for (bool forward : {true, false}) {
    auto step = forward ? linklist_next : linklist_prev;
    std::vector<int> seen;
    void *p = forward ? linklist_getindex(l, 0) : linklist_getindex(l, 4);
    long guard = 0;
    while (p && guard++ < 10) {
      seen.push_back(((Counted *)p)->id);
      void *ahead = nullptr, *n = nullptr;
      step(l, p, &ahead);
      step(l, p, &n);
      EXPECT_EQ(ahead, n);
      p = n;
    }
    EXPECT_EQ(seen, forward ? std::vector<int>({1, 2, 3, 2, 4}) : std::vector<int>({4, 2, 3, 2, 1}));
  }
  EXPECT_EQ(l->cache, nullptr); /* a walk off the end leaves no element cached */
  linklist_chuckindex(l, 3);
  object_free(l);
}
