/* Requests from outside: documents opened in order until one fails, the
   reply record, and quit requests arriving as signals, refused while a
   window will not close; a real program ends with its preferences
   written and exit code 0. */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/outside_requests.h"
#include "app/shell.h"
#include "app/zek_object.h"
#include "tests/files/file_fixture.h"
#include "tests/support/app_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

std::string printing_patcher(const char *word) {
  return std::string("{\"patcher\":{\"fileversion\":1,\"rect\":[0.0,0.0,400.0,300.0],\"boxes\":[") +
         "{\"box\":{\"id\":\"obj-1\",\"zekclass\":\"newobj\",\"text\":\"loadbang\",\"patching_rect\":[20.0,20.0,60.0,20.0]}}," +
         "{\"box\":{\"id\":\"obj-2\",\"zekclass\":\"newobj\",\"text\":\"print " + word +
         "\",\"patching_rect\":[20.0,60.0,60.0,20.0]}}],\"lines\":[{\"patchline\":{\"source\":[\"obj-1\",0]," +
         "\"destination\":[\"obj-2\",0]}}]}}";
}

long count_of(const std::vector<std::string> &texts, const std::string &what) {
  return std::count(texts.begin(), texts.end(), what);
}

TEST(OpenDocuments, TheFirstFailureIsReportedAndEndsTheRequest) {
  zek_kernel_init();
  fileformat_add(S(".zekpat"), S("JSON"), 0, nullptr, nullptr);
  TempDir dir;
  dir.write("outdoc1.zekpat", printing_patcher("outdoc1"));
  dir.write("outdoc2.bin", std::string("\x01\x02\x03\xff\x00\x7f", 6));
  dir.write("outdoc3.zekpat", printing_patcher("outdoc3"));
  std::string p1 = dir.file("outdoc1.zekpat"), p2 = dir.file("outdoc2.bin"), p3 = dir.file("outdoc3.zekpat");
  const char *paths[] = {p1.c_str(), p2.c_str(), p3.c_str()};
  ConsoleCapture cap;
  t_ae_reply reply = {};
  EXPECT_EQ(ae_opendocuments(3, paths, &reply), -1);
  std::vector<std::string> t = cap.texts();
  /* each document's print posts one "bang": only the first one's */
  EXPECT_EQ(count_of(t, "bang"), 1) << testing::PrintToString(t);
  ASSERT_TRUE(reply.ar_haserror);
  EXPECT_EQ(reply.ar_errn, -1);
  EXPECT_STREQ(reply.ar_errs, "outdoc2.bin: error opening file");

  /* a path that names nothing is reported the same way */
  const char *missing[] = {"/nonexistent/outdoc.zekpat", p1.c_str()};
  t_ae_reply r2 = {};
  cap.clear();
  EXPECT_EQ(ae_opendocuments(2, missing, &r2), -1);
  EXPECT_STREQ(r2.ar_errs, "/nonexistent/outdoc.zekpat: error opening file");
  EXPECT_EQ(count_of(cap.texts(), "bang"), 0);

  /* every document opened: 0 and an empty reply; no reply outside a request */
  t_ae_reply r3 = {};
  const char *good[] = {p1.c_str(), p3.c_str()};
  EXPECT_EQ(ae_opendocuments(2, good, &r3), 0);
  EXPECT_FALSE(r3.ar_haserror);
  EXPECT_EQ(sysiac_returnerror(-1, "x"), 0);
  EXPECT_EQ(sysiac_returntext("x"), 0);
  EXPECT_EQ(ae_openapplication(), 0);
  /* printing is not done by this program: each document is reported, none stops it */
  cap.clear();
  t_ae_reply r4 = {};
  EXPECT_EQ(ae_printdocuments(2, good, &r4), 0);
  long bugs = 0;
  for (const std::string &l : cap.texts()) bugs += l.find("ae_printfs: jpatcher has to print") != std::string::npos;
  EXPECT_EQ(bugs, 2);
}

/* ---- quitting through signals -------------------------------------------------- */

long g_refuse;
int g_closeall_calls;
long fake_closeall(void *) {
  g_closeall_calls++;
  return g_refuse;
}

TEST(QuitRequests, SignalsQuitUnlessAWindowRefuses) {
  zek_kernel_init();
  FakeToolkit fake;
  t_object *app = zekapplication_new();
  t_class *jwind = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(jwind, (method)fake_closeall, "closeall", ATOM_UNTYPED, 0);
  class_register(S("nobox"), jwind);
  ASSERT_EQ(ae_init(), 0);
  ASSERT_GE(ae_signalfd(), 0);
  EXPECT_EQ(ae_init(), 0); /* once */

  g_refuse = 1;
  for (int sig : {SIGTERM, SIGHUP}) {
    ASSERT_EQ(raise(sig), 0);
    /* the handler only marks the request: nothing runs until the main thread reads */
    EXPECT_EQ(g_closeall_calls, sig == SIGTERM ? 0 : 1);
    ae_poll();
  }
  EXPECT_EQ(g_closeall_calls, 2);
  EXPECT_EQ(fake.quits, 0);
  EXPECT_EQ(ae_quit(), AE_USER_CANCELED);

  g_refuse = 0;
  ASSERT_EQ(raise(SIGINT), 0);
  ae_poll();
  EXPECT_EQ(fake.quits, 1);
  EXPECT_EQ(zek_object()->z_quitting, 1);
  EXPECT_EQ(ae_quit(), 0);
  object_attr_setlong(zek_object(), S("quitting"), 0);
  zekapplication_removetimer(app);
}

/* after the exec: before it, the child still has this process's handlers */
bool catches_sighup(pid_t pid) {
  char exe[4096];
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = 0;
  if (std::string(exe).find("zek_app_probe") == std::string::npos) return false;
  FILE *f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return false;
  char line[256];
  bool yes = false;
  while (fgets(line, sizeof line, f))
    if (!strncmp(line, "SigCgt:", 7)) yes = strtoull(line + 7, nullptr, 16) & (1ull << (SIGHUP - 1));
  fclose(f);
  return yes;
}

/* The program itself: started headless, asked to quit by SIGTERM. */
TEST(QuitRequests, TerminatedProgramWritesPreferencesAndExitsZero) {
  TempDir config;
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    unsetenv("DISPLAY");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    execl(ZEK_APP_PROBE, ZEK_APP_PROBE, (char *)nullptr);
    _exit(127);
  }
  close(out[1]);
  /* the child's output is buffered: its caught-signal mask tells when the
     quit handlers are in place */
  bool started = false;
  for (int i = 0; i < 3000 && !started; i++) {
    started = catches_sighup(pid);
    if (!started) usleep(20000);
  }
  if (!started) kill(pid, SIGKILL);
  ASSERT_TRUE(started);
  kill(pid, SIGTERM);
  char buf[4096];
  for (;;) {
    struct pollfd p = {out[0], POLLIN, 0};
    if (poll(&p, 1, 60000) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (read(out[0], buf, sizeof buf) <= 0) break;
  }
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(std::filesystem::exists(config.file("Zekruntime Folder/zekpreferences.zekpref")));
}

}  // namespace
