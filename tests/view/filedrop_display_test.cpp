/* Files dropped from another program under an X server: a program of
   ours drops three files (one with a non-ASCII name) on a box that
   answers "candropfiles", through the X drag and drop protocol, and the
   box hears "dropfiles" with the three UTF-8 paths in order, then
   "filedragexit". */
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tests/support/display.h"
#include "tests/support/spawn.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
/* after the toolkit: X names its own macros */
#include "tests/support/wm_atoms.h"

using namespace viewtest;
using zek::view::BoxComponent;

namespace {

const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

std::vector<std::string> g_heard;

void *fd_candropfiles(t_object *, t_object *, long count, t_atom *) { return count > 0 ? (void *)1 : nullptr; }
void fd_enter(t_object *) { g_heard.push_back("filedragenter"); }
void fd_move(t_object *) {}
void fd_exit(t_object *) { g_heard.push_back("filedragexit"); }
void fd_drop(t_object *, t_object *, double, double, long count, t_atom *atoms) {
  std::string line = "dropfiles " + std::to_string(count);
  for (long i = 0; i < count; i++) line += std::string("|") + atom_getsym(atoms + i)->s_name;
  g_heard.push_back(line);
}

/* a drag between two programs is slow on a loaded machine */
bool wait_for(const std::function<bool()> &done, int ms = 40000) { return zektest::wait_for(done, ms); }

}  // namespace

TEST(FileDropWindow, ThreeFilesFromAnotherProgramReachTheBoxInOrder) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  /* the toolkit may still write to the source's window after the source has gone, at the end */
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  t_class *c = testbox_class("filedropbox", 0);
  class_addmethod(c, (method)fd_candropfiles, "candropfiles", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fd_enter, "filedragenter", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fd_move, "filedragmove", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fd_exit, "filedragexit", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fd_drop, "dropfiles", ATOM_UNTYPED, 0);
  /* the source keeps its window until the target's is gone: the target may still write to it */
  struct Ender {
    pid_t pid = 0;
    std::string mark;
    ~Ender() {
      if (pid) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
      if (!mark.empty()) std::filesystem::remove(mark);
    }
  } ender;
  struct Target {
    t_object *patcher = test_patcher();
    t_object *view = nullptr;
    juce::DocumentWindow window{"filedrop target", juce::Colours::white, 0, false};
    ~Target() {
      window.clearContentComponent();
      window.removeFromDesktop();
      if (view) object_free(view);
      object_free(patcher);
    }
  } t;
  t_object *b = dict_box(t.patcher, "@zekclass filedropbox @patching_rect 40 40 200 150");
  ASSERT_TRUE(b);
  t_object *view = t.view = make_view(t.patcher);
  juce::Component *content = nullptr;
  object_method(view, S("getcomponent"), &content);
  juce::DocumentWindow &window = t.window;
  window.setUsingNativeTitleBar(false);
  window.setTitleBarHeight(0);
  window.setContentNonOwned(content, false);
  window.setBounds(100, 100, 400, 300);
  window.addToDesktop();
  window.setVisible(true);
  auto *box = dynamic_cast<BoxComponent *>(component(view)->boxComponentFromBox(b));
  ASSERT_TRUE(box);
  ASSERT_TRUE(wait_for([&] { return window.getPeer() && box->isShowing(); }));

  const std::vector<std::string> files = {"/tmp/zek drop one.wav", "/tmp/d\xc3\xa9j\xc3\xa0.aif", "/tmp/three"};
  juce::Point<int> to = box->getScreenBounds().getCentre();
  /* the pointer goes there too, as a dragging hand would */
  ASSERT_TRUE(zektest::move_to(to));
  g_heard.clear();
  std::string win = std::to_string((unsigned long)(uintptr_t)window.getPeer()->getNativeHandle());
  std::string mark = std::filesystem::temp_directory_path() / ("filedrop_" + std::to_string(getpid()));
  std::filesystem::remove(mark);
  pid_t source = zektest::spawn({FILEDROP_SOURCE, win, std::to_string(to.x), std::to_string(to.y), mark, files[0],
                                 files[1], files[2]});
  ASSERT_NE(source, 0);
  ender.pid = source;
  ender.mark = mark;
  bool dropped = wait_for([] {
    return std::any_of(g_heard.begin(), g_heard.end(), [](const std::string &s) { return s.rfind("dropfiles", 0) == 0; });
  });
  std::string said;
  for (const std::string &s : g_heard) said += s + "\n";
  int status = 0;
  if (!dropped && waitpid(source, &status, WNOHANG) == source) {
    said += "source ended with " + std::to_string(WEXITSTATUS(status)) + "\n";
    ender.pid = 0;
  }
  ASSERT_TRUE(dropped) << said;
  auto drop = std::find_if(g_heard.begin(), g_heard.end(), [](const std::string &s) { return s.rfind("dropfiles", 0) == 0; });
  EXPECT_EQ(*drop, "dropfiles 3|" + files[0] + "|" + files[1] + "|" + files[2]);
  ASSERT_NE(drop + 1, g_heard.end());
  EXPECT_EQ(*(drop + 1), "filedragexit");
}
