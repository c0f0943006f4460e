#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
  /* every step's module is linked: none is named as absent */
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

/* Without a display named no X library is loaded, neither the ones the
   host calls nor the toolkit's (which would otherwise try a default
   display of its own); the loader's own trace lists every library a run
   maps. */
TEST(LifeCycle, HeadlessRunLoadsNoXLibrary) {
  ChildRun r = run(std::string("env -u DISPLAY LD_DEBUG=files timeout 120 ") + ZEK_RUNTIME +
                   " demos/arith.zekpat 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  bool summed = false;
  for (const std::string &l : r.lines) {
    summed = summed || l == "sum: 5 3";
    EXPECT_EQ(l.find("file=libX"), std::string::npos) << l;
    EXPECT_EQ(l.find("file=libxcb"), std::string::npos) << l;
  }
  EXPECT_TRUE(summed) << "the document ran";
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

/* Documents a user writes, in a folder of their own, run as the program
   is started from a shell. */
struct UserFolder {
  std::string path;
  UserFolder() {
    char templ[] = "/tmp/zekrun-XXXXXX";
    path = mkdtemp(templ) ? templ : "";
  }
  ~UserFolder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string write(const std::string &name, const std::string &text) const {
    std::string file = path + "/" + name;
    if (FILE *f = fopen(file.c_str(), "w")) {
      fputs(text.c_str(), f);
      fclose(f);
    }
    return file;
  }
};

std::string json_box(int id, const char *text) {
  return "{\"box\":{\"id\":\"obj-" + std::to_string(id) + "\",\"zekclass\":\"newobj\",\"text\":\"" + text +
         "\",\"patching_rect\":[20.0," + std::to_string(30 * id) + ".0,80.0,20.0]}}";
}
std::string json_cord(int from, int outlet, int to, int inlet) {
  return "{\"patchline\":{\"source\":[\"obj-" + std::to_string(from) + "\"," + std::to_string(outlet) +
         "],\"destination\":[\"obj-" + std::to_string(to) + "\"," + std::to_string(inlet) + "]}}";
}
std::string json_document(const std::vector<const char *> &boxes, const std::vector<std::string> &cords) {
  std::string b, l;
  for (size_t i = 0; i < boxes.size(); i++) b += (i ? "," : "") + json_box((int)i + 1, boxes[i]);
  for (size_t i = 0; i < cords.size(); i++) l += (i ? "," : "") + cords[i];
  return "{\"patcher\":{\"fileversion\":1,\"boxes\":[" + b + "],\"lines\":[" + l + "]}}";
}

bool has_line(const ChildRun &r, const std::string &line) {
  for (const std::string &l : r.lines)
    if (l == line) return true;
  return false;
}

bool mentions(const ChildRun &r, const std::string &what) {
  for (const std::string &l : r.lines)
    if (l.find(what) != std::string::npos) return true;
  return false;
}

/* quits once loaded: the program's run ends by itself */
std::string quitter() {
  return json_document({"loadbang", "t 1", "if $i1 then send zek quit"}, {json_cord(1, 0, 2, 0), json_cord(2, 0, 3, 0)});
}

/* A legacy text patcher opened from the command line runs: its loadbang
   reaches the print box. */
TEST(UserRuns, LegacyTextPatcher) {
  UserFolder dir;
  std::string old = dir.write("old.pat",
                              "#N vpatcher 10 10 300 200;\n"
                              "#P newex 20 60 40 196617 print legacy;\n"
                              "#P newex 20 20 40 196617 loadbang;\n"
                              "#P connect 0 0 1 0;\n"
                              "#P pop;\n");
  std::string quit = dir.write("quit.zekpat", quitter());
  ChildRun r = run("cd '" + dir.path + "' && timeout 60 env -u DISPLAY " + ZEK_RUNTIME + " '" + old + "' '" + quit + "' 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  std::string all;
  for (const std::string &l : r.lines) all += l + "\n";
  EXPECT_TRUE(has_line(r, "legacy: bang")) << all;
}

/* Boxes of the bundles the project builds are found with no set-up; the
   metro's first tick ends the run. */
TEST(UserRuns, DocumentWithPlugInBoxes) {
  UserFolder dir;
  std::string doc = dir.write(
      "plugs.zekpat",
      json_document({"loadbang", "t b 7 3", "metro 10", "prepend seven", "print prepended", "round 2", "print rounded",
                     "scale 0 10 0 100", "print scaled", "lsx len", "print length", "t 1", "if $i1 then send zek quit",
                     "print ticked"},
                    {json_cord(1, 0, 2, 0), json_cord(2, 0, 3, 0), json_cord(3, 0, 12, 0), json_cord(3, 0, 14, 0),
                     json_cord(12, 0, 13, 0), json_cord(2, 1, 4, 0), json_cord(4, 0, 5, 0), json_cord(2, 1, 6, 0),
                     json_cord(6, 0, 7, 0), json_cord(2, 2, 8, 0), json_cord(8, 0, 9, 0), json_cord(2, 1, 10, 0),
                     json_cord(10, 0, 11, 0)}));
  ChildRun r = run("cd '" + dir.path + "' && timeout 60 env -u DISPLAY " + ZEK_RUNTIME + " '" + doc + "' 2>&1");
  ASSERT_TRUE(WIFEXITED(r.status));
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  std::string all;
  for (const std::string &l : r.lines) all += l + "\n";
  EXPECT_FALSE(mentions(r, "No such object")) << all;
  for (const char *line : {"prepended: seven 7", "rounded: 8.000000", "scaled: 30", "length: 1", "ticked: bang"})
    EXPECT_TRUE(has_line(r, line)) << line << "\n" << all;
}

}  // namespace

/* Asking for help or the version answers on standard output and starts
   nothing, with or without a display, wherever the option stands. */
TEST(CommandLine, HelpAndVersionAnswerAndExit) {
  struct Case {
    const char *args;
    const char *first_line;
  };
  static const Case kCases[] = {
      {"--help", "Usage: zekruntime [DOCUMENT...]"},
      {"--version", "zekruntime 4.6.0"},
      {"demos/arith.zekpat --version", "zekruntime 4.6.0"},
  };
  for (const Case &c : kCases) {
    ChildRun r = run(std::string("env -u DISPLAY timeout 60 ") + ZEK_RUNTIME + " " + c.args + " 2>/dev/null");
    ASSERT_TRUE(WIFEXITED(r.status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << c.args;
    ASSERT_FALSE(r.lines.empty()) << c.args;
    EXPECT_EQ(r.lines[0], c.first_line) << c.args;
    for (const std::string &l : r.lines) {
      EXPECT_EQ(l.find("cmd line"), std::string::npos) << c.args << ": started the application";
      EXPECT_EQ(l.find("sum:"), std::string::npos) << c.args << ": opened a document";
    }
  }
}
