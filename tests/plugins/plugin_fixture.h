/* Plug-in tests: the build's plug-in folder on the search path, the extra
   class names entered as the start-up "init" file gives them, boxes made
   by name through the new-object creator (the loader finds and installs
   each bundle on first use), and a simulated clock. */
#ifndef ZEK_TESTS_PLUGINS_PLUGIN_FIXTURE_H
#define ZEK_TESTS_PLUGINS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "files/paths/pathcache_private.h"
#include "tests/builtins/box_fixture.h"
#include "tests/scheduling/sched_fixture.h"
#include "zek/zek.h"

namespace plugtest {

inline const char *const kBundles[] = {"metro", "lsx", "tempogate", "scale",
                                       "round", "bootmsg", "prepend"};

/* The bundle's shared object, as the build lays it out. */
inline std::string bundle_object(const char *name) {
  return std::string(ZEK_PLUGIN_DIR) + "/" + name + ".qzo/Contents/Linux-x86_64/" + name + ".so";
}

/* The search path holds the plug-in folder, and the class-name table the
   names of the shipped init file ("zek objectfile qmetro metro" ...). */
inline void prepare() {
  static bool done = [] {
    zek_kernel_init();
    t_pathobject *p = pathobject_newfromstring(ZEK_PLUGIN_DIR);
    short id = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
    path_addpath(id, 0, 0);
    path_freecache();
    path_buildcache();
    static const char *const kNames[][2] = {{"qmetro", "metro"}, {"clocker", "metro"}, {"qlim", "tempogate"}};
    for (const auto &n : kNames) nametab_add(gensym(n[0]), gensym(n[1]), gensym(""));
    return true;
  }();
  (void)done;
}

/* Every bundle installed, each by making one box of its name. */
inline void load_all() {
  prepare();
  for (const char *n : kBundles) {
    if (class_getifloaded(gensym("box"), gensym(n))) continue;
    t_object *x = boxtest::make_box(n);
    ASSERT_TRUE(x) << n;
    freeobject(x);
  }
}

/* A scheduler on a simulated clock with every bundle installed. */
class PluginTest : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(load_all());
  }
};

}  // namespace plugtest

#endif
