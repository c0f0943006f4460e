/* A document window as the program opens it: from the moment the server
   shows it, the window holds its patcher's background or what the
   program drew, never what lay under it.  The screen's root is filled
   with a colour that no document here uses, and the window is read back
   as soon as it is mapped and again for a while after. */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "graphics/desktop/jdesktop_internal.h"
#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/program.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {}));

bool magenta(juce::Colour c) { return c.getRed() > 240 && c.getGreen() < 15 && c.getBlue() > 240; }

TEST(WindowFirstFrame, AMappedWindowNeverShowsWhatLayUnderIt) {
  auto *dpy = (Display *)zek::desktop_x_display();
  ASSERT_NE(dpy, nullptr);
  const ::Window root = DefaultRootWindow(dpy);
  XSetWindowBackground(dpy, root, 0xff00ff);
  XClearWindow(dpy, root);
  XSync(dpy, False);
  std::vector<zektest::DocBox> boxes;
  for (int i = 0; i < 200; i++)
    boxes.push_back({"obj-" + std::to_string(i + 1), "newobj", "+ 1", 8.0 + 64 * (i % 20), 4.0 + 24 * (i / 20), 56, 18, ""});
  std::string text = zektest::patcher_document({60, 60, 1300, 800}, boxes, {});
  /* a pale blue patcher, so that its background is told from a default white */
  const std::string key = "\"boxes\"";
  text.insert(text.find(key), "\"bgcolor\" : [ 0.8, 0.9, 1.0, 1.0 ],\n  ");
  zektest::Program app(ZEK_RUNTIME, {zektest::write_document("firstframe.zekpat", text)});
  ASSERT_TRUE(app.started());
  unsigned long w = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    w = zektest::x_window_named("firstframe");
    if (w && zektest::x_window_viewable(w)) break;
    w = 0;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ASSERT_NE(w, 0u) << app.err();
  int shots = 0, worst = 0;
  const auto watch = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < watch) {
    juce::Rectangle<int> r = zektest::x_window_rect(w);
    juce::Image shot = zektest::screen_image(r);
    if (!shot.isValid()) continue;
    shots++;
    worst = std::max(worst, zektest::count_pixels(shot, shot.getBounds(), magenta));
  }
  EXPECT_GT(shots, 0);
  EXPECT_EQ(worst, 0) << "pixels of the screen under the window, in " << shots << " pictures";
  /* and the picture it settles on is the patcher's */
  juce::Image last = zektest::screen_image(zektest::x_window_rect(w));
  const int pale = zektest::count_pixels(last, last.getBounds(), [](juce::Colour c) {
    return std::abs(c.getRed() - 204) <= 2 && std::abs(c.getGreen() - 230) <= 2 && c.getBlue() >= 253;
  });
  EXPECT_GT(pale, last.getWidth() * last.getHeight() / 4);
}

}  // namespace
