/* The Help menu as a user meets it (Xvfb, a window manager, xdotool): each
   of Introduction, Shortcuts and Tutorials, chosen from a patcher
   window's menu bar, shows its shipped page in the documentation window,
   and a search for "metro" typed into its field shows a results page that
   lists metro's reference page.  The page a window shows is read from its
   title (the page's URL) and from the screen: a blank page fails. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/dialogs/web/docscreen.h"
#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/program.h"
#include "tests/support/spawn.h"

namespace fs = std::filesystem;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {}));

/* the page's ink: dark pixels below the search field and above the toolbar */
int page_ink(unsigned long win) {
  juce::Rectangle<int> r = zektest::x_window_rect(win);
  juce::Rectangle<int> page = r.withTrimmedTop(30).withTrimmedBottom(30);
  juce::Image shot = zektest::screen_image(page);
  return zektest::count_pixels(shot, shot.getBounds(), [](juce::Colour c) { return c.getPerceivedBrightness() < 0.45f; });
}

/* waits for the documentation window to show the page whose URL ends so,
   with text on it */
bool shows(const std::string &ending, unsigned long *win, std::string *title) {
  bool ok = zektest::eventually([&] {
    *win = zektest::doc_window(title);
    return *win && title->size() >= ending.size() &&
           title->compare(title->size() - ending.size(), std::string::npos, ending) == 0;
  }, 200);
  if (!ok) return false;
  return zektest::eventually([&] { return page_ink(*win) > 400; }, 100);
}

std::string slurp(const std::string &file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HelpMenu, EachItemShowsItsPageAndASearchForMetroListsItsReferencePage) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox";
  /* a results folder of this test's own: other programs' searches write
     pages of the same numbers */
  char folder[] = "/tmp/helpdocsXXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  std::string tmp = folder;
  setenv("TMPDIR", tmp.c_str(), 1);
  std::string doc = zektest::write_document(
      "helpmenu.zekpat", zektest::patcher_document({680, 120, 520, 240},
                                                   {{"obj-1", "comment", "Help", 20, 20, 100, 20, ""}}, {}));
  zektest::Program app(ZEK_RUNTIME, {doc});
  ASSERT_TRUE(app.started());
  unsigned long patcher = 0;
  ASSERT_TRUE(zektest::eventually([&] {
    patcher = zektest::x_window_named("helpmenu");
    return patcher && zektest::x_window_viewable(patcher);
  })) << app.err();
  usleep(700000); /* a window that has just come up takes the focus a moment later */

  fs::path docs = fs::canonical(fs::path(ZEK_RUNTIME).parent_path()) / "docs";
  struct Item {
    int row;
    const char *page;
  };
  const Item kItems[] = {
      {0, "vignettes/core/docintro.zekvig.xml"},
      {1, "vignettes/core/shortcuts.zekvig.xml"},
      {2, "tutorials/zek-tut/zekindex.zektut.xml"},
  };
  unsigned long win = 0;
  std::string title;
  for (const Item &item : kItems) {
    ASSERT_TRUE(zektest::click_at(zektest::x_window_rect(patcher).getCentre()));
    usleep(400000);
    /* Help is the seventh menu of the bar, after the application's; its
       item is clicked, found by the rows of text the menu shows */
    ASSERT_TRUE(zektest::choose_from_bar(zektest::x_window_bounds(patcher), 5, "Right")) << item.page;
    std::vector<juce::Rectangle<int>> rows;
    ASSERT_TRUE(zektest::eventually([&] { return (rows = zektest::menu_rows()).size() == 3; }, 50)) << rows.size();
    usleep(600000); /* a menu takes no click in its first moments */
    ASSERT_TRUE(zektest::click_at(rows[(size_t)item.row].getCentre()));

    EXPECT_TRUE(shows("/docs/" + std::string(item.page), &win, &title))
        << item.page << ": the window shows \"" << title << "\"" << app.err();
  }
  ASSERT_TRUE(win);

  /* a search from the window's field, below the menu bar: the first row
     of the field's grey border across the window */
  juce::Rectangle<int> r = zektest::x_window_rect(win);
  juce::Image top = zektest::screen_image(r.withHeight(80));
  int border = -1;
  for (int y = 0; y < top.getHeight() && border < 0; y++) {
    int grey = 0;
    for (int x = 0; x < top.getWidth(); x++) grey += zektest::colour_near(top.getPixelAt(x, y), juce::Colour(153, 153, 153), 30);
    if (grey > top.getWidth() * 8 / 10) border = y;
  }
  ASSERT_GE(border, 0) << "the search field";
  ASSERT_TRUE(zektest::click_at({r.getX() + r.getWidth() / 3, r.getY() + border + 10}));
  usleep(300000);
  ASSERT_TRUE(zektest::type_text("metro"));
  ASSERT_TRUE(zektest::key("Return"));
  ASSERT_TRUE(shows(".html", &win, &title)) << "the results page: \"" << title << "\"";
  std::string url = title.substr(strlen("Documentation: "));
  std::string file = url.rfind("file://", 0) == 0 ? url.substr(7) : url;
  EXPECT_EQ(file.rfind(tmp, 0), 0u) << file;
  std::string results = slurp(file);
  EXPECT_NE(results.find("<a href=\"file://" + (docs / "refpages/zek-ref/metro.zekref.xml").string() + "\">metro</a>"),
            std::string::npos)
      << results;

  ASSERT_TRUE(app.running()) << app.err();
  ASSERT_TRUE(zektest::quit_with_keys(app, win));
  EXPECT_EQ(app.exit_status(), 0);
  EXPECT_FALSE(app.sanitizer_reported()) << app.err();
  std::error_code ec;
  fs::remove_all(tmp, ec);
}

}  // namespace
