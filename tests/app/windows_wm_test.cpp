/* The program itself on a display, played from outside as a user plays it
   (xdotool), on a bare server and under a window manager (openbox): a
   click on a menu-bar title drops the menu down, and the keys reach the
   windows that only menu items open (About, MIDI Setup, the clue window,
   the window list); the windows carry their names and the looks their
   flags ask for; closing the last window ends the program as "quit" does,
   and the demo's own closebang quit ends it with 0. */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/support/display.h"
#include "tests/support/spawn.h"

namespace {

using zektest::eventually;
using zektest::have;
using zektest::output_of;
using zektest::spawn;

/* a patcher with one box and no closebang, in a folder of its own that
   also holds the run's support files (the clue window's start-up choice
   must not reach another run) */
struct Scratch {
  std::string dir;
  Scratch() {
    char name[] = "/tmp/zekwindows-XXXXXX";
    dir = mkdtemp(name) ? name : "/tmp";
    std::ofstream(dir + "/menutest.zekpat") << R"({"patcher":{"fileversion":1,"rect":[120.0,120.0,480.0,260.0],
      "boxes":[{"box":{"id":"obj-1","zekclass":"newobj","text":"print hello","patching_rect":[20.0,20.0,80.0,20.0]}}],
      "lines":[]}})";
  }
  ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string doc() const { return dir + "/menutest.zekpat"; }
};

/* the program beside the test; killed if it is still running at the end */
struct Program {
  pid_t pid = 0;
  int status = -1;
  explicit Program(const std::string &doc, const std::string &config) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    pid = spawn({ZEK_RUNTIME, doc});
  }
  ~Program() {
    if (pid > 0 && !ended()) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  bool ended() {
    if (pid <= 0) return true;
    if (status != -1) return true;
    return waitpid(pid, &status, WNOHANG) == pid;
  }
};

unsigned long shown(const std::string &title) {
  unsigned long w = 0;
  eventually([&] { return zektest::x_window_viewable(w = zektest::x_window_named(title)); }, 400);
  return zektest::x_window_viewable(w) ? w : 0;
}

/* a click on the first title of a window's bar (its menu drops down), then
   Right to the menu wanted and the keys in it */
[[nodiscard]] bool choose(const std::string &title, int rights, const juce::String &keys) {
  /* a window that has just opened takes the focus a moment later, and a
     menu whose application loses the focus closes */
  usleep(700000);
  /* looked up again each time: a window whose look changes is a new one */
  return zektest::choose_from_bar(zektest::x_window_bounds(zektest::x_window_named(title)), rights, keys);
}

TEST(ProgramWindows, MenusOpenFromAClickAndReachTheWindowsOnlyTheyOpen) {
  Scratch scratch;
  Program app(scratch.doc(), scratch.dir);
  ASSERT_GT(app.pid, 0);
  unsigned long doc = shown("menutest"), console = shown("Zek");
  ASSERT_NE(doc, 0u) << "the document's window";
  ASSERT_NE(console, 0u) << "the console";
  EXPECT_EQ(zektest::x_text_property(console, "_NET_WM_NAME"), "Zek") << "window lists read the console's name";
  usleep(500000);

  /* Zek > About: the about box, titled with one space */
  ASSERT_TRUE(choose("menutest", 0, "Down Return"));
  ASSERT_NE(shown(" "), 0u) << "the about box";

  /* Options > MIDI Setup..., the menu's last item */
  ASSERT_TRUE(choose("menutest", 3, "Up Return"));
  EXPECT_NE(shown("MIDI Setup"), 0u);

  /* Window > Clue Window: a floating window without a bar, its clue
     colour right to the top */
  ASSERT_TRUE(choose("menutest", 5, "Down Down Return"));
  unsigned long clue = shown("Clue");
  ASSERT_NE(clue, 0u);
  usleep(800000);
  juce::Rectangle<int> c = zektest::x_window_bounds(clue);
  juce::Colour top = zektest::screen_pixel(c.getTopRight() + juce::Point<int>(-6, 8));
  EXPECT_TRUE(zektest::colour_near(top, juce::Colour(250, 255, 206), 6)) << top.toString();

  /* the window list, from the console's own bar: its last entry is the
     document, which comes to the front */
  ASSERT_TRUE(choose("Zek", 5, "Up Return"));
  EXPECT_TRUE(eventually(
      [] { return zektest::x_window_above(zektest::x_window_named("menutest"), zektest::x_window_named("Zek")); }, 100));
  EXPECT_FALSE(app.ended()) << "the program runs on";
}

TEST(ProgramWindows, UnderAWindowManagerMenusOpenAndClosingTheLastWindowQuits) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox did not come up";
  Scratch scratch;
  Program app(scratch.doc(), scratch.dir);
  ASSERT_GT(app.pid, 0);
  unsigned long doc = shown("menutest");
  ASSERT_NE(doc, 0u);
  ASSERT_NE(shown("Zek"), 0u);
  usleep(500000);
  ASSERT_TRUE(choose("menutest", 1, "Escape"));
  EXPECT_TRUE(eventually([] { return !zektest::menu_up(); }, 50)) << "Escape closes the menu";

  /* the about box asks the manager for neither a minimise nor a maximise
     button, and for no resizing, which the manager then does not offer */
  ASSERT_TRUE(choose("menutest", 0, "Down Return"));
  unsigned long about = shown(" ");
  ASSERT_NE(about, 0u) << "the about box";
  usleep(500000);
  std::vector<long> hints = zektest::x_long_property(about, "_MOTIF_WM_HINTS");
  ASSERT_GE(hints.size(), 3u);
  enum { FUNC_RESIZE = 2, FUNC_MINIMIZE = 8, FUNC_MAXIMIZE = 16, DECOR_MINIMIZE = 32, DECOR_MAXIMIZE = 64 };
  EXPECT_EQ(hints[1] & (FUNC_RESIZE | FUNC_MINIMIZE | FUNC_MAXIMIZE), 0) << hints[1];
  EXPECT_EQ(hints[2] & (DECOR_MINIMIZE | DECOR_MAXIMIZE), 0) << hints[2];
  for (const std::string &a : zektest::x_atom_names_property(about, "_NET_WM_ALLOWED_ACTIONS"))
    EXPECT_TRUE(a.find("MAXIMIZE") == std::string::npos && a.find("RESIZE") == std::string::npos) << a;

  /* a close request that arrives before the window handles it is lost:
     it is asked again until the window has gone */
  auto close = [&](const char *title) {
    int tries = 0;
    return eventually([&] {
      if (tries++ % 20 == 0) std::system(("wmctrl -c '" + std::string(title) + "'").c_str());
      return !zektest::x_window_viewable(zektest::x_window_named(title));
    });
  };
  ASSERT_TRUE(close("menutest"));
  ASSERT_TRUE(close(" "));
  usleep(1000000);
  EXPECT_FALSE(app.ended()) << "the console is still open";
  ASSERT_TRUE(close("Zek"));
  ASSERT_TRUE(eventually([&] { return app.ended(); })) << "no window is left: the program quits";
  EXPECT_TRUE(WIFEXITED(app.status));
  EXPECT_EQ(WEXITSTATUS(app.status), 0);
}

TEST(ProgramWindows, TheDemoOpensTitledAndClosingItQuitsWithZero) {
  zektest::WindowManager wm;
  ASSERT_TRUE(wm.running()) << "openbox did not come up";
  Scratch scratch;
  Program app("demos/arith.zekpat", scratch.dir);
  ASSERT_GT(app.pid, 0);
  ASSERT_TRUE(eventually([] { return output_of("wmctrl -l").find(" arith") != std::string::npos; }));
  int tries = 0;
  ASSERT_TRUE(eventually([&] {
    if (tries++ % 20 == 0) std::system("wmctrl -c arith");
    return app.ended();
  }));
  EXPECT_TRUE(WIFEXITED(app.status));
  EXPECT_EQ(WEXITSTATUS(app.status), 0);
}

}  // namespace
