/* A view of the demo patcher in a real window under an X server: the
   scroll bars the patcher asks for, and a window resized from outside
   (xdotool) that sends "resizenotify" and keeps the top-left canvas
   point.  Until document windows exist the component goes into a plain
   toolkit window.  A patcher of boxes and cords on screen shows the
   same pixels as its headless snapshot. */
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/figure_box.h"
#include "tests/view/view_fixture.h"

#include "tests/support/display.h"
#include "tests/support/wm_atoms.h"

using namespace viewtest;

namespace {

using zektest::WindowManagerAtoms;
const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

/* a client of the view that logs which attribute each "attr_modified" names */
struct Listener {
  t_object ob;
};
void listener_notify(Listener *, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg != S("attr_modified") || !data) return;
  t_symbol *name = (t_symbol *)object_method(data, S("getname"));
  if (name) log().push_back(std::string("modified ") + name->s_name);
}
t_object *listener() {
  static t_class *c = [] {
    t_class *k = class_new("viewtestlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, (method)listener_notify, "notify", ATOM_UNTYPED, 0);
    class_register(S("nobox"), k);
    return k;
  }();
  return (t_object *)object_alloc(c);
}

using zektest::run_loop;
using zektest::wait_for;

}  // namespace

TEST(ViewWindow, ScrollBarsAsAskedAndAnOutsideResizeKeepsTheTopLeftPoint) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  t_object *p = load_demo();
  ASSERT_TRUE(p);
  iobox(p, 1500, 1200, 40, 20);  // the area is wider and taller than the window
  object_attr_setchar(p, S("enablehscroll"), 1);
  object_attr_setchar(p, S("enablevscroll"), 0);
  t_object *view = make_view(p);
  ASSERT_TRUE(view);
  t_object *client = listener();
  object_attach_byptr_register(client, view, S("nobox"));

  juce::Component *c = nullptr;
  object_method(view, S("getcomponent"), &c);
  ASSERT_TRUE(c);
  juce::DocumentWindow window("view window", juce::Colours::white, juce::DocumentWindow::allButtons, false);
  window.setUsingNativeTitleBar(false);
  window.setResizable(true, false);
  window.setContentNonOwned(c, false);
  window.setBounds(100, 100, 400, 300);
  window.addToDesktop();
  window.setVisible(true);
  auto *pc = component(view);
  ASSERT_TRUE(wait_for([&] { return window.getPeer() && pc->isShowing(); }));

  auto *vp = pc->getViewport();
  EXPECT_TRUE(vp->getHorizontalScrollBar().isVisible());
  EXPECT_FALSE(vp->getVerticalScrollBar().isVisible());

  t_pt corner = {120, 90};
  pc->scrollViewportTo(&corner, false);
  double l, t, r, b;
  pc->getVisibleCanvasRect(l, t, r, b);
  log().clear();
  int before = pc->getWidth();
  ASSERT_TRUE(zektest::xdotool("windowsize " + juce::String(zektest::x_window_of(&window)) + " 640 480"));
  EXPECT_TRUE(wait_for([&] { return pc->getWidth() != before; }));
  EXPECT_NE(std::find(log().begin(), log().end(), "modified rect"), log().end());
  double l2, t2, r2, b2;
  pc->getVisibleCanvasRect(l2, t2, r2, b2);
  EXPECT_DOUBLE_EQ(l2, l);
  EXPECT_DOUBLE_EQ(t2, t);
  EXPECT_GT(r2 - l2, r - l);
  EXPECT_EQ(patcherview_findpatcherview(pc->getScreenX() + 20, pc->getScreenY() + 20), view);

  window.clearContentComponent();
  window.removeFromDesktop();
  object_free(view);
  object_free(client);
  object_free(p);
}

TEST(ViewWindow, APatcherOfBoxesAndCordsOnScreenMatchesItsSnapshot) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  figurebox_class("fig_window", 0x8000 | 0x10000);
  t_object *p = test_patcher();
  std::vector<t_jbox *> boxes;
  for (int i = 0; i < 6; i++) boxes.push_back(figurebox(p, "fig_window", 30 + (i % 3) * 110, 30 + (i / 3) * 120, 70, 30, 2, 2));
  for (int i = 0; i < 3; i++) cord(p, boxes[i], i % 2, boxes[i + 3], (i + 1) % 2);
  t_object *view = make_view(p);
  auto *pc = component(view);
  juce::DocumentWindow window("boxes", juce::Colours::white, 0, false);
  window.setUsingNativeTitleBar(false);
  window.setTitleBarHeight(0);
  window.setContentNonOwned(pc, false);
  window.setBounds(50, 50, 400, 300);
  window.addToDesktop();
  window.setVisible(true);
  ASSERT_TRUE(wait_for([&] { return window.getPeer() && pc->isShowing(); }));
  run_loop(300);
  juce::Image expected = pc->createComponentSnapshot(pc->getLocalBounds());
  juce::Image shot = zektest::screen_image_of(pc);
  ASSERT_EQ(shot.getBounds(), expected.getBounds());
  int worst = 0;
  for (int y = 0; y < pc->getHeight(); y++)
    for (int x = 0; x < pc->getWidth(); x++) {
      juce::Colour v = shot.getPixelAt(x, y), e = expected.getPixelAt(x, y);
      worst = std::max({worst, std::abs(v.getRed() - e.getRed()), std::abs(v.getGreen() - e.getGreen()),
                        std::abs(v.getBlue() - e.getBlue())});
    }
  EXPECT_LE(worst, 1);
  /* the figures and cords are there at all */
  EXPECT_EQ(expected.getPixelAt(30 + 10, 30 + 15), juce::Colour(40, 120, 200));
  window.clearContentComponent();
  window.removeFromDesktop();
  object_free(view);
  object_free(p);
}
