/* Mutexes: made and freed in numbers, of the kind asked for, and made and
   freed by several threads at once. */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "kernel/threads/systhread.h"
#include "tests/support/console_capture.h"

TEST(SysthreadMutex, MutexesMadeAgainAfterOthersAreFreedAndEveryKindBehaves) {
  zek_kernel_init();
  std::vector<t_systhread_mutex> made(600);
  std::set<t_systhread_mutex> distinct;
  for (auto &m : made) {
    ASSERT_EQ(systhread_mutex_new(&m, 0), 0);
    distinct.insert(m);
  }
  EXPECT_EQ(distinct.size(), made.size());
  for (size_t i = 0; i < made.size(); i += 2) systhread_mutex_free(made[i]);
  for (size_t i = 0; i < made.size(); i += 2) ASSERT_EQ(systhread_mutex_new(&made[i], 0), 0);
  std::set<t_systhread_mutex> live(made.begin(), made.end());
  EXPECT_EQ(live.size(), made.size());
  for (t_systhread_mutex m : made) {
    ASSERT_EQ(systhread_mutex_trylock(m), 0);
    EXPECT_NE(systhread_mutex_trylock(m), 0) << "a plain mutex is not taken twice";
    systhread_mutex_unlock(m);
    systhread_mutex_free(m);
  }
  /* the holder takes a recursive mutex again; an error-checking one refuses it */
  for (long flags : {(long)SYSTHREAD_MUTEX_RECURSIVE, (long)SYSTHREAD_MUTEX_ERRORCHECK}) {
    t_systhread_mutex m = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, flags), 0);
    EXPECT_EQ(systhread_mutex_lock(m), 0);
    bool again = systhread_mutex_lock(m) == 0;
    EXPECT_EQ(again, flags == SYSTHREAD_MUTEX_RECURSIVE) << "flags " << flags;
    if (again) systhread_mutex_unlock(m);
    systhread_mutex_unlock(m);
    systhread_mutex_free(m);
  }
  EXPECT_EQ(systhread_mutex_new(nullptr, 0), -1);
}

TEST(SysthreadMutex, ThreadsMakeLockAndFreeMutexesAtOnce) {
  zek_kernel_init();
  t_systhread_mutex shared = nullptr;
  ASSERT_EQ(systhread_mutex_new(&shared, 0), 0);
  long total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&] {
      std::vector<t_systhread_mutex> mine;
      for (int i = 0; i < 2000; i++) {
        t_systhread_mutex m = nullptr;
        if (systhread_mutex_new(&m, 0) == 0) mine.push_back(m);
        if (i % 3 == 0 && !mine.empty()) {
          systhread_mutex_lock(mine.back());
          systhread_mutex_unlock(mine.back());
          systhread_mutex_free(mine.back());
          mine.pop_back();
        }
        systhread_mutex_lock(shared);
        total++;
        systhread_mutex_unlock(shared);
      }
      for (t_systhread_mutex m : mine) systhread_mutex_free(m);
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(total, 4 * 2000);
  systhread_mutex_free(shared);
}

/* A queue handed between threads through one mutex and two conditions:
   every item arrives once, and a broadcast wakes every waiter. */
TEST(SysthreadMutex, ConditionsHandItemsOverWithoutLosingAWake) {
  t_systhread_mutex m = nullptr;
  t_systhread_cond notempty = nullptr, done = nullptr;
  ASSERT_EQ(systhread_mutex_new(&m, 0), 0);
  ASSERT_EQ(systhread_cond_new(&notempty, 0), 0);
  ASSERT_EQ(systhread_cond_new(&done, 0), 0);
  std::vector<int> queue; /* guarded by m */
  long taken = 0, sum = 0;
  int finished = 0;
  bool closing = false;
  std::vector<std::thread> consumers;
  for (int i = 0; i < 3; i++)
    consumers.emplace_back([&] {
      systhread_mutex_lock(m);
      for (;;) {
        while (queue.empty() && !closing) systhread_cond_wait(notempty, m);
        if (queue.empty()) break;
        sum += queue.back();
        queue.pop_back();
        taken++;
      }
      finished++;
      systhread_cond_signal(done);
      systhread_mutex_unlock(m);
    });
  for (int k = 1; k <= 3000; k++) {
    systhread_mutex_lock(m);
    queue.push_back(k);
    systhread_cond_signal(notempty);
    systhread_mutex_unlock(m);
  }
  systhread_mutex_lock(m);
  closing = true;
  systhread_cond_broadcast(notempty);
  while (finished < 3) systhread_cond_wait(done, m);
  systhread_mutex_unlock(m);
  for (auto &t : consumers) t.join();
  EXPECT_EQ(taken, 3000);
  EXPECT_EQ(sum, 3000L * 3001 / 2);
  EXPECT_EQ(systhread_mutex_trylock(m), 0);
  EXPECT_NE(systhread_mutex_trylock(m), 0) << "a plain mutex is not recursive";
  systhread_mutex_unlock(m);
  systhread_cond_free(notempty);
  systhread_cond_free(done);
  systhread_mutex_free(m);
}
