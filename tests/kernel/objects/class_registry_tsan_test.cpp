/* Classes registered while other threads look classes up, as when a
   plug-in is loaded at run time or a box class is built on first use: a
   look-up either misses or finds the whole class, and every thread finds
   every class once it has been registered. */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "zek/zek.h"

namespace {

constexpr int kClasses = 64;

TEST(ClassRegistryThreads, LookUpsWhileAnotherThreadRegisters) {
  zek_kernel_init();
  // a namespace of its own: its table is made here and its slots start empty,
  // so registering fills new slot lists while the readers look at them
  t_symbol *ns = gensym("tsan_registry_ns");
  t_symbol *names[kClasses];
  for (int i = 0; i < kClasses; i++) {
    char buf[48];
    snprintf(buf, sizeof buf, "tsan_registry_class_%d", i);
    names[i] = gensym(buf);
  }
  std::atomic<bool> go{false};
  std::atomic<int> seen_whole{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; r++)
    readers.emplace_back([&, r] {
      while (!go.load()) std::this_thread::yield();
      // in the order they are registered, looking at another slot while waiting
      for (int i = 0; i < kClasses; i++) {
        t_class *c;
        while (!(c = class_getifloaded(ns, names[i]))) {
          class_getifloaded(ns, names[(i + r + 1) % kClasses]);
          std::this_thread::yield();
        }
        if (c->c_sym == names[i]) seen_whole++;
      }
    });
  go = true;
  for (int i = 0; i < kClasses; i++) {
    t_class *c = class_new(names[i]->s_name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(class_register(ns, c), 0);
  }
  for (auto &t : readers) t.join();
  EXPECT_EQ(seen_whole.load(), 3 * kClasses);
  for (int i = 0; i < kClasses; i++) EXPECT_NE(class_getifloaded(ns, names[i]), nullptr);
}

}  // namespace
