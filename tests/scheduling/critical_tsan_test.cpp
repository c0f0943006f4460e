#include <gtest/gtest.h>
#include <thread>
#include "zek/zek.h"

TEST(Critical, GlobalRegionIsRecursiveAndExcludesOtherThreads) {
  zek_kernel_init();
  critical_enter(nullptr);
  critical_enter((t_critical)(intptr_t)-1);
  long other = 0;
  std::thread t([&] { other = critical_tryenter(nullptr); });
  t.join();
  EXPECT_NE(other, 0) << "a second thread must find the region busy";
  critical_exit(nullptr);
  critical_exit(nullptr);
  std::thread t2([&] {
    other = critical_tryenter(nullptr);
    if (other == 0) critical_exit(nullptr);
  });
  t2.join();
  EXPECT_EQ(other, 0);
}
