/* The web view box on the real engine (WebKitGTK in its child process)
   in a window under an X server: a local page in a locked patcher loads
   and enters the history, a script on it that goes to a "zek:" link
   reaches the application object, and the engine's child process ends
   with the box.  Skipped, and said so, where the engine cannot start. */
#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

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

// Runs a jweb box on the real engine and judges it by what it leaves behind: what the recorder at
// S("zek")->s_thing hears, the box's j_url and j_history, and the child processes listed in /proc.
// Both tests put the recorder in place, make a locked patcher with one box, show its view's
// component in a desktop window, send "read" and then wait with a limit, as the engine works in
// its own time. The symbol "zek" is shared by the whole program, so its earlier object is put back
// before the recorder is freed.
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
    // atoi gives 0 for names that are no number, such as "self" or "meminfo", so the process
    // folders alone are left.
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program's name stands in parentheses and may itself hold spaces or ")", so the fields
    // are read after the last one: "812 (a) b) S 700" gives state S and parent 700. A process that
    // ended since readdir leaves an empty line and is passed over.
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    // A zombie keeps its /proc entry until it is waited for; counted, it would look like an engine
    // still running when the test waits for the list to be empty.
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid() && state != 'Z')
      out.push_back(pid);
  }
  closedir(d);
  return out;
}

bool webkit_present() {
  // GTK comes first and its failure ends the check. The handles are not closed, so both libraries
  // stay loaded, with their symbols global, for the rest of the run.
  return dlopen("libgtk-3.so", RTLD_LAZY | RTLD_GLOBAL) && dlopen("libwebkit2gtk-4.0.so", RTLD_LAZY | RTLD_GLOBAL);
}

}  // namespace

TEST(WebDisplay, LocalPageLoadsTalksToTheApplicationAndTheEngineEndsWithTheBox) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  if (!webkit_present()) GTEST_SKIP() << "WebKitGTK is not installed: the real engine is not tested";
  // mkdtemp writes the folder's name over the X's, so this has to be an array and not a pointer to
  // a literal.
  char dir[] = "/tmp/jwebdisplayXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string page = std::string(dir) + "/page.html";
  // The unnamed stream is destroyed at the end of this statement, which writes and closes the page
  // before the box is told to read it.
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
  // The window does not own the component, which belongs to the view; deleting it with the window
  // would leave the view a dangling pointer.
  window->setContentNonOwned(c, false);
  window->setBounds(100, 100, 400, 300);
  window->addToDesktop();
  window->setVisible(true);
  run_loop(200);

  t_atom a;
  atom_setsym(&a, S(("file://" + page).c_str()));
  object_method_typed((t_object *)x, S("read"), 1, &a, nullptr);
  c->repaint();
  // The order matters: the window lets go of the component before the patcher is freed, and the
  // symbol gets its old object back before the recorder it pointed to goes. It is called once on
  // each path from here on.
  auto end = [&] {
    window.reset();
    object_free(p);
    S("zek")->s_thing = saved;
    object_free(zek);
  };
  bool engine = wait_for([&] { return !children().empty(); }, 20000);
  if (!engine) {
    end();
    FAIL() << "the web engine's child process did not start";
  }
  t_symbol *pageurl = S(("file://" + page).c_str());
  // The history is asked and not j_url, which "read" sets at once, before the engine has shown
  // anything. The lambda captures nothing because it is passed as a plain function, so the URL
  // goes through the last argument; symbols are unique and compare by pointer.
  bool loaded = wait_for([&] { return x->j_history && linklist_findfirst(x->j_history, nullptr, [](void *e, void *u) -> long {
                                        return ((t_jweb_history *)e)->url == (t_symbol *)u;
                                      }, pageurl) >= 0; }, 60000);
  bool linked = wait_for([&] { return !heard().empty(); }, 30000);
  if (!loaded) {
    end();
    FAIL() << "WebKitGTK started but showed no page";
  }
  bool entered = false;
  for (long i = 0; i < linklist_getsize(x->j_history); i++)
    entered |= ((t_jweb_history *)linklist_getindex(x->j_history, i))->url == S(("file://" + page).c_str());
  EXPECT_TRUE(entered);
  EXPECT_TRUE(linked);
  // "zek:x/1" splits at the slash into the message "x" and the whole number 1, hence "x L1", and
  // it must have come exactly once.
  EXPECT_EQ(heard(), (std::vector<std::string>{"x L1"}));

  end();
  EXPECT_TRUE(wait_for([] { return children().empty(); }, 10000));
  std::remove(page.c_str());
  rmdir(dir);
}

namespace {

// The port is left 0, so the kernel picks a free one at bind and getsockname reads it back. The
// socket is closed again to leave the port to the web server.
int free_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, (sockaddr *)&a, sizeof a);
  socklen_t l = sizeof a;
  getsockname(fd, (sockaddr *)&a, &l);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace

/* The box's own "back" while the remote page it shows clicks "zek:" links
   without pause: nothing reaches the application until the local page
   has loaded again, whose own link then does. */
TEST(WebDisplay, BackFromARemotePageWhileItClicks) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  if (!webkit_present()) GTEST_SKIP() << "WebKitGTK is not installed: the real engine is not tested";
  if (system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 for the loopback web server";
  char dir[] = "/tmp/jwebbackXXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  int port = free_loopback_port();
  std::string site = "http://127.0.0.1:" + std::to_string(port);
  std::ofstream(std::string(dir) + "/clicker.html")
      << "<html><body>remote<a id=z href='zek:printsymvalue/BACK_PWN'>z</a><script>window.onload=function(){"
         "setInterval(function(){document.getElementById('z').click();},1);};</script></body></html>";
  std::string start = std::string(dir) + "/start.html";
  // The link is clicked 300 ms after each load. sessionStorage.left lets the page leave for the
  // remote one on its first load alone, so after "back" it stays.
  std::ofstream(start) << "<html><body>local<a id=o href='zek:printsymvalue/LOCAL'>o</a><script>"
                          "setTimeout(function(){document.getElementById('o').click();},300);"
                          "if (!sessionStorage.left) { sessionStorage.left = 1;"
                          "setTimeout(function(){location='" << site << "/clicker.html';},800); }"
                          "</script></body></html>";
  pid_t server = fork();
  if (server == 0) {
    execlp("python3", "python3", "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port).c_str(),
           "--directory", dir, (char *)nullptr);
    // Reached when python3 could not be started; _exit leaves without running the exit handlers
    // and stream flushes the child inherited from the test.
    _exit(127);
  }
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
  juce::Component *c = nullptr;
  object_method(view, S("getcomponent"), &c);
  auto window = std::make_unique<juce::DocumentWindow>("jweb window", juce::Colours::white,
                                                       juce::DocumentWindow::allButtons, false);
  window->setUsingNativeTitleBar(false);
  window->setContentNonOwned(c, false);
  window->setBounds(100, 100, 400, 300);
  window->addToDesktop();
  window->setVisible(true);
  run_loop(200);
  heard().clear();
  t_atom a;
  atom_setsym(&a, S(("file://" + start).c_str()));
  object_method_typed((t_object *)x, S("read"), 1, &a, nullptr);
  c->repaint();
  auto lines_of = [](const char *what) {
    return std::count_if(heard().begin(), heard().end(), [&](const std::string &h) { return h.find(what) != std::string::npos; });
  };
  std::string remote = site + "/clicker.html";
  bool shown = wait_for([&] { return x->j_url == S(remote.c_str()); }, 60000);
  if (shown) {
    run_loop(300);  // clicking now
    object_method((t_object *)x, S("back"));
    // One LOCAL comes from the first visit, at 300 ms, before the page leaves at 800 ms; the
    // second therefore proves that the local page has loaded again.
    EXPECT_TRUE(wait_for([&] { return lines_of("S:LOCAL") >= 2; }, 30000)) << "the local page did not show again";
    run_loop(500);
  }
  EXPECT_EQ(lines_of("BACK_PWN"), 0);
  window.reset();
  object_free(p);
  S("zek")->s_thing = saved;
  object_free(zek);
  kill(server, SIGTERM);
  // Collects the ended server, so that no zombie is left and nothing serves the folder when it is
  // removed.
  waitpid(server, nullptr, 0);
  system(("rm -rf '" + std::string(dir) + "'").c_str());
  EXPECT_TRUE(shown) << "the engine showed no remote page";
}
