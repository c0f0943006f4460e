/* A message box in a real window: a click sends its message (here "set"
   to a second, empty message box, which then shows the text), and the
   box shows the press while the button is held and lets go after.  The
   program is ended by an interrupt, not by its own "; zek quit": quitting
   from inside a message's evaluation in a window is a matter of its own. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

/* the box at 20, 20 (80 x 22) of the patcher, below a 24-pixel menu bar */
constexpr int kMenuBar = 24, kBoxX = 20, kBoxY = 20, kBoxW = 80, kBoxH = 22;

const char *const kDocument = R"({"patcher":{"fileversion":1,"rect":[100,100,300,160],"boxes":[
  {"box":{"id":"obj-1","zekclass":"message","text":"set 1 2","patching_rect":[20,20,80,22]}},
  {"box":{"id":"obj-2","zekclass":"message","text":"","patching_rect":[20,80,80,22]}}],
  "lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}}]}})";

struct Rgb {
  int r, g, b;
};

/* the mean colour of the box's right part, where its short text is not;
   with dark, the number of dark pixels in the second box instead */
bool box_fill(Display *d, Window w, Rgb *out, long *dark = nullptr) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  XImage *im = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (!im) return false;
  long r = 0, g = 0, b = 0, n = 0;
  if (dark) {
    *dark = 0;
    for (int y = kMenuBar + 80 + 3; y < kMenuBar + 80 + kBoxH - 3; y++)
      for (int x = kBoxX + 3; x < kBoxX + kBoxW - 3; x++) {
        unsigned long p = XGetPixel(im, x, y);
        *dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100;
      }
  }
  for (int y = kMenuBar + kBoxY + 6; y < kMenuBar + kBoxY + kBoxH - 6; y++)
    for (int x = kBoxX + kBoxW - 30; x < kBoxX + kBoxW - 8; x++, n++) {
      unsigned long p = XGetPixel(im, x, y);
      r += (p >> 16) & 0xFF;
      g += (p >> 8) & 0xFF;
      b += p & 0xFF;
    }
  XDestroyImage(im);
  if (!n) return false;
  *out = {(int)(r / n), (int)(g / n), (int)(b / n)};
  return true;
}

/* whether the server has the pointer over the window (or a window in it) */
bool pointer_over(Display *d, Window w) {
  Window root, child = DefaultRootWindow(d), at = 0;
  int rx, ry, x, y;
  unsigned mask;
  while (child) {
    at = child;
    if (at == w) return true;
    if (!XQueryPointer(d, at, &root, &child, &rx, &ry, &x, &y, &mask)) return false;
  }
  return false;
}

bool near(Rgb c, int r, int g, int b) { return std::abs(c.r - r) < 12 && std::abs(c.g - g) < 12 && std::abs(c.b - b) < 12; }

TEST(MessageBoxWindow, AClickSendsAndTheBoxShowsThePress) {
  if (!getenv("DISPLAY") || !have("xdotool")) GTEST_SKIP() << "no display or xdotool";
  Display *d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  char dir[] = "/tmp/zek_msgclick_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string doc = std::string(dir) + "/msgclick.zekpat", log = std::string(dir) + "/out.txt";
  std::ofstream(doc) << kDocument;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("XDG_CONFIG_HOME", dir, 1);
    execl(ZEK_RUNTIME, ZEK_RUNTIME, doc.c_str(), (char *)nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  Window w = 0;
  Rgb idle{};
  long dark = -1;
  /* the panel's own grey, once the window shows it */
  ASSERT_TRUE(eventually([&] {
    std::string id = output_of("xdotool search --name '^msgclick$' 2>/dev/null | head -1");
    if (id.empty()) return false;
    w = (Window)std::stoul(id);
    return box_fill(d, w, &idle, &dark) && near(idle, 221, 221, 221);
  })) << "the box never showed its fill; last seen " << idle.r << " " << idle.g << " " << idle.b;
  EXPECT_EQ(dark, 0) << "the second box starts empty";

  /* the press waits until the server has the pointer over the document
     window.  On a loaded machine a press sent right behind the move could
     still be lost before it reached the program (its connection read no
     press at all, and the same press again worked): the server's timing,
     so it is pressed again, up to three times */
  Rgb pressed{};
  bool lit = false;
  for (int attempt = 0; attempt < 3 && !lit; attempt++) {
    if (attempt) ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), kBoxX + 15, kMenuBar + kBoxY + kBoxH / 2, &x, &y, &child);
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)).c_str()), 0);
    EXPECT_TRUE(eventually([&] { return pointer_over(d, w); }, 50)) << "the pointer never came over the window";
    usleep(300000);
    ASSERT_EQ(std::system("xdotool mousedown 1"), 0);
    lit = eventually([&] { return box_fill(d, w, &pressed) && near(pressed, 158, 168, 191); }, 40);
  }
  EXPECT_TRUE(lit) << "no highlight while pressed; seen " << pressed.r << " " << pressed.g << " " << pressed.b;
  EXPECT_TRUE(eventually([&] { return box_fill(d, w, &pressed, &dark) && dark > 10; }, 100))
      << "the second box shows no text: " << dark;
  ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
  Rgb after{};
  EXPECT_TRUE(eventually([&] { return box_fill(d, w, &after) && near(after, 221, 221, 221); }, 100))
      << "the highlight stayed; seen " << after.r << " " << after.g << " " << after.b;

  kill(pid, SIGINT);
  int status = -1;
  if (!eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::string out = file_text(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << out;
  for (const char *mark : {"no such object", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_EQ(out.find(mark), std::string::npos) << mark << "\n" << out;
  XCloseDisplay(d);
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

}  // namespace
