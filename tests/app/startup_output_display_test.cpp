/* The program started on a bare X server (no window manager ever ran on
   it, so the manager's atoms do not exist yet) opens its windows without
   an X error or a toolkit assertion in its output. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/display.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"

namespace {

TEST(StartupOutput, ABareServerGetsNoXErrorAndNoAssertion) {
  std::string doc = zektest::write_document(
      "bare.zekpat", zektest::patcher_document({100, 100, 300, 200}, {{"obj-1", "newobj", "print hello", 20, 20, 80, 20, ""}}, {}));
  zektest::Program app(ZEK_RUNTIME, {doc});
  ASSERT_TRUE(app.started());
  ASSERT_TRUE(zektest::eventually([] { return zektest::x_window_viewable(zektest::x_window_named("bare")); }))
      << app.err();
  ASSERT_TRUE(zektest::eventually([] { return zektest::x_window_viewable(zektest::x_window_named("Zek")); }));
  usleep(1500000);
  ASSERT_TRUE(app.running()) << app.err();
  std::string out = app.out() + app.err();
  EXPECT_EQ(out.find("X returned"), std::string::npos) << out;
  EXPECT_EQ(out.find("JUCE Assertion"), std::string::npos) << out;
}

}  // namespace
