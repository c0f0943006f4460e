/* The about box, opened by a document ("; zek about") in the program on a
   bare X server: its picture, the version over it, and a window that
   offers no minimising or maximising. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/display.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"

namespace {

bool light(juce::Colour c) { return c.getBrightness() > 0.6f; }
bool dark(juce::Colour c) { return c.getBrightness() < 0.3f; }
/* the picture's cords */
bool orange(juce::Colour c) { return c.getRed() > 180 && c.getGreen() > 120 && c.getGreen() < 190 && c.getBlue() < 110; }

TEST(AboutBox, ShowsTheVersionOverItsPictureWithoutMinimiseOrMaximise) {
  std::string doc = zektest::write_document(
      "about.zekpat", zektest::patcher_document({40, 40, 200, 120},
                                                {{"obj-1", "newobj", "loadbang", 20, 20, 60, 20, ""},
                                                 {"obj-2", "message", "; zek about", 20, 60, 80, 20, ""}},
                                                {{"obj-1", 0, "obj-2", 0}}));
  zektest::Program app(ZEK_RUNTIME, {doc});
  ASSERT_TRUE(app.started());
  unsigned long about = 0;
  ASSERT_TRUE(zektest::eventually([&] { return zektest::x_window_viewable(about = zektest::x_window_named(" ")); }))
      << app.err();

  /* the window manager is told: move and close, no minimise, maximise or resize */
  std::vector<long> motif = zektest::x_long_property(about, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  const long func_resize = 2, func_minimize = 8, func_maximize = 16, decor_minimize = 32, decor_maximize = 64;
  EXPECT_EQ(motif[1] & (func_resize | func_minimize | func_maximize), 0) << std::hex << motif[1];
  EXPECT_EQ(motif[2] & (decor_minimize | decor_maximize), 0) << std::hex << motif[2];

  juce::Rectangle<int> r = zektest::x_window_rect(about);
  juce::Image shot;
  int top = -1;
  /* the picture fills the window under its menu bar once it has painted */
  ASSERT_TRUE(zektest::eventually([&] {
    shot = zektest::screen_image(r);
    if (!shot.isValid()) return false;
    top = -1;
    for (int y = 0; y < 60 && top < 0; y++)
      if (dark(shot.getPixelAt(shot.getWidth() - 20, y)) && dark(shot.getPixelAt(shot.getWidth() / 2, y))) top = y;
    return top >= 0 && zektest::count_pixels(shot, shot.getBounds(), orange) > 300;
  })) << "no picture in the about box";
  /* the version, light on the dark picture, at its top left: the number
     after the word reaches well past where the word alone ends */
  juce::Rectangle<int> band(0, top, 200, 24);
  EXPECT_GT(zektest::count_pixels(shot, band, light), 40);
  int right = 0;
  for (int y = band.getY(); y < band.getBottom(); y++)
    for (int x = 0; x < band.getRight(); x++)
      if (light(shot.getPixelAt(x, y))) right = std::max(right, x);
  EXPECT_GT(right, 65) << "the version text ends at " << right;
  EXPECT_LT(right, 160);
  ASSERT_TRUE(app.running()) << app.err();
}

}  // namespace
