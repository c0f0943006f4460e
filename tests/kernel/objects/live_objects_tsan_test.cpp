/* The live set under threads: objects made, asked about and freed on four
   threads at once, and the first outlets and inlets of the process made
   concurrently (their classes are defined once). */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "zek/zek.h"

namespace {

t_class *plain_class() {
  static t_class *c = [] {
    t_class *k = class_new("liveobj_tsan", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST(LiveObjectsThreads, MadeAskedAndFreedConcurrently) {
  zek_kernel_init();
  plain_class();
  std::atomic<long> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&wrong] {
      std::vector<t_object *> mine;
      for (int round = 0; round < 200; round++) {
        for (int i = 0; i < 8; i++) mine.push_back((t_object *)object_alloc(plain_class()));
        for (t_object *x : mine)
          if (!object_valid(x)) wrong++;
        if (object_valid((void *)1)) wrong++;
        for (t_object *x : mine) freeobject(x);
        mine.clear();
      }
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

/* Serials are given on first request: threads ask for them while the
   owners free their objects and make new ones at the same addresses.  A
   reference taken before a free never answers afterwards. */
TEST(LiveObjectsThreads, SerialsAskedWhileObjectsAreFreedAndMadeAgain) {
  zek_kernel_init();
  plain_class();
  constexpr int K = 16;
  std::atomic<t_object *> shared[K];
  for (auto &s : shared) s = nullptr;
  std::atomic<bool> done{false};
  std::atomic<long> wrong{0};
  std::vector<std::thread> askers;
  for (int t = 0; t < 2; t++)
    askers.emplace_back([&] {
      while (!done.load()) {
        for (auto &s : shared) {
          zek::LiveRef r;
          r.set(s.load());
          (void)r.get();
        }
      }
    });
  std::vector<std::thread> owners;
  for (int t = 0; t < 2; t++)
    owners.emplace_back([&, t] {
      for (int round = 0; round < 300; round++) {
        std::vector<t_object *> mine;
        std::vector<zek::LiveRef> refs(K / 2);
        for (int i = 0; i < K / 2; i++) {
          mine.push_back((t_object *)object_alloc(plain_class()));
          shared[t * (K / 2) + i] = mine.back();
          refs[i].set(mine.back());
          if (refs[i].get() != mine.back()) wrong++;
        }
        for (int i = 0; i < K / 2; i++) {
          shared[t * (K / 2) + i] = nullptr;
          freeobject(mine[i]);
        }
        for (auto &r : refs)
          if (r.get()) wrong++;
      }
    });
  for (auto &t : owners) t.join();
  done = true;
  for (auto &t : askers) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(LiveObjectsThreads, FirstOutletsAndInletsOnSeveralThreads) {
  zek_kernel_init();
  std::vector<std::thread> threads;
  std::atomic<long> made{0};
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&made] {
      t_object *x = (t_object *)object_alloc(plain_class());
      if (outlet_new(x, nullptr) && intin(x, 1)) made++;
      freeobject(x);
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(made.load(), 4);
}

}  // namespace
