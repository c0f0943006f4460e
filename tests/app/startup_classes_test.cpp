/* The classes a run may never use (the view, the window, the console,
   drawing, the file object, the parameter window, the queries, the
   documentation window, the menubar box, parameters and their hub, the
   text editor) wait for their first look-up: a headless start builds none
   of them, while what the rest of the program relies on from the start
   (the view's and the editor's preferences, the menus' receiver) is there
   at once, and a class asked for is whole. */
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

struct Later {
  const char *ns, *name, *method;
};
const Later k_later[] = {
    {"nobox", "patcherview", "vis"},        {"nobox", "jwind", "closeall"},    {"nobox", "mgraphics", "move_to"},
    {"nobox", "obfile", "readline"},        {"nobox", "jzekwindow", "notify"}, {"nobox", "kyvowind", "scrollto"},
    {"nobox", "sqlite", "execstring_safe"}, {"nobox", "docwindow", "notify"},  {"box", "menubar", "checkitem"},
    {"nobox", "param_object", "notify"},    {"nobox", "param_hub", "notify"},  {"nobox", "jed", "settext"},
};

/* the classes each layer above the patcher sets up at its place in the
   start-up, built at once or when first looked up */
const char *const k_made[] = {"jdataview", "jcolumn",     "jzekwindow", "jclue",    "jclueitem", "jed",
                              "wiretap",   "jdatatest",   "fcb",        "kyvowind", "sqlite",    "ezquery",
                              "jweb",      "searchentry", "docwindow",  "preset",   "inspector", "attreditor"};

/* one test: the first part must see the start as it was left */
TEST_F(StartupClasses, WaitUntilAskedForThenAreWhole) {
  for (const Later &l : k_later) EXPECT_TRUE(zek::class_pending_waiting(S(l.ns), S(l.name))) << l.name;
  t_object *zek = S("zek")->s_thing;
  ASSERT_NE(zek, nullptr);
  EXPECT_NE(object_attr_get(zek, S("objectpalette_rect")), nullptr);
  EXPECT_NE(object_attr_get(zek, S("jed_fontname")), nullptr);
  /* the menus' commands reach their receiver before any menubar box */
  EXPECT_NE(S("menubar")->s_thing, nullptr);
  /* quitting walks the windows: with none made the class stays unbuilt */
  long visited = 0;
  windowlist_traverse((method)(void (*)(void))+[](t_object *, long *n, t_object *) { ++*n; }, &visited);
  EXPECT_EQ(visited, 0);
  EXPECT_TRUE(zek::class_pending_waiting(S("nobox"), S("jwind")));

  for (const Later &l : k_later) {
    t_class *c = class_findbyname(S(l.ns), S(l.name));
    ASSERT_NE(c, nullptr) << l.name;
    EXPECT_FALSE(zek::class_pending_waiting(S(l.ns), S(l.name))) << l.name;
    EXPECT_NE(class_method(c, S(l.method)), (method)method_false) << l.name << " " << l.method;
    EXPECT_EQ(class_findbyname(S(l.ns), S(l.name)), c) << l.name;
  }
  for (const char *name : k_made)
    EXPECT_TRUE(class_findbyname(S("nobox"), S(name)) || class_findbyname(S("box"), S(name))) << name;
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
