/*
 * Exercises critical regions, mutexes, conditions, thread slots, keys and priorities with real
 * threads. Shared counters are plain variables, so the lock under test is their only protection
 * and a failure of it shows as a lost count or a data race. Threads report through captured
 * locals, which the main thread reads after a join or after an atomic tells it to. Tests that use
 * regions or thread slots initialise the kernel first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "kernel/threads/systhread.h"
#include "tests/support/console_capture.h"

TEST(Critical, GlobalRegionIsRecursiveAndExcludesOtherThreads) {
  zek_kernel_init();
  critical_enter(nullptr);
  // Null and -1 both name the global region, so this is a second level of the same hold.
  critical_enter((t_critical)(intptr_t)-1);
  EXPECT_EQ(critical_tryenter(nullptr), 0) << "the holder may enter again";
  critical_exit(nullptr);
  long other = 0;
  // The probe needs a thread of its own, because a try by the holder succeeds. At this point the
  // region is held two levels deep.
  std::thread t([&] { other = critical_tryenter(nullptr); });
  t.join();
  EXPECT_NE(other, 0) << "a second thread must find the region busy";
  critical_exit(nullptr);
  critical_exit(nullptr);
  std::thread t2([&] {
    other = critical_tryenter(g_critical_timer);
    // A try that returns 0 has entered the region, so it must be matched by an exit.
    if (other == 0) critical_exit(g_critical_timer);
  });
  t2.join();
  EXPECT_EQ(other, 0);
}

TEST(Critical, RegionsGuardSharedCounters) {
  zek_kernel_init();
  t_critical r = nullptr;
  critical_new(&r);
  ASSERT_NE(r, nullptr);
  long counter = 0; /* guarded by r */
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; i++)
    threads.emplace_back([&] {
      for (int k = 0; k < 2000; k++) {
        critical_enter(r);
        // Entering twice checks that the inner exit does not open the region to the others while
        // the outer level is still held.
        critical_enter(r);
        counter++;
        critical_exit(r);
        critical_exit(r);
      }
    });
  for (auto &t : threads) t.join();
  // Four threads add 2000 each.
  EXPECT_EQ(counter, 8000);
  critical_free(r);
  // A null result pointer must be accepted and do nothing visible.
  critical_new(nullptr);
}

/* A thread that finds the region held sleeps until the holder has left it
   all the way; an exit by a thread that does not hold it frees nothing. */
TEST(Critical, AWaiterSleepsUntilTheHolderLeavesAndOnlyTheHolderCanLeave) {
  zek_kernel_init();
  t_critical r = nullptr;
  critical_new(&r);
  ASSERT_NE(r, nullptr);
  critical_enter(r);
  critical_enter(r);
  // This thread never entered the region, so its exit must leave both levels of the main thread's
  // hold in place.
  std::thread stranger([&] { critical_exit(r); });
  stranger.join();
  long busy = 0;
  std::thread probe([&] { busy = critical_tryenter(r); });
  probe.join();
  EXPECT_NE(busy, 0) << "a stranger's exit must not free the region";

  std::atomic<bool> inside{false};
  std::atomic<bool> waiting{false};
  std::thread waiter([&] {
    // Set before the attempt to enter, so it only tells that the thread has got this far. The
    // yields in the main thread then give it time to block, but the checks hold either way, since
    // it cannot get in while the region is held.
    waiting = true;
    critical_enter(r);
    inside = true;
    critical_exit(r);
  });
  while (!waiting) std::this_thread::yield();
  for (int i = 0; i < 50; i++) std::this_thread::yield();
  EXPECT_FALSE(inside);
  critical_exit(r);
  EXPECT_FALSE(inside) << "still held once";
  critical_exit(r);
  waiter.join();
  EXPECT_TRUE(inside);
  // Succeeds because the waiter has left the region by the time it is joined.
  EXPECT_EQ(critical_tryenter(r), 0);
  critical_exit(r);
  critical_free(r);
}

TEST(Threads, SixtyThreeSlotsThenRefusal) {
  zek_kernel_init();
  std::atomic<int> registered{0};
  std::atomic<bool> release{false};
  // The start value -2 is neither a valid slot nor the -1 of a refusal, so a slot never written
  // would be noticed.
  std::vector<long> slots(63, -2);
  std::vector<std::thread> threads;
  for (int i = 0; i < 63; i++)
    threads.emplace_back([&, i] {
      // Each thread writes only its own element, and the atomic increment after it makes the value
      // visible to the main thread before that reads it. The threads then stay alive, so all 63
      // slots are taken at once.
      slots[i] = systhread_timerstacksetup();
      EXPECT_EQ(systhread_istimerthread(), 1);
      EXPECT_EQ(systhread_stackcheckfast(), 0) << "inside its own slot";
      registered++;
      while (!release) std::this_thread::yield();
    });
  while (registered < 63) std::this_thread::yield();
  std::set<long> distinct(slots.begin(), slots.end());
  // 63 different values with lowest 1 and highest 63 can only be 1 to 63, each once.
  EXPECT_EQ(distinct.size(), 63u);
  EXPECT_EQ(*distinct.begin(), 1);
  EXPECT_EQ(*distinct.rbegin(), 63);

  long extra = 0;
  testing::internal::CaptureStdout();
  std::thread late([&] {
    extra = systhread_timerstacksetup();
    systhread_timerstackcleanup(extra); /* ignored */
  });
  late.join();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(out, "systhread_timerstacksetup: no slot available!\n");

  release = true;
  for (auto &t : threads) t.join();
  // Slots are released by number from the main thread, after the threads that used them have
  // ended.
  for (long s : slots) systhread_timerstackcleanup(s);
  /* every slot is free again: the next thread takes slot 1 */
  long again = 0;
  std::thread next([&] { again = systhread_timerstacksetup(); });
  next.join();
  EXPECT_EQ(again, 1);
  systhread_timerstackcleanup(again);
  EXPECT_EQ(systhread_istimerthread(), 0);
  EXPECT_EQ(systhread_ismainthread(), 1);
}

TEST(Threads, LazyMutexIsMadeOnce) {
  zek_kernel_init();
  // The race to make the mutex exists only while the slot is null, so it is staged afresh 20
  // times.
  for (int round = 0; round < 20; round++) {
    t_systhread_mutex slot = nullptr;
    long counter = 0; /* guarded by slot */
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++)
      threads.emplace_back([&] {
        for (int k = 0; k < 100; k++) {
          // Makes the mutex if the slot is null, then locks it. If two threads each made one, they
          // would hold different locks and increments could be lost from the expected 400.
          ASSERT_EQ(systhread_mutex_newlock(&slot, 0), 0);
          counter++;
          systhread_mutex_unlock(slot);
        }
      });
    for (auto &t : threads) t.join();
    EXPECT_EQ(counter, 400);
    systhread_mutex_free(slot);
  }
}

TEST(Threads, MutexKindsAndConditions) {
  t_systhread_mutex rec = nullptr, check = nullptr;
  ASSERT_EQ(systhread_mutex_new(&rec, SYSTHREAD_MUTEX_RECURSIVE), 0);
  EXPECT_EQ(systhread_mutex_lock(rec), 0);
  EXPECT_EQ(systhread_mutex_trylock(rec), 0) << "recursive";
  systhread_mutex_unlock(rec);
  systhread_mutex_unlock(rec);
  ASSERT_EQ(systhread_mutex_new(&check, SYSTHREAD_MUTEX_ERRORCHECK), 0);
  systhread_mutex_lock(check);
  // The refusal leaves the first lock in place, so a single unlock follows.
  EXPECT_NE(systhread_mutex_lock(check), 0) << "error-checking refuses a second lock";
  systhread_mutex_unlock(check);

  t_systhread_cond cond = nullptr;
  ASSERT_EQ(systhread_cond_new(&cond, 0), 0);
  bool ready = false; /* guarded by check */
  std::thread signaller([&] {
    systhread_mutex_lock(check);
    ready = true;
    systhread_cond_signal(cond);
    systhread_mutex_unlock(check);
  });
  systhread_mutex_lock(check);
  while (!ready) systhread_cond_wait(cond, check);
  systhread_mutex_unlock(check);
  signaller.join();
  systhread_cond_free(cond);
  systhread_mutex_free(rec);
  systhread_mutex_free(check);
}

namespace {
void *thread_body(void *arg) {
  auto *seen = (std::atomic<int> *)arg;
  (*seen)++;
  return (void *)(intptr_t)77;
}
// Does nothing when called; it only serves as a non-null destructor for the key test.
void key_destructor(void *) {}
}  // namespace

TEST(Threads, CreateJoinAndKeys) {
  ConsoleCapture cap;
  std::atomic<int> seen{0};
  t_systhread t = nullptr;
  ASSERT_EQ(systhread_create((method)(void (*)(void))thread_body, &seen, 0, 0, 0, &t), 0);
  unsigned int result = 0;
  EXPECT_EQ(systhread_join(t, &result), 0);
  EXPECT_EQ(result, 77u);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(systhread_join(nullptr, &result), -1);

  // An arbitrary start value that shows whether a failed create writes to the key.
  t_systhread_key key = 12345;
  EXPECT_EQ(systhread_key_create(&key, key_destructor), -1);
  EXPECT_EQ(key, 12345u) << "no key made";
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "systhread_key_create: destructor must be NULL!");
  EXPECT_EQ(systhread_key_create(nullptr, nullptr), -1);
  ASSERT_EQ(systhread_key_create(&key, nullptr), 0);
  int value = 0;
  systhread_setspecific(key, &value);
  EXPECT_EQ(systhread_getspecific(key), &value);
  // The value is kept per thread, so another thread finds null under the same key.
  std::thread other([&] { EXPECT_EQ(systhread_getspecific(key), nullptr); });
  other.join();
  systhread_key_delete(key);
}

TEST(Threads, PriorityScale) {
  struct Case {
    long p, min, max, platform;
  };
  // The scale -30 to 30 is stretched linearly over min to max: 0 on 1 to 99 gives 1 + 98 / 2 = 50,
  // and on 15 to 47 gives 15 + 32 / 2 = 31. An empty range gives its one value.
  const Case cases[] = {{0, 1, 99, 50}, {-30, 1, 99, 1}, {30, 1, 99, 99}, {15, 0, 0, 0}, {0, 15, 47, 31}};
  for (const Case &c : cases) {
    EXPECT_EQ(systhread_priority_toplatform(c.p, c.min, c.max), c.platform) << c.p;
  }
  EXPECT_EQ(systhread_priority_fromplatform(99, 1, 99), 30);
  EXPECT_EQ(systhread_priority_fromplatform(1, 1, 99), -30);
  EXPECT_EQ(systhread_priority_fromplatform(50, 1, 99), 0);
  EXPECT_EQ(systhread_priority_fromplatform(0, 0, 0), 0) << "a policy without a range";
  systhread_setpriority(systhread_self(), 0);
  EXPECT_EQ(systhread_getpriority(systhread_self()), 0);
}

namespace {
/* registers the thread from a frame far below the caller's */
__attribute__((noinline)) long register_deep(int depth) {
  volatile char pad[512];
  // Writing the volatile buffer here and reading it after the call keeps each frame on the stack
  // during the recursion, so a depth of 16 puts 17 buffers, 8704 bytes, above the registration.
  pad[0] = (char)depth;
  long slot = depth ? register_deep(depth - 1) : systhread_timerstacksetup();
  return slot + pad[0] * 0;
}
}  // namespace

TEST(Threads, AThreadIsInsideItsSlotAboveTheFrameThatRegisteredIt) {
  zek_kernel_init();
  long slot = -2, shallow = -2;
  std::thread t([&] {
    slot = register_deep(16);
    // Runs after the deep frames have returned, so the stack position is now nearer the stack's
    // start than when the slot was registered.
    shallow = systhread_stackcheckfast();
    systhread_timerstackcleanup(slot);
  });
  t.join();
  EXPECT_GE(slot, 1);
  EXPECT_EQ(shallow, 0) << "the slot's top is the stack's end, not the registering frame";
}
