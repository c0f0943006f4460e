/* Four threads appending to and deleting from one list. */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "zek/zek.h"

TEST(LinklistThreads, ConcurrentAppendAndDelete) {
  zek_kernel_init();
  t_linklist *l = linklist_new();
  linklist_flags(l, OBJ_FLAG_MEMORY);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([l] {
      for (int i = 0; i < 500; i++) {
        linklist_append(l, sysmem_newptr(16));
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

/* The size is read without the list's lock while another thread appends:
   it only ever grows here, and ends at the full count. */
TEST(LinklistThreads, SizeReadWhileAnotherThreadAppends) {
  zek_kernel_init();
  t_linklist *l = linklist_new();
  linklist_flags(l, OBJ_FLAG_DATA);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (long i = 1; i <= 2000; i++) linklist_append(l, (void *)i);
    done = true;
  });
  long last = 0;
  bool shrank = false;
  while (!done) {
    long n = linklist_getsize(l);
    if (n < last) shrank = true;
    last = n;
  }
  writer.join();
  EXPECT_FALSE(shrank);
  EXPECT_EQ(linklist_getsize(l), 2000);
  object_free(l);
}

/* A read-only table's slot lists are made without a mutex: once the table
   is writable again, threads sharing it still lock each slot.  One slot,
   made while read-only, so that the threads only meet in its list (the
   table leaves making slots to a single writer). */
TEST(LinklistThreads, AReadOnlyTablesSlotsLockOnceWritable) {
  zek_kernel_init();
  t_hashtab *h = hashtab_new(1);
  hashtab_readonly(h, 1);
  hashtab_flags(h, OBJ_FLAG_DATA);
  hashtab_store(h, gensym("ro_a"), (t_object *)1);
  hashtab_store(h, gensym("ro_b"), (t_object *)2);
  hashtab_readonly(h, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([h, t] {
      char name[32];
      for (int i = 0; i < 200; i++) {
        snprintf(name, sizeof name, "ro_%d_%d", t, i);
        hashtab_store(h, gensym(name), (t_object *)(t_ptr_int)(i + 1));
        t_object *v = nullptr;
        hashtab_lookup(h, gensym("ro_a"), &v);
        EXPECT_EQ(v, (t_object *)1);
      }
    });
  for (auto &t : threads) t.join();
  EXPECT_EQ(hashtab_getsize(h), 2 + 4 * 200);
  object_free(h);
}
