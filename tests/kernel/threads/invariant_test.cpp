/* Invariants asserted where they are stated: a call that breaks one ends
   the process naming the function and the condition (sanitizer builds),
   and the same call made as the comment says passes. */
#include <gtest/gtest.h>

#include "kernel/memory/critical_region.h"
#include "kernel/objects/obex_private.h"
#include "kernel/threads/invariant.h"
#include "scheduling/sched_internal.h"
#include "zek/zek.h"

namespace {

TEST(InvariantDeathTest, AListOrIndexChangedOutsideItsRegionAbortsNamingTheCheck) {
#ifndef ZEK_THREAD_CHECKS
  GTEST_SKIP() << "the checks are compiled out in this build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  zek_kernel_init();
  int client = 0;
  critical_enter(nullptr);
  zek::registry_forget_client(&client);
  critical_exit(nullptr);
  EXPECT_DEATH(zek::registry_forget_client(&client),
               "registry_forget_client: zek::critical_held\\(zek::critical_region_of\\(nullptr\\)\\) does not hold");

  critical_enter(g_critical_clock);
  EXPECT_EQ(clock_pophead(&g_sched_clocks), nullptr);
  critical_exit(g_critical_clock);
  EXPECT_DEATH(clock_pophead(&g_sched_clocks), "clock_pophead: list_guarded\\(head\\) does not hold");
  /* another list (a scheduler's own) is its owner's to guard */
  t_clock *mine = nullptr;
  EXPECT_EQ(clock_pophead(&mine), nullptr);
#endif
}

}  // namespace
