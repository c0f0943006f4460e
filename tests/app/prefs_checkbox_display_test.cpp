/* A check-box cell of the Preferences window clicked through the X server
   turns over, and the program prints no toolkit assertion while it
   redraws. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/display.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"
#include "tests/support/xdo.h"

namespace {

TEST(PreferencesWindow, ACheckBoxCellClickedTurnsOverWithoutAToolkitAssertion) {
  std::string doc = zektest::write_document(
      "prefs.zekpat", zektest::patcher_document({700, 600, 200, 120},
                                                {{"obj-1", "newobj", "loadbang", 20, 20, 60, 20, ""},
                                                 {"obj-2", "message", "; zek preferences", 20, 60, 110, 20, ""}},
                                                {{"obj-1", 0, "obj-2", 0}}));
  zektest::Program app(ZEK_RUNTIME, {doc});
  ASSERT_TRUE(app.started());
  unsigned long prefs = 0;
  ASSERT_TRUE(zektest::eventually(
      [&] { return zektest::x_window_viewable(prefs = zektest::x_window_named("Preferences")); }))
      << app.err();
  juce::Rectangle<int> r = zektest::x_window_rect(prefs);
  /* the value column's cell of the second setting ("Help In Locked
     Patchers", a check box, off) */
  juce::Rectangle<int> cell(r.getX() + 358, r.getY() + 68, 20, 16);
  juce::Image before;
  ASSERT_TRUE(zektest::eventually([&] {
    before = zektest::screen_image(cell);
    return before.isValid() && zektest::count_pixels(before, before.getBounds(), [](juce::Colour c) {
             return c.getBrightness() < 0.5f;
           }) > 4;
  })) << "no check box drawn in the cell";
  std::string out_before = app.out() + app.err();
  for (int click = 0; click < 2; click++) {
    juce::Image shown = zektest::screen_image(cell);
    ASSERT_TRUE(zektest::click_at({r.getX() + 368, r.getY() + 76}));
    /* the box turns over */
    EXPECT_TRUE(zektest::eventually([&] {
      juce::Image now = zektest::screen_image(cell);
      for (int y = 0; y < now.getHeight(); y++)
        for (int x = 0; x < now.getWidth(); x++)
          if (now.getPixelAt(x, y) != shown.getPixelAt(x, y)) return true;
      return false;
    })) << "click " << click;
    usleep(1000000);
  }
  ASSERT_TRUE(app.running()) << app.err();
  std::string out = app.out() + app.err();
  EXPECT_EQ(out.find("JUCE Assertion"), std::string::npos) << out;
}

}  // namespace
