/* The menu bar a toolkit window shows, played through the X server as a
   user plays it, on a bare server and under a stacking window manager: a
   click on a title drops its menu down; the menu shows each command's
   state (a check mark, a greyed item); the arrow keys move through it,
   Return runs the item they reached and Escape closes it with nothing
   run; a click on an item runs it; the Preferences item of the first menu
   is processed through its fixed id; a menu dropped from a window that
   had no focus leaves the focus with that window; and in a window
   narrower than its bar the titles that do not fit open from the
   overflow title at its end. */
#include <gtest/gtest.h>

#include <memory>

#include "app/SysMenuBarModel.h"
#include "app/interface.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "tests/support/display.h"
#include "tests/support/display_environment.h"
#include "tests/support/menu_fixture.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::DisplayEnvironment([] {
  zek_kernel_init();
  t_dictionary *d = dictionary_from_json(R"({"commands":[
      {"message":"preferences","label":"Preferences...","target":"dp_target"},
      {"message":"dp_open","label":"Open","target":"dp_target"},
      {"message":"dp_check","label":"Checked","flags":1,"target":"dp_target"},
      {"message":"dp_off","label":"Greyed","target":"dp_target"},
      {"message":"dp_last","label":"Last","target":"dp_target"},
      {"message":"dp_helpitem","label":"Help Item","target":"dp_target"}],
    "menus":[{"id":"dp_app","label":"Zek","commands":["preferences"]},
      {"id":"dp_file","label":"File","commands":["dp_open","dp_check","dp_off","-","dp_last"]},
      {"id":"dp_help","label":"Help","commands":["dp_helpitem"]}],
    "menubar":{"id":"dp_bar","menus_runtime":["dp_file","dp_help"]}})");
  jmenu_interface_fromdictionary(d);
  object_free(d);
  jmenu_command_setid(gensym("preferences"), SYSMENU_CMD_PREFERENCES);
}));

long g_command;
long handler(long cmdid) {
  g_command = cmdid;
  return interface_process(cmdid, nullptr);
}

struct BarWindow : juce::Component {
  zek::SysMenuBarModel model;
  zek::MenuBar bar{&model};
  BarWindow() {
    addAndMakeVisible(bar);
    setBounds(60, 60, 480, 240);
    addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    setVisible(true);
  }
  ~BarWindow() override { removeFromDesktop(); }
  void resized() override { bar.setBounds(0, 0, getWidth(), 24); }
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
  /* the middle of a title of the bar, on the screen */
  juce::Point<int> title(int index) const {
    juce::Component *item = index < bar.getNumChildComponents() ? bar.getChildComponent(index) : nullptr;
    return item ? zektest::x_screen_centre(item) : juce::Point<int>();
  }
};

/* the shown rows of the menu up, each as what the screen shows of it */
std::vector<juce::Image> menu_rows(juce::Component *menu) {
  std::vector<juce::Image> rows;
  for (int i = 0; i < menu->getNumChildComponents(); i++) {
    juce::Component *row = menu->getChildComponent(i);
    if (row->isVisible() && row->getHeight() > 12) rows.push_back(zektest::screen_image_of(row));
  }
  return rows;
}

/* how far a pixel stands out of the row's background (its right end) */
float contrast(const juce::Image &row, juce::Colour c) {
  juce::Colour bg = row.getPixelAt(row.getWidth() - 2, row.getHeight() / 2);
  return std::abs(c.getPerceivedBrightness() - bg.getPerceivedBrightness());
}

int ink_in(const juce::Image &row, juce::Rectangle<int> part) {
  return zektest::count_pixels(row, part, [&](juce::Colour c) { return contrast(row, c) > 0.3f; });
}

float strongest_in(const juce::Image &row, juce::Rectangle<int> part) {
  float most = 0;
  zektest::count_pixels(row, part, [&](juce::Colour c) {
    most = std::max(most, contrast(row, c));
    return false;
  });
  return most;
}

class MenusDisplay : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    /* one manager for all the tests under one, none for the others */
    static std::unique_ptr<zektest::WindowManager> wm;
    if (!GetParam()) wm.reset();
    else if (!wm) wm = std::make_unique<zektest::WindowManager>();
    if (GetParam()) ASSERT_TRUE(wm->running()) << "openbox did not come up";
    zek = receiver_new("dp_target");
    (*zek->answers)["dp_off"] = 0; /* its receiver disables it */
    zek::sysmenu_setcommandhandler(handler);
    jmenu_command_setstate(gensym("dp_check"), 1);
    w = std::make_unique<BarWindow>();
    ASSERT_TRUE(zektest::show_and_focus(w.get()));
    /* a manager frames and places the window: clicks wait until it rests */
    juce::Rectangle<int> last;
    ASSERT_TRUE(zektest::wait_for([&] {
      juce::Rectangle<int> now = zektest::x_window_bounds(zektest::x_window_of(w.get()));
      bool still = !now.isEmpty() && now == last;
      last = now;
      return still;
    }));
    zektest::run_loop(200);
  }
  void TearDown() override {
    juce::PopupMenu::dismissAllActiveMenus();
    zektest::wait_for([] { return !zektest::popup_menu_window(); }, 2000);
    w.reset();
    zek::sysmenu_setcommandhandler(nullptr);
    if (zek) receiver_free(zek);
  }
  /* a real click on the title: the menu drops down and stays */
  juce::Component *open(int index) {
    if (!zektest::click_at(w->title(index))) return nullptr;
    if (!zektest::wait_for([] { return zektest::popup_menu_window() != nullptr; })) return nullptr;
    zektest::run_loop(400); /* longer than the toolkit's first-release grace */
    juce::Component *menu = zektest::popup_menu_window();
    return menu && zektest::wait_for([&] { return menu->getNumChildComponents() > 0; }) ? menu : nullptr;
  }
  bool sent(const std::string &what) const {
    for (const Sent &s : *zek->sent) {
      std::string line = s.selector;
      for (const std::string &a : s.args) line += " " + a;
      if (line == what) return true;
    }
    return false;
  }
  std::unique_ptr<BarWindow> w;
  Receiver *zek = nullptr; /* the commands' receiver */
};

TEST_P(MenusDisplay, AClickOnATitleDropsItsMenuShowingEachState) {
  juce::Component *menu = open(1);
  ASSERT_NE(menu, nullptr) << "a click on \"File\" opened no menu";
  EXPECT_TRUE(zektest::x_window_viewable(zektest::x_window_of(menu)));
  /* it stays down while the pointer rests */
  zektest::run_loop(600);
  ASSERT_EQ(zektest::popup_menu_window(), menu);
  zektest::save_test_png(zektest::screen_image_of(menu), "sysmenu_file_menu.png");
  std::vector<juce::Image> rows = menu_rows(menu);
  ASSERT_EQ(rows.size(), 4u) << "Open, Checked, Greyed, Last";
  /* the check mark stands left of the text, where the others have none */
  juce::Rectangle<int> mark(3, 0, 16, rows[1].getHeight()); /* inside the border, before the text */
  EXPECT_GT(ink_in(rows[1], mark), 4);
  EXPECT_EQ(ink_in(rows[0], mark), 0);
  EXPECT_EQ(ink_in(rows[3], mark), 0);
  /* the greyed item's text stands out less than an enabled item's */
  juce::Rectangle<int> text(20, 0, rows[0].getWidth() - 20, rows[0].getHeight());
  EXPECT_GT(strongest_in(rows[0], text), 0.6f);
  EXPECT_LT(strongest_in(rows[2], text), 0.5f);
  EXPECT_GT(strongest_in(rows[2], text), 0.1f) << "the greyed text is still there";
}

TEST_P(MenusDisplay, ArrowsAndReturnRunTheItemReachedEscapeRunsNone) {
  ASSERT_NE(open(1), nullptr);
  /* Down reaches Open, then Checked; the greyed item is passed over */
  ASSERT_TRUE(zektest::key("Down Down Down"));
  zektest::run_loop(200);
  ASSERT_TRUE(zektest::key("Return"));
  ASSERT_TRUE(zektest::wait_for([] { return !zektest::popup_menu_window(); }));
  ASSERT_TRUE(zektest::wait_for([&] { return !zek->sent->empty(); }));
  EXPECT_FALSE(sent("dp_open 1")) << "Open was passed over";
  EXPECT_TRUE(zek->sent->at(0).selector == "dp_last") << zek->sent->at(0).selector;
  zek->sent->clear();

  ASSERT_NE(open(1), nullptr);
  ASSERT_TRUE(zektest::key("Down Down"));
  zektest::run_loop(200);
  ASSERT_TRUE(zektest::key("Escape"));
  ASSERT_TRUE(zektest::wait_for([] { return !zektest::popup_menu_window(); })) << "Escape closes the menu";
  zektest::run_loop(300);
  EXPECT_TRUE(zek->sent->empty()) << "nothing runs after Escape";

  /* a checked toggle sends its name with the mark's inverse */
  ASSERT_NE(open(1), nullptr);
  ASSERT_TRUE(zektest::key("Down Down"));
  zektest::run_loop(200);
  ASSERT_TRUE(zektest::key("Return"));
  ASSERT_TRUE(zektest::wait_for([&] { return sent("dp_check 0"); }));
}

TEST_P(MenusDisplay, AClickOnAnItemRunsItAndPreferencesGoesByItsFixedId) {
  juce::Component *menu = open(1);
  ASSERT_NE(menu, nullptr);
  juce::Component *first = menu->getChildComponent(0);
  ASSERT_TRUE(zektest::click_at(zektest::x_screen_centre(first)));
  ASSERT_TRUE(zektest::wait_for([&] { return !zek->sent->empty(); }));
  EXPECT_EQ(zek->sent->at(0).selector, "dp_open");
  ASSERT_TRUE(zektest::wait_for([] { return !zektest::popup_menu_window(); }));
  zek->sent->clear();

  /* the first menu: About, then Preferences... */
  ASSERT_NE(open(0), nullptr);
  ASSERT_TRUE(zektest::key("Down Down"));
  zektest::run_loop(200);
  ASSERT_TRUE(zektest::key("Return"));
  ASSERT_TRUE(zektest::wait_for([&] { return !zek->sent->empty(); }));
  EXPECT_EQ(g_command, (long)SYSMENU_CMD_PREFERENCES);
  EXPECT_EQ(zek->sent->at(0).selector, "preferences");
}

/* a press on the bar of a window that another of ours has the focus
   from: the menu drops, and leaving it for the next one (Right) keeps a
   menu up and the focus in our window */
TEST_P(MenusDisplay, AMenuFromAnUnfocusedWindowLeavesTheFocusInIt) {
  struct Other : juce::Component {
    Other() {
      setBounds(600, 60, 200, 120);
      setWantsKeyboardFocus(true);
      addToDesktop(juce::ComponentPeer::windowHasTitleBar);
      setVisible(true);
    }
    ~Other() override { removeFromDesktop(); }
  } other;
  ASSERT_TRUE(zektest::show_and_focus(&other));
  other.grabKeyboardFocus();
  zektest::run_loop(300);
  ASSERT_NE(zektest::x_focus_window(), zektest::x_window_of(w.get()));
  ASSERT_NE(open(0), nullptr);
  ASSERT_TRUE(zektest::key("Right"));
  zektest::run_loop(500);
  EXPECT_NE(zektest::popup_menu_window(), nullptr) << "the next menu stays";
  EXPECT_EQ(zektest::x_focus_window(), zektest::x_window_of(w.get()));
  ASSERT_TRUE(zektest::key("Escape"));
  ASSERT_TRUE(zektest::wait_for([] { return !zektest::popup_menu_window(); }));
  EXPECT_EQ(zektest::x_focus_window(), zektest::x_window_of(w.get())) << "the focus stays home";
}

/* Zek, File and Help in a window too narrow for them: the bar ends in
   the overflow title, whose menu holds each title that does not fit; Up
   reaches the last, Help, Right opens its menu, and Down and Return run
   its item. */
TEST_P(MenusDisplay, TitlesThatDoNotFitOpenFromTheOverflowTitle) {
  zek::MenuBar &bar = w->bar;
  ASSERT_EQ(bar.getNumShownTitles(), 3) << "all three fit the wide window";
  w->setSize(110, 240);
  ASSERT_TRUE(zektest::wait_for([&] { return bar.getNumShownTitles() < 3; }));
  const int shown = bar.getNumShownTitles(), last = bar.getNumChildComponents() - 1;
  ASSERT_EQ(last, shown) << "the shown titles and the overflow title";
  EXPECT_LE(bar.getChildComponent(last)->getRight(), bar.getWidth()) << "the overflow title shows whole";
  zektest::run_loop(300);
  juce::Component *menu = open(last);
  ASSERT_NE(menu, nullptr) << "a click on the overflow title opened no menu";
  zektest::save_test_png(zektest::screen_image_of(menu), "sysmenu_overflow_menu.png");
  EXPECT_EQ((int)menu_rows(menu).size(), 3 - shown) << "one row for each title that does not fit";
  ASSERT_TRUE(zektest::key("Up"));
  zektest::run_loop(200);
  ASSERT_TRUE(zektest::key("Right"));
  ASSERT_TRUE(zektest::wait_for([] { return zektest::popup_menu_count() == 2; })) << "Help's menu did not open";
  zektest::run_loop(300);
  ASSERT_TRUE(zektest::key("Down"));
  zektest::run_loop(200);
  ASSERT_TRUE(zektest::key("Return"));
  ASSERT_TRUE(zektest::wait_for([&] { return !zek->sent->empty(); })) << "Help's item did not run";
  EXPECT_EQ(zek->sent->at(0).selector, "dp_helpitem");
  ASSERT_TRUE(zektest::wait_for([] { return !zektest::popup_menu_window(); }));

  /* wide again: every title is back on the bar */
  w->setSize(480, 240);
  EXPECT_TRUE(zektest::wait_for([&] { return bar.getNumShownTitles() == 3 && bar.getNumChildComponents() == 3; }));
}

/* all the tests on a bare server first, then all under a manager */
INSTANTIATE_TEST_SUITE_P(BareServer, MenusDisplay, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(WindowManager, MenusDisplay, ::testing::Values(true));

}  // namespace
