/* The zek object's scheduler, timing, overdrive and interface-state
   messages: bounds, replies, the overdrive lock and the switches. */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/prefs_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_loadbang.h"

using namespace prefs_test;


/* the platform's cursor calls, counted here */
extern "C" long zek_pointer_hidden(void);

namespace {

double reply_number(const std::vector<t_atom> &v) { return v.size() == 1 ? atom_getfloat(&v[0]) : -12345; }

}  // namespace

TEST(ZekSchedulerMessages, FreshValuesAndBounds) {
  zek();
  Reply r;
  // a fresh system
  zek_msg_getrefreshrate(zk(), r.name());
  std::vector<t_atom> got = r.take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].a_type, ATOM_FLOAT);
  EXPECT_FLOAT_EQ((float)atom_getfloat(&got[0]), 30.f);
  zek_msg_setpollthrottle(zk(), 0);
  zek_msg_getpollthrottle(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 20);
  zek_msg_geteventinterval(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 2);

  struct Case {
    double ms;
    double expect;
  };
  zek_msg_interval(zk(), 5);
  for (Case c : {Case{20, 20}, Case{20.5, 20}, Case{1, 1}, Case{0.5, 1}}) {
    zek_msg_interval(zk(), c.ms);
    zek_msg_sendinterval(zk(), r.name());
    EXPECT_EQ(reply_number(r.take()), c.expect) << c.ms;
  }
  for (Case c : {Case{0.5, 25}, Case{1, 1}, Case{40, 40}}) {
    zek_msg_setslop(zk(), c.ms);
    zek_msg_getslop(zk(), r.name());
    EXPECT_EQ(reply_number(r.take()), c.expect) << c.ms;
  }
  zek_msg_setslop(zk(), 25);

  zek_msg_refreshrate(zk(), 60);
  zek_msg_getrefreshrate(zk(), r.name());
  EXPECT_FLOAT_EQ((float)reply_number(r.take()), 60.f);
  zek_msg_refreshrate(zk(), 0);
  zek_msg_getrefreshrate(zk(), r.name());
  EXPECT_FLOAT_EQ((float)reply_number(r.take()), 60.f);
  // the preference holds the interval, not the rate
  EXPECT_NEAR(preferences_getfloat("refreshrate"), 1000.0 / 60, 1e-4);
  zek_msg_refreshrate(zk(), 30);

  zek_msg_setsleep(zk(), 4);
  zek_msg_setsleep(zk(), -1);
  zek_msg_getsleep(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 4);
  zek_msg_seteventinterval(zk(), 0);
  zek_msg_seteventinterval(zk(), 7);
  zek_msg_geteventinterval(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 7);
  zek_msg_seteventinterval(zk(), 2);
  zek_msg_setqueuethrottle(zk(), -3);
  zek_msg_getqueuethrottle(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 10);
  zek_msg_enablerefresh(zk(), 0x100);
  zek_msg_getenablerefresh(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 0);
  zek_msg_enablerefresh(zk(), 1);

  // nothing bound to the reply name: no reply, no error
  zek_msg_getsleep(zk(), gensym("prefs_nobody"));
}

TEST(ZekSchedulerMessages, OverdriveLocksNest) {
  t_object *z = zek();
  Reply r;
  zek_msg_preempt(zk(), 1);
  zek_msg_checkpreempt(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 1);
  ASSERT_EQ(sched_overdrive_get(), 1);

  zek_lockoverdrive(z, 0);
  EXPECT_EQ(sched_overdrive_get(), 0);
  zek_unlockoverdrive(z, 0);
  EXPECT_EQ(sched_overdrive_get(), 1);

  zek_lockoverdrive(z, 0);
  zek_lockoverdrive(z, 0);
  EXPECT_EQ(sched_overdrive_get(), 0);
  zek_unlockoverdrive(z, 0);  // the outer lock still holds
  EXPECT_EQ(sched_overdrive_get(), 0);
  zek_unlockoverdrive(z, 0);
  EXPECT_EQ(sched_overdrive_get(), 1);
  EXPECT_EQ(g_zek_lockpreempt, 0);

  // an unmatched unlock neither wraps the depth nor changes the state
  zek_unlockoverdrive(z, 0);
  EXPECT_EQ(g_zek_lockpreempt, 0);
  EXPECT_EQ(sched_overdrive_get(), 1);
  zek_msg_preempt(zk(), 0);
  EXPECT_EQ(sched_overdrive_get(), 0);
}

TEST(ZekSchedulerMessages, LoadbangSuspensionNests) {
  zek();
  t_atom rv;
  atom_setsym(&rv, gensym("unset"));
  long before = loadbang_suspended();
  zek_msg_loadbangsuspend(zk(), gensym("loadbangsuspend"), 0, nullptr, &rv);
  EXPECT_EQ(rv.a_type, ATOM_LONG);
  EXPECT_EQ(atom_getlong(&rv), 0);
  zek_msg_loadbangsuspend(zk(), gensym("loadbangsuspend"), 0, nullptr, &rv);
  zek_msg_loadbangresume(zk(), gensym("loadbangresume"), 0, nullptr, &rv);
  EXPECT_GT(loadbang_suspended(), before);
  zek_msg_loadbangresume(zk(), gensym("loadbangresume"), 0, nullptr, &rv);
  EXPECT_EQ(loadbang_suspended(), before);
}

TEST(ZekInterfaceMessages, CursorPointerAndSwitches) {
  zek();
  zek_msg_hidecursor(zk());
  EXPECT_TRUE(zek_pointer_hidden());
  zek_msg_hidecursor(zk());
  zek_msg_showcursor(zk());
  EXPECT_FALSE(zek_pointer_hidden());
  zek_msg_hidecursor(zk());
  EXPECT_TRUE(zek_pointer_hidden());
  zek_msg_showcursor(zk());
  zek_msg_showcursor(zk());
  EXPECT_FALSE(zek_pointer_hidden());
  /* the shell's pointer move does nothing without a display */
  zek_msg_movecursor(zk(), 3, -2);

  Reply r;
  zek_msg_setdefaultpatcherwidth(zk(), 100);
  zek_msg_getdefaultpatcherwidth(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 600);
  zek_msg_setdefaultpatcherwidth(zk(), 101);
  zek_msg_getdefaultpatcherwidth(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), 101);

  zek_msg_zekinwmenu(zk(), 0);
  EXPECT_EQ(g_zek_nostatusitem, 1);
  zek_msg_zekinwmenu(zk(), 5);
  EXPECT_EQ(g_zek_nostatusitem, 0);
  zek_msg_autoboxedit(zk(), 1);
  EXPECT_EQ(preferences_getlong("autoboxedit_patching"), 1);
  zek_msg_autoboxedit(zk(), 0);
  zek_msg_autoboxedit_presentation(zk(), 0xFF);
  zek_msg_getautoboxedit_presentation(zk(), r.name());
  EXPECT_EQ(reply_number(r.take()), -1);  // the byte, sign-extended
  zek_msg_autoboxedit_presentation(zk(), 0);
  zek_msg_notypeinfo(zk(), 7);
  EXPECT_EQ(g_zek_notypeinfo, 1);
  zek_msg_notypeinfo(zk(), 0);
  zek_msg_disablecfmobjects(zk(), 0x200);
  EXPECT_EQ(g_zek_nocfmload, 0);
  zek_msg_disablecfmobjects(zk(), 1);
}

TEST(ZekInterfaceMessages, MirrorToConsole) {
  zek();
  ConsoleCapture cap;  // the console takes the lines; stdout only when mirrored
  testing::internal::CaptureStdout();
  post("quiet line");
  zek_msg_setmirrortoconsole(zk(), 1);
  post("mirrored line %d", 1);
  error("mirrored error");
  zek_msg_setmirrortoconsole(zk(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("quiet line"), std::string::npos) << out;
  EXPECT_NE(out.find("mirrored line 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("mirrored error\n"), std::string::npos) << out;
  EXPECT_EQ(cap.texts().size(), 3u);
}
