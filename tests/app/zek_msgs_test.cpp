/* The zek object's scheduler, timing, overdrive and interface-state
   messages: bounds, replies, the overdrive lock and the switches. */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/prefs_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek_loadbang.h"

using namespace prefs_test;

extern "C" {
void zek_msg_interval(t_object *, double);
void zek_msg_sendinterval(t_object *, t_symbol *);
void zek_msg_setsleep(t_object *, long);
void zek_msg_getsleep(t_object *, t_symbol *);
void zek_msg_seteventinterval(t_object *, long);
void zek_msg_geteventinterval(t_object *, t_symbol *);
void zek_msg_setslop(t_object *, double);
void zek_msg_getslop(t_object *, t_symbol *);
void zek_msg_setpollthrottle(t_object *, long);
void zek_msg_getpollthrottle(t_object *, t_symbol *);
void zek_msg_setqueuethrottle(t_object *, long);
void zek_msg_getqueuethrottle(t_object *, t_symbol *);
void zek_msg_refreshrate(t_object *, double);
void zek_msg_getrefreshrate(t_object *, t_symbol *);
void zek_msg_enablerefresh(t_object *, long);
void zek_msg_getenablerefresh(t_object *, t_symbol *);
void zek_msg_preempt(t_object *, long);
void zek_msg_checkpreempt(t_object *, t_symbol *);
t_zek_err zek_msg_loadbangsuspend(t_object *, t_symbol *, long, t_atom *, t_atom *);
t_zek_err zek_msg_loadbangresume(t_object *, t_symbol *, long, t_atom *, t_atom *);
void zek_msg_hidecursor(t_object *);
void zek_msg_showcursor(t_object *);
void zek_msg_movecursor(t_object *, long, long);
void zek_msg_setdefaultpatcherwidth(t_object *, long);
void zek_msg_getdefaultpatcherwidth(t_object *, t_symbol *);
void zek_msg_setmirrortoconsole(t_object *, long);
void zek_msg_zekinwmenu(t_object *, long);
void zek_msg_autoboxedit(t_object *, long);
void zek_msg_getautoboxedit_presentation(t_object *, t_symbol *);
void zek_msg_autoboxedit_presentation(t_object *, long);
void zek_msg_notypeinfo(t_object *, long);
void zek_msg_disablecfmobjects(t_object *, long);
}

/* the platform's cursor calls, counted here */
int g_hides = 0, g_shows = 0;
extern "C" void HideCursor(void) { g_hides++; }
extern "C" void ShowCursor(void) { g_shows++; }

namespace {

double reply_number(const std::vector<t_atom> &v) { return v.size() == 1 ? atom_getfloat(&v[0]) : -12345; }

}  // namespace

TEST(ZekSchedulerMessages, FreshValuesAndBounds) {
  t_object *z = zek();
  Reply r;
  // a fresh system
  zek_msg_getrefreshrate(z, r.name());
  std::vector<t_atom> got = r.take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].a_type, ATOM_FLOAT);
  EXPECT_FLOAT_EQ((float)atom_getfloat(&got[0]), 30.f);
  zek_msg_setpollthrottle(z, 0);
  zek_msg_getpollthrottle(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 20);
  zek_msg_geteventinterval(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 2);

  struct Case {
    double ms;
    double expect;
  };
  zek_msg_interval(z, 5);
  for (Case c : {Case{20, 20}, Case{20.5, 20}, Case{1, 1}, Case{0.5, 1}}) {
    zek_msg_interval(z, c.ms);
    zek_msg_sendinterval(z, r.name());
    EXPECT_EQ(reply_number(r.take()), c.expect) << c.ms;
  }
  for (Case c : {Case{0.5, 25}, Case{1, 1}, Case{40, 40}}) {
    zek_msg_setslop(z, c.ms);
    zek_msg_getslop(z, r.name());
    EXPECT_EQ(reply_number(r.take()), c.expect) << c.ms;
  }
  zek_msg_setslop(z, 25);

  zek_msg_refreshrate(z, 60);
  zek_msg_getrefreshrate(z, r.name());
  EXPECT_FLOAT_EQ((float)reply_number(r.take()), 60.f);
  zek_msg_refreshrate(z, 0);
  zek_msg_getrefreshrate(z, r.name());
  EXPECT_FLOAT_EQ((float)reply_number(r.take()), 60.f);
  // the preference holds the interval, not the rate
  EXPECT_NEAR(preferences_getfloat("refreshrate"), 1000.0 / 60, 1e-4);
  zek_msg_refreshrate(z, 30);

  zek_msg_setsleep(z, 4);
  zek_msg_setsleep(z, -1);
  zek_msg_getsleep(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 4);
  zek_msg_seteventinterval(z, 0);
  zek_msg_seteventinterval(z, 7);
  zek_msg_geteventinterval(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 7);
  zek_msg_seteventinterval(z, 2);
  zek_msg_setqueuethrottle(z, -3);
  zek_msg_getqueuethrottle(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 10);
  zek_msg_enablerefresh(z, 0x100);
  zek_msg_getenablerefresh(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 0);
  zek_msg_enablerefresh(z, 1);

  // nothing bound to the reply name: no reply, no error
  zek_msg_getsleep(z, gensym("prefs_nobody"));
}

TEST(ZekSchedulerMessages, OverdriveLocksNest) {
  t_object *z = zek();
  Reply r;
  zek_msg_preempt(z, 1);
  zek_msg_checkpreempt(z, r.name());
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
  zek_msg_preempt(z, 0);
  EXPECT_EQ(sched_overdrive_get(), 0);
}

TEST(ZekSchedulerMessages, LoadbangSuspensionNests) {
  t_object *z = zek();
  t_atom rv;
  atom_setsym(&rv, gensym("unset"));
  long before = loadbang_suspended();
  zek_msg_loadbangsuspend(z, gensym("loadbangsuspend"), 0, nullptr, &rv);
  EXPECT_EQ(rv.a_type, ATOM_LONG);
  EXPECT_EQ(atom_getlong(&rv), 0);
  zek_msg_loadbangsuspend(z, gensym("loadbangsuspend"), 0, nullptr, &rv);
  zek_msg_loadbangresume(z, gensym("loadbangresume"), 0, nullptr, &rv);
  EXPECT_GT(loadbang_suspended(), before);
  zek_msg_loadbangresume(z, gensym("loadbangresume"), 0, nullptr, &rv);
  EXPECT_EQ(loadbang_suspended(), before);
}

TEST(ZekInterfaceMessages, CursorPointerAndSwitches) {
  t_object *z = zek();
  zek_msg_hidecursor(z);
  zek_msg_hidecursor(z);
  zek_msg_showcursor(z);
  EXPECT_EQ(g_hides, 1);
  EXPECT_EQ(g_shows, 1);
  zek_msg_showcursor(z);
  EXPECT_EQ(g_shows, 1);
  /* the shell's pointer move does nothing without a display */
  zek_msg_movecursor(z, 3, -2);

  Reply r;
  zek_msg_setdefaultpatcherwidth(z, 100);
  zek_msg_getdefaultpatcherwidth(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 600);
  zek_msg_setdefaultpatcherwidth(z, 101);
  zek_msg_getdefaultpatcherwidth(z, r.name());
  EXPECT_EQ(reply_number(r.take()), 101);

  zek_msg_zekinwmenu(z, 0);
  EXPECT_EQ(g_zek_nostatusitem, 1);
  zek_msg_zekinwmenu(z, 5);
  EXPECT_EQ(g_zek_nostatusitem, 0);
  zek_msg_autoboxedit(z, 1);
  EXPECT_EQ(preferences_getlong("autoboxedit_patching"), 1);
  zek_msg_autoboxedit(z, 0);
  zek_msg_autoboxedit_presentation(z, 0xFF);
  zek_msg_getautoboxedit_presentation(z, r.name());
  EXPECT_EQ(reply_number(r.take()), -1);  // the byte, sign-extended
  zek_msg_autoboxedit_presentation(z, 0);
  zek_msg_notypeinfo(z, 7);
  EXPECT_EQ(g_zek_notypeinfo, 1);
  zek_msg_notypeinfo(z, 0);
  zek_msg_disablecfmobjects(z, 0x200);
  EXPECT_EQ(g_zek_nocfmload, 0);
  zek_msg_disablecfmobjects(z, 1);
}

TEST(ZekInterfaceMessages, MirrorToConsole) {
  zek();
  ConsoleCapture cap;  // the console takes the lines; stdout only when mirrored
  testing::internal::CaptureStdout();
  post("quiet line");
  zek_msg_setmirrortoconsole(zek(), 1);
  post("mirrored line %d", 1);
  error("mirrored error");
  zek_msg_setmirrortoconsole(zek(), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("quiet line"), std::string::npos) << out;
  EXPECT_NE(out.find("mirrored line 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("mirrored error\n"), std::string::npos) << out;
  EXPECT_EQ(cap.texts().size(), 3u);
}
