#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/shell.h"
#include "app/shell_text.h"
#include "app/zek_object.h"
#include "tests/support/app_fixture.h"
#include "tests/support/console_capture.h"

namespace {

/* ---- the tick ---------------------------------------------------------------- */

std::vector<std::string> g_calls;
long g_trace, g_overdrive;

void c_settime() { g_calls.push_back("settime"); }
long c_save() {
  g_calls.push_back("save");
  return 0;
}
// If the nested tick did run a pass, it would add names to g_calls and raise the serial a second
// time, and both checks in the test would fail.
void c_dequeue() {
  g_calls.push_back("dequeue");
  zek_tick(); /* a firing during a pass returns at once */
}
void c_sysqelem() { g_calls.push_back("sysqelem"); }
void c_utils() { g_calls.push_back("utils_poll"); }
void c_poll() { g_calls.push_back("poll"); }
void c_autostep() { g_calls.push_back("autostep"); }
long c_trace() { return g_trace; }
long c_overdrive() { return g_overdrive; }

// The entries are matched by position, so their order must follow the fields of t_zek_tick_hooks.
const t_zek_tick_hooks kRecording = {c_settime, c_save, c_dequeue, c_sysqelem, c_utils,
                                     c_poll,    c_autostep, c_trace, c_overdrive};

TEST(Tick, OrderTraceLoopOverdriveAndSerial) {
  zek_kernel_init();
  zek_tick_sethooks(&kRecording);
  struct Case {
    long trace, overdrive;
    std::vector<std::string> calls;
  };
  // Tracing drops settime, dequeue and poll and ends the pass with autostep. Overdrive alone drops
  // only poll, and with both set the tracing order holds.
  const Case cases[] = {
      {0, 0, {"settime", "save", "dequeue", "sysqelem", "utils_poll", "poll"}},
      {1, 0, {"save", "sysqelem", "utils_poll", "autostep"}},
      {0, 1, {"settime", "save", "dequeue", "sysqelem", "utils_poll"}},
      {1, 1, {"save", "sysqelem", "utils_poll", "autostep"}},
  };
  for (const Case &c : cases) {
    g_calls.clear();
    g_trace = c.trace;
    g_overdrive = c.overdrive;
    long before = serialno();
    zek_tick();
    EXPECT_EQ(g_calls, c.calls) << c.trace << c.overdrive;
    EXPECT_EQ(serialno(), before + 1);
  }
  zek_tick_sethooks(nullptr);
}

/* ---- the application object ------------------------------------------------ */

struct Application : ::testing::Test {
  FakeToolkit fake;
  t_object *app = nullptr;
  void SetUp() override {
    zek_kernel_init();
    app = zekapplication_new();
  }
  void TearDown() override {
    // The interval goes back before the timer is removed, because a change of interval can make
    // the application install its timer again.
    object_attr_setlong(zek_object(), gensym("eventinterval"), 2);
    zekapplication_removetimer(app);
  }
  void quit(long flag) { object_method_long(app, gensym("quit"), flag, nullptr); }
  void run() { object_method(app, gensym("run")); }
};

TEST_F(Application, TimerFollowsEventIntervalAndIsNeverDoubled) {
  ASSERT_EQ(gensym("zekapplication")->s_thing, app);
  zekapplication_installtimer(app);
  struct Step {
    long interval;
    double expect;
  };
  // Intervals below 1 are raised to 1, so 0 and -3 both expect 1, while the first delay stays 1.0
  // throughout.
  const Step steps[] = {{2, 2}, {5, 5}, {0, 1}, {-3, 1}, {7, 7}};
  for (const Step &s : steps) {
    t_atom a;
    atom_setlong(&a, s.interval);
    /* the attribute message notifies, and the application reinstalls */
    typedmess((t_object *)zek_object(), gensym("eventinterval"), 1, &a);
    ASSERT_FALSE(fake.timers.empty());
    EXPECT_EQ(fake.timers.back().first, 1.0);
    EXPECT_EQ(fake.timers.back().interval, s.expect) << s.interval;
    EXPECT_EQ(fake.live_timers(), 1);
  }
  zekapplication_removetimer(app);
  EXPECT_EQ(fake.live_timers(), 0);
}

TEST_F(Application, RunAndQuitDepths) {
  /* quit 0 at depth 0 does nothing; quit 1 at depth 0 quits the toolkit */
  quit(0);
  EXPECT_EQ(fake.quits, 0);
  quit(1);
  EXPECT_EQ(fake.quits, 1);
  /* run nests; quit 1 at depth 2 only leaves the inner loop */
  std::vector<long> seen;
  int step = 0;
  // step advances before the nested run() starts, so the inner loop's dispatch takes case 1. It
  // sees depth 2 and quits to 1, then the outer loop sees 1 and quits to 0, which gives 1, 2, 1.
  fake.dispatch = [&]() -> long {
    seen.push_back(zekapplication_depth(app));
    switch (step++) {
      case 0: run(); break;           /* depth 1 -> 2 */
      case 1: quit(1); break;         /* depth 2 -> 1: inner run ends */
      case 2: quit(0); break;         /* depth 1 -> 0: outer run ends */
      default: return 0;
    }
    return 1;
  };
  run();
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 1}));
  EXPECT_EQ(zekapplication_depth(app), 0);
  // Still the one quit counted at depth 0: leaving nested loops does not reach the toolkit.
  EXPECT_EQ(fake.quits, 1);
}

/* ---- quitting ----------------------------------------------------------------- */

long g_refuse;
int g_closeall_calls;
// A nonzero return refuses the quit. Were the nested request not ignored, it would call back here
// and raise the count beyond one per request.
long fake_closeall(void *) {
  g_closeall_calls++;
  wind_quit(); /* a second request while the first runs is ignored */
  return g_refuse;
}

TEST_F(Application, QuitRefusedByAWindowThenAccepted) {
  static t_class *jwind = nullptr;
  if (!jwind) {
    jwind = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(jwind, (method)fake_closeall, "closeall", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), jwind);
  }
  g_refuse = 1;
  wind_quit();
  EXPECT_EQ(g_closeall_calls, 1);
  EXPECT_EQ(zek_object()->z_quitting, 0);
  EXPECT_EQ(fake.quits, 0);
  g_refuse = 0;
  wind_quit();
  EXPECT_EQ(g_closeall_calls, 2);
  EXPECT_EQ(zek_object()->z_quitting, 1);
  EXPECT_EQ(fake.quits, 1);
  // The accepted quit left the flag at 1, so it is cleared by hand before the next request.
  object_attr_setlong(zek_object(), gensym("quitting"), 0);
  /* "quit" to the zek object runs the same procedure on the main thread */
  typedmess((t_object *)zek_object(), gensym("quit"), 0, nullptr);
  EXPECT_EQ(fake.quits, 2);
}

TEST(WindowItems, TitlesUntitledAndCutAtACharacter) {
  zek_kernel_init();
  t_object *none = windowitem_new(nullptr, 3);
  char buf[32];
  EXPECT_EQ(windowitem_makemenutitle(none, buf, sizeof buf), 10);
  EXPECT_STREQ(buf, "<untitled>");
  EXPECT_TRUE(windowitem_matchdata(none, 3));
  windowitem_setdata(none, 4);
  EXPECT_FALSE(windowitem_matchdata(none, 3));
  EXPECT_EQ(windowitem_makemenutitle(none, buf, 5), 4);
  EXPECT_STREQ(buf, "<unt");
  object_free(none);
  struct Cut {
    const char *text;
    long size;
    const char *kept;
  };
  // The size includes the terminating zero. With size 3 two bytes are free, so "a" fits but the
  // two-byte character after it would be split and is left out whole; size 4 keeps both.
  const Cut cuts[] = {{"abc", 4, "abc"}, {"abc", 3, "ab"}, {"a\xc3\xa9", 3, "a"}, {"a\xc3\xa9", 4, "a\xc3\xa9"},
                      {"\xe2\x82\xac", 3, ""}, {"", 1, ""}};
  for (const Cut &c : cuts) {
    char out[8];
    zek_copy_utf8(out, c.text, c.size);
    EXPECT_STREQ(out, c.kept) << c.text << " " << c.size;
  }
}

}  // namespace
