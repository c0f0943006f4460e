/* kyvo.gain~ in a real window under an X server, driven by xdotool: after
   an absolute drag the pointer sits on the triangle at the value taken,
   and a Ctrl drag moves the value ten times finer than a plain one. */
#include <cmath>
#include <cstdlib>
#include <functional>

#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"

#include "graphics/desktop/jdesktop_internal.h"
#include "plugins/kyvo.gain~/kyvogain.h"
#include "tests/plugins/plugin_fixture.h"
#include "tests/support/display.h"
#include "tests/support/wm_atoms.h"

using zek::view::BoxComponent;

namespace {

const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::xdo;

/* the kernel's tick runs between the polls too */
bool wait_for(const std::function<bool()> &done, int ms = 10000) {
  return zektest::wait_for([&] {
    test_tick();
    return done();
  }, ms);
}

double value_of(t_object *box) {
  double v = std::nan("");
  object_parameter_value_get(jbox_get_object(box), 1, 1, &v);
  return v;
}

struct Window {
  t_object *patcher = nullptr;
  t_object *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  juce::DocumentWindow window{"gain window", juce::Colours::white, juce::DocumentWindow::allButtons, false};
  Window() {
    plugtest::prepare();
    patcher = test_patcher();
  }
  bool open() {
    view = viewtest::make_view(patcher);
    pc = viewtest::component(view);
    juce::Component *c = nullptr;
    object_method(view, gensym("getcomponent"), &c);
    window.setUsingNativeTitleBar(false);
    window.setContentNonOwned(c, false);
    window.setBounds(100, 100, 400, 300);
    window.addToDesktop();
    window.setVisible(true);
    if (!wait_for([&] { return window.getPeer() && pc->isShowing(); })) return false;
    patcherview_set_locked(view, 1); /* boxes are played, not edited */
    return zektest::show_and_focus(&window);
  }
  ~Window() {
    window.clearContentComponent();
    window.removeFromDesktop();
    if (view) object_free(view);
    object_free(patcher);
  }
  BoxComponent *of(t_object *b) { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(b)); }
};

std::string at(juce::Point<int> p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

TEST(GainWindow, AfterAnAbsoluteDragThePointerSitsOnTheTriangle) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  Window w;
  t_object *b = viewtest::dict_box(w.patcher, "@zekclass kyvo.gain~ @patching_rect 40 40 48 136 @showname 0");
  ASSERT_TRUE(b);
  test_tick(); /* the hub takes the parameter in */
  ASSERT_TRUE(w.open());
  BoxComponent *c = w.of(b);
  ASSERT_TRUE(c);
  /* the component may reach past the box on every side: the box's corner from its centre */
  auto origin = c->getScreenBounds().getCentre() - juce::Point<int>(24, 68);
  /* a press in the meter zone, then 20 px up */
  xdo("mousemove " + at(origin + juce::Point<int>(30, 90)) + " mousedown 1");
  ASSERT_TRUE(wait_for([&] { return value_of(b) < -20; })) << value_of(b);
  double pressed = value_of(b);
  xdo("mousemove_relative -- 0 -20");
  ASSERT_TRUE(wait_for([&] { return value_of(b) > pressed + 5; })) << value_of(b);
  xdo("mouseup 1");
  /* where the triangle's tip lies for the value taken (below 0 dB: along the meter zone) */
  auto *x = (t_kyvogain *)jbox_get_object(b);
  ASSERT_TRUE(wait_for([&] { return !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }));
  double n = (value_of(b) + 70) / 76, Z = 70.0 / 76;
  double ym = x->metertop + (1 - n / Z) * (x->sliderbottom - x->metertop);
  EXPECT_TRUE(wait_for([&] {
    auto m = juce::Desktop::getMousePosition() - origin;
    return std::abs(m.x - 35) <= 1 && std::abs(m.y - ym) <= 1.5;
  })) << (juce::Desktop::getMousePosition() - origin).toString() << " want 35 " << ym;
}

TEST(GainWindow, ACtrlDragIsTenTimesFiner) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  Window w;
  t_object *b = viewtest::dict_box(w.patcher, "@zekclass kyvo.gain~ @patching_rect 40 40 48 136 @relative 1");
  ASSERT_TRUE(b);
  test_tick(); /* the hub takes the parameter in */
  ASSERT_TRUE(w.open());
  BoxComponent *c = w.of(b);
  ASSERT_TRUE(c);
  auto press = c->getScreenBounds().getCentre() + juce::Point<int>(6, 0);
  boxtest::send_text(jbox_get_object(b), "float -70");
  ASSERT_EQ(value_of(b), -70);
  xdo("mousemove " + at(press) + " mousedown 1");
  xdo("mousemove_relative -- 0 -50");
  ASSERT_TRUE(wait_for([&] { return value_of(b) > -70 + 29; })) << value_of(b);
  xdo("mouseup 1");
  double plain = value_of(b) + 70;
  EXPECT_NEAR(plain, 50 * 76 / 127.0, 0.6);

  boxtest::send_text(jbox_get_object(b), "float -70");
  /* past the double-click time, and Ctrl after the press */
  zektest::run_loop(800);
  xdo("mousemove " + at(press + juce::Point<int>(0, 10)) + " mousedown 1");
  ASSERT_TRUE(wait_for([] { return juce::ModifierKeys::currentModifiers.isLeftButtonDown(); }));
  xdo("keydown ctrl");
  xdo("mousemove_relative -- 0 -50");
  ASSERT_TRUE(wait_for([&] { return value_of(b) > -70 + 2.5; })) << value_of(b);
  xdo("mouseup 1");
  xdo("keyup ctrl");
  double fine = value_of(b) + 70;
  EXPECT_NEAR(fine * 10, plain, 1.0);
}

}  // namespace
