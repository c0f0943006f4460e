#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"

namespace {

struct ChildRun {
  std::vector<std::string> lines;
  int status = -1;
};

ChildRun run(const std::string &command) {
  ChildRun r;
  FILE *f = popen(command.c_str(), "r");
  if (!f) return r;
  char buf[4096];
  while (fgets(buf, sizeof buf, f)) {
    std::string l = buf;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    r.lines.push_back(l);
  }
  r.status = pclose(f);
  return r;
}

std::vector<std::string> with_prefix(const ChildRun &r, const std::string &prefix) {
  std::vector<std::string> out;
  for (const std::string &l : r.lines)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

TEST(StepTables, CountsAndFixedPlaces) {
  long n = 0, m = 0;
  const t_zek_step *s = zek_startup_steps(&n);
  const t_zek_step *d = zek_shutdown_steps(&m);
  ASSERT_EQ(n, 52);
  ASSERT_EQ(m, 18);
  for (long i = 0; i < n; i++) EXPECT_EQ(s[i].zs_number, i + 1);
  struct Place {
    int number;
    const char *name;
  };
  const Place places[] = {{4, "machoglue_init"}, {12, "m_obj_init"},     {29, "preferences_startup"},
                          {32, "startup_load"},  {35, "sched_midiinit"}, {52, "return"}};
  for (const Place &p : places) EXPECT_STREQ(s[p.number - 1].zs_name, p.name);
  EXPECT_STREQ(d[0].zs_name, "obex_shutdown");
  EXPECT_STREQ(d[11].zs_name, "quittask_exec");
  EXPECT_STREQ(d[17].zs_name, "ExitToShell");
  /* the MIDI start is not the kernel's; the API is published in both, so
     that plug-ins loaded after the kernel's start-up find it */
  EXPECT_TRUE(s[3].zs_kernel);
  EXPECT_FALSE(s[34].zs_kernel);
  EXPECT_TRUE(s[11].zs_kernel);
}

/* The whole life of a child program: every step in order, the document's
   lines, a quit task's line, exit 0 on "quit" to the zek object. */
TEST(LifeCycle, RecordedStartupAndShutdownHeadless) {
  ChildRun r = run(std::string("env -u DISPLAY ") + ZEK_APP_PROBE + " demos/arith.zekpat 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  std::vector<std::string> up = with_prefix(r, "startup "), down = with_prefix(r, "shutdown ");
  ASSERT_EQ(up.size(), 52u);
  ASSERT_EQ(down.size(), 18u);
  long n = 0, m = 0;
  const t_zek_step *s = zek_startup_steps(&n);
  const t_zek_step *d = zek_shutdown_steps(&m);
  for (long i = 0; i < n; i++) {
    std::ostringstream want;
    want << "startup " << i + 1 << " " << s[i].zs_name;
    EXPECT_EQ(up[i].compare(0, want.str().size(), want.str()), 0) << up[i];
  }
  for (long i = 0; i < m; i++) {
    std::ostringstream want;
    want << "shutdown " << i + 1 << " " << d[i].zs_name;
    EXPECT_EQ(down[i].compare(0, want.str().size(), want.str()), 0) << down[i];
  }
  /* steps of modules not built are named as absent */
  EXPECT_EQ(up[3].find("(absent)"), std::string::npos); /* machoglue_init */
  EXPECT_EQ(up[28].find("(absent)"), std::string::npos); /* preferences_startup */
  EXPECT_EQ(up[11].find("(absent)"), std::string::npos);
  auto has = [&](const std::string &line) {
    for (const std::string &l : r.lines)
      if (l == line) return true;
    return false;
  };
  EXPECT_TRUE(has("plus: 5"));
  EXPECT_TRUE(has("sum: 5 3"));
  EXPECT_TRUE(has("pitch: 60"));
  EXPECT_TRUE(has("quit task ran"));
  EXPECT_TRUE(has("cmd line demos/arith.zekpat"));
}

TEST(LifeCycle, UnopenableArgumentAndServerSwitch) {
  /* the arguments are one open-documents request, which ends at the first
     failure: the demo (which quits) comes first */
  ChildRun r = run(std::string("env -u DISPLAY ") + ZEK_RUNTIME + " /sms 7400 demos/arith.zekpat no/such/file.zekpat 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  int unable = 0;
  for (const std::string &l : r.lines) unable += l == "Zek: unable to open [no/such/file.zekpat]";
  EXPECT_EQ(unable, 1);
  for (const std::string &l : r.lines) EXPECT_EQ(l.find("[7400]"), std::string::npos) << l;
}

/* Headless, a run whose first document fails has nothing to do: it ends
   with status 1 after the line that says why. */
TEST(LifeCycle, HeadlessRunWhoseFirstDocumentFailsEndsWithStatusOne) {
  ChildRun r = run(std::string("env -u DISPLAY timeout 120 ") + ZEK_RUNTIME +
                   " no/such/file.zekpat demos/arith.zekpat 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 1) << "124 is the time-out: the run sat idle";
  int unable = 0, sum = 0;
  for (const std::string &l : r.lines) {
    unable += l == "Zek: unable to open [no/such/file.zekpat]";
    sum += l == "sum: 5 3";
  }
  EXPECT_EQ(unable, 1);
  EXPECT_EQ(sum, 0) << "later documents are not opened";
}

}  // namespace
