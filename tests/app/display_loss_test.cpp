/* The program on a virtual display that goes away: the loss counts as a
   hang-up, so it quits as it does then, and SIGTERM, SIGINT and SIGHUP
   sent at that moment end it too; either way it ends with 0, never by a
   crash, and never stays.  Each run starts its own X server, waits for the
   demo's window, ends the server, then sends the signal.  Skipped without
   Xvfb or xdotool. */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawn.h"

extern char **environ;

namespace {

using zektest::have;

/* Waits for a child to end, at most ms: its status, or -1 while it runs. */
int wait_ms(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 50) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

pid_t spawn_env(const std::vector<std::string> &args, const std::vector<std::string> &env) {
  std::vector<char *> argv, envp;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> all(env);
  for (char **e = environ; *e; e++)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) all.push_back(*e);
  for (std::string &e : all) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

/* An X server of its own, on a number no other program takes for its
   default (an empty DISPLAY means :0 to some): its pid and display name. */
pid_t start_x(std::string &display) {
  for (int n = 700 + getpid() % 200, tries = 0; tries < 50; n++, tries++) {
    std::string name = ":" + std::to_string(n);
    if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
    /* no reset when the last client leaves: the polling xdotool can be
       that client while the program's first connection is still being
       set up, which a reset would drop (the program then runs headless) */
    pid_t x = spawn_env({"Xvfb", name, "-noreset", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {});
    if (x <= 0) return 0;
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 200; i++) {
      if (access(socket.c_str(), F_OK) == 0) {
        display = name;
        return x;
      }
      if (waitpid(x, nullptr, WNOHANG) == x) break;  // taken meanwhile: the next number
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(x, SIGKILL);
    waitpid(x, nullptr, 0);
  }
  return 0;
}

TEST(DisplayLoss, EachEndingSignalEndsTheProgramAfterItsDisplayHasGone) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  struct Case {
    int sig;
    int after_ms; /* from the display's end to the signal */
  } cases[] = {{SIGTERM, 0}, {SIGINT, 0}, {SIGHUP, 0}, {SIGTERM, 2000}};
  for (const Case &c : cases) {
    int sig = c.sig;
    SCOPED_TRACE(std::string(strsignal(sig)) + " " + std::to_string(c.after_ms) + " ms after");
    std::string display;
    pid_t x = start_x(display);
    ASSERT_GT(x, 0);
    ASSERT_FALSE(display.empty()) << "the X server gave no display";
    pid_t app = spawn_env({ZEK_RUNTIME, "demos/arith.zekpat"}, {"DISPLAY=" + display});
    ASSERT_GT(app, 0);
    std::string search = "DISPLAY=" + display + " xdotool search --name arith >/dev/null 2>&1";
    /* a loaded machine takes its time starting an instrumented program:
       the wait is for the window (or the program's end), generously */
    int early = -1;
    bool shown = zektest::eventually(
        [&] {
          if (waitpid(app, &early, WNOHANG) == app) return true;
          early = -1;
          return system(search.c_str()) == 0;
        },
        600);
    if (early != -1) {
      ADD_FAILURE() << "the program ended before its window came, status " << early;
      kill(x, SIGTERM);
      waitpid(x, nullptr, 0);
      continue;
    }
    EXPECT_TRUE(shown) << "the demo's window never came";
    kill(x, SIGTERM);
    waitpid(x, nullptr, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
    kill(app, sig);
    int status = wait_ms(app, 30000);
    if (status == -1) {
      std::string where = have("gdb") ? zektest::output_of("gdb -p " + std::to_string(app) +
                                                           " -batch -ex 'thread apply all bt 25' 2>/dev/null")
                                      : "";
      ADD_FAILURE() << "the signal did not end the program\n" << where;
      kill(app, SIGKILL);
      waitpid(app, nullptr, 0);
      continue;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status)));
  }
}

}  // namespace
