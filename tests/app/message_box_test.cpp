/* A document whose message box sends "; zek quit" ends the program by
   itself, headless, with status 0, after its other lines have gone to
   their receivers. */
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/spawn.h"

namespace {

using zektest::eventually;

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The loadbang fires the message box when the document opens. The comma makes "hello" and "1 2"
// two messages down the cord to "print out", while "tempo 120" and "zek quit" each follow a
// semicolon and go to a receiver by name. So "print tempo" hears 120 through "r tempo", with no
// cord from the message box.
const char *const kDocument = R"({"patcher":{"fileversion":1,"rect":[100,100,400,200],"boxes":[
  {"box":{"id":"obj-1","zekclass":"newobj","text":"loadbang","patching_rect":[20,20,60,22]}},
  {"box":{"id":"obj-2","zekclass":"message","text":"hello, 1 2; tempo 120; zek quit","patching_rect":[20,60,200,22]}},
  {"box":{"id":"obj-3","zekclass":"newobj","text":"print out","patching_rect":[20,100,60,22]}},
  {"box":{"id":"obj-4","zekclass":"newobj","text":"r tempo","patching_rect":[240,20,60,22]}},
  {"box":{"id":"obj-5","zekclass":"newobj","text":"print tempo","patching_rect":[240,60,80,22]}}],
  "lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}},
    {"patchline":{"source":["obj-2",0],"destination":["obj-3",0]}},
    {"patchline":{"source":["obj-4",0],"destination":["obj-5",0]}}]}})";

TEST(MessageBoxQuit, AHeadlessDocumentEndsThroughItsMessageBox) {
  char dir[] = "/tmp/zek_msgquit_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string doc = std::string(dir) + "/quits.zekpat", log = std::string(dir) + "/out.txt";
  std::ofstream(doc) << kDocument;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    // Without DISPLAY the program has no window server to reach, which makes the run headless even
    // on a developer's desktop.
    unsetenv("DISPLAY");
    setenv("XDG_CONFIG_HOME", dir, 1);
    execl(ZEK_RUNTIME, ZEK_RUNTIME, doc.c_str(), (char *)nullptr);
    // Reached only when execl fails. _exit leaves the forked copy of the test without running its
    // exit handlers, and 127 then fails the status check below.
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // waitpid answers 0 while the child runs and its pid once it is reaped, so a true result means
  // status is filled and the pid must not be waited for again.
  int status = -1;
  /* bounded: a document that never quits is killed, and fails below */
  bool ended = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 600);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::string out = file_text(log);
  EXPECT_TRUE(ended) << "still running: the message box did not quit it\n" << out;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << out;
  // A missing text gives npos, the largest size_t. The order checks alone would pass with "tempo:
  // 120" absent, so each text is also checked for presence.
  size_t hello = out.find("out: hello"), list = out.find("out: 1 2\n"), tempo = out.find("tempo: 120\n");
  EXPECT_NE(hello, std::string::npos) << out;
  EXPECT_NE(list, std::string::npos) << out;
  EXPECT_NE(tempo, std::string::npos) << out;
  EXPECT_LT(hello, list) << out;
  EXPECT_LT(list, tempo) << out;
  for (const char *mark : {"error:", "no such object", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                           "runtime error:"})
    EXPECT_EQ(out.find(mark), std::string::npos) << mark << "\n" << out;
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

}  // namespace
