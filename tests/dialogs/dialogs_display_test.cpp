/* Tool windows on a real X server: the clue window keeps its head line
   18 pixels high at the top when its window is resized, and a tracking
   tooltip stays up while the mouse moves (xdotool), until tracking stops. */
#include <cstdio>
#include <cstdlib>

#include "dialogs/TrackingTooltipWindow.h"
#include "dialogs/dialogs_private.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "tests/support/display.h"
#include "tests/view/view_fixture.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jwind.h"

extern "C" void jpatcher_api_init(void);

using namespace viewtest;
using zek::dialogs::TrackingTooltipWindow;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;

/* the main-thread queue runs between the polls too */
template <typename F>
bool wait_for(F done, int ms = 8000) {
  return zektest::wait_for([&] {
    pump();
    return done();
  }, ms);
}

struct Display : ::testing::Test {
  void SetUp() override {
    if (!zek::desktop_connected()) GTEST_SKIP() << "no display";
    jwind_initclass();
    jpatcher_api_init();
    testbox_class("comment", JBOX_TEXTFIELD, true);
  }
};

TEST_F(Display, ClueWindowKeepsItsHeadLineOnResize) {
  jclue_writetext(0, "Head", "A longer text below the head line");
  jclue_show();
  t_object *p = jclue_getpatcher();
  ASSERT_NE(p, nullptr);
  t_object *view = nullptr;
  ASSERT_TRUE(wait_for([&] { return (view = jpatcher_get_firstview(p)) != nullptr; }));
  t_object *head = jclue_getbox(1), *text = jclue_getbox(0);
  for (int width : {320, 500, 260}) {
    t_atom av[4];
    t_rect vr = {};
    patcherview_get_rect(view, &vr);
    atom_setfloat(av, vr.x);
    atom_setfloat(av + 1, vr.y);
    atom_setfloat(av + 2, width);
    atom_setfloat(av + 3, 400);
    object_attr_setvalueof(view, S("rect"), 4, av);
    t_rect hr = {}, tr = {};
    ASSERT_TRUE(wait_for([&] {
      jbox_get_rect_for_view(head, view, &hr);
      patcherview_get_rect(view, &vr);
      return hr.width == vr.width && vr.width > 0;
    })) << width;
    jbox_get_rect_for_view(text, view, &tr);
    EXPECT_EQ(hr.x, 0);
    EXPECT_EQ(hr.y, 0);
    /* asked for 18; a comment box may take more to fit its line of text */
    EXPECT_GE(hr.height, 18) << width;
    EXPECT_LE(hr.height, 24) << width;
    EXPECT_EQ(tr.y, hr.y + hr.height + 2) << width;
    EXPECT_EQ(tr.width, hr.width);
  }
  object_free(p);
  EXPECT_EQ(jclue_getinstance(), nullptr);
}

struct Tipped : juce::Component, juce::SettableTooltipClient {};

TEST_F(Display, TrackingTooltipStaysWhileTheMouseMoves) {
  juce::DocumentWindow window("tips", juce::Colours::white, 0, false);
  window.setUsingNativeTitleBar(false);
  window.setTitleBarHeight(0);
  Tipped c;
  c.setTooltip("drag over boxes");
  c.setSize(300, 200);
  window.setContentNonOwned(&c, true);
  window.setBounds(60, 60, 300, 200);
  window.addToDesktop();
  window.setVisible(true);
  ASSERT_TRUE(wait_for([&] { return c.isShowing(); }));
  TrackingTooltipWindow tips(nullptr, 700);
  ASSERT_TRUE(zektest::move_to({120, 120}));
  run_loop(100);
  tips.startTracking();
  tips.trackMouse(&c);
  ASSERT_TRUE(tips.isTipShown());
  for (int i = 0; i < 6; i++) {
    ASSERT_TRUE(zektest::move_to({130 + 25 * i, 130 + 10 * i}));
    run_loop(150);
    EXPECT_TRUE(tips.isTipShown()) << "move " << i;
  }
  tips.stopTracking();
  EXPECT_FALSE(tips.isTipShown());
  tips.showFor(&c);
  ASSERT_TRUE(tips.isTipShown());
  ASSERT_TRUE(zektest::move_to({320, 240}));
  EXPECT_TRUE(wait_for([&] { return !tips.isTipShown(); })) << "without tracking a move hides the tip";
  window.clearContentComponent();
  window.removeFromDesktop();
}

/* The mouse is polled only while a tip may show or is shown: not while
   the pointer rests away from our windows, from its first move over one
   until its tip shows, and no more once it has left and the tip is gone. */
TEST_F(Display, TooltipPollRunsOnlyWhileATipIsDue) {
  ASSERT_TRUE(zektest::move_to({10, 10}));
  juce::DocumentWindow window("tips", juce::Colours::white, 0, false);
  window.setUsingNativeTitleBar(false);
  window.setTitleBarHeight(0);
  Tipped c;
  c.setTooltip("a box");
  c.setSize(300, 200);
  window.setContentNonOwned(&c, true);
  window.setBounds(60, 60, 300, 200);
  window.addToDesktop();
  window.setVisible(true);
  ASSERT_TRUE(wait_for([&] { return c.isShowing(); }));
  TrackingTooltipWindow tips(nullptr, 300);
  run_loop(400);
  EXPECT_FALSE(tips.isPolling()) << "the pointer rests outside";
  ASSERT_TRUE(zektest::move_to({120, 120}));
  EXPECT_TRUE(wait_for([&] { return tips.isPolling(); })) << "a move over the window starts the poll";
  EXPECT_TRUE(wait_for([&] { return tips.isTipShown(); }));
  EXPECT_TRUE(tips.isPolling()) << "a shown tip is watched";
  ASSERT_TRUE(zektest::move_to({10, 10}));
  EXPECT_TRUE(wait_for([&] { return !tips.isTipShown(); }));
  EXPECT_TRUE(wait_for([&] { return !tips.isPolling(); })) << "nothing is due once the pointer has left";
  window.clearContentComponent();
  window.removeFromDesktop();
}

}  // namespace
