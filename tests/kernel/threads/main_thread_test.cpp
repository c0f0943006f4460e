/* The main-thread check: which thread counts as main before and after
   start-up names one, and an entry point called from another thread
   ending the process with its name. */
#include <gtest/gtest.h>

#include <thread>

#include "kernel/threads/main_thread.h"
#include "zek/zek.h"
#include "zek/zek_jdrag.h"

namespace {

long ismain_on_new_thread() {
  long answer = -1;
  std::thread t([&] { answer = zek_thread_ismain(); });
  t.join();
  return answer;
}

TEST(MainThread, FirstThreadUntilStartupNamesOne) {
  EXPECT_EQ(zek_thread_ismain(), 1);
  EXPECT_EQ(ismain_on_new_thread(), 0);
}

TEST(MainThreadDeathTest, EntryPointOffTheMainThreadAbortsNamingItself) {
#ifndef ZEK_THREAD_CHECKS
  GTEST_SKIP() << "the check is compiled out in this build";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  zek_kernel_init();
  t_object *d = jdrag_new();
  ASSERT_NE(d, nullptr);
  object_free(d);
  EXPECT_DEATH(
      {
        std::thread t([] { jdrag_new(); });
        t.join();
      },
      "jdrag_new: called off the main thread");
#endif
}

TEST(MainThread, StartupNamesTheThreadThatRanIt) {
  std::thread t([] { systhread_init(); });
  t.join();
  EXPECT_EQ(zek_thread_ismain(), 0);
  systhread_init();
  EXPECT_EQ(zek_thread_ismain(), 1);
}

}  // namespace
