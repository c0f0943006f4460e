/* Two threads hammering the same pool: every execution either runs all of
   its workers exactly once or is refused whole; none share slots. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "zek/zek.h"

namespace {
struct Counts {
  std::atomic<long> runs[4] = {};
};
void *count_worker(t_sysparallel_worker *w) {
  ((Counts *)w->data)->runs[w->id].fetch_add(1, std::memory_order_relaxed);
  return nullptr;
}
}  // namespace

TEST(SysParallelStress, TwoThreadsHundredThousandExecutes) {
  zek_kernel_init();
  Counts ca, cb;
  t_sysparallel_task *a = sysparallel_task_new(&ca, (method)(void *)count_worker, 3);
  if (!a) GTEST_SKIP() << "object model not in this build";
  t_sysparallel_task *b = sysparallel_task_new(&cb, (method)(void *)count_worker, 3);
  constexpr long kEach = 50000;
  std::atomic<long> done_a{0}, done_b{0};
  auto run = [](t_sysparallel_task *x, std::atomic<long> *done) {
    for (long i = 0; i < kEach; i++)
      if (sysparallel_task_execute(x) == 0) done->fetch_add(1);
  };
  std::thread ta(run, a, &done_a), tb(run, b, &done_b);
  ta.join();
  tb.join();
  EXPECT_GT(done_a + done_b, 0);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ca.runs[i], done_a) << "worker " << i;
    EXPECT_EQ(cb.runs[i], done_b) << "worker " << i;
  }
  object_free(a);
  object_free(b);
}
