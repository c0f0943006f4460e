/* The patcher component tree without a display: conversions at any zoom,
   the scrollable area, queued bounds updates, scrolling on a simulated
   clock, drag auto-scroll, presentation fades, the disable screen, the
   aspect-ratio rule and the listeners. */
#include <cmath>
#include <limits>

#include "tests/view/view_fixture.h"
#include "view/patcher/PatcherComponentDisableScreen.h"

using namespace viewtest;
using zek::view::PatcherComponent;

namespace {

// Runs while statics are initialized, before the tests start, because the call is the initializer
// of a namespace-scope variable. GoogleTest takes ownership of the environment, so the pointer is
// kept but must not be deleted.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

/* a box-like component placed by a fixed canvas rect */
struct CanvasRectComponent : zek::view::SelectableComponent {
  CanvasRectComponent(PatcherComponent *pc, t_object *box, t_rect r)
      : SelectableComponent(pc), box(box), rect(r) {}
  t_object *getObject() override { return box; }
  t_symbol *getType() override { return gensym("box"); }
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override {
    x = rect.x;
    y = rect.y;
    w = rect.width;
    h = rect.height;
  }
  t_object *box;
  t_rect rect;
};

/* the view makes its own component for every box; the test's replaces it */
void replace_box(PatcherComponent *pc, t_object *box, zek::view::SelectableComponent *c, bool background) {
  pc->unregisterBoxComponent(box);
  pc->registerBoxComponent(box, c, background);
}

// Owns one patcher and one view on it. The boxes are made before the view, so the view opens with
// them already in the patcher; a box made afterwards in a test takes the path of a change to an
// open view. The size is set last, once the component exists.
struct View {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  PatcherComponent *pc = nullptr;
  explicit View(int w = 400, int h = 300, std::vector<std::pair<double, double>> boxes = {}) {
    for (auto &b : boxes) iobox(patcher, b.first, b.second, 40, 20);
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(w, h);
  }
  ~View() {
    // The view goes before the patcher it shows. A test may free the view itself, but it must then
    // set the pointer to null, or the view would be freed twice here.
    if (view) object_free(view);
    object_free(patcher);
  }
  // Gives the pixel inside the content component where a canvas point lies. For (0, 0) this tells
  // how far the canvas origin sits from the content's top left corner, which is how the tests see
  // the area grow to the left or upwards.
  juce::Point<int> contentOf(double cx, double cy) {
    int x, y;
    pc->canvasToComponentPosition(pc->getPatcherContentComponent(), cx, cy, x, y);
    return {x, y};
  }
};

// Records the fades asked for while it is in scope, as pairs of direction (true is in) and
// milliseconds. The observer is a plain function, so the list is static and shared: use one
// recorder at a time. The constructor empties the list and the destructor takes the observer out
// again.
struct Fades {
  static std::vector<std::pair<bool, int>> &seen() {
    static std::vector<std::pair<bool, int>> s;
    return s;
  }
  static void observe(void *, bool in, int ms) { seen().push_back({in, ms}); }
  Fades() {
    seen().clear();
    zek::view::setFadeObserver(observe);
  }
  ~Fades() { zek::view::setFadeObserver(nullptr); }
};

}  // namespace

TEST(Zoom, CanvasAndWorldConversions) {
  View v;
  struct Case {
    double zoom, cx, cy;
    int wx, wy;
  };
  // World = 32768 + canvas * zoom, rounded. At zoom 1, 10.5 gives 32778.5 and so 32779, while 3.2
  // gives 32771.2 and so 32771. At zoom 1.5, 100 gives 32768 + 150 = 32918.
  const Case cases[] = {
      {1.0, 0, 0, 32768, 32768}, {1.0, 10.5, 3.2, 32779, 32771}, {2.0, 10, 10, 32788, 32788},
      {1.0, -0.5, -0.5, 32768, 32768},  // halves go up, also below 0
      {1.5, 100, 100, 32918, 32918},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(v.pc->ZoomTo(c.zoom));
    int wx, wy;
    v.pc->canvasToWorld(c.cx, c.cy, wx, wy);
    EXPECT_EQ(wx, c.wx) << c.zoom << " " << c.cx;
    EXPECT_EQ(wy, c.wy) << c.zoom << " " << c.cy;
  }
  v.pc->ZoomTo(2.0);
  double cx, cy;
  // (32789 - 32768) / 2 = 10.5, so an odd pixel at zoom 2 must come back as half a canvas unit.
  v.pc->worldToCanvas(32789, 32789, cx, cy);
  EXPECT_DOUBLE_EQ(cx, 10.5);  // world to canvas is not rounded
  EXPECT_DOUBLE_EQ(cy, 10.5);
}

TEST(Zoom, TouchingBoxesStayTouchingAndZoomMovesEveryZoomable) {
  View v;
  t_object *a = (t_object *)iobox(v.patcher, 0, 0, 10, 10), *b = (t_object *)iobox(v.patcher, 0, 0, 10, 10);
  // The left box ends at 33.3 + 66.7 = 100, where the right one begins. Both edges have to land on
  // the same pixel even though the left box starts on a fraction: 33.3 * 1.5 = 49.95.
  auto *left = new CanvasRectComponent(v.pc, a, {33.3, 10, 66.7, 20});
  auto *right = new CanvasRectComponent(v.pc, b, {100, 10, 50, 20});
  replace_box(v.pc, a, left, false);
  replace_box(v.pc, b, right, false);
  ASSERT_TRUE(v.pc->ZoomTo(1.5));
  EXPECT_EQ(left->getRight(), right->getX());
  // getRight() is in the parent's coordinates, so the point is taken into the world before it is
  // compared: 32768 + 100 * 1.5 = 32918.
  juce::Point<int> edge = v.pc->getWorldComponent()->getLocalPoint(left->getParentComponent(), juce::Point<int>(left->getRight(), 0));
  EXPECT_EQ(edge.x, 32918);
  EXPECT_EQ(right->getWidth(), 75);
  v.pc->unregisterBoxComponent(a);
  v.pc->unregisterBoxComponent(b);
}

TEST(Zoom, FactorPassesThroughAFloatAndBadFactorsAreRefusedWithOneLine) {
  View v;
  ConsoleCapture cap;
  // 1.1 has no exact float; the nearest one, read back as a double, is 1.100000023841858.
  // Comparing with 1.1 itself would fail.
  object_attr_setfloat(v.view, S("zoomfactor"), 1.1);
  EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v.view), 1.100000023841858);
  for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    t_atom a;
    atom_setfloat(&a, bad);
    EXPECT_NE(object_attr_setvalueof(v.view, S("zoomfactor"), 1, &a), 0) << bad;
  }
  // The refused values must leave the last good factor in place.
  EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v.view), 1.100000023841858);
  long lines = 0;
  // Counts just the lines that name the attribute, so other console output does not disturb the
  // result. Four bad values have to give four lines; the direct ZoomTo(0) below comes after the
  // count and is checked by its return value alone.
  for (const std::string &t : cap.texts()) lines += t.find("zoomfactor") != std::string::npos;
  EXPECT_EQ(lines, 4);
  EXPECT_FALSE(v.pc->ZoomTo(0));
}

TEST(Bounds, EmptyPatcherFillsTheViewWithTheOriginTopLeft) {
  View v(400, 300);
  auto *content = v.pc->getPatcherContentComponent();
  EXPECT_GE(content->getWidth(), 400);
  EXPECT_GE(content->getHeight(), 300);
  EXPECT_EQ(v.contentOf(0, 0), juce::Point<int>(0, 0));
  /* the world is never buffered, the layers have the world's size */
  EXPECT_EQ(v.pc->getWorldComponent()->getWidth(), 65536);
  EXPECT_EQ(v.pc->getForegroundLayer()->getBounds(), juce::Rectangle<int>(0, 0, 65536, 65536));
  EXPECT_FALSE(v.pc->getCordsLayer()->getCachedComponentImage());
}

TEST(Bounds, PixelsAreComparedWithCanvasValuesAtZoom2) {
  View v(400, 300);
  v.pc->ZoomTo(2.0);
  /* 400 x 300 taken as canvas values: twice as many pixels */
  EXPECT_EQ(v.pc->getPatcherContentComponent()->getWidth(), 800);
  EXPECT_EQ(v.pc->getPatcherContentComponent()->getHeight(), 600);
}

TEST(Bounds, BoxAtNegativeCoordinatesMovesTheOriginAndKeepsTheVisiblePoint) {
  View v(400, 300, {{100, 100}});
  t_pt p = {30, 40};
  v.pc->scrollViewportTo(&p, false);
  double l, t, r, b;
  v.pc->getVisibleCanvasRect(l, t, r, b);
  // The new box begins at (-50, -20), so the content's corner moves there and the canvas origin
  // lands at pixel (50, 20). The scroll position has to shift by the same amount, or the visible
  // canvas point would jump.
  iobox(v.patcher, -50, -20, 40, 20);
  v.pc->doUpdateBounds();
  EXPECT_EQ(v.contentOf(0, 0), juce::Point<int>(50, 20));
  double l2, t2, r2, b2;
  v.pc->getVisibleCanvasRect(l2, t2, r2, b2);
  EXPECT_DOUBLE_EQ(l2, l);
  EXPECT_DOUBLE_EQ(t2, t);
}

TEST(Bounds, MinimumViewSpanAndTheVisiblePartStayReachable) {
  View v(400, 300);
  // The span is x, y, width and height, not four edges: it runs from -100 to 2900. The content is
  // therefore 3000 wide and the origin sits 100 pixels in.
  double span[4] = {-100, 0, 3000, 200};
  object_attr_setdouble_array(v.view, S("minimumviewspan"), 4, span);
  v.pc->doUpdateBounds();
  EXPECT_EQ(v.pc->getPatcherContentComponent()->getWidth(), 3000);
  EXPECT_EQ(v.contentOf(0, 0).x, 100);
  /* scrolled far right, then the span shrinks: the visible part stays */
  t_pt p = {2400, 0};
  v.pc->scrollViewportTo(&p, false);
  double none[4] = {0, 0, 0, 0};
  object_attr_setdouble_array(v.view, S("minimumviewspan"), 4, none);
  v.pc->doUpdateBounds();
  double l, t, r, b;
  v.pc->getVisibleCanvasRect(l, t, r, b);
  EXPECT_DOUBLE_EQ(l, 2400);
  // With the span gone the left edge returns to 0, but the visible part from 2400 to 2400 + 400
  // still counts, which gives 2800.
  EXPECT_EQ(v.pc->getPatcherContentComponent()->getWidth(), 2800);
}

TEST(Bounds, QueuedUpdatesFoldIntoOneAndADirectOneCancelsThem) {
  View v;
  // Runs whatever is still queued from setting up, so that the count starts from a quiet state.
  pump();
  long before = v.pc->getUpdateBoundsCount();
  for (int i = 0; i < 50; i++) v.pc->updateBounds(true);
  pump();
  EXPECT_EQ(v.pc->getUpdateBoundsCount(), before + 1);
  // The direct call runs at once and takes the queued one with it. The total rises by one, to
  // before + 2; a queued update that survived would make it before + 3 after the pump.
  v.pc->updateBounds(true);
  v.pc->doUpdateBounds();
  pump();
  EXPECT_EQ(v.pc->getUpdateBoundsCount(), before + 2);
  /* nothing runs while boxes are dragged */
  v.pc->setMovingOrSizingObjects(true);
  v.pc->doUpdateBounds();
  EXPECT_EQ(v.pc->getUpdateBoundsCount(), before + 2);
  v.pc->setMovingOrSizingObjects(false);
}

/* Opening a view of boxes and cords recomputes the area directly at the
   end; the updates its boxes and cords asked on the way are not run again
   later, and a change after opening is. */
TEST(Bounds, OpeningLeavesNoQueuedUpdateAndAChangeAfterQueuesOne) {
  View v(400, 300, {{100, 100}, {200, 150}, {300, 40}});
  // Read before the queue is pumped; an update left over from opening would then show as a higher
  // count.
  long opened = v.pc->getUpdateBoundsCount();
  pump();
  EXPECT_EQ(v.pc->getUpdateBoundsCount(), opened);
  iobox(v.patcher, 700, 500, 40, 20);
  pump();
  EXPECT_EQ(v.pc->getUpdateBoundsCount(), opened + 1);
  EXPECT_GE(v.pc->getPatcherContentComponent()->getWidth(), 740);
}

TEST(Scrolling, AnimatedScrollEndsOnTargetAndRetargets) {
  View v(200, 200, {{1900, 1900}});
  auto *vp = v.pc->getViewport();
  // The counter stands 256 ms before its 32-bit wrap. Steps of 33 ms cross it at the eighth tick
  // (264 ms), so elapsed time has to be taken as an unsigned difference and not by comparing two
  // absolute times.
  zek::view::simulateClock(0xFFFFFF00u);  // the animation crosses a wrap of the counter
  vp->setViewPosition(600, 300, 200);
  // While the animation runs, the viewport's own getter reports the target and the juce base
  // getter reports where the content really stands. Code that adds to the position during a scroll
  // therefore builds on the target.
  EXPECT_EQ(vp->getViewPositionX(), 600);
  EXPECT_EQ(vp->juce::Viewport::getViewPositionX(), 0);
  int ticks = 0, last = 0;
  bool monotone = true;
  // The test calls the timer itself, so the steps do not depend on real time. The limit of 20 ends
  // the loop if the animation never does.
  while (vp->isAnimating() && ticks < 20) {
    zek::view::advanceClock(33);
    vp->timerCallback();
    int now = vp->juce::Viewport::getViewPositionX();
    monotone = monotone && now >= last;
    last = now;
    ticks++;
    if (ticks == 2) {
      vp->setViewPosition(900, 100, 200);  // a second request retargets
      EXPECT_EQ(vp->getViewPositionX(), 900);
    }
  }
  EXPECT_TRUE(monotone);
  // The retarget comes at tick 2 and starts a new 200 ms, which needs 7 steps of 33 ms (231 ms): 2
  // + 7 = 9.
  EXPECT_LE(ticks, 9);
  EXPECT_EQ(vp->juce::Viewport::getViewPositionX(), 900);
  EXPECT_EQ(vp->juce::Viewport::getViewPositionY(), 100);
  EXPECT_FALSE(vp->isAnimating());
  zek::view::useRealClock();
}

TEST(Scrolling, DragPastAnEdgeScrollsAFifthCappedAt100AndNeverPastTheContent) {
  View v(200, 200, {{3000, 3000}});
  auto *vp = v.pc->getViewport();
  vp->setViewPosition(0, 0, 0);
  int vw = vp->getMaximumVisibleWidth();
  int cw = v.pc->getPatcherContentComponent()->getWidth();
  // The step is a fifth of the distance past the edge: 30 / 5 = 6. For 1000 it would be 200 but is
  // capped at 100, giving 106, and -30 takes 6 off again.
  vp->autoScrollFor(vw + 30, 50);
  EXPECT_EQ(vp->getViewPositionX(), 6);
  vp->autoScrollFor(vw + 1000, 50);
  EXPECT_EQ(vp->getViewPositionX(), 106);
  vp->autoScrollFor(-30, 50);
  EXPECT_EQ(vp->getViewPositionX(), 100);
  vp->autoScrollFor(-100000, 50);  // negative steps have no limit, but stop at 0
  EXPECT_EQ(vp->getViewPositionX(), 0);
  // A hundred steps of up to 100 ask for far more than the content holds, so the position has to
  // stop at content width minus visible width.
  for (int i = 0; i < 100; i++) vp->autoScrollFor(vw + 1000, 50);
  EXPECT_EQ(vp->getViewPositionX(), cw - vw);
  vp->autoScrollFor(50, 50);  // inside: nothing
  EXPECT_EQ(vp->getViewPositionX(), cw - vw);
}

TEST(Scrolling, ScrollToShowMovesTheLeastDistance) {
  View v(200, 200, {{1000, 1000}});
  // The right edge, 550, is outside the 200 wide view, so it scrolls until that edge just fits.
  // Vertically 20 to 70 is already visible, and the top stays at 0.
  t_rect r = {500, 20, 50, 50};
  v.pc->scrollViewportToShow(&r, false);
  double l, t, re, b;
  v.pc->getVisibleCanvasRect(l, t, re, b);
  EXPECT_DOUBLE_EQ(re, 550);
  EXPECT_DOUBLE_EQ(t, 0);
  v.pc->scrollViewportTo(nullptr, false);  // nothing
  v.pc->scrollViewportToShow(nullptr, false);
}

TEST(Scrolling, FreeingAViewMidScrollIsClean) {
  View v(200, 200, {{1900, 1900}});
  zek::view::simulateClock(1000);
  v.pc->getViewport()->setViewPosition(500, 500, 200);
  zek::view::advanceClock(33);
  v.pc->getViewport()->timerCallback();
  // Freed with the animation started and unfinished. The pointer is then cleared so that the
  // fixture's destructor does not free the view again.
  object_free(v.view);
  v.view = nullptr;
  zek::view::useRealClock();
  EXPECT_EQ(patcherview_instances(), 0);
}

TEST(Presentation, BoxesOutOfItFadeOverTheAnimateTimeSevenTimesWithShift) {
  View v;
  Fades fades;
  object_attr_setlong(v.patcher, S("boxanimatetime"), 150);
  t_object *in = (t_object *)iobox(v.patcher, 0, 0, 20, 20), *out = (t_object *)iobox(v.patcher, 50, 0, 20, 20);
  object_attr_setchar(in, S("presentation"), 1);
  replace_box(v.pc, in, new CanvasRectComponent(v.pc, in, {0, 0, 20, 20}), false);
  replace_box(v.pc, out, new CanvasRectComponent(v.pc, out, {50, 0, 20, 20}), false);
  zek::view::simulateClock(0);
  struct Case {
    bool shift;
    int ms;
  };
  // Shift stretches the patcher's 150 ms sevenfold to 1050 ms. Expecting exactly one recorded fade
  // also proves that the box belonging to presentation does not fade, in either direction.
  for (Case c : {Case{false, 150}, Case{true, 1050}}) {
    Fades::seen().clear();
    zek::view::simulateShift(c.shift);
    object_attr_setchar(v.view, S("presentation"), 1);
    EXPECT_EQ(Fades::seen(), (std::vector<std::pair<bool, int>>{{false, c.ms}})) << c.shift;
    EXPECT_FALSE(v.pc->boxComponentFromBox(out)->isVisible());
    EXPECT_TRUE(v.pc->boxComponentFromBox(in)->isVisible());
    EXPECT_FALSE(v.pc->getPatchingToolsLayer()->isVisible());
    EXPECT_TRUE(v.pc->getPresentationToolsLayer()->isVisible());
    Fades::seen().clear();
    object_attr_setchar(v.view, S("presentation"), 0);
    EXPECT_EQ(Fades::seen(), (std::vector<std::pair<bool, int>>{{true, c.ms}})) << c.shift;
  }
  zek::view::useRealClock();
  // Finishes the running fades before the components they act on are unregistered.
  juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
  v.pc->unregisterBoxComponent(in);
  v.pc->unregisterBoxComponent(out);
}

TEST(DisableScreen, TwiceGivesOneScreenThatFollowsResizes) {
  View v(300, 200);
  object_method(v.view, S("disableui"), (void *)1);
  object_method(v.view, S("disableui"), (void *)1);
  int screens = 0;
  // Counted by type among the children, since getDisableScreen() returns one pointer and could not
  // reveal a second screen.
  for (int i = 0; i < v.pc->getNumChildComponents(); i++)
    screens += dynamic_cast<zek::view::PatcherComponentDisableScreen *>(v.pc->getChildComponent(i)) != nullptr;
  EXPECT_EQ(screens, 1);
  v.pc->setSize(500, 250);
  EXPECT_EQ(v.pc->getDisableScreen()->getBounds(), juce::Rectangle<int>(0, 0, 500, 250));
  EXPECT_TRUE(v.pc->getDisableScreen()->isAlwaysOnTop());
  object_method(v.view, S("disableui"), (void *)0);
  EXPECT_EQ(v.pc->getDisableScreen(), nullptr);
}

TEST(AspectRatio, EachHandleKeepsTheReferenceProportions) {
  const t_rect ref = {0, 0, 100, 50};
  struct Case {
    int mode;
    double l, t, r, b;          // proposed
    double el, et, er, eb;      // expected
  };
  // The reference is twice as wide as high. A corner keeps the opposite corner fixed and the
  // larger size wins: in mode 0, left -20 makes the width 120, the height 60 and the top 50 - 60 =
  // -10. A side spreads the change evenly: in mode 1 the height 60 needs the width 120, so 10 is
  // added at each end. Mode 9 is no handle and changes nothing.
  const Case cases[] = {
      {0, -20, 0, 100, 50, -20, -10, 100, 50},   // left pulled further: top follows
      {0, 0, -20, 100, 50, -40, -20, 100, 50},   // top pulled further: left follows
      {0, 0, 0, 100, 50, 0, 0, 100, 50},         // test value exactly 0: width stays, top moves
      {2, 0, 0, 120, 50, 0, -10, 120, 50},
      {4, 0, 0, 120, 50, 0, 0, 120, 60},
      {4, 0, 0, 100, 70, 0, 0, 140, 70},
      {4, 0, 0, 100, 50, 0, 0, 100, 50},         // exactly 0: bottom moves
      {6, -20, 0, 100, 50, -20, 0, 100, 60},
      {1, 0, -10, 100, 50, -10, -10, 110, 50},
      {3, 0, 0, 120, 50, 0, -5, 120, 55},
      {9, 1, 2, 3, 4, 1, 2, 3, 4},
  };
  for (const Case &c : cases) {
    // The edges are adjusted in place, so each case works on copies of its row.
    double l = c.l, t = c.t, r = c.r, b = c.b;
    zek::view::constrainAspectRatio(c.mode, l, t, r, b, ref);
    EXPECT_DOUBLE_EQ(l, c.el) << c.mode;
    EXPECT_DOUBLE_EQ(t, c.et) << c.mode;
    EXPECT_DOUBLE_EQ(r, c.er) << c.mode;
    EXPECT_DOUBLE_EQ(b, c.eb) << c.mode;
  }
}

TEST(Listeners, EachRegisteredListenerIsFreedOnceLastFirst) {
  // Static because the local struct's method cannot use an automatic variable of the test. It
  // outlives a run, hence the clear() before the listeners are made.
  static std::vector<int> freed;
  struct L : zek::view::PatcherComponentListener {
    int n;
    explicit L(int n) : n(n) {}
    void freeingPatcherComponent(PatcherComponent *) override {
      freed.push_back(n);
      // The listener deletes itself in this callback, so the component must not touch it
      // afterwards. A listener registered twice would be called again after its deletion, which is
      // why the duplicate add below has to be ignored.
      delete this;
    }
  };
  freed.clear();
  {
    // The view lives in an inner block so that its destructor has called the listeners before the
    // order is checked.
    View v;
    /* every view brings its own layout and probe listeners */
    const size_t before = v.pc->numPatcherComponentListeners();
    EXPECT_EQ(before, 2u);
    L *a = new L(1), *b = new L(2);
    v.pc->addPatcherComponentListener(a);
    v.pc->addPatcherComponentListener(b);
    v.pc->addPatcherComponentListener(a);  // no duplicates
    EXPECT_EQ(v.pc->numPatcherComponentListeners(), before + 2);
  }
  EXPECT_EQ(freed, (std::vector<int>{2, 1}));
}

TEST(FocusOrder, NextFocusNamingABoxThatWantsNoFocusGoesToTheContent) {
  View v;
  t_object *a = (t_object *)iobox(v.patcher, 0, 0, 20, 20, 1, 1, "obj-a");
  t_object *b = (t_object *)iobox(v.patcher, 50, 0, 20, 20, 1, 1, "obj-b");
  auto *ca = new CanvasRectComponent(v.pc, a, {0, 0, 20, 20});
  auto *cb = new CanvasRectComponent(v.pc, b, {50, 0, 20, 20});
  replace_box(v.pc, a, ca, false);
  replace_box(v.pc, b, cb, false);
  object_addattr_parse(a, "nextfocus", S("symbol"), 0, "obj-b");
  object_attr_setsym(a, S("nextfocus"), S("obj-b"));
  // The traverser is asked twice about the same box: first the named neighbour refuses focus and
  // the content takes it, then the neighbour wants focus and is chosen.
  auto traverser = v.pc->getPatcherContentComponent()->createKeyboardFocusTraverser();
  EXPECT_EQ(traverser->getNextComponent(ca), v.pc->getPatcherContentComponent());
  cb->setWantsKeyboardFocus(true);
  EXPECT_EQ(traverser->getNextComponent(ca), cb);
  EXPECT_EQ(traverser->getPreviousComponent(ca), v.pc);
  EXPECT_EQ(traverser->getDefaultComponent(ca), nullptr);
  v.pc->unregisterBoxComponent(a);
  v.pc->unregisterBoxComponent(b);
}

/* The scrollable area is kept between recomputations while nothing
   changes: after every change to a box, a cord or the view's state it is
   the area a view made afresh finds. */
TEST(Bounds, TheScrollableAreaFollowsEveryChangeAsAFreshViewFindsIt) {
  View v(400, 300, {{100, 100}, {200, 150}});
  t_jbox *far = iobox(v.patcher, 900, 700, 40, 20);
  t_jbox *near = iobox(v.patcher, 20, 20, 40, 20);
  // Compares the long-lived view with one made on the spot from the same patcher. A change that
  // fails to discard the kept area shows up as a different size or origin, and the text passed in
  // names the step that did it.
  auto same_as_fresh = [&](const char *after) {
    v.pc->doUpdateBounds();
    t_object *view = make_view(v.patcher);
    PatcherComponent *pc = component(view);
    // The new view must be in the same state as the old one before the areas are compared, since
    // the steps below change these two attributes on the old view alone.
    for (const char *state : {"locked", "presentation"})
      object_attr_setlong(view, S(state), object_attr_getlong(v.view, S(state)));
    pc->setSize(400, 300);
    pc->doUpdateBounds();
    auto *a = v.pc->getPatcherContentComponent(), *b = pc->getPatcherContentComponent();
    /* the size; where it stands in the viewport is the view's scrolling */
    EXPECT_EQ(a->getWidth(), b->getWidth()) << "after " << after;
    EXPECT_EQ(a->getHeight(), b->getHeight()) << "after " << after;
    int x0, y0, x1, y1;
    v.pc->canvasToComponentPosition(a, 0, 0, x0, y0);
    pc->canvasToComponentPosition(b, 0, 0, x1, y1);
    EXPECT_EQ(juce::Point<int>(x0, y0), juce::Point<int>(x1, y1)) << "after " << after;
    // Freed at once, so the next change is made with the long-lived view alone on the patcher.
    object_free(view);
  };
  auto move = [](t_jbox *b, double x, double y) {
    t_rect r = {x, y, 40, 20};
    jbox_set_patching_rect((t_object *)b, &r);
  };
  same_as_fresh("opening");
  move(far, 1500, 900);
  same_as_fresh("a box moved out");
  move(near, -80, -60);
  same_as_fresh("a box moved before the origin");
  // Hiding is a change to the box and locking a change to the view; the area has to follow both,
  // and the next step undoes the lock while the box stays hidden.
  jbox_sethidden(far, 1);
  object_attr_setlong(v.view, S("locked"), 1);
  same_as_fresh("a box hidden in a locked view");
  object_attr_setlong(v.view, S("locked"), 0);
  same_as_fresh("the view unlocked");
  t_jpatchline *l = cord(v.patcher, near, 0, far, 0);
  ASSERT_NE(l, nullptr);
  // Moves a box that a cord hangs on, so the cord's extent changes without any call on the cord
  // itself.
  move(far, 1700, 1200);
  same_as_fresh("a cord made and its box moved");
  jbox_setpresentation(near, 1);
  object_attr_setlong(v.view, S("presentation"), 1);
  same_as_fresh("the view in presentation");
  object_attr_setlong(v.view, S("presentation"), 0);
  // The cord is freed while both its boxes still exist, so its pointer is not used after one of
  // its ends has gone.
  object_free((t_object *)l);
  same_as_fresh("the cord gone");
  object_free((t_object *)far);
  same_as_fresh("a box gone");
  iobox(v.patcher, 2000, 40, 40, 20);
  same_as_fresh("a box made");
}
