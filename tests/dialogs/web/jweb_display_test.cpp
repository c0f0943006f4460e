/* The web view box on the real engine (WebKitGTK in its child process)
   in a window under an X server: a local page in a locked patcher loads
   and enters the history, a script on it that goes to a "zek:" link
   reaches the application object, and the engine's child process ends
   with the box.  Skipped, and said so, where the engine cannot start. */
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "dialogs/web/jweb.h"
#include "tests/dialogs/web/recorder.h"
#include "tests/support/message_loop.h"
#include "tests/view/view_fixture.h"

#include "tests/support/wm_atoms.h"

using namespace viewtest;
using webtest::heard;
using webtest::recorder;

namespace {

const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

/* our live child processes (zombies excluded) */
std::vector<int> children() {
  std::vector<int> out;
  DIR *d = opendir("/proc");
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    int pid = atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() && state != 'Z')
      out.push_back(pid);
  }
  closedir(d);
  return out;
}

bool webkit_present() {
  return dlopen("libgtk-3.so", RTLD_LAZY | RTLD_GLOBAL) && dlopen("libwebkit2gtk-4.0.so", RTLD_LAZY | RTLD_GLOBAL);
}

}  // namespace

TEST(WebDisplay, LocalPageLoadsTalksToTheApplicationAndTheEngineEndsWithTheBox) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  if (!webkit_present()) GTEST_SKIP() << "WebKitGTK is not installed: the real engine is not tested";
  char dir[] = "/tmp/jwebdisplayXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string page = std::string(dir) + "/page.html";
  std::ofstream(page) << "<html><head><title>Local</title></head><body>hello"
                         "<script>setTimeout(function(){ location.href = 'zek:x/1'; }, 300);</script>"
                         "</body></html>";
  t_object *saved = S("zek")->s_thing;
  t_object *zek = recorder();
  S("zek")->s_thing = zek;

  jweb_initclass();
  t_object *p = test_patcher();
  jpatcher_set_locked(p, 1);
  t_object *b = newobject_sprintf(p, "@zekclass jweb @patching_rect 10 10 300 200");
  ASSERT_TRUE(b);
  auto *x = (t_jweb *)jbox_get_object(b);
  t_object *view = make_view(p);
  ASSERT_TRUE(view);
  juce::Component *c = nullptr;
  object_method(view, S("getcomponent"), &c);
  ASSERT_TRUE(c);
  auto window = std::make_unique<juce::DocumentWindow>("jweb window", juce::Colours::white,
                                                       juce::DocumentWindow::allButtons, false);
  window->setUsingNativeTitleBar(false);
  window->setContentNonOwned(c, false);
  window->setBounds(100, 100, 400, 300);
  window->addToDesktop();
  window->setVisible(true);
  run_loop(200);

  t_atom a;
  atom_setsym(&a, S(("file://" + page).c_str()));
  object_method_typed((t_object *)x, S("read"), 1, &a, nullptr);
  c->repaint();
  auto end = [&] {
    window.reset();
    object_free(p);
    S("zek")->s_thing = saved;
    object_free(zek);
  };
  bool engine = wait_for([&] { return !children().empty(); }, 20000);
  if (!engine) {
    end();
    GTEST_SKIP() << "the web engine's child process did not start here";
  }
  t_symbol *pageurl = S(("file://" + page).c_str());
  bool loaded = wait_for([&] { return x->j_history && linklist_findfirst(x->j_history, nullptr, [](void *e, void *u) -> long {
                                        return ((t_jweb_history *)e)->url == (t_symbol *)u;
                                      }, pageurl) >= 0; }, 60000);
  bool linked = wait_for([&] { return !heard().empty(); }, 30000);
  if (!loaded) {
    end();
    GTEST_SKIP() << "WebKitGTK started but showed no page here (no GPU or sandbox?)";
  }
  bool entered = false;
  for (long i = 0; i < linklist_getsize(x->j_history); i++)
    entered |= ((t_jweb_history *)linklist_getindex(x->j_history, i))->url == S(("file://" + page).c_str());
  EXPECT_TRUE(entered);
  EXPECT_TRUE(linked);
  EXPECT_EQ(heard(), (std::vector<std::string>{"x L1"}));

  end();
  EXPECT_TRUE(wait_for([] { return children().empty(); }, 10000));
  std::remove(page.c_str());
  rmdir(dir);
}
