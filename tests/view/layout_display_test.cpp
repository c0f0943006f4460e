/* Layout in a real window under an X server, driven by xdotool: dragging
   the bottom-right handle of a selected presentation box sizes the box
   while a bubble shows the size, and a box dragged out of view by a
   disabled handle is scrolled back into view at the release. */
#include <cstdlib>
#include <functional>

#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/box/BoxSizingComponent.h"
#include "view/window/MyBubbleComponent.h"
#include "view/patcher/SizingPatcherComponentListener.h"
#include "zek/zek_jbox.h"
#include "zek/zek_preferences.h"

/* after the view headers: the X headers define words they use */
#include "tests/view/display_fixture.h"
#include "tests/support/wm_atoms.h"

using namespace viewtest;
using zek::view::BoxComponent;
using zek::view::BoxSizingComponent;

namespace {

const auto *g_atoms = ::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));


using zektest::at;

// The rectangle starts at zero, so a failed read gives a width of 0 and the waits on it simply go
// on.
t_rect prect(t_object *b) {
  t_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_sym(b, gensym("presentation_rect"), &r);
  return r;
}

// Boxes are put in the patcher first, then open() builds the view and shows it; select, handle and
// sizing need that view. A handle can be looked up only after its box is selected.
struct LayoutWindow {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  juce::DocumentWindow window{"layout window", juce::Colours::white, juce::DocumentWindow::allButtons, false};
  LayoutWindow() {
    t_atom a;
    atom_setlong(&a, 0);
    // A fade time of 0 is set before there is a view, so the tests do not have to wait for boxes
    // to fade.
    patchercomponent_setboxfadetime(nullptr, nullptr, 1, &a);
  }
  bool open() {
    view = make_view(patcher);
    pc = component(view);
    // Presentation mode is switched on before the window appears, since the tests read and drag
    // presentation rectangles only.
    object_attr_setlong(view, gensym("presentation"), 1);
    return show_in_window(window, view, pc);
  }
  ~LayoutWindow() {
    // The window lets go of the component before the view is freed, so it is not left pointing at
    // it. The view is still null if a test ends before open().
    window.clearContentComponent();
    window.removeFromDesktop();
    if (view) object_free(view);
    object_free(patcher);
  }
  // The same rectangle is used for patching and presentation. The second test relies on growboth
  // being false to get a top-left handle that is disabled.
  t_object *box(t_rect r, bool growboth) {
    t_object *b = (t_object *)iobox(patcher, r.x, r.y, r.width, r.height, 1, 1);
    ((t_jbox *)b)->b_growboth = growboth;
    object_attr_setlong(b, gensym("presentation"), 1);
    t_atom a[4];
    atom_setfloat(a, r.x);
    atom_setfloat(a + 1, r.y);
    atom_setfloat(a + 2, r.width);
    atom_setfloat(a + 3, r.height);
    object_attr_setvalueof(b, gensym("presentation_rect"), 4, a);
    return b;
  }
  void select(t_object *b) {
    t_atom a;
    atom_setobj(&a, b);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &a);
  }
  // Several handles can share a box and several boxes a mode, so both must match. Null means that
  // the box has no such handle at present.
  BoxSizingComponent *handle(t_object *b, zek::view::SizingMode m) {
    auto *tools = pc->getToolsLayer();
    for (int i = 0; i < tools->getNumChildComponents(); i++)
      if (auto *h = dynamic_cast<BoxSizingComponent *>(tools->getChildComponent(i)))
        if (h->getBoxComponent() == pc->boxComponentFromBox(b) && h->getHandleMode() == m) return h;
    return nullptr;
  }
  // The sizing listener is expected to be the first one registered; the cast gives null if another
  // kind stands there.
  zek::view::SizingPatcherComponentListener *sizing() {
    return dynamic_cast<zek::view::SizingPatcherComponentListener *>(pc->getPatcherComponentListener(0));
  }
};

}  // namespace

TEST(LayoutWindow, DraggingTheBottomRightHandleSizesTheBoxWithASizeBubble) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  g_zek_layoutbubbles = 1;
  LayoutWindow w;
  t_object *b = w.box({60, 60, 80, 40}, true);
  ASSERT_TRUE(w.open());
  w.select(b);
  BoxSizingComponent *h = w.handle(b, zek::view::SIZING_BOTTOMRIGHT);
  ASSERT_TRUE(h);
  ASSERT_TRUE(wait_for([&] { return h->isShowing(); }));
  juce::Point<int> p = h->getScreenBounds().getCentre();
  xdo("mousemove " + at(p) + " mousedown 1");
  settle(100);
  // The drag goes in five small steps, as a hand would, and ends 40 right and 20 down: 80 by 40
  // becomes 120 by 60.
  for (int i = 1; i <= 5; i++) {
    xdo("mousemove " + at(p + juce::Point<int>(8 * i, 4 * i)));
    settle(30);
  }
  // The fourth step reaches only 80 + 32 = 112, so a width of 115 or more shows that the fifth has
  // arrived.
  ASSERT_TRUE(wait_for([&] { return prect(b).width >= 115; }));
  // The bubble has to be fetched while the button is down. After the release the listener returns
  // null, so this pointer must not be used past that point.
  auto *bubble = w.sizing()->getBubble();
  ASSERT_TRUE(bubble);
  EXPECT_TRUE(bubble->isOnDesktop());
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_NE(bubble->getText().indexOf("w: 120 h: 60"), -1) << bubble->getText();
  xdo("mouseup 1");
  // The release arrives through the X server some time after xdotool returns, so the final size is
  // read only once sizing has ended.
  ASSERT_TRUE(wait_for([&] { return !w.pc->getSizingBoxes(); }));
  EXPECT_EQ(prect(b).width, 120);
  EXPECT_EQ(prect(b).height, 60);
  EXPECT_EQ(w.sizing()->getBubble(), nullptr);
  /* the handles followed the box */
  EXPECT_TRUE(h->getScreenBounds().contains(p + juce::Point<int>(40, 20)));
}

TEST(LayoutWindow, ABoxDraggedOutOfViewIsScrolledBackAtTheRelease) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  LayoutWindow w;
  t_object *b = w.box({60, 60, 80, 40}, false);
  ASSERT_TRUE(w.open());
  w.select(b);
  BoxSizingComponent *h = w.handle(b, zek::view::SIZING_TOPLEFT);
  ASSERT_TRUE(h);
  // The whole test rests on this: a disabled handle does not size, so dragging it moves the box.
  ASSERT_FALSE(h->isHandleEnabled());
  ASSERT_TRUE(wait_for([&] { return h->isShowing(); }));
  /* the handle's outer corner lies outside the box: the press moves */
  juce::Point<int> p = h->getScreenBounds().getTopLeft() + juce::Point<int>(1, 1);
  xdo("mousemove " + at(p) + " mousedown 1");
  settle(100);
  // Six steps of 120 ask for a move of 720, from x 60 to about 780, well beyond the right edge of
  // the view.
  for (int i = 1; i <= 6; i++) {
    xdo("mousemove " + at(p + juce::Point<int>(120 * i, 0)));
    settle(30);
  }
  ASSERT_TRUE(wait_for([&] { return prect(b).x > 600; }));
  double l, t, r, bo;
  w.pc->getVisibleCanvasRect(l, t, r, bo);
  // The right edge of the visible area is still left of the box, so the view has not followed
  // during the drag and the scroll checked below comes from the release.
  EXPECT_LT(r, prect(b).x) << "out of view before the release";
  xdo("mouseup 1");
  // Being partly visible sideways is enough: the box must start before the right edge and end
  // after the left one. The scroll may take a while, so the edges are read again on each try.
  EXPECT_TRUE(wait_for([&] {
    double l2, t2, r2, b2;
    w.pc->getVisibleCanvasRect(l2, t2, r2, b2);
    t_rect box = prect(b);
    return box.x < r2 && box.x + box.width > l2;
  }));
}
