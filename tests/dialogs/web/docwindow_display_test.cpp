/* The documentation window of the program as a user meets it (Xvfb, a
   window manager, xdotool): a page opened from the command line shows in
   the window with its toolbar "docwindow" along the bottom, the search
   field takes what is typed into it, the toolbar's Find button opens the
   find bar, and the program quits cleanly afterwards.  What the window
   shows is read from the screen. */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {}));

int grey_distance(juce::Colour c, int level) {
  return std::abs(c.getRed() - level) + std::abs(c.getGreen() - level) + std::abs(c.getBlue() - level);
}

/* the search field's top border: the first row that is its grey across
   most of the window */
int field_top(const juce::Image &shot) {
  for (int y = 0; y < shot.getHeight() / 2; y++) {
    int n = 0;
    for (int x = 0; x < shot.getWidth(); x++) n += grey_distance(shot.getPixelAt(x, y), 153) < 30;
    if (n > shot.getWidth() * 8 / 10) return y;
  }
  return -1;
}

/* where the runs of columns that hold ink begin along a strip, one run a
   toolbar icon; ink differs from its row's background (the toolbar's
   gradient runs down, so a row's commonest colour), faded icons too */
std::vector<int> ink_runs(const juce::Image &strip) {
  std::vector<juce::Colour> background;
  for (int y = 0; y < strip.getHeight(); y++) {
    std::map<juce::uint32, int> seen;
    for (int x = 0; x < strip.getWidth(); x++) seen[strip.getPixelAt(x, y).getARGB()]++;
    auto most = std::max_element(seen.begin(), seen.end(), [](auto &a, auto &b) { return a.second < b.second; });
    background.push_back(juce::Colour(most->first));
  }
  std::vector<int> starts;
  int gap = 2;
  for (int x = 0; x < strip.getWidth(); x++) {
    bool ink = false;
    for (int y = 0; y < strip.getHeight() && !ink; y++) {
      juce::Colour c = strip.getPixelAt(x, y), b = background[(size_t)y];
      ink = std::abs(c.getRed() - b.getRed()) + std::abs(c.getGreen() - b.getGreen()) +
                std::abs(c.getBlue() - b.getBlue()) > 60;
    }
    if (ink && gap >= 2) starts.push_back(x);
    gap = ink ? 0 : gap + 1;
  }
  return starts;
}

/* rows of the find bar's blue-grey across the window */
int find_bar_rows(const juce::Image &shot) {
  int rows = 0;
  for (int y = 0; y < shot.getHeight() / 3; y++) {
    int n = 0;
    for (int x = 0; x < shot.getWidth(); x++) {
      juce::Colour c = shot.getPixelAt(x, y);
      n += c.getBlue() > 210 && c.getBlue() - c.getRed() > 10 && c.getRed() > 185 && c.getRed() < 220;
    }
    rows += n > shot.getWidth() / 2;
  }
  return rows;
}

TEST(DocumentationWindow, ShowsItsToolbarTakesTypingAndOpensTheFindBar) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  std::string page = zektest::write_document(
      "page.xml", "<?xml version=\"1.0\"?>\n<html><body><p>A page about metro.</p></body></html>\n");
  zektest::Program app(ZEK_RUNTIME, {page});
  ASSERT_TRUE(app.started());
  unsigned long win = 0;
  ASSERT_TRUE(zektest::eventually([&] {
    win = zektest::x_window_named("Documentation: file://" + page);
    return win && zektest::x_window_viewable(win);
  })) << app.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500)); /* the page loads, the window settles */
  juce::Rectangle<int> r = zektest::x_window_rect(win), bar = r.withTop(r.getBottom() - 26);

  /* the toolbar: ten buttons along the bottom */
  juce::Image shot = zektest::screen_image(r);
  std::vector<int> icons = ink_runs(zektest::screen_image(bar));
  EXPECT_GE(icons.size(), 10u) << "the toolbar's icons";

  /* the search field: its prompt only, then what was typed */
  int top = field_top(shot);
  ASSERT_GE(top, 0) << "the search field";
  juce::Rectangle<int> field(r.getX() + 12, r.getY() + top + 3, r.getWidth() / 2, 16);
  auto dark = [](juce::Colour c) { return c.getPerceivedBrightness() < 0.3f; };
  juce::Image before = zektest::screen_image(field);
  EXPECT_EQ(zektest::count_pixels(before, before.getBounds(), dark), 0) << "only the grey prompt";
  ASSERT_TRUE(zektest::click_at(field.getCentre()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(zektest::type_text("metro"));
  EXPECT_TRUE(zektest::eventually([&] {
    juce::Image now = zektest::screen_image(field);
    return zektest::count_pixels(now, now.getBounds(), dark) > 10;
  }, 30)) << "the typed text shows in the field";
  ASSERT_TRUE(zektest::key("Return"));

  /* the toolbar's seventh button, Find: the find bar opens at the top */
  EXPECT_EQ(find_bar_rows(zektest::screen_image(r)), 0);
  ASSERT_GE(icons.size(), 7u);
  ASSERT_TRUE(zektest::click_at({bar.getX() + icons[6] + 8, bar.getCentreY()}));
  EXPECT_TRUE(zektest::eventually([&] { return find_bar_rows(zektest::screen_image(r)) > 15; }, 30))
      << "the find bar shows";

  ASSERT_TRUE(app.running()) << app.err();
  ASSERT_TRUE(zektest::quit_with_keys(app, win));
  EXPECT_EQ(app.exit_status(), 0);
  EXPECT_FALSE(app.sanitizer_reported()) << app.err();
  /* toolkit assertions say the program asked the toolkit something wrong */
  const std::string said = app.out() + app.err();
  EXPECT_EQ(said.find("JUCE Assertion"), std::string::npos) << said;
}

}  // namespace
