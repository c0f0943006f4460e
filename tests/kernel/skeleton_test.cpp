/*
 * Checks the 16-byte atom size and that one post call yields one console line of kind 0, its
 * percent sign intact.
 */
#include <gtest/gtest.h>
#include "tests/support/console_capture.h"

extern "C" int zek_header_c_probe(void);

TEST(Skeleton, AtomIs16BytesAndHeaderCompilesAsC) {
  EXPECT_EQ(sizeof(t_atom), 16u);
  EXPECT_EQ(zek_header_c_probe(), 16);
}

TEST(Skeleton, PostReachesTheSinkOnce) {
  ConsoleCapture cap;
  post("%s", "100% sure");
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "100% sure");
  EXPECT_EQ(lines[0].kind, 0);
}
