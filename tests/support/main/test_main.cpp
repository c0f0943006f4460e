/* The main of every test program.  A program whose every case was skipped
   for want of something (a display, a sound card) tested nothing: it ends
   with ctest's skip code, so the run shows it skipped, not passed.  A
   display test (labelled so: ZEK_TEST_DISPLAY=1) does so for any case
   skipped; under the X server that the suite started for it
   (tests/support/xserver.sh) nothing may be missing, so a skipped case
   there fails it. */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kSkipped = 77; /* SKIP_RETURN_CODE of every test */

bool set(const char *name) {
  const char *v = getenv(name);
  return v && std::strcmp(v, "1") == 0;
}
}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  const testing::UnitTest &u = *testing::UnitTest::GetInstance();
  if (rc != 0 || u.skipped_test_count() == 0) return rc;
  bool fail = set("ZEK_TEST_XSERVER");
  bool skipped = set("ZEK_TEST_DISPLAY") || u.skipped_test_count() == u.test_to_run_count();
  std::fprintf(stderr, "%d case(s) skipped%s:\n", u.skipped_test_count(),
               fail ? " under the X server started for them, which fails the test" : "");
  for (int i = 0; i < u.total_test_suite_count(); i++) {
    const testing::TestSuite *s = u.GetTestSuite(i);
    for (int j = 0; j < s->total_test_count(); j++) {
      const testing::TestInfo *t = s->GetTestInfo(j);
      if (t->result()->Skipped()) std::fprintf(stderr, "  %s.%s\n", s->name(), t->name());
    }
  }
  return fail ? 1 : skipped ? kSkipped : 0;
}
