/* The main-thread queue, deferred and scheduled calls, spawned tasks, the
   system queue, and what freeing an owner leaves behind. */
#include <string>
#include <thread>
#include <vector>

#include "tests/scheduling/sched_fixture.h"
#include "tests/support/atom_values.h"
#include "tests/support/console_capture.h"

namespace {
// Tests queue calls that append to this log, run the queue by hand with sched_dequeue or a whole
// tick, then compare the log to see what ran and in which order. log_arg serves bare queue
// elements and log_defer the deferred and scheduled calls. Spawned steps are also tracked in
// g_spawn, and the system queue test counts in a local. Time moves only when a test moves it, so
// the results don't depend on the speed of the machine.
std::vector<std::string> g_log;

void log_arg(void *arg) { g_log.push_back((const char *)arg); }

void log_defer(t_object *, t_symbol *s, short argc, t_atom *argv) {
  // A null symbol is logged as "-". The atoms are read as longs without a look at their type, so
  // callers pass long atoms only; gensym("now") with lng(1) gives "now 1".
  std::string line = s ? s->s_name : "-";
  for (short i = 0; i < argc; i++) line += " " + std::to_string(argv[i].a_w.w_long);
  g_log.push_back(line);
}


class Queue : public SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    g_log.clear();
  }
};

TEST_F(Queue, SetTwiceRunsOnceAndFrontReordersTheTail) {
  t_qelem *a = qelem_new((void *)"a", as_method(log_arg));
  t_qelem *b = qelem_new((void *)"b", as_method(log_arg));
  qelem_set(a);
  qelem_set(a);
  qelem_set(b);
  qelem_front(b); /* the tail moves to the head; a becomes the tail */
  sched_dequeue();
  EXPECT_EQ(g_log, (std::vector<std::string>{"b", "a"}));
  qelem_set(a);
  qelem_set(b);
  // The first pass logged two entries. With a taken out again only b runs in this pass, which
  // makes three.
  qelem_unset(a);
  sched_dequeue();
  EXPECT_EQ(g_log.back(), "b");
  EXPECT_EQ(g_log.size(), 3u);
  qelem_free(a);
  qelem_free(b);
}

TEST_F(Queue, ThrottleLimitsOneServiceAndOutOfRangeValuesAreClamped) {
  std::vector<t_qelem *> q;
  static const char *names[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  for (int i = 0; i < 12; i++) {
    q.push_back(qelem_new((void *)names[i], as_method(log_arg)));
    qelem_set(q.back());
  }
  // Twelve elements are pending and one pass runs ten of them, so the other two wait for the
  // second pass.
  sched_dequeue();
  EXPECT_EQ(g_log.size(), 10u);
  sched_dequeue();
  EXPECT_EQ(g_log.size(), 12u);

  struct Case {
    long set, kept;
  };
  for (Case c : {Case{0, 0}, Case{65536, 32767}, Case{-70000, -32768}, Case{3, 3}}) {
    long old;
    sched_setqueuethrottle(c.set, nullptr);
    // This call is made for the value it hands back: the count the call before it really stored.
    // 65536 comes back as 32767 and -70000 as -32768, the limits of a 16-bit signed number.
    sched_setqueuethrottle(-1, &old);
    EXPECT_EQ(old, c.kept) << c.set;
  }
  /* 65536 would read as a count of 0 and stop the queue for good */
  sched_setqueuethrottle(65536, nullptr);
  qelem_set(q[0]);
  sched_dequeue();
  EXPECT_EQ(g_log.size(), 13u);
  // A count of 0 stays 0 and holds the queue: q[1] is set but the log stays at 13. It is still
  // pending when it is freed below.
  sched_setqueuethrottle(0, nullptr);
  qelem_set(q[1]);
  sched_dequeue();
  EXPECT_EQ(g_log.size(), 13u);
  for (t_qelem *e : q) qelem_free(e);
}

void requeue_self(void *arg) {
  g_log.push_back("self");
  // The argument is the address of the variable holding the element, since the element's own
  // pointer isn't known until qelem_new has returned.
  qelem_set((t_qelem *)*(t_qelem **)arg);
}

TEST_F(Queue, ElementThatSetsItselfAgainRunsOncePerTick) {
  t_qelem *self = nullptr;
  self = qelem_new(&self, as_method(requeue_self));
  qelem_set(self);
  // The set made inside the call must wait for the next pass. If it joined the running pass, these
  // two passes would log more than two entries.
  sched_dequeue();
  sched_dequeue();
  EXPECT_EQ(g_log.size(), 2u);
  qelem_free(self);
}

TEST_F(Queue, DeferRunsAtOnceOnTheMainThreadAndAheadFromOthers) {
  t_atom a = lng(1);
  // The log is checked before any sched_dequeue, so this call must have run inside defer itself.
  EXPECT_EQ(defer(nullptr, as_method(log_defer), gensym("now"), 1, &a), nullptr);
  ASSERT_EQ(g_log, (std::vector<std::string>{"now 1"}));
  g_log.clear();

  // The queue starts as "low". The thread then puts "other 1" and "other 2" at the head in turn
  // and "medium" at the tail, which gives other 2, other 1, low, medium.
  defer_low(nullptr, as_method(log_defer), gensym("low"), 0, nullptr);
  std::thread t([] {
    /* heads each: several such calls run newest first */
    t_atom x = lng(1), y = lng(2);
    defer(nullptr, as_method(log_defer), gensym("other"), 1, &x);
    defer(nullptr, as_method(log_defer), gensym("other"), 1, &y);
    defer_medium(nullptr, as_method(log_defer), gensym("medium"), 0, nullptr);
  });
  t.join();
  // Nothing may run on the calling thread; the calls wait until the main thread runs the queue.
  EXPECT_TRUE(g_log.empty());
  sched_dequeue();
  EXPECT_EQ(g_log, (std::vector<std::string>{"other 2", "other 1", "low", "medium"}));
}

TEST_F(Queue, DeferredAtomsAreCopied) {
  t_atom av[2] = {lng(5), lng(6)};
  defer_low(nullptr, as_method(log_defer), gensym("copy"), 2, av);
  // Changing the caller's array after the call must not reach the queued one, which still logs 5.
  av[0] = lng(99);
  sched_dequeue();
  EXPECT_EQ(g_log, (std::vector<std::string>{"copy 5 6"}));
}

TEST_F(Queue, FreeingTheOwnerDropsEveryPendingCallOfIt) {
  FakeOwner gone, stays;
  t_qelem *q = qelem_new((void *)"q", as_method(log_arg));
  // The element was made with no owner, so this link is what lets the purge find it.
  qelem_setowner(q, gone.ob);
  qelem_set(q);
  defer_low(gone.ob, as_method(log_defer), gensym("low"), 0, nullptr);
  defer_low(stays.ob, as_method(log_defer), gensym("kept"), 0, nullptr);
  // On the main thread defer would run at once and leave nothing pending, so these two come from
  // another thread. The join makes sure both are queued before the owner is freed.
  std::thread([&] {
    defer(gone.ob, as_method(log_defer), gensym("front"), 0, nullptr);
    defer_front(gone.ob, as_method(log_defer), gensym("idlepriority"), 0, nullptr);
  }).join();
  defer_sys_low(gone.ob, as_method(log_defer), gensym("sys"), 0, nullptr);
  schedule_delay(gone.ob, as_method(log_defer), 5, gensym("sched"), 0, nullptr);
  schedule_defer(gone.ob, as_method(log_defer), 5, gensym("scheddefer"), 0, nullptr);

  gone.free_now();

  // The clock moves far enough for the system queue to be due, and both ticks lie past the 5 ms
  // delays. A tick runs the queue before the poll, so a call that the first poll queued would show
  // up only in the second tick.
  timesource_advance(100);
  tick_at(50);
  tick_at(60);
  EXPECT_EQ(g_log, (std::vector<std::string>{"kept"}));
  // The purge drops the pending call but not the element, which the test still has to free.
  qelem_free(q);
}

TEST_F(Queue, IdlePriorityCallSurvivesItsClassPurge) {
  FakeOwner gone, sibling; /* same class */
  std::thread([&] {
    defer_front(sibling.ob, as_method(log_defer), gensym("idlepriority"), 0, nullptr);
  }).join();
  defer_low(gone.ob, as_method(log_defer), gensym("low"), 0, nullptr);
  // The purge must match the object and not its class: the call of gone is dropped while the one
  // of sibling stays queued.
  gone.free_now();
  sched_dequeue();
  EXPECT_EQ(g_log, (std::vector<std::string>{"idlepriority"}));
}

TEST_F(Queue, ScheduleInThePastRunsAtTheNextPoll) {
  FakeOwner owner;
  tick_at(80);
  // 50 is an absolute time, already 30 ms behind the timer. The call is still accepted and runs in
  // the next poll, though the time hasn't moved.
  void *rec = schedule(owner.ob, as_method(log_defer), 50, gensym("late"), 0, nullptr);
  EXPECT_NE(rec, nullptr);
  tick_at(80);
  EXPECT_EQ(g_log, (std::vector<std::string>{"late"}));
  // Counted from 80 this is due at 82.5, so the tick at 82 must leave it alone. A delay cut to
  // whole milliseconds would fire there.
  schedule_fdelay(owner.ob, as_method(log_defer), 2.5, gensym("frac"), 0, nullptr);
  tick_at(82);
  EXPECT_EQ(g_log.size(), 1u);
  tick_at(82.5);
  EXPECT_EQ(g_log.back(), "frac");
}

struct SpawnRun {
  std::vector<double> at;
  int freed = 0;
};
SpawnRun g_spawn;

long spawn_steps(t_object *, t_symbol *, short, t_atom *) {
  // One result for each expected run: 10 asks for a run 10 ms later, 0 for one in the next queue
  // pass, and -1 ends the task.
  static const long results[] = {10, 0, -1};
  // A run outside the queue is recorded as -1, which fails the time checks in the test.
  g_spawn.at.push_back(sched_isinqueue() ? systimer_gettime() : -1);
  return results[g_spawn.at.size() - 1];
}
void spawn_freed(void *, t_symbol *, short, t_atom *) { g_spawn.freed++; }

TEST_F(Queue, SpawnedTaskRepeatsAsItsResultAsksThenIsFreedOnce) {
  g_spawn = SpawnRun{};
  spawn_new(nullptr, as_method(spawn_steps), as_method(spawn_freed), nullptr, 0, nullptr, 0);
  // The last run is expected at 12. The ticks go on to 30 so that a fourth run or a second free
  // would be noticed.
  for (double t = 0; t <= 30; t += 1) {
    timesource_simulate(t);
    tick_at(t);
  }
  ASSERT_EQ(g_spawn.at.size(), 3u);
  EXPECT_EQ(g_spawn.at[0], 0);
  /* the clock fires in the poll at 10 and re-queues for the next tick */
  EXPECT_EQ(g_spawn.at[1], 11);
  EXPECT_EQ(g_spawn.at[2], 12); /* the following queue pass */
  EXPECT_EQ(g_spawn.freed, 1);
  void *killed = spawn_new(nullptr, as_method(spawn_steps), as_method(spawn_freed), nullptr, 0, nullptr, 1);
  // Killed before its first pass, the task never runs its function, but its free function is still
  // called, which brings freed to 2.
  spawn_kill(killed);
  spawn_kill(nullptr);
  sched_dequeue();
  EXPECT_EQ(g_spawn.at.size(), 3u);
  EXPECT_EQ(g_spawn.freed, 2);
}

void sys_count(void *arg, t_sysqelem *) { ++*(int *)arg; }

TEST_F(Queue, SystemQueueDrainsOncePerIntervalAndAtMostTheThrottle) {
  int ran = 0;
  std::vector<t_sysqelem *> els;
  for (int i = 0; i < 1500; i++) {
    els.push_back(sysqelem_new(&ran, as_method(sys_count), 0, 0));
    sysqelem_set(els.back());
    // Setting an element twice queues it once. Were it queued twice, 3000 entries would be pending
    // and the last pass would bring the count to 2000 instead of 1500.
    sysqelem_set(els.back());
  }
  timesource_simulate(40);
  sysqelem_dequeue();
  EXPECT_EQ(ran, 1000);
  timesource_simulate(50); /* 10 ms later: too soon */
  sysqelem_dequeue();
  EXPECT_EQ(ran, 1000);
  // This is 34 ms after the pass that ran at 40, long enough for the remaining 500.
  timesource_simulate(74);
  sysqelem_dequeue();
  EXPECT_EQ(ran, 1500);
  for (t_sysqelem *e : els) schedobj_free(e);
}

TEST_F(Queue, SuspendAndResumePostWhenDebuggingAndDefer) {
  ConsoleCapture cap;
  // The two messages are expected with this flag on. It is global, so it is cleared before the
  // check, and resume follows suspend so the scheduler isn't left stopped.
  g_zek_debug = 1;
  sched_suspend();
  sched_resume();
  g_zek_debug = 0;
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"sched_suspend", "sched_resume"}));
}

/* An owner freed by its own task; its successor may take the same block. */
FakeOwner *g_successor;
long spawn_frees_owner(t_object *owner, t_symbol *, short, t_atom *) {
  g_log.push_back("ran");
  object_free(owner);
  // The new owner has the same class and size, so it may get the address just freed. A check that
  // only compares addresses would then take the dead owner for a live one.
  if (!g_successor) g_successor = new FakeOwner;
  return 0; /* asks to run again */
}

TEST_F(Queue, SpawnedTaskWhoseFunctionFreesItsOwnerEndsThere) {
  FakeOwner owner;
  spawn_new(owner.ob, as_method(spawn_frees_owner), nullptr, nullptr, 0, nullptr, 0);
  // Cleared so that the destructor of FakeOwner doesn't free the object a second time.
  owner.ob = nullptr; /* freed by the task */
  sched_dequeue();
  // The result 0 asked for another run, so a task that outlived its owner would log "ran" again
  // here.
  sched_dequeue();
  EXPECT_EQ(g_log, (std::vector<std::string>{"ran"}));
  delete g_successor;
  g_successor = nullptr;
}
}  // namespace
