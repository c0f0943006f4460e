/* A fresh table's slot array is made at its first store: readers on other
   threads, looking keys up while the one writer stores, see either no
   entry or a whole one. */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "zek/zek.h"

TEST(SideTableThreads, ReadersMeetTheFirstStore) {
  zek_kernel_init();
  std::vector<t_symbol *> keys;
  for (int i = 0; i < 40; i++) keys.push_back(gensym(("first_store_" + std::to_string(i)).c_str()));
  for (int round = 0; round < 20; round++) {
    t_hashtab *h = hashtab_new(7);
    hashtab_flags(h, OBJ_FLAG_DATA);
    std::atomic<bool> go{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; r++)
      readers.emplace_back([&] {
        while (!go.load()) {
        }
        for (int pass = 0; pass < 50; pass++)
          for (t_symbol *k : keys) {
            t_object *v = nullptr;
            if (hashtab_lookup(h, k, &v) == 0) EXPECT_EQ(v, (t_object *)k);
          }
      });
    go = true;
    for (t_symbol *k : keys) hashtab_store(h, k, (t_object *)k);
    for (auto &t : readers) t.join();
    EXPECT_EQ(hashtab_getsize(h), (long)keys.size());
    object_free(h);
  }
}
