#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/console_capture.h"

#pragma GCC diagnostic ignored "-Wcast-function-type"

namespace {
struct Owner {
  t_object ob;
  void *p1, *p2;
  std::atomic<long> wrong;
  std::atomic<long> got[3];
};
thread_local long t_expected;

void owner_int(Owner *x, long n) {
  long at = proxy_getinlet(&x->ob);
  if (at != t_expected || at != n) x->wrong++;
  x->got[at]++;
}
}  // namespace

/* Two threads send ints into two proxies of one owner at once. */
TEST(ProxyThreads, EachThreadLearnsItsOwnInlet) {
  ConsoleCapture cap;
  static t_messlist *cls;
  Owner *x = (Owner *)obj_new(&cls, [](void *) {
    c_new(gensym("proxythreads"), nullptr, (short)sizeof(Owner), 0, 0);
    addint((method)owner_int);
  });
  x->wrong = 0;
  for (auto &g : x->got) g = 0;
  x->p2 = proxy_new(x, 2, nullptr);
  x->p1 = proxy_new(x, 1, nullptr);
  auto run = [x](void *proxy, long inlet) {
    t_expected = inlet;
    for (int i = 0; i < 100000; i++) object_method(proxy, gensym("int"), inlet);
  };
  std::thread a(run, x->p1, 1), b(run, x->p2, 2);
  a.join();
  b.join();
  EXPECT_EQ(x->wrong.load(), 0);
  EXPECT_EQ(x->got[1].load(), 100000);
  EXPECT_EQ(x->got[2].load(), 100000);
  freeobject(x->p1);
  freeobject(x->p2);
  freeobject(x);
}
