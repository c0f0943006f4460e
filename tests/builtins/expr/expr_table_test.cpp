/*
 * Checks how expressions read, sum and store table elements, and how they ask a bound object for a
 * checksum. BoundTable makes a fixture object, lends it a vector of elements and binds it to a
 * symbol through s_thing; expressions then find it by name. The tests look at the evaluated text,
 * the posted errors, the elements and the count of change notifications. Bindings live on global
 * symbols, so they are undone before their object is freed.
 */
#include <gtest/gtest.h>

#include "tests/builtins/expr/expr_support.h"

namespace {

/* Fixture table: an object of class "tabledata" holding its own elements. */
struct FixtureTable {
  // The object header comes first, so a pointer to the table is also a pointer to its t_object.
  t_object ob;
  // Points into the vector of the BoundTable, which owns the memory.
  t_atom_long *data;
  long size;
  long modified;
};

// A handle is the address of the data pointer, so a caller reaches the elements through two steps,
// as in (*h)[3].
void fixture_gettabhandle(FixtureTable *x, t_atom_long ***out) { *out = &x->data; }
void fixture_getsize(FixtureTable *x, long *out) { *out = x->size; }
// Counts "modified" messages only; other notifications reach this method and are ignored.
void fixture_notify(FixtureTable *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("modified")) x->modified++;
}

t_class *fixture_table_class(const char *name) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(FixtureTable), nullptr, 0);
  class_addmethod(c, as_method(fixture_gettabhandle), "gettabhandle", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(fixture_getsize), "getsize", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(fixture_notify), "notify", ATOM_UNTYPED, 0);
  return c;
}

/* Binds a table of the given elements to a name for the life of the test. */
struct BoundTable {
  t_symbol *name;
  FixtureTable *t;
  std::vector<t_atom_long> elements;
  BoundTable(const char *n, std::vector<t_atom_long> values, const char *cls = "tabledata")
      : name(gensym(n)), elements(std::move(values)) {
    zek_kernel_init();
    // Static, so each class is made once and shared by all later tables.
    static t_class *tabledata = fixture_table_class("tabledata");
    static t_class *other = fixture_table_class("othertable");
    t = (FixtureTable *)object_alloc(strcmp(cls, "tabledata") ? other : tabledata);
    // Borrowed from the vector, so a test must not resize elements while the table is bound.
    t->data = elements.data();
    t->size = (long)elements.size();
    t->modified = 0;
    object_register(gensym("nobox"), name, t);
    object_attach(gensym("nobox"), name, t); /* hears its own notifications */
    name->s_thing = &t->ob;
  }
  // The name is unbound before the object goes, so the symbol never points at freed memory. The
  // elements outlive the object, as members are destroyed after this body.
  ~BoundTable() {
    name->s_thing = nullptr;
    object_free(t);
  }
};

std::string run(const char *text, std::string *errors = nullptr) {
  ConsoleCapture cap;
  Compiled e(text);
  if (e.rc) return "compile: " + expr_errors(cap);
  ex_ex r;
  ex_ex *next = ex_eval(&e.x, e.x.exp_stack, &r);
  if (errors) *errors = expr_errors(cap);
  return next ? expr_value_text(r) : "fail";
}

struct Case {
  const char *text;
  const char *value;
};
const Case kTableCases[] = {
    {"t[0]", "10"},
    {"t[3]", "40"},
    {"t[5]", "20"},
    {"t[-1]", "\"t\""},
    {"t[-3]", "10"},
    {"t[1.5]", "25"},
    {"t[0.25]", "12"},
    {"t[3.5]", "40"},
    {"t[-0.5]", "10"},
    {"t[t[0] / 10]", "20"},
    {"size(\"t\")", "4"},
    {"sum(\"t\")", "100"},
    {"Sum(\"t\", 1, 3)", "50"},
    {"Sum(\"t\", -5, -1)", "100"},
    {"Sum(\"t\", 2, 99)", "70"},
    {"Avg(\"t\", 1, 3)", "25"},
    {"Avg(\"t\", 3, 1)", "0"},
    {"avg(\"t\")", "25"},
    {"sum(\"empty\") + avg(\"empty\") + empty[2]", "0"},
    {"size(\"nosuch\")", "0"},
};

TEST(ExprTable, ReadsSumsAndAveragesAFixtureTable) {
  BoundTable t("t", {10, 20, 30, 40});
  BoundTable empty("empty", {});
  for (const Case &c : kTableCases) {
    std::string errors;
    EXPECT_EQ(run(c.text, &errors), c.value) << c.text;
    EXPECT_EQ(errors, "") << c.text;
  }
}

TEST(ExprTable, StoreWritesModuloTheSizeAndMarksTheTableModified) {
  BoundTable t("t", {10, 20, 30, 40});
  // Index 6 modulo 4 is 2, so the third element changes. The value of store is the value stored.
  EXPECT_EQ(run("store(\"t\", 6, 7)"), "7");
  EXPECT_EQ(t.elements, (std::vector<t_atom_long>{10, 20, 7, 40}));
  EXPECT_EQ(t.t->modified, 1);
  EXPECT_EQ(run("store(\"t\", -2, 5)"), "5");
  EXPECT_EQ(t.elements[0], 5);
  EXPECT_EQ(run("store(\"nosuch\", 0, 3)"), "3") << "no table: nothing stored, the value still given";
  EXPECT_EQ(t.t->modified, 2);
}

TEST(ExprTable, TablesNamedByAnInlet) {
  BoundTable t("t", {10, 20, 30, 40});
  ConsoleCapture cap;
  Compiled e("$s1[$i2] + size(\"$s1\")");
  ASSERT_EQ(e.rc, 0);
  // Slot 0 names the table for both uses of $s1, so the sum is t[2] = 30 plus the size 4.
  e.x.exp_var[0].ex_cont.v_sym = gensym("t");
  e.x.exp_var[1].ex_cont.v_int = 2;
  ex_ex r;
  ASSERT_NE(ex_eval(&e.x, e.x.exp_stack, &r), nullptr) << expr_errors(cap);
  EXPECT_EQ(expr_value_text(r), "34");
}

TEST(ExprTable, OnlyTabledataObjectsAreTables) {
  // This class has the same methods as "tabledata", so only its name can cause the refusal.
  BoundTable other("u", {1, 2}, "othertable");
  std::string errors;
  EXPECT_EQ(run("u[0]", &errors), "fail");
  EXPECT_EQ(errors, "no such table \"u\"");
  t_atom_long **h = nullptr;
  // A size no table can have, so a write by the refused call would show.
  long size = -7;
  EXPECT_EQ(table_get(gensym("u"), &h, &size), -1);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(size, -7) << "nothing is written for a refused name";
  EXPECT_EQ(table_dirty(gensym("u")), -1);
  EXPECT_EQ(table_get(nullptr, &h, &size), -1);
  BoundTable t("t", {10, 20, 30, 40});
  EXPECT_EQ(table_get(gensym("t"), &h, &size), 0);
  EXPECT_EQ(size, 4);
  EXPECT_EQ((*h)[3], 40);
  // A literal symbol as index is refused by the compiler. In the next case the index is a table
  // read, whose result is known to be a symbol only during evaluation, so the walk fails instead.
  EXPECT_EQ(run("t[\"t\"]", &errors), "compile: symbols allowed for functions only");
  EXPECT_EQ(run("t[t[-1]]", &errors), "fail");
  EXPECT_EQ(errors, "bad argument for table \"t\"");
  EXPECT_EQ(tabfromhandle(nullptr, 0), nullptr);
}

/* Checksum provider: the object bound to "__sxformat__". */
struct Provider {
  t_object ob;
};
void provider_checksum(Provider *, t_atom_long a, t_atom_long b, t_atom_long c, t_atom_long *out) {
  *out = a * 100 + b * 10 + c + 0x300;
}

TEST(ExprTable, ChecksumAsksTheBoundProvider) {
  zek_kernel_init();
  // The lambda runs once, so the class is registered a single time even if the test repeats.
  static t_class *c = [] {
    t_class *k = class_new("sxformat_fixture", nullptr, nullptr, sizeof(Provider), nullptr, 0);
    class_addmethod(k, as_method(provider_checksum), "checksum", ATOM_UNTYPED, 0);
    return k;
  }();
  Provider *p = (Provider *)object_alloc(c);
  gensym("__sxformat__")->s_thing = &p->ob;
  // The provider returns 123 + 0x300 = 891, and 891 less 3 * 256 is 123. The added 0x300 shows
  // that the higher bits are dropped.
  EXPECT_EQ(run("checksum(1, 2.9, 3)"), "123") << "arguments truncated, low 8 bits of the answer";
  // Unbound before the free, which also sets up the case below where no provider is found.
  gensym("__sxformat__")->s_thing = nullptr;
  object_free(p);
  std::string errors;
  EXPECT_EQ(run("checksum(1, 2, 3)", &errors), "0");
  EXPECT_EQ(errors, "checksum: no current object");
}

}  // namespace
