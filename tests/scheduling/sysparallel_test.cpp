/* Parallel tasks: worker counts, who runs where, a busy pool refusing a
   second execution, benchmark times and a task's own pool. */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {
// Workers of a parallel task count their runs in this shared record, and the tests compare the
// counts after each execution has returned. The counters are atomic because workers may run on
// several threads at once. Each worker finds its slot by its id, and the stored thread id shows
// how much of the work was done by the thread that called execute. Other tests hold a pool busy,
// read benchmark times or give a task a pool of its own.
struct Record {
  std::atomic<int> runs[SYSPARALLEL_MAXWORKERS] = {};
  std::atomic<int> total{0};
  std::thread::id caller;
  std::atomic<int> on_caller{0};
};

void *count_worker(t_sysparallel_worker *w) {
  Record *r = (Record *)w->data;
  r->runs[w->id]++;
  r->total++;
  if (std::this_thread::get_id() == r->caller) r->on_caller++;
  return nullptr;
}

t_sysparallel_task *new_task(void *data, void *(*fn)(t_sysparallel_worker *), long count) {
  return sysparallel_task_new(data, (method)(void *)fn, count);
}

class SysParallel : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    // The probe is never executed. It only shows whether tasks can be created, and the tests are
    // skipped if they can't.
    t_sysparallel_task *probe = new_task(nullptr, count_worker, 1);
    if (!probe) GTEST_SKIP() << "object model not in this build";
    object_free(probe);
  }
};
}  // namespace

TEST_F(SysParallel, WorkerCountsAndIds) {
  long procs = sysparallel_processorcount();
  EXPECT_GE(procs, 1);
  struct Case {
    long asked, made;
  };
  // Zero or less asks for one worker per processor, and every count is capped at 64. With 8
  // processors 0 and -3 both make 8 workers, and 100 makes 64.
  const Case cases[] = {{0, procs < 64 ? procs : 64}, {-3, procs < 64 ? procs : 64}, {3, 3},
                        {64, 64}, {100, 64}};
  for (const Case &c : cases) {
    Record r;
    r.caller = std::this_thread::get_id();
    t_sysparallel_task *x = new_task(&r, count_worker, c.asked);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->count, c.made) << c.asked;
    for (long i = 0; i < c.made; i++) {
      ASSERT_NE(x->workers[i], nullptr);
      EXPECT_EQ(x->workers[i]->id, i);
      EXPECT_EQ(x->workers[i]->task, x);
    }
    // The same task is executed again without being rebuilt, and each worker must run once per
    // round. Three workers give a total of 9, of which 3 are on the caller.
    for (int round = 0; round < 3; round++) ASSERT_EQ(sysparallel_task_execute(x), 0);
    for (long i = 0; i < c.made; i++) EXPECT_EQ(r.runs[i], 3) << "worker " << i;
    EXPECT_EQ(r.total, 3 * c.made);
    EXPECT_EQ(r.on_caller, 3); /* the last worker is the caller's share */
    object_free(x);
  }
  // Without a function there is nothing to run, so no task is made.
  EXPECT_EQ(sysparallel_task_new(nullptr, nullptr, 2), nullptr);
  EXPECT_EQ(sysparallel_worker_new(nullptr, nullptr, nullptr), nullptr);
}

TEST_F(SysParallel, DataAndFunctionReachEveryWorker) {
  Record a, b;
  t_sysparallel_task *x = new_task(&a, count_worker, 4);
  // The new pointer must reach workers that already exist, so the next execution counts only in b
  // and leaves a at 0.
  sysparallel_task_data(x, &b);
  for (long i = 0; i < 4; i++) EXPECT_EQ(x->workers[i]->data, &b);
  EXPECT_EQ(sysparallel_task_execute(x), 0);
  EXPECT_EQ(a.total, 0);
  EXPECT_EQ(b.total, 4);
  // The same two calls sent as messages; the data goes back to a, whose total rises from 0 to 4.
  object_method(x, gensym("data"), &a);
  EXPECT_EQ(object_method(x, gensym("execute")), nullptr); /* 0: done */
  EXPECT_EQ(a.total, 4);
  EXPECT_EQ(sysparallel_task_cancel(x), 0);
  EXPECT_EQ(x->cancel, 1);
  object_free(x);
}

namespace {
/* Worker 0 holds the pool until released; the rest just count. */
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  // Both flags are read and written under m. The waits test them, so a notification sent before
  // the other side starts to wait isn't lost.
  bool entered = false, open = false;
};
void *gated_worker(t_sysparallel_worker *w) {
  Gate *g = (Gate *)w->data;
  // The last worker runs on the caller, so with two workers this one runs on a pool thread and
  // keeps that pool occupied.
  if (w->id == 0) {
    std::unique_lock<std::mutex> lock(g->m);
    g->entered = true;
    g->cv.notify_all();
    g->cv.wait(lock, [g] { return g->open; });
  }
  return nullptr;
}
}  // namespace

TEST_F(SysParallel, BusyPoolRefusesAndOtherPoolsStillRun) {
  Gate gate;
  Record r;
  t_sysparallel_task *holder = new_task(&gate, gated_worker, 2);
  t_sysparallel_task *low = new_task(&r, count_worker, 2);
  t_sysparallel_task *medium = new_task(&r, count_worker, 2);
  medium->priority = SYSPARALLEL_PRIORITY_MEDIUM;
  // Execute doesn't return while worker 0 is held, so it needs a thread of its own; on this one
  // the gate would never be opened.
  std::thread t([&] { EXPECT_EQ(sysparallel_task_execute(holder), 0); });
  {
    std::unique_lock<std::mutex> lock(gate.m);
    // Without this wait low could start before holder has taken the pool, and would then not be
    // refused.
    gate.cv.wait(lock, [&] { return gate.entered; });
  }
  // low has the same priority as holder and so shares its pool. A refused execution runs none of
  // its workers.
  EXPECT_EQ(sysparallel_task_execute(low), -1);
  EXPECT_EQ(r.total, 0); /* nothing queued */
  // medium uses a different pool and completes while the first is still held.
  EXPECT_EQ(sysparallel_task_execute(medium), 0);
  EXPECT_EQ(r.total, 2);
  {
    std::lock_guard<std::mutex> lock(gate.m);
    gate.open = true;
  }
  gate.cv.notify_all();
  // Once the holder's execute has returned the pool is free again, so low is tried only after the
  // join.
  t.join();
  EXPECT_EQ(sysparallel_task_execute(low), 0);
  EXPECT_EQ(r.total, 4);
  object_free(holder);
  object_free(low);
  object_free(medium);
}

TEST_F(SysParallel, BenchmarkTimesAndPrint) {
  Record r;
  t_sysparallel_task *x = new_task(&r, count_worker, 2);
  ASSERT_EQ(sysparallel_task_execute(x), 0);
  // Times are taken only when benchmark is set, so they are still 0 after a plain execution.
  EXPECT_EQ(x->begintime, 0);
  EXPECT_EQ(x->endtime, 0);
  ConsoleCapture cap;
  sysparallel_task_benchprint(x);
  std::vector<std::string> t = cap.texts();
  // Seven lines: a title, the two counts, the total time, one line for each of the two workers,
  // and the average.
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0], "SYSPARALLEL BENCH");
  EXPECT_EQ(t[1], "PROCESSOR COUNT: " + std::to_string(sysparallel_processorcount()));
  EXPECT_EQ(t[2], "WORKER COUNT: 2");
  EXPECT_EQ(t[3], "TOTAL TASK TIME:  0.000000");
  EXPECT_EQ(t[4], "WORKER[0] TIME:  0.000000");
  EXPECT_EQ(t[6], "AVERAGE WORKER TIME: 0.000000");

  x->benchmark = 1;
  ASSERT_EQ(sysparallel_task_execute(x), 0);
  // Equal times are allowed, since the work may be shorter than the clock can resolve.
  EXPECT_GE(x->endtime, x->begintime);
  EXPECT_GE(x->workers[1]->endtime, x->workers[1]->begintime);
  object_free(x);
}

TEST_F(SysParallel, HighPriorityPoolRuns) {
  Record r;
  t_sysparallel_task *x = new_task(&r, count_worker, 3);
  x->priority = (char)SYSPARALLEL_PRIORITY_HIGH;
  ConsoleCapture cap;
  EXPECT_EQ(sysparallel_task_execute(x), 0);
  EXPECT_EQ(r.total, 3);
  // A pool thread's setup may post to the console; no posted line may be of kind 1.
  for (const PostedLine &l : cap.lines()) EXPECT_NE(l.kind, 1) << l.text;
  object_free(x);
}

TEST_F(SysParallel, OwnPoolIsJoinedWhenTheTaskIsFreed) {
  Record r;
  t_sysparallel_task *x = new_task(&r, count_worker, 4);
  x->priority = (char)SYSPARALLEL_PRIORITY_TASK_LOCAL;
  ASSERT_EQ(sysparallel_task_execute(x), 0);
  // The second execution runs on the same task, so four workers times two gives 8.
  ASSERT_EQ(sysparallel_task_execute(x), 0);
  EXPECT_EQ(r.total, 8);
  ASSERT_NE(x->ownpool, nullptr);
  // Capturing starts right before the free, so the text searched for can only have been printed
  // while the task was being freed.
  testing::internal::CaptureStdout();
  object_free(x);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("sysparallel_thread_pool_free_resources(leaving): pool="), std::string::npos)
      << out;
}
