/*
 * Holds the table of common symbols against a golden list and against hand-picked positions.
 * read_golden turns the text file into a vector of names, and the first test interns each one with
 * gensym and compares pointers with the table. Pointer comparison is enough because gensym gives
 * one record for one text. The golden path is relative, so the tests depend on the working
 * directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "zek/zek.h"

namespace {
/* The golden list: one line per position, "N \"name\"" with C escapes. */
std::vector<std::string> read_golden() {
  std::ifstream in("tests/kernel/symbols/commonsyms_golden.txt");
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    size_t q = line.find('"');
    // The text before the quote is the position counted from 1, so a dropped or doubled line in
    // the list shows up here.
    EXPECT_EQ(std::stol(line.substr(0, q)), (long)names.size() + 1) << line;
    std::string name;
    // Stops short of the closing quote; a backslash is dropped and the character after it is kept
    // as it stands.
    for (size_t i = q + 1; i + 1 < line.size(); i++) {
      if (line[i] == '\\') i++;
      name += line[i];
    }
    names.push_back(name);
  }
  return names;
}
}  // namespace

TEST(CommonSymbols, TableHoldsTheNamesInOrder) {
  zek_kernel_init();
  t_common_symbols_slot *table = common_symbols_gettable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, common_symbols_gettable());
  EXPECT_EQ(table, g_common_symbols);
  EXPECT_EQ(table[0].version, 500);
  // One slot is one pointer wide, so version and sym share the same storage; slot 0 uses version
  // and names start at slot 1.
  EXPECT_EQ(sizeof(table[0]), sizeof(void *));
  std::vector<std::string> golden = read_golden();
  ASSERT_EQ(golden.size(), 1454u);
  for (size_t i = 0; i < golden.size(); i++)
    ASSERT_EQ(table[i + 1].sym, gensym(golden[i].c_str())) << "position " << i + 1 << " " << golden[i];
}

TEST(CommonSymbols, FixedPositions) {
  zek_kernel_init();
  t_common_symbols_slot *t = common_symbols_gettable();
  EXPECT_STREQ(t[1].sym->s_name, "_preset");
  EXPECT_STREQ(t[1454].sym->s_name, "Sans Serif");
  EXPECT_EQ(t[812].sym, gensym("zek"));
  EXPECT_EQ(t[921].sym, ps_nothing);
  EXPECT_EQ(t[164].sym, gensym(" "));
  /* the three names that hold two positions */
  EXPECT_EQ(t[269].sym, t[270].sym);
  EXPECT_STREQ(t[269].sym->s_name, "delete");
  EXPECT_EQ(t[569].sym, t[781].sym);
  EXPECT_STREQ(t[569].sym->s_name, "lines");
  EXPECT_EQ(t[644].sym, t[646].sym);
  EXPECT_STREQ(t[644].sym->s_name, "insert");
  /* the by-name reader */
  EXPECT_EQ(ZEK_CSYM(bang), gensym("bang"));
  EXPECT_EQ(ZEK_CSYM(pound_N), gensym("#N"));
  EXPECT_EQ(ZEK_CSYM(utf_16le), gensym("utf-16le"));
  EXPECT_EQ(ZEK_CSYM(nothing), ps_nothing);
  EXPECT_EQ(ZEK_CSYM(angle_default), gensym("<default>"));
}
