/*
 * Interns names from several threads at once and compares the pointers only after the joins, so
 * the checks need no locking. One test wants equal texts to give one pointer, the other wants
 * generated names not to repeat.
 */
#include <gtest/gtest.h>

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
  std::vector<std::vector<t_symbol *>> seen(kThreads, std::vector<t_symbol *>(kTexts));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      /* each thread walks the texts from its own starting point */
      for (int k = 0; k < kTexts; k++) {
        // With 50000 texts and 8 threads the starts lie 6250 apart: thread 1 begins at 6250 and
        // wraps to 0 at k = 43750, so it still covers every text.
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
  // The set drops repeats, so 4 * 500 = 2000 entries remain only if no pointer came back twice.
  for (auto &v : got) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), (size_t)kThreads * kEach);
}
