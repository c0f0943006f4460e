/* Classes built on first use, asked for by several threads at once: the
   set-up runs once, and once a thread's request returns the class is
   there, whether it built it, waited for another thread to, or came after. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/objects/class_pending.h"
#include "zek/zek.h"

namespace {

std::atomic<int> s_runs{0};

void setup_shared() {
  s_runs++;
  for (const char *name : {"pend_threads_a", "pend_threads_b"}) {
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    class_register(gensym("nobox"), c);
  }
}

TEST(ClassPendingThreads, EveryThreadFindsTheClassOneBuilt) {
  zek_kernel_init();
  zek::class_pending_add(gensym("nobox"), gensym("pend_threads_a"), setup_shared);
  zek::class_pending_add(gensym("nobox"), gensym("pend_threads_b"), setup_shared);
  std::atomic<bool> go{false};
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; i++)
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      t_symbol *name = gensym(i % 2 ? "pend_threads_a" : "pend_threads_b");
      zek::class_pending_build(gensym("nobox"), name);
      if (class_getifloaded(gensym("nobox"), name)) found++;
    });
  go = true;
  for (auto &t : threads) t.join();
  EXPECT_EQ(found.load(), 4);
  EXPECT_EQ(s_runs.load(), 1);
}

}  // namespace
