/*
 * Several threads compile different expressions at the same time and compare each node dump with
 * the expected prefix form, so a read position shared between threads would show up as a wrong
 * dump or a failed compile.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/builtins/expr/expr_support.h"

namespace {

/* Compiles on several threads at once: each keeps its own read position. */
TEST(ExprCompileThreads, ReadPositionIsPerThread) {
  ConsoleCapture cap;
  std::vector<std::thread> threads;
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; t++)
    threads.emplace_back([t, &bad] {
      std::string text = std::to_string(t) + " + $i1 * " + std::to_string(t + 10);
      std::string want = "+ " + std::to_string(t) + " * $i1 " + std::to_string(t + 10);
      for (int i = 0; i < 500; i++) {
        Compiled e(text.c_str());
        // Each thread adds only to its own element of bad, so the counts need no lock.
        if (e.rc || expr_dump(e.x.exp_stack) != want) bad[t]++;
      }
    });
  for (auto &th : threads) th.join();
  for (int t = 0; t < 4; t++) EXPECT_EQ(bad[t], 0) << t;
}

}  // namespace
