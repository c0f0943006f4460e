/* Plug-in tests: the control bundles installed once per test program from
   the build's plug-in folder (the extra class names entered first, as the
   start-up "init" file enters them), boxes made by name through the
   new-object creator, and a simulated clock. */
#ifndef ZEK_TESTS_PLUGINS_PLUGIN_FIXTURE_H
#define ZEK_TESTS_PLUGINS_PLUGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "kernel/classic.h"
#include "tests/builtins/box_fixture.h"
#include "tests/scheduling/sched_fixture.h"
#include "zek/zek.h"

namespace plugtest {

inline const char *const kBundles[] = {"metro", "lsx", "tempogate", "scale",
                                       "round", "bootmsg", "prepend"};

/* The extra names of the bundles, as the shipped init file gives them. */
inline void enter_extra_names() {
  static const char *const kNames[][2] = {{"qmetro", "metro"}, {"clocker", "metro"}, {"qlim", "tempogate"}};
  for (const auto &n : kNames) nametab_add(gensym(n[0]), gensym(n[1]), gensym(""));
}

/* Installs one bundle once; 0 on success. */
inline long load(const char *name) {
  zek_kernel_init();
  static bool named = (enter_extra_names(), true);
  (void)named;
  if (class_getifloaded(gensym("box"), gensym(name))) return 0;
  std::string file = std::string(name) + ".qzo";
  return install_bundle(ZEK_PLUGIN_DIR, file.c_str(), 0, gensym(name));
}

inline void load_all() {
  for (const char *n : kBundles) ASSERT_EQ(load(n), 0) << n;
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
