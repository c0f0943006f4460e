/* A display test that finds no display: the runner's own test
   (suite_runner_test.sh) checks that it fails under the suite's X server
   and shows as skipped without one. */
#include <gtest/gtest.h>

TEST(SkipProbe, FindsNoDisplay) { GTEST_SKIP() << "no display"; }
