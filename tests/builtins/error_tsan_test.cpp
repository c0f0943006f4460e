/* Error boxes come and go on the main thread while worker threads post. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "zek/zek_through.h"

namespace {
// Atomic, so the count stays right whichever thread a box delivers its error on.
std::atomic<long> g_heard{0};
struct Counter {
  t_object ob;
};
void counter_anything(Counter *, t_symbol *, long, t_atom *) { g_heard.fetch_add(1); }
void counter_define(void *) {
  c_new(gensym("errorcounter"), nullptr, (short)sizeof(Counter), 0, 0);
  addanything((method)counter_anything);
}
}  // namespace

TEST(ErrorBoxesTsan, PostingThreadsWhileBoxesComeAndGo) {
  zek_kernel_init();
  ConsoleCapture cap;
  static t_messlist *cls;
  Counter *sink = (Counter *)obj_new(&cls, counter_define);
  t_object *steady = (t_object *)error_new(1);
  // Connected before the posters start; an error posted earlier would be missing from the total of
  // 4 threads times 300.
  outlet_add(outlet_nth(steady, 0), &sink->ob);
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int i = 0; i < 4; i++)
    posters.emplace_back([&] {
      for (int n = 0; n < 300; n++) error("thread error %d", n);
    });
  // Adds and removes a listener while the posters run, so changes to the set of error boxes
  // overlap with its use.
  for (int n = 0; n < 200; n++) {
    t_object *e = (t_object *)error_new(1);
    freeobject(e);
  }
  for (std::thread &t : posters) t.join();
  /* the box that stayed heard every one of the 1200 errors */
  EXPECT_EQ(g_heard.load(), 1200);
  // After the join nothing posts any more, and the connection goes before either end is freed.
  outlet_rm(outlet_nth(steady, 0), &sink->ob);
  freeobject(steady);
  freeobject(sink);
  (void)stop;
}
