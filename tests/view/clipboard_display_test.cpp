/* The clipboard object against another X client (xclip) on a real X
   server: our text and pictures read by it, its text read by us byte for
   byte, large data in steps both ways, and TARGETS offering one kind. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/x11_clipboard.h"
#include "zek/zek.h"
#include "zek/zek_jpatcher_helpers.h"

// Exchanges data with xclip, run as a separate process, to check the clipboard object from
// outside. Clip wraps the object's "setdata" and "getdata" messages, run() collects what xclip
// prints, and temp_file() feeds xclip its input. Type 1 stands for text and type 8 for a PNG
// picture throughout. Each test skips itself when DISPLAY is unset or xclip is absent.
extern "C" void clipboard_initclass(void);

namespace {

t_symbol *S(const char *s) { return gensym(s); }

struct Env : ::testing::Environment {
  void SetUp() override {
    zek_kernel_init();
    jpatcher_api_init();
    clipboard_initclass();
  }
};
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Env);

// Blocks in fread until the command closes its output, so a request xclip makes for our data has
// to be answered without this thread. Returns an empty string if the command can't be started, and
// ignores its exit status.
std::string run(const std::string &cmd) {
  std::string out;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    pclose(f);
  }
  return out;
}

std::string temp_file(const std::string &name, const std::string &bytes) {
  std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/" + name;
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the path is handed to xclip. Binary mode keeps CR LF as it is.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct Clip {
  t_object *c = (t_object *)object_new_typed(S("nobox"), S("clipboard"), 0, nullptr);
  ~Clip() { object_free(c); }
  void set(const std::string &bytes, long type) {
    // Arguments travel as pointer-sized values, hence the casts: byte count, type, then the bytes.
    object_method(c, S("setdata"), (void *)(t_ptr_int)bytes.size(), (void *)(t_ptr_int)type, bytes.data());
  }
  std::string get(long type) {
    t_handle h = sysmem_newhandle(0);
    std::string out;
    // A null result means success. The handle counts a closing zero byte, which the size less one
    // leaves out; on failure the string stays empty.
    if (object_method(c, S("getdata"), h, (void *)(t_ptr_int)type) == nullptr)
      out.assign(*h, (size_t)sysmem_handlesize(h) - 1);
    sysmem_freehandle(h);
    return out;
  }
};

/* every length of UTF-8 sequence, controls, CR LF, many times over */
std::string stress_text(size_t size) {
  // 19 bytes, followed at each repeat by the length so far: "0", "20", "41". No two repeats are
  // alike, so a lost or doubled chunk shows. Whole pieces are added, so asking for 200 gives 214
  // bytes.
  const std::string piece = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9 \t\r\n\x7F\xE3\x81\x82z";
  std::string s;
  while (s.size() < size) s += piece + std::to_string(s.size());
  return s;
}

bool have_xclip() { return system("command -v xclip > /dev/null 2>&1") == 0; }

}  // namespace

TEST(XClipboard, OthersReadOurTextAndPicture) {
  if (!getenv("DISPLAY") || !have_xclip()) GTEST_SKIP() << "needs an X server and xclip";
  // DISPLAY can be set while no server answers, which this catches.
  if (!zek::platform::sysclip_isnative()) GTEST_SKIP() << "no X server answers";
  Clip clip;
  std::string text = "gr\xC3\xBC\xC3\x9F Gott \xE2\x82\xAC";
  clip.set(text, 1);
  EXPECT_EQ(run("xclip -selection clipboard -o"), text);
  EXPECT_EQ(clip.get(1), text) << "our own data is answered in-process";

  juce::Image im(juce::Image::ARGB, 7, 4, true);
  im.setPixelAt(2, 1, juce::Colours::orange);
  juce::MemoryOutputStream out;
  juce::PNGImageFormat().writeImageToStream(im, out);
  std::string png((const char *)out.getData(), out.getDataSize());
  clip.set(png, 8);
  EXPECT_EQ(run("xclip -selection clipboard -t image/png -o"), png);
  std::string targets = run("xclip -selection clipboard -t TARGETS -o");
  EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;
  EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << "no text after a picture: " << targets;
  // Also matches inside "UTF8_STRING", so no text target of either name may remain.
  EXPECT_EQ(targets.find("STRING"), std::string::npos) << targets;
}

TEST(XClipboard, WeReadOthersTextByteForByte) {
  if (!getenv("DISPLAY") || !have_xclip()) GTEST_SKIP() << "needs an X server and xclip";
  // One size small enough for a single transfer and one that has to arrive in steps.
  for (size_t size : {size_t(200), size_t(400000)}) {
    std::string text = stress_text(size);
    std::string path = temp_file("zek_clip_in.txt", text);
    ASSERT_EQ(system(("xclip -selection clipboard -i < " + path).c_str()), 0);
    Clip clip;
    /* xclip takes the selection from its own background process */
    std::string got;
    // Until xclip owns the selection a read may give older data, so it is retried up to 100 times,
    // 50 ms apart, about 5 seconds in all.
    for (int i = 0; i < 100 && got != text; i++) {
      got = clip.get(1);
      if (got != text) juce::Thread::sleep(50);
    }
    EXPECT_EQ(got.size(), text.size()) << size;
    // Compared as a bool so that a failure doesn't print 400000 bytes.
    EXPECT_TRUE(got == text) << "bytes differ at size " << size;
    EXPECT_TRUE((long)(t_ptr_int)object_method(clip.c, S("hasdatatype"), (void *)1));
    EXPECT_FALSE((long)(t_ptr_int)object_method(clip.c, S("hasdatatype"), (void *)8));
    remove(path.c_str());
  }
  Clip mine;
  // Taking the selection back lets xclip's background process end, as it stays only while it owns
  // the selection.
  mine.set("ours again", 1);
}

TEST(XClipboard, LargeTextGoesOutInSteps) {
  if (!getenv("DISPLAY") || !have_xclip()) GTEST_SKIP() << "needs an X server and xclip";
  Clip clip;
  // At least 1048576 bytes.
  std::string text = stress_text(1 << 20);
  clip.set(text, 1);
  std::string got = run("xclip -selection clipboard -o");
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}
