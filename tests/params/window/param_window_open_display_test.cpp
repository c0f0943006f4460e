/* The Parameters window opened as a user opens it in the program (Xvfb, a
   window manager, xdotool): a double-click on the parameter test box of a
   patcher holding parameter boxes opens the window of its top-level
   patcher, whose table lists one row per parameter; closed and opened
   again it comes back; the program then quits cleanly.  A red panel
   beside the test box tells where the boxes lie on the screen. */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {}));

using zektest::DocBox;

std::string params_document() {
  std::vector<DocBox> boxes = {
      {"obj-0", "panel", "", 20, 60, 20, 20, "\"bgcolor\" : [ 1, 0, 0, 1 ], \"rounded\" : 0"},
      {"obj-1", "param_tester", "", 60, 60, 90, 20, "\"parameter_enable\" : 1"},
      {"obj-2", "kyvo.gain~", "", 170, 20, 40, 140, "\"parameter_enable\" : 1"},
  };
  return zektest::patcher_document({60, 120, 360, 220}, boxes, {});
}

juce::Point<int> marker_in(unsigned long window) {
  juce::Rectangle<int> r = zektest::x_window_rect(window);
  juce::Image shot = zektest::screen_image(r);
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < shot.getHeight(); y++)
    for (int x = 0; x < shot.getWidth(); x++)
      if (zektest::colour_near(shot.getPixelAt(x, y), juce::Colours::red, 10)) sx += x, sy += y, n++;
  if (n < 100) return {-1, -1};
  return r.getPosition() + juce::Point<int>((int)(sx / n), (int)(sy / n));
}

/* the lines of text in the table's Name column, the column header first */
int name_lines(unsigned long window) {
  juce::Image shot = zektest::screen_image(zektest::x_window_rect(window));
  int lines = 0;
  bool in = false;
  for (int y = 0; y < shot.getHeight(); y++) {
    bool ink = zektest::count_pixels(shot, {75, y, 80, 1}, [](juce::Colour c) {
                 return c.getPerceivedBrightness() < 0.35f;
               }) > 0;
    if (ink && !in) lines++;
    in = ink;
  }
  return lines;
}

const char *const kTitle = "Parameter Objects in 'params'";

TEST(ParametersWindow, ADoubleClickOnTheTestBoxOpensItWithARowPerParameter) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  zektest::Program app(ZEK_RUNTIME, {zektest::write_document("params.zekpat", params_document())});
  ASSERT_TRUE(app.started());
  unsigned long patcher = 0;
  juce::Point<int> marker;
  ASSERT_TRUE(zektest::eventually([&] {
    patcher = zektest::x_window_named("params");
    return patcher && zektest::x_window_viewable(patcher) && (marker = marker_in(patcher)).x >= 0;
  })) << app.err();
  auto window_shows = [] {
    unsigned long w = zektest::x_window_named(kTitle);
    return w && zektest::x_window_viewable(w);
  };
  EXPECT_FALSE(window_shows());
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round ? "opened again" : "opened");
    ASSERT_TRUE(zektest::xdotool("windowactivate --sync " + juce::String((juce::int64)patcher)));
    /* the test box's middle lies 40 units right of the marker's */
    ASSERT_TRUE(zektest::double_click_at(marker + juce::Point<int>(40, 0)));
    ASSERT_TRUE(zektest::eventually(window_shows, 50)) << app.err();
    unsigned long w = zektest::x_window_named(kTitle);
    /* the header, then the test box and the gain fader */
    EXPECT_TRUE(zektest::eventually([&] { return name_lines(w) == 3; }, 30)) << name_lines(w);
    /* closed through the window manager, asked again now and then: a
       request that comes before the window takes requests is lost; then no
       window of its title shows, none stood empty beside it */
    std::string close = "wmctrl -i -c " + std::to_string(w);
    int asked = 0;
    ASSERT_TRUE(zektest::eventually([&] {
      if (asked++ % 10 == 0 && system(close.c_str()) != 0) ADD_FAILURE() << close;
      return !window_shows();
    }, 100));
  }
  ASSERT_TRUE(app.running()) << app.err();
  ASSERT_TRUE(zektest::quit_with_keys(app, patcher));
  EXPECT_EQ(app.exit_status(), 0);
  EXPECT_FALSE(app.sanitizer_reported()) << app.err();
}

}  // namespace
