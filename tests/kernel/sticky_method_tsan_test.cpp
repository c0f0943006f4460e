/* Method objects that have not yet been given their sticky attributes,
   read first by several threads at once: each attribute is given once,
   and every thread finds it whole. */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "zek/zek.h"

namespace {

void *m_one(t_object *) { return (void *)1; }

constexpr int kMethods = 32;

TEST(StickyMethodThreads, FirstReadsOnSeveralThreads) {
  zek_kernel_init();
  t_class *c = class_new("tsan_sticky", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  ASSERT_NE(c, nullptr);
  class_sticky(c, gensym("sticky_method"), gensym("undocumented"),
               attribute_new_parse("undocumented", gensym("long"), 0, "1"));
  t_symbol *names[kMethods];
  for (int i = 0; i < kMethods; i++) {
    char buf[32];
    snprintf(buf, sizeof buf, "tsan_m%d", i);
    names[i] = gensym(buf);
    class_addmethod(c, (method)m_one, buf, 0);
  }
  class_addmethod(c, (method)m_one, "tsan_warm", 0);
  class_sticky_clear(c, gensym("sticky_method"), gensym("undocumented"));
  ASSERT_EQ(class_register(gensym("nobox"), c), 0);
  /* the method object class's attribute hooks are looked up once, here:
     what is tried below is the giving, not that first look-up */
  EXPECT_EQ(object_attr_getlong(class_getmethod_object(c, gensym("tsan_warm")), gensym("undocumented")), 1);

  std::atomic<bool> go{false};
  std::atomic<int> found{0};
  t_object *seen[4][kMethods] = {};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; r++)
    readers.emplace_back([&, r] {
      while (!go.load()) std::this_thread::yield();
      for (int k = 0; k < kMethods; k++) {
        int i = (k + r * 7) % kMethods;
        t_object *mo = (t_object *)class_getmethod_object(c, names[i]);
        if (object_attr_getlong(mo, gensym("undocumented")) == 1) found++;
        seen[r][i] = object_attr_get(mo, gensym("undocumented"));
      }
    });
  go = true;
  for (auto &t : readers) t.join();
  EXPECT_EQ(found.load(), 4 * kMethods);
  for (int i = 0; i < kMethods; i++)
    for (int r = 1; r < 4; r++) EXPECT_EQ(seen[r][i], seen[0][i]) << "method " << i;
  EXPECT_EQ(class_free(c), 0);
}

}  // namespace
