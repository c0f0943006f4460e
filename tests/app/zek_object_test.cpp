#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/zek_handlers.h"
#include "tests/support/app_fixture.h"
#include "tests/support/console_capture.h"

namespace {

struct ZekObject : ::testing::Test {
  void SetUp() override { zek_kernel_init(); }
  t_zek *zek() { return (t_zek *)gensym("zek")->s_thing; }
};

long undocumented(const char *name, bool *has) {
  t_method_object *mo = class_getmethod_object(zek_class(), gensym(name));
  t_object *a = mo ? object_attr_get(mo, gensym("undocumented")) : nullptr;
  *has = a != nullptr;
  return a ? object_attr_getlong(mo, gensym("undocumented")) : -1;
}

TEST_F(ZekObject, BoundRegisteredAndBesideTheCreator) {
  ASSERT_NE(zek(), nullptr);
  EXPECT_EQ((t_object *)zek(), (t_object *)zek_object());
  EXPECT_EQ(gensym("#N")->s_thing, &g_zek_qnewobj);
  EXPECT_EQ(gensym("g_zek_newest")->s_thing, (t_object *)&g_zek_newest);
  t_symbol *ns = nullptr, *name = nullptr;
  ASSERT_EQ(object_findregisteredbyptr(&ns, &name, zek()), 0);
  EXPECT_EQ(ns, gensym("nobox"));
  EXPECT_EQ(object_findregistered(gensym("nobox"), name), (void *)zek());
  EXPECT_NE(name, gensym("zek"));
}

TEST_F(ZekObject, AnswersAll256CatalogueMessages) {
  long n = 0;
  const t_zek_message *cat = zek_catalogue(&n);
  ASSERT_EQ(n, 256);
  std::set<std::string> names;
  for (long i = 0; i < n; i++) {
    names.insert(cat[i].zm_name);
    EXPECT_NE(class_mess(zek_class(), gensym(cat[i].zm_name)), nullptr) << cat[i].zm_name;
  }
  EXPECT_EQ(names.size(), 256u);
  /* a handler of a family not linked answers nothing and does not crash */
  t_atom a;
  atom_setlong(&a, 3);
  typedmess((t_object *)zek(), gensym("setoption"), 1, &a);
}

TEST_F(ZekObject, UndocumentedIsStickyWithFiftySixExceptions) {
  bool has = false;
  EXPECT_EQ(undocumented("set", &has), 1);
  EXPECT_EQ(undocumented("debug", &has), 0);
  EXPECT_EQ(undocumented("getenablepathcache", &has), 0);
  undocumented("dspstatus", &has);
  EXPECT_FALSE(has);
  long n = 0, zeros = 0, ones = 0;
  const t_zek_message *cat = zek_catalogue(&n);
  for (long i = 0; i < n; i++) {
    long v = undocumented(cat[i].zm_name, &has);
    zeros += has && v == 0;
    ones += has && v == 1;
  }
  EXPECT_EQ(zeros, 56);
  EXPECT_EQ(ones, 256 - 56 - 1);
}

TEST_F(ZekObject, AttributesUsersMayAndMayNotSet) {
  EXPECT_EQ(object_attr_getlong(zek(), gensym("eventinterval")), 2);
  t_atom a;
  atom_setlong(&a, 5);
  typedmess((t_object *)zek(), gensym("eventinterval"), 1, &a);
  EXPECT_EQ(zek()->z_eventinterval, 5);
  atom_setlong(&a, 1);
  typedmess((t_object *)zek(), gensym("quitting"), 1, &a);
  EXPECT_EQ(zek()->z_quitting, 0);
  atom_setobj(&a, zek());
  typedmess((t_object *)zek(), gensym("activewindow"), 1, &a);
  EXPECT_EQ(zek()->z_activewindow, nullptr);
  /* code sets them through the attribute calls */
  object_attr_setlong(zek(), gensym("quitting"), 1);
  EXPECT_EQ(zek()->z_quitting, 1);
  object_attr_setlong(zek(), gensym("quitting"), 0);
  EXPECT_EQ(object_attr_getsym(zek(), gensym("fontpanelfontname")), gensym("Arial"));
  object_attr_setlong(zek(), gensym("eventinterval"), 2);
}

TEST_F(ZekObject, RepliesGoToTheBoundObjectOnly) {
  std::vector<std::string> log;
  Recorder *r = recorder_new(&log);
  t_symbol *name = gensym("zek_object_test_reply");
  name->s_thing = (t_object *)r;
  zek_reply_int(name, 7);
  zek_reply_float(name, 2.5);
  zek_reply_anything(name, gensym("macintosh"), 0, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"int 7", "float 2.5", "macintosh"}));
  name->s_thing = nullptr;
  ConsoleCapture cap;
  zek_reply_int(name, 7);
  /* a plain value bound to the name is no receiver either */
  name->s_thing = (t_object *)(intptr_t)1;
  zek_reply_int(name, 7);
  name->s_thing = nullptr;
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(cap.lines().empty());
  object_free(r);
}

}  // namespace
