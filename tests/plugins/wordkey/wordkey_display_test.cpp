/* wordkey under a real pointer (an X server and xdotool): a window whose
   one component hands its mouse events to the box as a view would, so
   that pressing, dragging out and back, releasing, hovering and leaving
   reach the box as the X server delivers them.  In mouse-up mode a press
   dragged out and released does nothing, one dragged back in toggles; the
   hover colour shows; outlet 2 reports the pointer even while disabled. */
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

#include "plugins/wordkey/wordkey.h"
#include "tests/plugins/uibox_fixture.h"

#include "tests/support/toolkit_environment.h"
#include "tests/support/wm_atoms.h"

#include "tests/support/display.h"

namespace {

const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);

const auto *g_gui = ::testing::AddGlobalTestEnvironment(new zektest::ToolkitEnvironment);

/* The box's stand-in view: every pointer event goes to the box's method
   of the same meaning, in box coordinates. */
class BoxHarness : public juce::Component {
 public:
  BoxHarness(t_object *b, t_object *v) : box(b), view(v) {}
  void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
  void mouseEnter(const juce::MouseEvent &e) override { call("mouseenter", e); }
  void mouseExit(const juce::MouseEvent &e) override { call("mouseleave", e); }
  void mouseMove(const juce::MouseEvent &e) override { call("mousemove", e); }
  void mouseDown(const juce::MouseEvent &e) override { call("mousedown", e); }
  void mouseDrag(const juce::MouseEvent &e) override { call("mousedrag", e); }
  void mouseUp(const juce::MouseEvent &e) override { call("mouseup", e); }
  int events = 0;

 private:
  void call(const char *name, const juce::MouseEvent &e) {
    events++;
    jbox_call_mouse(box, name, view, {(double)e.position.x, (double)e.position.y}, 0);
  }
  t_object *box;
  t_object *view;
};

using zektest::run_loop;
using zektest::wait_for;

class WordkeyWindow : public uitest::UiBoxTest {
 protected:
  /* moves the pointer to (x, y) of the component and waits for the event */
  void move(BoxHarness &h, int x, int y) {
    int before = h.events;
    ASSERT_TRUE(zektest::move_to(zektest::on_screen(&h, {x, y})));
    wait_for([&] { return h.events > before; });
    run_loop(60);
  }
  void button(BoxHarness &h, bool down) {
    int before = h.events;
    ASSERT_TRUE(zektest::xdotool(down ? "mousedown 1" : "mouseup 1"));
    wait_for([&] { return h.events > before; });
    run_loop(60);
  }
};

bool near(const t_jrgba &a, const t_jrgba &b) {
  return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 && std::fabs(a.blue - b.blue) < 0.02;
}

TEST_F(WordkeyWindow, PressDragAndHoverUnderARealPointer) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  if (system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  auto *x = (wordkey::t_jwordkey *)make("wordkey @mode 1 @patching_rect 0 0 100 20");
  ASSERT_TRUE(x);
  x->bgcolor = {1, 0, 0, 1};
  x->bgovercolor = {0, 1, 0, 1};
  jgraphics_surface_destroy(uitest::paint(&x->box, view, 100, 20)); /* lays out the button */

  /* the component is the box; the window leaves room around it */
  juce::Component room;
  room.setSize(300, 120);
  BoxHarness harness((t_object *)x, view);
  harness.setBounds(100, 50, 100, 20);
  room.addAndMakeVisible(harness);
  juce::DocumentWindow window("wordkey", juce::Colours::white, 0, false);
  window.setUsingNativeTitleBar(false);
  window.setTitleBarHeight(0);
  window.setContentNonOwned(&room, true);
  window.setTopLeftPosition(60, 60);
  window.addToDesktop();
  window.setVisible(true);
  ASSERT_TRUE(wait_for([&] { return window.getPeer() && harness.isShowing(); }));
  run_loop(200);

  move(harness, -40, 10);
  sent();
  move(harness, 50, 10);
  move(harness, 52, 10);
  EXPECT_EQ(sent(), "2:int 1") << "the pointer came in";
  EXPECT_EQ(x->hover, 1);
  t_jsurface *s = uitest::paint(&x->box, view, 100, 20);
  uitest::keep(s, "wordkey_window_hover");
  EXPECT_TRUE(near(uitest::pixel(s, 8, 10), x->bgovercolor)) << "hover colour";
  jgraphics_surface_destroy(s);

  /* press, drag out, release outside: nothing */
  button(harness, true);
  EXPECT_EQ(x->lit, 1);
  move(harness, 150, 10);
  EXPECT_EQ(x->lit, 0);
  button(harness, false);
  std::string out = sent();
  EXPECT_EQ(out.find("0:"), std::string::npos) << out;
  EXPECT_EQ(x->state, 0);

  /* back in, press, out and back in again, release: it toggles */
  move(harness, 50, 10);
  sent();
  button(harness, true);
  move(harness, 150, 10);
  move(harness, 60, 10);
  EXPECT_EQ(x->lit, 1);
  button(harness, false);
  EXPECT_EQ(sent(), "1:Button On; 0:int 1");
  EXPECT_EQ(x->state, 1);

  /* disabled: the mouse changes nothing, the mouse-over still reports */
  object_attr_setlong(x, gensym("active"), 0);
  move(harness, 150, 10);
  move(harness, 50, 10);
  button(harness, true);
  button(harness, false);
  move(harness, 150, 10);
  EXPECT_EQ(sent(), "2:int 0; 2:int 1; 2:int 0");
  EXPECT_EQ(x->state, 1);

  window.clearContentComponent();
  window.removeFromDesktop();
}

}  // namespace
