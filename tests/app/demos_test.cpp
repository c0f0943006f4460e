/* The demos of demos/: each runs headless in the program and prints what
   it shows, cleanly; and each lays its boxes out inside its window, sized
   to them, with no cord across a box. */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/plugins/plugin_fixture.h"
#include "tests/support/spawn.h"
#include "zek/zek.h"

namespace {

using zektest::eventually;

const char *const kDemos[] = {"welcome", "midi", "recall", "limiter"};

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ChildRun {
  int status = -1;
  std::string out;
};

/* The program, headless, opens the documents; once `until` is printed it
   is interrupted, which ends it as a quit does.  With no `until` it must
   end by itself. */
ChildRun run_headless(const std::vector<std::string> &docs, const std::string &until) {
  ChildRun r;
  char log[] = "/tmp/zek_demo_XXXXXX";
  int fd = mkstemp(log);
  if (fd < 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    unsetenv("DISPLAY");
    std::vector<char *> argv{const_cast<char *>(ZEK_RUNTIME)};
    for (const std::string &d : docs) argv.push_back(const_cast<char *>(d.c_str()));
    argv.push_back(nullptr);
    execv(ZEK_RUNTIME, argv.data());
    _exit(127);
  }
  close(fd);
  bool gone = false;
  if (!until.empty()) {
    eventually([&] {
      if (waitpid(pid, &r.status, WNOHANG) == pid) return gone = true;
      return file_text(log).find(until + "\n") != std::string::npos;
    }, 600);
    if (!gone) kill(pid, SIGINT);
  }
  if (!gone && !eventually([&] { return waitpid(pid, &r.status, WNOHANG) == pid; }, 600)) {
    kill(pid, SIGKILL);
    waitpid(pid, &r.status, 0);
  }
  r.out = file_text(log);
  unlink(log);
  return r;
}

void expect_clean(const ChildRun &r, const char *demo) {
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << demo << ": status " << r.status << "\n" << r.out;
  for (const char *mark : {"error:", "warning:", "bug:", "No such object", "ERROR: AddressSanitizer",
                           "ERROR: LeakSanitizer", "runtime error:"})
    EXPECT_EQ(r.out.find(mark), std::string::npos) << demo << ": " << mark << "\n" << r.out;
}

TEST(Demos, EachRunsHeadlessAndPrintsWhatItShows) {
  struct Case {
    const char *demo, *line;
  } cases[] = {
      {"midi", "note: 61 100"},                             // played at load, echoed back by the loopback driver
      {"recall", "tempo: 120"},                             // slot 1, read from its file and recalled
      {"limiter", "limora: 0 threshold 40 0 100 -4 dB"},    // the threshold set at load, as limora reports it
  };
  for (const Case &c : cases) {
    ChildRun r = run_headless({std::string("demos/") + c.demo + ".zekpat"}, c.line);
    EXPECT_NE(r.out.find(std::string(c.line) + "\n"), std::string::npos) << c.demo << "\n" << r.out;
    expect_clean(r, c.demo);
  }
  /* the first-run demo prints nothing until it is played: the headless demo
     after it, which quits by itself, shows that it opened and ran its
     loadbang (audio started on the null device) without a fault */
  ChildRun r = run_headless({"demos/welcome.zekpat", "demos/arith.zekpat"}, "");
  EXPECT_NE(r.out.find("sum: 5 3\n"), std::string::npos) << r.out;
  expect_clean(r, "welcome");
}

/* ---- layout ---- */

struct Rect {
  double x, y, w, h;
};

/* whether the segment from a to b passes through the inside of r
   (Liang-Barsky clipping; touching an edge is not crossing) */
bool crosses(double ax, double ay, double bx, double by, Rect r) {
  const double inset = 2;
  double x0 = r.x + inset, y0 = r.y + inset, x1 = r.x + r.w - inset, y1 = r.y + r.h - inset;
  if (x1 <= x0 || y1 <= y0) return false;
  double dx = bx - ax, dy = by - ay, t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
  for (int i = 0; i < 4; i++) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 >= t1) return false;
  }
  return true;
}

class DemoLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    plugtest::prepare();
    /* the class name the shipped init file gives the number bundle's second class */
    nametab_add(gensym("flonum"), gensym("number"), gensym(""));
  }
  /* the document's patcher, built as the program builds it, its loadbang
     left unrun (nothing here needs audio) */
  static t_object *open(const char *demo, Rect *window) {
    char full[PATH_MAX];
    std::string rel = std::string("demos/") + demo + ".zekpat";
    if (!realpath(rel.c_str(), full)) return nullptr;
    t_dictionary *doc = nullptr;
    if (dictionary_read(full, 0, &doc) != 0 || !doc) return nullptr;
    t_object *inner = nullptr;
    dictionary_getdictionary(doc, gensym("patcher"), &inner);
    long ac = 0;
    t_atom *av = nullptr;
    if (inner && dictionary_getatoms((t_dictionary *)inner, gensym("rect"), &ac, &av) == 0 && ac == 4)
      *window = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    loadbang_clearqueue();
    t_atom a;
    atom_setobj(&a, inner);
    auto *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
    loadbang_clearqueue();
    object_free(doc);
    return p;
  }
};

TEST_F(DemoLayout, BoxesFitTheWindowAndNoCordCrossesABox) {
  /* the window's menu bar takes the top of its rectangle */
  const double kMenuBar = 24, kMargin = 40;
  for (const char *demo : kDemos) {
    Rect window{};
    t_object *p = open(demo, &window);
    ASSERT_TRUE(p) << demo;
    std::vector<std::pair<t_object *, Rect>> boxes;
    double right = 0, bottom = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      t_rect r;
      jbox_get_patching_rect(b, &r);
      t_object *o = jbox_get_object(b);
      EXPECT_NE(object_classname(b), gensym("juibogus")) << demo << ": " << jbox_get_id(b)->s_name << " made nothing";
      if (o) {
        EXPECT_NE(object_classname(o), gensym("jbogus")) << demo << ": " << jbox_get_id(b)->s_name << " made nothing";
      }
      EXPECT_GE(r.x, 0) << demo;
      EXPECT_GE(r.y, 0) << demo;
      right = std::max(right, r.x + r.width);
      bottom = std::max(bottom, r.y + r.height);
      boxes.push_back({b, {r.x, r.y, r.width, r.height}});
    }
    /* every box in view without scrolling, and the window no larger than
       its content needs */
    const double w = window.w, h = window.h - kMenuBar;
    EXPECT_LE(right, w) << demo;
    EXPECT_LE(bottom, h) << demo;
    EXPECT_GE(right, w - kMargin) << demo << ": wider than its content";
    EXPECT_GE(bottom, h - kMargin) << demo << ": taller than its content";

    int cords = 0;
    for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l), cords++) {
      long ac = 0;
      t_atom *av = nullptr;
      ASSERT_EQ(object_attr_getvalueof(l, gensym("allpoints"), &ac, &av), 0);
      ASSERT_GE(ac, 4);
      for (long i = 0; i + 3 < ac; i += 2)
        for (const auto &[b, r] : boxes)
          EXPECT_FALSE(crosses(atom_getfloat(av + i), atom_getfloat(av + i + 1), atom_getfloat(av + i + 2),
                               atom_getfloat(av + i + 3), r))
              << demo << ": the cord from " << jbox_get_id(jpatchline_get_box1(l))->s_name << " crosses "
              << jbox_get_id(b)->s_name;
      sysmem_freeptr(av);
    }
    EXPECT_GT(cords, 0) << demo;
    object_free(p);
  }
}

}  // namespace
