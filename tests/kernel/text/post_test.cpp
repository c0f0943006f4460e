#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/console_capture.h"

namespace {
/* Collects what is written to file descriptor 1 while alive. */
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    saved_ = dup(1);
    std::snprintf(path_, sizeof path_, "/tmp/zek_post_test_XXXXXX");
    int fd = mkstemp(path_);
    dup2(fd, 1);
    close(fd);
  }
  std::string finish() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    std::string out;
    if (FILE *f = std::fopen(path_, "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
      std::fclose(f);
    }
    unlink(path_);
    return out;
  }

 private:
  int saved_;
  char path_[64];
};

struct MirrorOff {
  ~MirrorOff() { g_zek_mirrortoconsole = 0; }
};
}  // namespace

TEST(Post, FourKindsReachTheSinkOnceEach) {
  ConsoleCapture cap;
  t_object obj = {};
  post("plain %d", 1);
  error("an %s", "error");
  warn("a warning");
  bug("a bug");
  object_post(&obj, "o%d", 0);
  object_error(&obj, "o%d", 1);
  object_warn(&obj, "o%d", 2);
  object_bug(&obj, "o%d", 3);
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 8u);
  const char *texts[] = {"plain 1", "an error", "a warning", "a bug", "o0", "o1", "o2", "o3"};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(lines[i].kind, i % 4);
    EXPECT_EQ(lines[i].text, texts[i]);
    EXPECT_EQ(lines[i].obj, i < 4 ? nullptr : &obj);
  }
}

TEST(Post, UserTextIsNeverAFormat) {
  ConsoleCapture cap;
  poststring("100% %s %n sure");
  post("%s", "50%d");
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "100% %s %n sure");
  EXPECT_EQ(texts[1], "50%d");
}

TEST(Post, LongLinesAreCutAt2048WithoutSplittingACharacter) {
  ConsoleCapture cap;
  post("%s", std::string(3000, 'a').c_str());
  /* "é" is two bytes: 2047 'a' then the é straddling the 2048 boundary */
  std::string straddle = std::string(2047, 'a') + "\xC3\xA9" + "tail";
  post("%s", straddle.c_str());
  std::string fits = std::string(2046, 'a') + "\xC3\xA9" + "tail";
  post("%s", fits.c_str());
  std::string euro = std::string(2046, 'a') + "\xE2\x82\xAC";
  post("%s", euro.c_str());
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], std::string(2048, 'a'));
  EXPECT_EQ(texts[1], std::string(2047, 'a'));
  EXPECT_EQ(texts[2], std::string(2046, 'a') + "\xC3\xA9");
  EXPECT_EQ(texts[3], std::string(2046, 'a'));
}

TEST(Post, ErrorsCountAndOthersDoNot) {
  ConsoleCapture cap;
  errorcount_set(0);
  post("x");
  warn("x");
  bug("x");
  error("x");
  object_error(nullptr, "y");
  object_error_obtrusive(nullptr, "z");
  EXPECT_EQ(errorcount_get(), 3);
  errorcount_set(41);
  error("x");
  EXPECT_EQ(errorcount_get(), 42);
}

TEST(Post, PostatomPostsTheWordAndCutsLongNames) {
  ConsoleCapture cap;
  t_atom a;
  atom_setlong(&a, 5);
  postatom(&a);
  a.a_type = ATOM_NONE;
  postatom(&a);
  std::string huge(5000, 'q');
  atom_setsym(&a, gensym(huge.c_str()));
  postatom(&a); /* far longer than a line: cut, never past the buffer */
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "5 ");
  EXPECT_EQ(lines[1].text, std::string(2048, 'q'));
}

TEST(Post, SmallHelpers) {
  ConsoleCapture cap;
  postlong(-7);
  xsetpost();
  post_displayrecent(nullptr);
  auto lines = cap.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "-7");
  EXPECT_EQ(lines[1].text, "\n");
  EXPECT_EQ(lines[2].kind, 3);
  EXPECT_EQ(lines[2].text, "post_displayrecent: needs to be updated");
}

TEST(Post, HeadlessConsoleWritesEachLineOnceEvenWhenMirroring) {
  zek_kernel_init();
  MirrorOff restore;
  StdoutCapture out;
  post("first");
  g_zek_mirrortoconsole = 1;
  post("second");
  error("third");
  EXPECT_EQ(out.finish(), "first\nsecond\nerror: third\n");
}

TEST(Post, MirroringWritesOneLineBesideTheConsole) {
  ConsoleCapture cap;
  MirrorOff restore;
  StdoutCapture out;
  post("not mirrored");
  g_zek_mirrortoconsole = 1;
  post("mirrored %d", 1);
  EXPECT_EQ(out.finish(), "mirrored 1\n");
  EXPECT_EQ(cap.texts().size(), 2u);
}

TEST(Post, CpostGoesToStandardOutputOnly) {
  ConsoleCapture cap;
  StdoutCapture out;
  cpost("raw %d", 5);
  cpost("%s\n", "line");
  EXPECT_EQ(out.finish(), "raw 5line\n");
  EXPECT_TRUE(cap.lines().empty());
}
