/* The Window and Edit menus of the program itself, under a window manager,
   played from outside (xdotool) as a user plays them: Minimize All has a
   way back through the Window menu and Bring All to Front, and a window
   brought back is on the screen; the console's Copy puts its selected
   rows on the clipboard that another program reads (xclip), Clear removes
   them; Close closes with no row posted; a window made narrower than its
   menu bar still reaches Help, through the overflow title at the bar's
   end.  The program's output holds no toolkit assertion. */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/display.h"
#include "tests/support/spawn.h"

namespace {

using zektest::eventually;
using zektest::output_of;

enum { TITLE_ZEK, TITLE_FILE, TITLE_EDIT, TITLE_OPTIONS, TITLE_EXTRAS, TITLE_WINDOW };

/* a document whose loadbang posts one row, in a folder that also holds
   the run's support files and its output */
struct Scratch {
  std::string dir;
  Scratch() {
    char name[] = "/tmp/zekwincmd-XXXXXX";
    dir = mkdtemp(name) ? name : "/tmp";
    std::ofstream(dir + "/cmdtest.zekpat") << R"({"patcher":{"fileversion":1,"rect":[120.0,120.0,480.0,260.0],
      "boxes":[{"box":{"id":"obj-1","zekclass":"newobj","text":"loadbang","patching_rect":[20.0,20.0,80.0,20.0]}},
               {"box":{"id":"obj-2","zekclass":"newobj","text":"print hello","patching_rect":[20.0,60.0,80.0,20.0]}}],
      "lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}}]}})";
  }
  ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
  std::string doc() const { return dir + "/cmdtest.zekpat"; }
  std::string log() const { return dir + "/output.txt"; }
};

/* the program beside the test, its standard output and error in a file */
struct Program {
  pid_t pid = 0;
  int status = -1;
  Program(const std::string &doc, const std::string &config, const std::string &log) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    std::string exe = ZEK_RUNTIME;
    char *argv[] = {exe.data(), const_cast<char *>(doc.c_str()), nullptr};
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv, environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Program() {
    if (pid > 0 && status == -1) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

unsigned long shown(const std::string &title) {
  unsigned long w = 0;
  eventually([&] { return zektest::x_window_viewable(w = zektest::x_window_named(title)); }, 400);
  return zektest::x_window_viewable(w) ? w : 0;
}

bool hidden(unsigned long w) {
  auto s = zektest::x_atom_names_property(w, "_NET_WM_STATE");
  return std::find(s.begin(), s.end(), "_NET_WM_STATE_HIDDEN") != s.end() || !zektest::x_window_viewable(w);
}

/* back as a user wants it: on the screen, not hidden, whole on a display */
bool back(unsigned long w) {
  juce::Rectangle<int> b = zektest::x_window_bounds(w);
  juce::Rectangle<int> screen(0, 0, 1280, 1024);
  return !hidden(w) && screen.contains(b);
}

/* a click on the first title of a window's bar, then Right to the menu
   wanted and the keys in it */
[[nodiscard]] bool choose(unsigned long window, int rights, const juce::String &keys) {
  usleep(700000); /* a window that has just come up takes the focus a moment later */
  return zektest::choose_from_bar(zektest::x_window_bounds(window), rights, keys);
}

/* the middle of a console row: the first below the bar and the header */
juce::Point<int> console_row(unsigned long console, int row) {
  return zektest::x_window_bounds(console).getPosition() + juce::Point<int>(105, 56 + 18 * row);
}

std::string clipboard() { return output_of("timeout 5 xclip -o -selection clipboard 2>/dev/null"); }
void set_clipboard(const std::string &text) {
  std::system(("printf '%s' '" + text + "' | timeout 5 xclip -i -selection clipboard -loops 1 &").c_str());
  usleep(300000);
}

/* every row of the console as Copy gives them: the first row clicked,
   then Shift+End */
std::string console_text(unsigned long console) {
  set_clipboard("-");
  if (!zektest::click_at(console_row(console, 0))) return "";
  usleep(200000);
  if (!zektest::key("shift+End")) return "";
  usleep(200000);
  if (!zektest::key("ctrl+c")) return "";
  std::string text;
  eventually([&] { return (text = clipboard()) != "-"; }, 100);
  return text;
}

std::string file_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class WindowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zektest::have("xclip") || !zektest::have("wmctrl")) GTEST_SKIP() << "xclip and wmctrl are needed";
    ASSERT_TRUE(wm.running()) << "openbox did not come up";
    app = std::make_unique<Program>(scratch.doc(), scratch.dir, scratch.log());
    ASSERT_GT(app->pid, 0);
    doc = shown("cmdtest");
    console = shown("Zek");
    ASSERT_NE(doc, 0u);
    ASSERT_NE(console, 0u);
    usleep(500000);
  }
  void TearDown() override {
    app.reset();
    /* toolkit assertions say the program asked the toolkit something wrong */
    std::string out = file_text(scratch.log());
    EXPECT_EQ(out.find("JUCE Assertion"), std::string::npos) << out;
  }
  zektest::WindowManager wm;
  Scratch scratch;
  std::unique_ptr<Program> app;
  unsigned long doc = 0, console = 0;
};

TEST_F(WindowCommands, MinimizeAllComesBackThroughTheWindowMenu) {
  /* Window > Minimize All, fourth from the bottom (above Bring All to
     Front, Close All and the one document) */
  ASSERT_TRUE(choose(doc, TITLE_WINDOW, "Up Up Up Up Return"));
  ASSERT_TRUE(eventually([&] { return hidden(doc) && hidden(console); }, 200)) << "every window is minimised";
  usleep(1000000); /* the manager's own minimising takes a moment */

  /* the console comes back as a task bar would bring it; the document is
     chosen in its Window menu (the last item) */
  std::system("wmctrl -a Zek");
  ASSERT_TRUE(eventually([&] { return !hidden(console); }, 200));
  ASSERT_TRUE(choose(console, TITLE_WINDOW, "Up Return"));
  EXPECT_TRUE(eventually([&] { return back(doc); }, 200))
      << "chosen in the Window menu, the document shows again: " << zektest::x_window_bounds(doc).toString()
      << " hidden " << hidden(doc) << " viewable " << zektest::x_window_viewable(doc);
  EXPECT_TRUE(eventually([&] { return zektest::x_window_above(doc, console); }, 100)) << "and in front";

  /* again, and Bring All to Front restores it */
  ASSERT_TRUE(choose(console, TITLE_WINDOW, "Up Up Up Up Return"));
  ASSERT_TRUE(eventually([&] { return hidden(doc) && hidden(console); }, 200));
  usleep(1000000);
  std::system("wmctrl -a Zek");
  ASSERT_TRUE(eventually([&] { return !hidden(console); }, 200));
  ASSERT_TRUE(choose(console, TITLE_WINDOW, "Up Up Up Return"));
  EXPECT_TRUE(eventually([&] { return back(doc); }, 200))
      << "Bring All to Front restores the minimised: " << zektest::x_window_bounds(doc).toString();
}

TEST_F(WindowCommands, ConsoleCopyPutsTheSelectedRowsOnTheClipboardAndClearRemovesThem) {
  /* nothing selected: Copy is disabled, the clipboard keeps its text */
  ASSERT_TRUE(zektest::click_at(console_row(console, 14)));
  usleep(200000);
  set_clipboard("before");
  ASSERT_TRUE(zektest::key("ctrl+c"));
  usleep(500000);
  EXPECT_EQ(clipboard(), "before");

  ASSERT_TRUE(eventually([&] { return console_text(console).find("hello: bang\r") != std::string::npos; }, 20))
      << "the loadbang's row is in the console";

  /* one row (the third: after the kernel's two), by Ctrl+C */
  ASSERT_TRUE(zektest::click_at(console_row(console, 2)));
  usleep(200000);
  ASSERT_TRUE(zektest::key("ctrl+c"));
  EXPECT_TRUE(eventually([] { return clipboard() == "hello: bang\r"; }, 100)) << clipboard();

  /* two rows, by Edit > Copy (second item: Cut, Copy) */
  set_clipboard("before");
  ASSERT_TRUE(zektest::key_down("shift") && zektest::click_at(console_row(console, 1)) && zektest::key_up("shift"));
  usleep(200000);
  ASSERT_TRUE(choose(console, TITLE_EDIT, "Down Down Return"));
  std::string two;
  EXPECT_TRUE(eventually([&] { return (two = clipboard()) != "before"; }, 100));
  EXPECT_NE(two.find("zekruntime: common-symbol table"), std::string::npos) << two;
  EXPECT_EQ(two.size() - two.find("\rhello: bang\r"), std::string("\rhello: bang\r").size()) << two;
  EXPECT_EQ(std::count(two.begin(), two.end(), '\r'), 2) << two;

  /* Edit > Clear (after Cut and Copy, the others disabled) removes them */
  ASSERT_TRUE(choose(console, TITLE_EDIT, "Down Down Down Return"));
  usleep(500000);
  std::string left = console_text(console);
  EXPECT_NE(left.find("kernel started"), std::string::npos) << left;
  EXPECT_EQ(left.find("hello: bang"), std::string::npos) << left;
  EXPECT_EQ(left.find("common-symbol"), std::string::npos) << left;
}

TEST_F(WindowCommands, CloseByKeyAndByMenuPostsNothing) {
  ASSERT_TRUE(zektest::click_at(zektest::x_window_bounds(doc).getCentre()));
  usleep(300000);
  ASSERT_TRUE(zektest::key("ctrl+w"));
  ASSERT_TRUE(eventually([&] { return !zektest::x_window_viewable(zektest::x_window_named("cmdtest")); }, 200))
      << "Ctrl+W closes the document";
  /* File > Close on the console (second from the bottom, above Install) */
  std::string rows = console_text(console);
  EXPECT_NE(rows.find("kernel started"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("extra arguments"), std::string::npos) << rows;
  ASSERT_TRUE(choose(console, TITLE_FILE, "Up Up Return"));
  EXPECT_TRUE(eventually([&] { return app->status != -1 || waitpid(app->pid, &app->status, WNOHANG) == app->pid; }))
      << "closing the last window by the menu ends the program";
  EXPECT_TRUE(WIFEXITED(app->status) && WEXITSTATUS(app->status) == 0);
  EXPECT_EQ(file_text(scratch.log()).find("extra arguments"), std::string::npos);
}

/* the program's menus on the screen (a menu and its open submenus) */
int menus_up() {
  std::string ids = output_of("xdotool search --onlyvisible --name '^menu$' 2>/dev/null");
  return (int)std::count(ids.begin(), ids.end(), '\n');
}

TEST_F(WindowCommands, ANarrowWindowReachesHelpThroughTheOverflowTitle) {
  std::system(("wmctrl -i -r " + std::to_string(doc) + " -e 0,-1,-1,170,200").c_str());
  ASSERT_TRUE(eventually([&] { return zektest::x_window_bounds(doc).getWidth() == 170; }, 100))
      << zektest::x_window_bounds(doc).toString();
  usleep(500000);
  /* Left from the first title wraps round to the last, the overflow title */
  ASSERT_TRUE(choose(doc, 0, "Left"));
  usleep(500000);
  EXPECT_EQ(menus_up(), 1);
  /* Up reaches its last entry, Help; Right opens Help's menu beside it */
  ASSERT_TRUE(zektest::key("Up"));
  usleep(200000);
  ASSERT_TRUE(zektest::key("Right"));
  EXPECT_TRUE(eventually([] { return menus_up() == 2; }, 50)) << "Help's menu did not open";
  zektest::save_test_png(zektest::screen_image(zektest::x_window_bounds(doc).withSizeKeepingCentre(600, 400)),
                         "narrow_window_help_menu.png");
  ASSERT_TRUE(zektest::key("Escape"));
  usleep(200000);
  ASSERT_TRUE(zektest::key("Escape"));
  EXPECT_TRUE(eventually([] { return menus_up() == 0; }, 50));
}

}  // namespace
