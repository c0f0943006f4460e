/* A thread's stack extent: the system's own answer, learnt once per
   thread and holding the caller's frames. */
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <thread>

#include "kernel/threads/systhread.h"

namespace {

struct Extent {
  void *base = nullptr;
  size_t size = 0;
};

Extent from_system() {
  Extent e;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &e.base, &e.size);
    pthread_attr_destroy(&attr);
  }
  return e;
}

void expect_own_stack(const char *who) {
  Extent mine, again;
  systhread_stackextent(&mine.base, &mine.size);
  systhread_stackextent(&again.base, &again.size);
  Extent sys = from_system();
  EXPECT_EQ(mine.base, sys.base) << who;
  EXPECT_EQ(mine.size, sys.size) << who;
  EXPECT_EQ(again.base, mine.base) << who;
  EXPECT_EQ(again.size, mine.size) << who;
  volatile char here = 0;
  uintptr_t at = (uintptr_t)&here;
  EXPECT_GT(at, (uintptr_t)mine.base) << who;
  EXPECT_LT(at, (uintptr_t)mine.base + mine.size) << who;
  size_t only = 0;
  systhread_stackextent(nullptr, &only);
  EXPECT_EQ(only, mine.size) << who;
}

}  // namespace

TEST(SysthreadStack, EachThreadLearnsItsOwnStackAsTheSystemGivesIt) {
  expect_own_stack("main thread");
  Extent main_extent;
  systhread_stackextent(&main_extent.base, &main_extent.size);
  Extent other;
  std::thread t([&] {
    expect_own_stack("second thread");
    systhread_stackextent(&other.base, &other.size);
  });
  t.join();
  EXPECT_NE(other.base, main_extent.base) << "a thread never gets another's cached answer";
}
