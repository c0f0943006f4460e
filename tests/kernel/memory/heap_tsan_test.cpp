/*
 * Stresses both heaps from four threads. Each thread fills its blocks with its own byte and checks
 * it when a block leaves its queue, so memory handed to two threads at once shows up as a foreign
 * byte.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kernel/memory/heap.h"
#include "tests/support/console_capture.h"

/* Four threads allocate, write and free blocks of mixed sizes at once. */
TEST(HeapThreads, FourThreadsAllocateAndFree) {
  ConsoleCapture cap;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([t] {
      std::vector<std::pair<unsigned char *, short>> held;
      for (int i = 0; i < 20000; i++) {
        // Sizes run from 1 to 300; thread 0 at i = 1 asks for 38.
        short n = (short)(1 + (i * 37 + t * 11) % 300);
        unsigned char *p = (unsigned char *)(i % 3 ? getbytes(n) : getbytes16(n));
        ASSERT_NE(p, nullptr);
        memset(p, t + 1, (size_t)n);
        // A negative length marks a block from getbytes16, which must go back through freebytes16.
        held.push_back({p, (short)(i % 3 ? n : -n)});
        if (held.size() > 64) {
          auto [q, m] = held.front();
          held.erase(held.begin());
          short sz = m < 0 ? (short)-m : m;
          for (short k = 0; k < sz; k++) ASSERT_EQ(q[k], t + 1);
          if (m < 0) freebytes16(q, sz);
          else freebytes(q, sz);
        }
      }
      for (auto [q, m] : held) {
        if (m < 0) freebytes16(q, (short)-m);
        else freebytes(q, m);
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_TRUE(cap.lines().empty());
}
