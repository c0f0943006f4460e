/* The classes a run may never use (the view, the window, the console,
   drawing, the file object, the parameter window, the queries, the
   documentation window) wait for their first look-up: a headless start
   builds none of them, while what the rest of the program relies on from
   the start (the view's preference) is there at once, and a class asked
   for is whole. */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/shell.h"
#include "app/startup.h"
#include "kernel/objects/class_pending.h"
#include "zek/zek.h"

namespace {

char g_config[] = "/tmp/zek_startclasses.XXXXXX";
bool g_config_made = false;

t_symbol *S(const char *s) { return gensym(s); }

class StartupClasses : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    /* preferences of its own, never the user's, and no window */
    if (!g_config_made && mkdtemp(g_config)) {
      g_config_made = true;
      setenv("XDG_CONFIG_HOME", g_config, 1);
    }
    unsetenv("DISPLAY");
    ASSERT_EQ(zek_startup(), 0);
  }
};

const char *const k_later[] = {"patcherview", "jwind", "mgraphics", "obfile", "jzekwindow", "kyvowind",
                               "sqlite", "docwindow"};

/* one test: the first part must see the start as it was left */
TEST_F(StartupClasses, WaitUntilAskedForThenAreWhole) {
  for (const char *name : k_later) EXPECT_TRUE(zek::class_pending_waiting(S("nobox"), S(name))) << name;
  t_object *zek = S("zek")->s_thing;
  ASSERT_NE(zek, nullptr);
  EXPECT_NE(object_attr_get(zek, S("objectpalette_rect")), nullptr);
  /* quitting walks the windows: with none made the class stays unbuilt */
  long visited = 0;
  windowlist_traverse((method)(void (*)(void))+[](t_object *, long *n, t_object *) { ++*n; }, &visited);
  EXPECT_EQ(visited, 0);
  EXPECT_TRUE(zek::class_pending_waiting(S("nobox"), S("jwind")));

  const struct {
    const char *name, *method;
  } asked[] = {{"patcherview", "vis"},   {"jwind", "closeall"},     {"mgraphics", "move_to"},
               {"obfile", "readline"},    {"jzekwindow", "notify"},  {"kyvowind", "scrollto"},
               {"sqlite", "execstring_safe"}, {"docwindow", "notify"}};
  for (const auto &a : asked) {
    t_class *c = class_findbyname(S("nobox"), S(a.name));
    ASSERT_NE(c, nullptr) << a.name;
    EXPECT_FALSE(zek::class_pending_waiting(S("nobox"), S(a.name))) << a.name;
    EXPECT_NE(class_method(c, S(a.method)), (method)method_false) << a.name << " " << a.method;
    EXPECT_EQ(class_findbyname(S("nobox"), S(a.name)), c) << a.name;
  }
}

}  // namespace

/* Ends as the application does, without the toolkit's teardown (which
   would find the objects the start-up made still alive). */
int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  int failed = RUN_ALL_TESTS();
  std::error_code ignored;
  if (g_config_made) std::filesystem::remove_all(g_config, ignored);
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(failed);
}
