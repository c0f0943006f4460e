/* The demos opened by the program with a display: each window comes up at
   its document's size and paints its boxes; the first-run demo plays when
   its toggle is clicked; and each program ends with 0 on an interrupt,
   with its console window open, leaving no sanitizer report. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/support/spawn.h"

namespace {

using zektest::eventually;
using zektest::have;
using zektest::output_of;

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/* The window's pixels below its menu bar, once it shows. */
struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
  long dark() const {
    long n = 0;
    for (unsigned long p : pixels) n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
    return n;
  }
};

Shot shoot(Display *d, Window w) {
  Shot s;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return s;
  XImage *im = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (!im) return s;
  s.width = a.width;
  s.height = a.height;
  for (int y = 30; y < a.height; y++)
    for (int x = 0; x < a.width; x++) s.pixels.push_back(XGetPixel(im, x, y));
  XDestroyImage(im);
  return s;
}

class DemoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY") || !have("xdotool")) GTEST_SKIP() << "no display or xdotool";
    d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    /* preferences of its own: a first run, with no window left open by another */
    char dir[] = "/tmp/zek_demo_prefs_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    prefs = dir;
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (d) XCloseDisplay(d);
    if (!log.empty()) unlink(log.c_str());
    if (!prefs.empty()) std::system(("rm -rf '" + prefs + "'").c_str());
  }

  /* starts the program on the demo and waits for its window to paint */
  Window open(const std::string &demo) {
    char path[] = "/tmp/zek_demo_log_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 0;
    if (!log.empty()) unlink(log.c_str());
    log = path;
    pid = fork();
    if (pid == 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      setenv("XDG_CONFIG_HOME", prefs.c_str(), 1);
      std::string doc = "demos/" + demo + ".zekpat";
      execl(ZEK_RUNTIME, ZEK_RUNTIME, doc.c_str(), (char *)nullptr);
      _exit(127);
    }
    close(fd);
    Window w = 0;
    eventually([&] {
      std::string id = output_of("xdotool search --name '^" + demo + "$' 2>/dev/null | head -1");
      if (id.empty()) return false;
      w = (Window)std::stoul(id);
      return shoot(d, w).dark() > 200;
    });
    return w;
  }

  /* interrupts the program, which then quits; its status and output */
  std::string interrupt(int *status) {
    kill(pid, SIGINT);
    if (!eventually([&] { return waitpid(pid, status, WNOHANG) == pid; })) {
      kill(pid, SIGKILL);
      waitpid(pid, status, 0);
    }
    pid = 0;
    return file_text(log);
  }

  void expect_clean_quit() {
    int status = -1;
    std::string out = interrupt(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << out;
    for (const char *mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
      EXPECT_EQ(out.find(mark), std::string::npos) << out;
  }

  Display *d = nullptr;
  pid_t pid = 0;
  std::string log, prefs;
};

/* the width and height of the document's own "rect", its first */
bool document_size(const std::string &demo, int *width, int *height) {
  std::string text = file_text("demos/" + demo + ".zekpat");
  static const std::regex rect("\"rect\"\\s*:\\s*\\[\\s*[-0-9.]+\\s*,\\s*[-0-9.]+\\s*,\\s*([0-9.]+)\\s*,\\s*([0-9.]+)");
  std::smatch m;
  if (!std::regex_search(text, m, rect)) return false;
  *width = (int)std::stod(m[1]);
  *height = (int)std::stod(m[2]);
  return true;
}

TEST_F(DemoWindow, EachOpensAtItsSizePaintsAndQuitsCleanly) {
  for (const char *demo : {"welcome", "midi", "recall", "limiter"}) {
    SCOPED_TRACE(demo);
    int width = 0, height = 0;
    ASSERT_TRUE(document_size(demo, &width, &height));
    Window w = open(demo);
    ASSERT_TRUE(w) << "no painted window";
    Shot shot = shoot(d, w);
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
    expect_clean_quit();
  }
}

TEST_F(DemoWindow, TheFirstRunDemoPlaysWhenItsToggleIsClicked) {
  Window w = open("welcome");
  ASSERT_TRUE(w);
  /* the toggle's centre, 20 + 12 and 126 + 12 in the patcher, below the
     window's menu bar */
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 32, 24 + 138, &x, &y, &child);
  Shot before = shoot(d, w);
  std::string move = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
  ASSERT_EQ(std::system((move + " sleep 0.3 mousedown 1 sleep 0.1 mouseup 1").c_str()), 0);
  /* the metro's ticks move the counter's number box and bar (20, 366 to
     230, 388 in the patcher): nothing else there moves by itself */
  EXPECT_TRUE(eventually([&] {
    Shot now = shoot(d, w);
    if (now.width != before.width || now.pixels.size() != before.pixels.size()) return false;
    long changed = 0;
    for (int py = 24 + 366; py < 24 + 388; py++)
      for (int px = 20; px < 230; px++) {
        size_t i = (size_t)(py - 30) * (size_t)now.width + (size_t)px;
        changed += now.pixels[i] != before.pixels[i];
      }
    return changed > 100;
  })) << "the counter did not move after the click";
  expect_clean_quit();
}

}  // namespace
