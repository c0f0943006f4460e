/*
 * Tests the symbol table from one thread: the static records, the hash, the cut of long texts,
 * block growth, the context rule, unique names and sorting. Nearly everything goes through gensym,
 * and a returned pointer is the identity of a text, so most checks compare pointers. The table
 * outlives a single test, which is why the counts are taken as differences and the probe names are
 * peculiar to their tests. The context rule is global as well and is switched off after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"

namespace {
struct SymbolTest : ::testing::Test {
  void SetUp() override { zek_kernel_init(); }
  // Runs even when an assertion ends a test early, so a rule left on cannot rewrite names in the
  // next test.
  void TearDown() override { utils_usecontext(0); }
};
}  // namespace

TEST_F(SymbolTest, StaticRecordsAreTheFixedOnes) {
  /* static records do not come from the growing blocks, so interning them
     again never grows the table */
  long before = symtab_total();
  EXPECT_EQ(gensym(""), ps_nothing);
  EXPECT_EQ(ps_, ps_nothing);
  EXPECT_STREQ(ps_nothing->s_name, "");
  EXPECT_EQ(gensym("int"), ps_int);
  EXPECT_EQ(gensym("list"), ps_list);
  EXPECT_EQ(gensym("in2"), ps_in2);
  EXPECT_EQ(gensym("ft1"), ps_ft1);
  EXPECT_EQ(symbol_innum(9), gensym("in9"));
  // There is no record for number 0, so the result is null.
  EXPECT_EQ(symbol_ftnum(0), nullptr);
  t_symbol *zek = gensym("zek"), *pound_n = gensym("#N");
  EXPECT_STREQ(zek->s_name, "zek");
  EXPECT_STREQ(pound_n->s_name, "#N");
  /* the static records sit in one array: "zek" first, the empty symbol last */
  EXPECT_EQ(ps_nothing - zek, 532);
  EXPECT_EQ(pound_n - zek, 2);
  t_symbol **ports = symbol_midiportnames();
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(ports[i], gensym(std::string(1, (char)('a' + i)).c_str()));
    // The six port names take places 526 to 531, directly before the empty symbol at 532.
    EXPECT_EQ(ports[i] - zek, 526 + i);
  }
  EXPECT_EQ(symtab_total(), before);
}

TEST_F(SymbolTest, TotalPostsTheStaticCount) {
  ConsoleCapture cap;
  long before = symtab_total();
  gensym("symbol_test_total_probe_one");
  gensym("symbol_test_total_probe_two");
  // Holds only if neither probe name was interned earlier in the process.
  EXPECT_EQ(symtab_total(), before + 2);
  auto texts = cap.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "533 static symbols");
}

TEST_F(SymbolTest, HashUsesEightSignedCharacters) {
  EXPECT_EQ(rawhash(""), 1u);
  /* h = c * (h + c), c as a signed byte */
  uint32_t h = 1;
  // For "ab": 97 * (1 + 97) = 9506, then 98 * (9506 + 98) = 941192.
  for (char c : std::string("ab")) h = (uint32_t)c * (h + (uint32_t)c);
  EXPECT_EQ(rawhash("ab"), h);
  // Byte 0xE9 is -23 when signed; read as unsigned 233 it would give another hash.
  EXPECT_EQ(rawhash("\xE9"), (uint32_t)-23 * (1u + (uint32_t)-23));
  // Both names begin with "paramete", so the hashes agree and only a comparison of the full text
  // can keep the records apart.
  EXPECT_EQ(rawhash("parameter_a"), rawhash("parameter_b"));
  t_symbol *a = gensym("parameter_a"), *b = gensym("parameter_b");
  EXPECT_NE(a, b);
  EXPECT_STREQ(a->s_name, "parameter_a");
  EXPECT_STREQ(b->s_name, "parameter_b");
  EXPECT_EQ(gensym("parameter_a"), a);
}

TEST_F(SymbolTest, LongTextIsCutTo32767Characters) {
  std::string text(40000, 'q');
  t_symbol *s = gensym(text.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::strlen(s->s_name), 32767u);
  EXPECT_EQ(std::string(s->s_name), text.substr(0, 32767));
  /* texts that differ only past the cut share the symbol */
  text[39000] = 'r';
  EXPECT_EQ(gensym(text.c_str()), s);
  EXPECT_EQ(gensym(text.substr(0, 32767).c_str()), s);
}

TEST_F(SymbolTest, BlocksRollOverAndOldNamesStayValid) {
  /* more than a record block (160) and more than a name block (32768 bytes) */
  std::vector<t_symbol *> made;
  // Each name is at least 216 characters long, so 400 of them pass 86000 bytes and fill more than
  // two blocks of either kind.
  for (int i = 0; i < 400; i++) {
    std::string name = "block_rollover_" + std::to_string(i) + std::string(200, 'x');
    made.push_back(gensym(name.c_str()));
  }
  for (int i = 0; i < 400; i++) {
    std::string name = "block_rollover_" + std::to_string(i) + std::string(200, 'x');
    ASSERT_STREQ(made[i]->s_name, name.c_str());
    ASSERT_EQ(gensym(name.c_str()), made[i]);
  }
}

TEST_F(SymbolTest, ContextRuleRewritesThreeHyphens) {
  struct Case {
    bool on;
    long context;
    const char *text;
    const char *interned;
  };
  const Case cases[] = {
      {true, 12, "---x", "012x"},  {true, 12, "----x", "----x"}, {true, 12, "--x", "--x"},
      {false, 12, "---x", "---x"}, {true, 7, "---", "007"},      {true, 7, "---foo", "007foo"},
      {true, 1234, "---y", "234y"},
  };
  // Exactly three leading hyphens are replaced, by the context padded to three digits: 12 gives
  // 012, and of 1234 only the last three digits, 234, remain. Two or four hyphens are left alone.
  for (const Case &c : cases) {
    utils_setcontext(c.context);
    utils_usecontext(c.on);
    EXPECT_STREQ(gensym(c.text)->s_name, c.interned) << c.text << " in context " << c.context;
  }
  utils_usecontext(1);
  // The return value is the previous setting, so the first call reports 1 and the second 0.
  EXPECT_EQ(utils_usecontext(0), 1);
  EXPECT_EQ(utils_usecontext(0), 0);
}

TEST_F(SymbolTest, ContextTextIsCutToTheBuffer) {
  utils_setcontext(5);
  utils_usecontext(1);
  std::string text = "---" + std::string(40000, 'z');
  t_symbol *s = gensym(text.c_str());
  /* three digits, then as much as fits the 32768-byte buffer with its 0 */
  EXPECT_EQ(std::strlen(s->s_name), 32767u);
  // The digits take 3 places, which leaves 32764 of the 40000 z characters.
  EXPECT_EQ(std::string(s->s_name, 4), "005z");
}

TEST_F(SymbolTest, UniqueNamesCountUpAndAreRecognised) {
  t_symbol *a = symbol_unique(), *b = symbol_unique();
  ASSERT_EQ(std::strlen(a->s_name), 10u);
  EXPECT_EQ(symbol_is_unique(a), 1);
  EXPECT_EQ(symbol_is_unique(b), 1);
  // Skips the u and the first three digits and reads the last six, where two successive names
  // differ by one.
  long ca = std::stol(std::string(a->s_name + 4)), cb = std::stol(std::string(b->s_name + 4));
  EXPECT_EQ(cb, ca + 1);
  struct Case {
    const char *name;
    long unique;
  };
  const Case cases[] = {{"u123456789", 1}, {"u12345678", 0}, {"u1234567890", 0}, {"x123456789", 0}, {"u12345678a", 0}};
  for (const Case &c : cases) EXPECT_EQ(symbol_is_unique(gensym(c.name)), c.unique) << c.name;
}

TEST_F(SymbolTest, ReleasedUniqueNamesAreLentOnlyPastTenThousand) {
  // The counts below hold only if the pool of released names is empty when the test starts.
  std::vector<t_symbol *> released;
  for (int i = 0; i < 10001; i++) {
    char name[16];
    // Builds names of the unique form, u and nine digits, from u999000000 to u999010000.
    std::snprintf(name, sizeof name, "u999%06d", i);
    released.push_back(gensym(name));
    symbol_unique_release(released.back());
  }
  /* 10001 in the pool: the oldest comes back, then the pool holds 10000 */
  EXPECT_EQ(symbol_unique(), released[0]);
  t_symbol *fresh = symbol_unique();
  EXPECT_NE(fresh, released[1]);
  EXPECT_EQ(symbol_is_unique(fresh), 1);
  symbol_unique_release(fresh);
  // Releasing fresh brought the pool back to 10001, so the oldest one left is lent again.
  EXPECT_EQ(symbol_unique(), released[1]);
}

TEST_F(SymbolTest, CompareAndSortByBytes) {
  t_symbol *x = gensym("beta");
  // The result is 1 when the first name sorts before or equal to the second and 0 otherwise; it is
  // not a three-way result.
  EXPECT_EQ(symbol_compare(x, x), 1);
  EXPECT_EQ(symbol_compare(gensym("alpha"), x), 1);
  EXPECT_EQ(symbol_compare(x, gensym("alpha")), 0);
  t_symbol *arr[] = {gensym("pear"), gensym("Apple"), gensym("apple"), gensym(""), gensym("pea")};
  ASSERT_EQ(symbolarray_sort(5, arr), 0);
  std::vector<std::string> names;
  for (t_symbol *s : arr) names.push_back(s->s_name);
  // Byte order puts the capital A (65) before the small a (97), a prefix before the longer name,
  // and the empty text first.
  EXPECT_EQ(names, (std::vector<std::string>{"", "Apple", "apple", "pea", "pear"}));
}

TEST_F(SymbolTest, NamesAskedAgainAreTheSameRecordsWhateverWasAskedBetween) {
  /* more names than each thread remembers, many sharing a remembered slot
     and the eight hashed characters */
  std::vector<std::string> names;
  // 3001 is prime and does not divide 7919, so the 3000 numbers are all different but come in a
  // scattered order: 0, 1917, 833 and so on.
  for (int i = 0; i < 3000; i++) names.push_back("again_prefix_" + std::to_string(i * 7919 % 3001));
  std::vector<t_symbol *> first;
  for (const std::string &n : names) first.push_back(gensym(n.c_str()));
  for (int pass = 0; pass < 3; pass++)
    for (size_t k = 0; k < names.size(); k++) {
      // Pass 1 runs backwards; the others step by 13, which shares no factor with 3000, so each
      // pass still asks for every name once.
      size_t i = pass == 1 ? names.size() - 1 - k : (k * 13 + (size_t)pass) % names.size();
      t_symbol *s = gensym(names[i].c_str());
      ASSERT_EQ(s, first[i]) << names[i];
      ASSERT_STREQ(s->s_name, names[i].c_str());
    }
  /* a remembered name is not given for a longer or shorter text */
  t_symbol *ab = gensym("again_ab");
  EXPECT_STREQ(gensym("again_abc")->s_name, "again_abc");
  EXPECT_STREQ(gensym("again_a")->s_name, "again_a");
  EXPECT_EQ(gensym("again_ab"), ab);
}

TEST_F(SymbolTest, ARememberedNameIsNotGivenWhileTheContextRuleApplies) {
  t_symbol *plain = gensym("---remembered");
  EXPECT_EQ(gensym("---remembered"), plain);
  utils_setcontext(42);
  utils_usecontext(1);
  EXPECT_STREQ(gensym("---remembered")->s_name, "042remembered");
  utils_usecontext(0);
  EXPECT_EQ(gensym("---remembered"), plain);
  /* and the record made under the rule is not remembered for the plain text */
  EXPECT_STREQ(gensym("042remembered")->s_name, "042remembered");
  EXPECT_EQ(gensym("---remembered"), plain);
}

TEST_F(SymbolTest, LongTextFindsItsCutRecordAfterTheCutTextWasAsked) {
  std::string cut(32767, 'q');
  t_symbol *s = gensym(cut.c_str());
  std::string longer = cut + "tail";
  // The 32771 characters are cut to the same 32767, so the record made from the short text has to
  // be found.
  EXPECT_EQ(gensym(longer.c_str()), s);
  EXPECT_EQ(strlen(gensym(longer.c_str())->s_name), 32767u);
}
