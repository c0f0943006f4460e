/*
 * Calls the retired editor entry points with null arguments and checks that each posts one fixed
 * console line and that the two constructors return null.
 */
#include <gtest/gtest.h>

#include "tests/support/console_capture.h"
#include "zek/zek.h"
#include "zek/zek_edstubs.h"

extern "C" {
void ed_open(void *);
void *off_new(void *);
void off_size(void *);
}

TEST(EditorStubs, EachSaysItIsGone) {
  zek_kernel_init();
  ConsoleCapture cap;
  EXPECT_EQ(ed_new(nullptr), nullptr);
  ed_settext(nullptr, nullptr, 0);
  ed_vis(nullptr);
  off_tooff(nullptr, nullptr, nullptr);
  ed_open(nullptr);
  EXPECT_EQ(off_new(nullptr), nullptr);
  off_size(nullptr);
  struct Want {
    long kind;
    const char *text;
  };
  const Want kWant[] = {{1, "ed_new: no longer supported"}, {1, "ed_settext: no longer supported"},
                        {1, "ed_vis: no longer supported"},  {3, "off_tooff: not supported"},
                        {3, "ed_open: need to implement"},   {3, "off_new: not supported"},
                        {3, "off_size: not supported"}};
  std::vector<PostedLine> lines = cap.lines();
  // The loop below indexes kWant by line number, so a wrong count has to end the test here. Lines
  // are compared in the order of the calls above.
  ASSERT_EQ(lines.size(), std::size(kWant));
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].kind, kWant[i].kind) << i;
    EXPECT_EQ(lines[i].text, kWant[i].text) << i;
  }
}
