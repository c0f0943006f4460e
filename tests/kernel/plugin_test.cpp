/* A plug-in built against the public header alone: its class is made,
   created by name and messaged through the host. */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "tests/support/console_capture.h"
#include "tests/support/dispatch_fixture.h"

TEST(Plugin, FixtureClassBuiltOnPublicHeaderAnswersTypedMessages) {
  ConsoleCapture cap;
  // RTLD_NOW makes a function the plug-in can't resolve fail here rather than in a later call;
  // RTLD_LOCAL keeps its own symbols out of the global scope, so the entry point is looked up
  // through h.
  void *h = dlopen(ZEK_FIXTURE_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  auto setup = (zfx_record * (*)(const char *)) dlsym(h, "zfx_plugin_setup");
  ASSERT_NE(setup, nullptr);
  // Must run before object_new, which finds the class by this name. rec then shows the latest
  // message: the method's name and its arguments.
  zfx_record *rec = setup("dispfix_plugin");
  t_object *x = (t_object *)object_new(gensym("nobox"), gensym("dispfix_plugin"));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("dispfix_plugin"));
  t_atom av[7];
  atom_setlong(&av[0], -3);
  atom_setfloat(&av[1], 0.5);
  atom_setsym(&av[2], gensym("k"));
  atom_setlong(&av[3], 4);
  atom_setfloat(&av[4], -1.25);
  atom_setlong(&av[5], 6);
  atom_setsym(&av[6], gensym("z"));
  typedmess(x, gensym("mix7"), 7, av);
  ASSERT_STREQ(rec->method, "mix7");
  EXPECT_EQ(rec->args[0].l, -3);
  EXPECT_EQ(rec->args[1].f, 0.5);
  EXPECT_EQ(rec->args[2].p, gensym("k"));
  EXPECT_EQ(rec->args[3].l, 4);
  EXPECT_EQ(rec->args[4].f, -1.25);
  EXPECT_EQ(rec->args[5].l, 6);
  EXPECT_EQ(rec->args[6].p, gensym("z"));
  // av + 3 passes the atoms 4 and -1.25, so args[1] is -1.25.
  typedmess(x, gensym("lf"), 2, av + 3);
  ASSERT_STREQ(rec->method, "lf");
  EXPECT_EQ(rec->args[1].f, -1.25);
  EXPECT_TRUE(cap.lines().empty());
  object_free(x);
}
