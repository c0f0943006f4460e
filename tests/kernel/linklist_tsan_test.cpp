/* Four threads appending to and deleting from one list. */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "zek/zek.h"

TEST(LinklistThreads, ConcurrentAppendAndDelete) {
  zek_kernel_init();
  t_linklist *l = linklist_new();
  // The items are raw sysmem blocks, not objects, and the flag tells the list so.
  linklist_flags(l, OBJ_FLAG_MEMORY);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([l] {
      for (int i = 0; i < 500; i++) {
        linklist_append(l, sysmem_newptr(16));
        // Odd i gives 250 deletions per thread against 500 appends. Each thread appends first, so
        // index 0 exists.
        if (i % 2) linklist_deleteindex(l, 0);
      }
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(linklist_getsize(l), 4 * 250);
  long n = 0;
  linklist_funall(l, [](void *, void *d) -> long { return ++*(long *)d, 0; }, &n);
  EXPECT_EQ(n, 1000);
  object_free(l);
}
