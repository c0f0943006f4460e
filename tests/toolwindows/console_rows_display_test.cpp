/* The console of the program as a user meets it (Xvfb, a window manager,
   xdotool): a double-click on a row a box posted brings that box's
   patcher to the front and tinges the box; a double-click on the host's
   own line, or on a row whose box has been freed since, does nothing; and
   the program lives on through all of them and quits cleanly.  The rows
   are found on the screen: the bands of the table's stripes that hold
   text, in posting order, below the menu bar and the column header.  The
   console may close and come back before the program quits, or never
   open: the quit reports nothing either way. */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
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

/* One row a box posts, one error of another box, and one row of a box the
   patcher then deletes; the two boxes that stay lie 120 units apart. */
std::string rows_document() {
  std::vector<DocBox> boxes = {
      {"obj-1", "newobj", "loadbang", 20, 20, 60, 20, ""},
      {"obj-2", "newobj", "t b b b b", 20, 60, 100, 20, ""},
      {"obj-3", "newobj", "print shown", 200, 40, 80, 20, ""},
      {"obj-4", "newobj", "prepend foo", 120, 100, 80, 20, ""},
      {"obj-5", "newobj", "+ 1", 200, 160, 80, 20, ""},
      {"obj-6", "newobj", "print gone", 300, 230, 80, 20, "\"varname\" : \"gone\""},
      {"obj-7", "newobj", "t gone", 20, 140, 50, 20, ""},
      {"obj-8", "newobj", "prepend script delete", 20, 190, 130, 20, ""},
      {"obj-9", "newobj", "thispatcher", 20, 240, 80, 20, ""},
  };
  std::vector<DocCord> cords = {{"obj-1", 0, "obj-2", 0}, {"obj-2", 3, "obj-3", 0}, {"obj-2", 2, "obj-4", 0},
                                {"obj-4", 0, "obj-5", 0}, {"obj-2", 1, "obj-6", 0}, {"obj-2", 0, "obj-7", 0},
                                {"obj-7", 0, "obj-8", 0}, {"obj-8", 0, "obj-9", 0}};
  return zektest::patcher_document({60, 120, 420, 300}, boxes, cords);
}

bool dark(juce::Colour c) { return c.getPerceivedBrightness() < 0.5f; }
/* the tinge's yellow-green over a white canvas */
bool tinged(juce::Colour c) {
  return c.getGreen() > 235 && c.getBlue() < 200 && c.getRed() > 180 && c.getRed() < 240;
}

struct Row {
  int top, bottom;
  bool object_text; /* something in the Object column */
  juce::Colour background;
};

/* The rows on the screen that hold text.  A row is a band of one
   background colour down the right edge of the Message column (the table
   paints its stripes below the last row too, so only text tells a row). */
std::vector<Row> rows_on_screen(unsigned long console) {
  juce::Rectangle<int> r = zektest::x_window_rect(console);
  juce::Image shot = zektest::screen_image(r);
  std::vector<Row> rows;
  if (!shot.isValid()) return rows;
  int edge = shot.getWidth() - 24, top = -1;
  juce::Colour band;
  auto close_band = [&](int bottom) {
    if (top < 0 || bottom - top < 8) return;
    juce::Rectangle<int> message(60, top + 1, shot.getWidth() - 100, bottom - top - 2);
    juce::Rectangle<int> object(2, top + 1, 40, bottom - top - 2);
    if (zektest::count_pixels(shot, message, dark) > 3)
      rows.push_back({r.getY() + top, r.getY() + bottom, zektest::count_pixels(shot, object, dark) > 3, band});
  };
  /* the rows start below the column header's bottom line, the first dark
     line across the edge; the window's menu bar above it holds no rows */
  int first = 0;
  while (first < shot.getHeight() && shot.getPixelAt(edge, first).getPerceivedBrightness() > 0.85f) first++;
  for (int y = first + 1; y < shot.getHeight() - 30; y++) {
    juce::Colour c = shot.getPixelAt(edge, y);
    if (top >= 0 && c == band) continue;
    close_band(y);
    top = y, band = c;
  }
  return rows;
}

/* the tinged part of the patcher's window, empty when none */
juce::Rectangle<int> tinge_in(unsigned long patcher) {
  juce::Rectangle<int> r = zektest::x_window_rect(patcher);
  juce::Image shot = zektest::screen_image(r);
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1, n = 0;
  for (int y = 0; y < shot.getHeight(); y++)
    for (int x = 0; x < shot.getWidth(); x++)
      if (tinged(shot.getPixelAt(x, y))) {
        n++;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (n < 40) return {};
  return juce::Rectangle<int>(x0, y0, x1 - x0 + 1, y1 - y0 + 1) + r.getPosition();
}

TEST(ConsoleRows, ADoubleClickShowsThePostersBoxAndNothingForRowsWithoutOne) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  zektest::Program app(ZEK_RUNTIME, {zektest::write_document("rows.zekpat", rows_document())});
  ASSERT_TRUE(app.started());
  unsigned long console = 0, patcher = 0;
  ASSERT_TRUE(zektest::eventually([&] {
    console = zektest::x_window_named("Zek");
    patcher = zektest::x_window_named("rows");
    return console && patcher && zektest::x_window_viewable(console) && zektest::x_window_viewable(patcher);
  })) << app.err();
  /* the host's first line, then the three rows of the patcher, in posting order */
  std::vector<Row> rows;
  ASSERT_TRUE(zektest::eventually([&] { return (rows = rows_on_screen(console)).size() >= 4; })) << rows.size();
  /* the rows settled: the same two pictures running */
  ASSERT_TRUE(zektest::eventually([&] {
    std::vector<Row> now = rows_on_screen(console);
    bool same = now.size() == rows.size() && std::equal(now.begin(), now.end(), rows.begin(), [](const Row &a, const Row &b) {
                  return a.top == b.top && a.bottom == b.bottom && a.object_text == b.object_text && a.background == b.background;
                });
    rows = now;
    return same;
  }));
  juce::Rectangle<int> c = zektest::x_window_rect(console);
  auto centre = [&](const Row &row) { return juce::Point<int>(c.getX() + 200, (row.top + row.bottom) / 2); };
  const Row host = rows.front(), shown = rows[rows.size() - 3], error = rows[rows.size() - 2], gone = rows.back();
  EXPECT_FALSE(host.object_text) << "the host's own line names no object";
  EXPECT_TRUE(shown.object_text && error.object_text && gone.object_text);
  EXPECT_GT(error.background.getRed() - error.background.getBlue(), 40) << "an error row is red";

  auto no_tinge = [&] { return tinge_in(patcher).isEmpty(); };
  /* a box's row: the patcher comes to the front and the box is tinged */
  struct Shown {
    const Row *row;
    const char *what;
  };
  std::vector<juce::Rectangle<int>> tinges;
  for (Shown s : {Shown{&shown, "a box's row"}, Shown{&error, "an error"}}) {
    juce::Rectangle<int> seen;
    ASSERT_TRUE(zektest::eventually(no_tinge, 60)) << "the last tinge fades";
    ASSERT_TRUE(zektest::double_click_at(centre(*s.row)));
    /* generous: on two loaded cores the click's tinge took over 3 s to show */
    EXPECT_TRUE(zektest::eventually([&] { return !(seen = tinge_in(patcher)).isEmpty(); }, 150)) << s.what;
    /* to the front: raised, and given the focus unless the manager keeps it */
    EXPECT_TRUE(zektest::eventually([&] {
      return zektest::x_active_window() == patcher || zektest::x_top_window() == patcher;
    }, 150)) << s.what;
    ASSERT_TRUE(app.running()) << s.what << "\n" << app.err();
    tinges.push_back(seen);
  }
  /* the two boxes, 120 units apart one above the other */
  ASSERT_EQ(tinges.size(), 2u);
  EXPECT_NEAR(tinges[1].getY() - tinges[0].getY(), 120, 3) << tinges[0].toString() << " / " << tinges[1].toString();
  EXPECT_NEAR(tinges[1].getX(), tinges[0].getX(), 3);

  /* rows with no box to show: nothing is tinged once the console has
     taken the double click (the row shows selected), the program lives on */
  auto band_of = [&](const Row &row) { return zektest::screen_pixel({c.getRight() - 24, (row.top + row.bottom) / 2}); };
  for (const Row *row : {&host, &gone}) {
    ASSERT_TRUE(zektest::eventually(no_tinge, 60));
    const juce::Colour before = band_of(*row);
    ASSERT_TRUE(zektest::double_click_at(centre(*row)));
    EXPECT_TRUE(zektest::eventually([&] { return band_of(*row) != before; }, 50)) << "the row was not selected";
    /* a tinge would come with the frames right after the selection */
    bool tinged_after = zektest::eventually([&] { return !no_tinge(); }, 3);
    EXPECT_FALSE(tinged_after) << (row == &host ? "the host's line" : "a freed box's row");
    ASSERT_TRUE(app.running()) << app.err();
  }

  /* and it quits as asked, with nothing reported */
  ASSERT_TRUE(zektest::quit_with_keys(app, patcher));
  EXPECT_EQ(app.exit_status(), 0);
  EXPECT_FALSE(app.sanitizer_reported()) << app.err();
}

}  // namespace

/* The console's window goes and comes back and the program quits with
   nothing reported, whatever the console went through before. */
TEST(ConsoleQuit, QuitsCleanlyAfterTheConsoleClosedAndReopenedOrWasNeverOpened) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  std::string doc = zektest::write_document("plain.zekpat", zektest::patcher_document({60, 120, 300, 200}, {}, {}));
  struct Case {
    const char *what;
    bool console_at_start;
    bool close_and_reopen;
  };
  const Case cases[] = {{"closed, reopened with Ctrl+M, then quit", true, true},
                        {"first opened with Ctrl+M, closed, reopened, then quit", false, true},
                        {"never opened", false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string config = zektest::new_config_folder();
    if (!c.console_at_start) {
      std::string folder = config + "/Zekruntime Folder";
      mkdir(folder.c_str(), 0700);
      std::ofstream(folder + "/zekpreferences.zekpref") << "{ \"preferences\" : { \"zekatstartup\" : 0 } }\n";
    }
    zektest::Program app(ZEK_RUNTIME, {doc}, config);
    ASSERT_TRUE(app.started());
    unsigned long patcher = 0;
    ASSERT_TRUE(zektest::eventually([&] {
      patcher = zektest::x_window_named("plain");
      return patcher && zektest::x_window_viewable(patcher);
    })) << app.err();
    auto console_shows = [] {
      unsigned long w = zektest::x_window_named("Zek");
      return w && zektest::x_window_viewable(w);
    };
    auto to_patcher = [&] {
      return zektest::xdotool("windowactivate --sync " + juce::String((juce::int64)patcher));
    };
    if (c.console_at_start) {
      ASSERT_TRUE(zektest::eventually(console_shows));
    } else {
      /* the console would have opened before the documents */
      ASSERT_FALSE(console_shows());
    }
    if (c.close_and_reopen) {
      if (!c.console_at_start) {
        ASSERT_TRUE(to_patcher());
        ASSERT_TRUE(zektest::key("ctrl+m"));
        ASSERT_TRUE(zektest::eventually(console_shows, 50));
      }
      /* as its close button does: the window manager asks the window to
         close, again now and then, since a request that comes before the
         window takes requests is lost; then no window of its name shows,
         none stood empty beside it */
      std::string close = "wmctrl -i -c " + std::to_string(zektest::x_window_named("Zek"));
      int asked = 0;
      ASSERT_TRUE(zektest::eventually([&] {
        if (asked++ % 10 == 0 && system(close.c_str()) != 0) ADD_FAILURE() << close;
        return !console_shows();
      }, 100));
      ASSERT_TRUE(to_patcher());
      ASSERT_TRUE(zektest::key("ctrl+m"));
      ASSERT_TRUE(zektest::eventually(console_shows, 50));
    }
    ASSERT_TRUE(zektest::quit_with_keys(app, patcher));
    EXPECT_EQ(app.exit_status(), 0);
    EXPECT_FALSE(app.sanitizer_reported()) << app.err();
  }
}
