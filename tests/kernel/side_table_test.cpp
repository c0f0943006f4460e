/* Side tables and hash tables made cheap until first used: every call
   answers what an empty table made at once would have answered. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zek/zek.h"

namespace {

int g_frees;
void counted_free(void *) { g_frees++; }

/* A class keeping a place for its side table, as cord records and boxes do. */
t_class *placed_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("side_placed", nullptr, (method)counted_free, sizeof(t_object) + 8, nullptr, 0);
    class_obexoffset_set(k, sizeof(t_object));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_object *placed() { return (t_object *)object_alloc(placed_class()); }

TEST(SideTable, UntouchedAnswersAsAnEmptyOne) {
  /* the quick keys are found empty, other keys are missing */
  struct Case { const char *key; t_zek_err err; };
  const Case cases[] = {{"attributes", 0}, {"#P", 0}, {"#B", 0}, {"time", 0}, {"dumpout", -1}, {"other", -1}};
  for (const Case &k : cases) {
    t_object *x = placed();
    t_object *val = (t_object *)1;
    EXPECT_EQ(object_obex_lookup(x, gensym(k.key), &val), k.err) << k.key;
    EXPECT_EQ(val, nullptr) << k.key;
    EXPECT_EQ(object_notify(x, gensym("modified"), nullptr), 0);
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_NE(object_attr_getvalueof(x, gensym("nosuch"), &ac, &av), 0) << k.key;
    EXPECT_EQ(ac, 0) << k.key;
    g_frees = 0;
    object_free(x);
    EXPECT_EQ(g_frees, 1) << k.key;
  }
}

TEST(SideTable, FirstGetterIsGivenATableThatStays) {
  t_object *x = placed();
  t_hashtab *t = object_obex_get(x);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(hashtab_getsize(t), 0);
  EXPECT_EQ(object_obex_get(x), t);
  /* written through the getter, read back through the object */
  t_object *v = placed();
  ASSERT_EQ(hashtab_store(t, gensym("held"), v), 0);
  t_object *found = nullptr;
  EXPECT_EQ(object_obex_lookup(x, gensym("held"), &found), 0);
  EXPECT_EQ(found, v);
  g_frees = 0;
  object_free(x); /* the table frees what it holds */
  EXPECT_EQ(g_frees, 2);
}

TEST(SideTable, RetainStoreAndAttachWorkFromTheFirstCall) {
  t_object *x = placed();
  ASSERT_EQ(object_retain(x), 0);
  g_frees = 0;
  object_release(x);
  EXPECT_EQ(g_frees, 0);
  object_release(x);
  EXPECT_EQ(g_frees, 1);

  t_object *y = placed();
  t_object *val = placed();
  ASSERT_EQ(object_obex_store(y, gensym("time"), val), 0);
  t_object *found = nullptr;
  EXPECT_EQ(object_obex_lookup(y, gensym("time"), &found), 0);
  EXPECT_EQ(found, val);
  EXPECT_EQ(object_obex_chuck(y, gensym("time")), 0);
  object_free(val);

  t_object *z = placed();
  EXPECT_EQ(object_obex_chuck(z, gensym("nothing")), 0);
  g_frees = 0;
  object_free(y);
  object_free(z);
  EXPECT_EQ(g_frees, 2);
}

/* A class keeping no place: its side table lives in its first inlet. */
t_class *inlet_class() {
  static t_class *c = [] {
    zek_kernel_init();
    t_class *k = class_new("side_inlet", nullptr, (method)counted_free, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

/* Quick keys, flags and the retain count live in the side record alone
   until the table is needed; then the table takes over the same record. */
TEST(SideTable, QuickKeysOutliveTheTableBeingMade) {
  t_symbol *P = gensym("#P"), *B = gensym("#B");
  for (bool in_inlet : {false, true}) {
    t_object *x = in_inlet ? (t_object *)object_alloc(inlet_class()) : placed();
    t_inlet *first = in_inlet ? inlet_new(x, nullptr) : nullptr;
    t_inlet *second = in_inlet ? inlet_new(x, nullptr) : nullptr;
    t_object *p = placed(), *b = placed();
    ASSERT_EQ(object_obex_storeflags(x, P, p, 1), 0);
    ASSERT_EQ(object_obex_storeflags(x, B, b, 1), 0);
    ASSERT_EQ(object_retain(x), 0);
    ASSERT_EQ(object_obex_autostimulate_set(x, 1), 0);
    if (in_inlet) freeobject(first); /* the record moves on to the next inlet */
    t_object *found = nullptr;
    EXPECT_EQ(object_obex_lookup(x, P, &found), 0);
    EXPECT_EQ(found, p);
    /* a key of the table's own makes the table */
    t_object *held = placed();
    ASSERT_EQ(object_obex_store(x, gensym("held"), held), 0);
    t_hashtab *t = object_obex_get(x);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(object_obex_get(x), t);
    ASSERT_NE(t->reserved, nullptr);
    EXPECT_EQ(((t_mobex *)t->reserved)->mb_box, b);
    EXPECT_EQ(object_obex_lookup(x, B, &found), 0);
    EXPECT_EQ(found, b);
    EXPECT_EQ(object_obex_lookup(x, gensym("held"), &found), 0);
    EXPECT_EQ(found, held);
    if (in_inlet) freeobject(second); /* the last: a placeholder takes it */
    EXPECT_EQ(object_obex_lookup(x, P, &found), 0);
    EXPECT_EQ(found, p);
    g_frees = 0;
    object_release(x); /* the retain taken above still holds it */
    EXPECT_EQ(g_frees, 0);
    object_free(x);
    EXPECT_EQ(g_frees, 2) << in_inlet; /* x, and what its table held */
    object_free(p);
    object_free(b);
  }
}

/* An object never given a table frees its side record with it. */
TEST(SideTable, SideRecordAloneIsFreedWithItsObject) {
  for (bool in_inlet : {false, true}) {
    t_object *x = in_inlet ? (t_object *)object_alloc(inlet_class()) : placed();
    if (in_inlet) inlet_new(x, nullptr);
    t_object *p = placed();
    ASSERT_EQ(object_obex_storeflags(x, gensym("#P"), p, 1), 0);
    EXPECT_EQ(object_obex_chuck(x, gensym("#P")), 0);
    t_object *found = p;
    EXPECT_EQ(object_obex_lookup(x, gensym("#P"), &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(object_obex_lookup(x, gensym("other"), &found), -1);
    g_frees = 0;
    object_free(x);
    EXPECT_EQ(g_frees, 1);
    object_free(p);
  }
}

/* The place a class gives its instances holds the extension-table pointer
   itself (records such as the box's publish it as a table field): never
   anything else, whatever the object keeps in its side record. */
TEST(SideTable, ThePlaceHoldsNothingOrTheTable) {
  t_object *x = placed();
  void **place = (void **)((char *)x + sizeof(t_object));
  EXPECT_EQ(*place, nullptr);
  t_object *p = placed();
  ASSERT_EQ(object_obex_storeflags(x, gensym("#P"), p, 1), 0);
  ASSERT_EQ(object_retain(x), 0);
  ASSERT_EQ(object_obex_autostimulate_set(x, 1), 0);
  ASSERT_NE(*place, nullptr);
  t_hashtab *t = (t_hashtab *)*place;
  EXPECT_EQ(object_obex_get(x), t);
  EXPECT_EQ(hashtab_getsize(t), 0);
  object_release(x);
  object_free(x);
  object_free(p);
}

/* A class with a "notify" method, to see what reaches an object that
   hears itself. */
std::vector<std::string> g_heard;
void *heard_notify(t_object *, t_symbol *, t_symbol *msg, void *, void *) {
  g_heard.push_back(msg->s_name);
  return nullptr;
}
t_class *hearing_class(bool placed_table) {
  static t_class *with_place = nullptr, *in_inlet = nullptr;
  t_class *&c = placed_table ? with_place : in_inlet;
  if (!c) {
    zek_kernel_init();
    c = class_new(placed_table ? "side_hearing_placed" : "side_hearing_inlet", nullptr, nullptr,
                  sizeof(t_object) + 8, nullptr, 0);
    if (placed_table) class_obexoffset_set(c, sizeof(t_object));
    class_addmethod(c, (method)heard_notify, "notify", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
  }
  return c;
}

/* The patcher, the box and hearing itself are what an object of a patcher
   keeps: they need no table, answer as one would, and pass to the table
   once one is made. */
TEST(SideTable, PatcherBoxAndSelfHearingNeedNoTable) {
  t_symbol *P = gensym("#P"), *B = gensym("#B");
  for (bool with_place : {true, false}) {
    for (bool make_table : {false, true}) {
      t_object *x = (t_object *)object_alloc(hearing_class(with_place));
      t_object *p = placed(), *b = placed();
      ASSERT_EQ(object_obex_storeflags(x, P, p, 1), 0);
      ASSERT_EQ(object_obex_storeflags(x, B, b, 1), 0);
      ASSERT_EQ(object_obex_autostimulate_set(x, 1), 0);
      void **place = (void **)((char *)x + sizeof(t_object));
      if (with_place) EXPECT_EQ(*place, nullptr);
      else EXPECT_EQ(x->o_inlet, nullptr); /* no placeholder either */
      if (make_table) {
        t_hashtab *t = object_obex_get(x);
        ASSERT_NE(t, nullptr);
        if (with_place) EXPECT_EQ(*place, (void *)t);
      }
      struct Case { t_symbol *key; t_zek_err err; t_object *val; };
      const Case cases[] = {{P, 0, p}, {B, 0, b}, {gensym("attributes"), 0, nullptr}, {gensym("other"), -1, nullptr}};
      for (const Case &k : cases) {
        t_object *found = (t_object *)1;
        EXPECT_EQ(object_obex_lookup(x, k.key, &found), k.err) << k.key->s_name << with_place << make_table;
        EXPECT_EQ(found, k.val) << k.key->s_name << with_place << make_table;
      }
      g_heard.clear();
      object_notify(x, gensym("modified"), nullptr);
      object_free(x);
      EXPECT_EQ(g_heard, (std::vector<std::string>{"modified", "free"})) << with_place << make_table;
      object_free(p);
      object_free(b);
    }
  }
}

/* Many objects' records: each answers its own through growth and any
   order of freeing, and an object made where a freed one was finds none. */
TEST(SideTable, BareRecordsStayTheirObjectsOwn) {
  t_symbol *P = gensym("#P");
  t_object *p = placed();
  std::vector<t_object *> xs;
  for (int i = 0; i < 5000; i++) {
    xs.push_back(placed());
    ASSERT_EQ(object_obex_storeflags(xs.back(), P, i % 3 ? p : xs.front(), 1), 0);
  }
  for (size_t i = 0; i < xs.size(); i += 2) object_free(xs[i]);
  for (size_t i = 1; i < xs.size(); i += 2) {
    t_object *found = nullptr;
    ASSERT_EQ(object_obex_lookup(xs[i], P, &found), 0);
    ASSERT_EQ(found, i % 3 ? p : xs.front()) << i;
  }
  std::vector<t_object *> fresh;
  for (int i = 0; i < 2500; i++) {
    fresh.push_back(placed());
    t_object *found = (t_object *)1;
    ASSERT_EQ(object_obex_lookup(fresh.back(), P, &found), 0);
    ASSERT_EQ(found, nullptr) << i;
  }
  for (size_t i = 1; i < xs.size(); i += 2) object_free(xs[i]);
  for (t_object *f : fresh) object_free(f);
  object_free(p);
}

TEST(Hashtab, SlotsMadeAtFirstStoreAnswerAsBefore) {
  zek_kernel_init();
  for (long slots : {7L, 13L, 59L, 101L}) {
    t_hashtab *t = hashtab_new(slots);
    t_object *v = nullptr;
    EXPECT_EQ(hashtab_lookup(t, gensym("a"), &v), -1) << slots;
    EXPECT_EQ(hashtab_getsize(t), 0) << slots;
    long kc = 0;
    t_symbol **kv = nullptr;
    EXPECT_EQ(hashtab_getkeys(t, &kc, &kv), 0);
    EXPECT_EQ(kc, 0);
    long calls = 0;
    EXPECT_EQ(hashtab_funall(t, [](void *, void *n) -> long { return ++*(long *)n, 0; }, &calls), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(hashtab_delete(t, gensym("a")), -1);
    hashtab_readonly(t, 1);
    hashtab_readonly(t, 0);
    /* a cleared table is used again */
    hashtab_clear(t);
    std::vector<t_symbol *> keys = {gensym("a"), gensym("b"), gensym("c")};
    for (t_symbol *k : keys) EXPECT_EQ(hashtab_storeflags(t, k, (t_object *)k, OBJ_FLAG_DATA), 0);
    EXPECT_EQ(hashtab_getsize(t), 3) << slots;
    EXPECT_EQ(hashtab_lookup(t, gensym("b"), &v), 0);
    EXPECT_EQ(v, (t_object *)gensym("b"));
    hashtab_clear(t);
    EXPECT_EQ(hashtab_getsize(t), 0);
    EXPECT_EQ(hashtab_store(t, gensym("a"), nullptr), 0);
    object_free(t);
  }
}

}  // namespace
