/* Documents whose texts are not UTF-8, opened by the program with a
   display: a comment with a Latin-1 byte, a comment, text buttons and a
   menu whose texts hold bytes that broke the host.  Each opens its window,
   lays out and paints its texts, ends with 0 on an interrupt, and leaves
   no sanitizer report. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/spawn.h"

namespace {

using zektest::eventually;
using zektest::have;
using zektest::output_of;

std::string file_bytes(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/* the bytes as a JSON string: the reader keeps bytes of 128 or more */
std::string json_string(const std::string &bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    if (c == '"' || c == '\\') out += '\\';
    if ((unsigned char)c >= 0x20) out += c;
  }
  return out + "\"";
}

/* Dark pixels of the window below its menu bar once it is painted (a
   window not yet painted is black): the texts drawn on the background. */
long ink(Display *d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  XImage *im = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
  if (!im) return 0;
  long dark = 0, light = 0;
  for (int y = 30; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      unsigned long p = XGetPixel(im, x, y);
      unsigned long sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      if (sum < 3 * 96) dark++;
      else if (sum > 3 * 224) light++;
    }
  XDestroyImage(im);
  return light > 10 * dark ? dark : 0;
}

struct Run {
  int status = -1;
  long ink = 0;
  std::string errors;
};

/* The program opens the document; once its window shows its texts it is
   interrupted, which ends its loop as a quit does.  Its output is kept for
   the sanitizers' reports. */
Run open_and_paint(const std::string &doc, const std::string &title) {
  Run r;
  char log[] = "/tmp/zek_utf8text_XXXXXX";
  int fd = mkstemp(log);
  if (fd < 0) return r;
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_adddup2(&io, fd, 1);
  posix_spawn_file_actions_adddup2(&io, fd, 2);
  const char *argv[] = {ZEK_RUNTIME, doc.c_str(), nullptr};
  pid_t pid = 0;
  bool started = posix_spawn(&pid, ZEK_RUNTIME, &io, nullptr, const_cast<char **>(argv), environ) == 0;
  posix_spawn_file_actions_destroy(&io);
  close(fd);
  if (started) {
    Display *d = XOpenDisplay(nullptr);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    bool gone = false;
    eventually([&] {
      if (waitpid(pid, &r.status, WNOHANG) == pid) return gone = true;
      std::string id = output_of("xdotool search --name '" + title + "' 2>/dev/null | head -1");
      if (id.empty() || !d) return false;
      r.ink = ink(d, (Window)std::stoul(id));
      return r.ink > 0;
    });
    if (d) XCloseDisplay(d);
    if (!gone) {
      kill(pid, SIGINT);
      if (!eventually([&] { return waitpid(pid, &r.status, WNOHANG) == pid; })) {
        kill(pid, SIGKILL);
        waitpid(pid, &r.status, 0);
      }
    }
  }
  std::string out = file_bytes(log);
  unlink(log);
  for (const char *mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
    if (out.find(mark) != std::string::npos) r.errors += out;
  return r;
}

void expect_clean(const Run &r) {
  EXPECT_GT(r.ink, 0) << "no window with painted text";
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << "status " << r.status;
  EXPECT_EQ(r.errors, "");
}

class InvalidText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY") || !have("xdotool")) GTEST_SKIP() << "no display or xdotool";
  }
};

TEST_F(InvalidText, ACommentWithALatin1ByteOpensAndPaints) {
  expect_clean(open_and_paint("tests/graphics/text/comment-latin1-byte.zekpat", "comment-latin1-byte"));
}

TEST_F(InvalidText, BoxTextsThatBrokeTheHostOpenAndPaint) {
  /* each fuzz input's first byte chose the box's settings; the rest is its text */
  std::string comment = file_bytes("fuzz/corpus/uibox_comment_fuzz/comment-text-invalid-utf8.bin").substr(1);
  std::string label = file_bytes("fuzz/corpus/uibox_wordkey_fuzz/wordkey-label-invalid-utf8.bin").substr(1);
  ASSERT_FALSE(comment.empty());
  ASSERT_FALSE(label.empty());
  const std::string box = "{\"box\": {\"zekclass\": ";
  std::string doc = "{\"patcher\": {\"rect\": [50, 50, 420, 320], \"boxes\": [\n" + box +
                    "\"comment\", \"id\": \"c\", \"patching_rect\": [20, 40, 140, 40], \"text\": " +
                    json_string(comment) + "}},\n" + box +
                    "\"wordkey\", \"id\": \"w1\", \"patching_rect\": [20, 100, 60, 24], \"fontlink\": 1, \"text\": " +
                    json_string(label) + "}},\n" + box +
                    "\"wordkey\", \"id\": \"w2\", \"patching_rect\": [20, 140, 50, 24], \"truncate\": 2, \"text\": " +
                    json_string(label) + "}},\n" + box +
                    "\"picklist\", \"id\": \"p\", \"patching_rect\": [20, 180, 60, 20], \"items\": [" +
                    json_string("Caf\xE0 del Mar") + ", \",\", " + json_string(label) + "]}}\n], \"lines\": []}}\n";
  char dir[] = "/tmp/zek_utf8text_doc_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string path = std::string(dir) + "/invalid-box-texts.zekpat";
  std::ofstream(path, std::ios::binary) << doc;
  expect_clean(open_and_paint(path, "invalid-box-texts"));
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
