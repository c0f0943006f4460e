/* Comments of the program on a display: a comment's text stays inside its
   box.  A comment saved without a line count keeps its saved width and
   wraps there, taking the lines its text needs, so that its text never
   runs over the box beside it (a green panel here).  A red panel marks
   where the canvas lies on the screen. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"
#include "tests/support/test_output_png.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {}));

using zektest::DocBox;

const char *kLong =
    "A comment of ninety characters, saved with no line count, wraps at the width it was saved.";

/* the centre of the pixels of one colour in a window */
juce::Point<int> centre_of(unsigned long window, juce::Colour c) {
  juce::Rectangle<int> r = zektest::x_window_rect(window);
  juce::Image shot = zektest::screen_image(r);
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < shot.getHeight(); y++)
    for (int x = 0; x < shot.getWidth(); x++)
      if (zektest::colour_near(shot.getPixelAt(x, y), c, 10)) sx += x, sy += y, n++;
  if (n < 50) return {-1, -1};
  return r.getPosition() + juce::Point<int>((int)(sx / n), (int)(sy / n));
}

TEST(CommentWrap, TextSavedWithoutALineCountWrapsInsideItsBox) {
  zektest::WindowManager wm; /* the quit keys reach a focused window */
  ASSERT_TRUE(wm.running()) << "openbox";
  std::vector<DocBox> boxes = {
      {"obj-1", "panel", "", 10, 10, 10, 10, "\"bgcolor\" : [ 1.0, 0.0, 0.0, 1.0 ], \"rounded\" : 0"},
      {"obj-2", "comment", kLong, 40, 40, 150, 60, ""},
      {"obj-3", "panel", "", 200, 40, 100, 60, "\"bgcolor\" : [ 0.0, 0.8, 0.0, 1.0 ], \"rounded\" : 0"},
  };
  zektest::Program app(ZEK_RUNTIME, {zektest::write_document("comments.zekpat",
                                                              zektest::patcher_document({60, 120, 420, 300}, boxes, {}))});
  ASSERT_TRUE(app.started());
  unsigned long window = 0;
  juce::Point<int> marker;
  ASSERT_TRUE(zektest::eventually([&] {
    window = zektest::x_window_named("comments");
    return window && zektest::x_window_viewable(window) && (marker = centre_of(window, juce::Colours::red)).x >= 0;
  })) << app.err();
  zektest::run_loop(500);
  /* the canvas's origin: the marker's middle is 15 units in on each side */
  juce::Point<int> origin = marker - juce::Point<int>(15, 15);
  juce::Rectangle<int> canvas(origin.x, origin.y, 320, 160);
  juce::Image shot = zektest::screen_image(canvas);
  ASSERT_TRUE(shot.isValid());
  /* text, anti-aliased: dark pixels */
  auto is_text = [](juce::Colour c) { return c.getBrightness() < 0.45f; };
  /* the comment's saved column, as tall as its text needs, and 2 pixels of
     the text field's margins' slack */
  juce::Rectangle<int> column(40 - 2, 40 - 2, 150 + 4, 120);
  int inside = 0, outside = 0;
  juce::Rectangle<int> ink;
  for (int y = 0; y < shot.getHeight(); y++)
    for (int x = 0; x < shot.getWidth(); x++) {
      /* the window's own edge may lie in the first columns */
      if (x < 3 || !is_text(shot.getPixelAt(x, y))) continue;
      if (column.contains(x, y)) {
        inside++;
        ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
      } else {
        outside++;
      }
    }
  zektest::save_test_png(shot, "comment_wrap.png");
  EXPECT_GT(inside, 100) << "the comment's text shows";
  EXPECT_EQ(outside, 0) << "text pixels outside the comment's column (over its neighbour)";
  EXPECT_GT(ink.getHeight(), 40) << "the text wraps to the lines it needs: " << ink.toString();
  int green = zektest::count_pixels(shot, {200, 40, 100, 60}, [](juce::Colour c) {
    return zektest::colour_near(c, juce::Colour::fromFloatRGBA(0.0f, 0.8f, 0.0f, 1.0f), 12);
  });
  EXPECT_GT(green, 100 * 60 * 95 / 100) << "the neighbour shows whole";
  ASSERT_TRUE(app.running()) << app.err();
  ASSERT_TRUE(zektest::quit_with_keys(app, window));
  EXPECT_FALSE(app.sanitizer_reported()) << app.err();
}

}  // namespace
