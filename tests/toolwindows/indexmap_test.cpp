/* The row index map: growth by 100, deletes that keep order, moves, the
   absent lookups, a reference added twice, the stable merge of the sort
   and a change of the rows from inside a sort. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "zek/zek_jdataview.h"

namespace {

class IndexMap : public ::testing::Test {
 protected:
  void SetUp() override {
    zek_kernel_init();
    indexmap_initclass();
    m = indexmap_new();
  }
  void TearDown() override { object_free(m); }

  // Each reference is the address of one character, so equal letters at different positions are
  // different rows. Tests keep the string in one variable, because two equal literals need not
  // share an address.
  void fill(const char *names) {
    for (const char *p = names; *p; p++) indexmap_append(m, (void *)p);
  }
  /* the rows as the characters they point at, checking both directions */
  std::string order() {
    std::string s;
    for (long i = 0; i < indexmap_getsize(m); i++) {
      char *p = (char *)indexmap_datafromindex(m, i);
      // Starts at -1, so a lookup that reports success without writing an index fails the next
      // check.
      long back = -1;
      EXPECT_EQ(indexmap_indexfromdata(m, p, &back), 0);
      EXPECT_EQ(back, i);
      s += *p;
    }
    return s;
  }
  t_indexmap *m = nullptr;
};

TEST_F(IndexMap, GrowsByAHundredAndClearStartsAgain) {
  EXPECT_EQ(indexmap_getsize(m), 0);
  EXPECT_EQ(indexmap_getcapacity(m), 100);
  std::vector<int> rows(250);
  for (long i = 0; i < 100; i++) indexmap_append(m, &rows[(size_t)i]);
  EXPECT_EQ(indexmap_getcapacity(m), 100);
  // Row 101 is the first that does not fit in 100, so the capacity grows by one step to 200.
  indexmap_append(m, &rows[100]);
  EXPECT_EQ(indexmap_getcapacity(m), 200);
  EXPECT_EQ(indexmap_getsize(m), 101);
  indexmap_clear(m);
  EXPECT_EQ(indexmap_getsize(m), 0);
  EXPECT_EQ(indexmap_getcapacity(m), 100);
  EXPECT_EQ(indexmap_datafromindex(m, 0), nullptr);
}

TEST_F(IndexMap, DeletesKeepTheOrderOfTheRest) {
  const char *abcdef = "abcdef";
  fill(abcdef);
  int absent = 0;
  // Removes b and e. The absent reference between them is skipped, and the call still returns 0.
  void *gone[] = {(void *)(abcdef + 1), &absent, (void *)(abcdef + 4)};
  EXPECT_EQ(indexmap_delete_multi(m, 3, gone), 0);
  EXPECT_EQ(order(), "acdf");
  // The indexes refer to the order before the call: in "acdf", 0 is a and 3 is f. Deleting one at
  // a time would put 3 out of range once a was gone and leave "cdf". 17 and -1 are skipped.
  long idx[] = {0, 17, -1, 3};
  EXPECT_EQ(indexmap_delete_index_multi(m, 4, idx), 0);
  EXPECT_EQ(order(), "cd");
  // Unlike the multiple forms, a single delete reports a missing row with -1.
  EXPECT_EQ(indexmap_delete(m, &absent), -1);
  EXPECT_EQ(order(), "cd");
  EXPECT_EQ(indexmap_delete_index(m, 2), -1);
  EXPECT_EQ(indexmap_delete_index(m, 0), 0);
  EXPECT_EQ(order(), "d");
  EXPECT_EQ(indexmap_delete(m, (void *)(abcdef + 3)), 0);
  EXPECT_EQ(order(), "");
}

TEST_F(IndexMap, MoveAndAbsentLookups) {
  const char *abcd = "abcd";
  fill(abcd);
  EXPECT_EQ(indexmap_move(m, (void *)(abcd + 3), 1), 0);
  EXPECT_EQ(order(), "adbc");
  // c is already at index 3, so this succeeds and changes nothing.
  EXPECT_EQ(indexmap_move(m, (void *)(abcd + 2), 3), 0);
  EXPECT_EQ(order(), "adbc");
  // The target index counts after the row is taken out: "adbc" without a is "dbc", and index 2
  // there gives "dbac".
  EXPECT_EQ(indexmap_move(m, (void *)abcd, 2), 0);
  EXPECT_EQ(order(), "dbac");
  int absent = 0;
  EXPECT_EQ(indexmap_move(m, &absent, 0), -1);
  // A marker value: a failed lookup must leave the output as it was.
  long out = 1234;
  EXPECT_EQ(indexmap_indexfromdata(m, &absent, &out), -1);
  EXPECT_EQ(out, 1234);
  EXPECT_EQ(indexmap_datafromindex(m, 4), nullptr);
  EXPECT_EQ(indexmap_datafromindex(m, -1), nullptr);
}

TEST_F(IndexMap, AReferenceAddedTwiceIsRefusedWithOneLine) {
  ConsoleCapture cap;
  const char *ab = "ab";
  fill(ab);
  // The same address as the first row. A reference can have only one index, or looking it up from
  // the data would be ambiguous.
  EXPECT_EQ(indexmap_append(m, (void *)ab), -1);
  EXPECT_EQ(order(), "ab");
  ASSERT_EQ(cap.texts().size(), 1u);
  EXPECT_NE(cap.texts()[0].find("indexmap:"), std::string::npos);
}

// Setting bit 32 turns an ASCII capital into its small letter, so A and a tie, and <= answers 1 on
// a tie.
long by_letter_keeping_ties(void *a, void *b) { return (*(char *)a | 32) <= (*(char *)b | 32); }
long by_letter_strict(void *a, void *b) { return (*(char *)a | 32) < (*(char *)b | 32); }

TEST_F(IndexMap, SortTakesTheLeftRowWhenTheCompareAnswersNonZero) {
  const char *rows = "bAaBca";
  fill(rows);
  indexmap_sort(m, by_letter_keeping_ties);
  EXPECT_EQ(order(), "AaabBc");
  // The map is emptied first, since the same references would otherwise be refused as duplicates
  // and the second sort would start from sorted rows.
  indexmap_clear(m);
  fill(rows);
  /* a strict compare answers 0 on a tie, so the later row comes first */
  indexmap_sort(m, by_letter_strict);
  EXPECT_EQ(order(), "aaABbc");
}

// At file level because the compare function receives two rows and no map.
t_indexmap *s_sorting;
long change_while_sorting(void *a, void *b) {
  // Static, so its address stays valid and differs from those of the rows being sorted.
  static int extra;
  indexmap_append(s_sorting, &extra);
  indexmap_delete(s_sorting, a);
  return *(char *)a <= *(char *)b;
}

TEST_F(IndexMap, AChangeFromInsideTheSortIsRefusedInsteadOfDeadlocking) {
  ConsoleCapture cap;
  const char *rows = "cab";
  fill(rows);
  s_sorting = m;
  indexmap_sort(m, change_while_sorting);
  // Sorted, with no row lost and none added, so both changes were refused while the comparison
  // itself still counted.
  EXPECT_EQ(order(), "abc");
  ASSERT_FALSE(cap.texts().empty());
  for (const std::string &t : cap.texts()) EXPECT_NE(t.find("indexmap:"), std::string::npos) << t;
}

}  // namespace
