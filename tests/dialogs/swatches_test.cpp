/* The swatch palette: the built-in colours, partial and oversized swatch
   files, a malformed file, and two changed swatches surviving a shut-down
   and the next start. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialogs_private.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "patcher/textfile_bridge.h"
#include "zek/zek.h"
#include "zek/zek_preferences.h"


namespace {

// Each call makes a new folder, so the fixed file name cannot clash between calls. mkdtemp writes
// the final name into its argument, which is why the template is a local array and not a literal.
std::string temp_file(const std::string &text) {
  char dir[] = "/tmp/zekswatchXXXXXX";
  std::string path = std::string(mkdtemp(dir)) + "/test.zekswatches";
  FILE *f = fopen(path.c_str(), "w");
  fputs(text.c_str(), f);
  fclose(f);
  return path;
}

/* n entries of the colour (i/100, 0.5, 0.25, 0.75), the tenth with only three values */
std::string swatch_file(int n) {
  std::string s = "{\"swatches\": [";
  for (int i = 0; i < n; i++) {
    char e[128];
    // Index 9 is the tenth entry, left without an alpha value; the comma goes before each entry
    // but the first.
    if (i == 9) snprintf(e, sizeof e, "%s{\"color\": [0.1, 0.2, 0.3]}", i ? "," : "");
    else snprintf(e, sizeof e, "%s{\"color\": [%g, 0.5, 0.25, 0.75]}", i ? "," : "", i / 100.0);
    s += e;
  }
  return s + "]}";
}

t_jrgba swatch(long i) {
  // No real colour has a component of -1, so a get that fills nothing in shows up as a mismatch.
  t_jrgba c = {-1, -1, -1, -1};
  swatches_get(i, &c);
  return c;
}

class Swatches : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dialogstest::make_config_folder();
    zek_kernel_init();
    jpatcher_api_init();
  }
  void SetUp() override {
    // Both the palette in memory and any saved file must go, or the colours one test saves would
    // be read by the next.
    swatches_reset();
    short path = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &path), 0);
    for (const char *n : {"swatches.zekswatches", "swatches.zekpref"}) {
      std::string full;
      if (zek::textfile_pathname(path, n, full) == 0) remove(full.c_str());
    }
  }
};

TEST_F(Swatches, BuiltinPalette) {
  struct Case {
    long index;
    double r, g, b;
  };
  // Index 55 is the last of the 56 swatches.
  const Case cases[] = {
      {0, 0, 0, 0}, {1, 1, 1, 1}, {8, 0.811765, 0.372549, 0.372549}, {52, 0.96, 0.44, 0.48}, {53, 0.28, 0.92, 0.64},
      {55, 0.741176, 0.184314, 0.756863},
  };
  for (const Case &c : cases) {
    t_jrgba got = swatch(c.index);
    EXPECT_DOUBLE_EQ(got.red, c.r) << c.index;
    EXPECT_DOUBLE_EQ(got.green, c.g) << c.index;
    EXPECT_DOUBLE_EQ(got.blue, c.b) << c.index;
    EXPECT_EQ(got.alpha, 1.0);
  }
}

TEST_F(Swatches, SixtyEntriesFillTheFiftySixAndTenChangeOnlyTheFirstTen) {
  // Entries 56 to 59 have no swatch to go to. The last swatch takes entry 55, whose red is 55/100
  // = 0.55.
  ASSERT_EQ(swatches_read(temp_file(swatch_file(60)).c_str(), 0), 0);
  EXPECT_NEAR(swatch(55).red, 0.55, 1e-6);
  EXPECT_NEAR(swatch(55).alpha, 0.75, 1e-6);
  swatches_reset();
  // Taken after the reset and before the second read, so these are the built-in colours that must
  // survive it.
  t_jrgba eleventh = swatch(10), tenth = swatch(9);
  ASSERT_EQ(swatches_read(temp_file(swatch_file(10)).c_str(), 0), 0);
  EXPECT_NEAR(swatch(8).red, 0.08, 1e-6);
  EXPECT_DOUBLE_EQ(swatch(9).red, tenth.red) << "fewer than four values keep the old colour";
  EXPECT_DOUBLE_EQ(swatch(10).red, eleventh.red) << "swatch 11 is not in the file";
}

TEST_F(Swatches, MalformedFilesLeaveTheBuiltinPalette) {
  t_jrgba before = swatch(20);
  for (const char *text : {"", "{", "{\"swatches\": []}", "{\"other\": 1}", "{\"swatches\": [1, \"x\"]}"}) {
    // The result is not checked in this loop, only that swatch 20 keeps its colour; the refusal of
    // an empty array is checked below.
    swatches_read(temp_file(text).c_str(), 0);
    EXPECT_DOUBLE_EQ(swatch(20).red, before.red) << text;
  }
  EXPECT_EQ(swatches_read("/tmp/no/such/file.zekswatches", 0), -1);
  EXPECT_EQ(swatches_read(temp_file("{\"swatches\": []}").c_str(), 0), -1);
}

TEST_F(Swatches, TwoChangedSwatchesComeBackAfterShutdown) {
  t_jrgba a = {0.1, 0.2, 0.3, 1}, b = {0.9, 0.8, 0.7, 0.5};
  swatches_set(3, &a);
  swatches_set(40, &b);
  EXPECT_TRUE(swatches_isdirty());
  // Shutting down writes the changed palette and clears the dirty mark. The first get after the
  // reset then reads the file, so the values checked have been through its text.
  swatches_shutdown();
  EXPECT_FALSE(swatches_isdirty());
  swatches_reset();  // the next run: built-in palette, file not read yet
  EXPECT_NEAR(swatch(3).blue, 0.3, 1e-6);
  EXPECT_NEAR(swatch(40).alpha, 0.5, 1e-6);
}

TEST_F(Swatches, AnUnchangedPaletteWritesNothing) {
  // Uses the palette without changing it; a null colour is allowed when the value is not wanted.
  swatches_get(0, nullptr);
  swatches_shutdown();
  short path = 0;
  preferences_path(nullptr, 1, &path);
  t_fileinfo info;
  // SetUp removed any earlier file, so one found here could only come from the shutdown above.
  EXPECT_NE(path_fileinfo("swatches.zekswatches", path, &info), 0);
}

}  // namespace
