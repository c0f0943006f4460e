/* The program with a display and a window manager (openbox): the demo
   opens a window titled by its file, and closing the window from outside
   (wmctrl) runs its closebang, whose quit ends the program with 0.
   Skipped without openbox, wmctrl or a display. */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char **environ;

namespace {

bool have(const char *tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

std::string output_of(const std::string &cmd) {
  std::string out;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}

pid_t spawn(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  return pid;
}

/* polls until the condition holds, at most the given number of tries of 100 ms */
template <typename F>
bool eventually(F f, int tries = 300) {
  for (int i = 0; i < tries; i++) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(WindowsWithAManager, TheDemoOpensTitledAndClosingItQuitsWithZero) {
  if (!getenv("DISPLAY") || !have("openbox") || !have("wmctrl")) GTEST_SKIP() << "no display or window manager";
  pid_t wm = spawn({"openbox"});
  ASSERT_GT(wm, 0);
  ASSERT_TRUE(eventually([] { return system("wmctrl -m >/dev/null 2>&1") == 0; }));
  pid_t app = spawn({ZEK_RUNTIME, "demos/arith.zekpat"});
  ASSERT_GT(app, 0);
  bool shown = eventually([] { return output_of("wmctrl -l").find(" arith") != std::string::npos; });
  EXPECT_TRUE(shown);
  int status = -1;
  if (shown) {
    /* the close request is asked again until the program has gone: a
       request that arrives before the window handles it is lost */
    int tries = 0;
    bool ended = eventually([&] {
      if (tries++ % 20 == 0) system("wmctrl -c arith");
      return waitpid(app, &status, WNOHANG) == app;
    });
    EXPECT_TRUE(ended);
    if (!ended) {
      kill(app, SIGKILL);
      waitpid(app, &status, 0);
    } else {
      EXPECT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  } else {
    kill(app, SIGKILL);
    waitpid(app, &status, 0);
  }
  kill(wm, SIGTERM);
  waitpid(wm, nullptr, 0);
}

}  // namespace
