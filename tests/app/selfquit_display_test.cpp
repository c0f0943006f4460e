/* Documents that end the program themselves, with a display: the quit
   arrives inside a message (a loadbang's, a metro's tick, a message box's
   "; zek quit" line) whose objects
   the quit's closing of the windows frees.  Each run must end by itself
   with 0 and no sanitizer report; a case is one row of the table. */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/program.h"

namespace {

struct Case {
  const char *name;
  std::vector<zektest::DocBox> boxes;
  std::vector<zektest::DocCord> cords;
};

const Case kCases[] = {
    {"loadbang",
     {{"obj-1", "newobj", "loadbang", 20, 20, 80, 20, ""},
      {"obj-2", "newobj", "t 1", 20, 60, 80, 20, ""},
      {"obj-3", "newobj", "if $i1 == 1 then send zek quit", 20, 100, 200, 20, ""}},
     {{"obj-1", 0, "obj-2", 0}, {"obj-2", 0, "obj-3", 0}}},
    {"metro",
     {{"obj-1", "newobj", "loadbang", 20, 20, 80, 20, ""},
      {"obj-2", "newobj", "metro 20", 20, 60, 80, 20, ""},
      {"obj-3", "newobj", "t 1", 20, 100, 80, 20, ""},
      {"obj-4", "newobj", "if $i1 == 1 then send zek quit", 20, 140, 200, 20, ""}},
     {{"obj-1", 0, "obj-2", 0}, {"obj-2", 0, "obj-3", 0}, {"obj-3", 0, "obj-4", 0}}},
    {"messagebox",
     {{"obj-1", "newobj", "loadbang", 20, 20, 80, 20, ""},
      {"obj-2", "message", "; zek quit", 20, 60, 100, 20, ""}},
     {{"obj-1", 0, "obj-2", 0}}},
};

enum { RUNS = 20 };

TEST(SelfQuit, DocumentsThatQuitThemselvesEndCleanly) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (const Case &c : kCases) {
    std::string doc = zektest::write_document(std::string("quits_") + c.name + ".zekpat",
                                              zektest::patcher_document({40, 40, 320, 200}, c.boxes, c.cords));
    for (int run = 0; run < RUNS; run++) {
      SCOPED_TRACE(std::string(c.name) + " run " + std::to_string(run));
      zektest::Program app(ZEK_RUNTIME, {doc});
      ASSERT_TRUE(app.started());
      ASSERT_TRUE(app.wait_exit(60000)) << "still running\n" << app.out() << app.err();
      EXPECT_EQ(app.exit_status(), 0) << app.out() << app.err();
      ASSERT_FALSE(app.sanitizer_reported()) << app.err();
    }
  }
}

}  // namespace
