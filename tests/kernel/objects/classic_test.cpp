/*
 * Exercises the classic way of defining a class, where setup, c_new and the add calls take no
 * class argument and so act on whichever definition is open. A definition opened by c_setup is
 * closed by c_install; one opened inside an obj_new callback is closed by the time obj_new
 * returns. Each test checks that none is left open, because a leftover would collect the methods
 * of whatever is defined next.
 */
#include <gtest/gtest.h>

#include "kernel/objects/classic.h"
#include "tests/support/console_capture.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {
std::vector<std::string> names_of(t_class *c) {
  std::vector<std::string> out;
  // Starts at slot 1 because slot 0 keeps the class pointer in m_sym, not a symbol; the list ends
  // at the first entry whose m_sym is null.
  for (t_messlist *m = c->c_messlist + 1; m->m_sym; m++) out.push_back(m->m_sym->s_name);
  return out;
}
void *nothing_new() { return nullptr; }
void nothing_int(void *, long) {}
}  // namespace

TEST(Classic, PluginBundleGoesThroughTheHandshake) {
  ConsoleCapture cap;
  ASSERT_EQ(install_bundle(ZEK_TEST_PLUGIN_DIR, "counter2.qzo", 5, gensym("counter")), 0);
  EXPECT_FALSE(classic_definition_open());
  t_class *c = class_findbyname(gensym("box"), gensym("counter"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(names_of(c), (std::vector<std::string>{"int", "set", "sendbox"}));
  // Two more than the three names: the class slot at the front and the null entry at the end.
  EXPECT_EQ(c->c_messcount, 5);
  EXPECT_EQ((t_class *)c->c_messlist[0].m_sym, c);
  EXPECT_EQ(c->c_messlist[2].m_type[0], ATOM_SYMBOL);
  EXPECT_EQ(c->c_flags & (CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES), CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES);
  EXPECT_EQ(class_getpath(c), 5);
  EXPECT_EQ(class_isexternal(c), 1);
  EXPECT_EQ(c->c_newmess->m_type[0], ATOM_LONG_DEFAULT);
  t_class *a = class_findbyname(gensym("box"), gensym("counter2"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->c_flags & CLASS_FLAG_ALIAS);
  // The alias is a class entry of its own but shares the constructor entry of "counter" by
  // pointer.
  EXPECT_EQ(a->c_newmess, c->c_newmess);

  /* the class works: made by name, it counts and sends */
  t_atom start;
  atom_setlong(&start, 10);
  t_object *x = (t_object *)object_new_typed(gensym("box"), gensym("counter"), 1, &start);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 1);
  typedmess(x, gensym("int"), 1, &start);
  freeobject(x);
  // Read after freeobject, so a line posted while creating, messaging or freeing would fail the
  // test.
  EXPECT_TRUE(cap.lines().empty());
}

TEST(Classic, MissingBundleIsReported) {
  ConsoleCapture cap;
  EXPECT_NE(install_bundle(ZEK_TEST_PLUGIN_DIR, "nosuch.qzo", 1, nullptr), 0);
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_EQ(cap.texts()[0], "nosuch: unable to create object bundle");
  EXPECT_FALSE(classic_definition_open());
}

TEST(Classic, RefusedDefinitionLeavesTheNextOneAlone) {
  ConsoleCapture cap;
  static t_messlist *old, *fresh;
  t_messlist area1 = {gensym("oldui"), nullptr, {0}};
  c_setup(&area1, gensym("oldui"), 0, gensym("oldui"));
  // The fifth argument is what differs from the second definition below: non-null here, which gets
  // the class refused.
  setup(&old, (method)nothing_new, nullptr, 64, (method)nothing_new, 0);
  addint((method)nothing_int);
  // A refused definition also returns 0, so only the class pointer left null and the posted line
  // show the refusal.
  EXPECT_EQ(c_install(nullptr), 0);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("oldui")), nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"oldui: old user interface objects not supported"}));
  cap.clear();

  t_messlist area2 = {gensym("freshui"), nullptr, {0}};
  c_setup(&area2, gensym("freshui"), 0, gensym("freshui"));
  setup(&fresh, (method)nothing_new, nullptr, 64, nullptr, 0);
  addinx((method)nothing_int, 12);
  EXPECT_EQ(c_install(nullptr), 0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"inlet method out of range"}));
  t_class *c = (t_class *)fresh[0].m_sym;
  // The out-of-range inlet costs only its own method: the class is still installed, with no entry
  // for inlet 12.
  EXPECT_EQ(names_of(c), (std::vector<std::string>{"in1", "sendbox"}));
  EXPECT_EQ(class_findbyname(gensym("box"), gensym("freshui")), c);
  EXPECT_FALSE(classic_definition_open());
}

TEST(Classic, SetupWithoutAConstructorAreaIsABug) {
  ConsoleCapture cap;
  static t_messlist *cls;
  c_setup(nullptr, gensym("noarea"), 0, nullptr);
  setup(&cls, (method)nothing_new, nullptr, 64, nullptr, 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"extern class install: no newmess defined"}));
  // The error is already posted by setup; this call is still needed to close the definition.
  c_install(nullptr);
  EXPECT_FALSE(classic_definition_open());
}

TEST(Classic, DefinitionsNestAndBuiltinsAreDefinedOnce) {
  ConsoleCapture cap;
  static t_messlist *outer, *inner;
  // Static, like the two class pointers, so the lambdas can use them without a capture and still
  // convert to plain function pointers.
  static int defined;
  auto define_outer = [](void *) {
    c_new(gensym("nestouter"), nullptr, (short)sizeof(t_object), 0, 0);
    /* another class is needed for the first time while this one is open */
    freeobject(obj_new(&inner, [](void *) {
      defined++;
      c_new(gensym("nestinner"), nullptr, (short)sizeof(t_object), 0, 1);
      addint((method)nothing_int);
    }));
    // Runs after the inner definition has closed, so it must land on the outer class again; the
    // name lists below would show a mix-up.
    addbang((method)nothing_int);
  };
  t_object *x = (t_object *)obj_new(&outer, define_outer);
  ASSERT_NE(x, nullptr);
  // A null definer is enough here because inner was filled in by the first obj_new.
  t_object *y = (t_object *)obj_new(&inner, nullptr);
  EXPECT_EQ(defined, 1);
  EXPECT_EQ(names_of(object_class(x)), (std::vector<std::string>{"bang"}));
  EXPECT_EQ(names_of(object_class(y)), (std::vector<std::string>{"int"}));
  EXPECT_EQ(inlet_count(y), 0); /* the no-inlet flag */
  EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("nestinner")), object_class(y));
  EXPECT_FALSE(classic_definition_open());
  freeobject(x);
  freeobject(y);
}
