/* The documentation window at a saved rectangle larger than the default
   (Xvfb, a window manager, xdotool): with "docwindow_docrect" kept as
   800 x 600 in the preferences, Help > Introduction opens the window at
   that size showing the page's text and the search field across its
   whole width.  What the window shows is read from the screen. */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/dialogs/web/docscreen.h"
#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {}));

/* the search field's top border: the first row, in the window's top part,
   that is the field's grey across most of the window's width */
int field_top(const juce::Image &shot) {
  for (int y = 0; y < shot.getHeight() / 4; y++) {
    int n = 0;
    for (int x = 0; x < shot.getWidth(); x++) n += zektest::colour_near(shot.getPixelAt(x, y), juce::Colour(153, 153, 153), 30);
    if (n > shot.getWidth() * 9 / 10) return y;
  }
  return -1;
}

TEST(DocumentationWindow, OpensAtASavedLargerRectangleWithItsPageAndFullWidthSearchField) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  std::string config = zektest::new_config_folder();
  std::string folder = config + "/Zekruntime Folder";
  mkdir(folder.c_str(), 0700);
  std::ofstream(folder + "/zekpreferences.zekpref")
      << "{ \"preferences\" : { \"docwindow_docrect\" : [ 100, 100, 800, 600 ] } }\n";
  std::string doc = zektest::write_document(
      "bigdoc.zekpat", zektest::patcher_document({680, 120, 520, 240},
                                                 {{"obj-1", "comment", "Help", 20, 20, 100, 20, ""}}, {}));
  zektest::Program app(ZEK_RUNTIME, {doc}, config);
  ASSERT_TRUE(app.started());
  unsigned long patcher = 0;
  ASSERT_TRUE(zektest::eventually([&] {
    patcher = zektest::x_window_named("bigdoc");
    return patcher && zektest::x_window_viewable(patcher);
  })) << app.err();
  usleep(700000); /* a window that has just come up takes the focus a moment later */

  ASSERT_TRUE(zektest::click_at(zektest::x_window_rect(patcher).getCentre()));
  usleep(400000);
  ASSERT_TRUE(zektest::choose_from_bar(zektest::x_window_bounds(patcher), 5, "Right"));
  std::vector<juce::Rectangle<int>> rows;
  ASSERT_TRUE(zektest::eventually([&] { return (rows = zektest::menu_rows()).size() == 3; }, 50)) << rows.size();
  usleep(600000); /* a menu takes no click in its first moments */
  ASSERT_TRUE(zektest::click_at(rows[0].getCentre())); /* Introduction */

  unsigned long win = 0;
  std::string title;
  ASSERT_TRUE(zektest::eventually([&] { return (win = zektest::doc_window(&title)) != 0; }, 200)) << app.err();
  juce::Rectangle<int> r;
  ASSERT_TRUE(zektest::eventually([&] {
    r = zektest::x_window_rect(win);
    return r.getWidth() == 800;
  }, 50)) << r.toString();
  EXPECT_GE(r.getHeight(), 600) << "the saved height, the menu bar over it";

  /* the page's ink below the menu bar and the field, above the toolbar,
     and the field's border across the window; then again once the user
     has made the window larger still */
  auto ink = [&] {
    juce::Image page = zektest::screen_image(r.withTrimmedTop(60).withTrimmedBottom(30));
    return zektest::count_pixels(page, page.getBounds(), [](juce::Colour c) { return c.getPerceivedBrightness() < 0.45f; });
  };
  EXPECT_TRUE(zektest::eventually([&] { return ink() > 400; }, 100)) << "the page's text: " << ink() << " dark pixels";
  EXPECT_GE(field_top(zektest::screen_image(r)), 0) << "the search field across the window";

  ASSERT_TRUE(zektest::xdotool("windowsize " + juce::String((juce::int64)win) + " 900 650"));
  ASSERT_TRUE(zektest::eventually([&] {
    r = zektest::x_window_rect(win);
    return r.getWidth() == 900;
  }, 50)) << r.toString();
  EXPECT_TRUE(zektest::eventually([&] { return field_top(zektest::screen_image(r)) >= 0 && ink() > 400; }, 50))
      << "resized: the field and the page follow the window";

  ASSERT_TRUE(app.running()) << app.err();
  ASSERT_TRUE(zektest::quit_with_keys(app, win));
  EXPECT_EQ(app.exit_status(), 0);
  EXPECT_FALSE(app.sanitizer_reported()) << app.err();
}

}  // namespace
