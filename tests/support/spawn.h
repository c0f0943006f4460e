/* Outside programs for display tests: whether a tool is installed, what a
   command prints, a program started beside the test, and polling for what
   it does, with budgets generous enough for a loaded machine. */
#ifndef ZEK_TESTS_SUPPORT_SPAWN_H
#define ZEK_TESTS_SUPPORT_SPAWN_H

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace zektest {

inline bool have(const char *tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

inline std::string output_of(const std::string &cmd) {
  std::string out;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}

/* the child's pid, 0 when it could not start */
inline pid_t spawn(const std::vector<std::string> &args) {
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

}  // namespace zektest

#endif
