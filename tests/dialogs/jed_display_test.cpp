/* The program's text editor as a user plays it (Xvfb, a window manager,
   xdotool): New Text (Shift-Ctrl-N) from a patcher window opens an
   editor, Ctrl+F shows its find bar, and Return in the bar selects the
   next occurrence of what was typed there.  What the window shows is read
   from the screen. */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {}));

/* the find bar's blue-grey, the rows of it across most of the window */
bool bar_colour(juce::Colour c) {
  return c.getBlue() > 210 && c.getBlue() - c.getRed() > 10 && c.getRed() > 185 && c.getRed() < 220;
}
juce::Rectangle<int> find_bar(const juce::Image &shot) {
  int top = -1, bottom = -1;
  for (int y = 0; y < shot.getHeight() / 2; y++) {
    int n = zektest::count_pixels(shot, {0, y, shot.getWidth(), 1}, bar_colour);
    if (n > shot.getWidth() / 2) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  return top < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(0, top, shot.getWidth(), bottom - top + 1);
}

/* neither the page's white nor the text's ink: a selection's colour */
bool tinted(juce::Colour c) {
  return c.getPerceivedBrightness() > 0.5f && c.getPerceivedBrightness() < 0.95f && c.getBlue() > c.getRed() + 15;
}

TEST(TextEditorWindow, CtrlFShowsTheFindBarAndReturnSelectsTheNextHit) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  zektest::Program app(ZEK_RUNTIME,
                       {zektest::write_document("texts.zekpat", zektest::patcher_document({60, 120, 300, 200}, {}, {}))});
  ASSERT_TRUE(app.started());
  unsigned long patcher = 0, editor = 0;
  ASSERT_TRUE(zektest::eventually([&] {
    patcher = zektest::x_window_named("texts");
    return patcher && zektest::x_window_viewable(patcher);
  })) << app.err();
  ASSERT_TRUE(zektest::xdotool("windowactivate --sync " + juce::String((juce::int64)patcher)));
  ASSERT_TRUE(zektest::key("ctrl+shift+n"));
  ASSERT_TRUE(zektest::eventually([&] {
    editor = zektest::x_window_named("Untitled1");
    return editor && zektest::x_window_viewable(editor) && zektest::x_active_window() == editor;
  })) << app.err();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(zektest::type_text("alpha beta gamma beta"));
  juce::Rectangle<int> r = zektest::x_window_rect(editor);
  EXPECT_TRUE(find_bar(zektest::screen_image(r)).isEmpty());

  ASSERT_TRUE(zektest::key("ctrl+f"));
  juce::Rectangle<int> bar;
  ASSERT_TRUE(zektest::eventually([&] { return !(bar = find_bar(zektest::screen_image(r))).isEmpty(); }, 30))
      << "Ctrl+F shows the find bar";
  EXPECT_GE(bar.getHeight(), 20);
  /* the text lies below the bar */
  juce::Rectangle<int> text(r.getX(), r.getY() + bar.getBottom(), r.getWidth(), 30);
  juce::Image before = zektest::screen_image(text);
  EXPECT_LT(zektest::count_pixels(before, before.getBounds(), tinted), 10) << "nothing selected yet";

  /* the bar's field has the keyboard focus: typing and Return find */
  ASSERT_TRUE(zektest::type_text("beta"));
  ASSERT_TRUE(zektest::key("Return"));
  EXPECT_TRUE(zektest::eventually([&] {
    juce::Image now = zektest::screen_image(text);
    return zektest::count_pixels(now, now.getBounds(), tinted) > 40;
  }, 30)) << "the hit is selected";
  EXPECT_TRUE(app.running()) << app.err();
  EXPECT_FALSE(app.sanitizer_reported()) << app.err();
}

}  // namespace
