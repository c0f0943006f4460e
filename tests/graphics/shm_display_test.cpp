/* A window's shared-memory images belong to the program's own user: no
   other local user may read or change what the window shows. */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/spawn.h"

namespace {

using zektest::eventually;
using zektest::have;
using zektest::output_of;

/* the access bits of each System V segment the process made */
std::vector<unsigned> segments_of(pid_t pid) {
  std::vector<unsigned> modes;
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream f(line);
    long key = 0, id = 0, size = 0, cpid = 0;
    std::string perms;
    if (!(f >> key >> id >> perms >> size >> cpid)) continue;
    if (cpid == pid) modes.push_back((unsigned)std::stoul(perms, nullptr, 8));
  }
  return modes;
}

TEST(SharedImages, AWindowsSegmentsAreTheOwnersOnly) {
  if (!getenv("DISPLAY") || !have("xdotool")) GTEST_SKIP() << "no display or xdotool";
  pid_t pid = zektest::spawn({ZEK_RUNTIME, "demos/arith.zekpat"});
  ASSERT_GT(pid, 0);
  std::vector<unsigned> modes;
  bool shown = eventually([&] {
    if (output_of("xdotool search --name arith 2>/dev/null").empty()) return false;
    modes = segments_of(pid);
    return !modes.empty();
  });
  kill(pid, SIGINT);
  int status = 0;
  if (!eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(shown) << "the window painted through no shared-memory image";
  for (unsigned m : modes) EXPECT_EQ(m & 077, 0u) << "segment mode " << std::oct << m;
}

}  // namespace
