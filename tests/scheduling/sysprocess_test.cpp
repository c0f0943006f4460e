/* Launching programs: arguments reach them verbatim, ended children stop
   counting as running, paths are cut at "/Contents". */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "zek/zek.h"

namespace fs = std::filesystem;

namespace {
/* Waits for an outside program to end, with a generous deadline. */
bool wait_until_ended(long pid) {
  // The steady clock isn't moved by changes to the system time. A process that never ends makes
  // the helper return false after ten seconds rather than hang the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sysprocess_isrunning(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

/* Runs launch with the child's standard output going to a file. */
std::string launch_capturing(const char *path, const char *doc, long *pid) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // file.
  fs::path out = fs::temp_directory_path() / ("zek_sysprocess_" + std::to_string(getpid()));
  int fd = open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  // Text still in the buffer would otherwise be written to the file once descriptor 1 is switched.
  fflush(stdout);
  int saved = dup(1);
  // The child inherits descriptor 1, so it has to point at the file during the launch and is put
  // back straight after.
  dup2(fd, 1);
  *pid = sysprocess_launch(path, doc);
  dup2(saved, 1);
  close(saved);
  close(fd);
  // The child must have ended before the file is read, or its output could be incomplete. An id of
  // 0 means nothing was started.
  if (*pid) wait_until_ended(*pid);
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  fs::remove(out);
  return ss.str();
}
}  // namespace

TEST(SysProcess, ArgumentReachesTheProgramVerbatim) {
  zek_kernel_init();
  long pid = 0;
  // A shell would act on nearly every sign in this string. Getting it back unchanged shows that it
  // was passed as a single argument.
  const char *arg = "a;b $(x) `y` | z > w";
  EXPECT_EQ(launch_capturing("/bin/echo", arg, &pid), std::string(arg) + "\n");
  EXPECT_GT(pid, 0);
  EXPECT_EQ(sysprocess_isrunning(pid), 0); /* ended and reaped */
  EXPECT_EQ(launch_capturing("/bin/echo", "", &pid), "\n"); /* empty: no argument */
}

TEST(SysProcess, RefusesWhatCannotRun) {
  EXPECT_EQ(sysprocess_launch(nullptr, nullptr), 0);
  EXPECT_EQ(sysprocess_launch("", nullptr), 0);
  EXPECT_EQ(sysprocess_launch("/nonexistent/program", nullptr), 0);
  // A directory exists but can't be executed, so it is refused like a missing program.
  EXPECT_EQ(sysprocess_launch("/tmp", nullptr), 0);
  EXPECT_EQ(sysprocess_isrunning(0), 0);
  EXPECT_EQ(sysprocess_isrunning(-1), 0);
  EXPECT_EQ(sysprocess_activate(0), -1);
  // Starts as a non-null value, so the check below shows that a failed call clears it.
  char *p = (char *)1;
  EXPECT_EQ(sysprocess_getpath(0, &p), -1);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(sysprocess_getpath(getpid(), nullptr), -1);
  EXPECT_EQ(sysprocess_getid("/nonexistent/program"), 0);
}

TEST(SysProcess, BundlePathsAreCutAtContents) {
  zek_kernel_init();
  fs::path bundle = fs::temp_directory_path() / ("zektest_" + std::to_string(getpid()) + ".app");
  fs::path exe = bundle / "Contents" / "Linux" / "sleeper";
  fs::create_directories(exe.parent_path());
  // A real program is copied into the bundle, so that the path of the running process contains
  // "/Contents".
  fs::copy_file("/bin/sleep", exe);
  // The 30 seconds only have to outlast the checks; the process is killed below.
  long pid = sysprocess_launch(exe.c_str(), "30");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(sysprocess_isrunning(pid), 1);
  char *path = nullptr;
  ASSERT_EQ(sysprocess_getpath(pid, &path), 0);
  EXPECT_EQ(std::string(path), bundle.string());
  // The caller owns the returned path and frees it with sysmem_freeptr.
  sysmem_freeptr(path);
  // The lookup works the other way too, from the bundle's own path to the process running inside
  // it.
  EXPECT_EQ(sysprocess_getid(bundle.c_str()), pid);
  kill((pid_t)pid, SIGKILL);
  EXPECT_TRUE(wait_until_ended(pid));
  fs::remove_all(bundle);
}

TEST(SysProcess, KnowsItself) {
  EXPECT_EQ(sysprocess_getcurrentid(), (long)getpid());
  EXPECT_EQ(sysprocess_isrunning(getpid()), 1);
  char *path = nullptr;
  ASSERT_EQ(sysprocess_getpath(getpid(), &path), 0);
  EXPECT_EQ(std::string(path), fs::read_symlink("/proc/self/exe").string());
  sysmem_freeptr(path);
}

namespace {
struct Watch {
  std::mutex m;
  std::condition_variable cv;
  // Changed under m, because the callback doesn't run on the test's thread.
  int calls = 0;
};
void *watched_ended(Watch *w) {
  std::lock_guard<std::mutex> lock(w->m);
  w->calls++;
  w->cv.notify_all();
  return nullptr;
}
}  // namespace

TEST(SysProcessWatcher, CallsBackOnceWhenTheProcessEnds) {
  zek_kernel_init();
  // The program may be gone before the watcher is created; the callback must still come.
  long pid = sysprocess_launch("/bin/true", nullptr);
  ASSERT_GT(pid, 0);
  Watch w;
  t_sysprocesswatcher *x = sysprocesswatcher_new(pid, (method)(void *)watched_ended, &w);
  ASSERT_NE(x, nullptr);
  {
    std::unique_lock<std::mutex> lock(w.m);
    // The condition is tested before waiting, so a call that came earlier isn't missed.
    ASSERT_TRUE(w.cv.wait_for(lock, std::chrono::seconds(10), [&] { return w.calls > 0; }));
  }
  object_free(x); /* joins the thread: no later call can follow */
  EXPECT_EQ(w.calls, 1);
}

TEST(SysProcessWatcher, FreeingStopsTheWatchWithoutACall) {
  zek_kernel_init();
  Watch w;
  /* our own process runs as long as the test does */
  t_sysprocesswatcher *x =
      sysprocesswatcher_new(sysprocess_getcurrentid(), (method)(void *)watched_ended, &w);
  ASSERT_NE(x, nullptr);
  // The watcher holds a pointer to w, which lives on the stack, so it has to be freed before the
  // test returns. The watched process is still running, so no call is expected.
  object_free(x);
  EXPECT_EQ(w.calls, 0);
}
