/* Names whose first 8 characters agree all fall in one bucket of the
   8-character hash.  Each text must still get one record, found again
   however it is asked, and every record must stay in the buckets that
   the statistics and the total walk. */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "zek/zek.h"

namespace {

/* the length of one bucket, as the verbose statistics list it */
long bucket_length(uint32_t bucket) {
  testing::internal::CaptureStdout();
  sym_hash_stats(0, 0, 1);
  std::string out = testing::internal::GetCapturedStdout();
  char key[48];
  std::snprintf(key, sizeof key, "sym_hash[%u] len:", bucket);
  size_t at = out.find(key);
  if (at == std::string::npos) return -1;
  return std::atol(out.c_str() + at + std::strlen(key));
}

struct Case {
  const char *label;
  std::string head, tail; /* text i is head + i + tail */
  int count;
  long context;  /* >= 0: substitution on in this context */
  int threads;
  std::string stored_head; /* what head becomes in the record */
};

std::string text_of(const Case &c, int i) { return c.head + std::to_string(i) + c.tail; }

/* the record's text: the context digits in place of the hyphens, and cut */
std::string stored_of(const Case &c, int i) {
  std::string t = c.stored_head + std::to_string(i) + c.tail;
  return t.size() > 32767 ? t.substr(0, 32767) : t;
}

}  // namespace

TEST(SymbolSharedPrefix, EachTextOneRecordFoundAgainAndInItsBucket) {
  zek_kernel_init();
  const std::string long_head(32700, 'L');
  const Case cases[] = {
      {"generated receive names", "parameter_recv_", "", 6000, -1, 1, "parameter_recv_"},
      {"one thread after another", "shared_prefix_", "_name", 3000, -1, 1, "shared_prefix_"},
      {"looked up under the lock", "lockedlook_", "", 2000, 3, 1, "lockedlook_"},
      {"under a context", "---ctxname_", "", 2000, 37, 1, "037ctxname_"},
      {"longer than the cut", long_head, std::string(200, 't'), 40, -1, 1, long_head},
      {"from four threads at once", "concurrent_", "_x", 4000, -1, 4, "concurrent_"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const uint32_t bucket = rawhash(c.stored_head.c_str()) % 32749;
    const long total_before = symtab_total();
    const long bucket_before = bucket_length(bucket);
    ASSERT_GE(bucket_before, 0);
    if (c.context >= 0) {
      utils_setcontext(c.context);
      utils_usecontext(1);
    }
    std::vector<std::vector<t_symbol *>> got(c.threads, std::vector<t_symbol *>(c.count));
    std::vector<std::thread> threads;
    for (int t = 0; t < c.threads; t++)
      threads.emplace_back([&, t] {
        /* each thread starts elsewhere, so new and known names interleave */
        for (int k = 0; k < c.count; k++) {
          int i = (k + t * (c.count / c.threads)) % c.count;
          got[t][i] = gensym(text_of(c, i).c_str());
        }
      });
    for (auto &th : threads) th.join();
    std::set<t_symbol *> distinct;
    for (int i = 0; i < c.count; i++) {
      t_symbol *s = got[0][i];
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(std::string(s->s_name), stored_of(c, i)) << i;
      for (int t = 1; t < c.threads; t++) ASSERT_EQ(got[t][i], s) << i;
      /* asked again, backwards, while the same rule applies */
      int j = c.count - 1 - i;
      ASSERT_EQ(gensym(text_of(c, j).c_str()), got[0][j]) << j;
      distinct.insert(s);
    }
    EXPECT_EQ(distinct.size(), (size_t)c.count);
    utils_usecontext(0);
    /* the stored text itself, asked without the rule, is the same record */
    for (int i = 0; i < c.count; i += 97)
      ASSERT_EQ(gensym(stored_of(c, i).c_str()), got[0][i]) << i;
    EXPECT_EQ(symtab_total(), total_before + c.count);
    EXPECT_EQ(bucket_length(bucket), bucket_before + c.count);
  }
}

/* Readers that take no lock keep finding every known name while others
   add names to the same bucket, which regrows what the look-up walks. */
TEST(SymbolSharedPrefix, KnownNamesStayFoundWhileTheBucketGrows) {
  zek_kernel_init();
  constexpr int kKnown = 1500, kWriters = 2, kEach = 15000, kReaders = 2;
  std::vector<std::string> known;
  std::vector<t_symbol *> known_syms;
  for (int i = 0; i < kKnown; i++) {
    known.push_back("growing_bucket_known_" + std::to_string(i));
    known_syms.push_back(gensym(known.back().c_str()));
  }
  std::atomic<bool> go{false};
  std::vector<int> wrong(kReaders, 0);
  std::vector<std::vector<t_symbol *>> written(kWriters, std::vector<t_symbol *>(kEach));
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; w++)
    threads.emplace_back([&, w] {
      while (!go.load()) {}
      for (int i = 0; i < kEach; i++)
        written[w][i] = gensym(("growing_bucket_new_" + std::to_string(i * kWriters + w)).c_str());
    });
  for (int r = 0; r < kReaders; r++)
    threads.emplace_back([&, r] {
      while (!go.load()) {}
      for (int i = 0; i < kEach * 2; i++) {
        int k = (i * 31 + r * 7) % kKnown;
        if (gensym(known[k].c_str()) != known_syms[k]) wrong[r]++;
      }
    });
  go.store(true);
  for (auto &t : threads) t.join();
  for (int r = 0; r < kReaders; r++) EXPECT_EQ(wrong[r], 0);
  for (int w = 0; w < kWriters; w++)
    for (int i = 0; i < kEach; i++) {
      std::string text = "growing_bucket_new_" + std::to_string(i * kWriters + w);
      ASSERT_STREQ(written[w][i]->s_name, text.c_str());
      ASSERT_EQ(gensym(text.c_str()), written[w][i]);
    }
}
