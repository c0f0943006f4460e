/*
 * Interns symbols from many threads at once and checks that one text still gives one record. The
 * threads store their results in vectors set aside for each of them, and the main thread compares
 * these only after joining, so the tests add no sharing of their own beyond read-only texts and a
 * start flag. What is left to race is the symbol table itself and the counter for unique names.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zek/zek.h"

TEST(SymbolThreads, EightThreadsInterningTheSameTextsGetOnePointerEach) {
  zek_kernel_init();
  constexpr int kThreads = 8, kTexts = 50000;
  std::vector<std::string> texts;
  texts.reserve(kTexts);
  for (int i = 0; i < kTexts; i++) texts.push_back(std::to_string(i) + "_thread_text");
  // All rows have their full size before the threads start, so each thread writes its own row and
  // no vector is reallocated under another.
  std::vector<std::vector<t_symbol *>> seen(kThreads, std::vector<t_symbol *>(kTexts));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      /* each thread walks the texts from its own starting point */
      for (int k = 0; k < kTexts; k++) {
        // Starting points lie 50000 / 8 = 6250 texts apart, so a text that is new to one thread is
        // often already known to another.
        int i = (k + t * (kTexts / kThreads)) % kTexts;
        seen[t][i] = gensym(texts[i].c_str());
      }
    });
  }
  for (auto &th : threads) th.join();
  for (int i = 0; i < kTexts; i++) {
    ASSERT_NE(seen[0][i], nullptr);
    ASSERT_EQ(seen[0][i]->s_name, std::string(texts[i]));
    for (int t = 1; t < kThreads; t++) ASSERT_EQ(seen[t][i], seen[0][i]) << texts[i];
  }
}

TEST(SymbolThreads, UniqueNamesFromManyThreadsAreDistinct) {
  zek_kernel_init();
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::vector<t_symbol *>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; i++) got[t].push_back(symbol_unique());
    });
  for (auto &th : threads) th.join();
  std::set<t_symbol *> all;
  for (auto &v : got) all.insert(v.begin(), v.end());
  // The set merges equal pointers, so one name handed out twice would leave fewer than 2000.
  EXPECT_EQ(all.size(), (size_t)kThreads * kEach);
}

/* Lookups of interned names take no lock: four threads read existing and
   new names while a fifth keeps interning; every answer is the one record
   of its text. */
TEST(SymbolThreads, ReadersOfExistingAndNewNamesBesideAWriter) {
  zek_kernel_init();
  constexpr int kReaders = 4, kOld = 2000, kNew = 20000;
  std::vector<std::string> old_texts, new_texts;
  for (int i = 0; i < kOld; i++) old_texts.push_back(std::to_string(i) + "_interned_before");
  for (int i = 0; i < kNew; i++) new_texts.push_back(std::to_string(i) + "_interned_during");
  std::vector<t_symbol *> old_syms;
  for (auto &t : old_texts) old_syms.push_back(gensym(t.c_str()));
  // Holds the writer and the readers in a spin until all of them exist, so that their work
  // overlaps.
  std::atomic<bool> go{false};
  std::vector<t_symbol *> written(kNew);
  std::vector<std::vector<t_symbol *>> read(kReaders, std::vector<t_symbol *>(kNew));
  std::vector<int> wrong(kReaders, 0);
  std::thread writer([&] {
    while (!go.load()) {}
    for (int i = 0; i < kNew; i++) written[i] = gensym(new_texts[i].c_str());
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; r++)
    readers.emplace_back([&, r] {
      while (!go.load()) {}
      for (int i = 0; i < kNew; i++) {
        int k = (i * 7 + r * 131) % kOld;
        if (gensym(old_texts[k].c_str()) != old_syms[k]) wrong[r]++;
        // Reader 0 follows the same order as the writer, while reader 3 starts 2991 texts ahead,
        // so readers also create records and do not just find them.
        read[r][i] = gensym(new_texts[(i + r * 997) % kNew].c_str());
      }
    });
  go.store(true);
  writer.join();
  for (auto &t : readers) t.join();
  for (int r = 0; r < kReaders; r++) {
    EXPECT_EQ(wrong[r], 0);
    for (int i = 0; i < kNew; i++) {
      // Undoes the reader's offset to find which text its answer number i belongs to.
      int k = (i + r * 997) % kNew;
      ASSERT_EQ(read[r][i], written[k]) << new_texts[k];
      ASSERT_STREQ(read[r][i]->s_name, new_texts[k].c_str());
    }
  }
}
