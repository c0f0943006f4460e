/* A number box of the program typed into as a user types (Xvfb, a window
   manager, xdotool): a digit starts an edit whose text is that digit,
   Return sends what was typed, Escape puts the shown value back and ends
   the edit without sending, so that a digit after it starts a new edit of
   its own and only what that edit typed is sent.  What
   the box sends shows in a second box, and both are compared on the
   screen with a third box that shows the value expected.  A red panel
   beside the boxes tells where they lie. */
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
using zektest::DocCord;

/* The box typed into (A), showing 42 from the start, a box of the same
   class showing what A sends (B), and one showing the value expected (R);
   each lies 60 units below the one before. */
std::string number_document(const char *zekclass, const char *expected) {
  std::vector<DocBox> boxes = {
      {"obj-1", "panel", "", 20, 60, 20, 20, "\"bgcolor\" : [ 1.0, 0.0, 0.0, 1.0 ], \"rounded\" : 0"},
      {"obj-2", zekclass, "", 60, 60, 80, 22, ""},
      {"obj-3", zekclass, "", 60, 120, 80, 22, ""},
      {"obj-4", zekclass, "", 60, 180, 80, 22, ""},
      {"obj-5", "newobj", "loadbang", 220, 150, 60, 20, ""},
      {"obj-6", "newobj", std::string("t 42 ") + expected, 60, 150, 60, 20, ""},
  };
  /* cords run down the boxes' left edges, clear of their text */
  std::vector<DocCord> cords = {{"obj-2", 0, "obj-3", 0}, {"obj-5", 0, "obj-6", 0}, {"obj-6", 0, "obj-2", 0},
                                {"obj-6", 1, "obj-4", 0}};
  return zektest::patcher_document({60, 120, 420, 280}, boxes, cords);
}

/* The same rows, but B counts what A sends: each value A sends adds 1
   (t b 1 into accum), and the count reaches B through a send and receive
   placed left of it, so that no cord crosses the boxes' text.  A sends
   once at load (42), so one edit sent makes the count 2. */
std::string counting_document(const char *zekclass) {
  std::vector<DocBox> boxes = {
      {"obj-1", "panel", "", 20, 60, 20, 20, "\"bgcolor\" : [ 1.0, 0.0, 0.0, 1.0 ], \"rounded\" : 0"},
      {"obj-2", zekclass, "", 60, 60, 80, 22, ""},
      {"obj-3", "number", "", 60, 120, 80, 22, ""},
      {"obj-4", "number", "", 60, 180, 80, 22, ""},
      {"obj-5", "newobj", "loadbang", 300, 150, 60, 20, ""},
      {"obj-6", "newobj", "t 42 2", 60, 150, 60, 20, ""},
      {"obj-7", "newobj", "t b 1", 220, 100, 50, 20, ""},
      {"obj-8", "newobj", "accum", 220, 140, 50, 20, ""},
      {"obj-9", "newobj", "s zekcount", 220, 180, 70, 20, ""},
      {"obj-10", "newobj", "r zekcount", 0, 95, 55, 20, ""},
  };
  std::vector<DocCord> cords = {{"obj-2", 0, "obj-7", 0}, {"obj-7", 1, "obj-8", 1}, {"obj-7", 0, "obj-8", 0},
                                {"obj-8", 0, "obj-9", 0}, {"obj-10", 0, "obj-3", 0}, {"obj-5", 0, "obj-6", 0},
                                {"obj-6", 0, "obj-2", 0}, {"obj-6", 1, "obj-4", 0}};
  return zektest::patcher_document({60, 120, 420, 280}, boxes, cords);
}

/* the centre of the red marker on the screen */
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

/* the text of a box as the screen shows it, right of its triangle; the
   marker's middle is 10 units right of and 1 unit above the boxes' row */
juce::Image text_of(juce::Point<int> marker, int row) {
  return zektest::screen_image({marker.x + 44, marker.y - 7 + 60 * row, 62, 16});
}

/* pixels that differ between two pictures of one size */
int differing(const juce::Image &a, const juce::Image &b) {
  if (!a.isValid() || a.getBounds() != b.getBounds()) return -1;
  int n = 0;
  for (int y = 0; y < a.getHeight(); y++)
    for (int x = 0; x < a.getWidth(); x++) n += !zektest::colour_near(a.getPixelAt(x, y), b.getPixelAt(x, y), 24);
  return n;
}

TEST(NumberKeys, ADigitAfterEscapeStartsANewEdit) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  struct Case {
    const char *zekclass;
    const char *keys;     /* xdotool key names, typed one by one */
    const char *expected; /* what the box sends and then shows */
    bool counted;         /* B shows how many values A sent, R shows 2: Escape sent nothing */
  };
  const Case cases[] = {
      {"number", "5 Return", "5", false},
      {"number", "5 Escape 3 Return", "3", false},
      {"number", "5 Escape", "42", false},
      {"number", "5 2 Escape 7 Return", "7", false},
      {"flonum", "2 period 5 Escape 3 Return", "3.", false},
      {"number", "5 Escape 3 Return", "3", true},
      {"flonum", "2 period 5 Escape 3 Return", "3.", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.zekclass) + ": " + c.keys + (c.counted ? " (counted)" : ""));
    std::string doc = c.counted ? counting_document(c.zekclass) : number_document(c.zekclass, c.expected);
    zektest::Program app(ZEK_RUNTIME, {zektest::write_document("numbers.zekpat", doc)});
    ASSERT_TRUE(app.started());
    unsigned long patcher = 0;
    juce::Point<int> marker;
    ASSERT_TRUE(zektest::eventually([&] {
      patcher = zektest::x_window_named("numbers");
      return patcher && zektest::x_window_viewable(patcher) && (marker = marker_in(patcher)).x >= 0;
    })) << app.err();
    ASSERT_TRUE(zektest::xdotool("windowactivate --sync " + juce::String((juce::int64)patcher)));
    /* the box's middle lies 70 units right of the marker's */
    ASSERT_TRUE(zektest::click_at(marker + juce::Point<int>(70, 1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(zektest::key(c.keys));
    /* what it sent (B), and what it shows (A), are the value expected (R) */
    juce::Image expected = text_of(marker, 2);
    ASSERT_FALSE(zektest::ink_bounds(expected).isEmpty());
    EXPECT_TRUE(zektest::eventually([&] { return differing(text_of(marker, 1), expected) == 0; }, 30))
        << differing(text_of(marker, 1), expected) << " pixels differ from what was expected";
    if (!c.counted) EXPECT_EQ(differing(text_of(marker, 0), expected), 0);
    ASSERT_TRUE(app.running()) << app.err();
    ASSERT_TRUE(zektest::quit_with_keys(app, patcher));
    EXPECT_FALSE(app.sanitizer_reported()) << app.err();
  }
}

}  // namespace
