/* Posting from four threads into the console: the ring keeps the first
   10,000 lines in each thread's order and reports the overflow once. */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "scheduling/timesource.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

// Four threads post 2501 lines each, 10004 in all, which is four more than the 10,000 the ring
// keeps. The main thread drains by hand once the threads are joined, so the rows are read when no
// thread is posting any more.
TEST(ConsoleThreads, FourThreadsKeepTheirOrderAndOverflowOnce) {
  juce::ScopedJuceInitialiser_GUI gui;
  zek_kernel_init();
  timesource_simulate(0);
  jzekwindow_setdisplay(false);
  jzekwindow_setsink(true);
  jzekwindow_show();
  jzekwindow *x = jzekwindow_instance();
  ASSERT_TRUE(x);
  auto *v = (zekviewer *)x->viewer;
  jzekwindow_qfn(x);
  zekviewer_clearall(v);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([t] {
      for (int i = 0; i < 2501; i++) post("t%d %d", t, i);
    });
  for (auto &th : threads) th.join();
  jzekwindow_qfn(x);
  jzekwindow_qfn(x);
  // 10,000 kept lines plus one row for the overflow.
  ASSERT_EQ(v->rows->size(), 10001u);
  std::map<int, int> next;
  long errors = 0;
  for (postrow *r : *v->rows) {
    int t = -1, i = -1;
    if (sscanf(r->text, "t%d %d", &t, &i) == 2) {
      // A thread's count starts at 0 on first sight, so a line lost or swapped among the kept ones
      // shows up as a mismatch.
      EXPECT_EQ(i, next[t]) << "thread " << t;
      next[t] = i + 1;
    } else {
      errors += r->kind == 1;
    }
  }
  EXPECT_EQ(errors, 1);
  jzekwindow_shutdown();
  jzekwindow_setsink(false);
  timesource_use_real();
}

}  // namespace
