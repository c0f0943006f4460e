/* Sticky method attributes: every method added while a "sticky_method"
   set stands carries a copy of each of its attributes, whatever reads it
   first and whatever happens to the set afterwards.  And the tables a
   class keeps its methods and attributes in. */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "zek/zek.h"

namespace {

void *m_one(t_object *) { return (void *)1; }
void *m_two(t_object *) { return (void *)2; }

t_symbol *S(const char *s) { return gensym(s); }

t_class *fresh(const char *name) {
  zek_kernel_init();
  return class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
}

t_object *undoc(const char *value) { return attribute_new_parse("undocumented", S("long"), 0, value); }

t_object *mo(t_class *c, const char *name) { return (t_object *)class_getmethod_object(c, S(name)); }

std::vector<std::string> names_of(t_object *x) {
  long n = 0;
  t_symbol **names = nullptr;
  std::vector<std::string> out;
  if (object_attr_getnames(x, &n, &names) == 0)
    for (long i = 0; i < n; i++) out.push_back(names[i]->s_name);
  sysmem_freeptr(names);
  return out;
}

TEST(StickyMethod, EachMethodKeepsTheSetItWasAddedUnder) {
  t_class *c = fresh("sticky_runs");
  class_addmethod(c, (method)m_one, "before", 0);
  class_sticky(c, S("sticky_method"), S("undocumented"), undoc("1"));
  class_addmethod(c, (method)m_one, "a1", 0);
  class_addmethod(c, (method)m_one, "a2", 0);
  /* a new value for the same name: later methods only */
  class_sticky(c, S("sticky_method"), S("undocumented"), undoc("2"));
  class_addmethod(c, (method)m_one, "b1", 0);
  t_object *category = attribute_new_parse("category", S("symbol"), 0, "Tools");
  class_sticky(c, S("sticky_method"), S("category"), category);
  class_addmethod(c, (method)m_one, "c1", 0);
  /* the set's own attribute given an attribute after c1 was added */
  ASSERT_EQ(object_addattr(category, attribute_new_parse("label", S("symbol"), 0, "late")), 0);
  class_sticky_clear(c, S("sticky_method"), S("all"));
  class_addmethod(c, (method)m_one, "after", 0);
  /* a set stored and cleared again, at what may be the same addresses */
  class_sticky(c, S("sticky_method"), S("undocumented"), undoc("3"));
  class_addmethod(c, (method)m_one, "d1", 0);
  class_sticky_clear(c, S("sticky_method"), S("undocumented"));
  class_sticky(c, S("sticky_method"), S("undocumented"), undoc("4"));
  class_addmethod(c, (method)m_one, "e1", 0);
  class_sticky_clear(c, S("sticky_method"), S("undocumented"));
  ASSERT_EQ(class_register(S("nobox"), c), 0);

  struct Case {
    const char *method;
    long undocumented; /* -1: no such attribute */
    const char *category;
  } cases[] = {{"before", -1, nullptr}, {"a1", 1, nullptr}, {"a2", 1, nullptr}, {"b1", 2, nullptr},
               {"c1", 2, "Tools"},      {"after", -1, nullptr}, {"d1", 3, nullptr}, {"e1", 4, nullptr}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.method);
    t_object *m = mo(c, k.method);
    ASSERT_NE(m, nullptr);
    if (k.undocumented < 0) {
      EXPECT_EQ(object_attr_get(m, S("undocumented")), nullptr);
      EXPECT_EQ(object_obex_get(m), nullptr);
    } else {
      EXPECT_NE(object_obex_get(m), nullptr);
      EXPECT_EQ(object_attr_getlong(m, S("undocumented")), k.undocumented);
    }
    if (k.category) {
      EXPECT_EQ(object_attr_getsym(m, S("category")), S(k.category));
      EXPECT_EQ(object_attr_get(object_attr_get(m, S("category")), S("label")), nullptr);
    } else {
      EXPECT_EQ(object_attr_get(m, S("category")), nullptr);
    }
  }
  /* two method objects never share one attribute */
  EXPECT_NE(object_attr_get(mo(c, "a1"), S("undocumented")), object_attr_get(mo(c, "a2"), S("undocumented")));
  EXPECT_EQ(class_free(c), 0);
}

/* Whatever reads a method object first (a listing, a look-up, a clone, a
   store, a free) finds what the others find. */
TEST(StickyMethod, EveryFirstReadSeesTheSameAttributes) {
  t_class *c = fresh("sticky_reads");
  class_sticky(c, S("sticky_method"), S("undocumented"), undoc("1"));
  const char *names[] = {"list", "lookup", "clone", "set", "add", "retain", "obexget", "setobex", "freed"};
  for (const char *n : names) class_addmethod(c, (method)m_one, n, 0);
  class_sticky_clear(c, S("sticky_method"), S("undocumented"));
  ASSERT_EQ(class_register(S("nobox"), c), 0);

  EXPECT_EQ(names_of(mo(c, "list")), std::vector<std::string>{"undocumented"});

  t_object *found = nullptr, *attr = nullptr;
  EXPECT_EQ(object_obex_lookup(mo(c, "lookup"), S("attributes"), &found), 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(hashtab_lookup((t_hashtab *)found, S("undocumented"), &attr), 0);
  EXPECT_EQ(attr, object_attr_get(mo(c, "lookup"), S("undocumented")));

  t_object *copy = (t_object *)object_clone(mo(c, "clone"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(object_attr_getlong(copy, S("undocumented")), 1);
  EXPECT_EQ(object_attr_getlong(mo(c, "clone"), S("undocumented")), 1);
  EXPECT_NE(object_attr_get(copy, S("undocumented")), object_attr_get(mo(c, "clone"), S("undocumented")));
  object_free(copy);

  EXPECT_EQ(object_attr_setlong(mo(c, "set"), S("undocumented"), 0), 0);
  EXPECT_EQ(object_attr_getlong(mo(c, "set"), S("undocumented")), 0);

  EXPECT_EQ(object_addattr(mo(c, "add"), attribute_new_parse("label", S("symbol"), 0, "x")), 0);
  EXPECT_EQ(names_of(mo(c, "add")).size(), 2u);
  EXPECT_EQ(object_attr_getlong(mo(c, "add"), S("undocumented")), 1);

  ASSERT_EQ(object_retain(mo(c, "retain")), 0);
  EXPECT_EQ(object_attr_getlong(mo(c, "retain"), S("undocumented")), 1);
  object_release(mo(c, "retain"));

  t_hashtab *obex = object_obex_get(mo(c, "obexget"));
  ASSERT_NE(obex, nullptr);
  EXPECT_EQ(object_obex_get(mo(c, "obexget")), obex);
  /* a table already there may not be replaced */
  t_hashtab *other = hashtab_new(7);
  EXPECT_NE(object_obex_set(mo(c, "setobex"), other), 0);
  object_free(other);

  /* a method object replaced before anything read it owes nothing more */
  class_addmethod(c, (method)m_one, "freed", 0);
  EXPECT_EQ(object_attr_get(mo(c, "freed"), S("undocumented")), nullptr);
  EXPECT_EQ(class_free(c), 0);
}

/* More method objects owing at once than the owing notes first hold:
   every one found again after they grew, and each given its own copy. */
TEST(StickyMethod, ManyOwingAtOnceEachGiven) {
  t_class *c = fresh("sticky_many");
  class_sticky(c, S("sticky_method"), S("undocumented"), undoc("1"));
  constexpr int kMethods = 1500;
  char buf[32];
  for (int i = 0; i < kMethods; i++) {
    snprintf(buf, sizeof buf, "many_m%d", i);
    class_addmethod(c, (method)m_one, buf, 0);
  }
  class_sticky_clear(c, S("sticky_method"), S("undocumented"));
  ASSERT_EQ(class_register(S("nobox"), c), 0);
  t_object *previous = nullptr;
  for (int i = 0; i < kMethods; i++) {
    snprintf(buf, sizeof buf, "many_m%d", i);
    ASSERT_EQ(object_attr_getlong(mo(c, buf), S("undocumented")), 1) << buf;
    t_object *attr = object_attr_get(mo(c, buf), S("undocumented"));
    EXPECT_NE(attr, previous) << buf;
    previous = attr;
  }
  EXPECT_EQ(class_free(c), 0);
}

std::vector<t_symbol *> keys_of(t_hashtab *t) {
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(t, &n, &keys);
  std::vector<t_symbol *> out(keys, keys + n);
  sysmem_freeptr(keys);
  return out;
}

/* A class's tables are read-only from the start; they list their names in
   the order a table of the same size always did, and take every change
   before and after registration. */
TEST(ClassTables, ReadOnlyFromTheStartListedAsBefore) {
  t_class *c = fresh("tables_ro");
  t_hashtab *plain = hashtab_new(0);
  char name[16];
  for (int i = 0; i < 120; i++) {
    snprintf(name, sizeof name, "t%d", i);
    class_addmethod(c, (method)m_one, name, 0);
    hashtab_store(plain, S(name), (t_object *)object_alloc(class_findbyname(S("nobox"), S("method_object"))));
  }
  class_addattr(c, attribute_new_parse("level", S("long"), 0, "1"));
  auto *methods = (t_hashtab *)class_extra_lookup(c, S("methods"));
  ASSERT_NE(methods, nullptr);
  EXPECT_EQ(c->c_extra->readonly, 1);
  EXPECT_EQ(methods->readonly, 1);
  EXPECT_EQ(c->c_attributes->readonly, 1);
  EXPECT_EQ(keys_of(methods), keys_of(plain));
  object_free(plain);

  /* a method removed from the table and added again, one replaced */
  EXPECT_EQ(class_sticky_clear(c, S("methods"), S("t7")), 0);
  EXPECT_EQ(class_getmethod_object(c, S("t7")), nullptr);
  class_addmethod(c, (method)m_one, "t7", 0);
  EXPECT_NE(class_extra_lookup(c, S("methods")), nullptr);
  ASSERT_EQ(class_register(S("nobox"), c), 0);
  EXPECT_NE(class_getmethod_object(c, S("t7")), nullptr);
  class_addmethod(c, (method)m_two, "t3", 0);
  EXPECT_EQ(class_method(c, S("t3")), (method)m_two);
  EXPECT_EQ(method_object_getmethod(class_getmethod_object(c, S("t3"))), (method)m_two);
  class_addattr(c, attribute_new_parse("later", S("long"), 0, "2"));
  EXPECT_NE(class_attr_get(c, S("later")), nullptr);
  EXPECT_EQ(class_free(c), 0);
}

}  // namespace
