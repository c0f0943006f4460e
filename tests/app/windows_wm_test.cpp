/* The program with a display and a window manager (openbox): the demo
   opens a window titled by its file, and closing the window from outside
   (wmctrl) runs its closebang, whose quit ends the program with 0.
   Skipped without openbox, wmctrl or a display. */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "tests/support/spawn.h"

namespace {

using zektest::eventually;
using zektest::have;
using zektest::output_of;
using zektest::spawn;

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
