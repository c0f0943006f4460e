/* Attributes of a class read for the first time by several threads at
   once: the class's hooks are looked up on that first read, and every
   thread must read the same values without a race on the class record. */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <thread>
#include <vector>

#include "zek/zek.h"

namespace {

struct Thing {
  t_object ob;
  t_atom_long level;
};

constexpr int kClasses = 8;
constexpr int kThreads = 4;

TEST(AttrThreads, FirstReadsOfAClassOnSeveralThreads) {
  zek_kernel_init();
  t_class *classes[kClasses];
  t_object *things[kClasses];
  for (int i = 0; i < kClasses; i++) {
    char name[32];
    snprintf(name, sizeof name, "tsan_attr%d", i);
    classes[i] = class_new(name, nullptr, nullptr, sizeof(Thing), nullptr, 0);
    ASSERT_NE(classes[i], nullptr);
    class_addattr(classes[i], attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, level)));
    ASSERT_EQ(class_register(gensym("nobox"), classes[i]), 0);
    things[i] = (t_object *)object_alloc(classes[i]);
    ASSERT_NE(things[i], nullptr);
    ((Thing *)things[i])->level = 10 + i;
  }
  std::atomic<bool> go{false};
  std::atomic<int> right{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < kThreads; r++)
    readers.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kClasses; i++) {
        long n = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(things[i], gensym("level"), &n, &av) == 0 && n == 1 && atom_getlong(av) == 10 + i)
          right++;
        sysmem_freeptr(av);
        if (object_attr_getlong(things[i], gensym("level")) == 10 + i) right++;
      }
    });
  go = true;
  for (auto &t : readers) t.join();
  EXPECT_EQ(right.load(), 2 * kThreads * kClasses);
  for (int i = 0; i < kClasses; i++) {
    object_free(things[i]);
    EXPECT_EQ(class_free(classes[i]), 0);
  }
}

}  // namespace
