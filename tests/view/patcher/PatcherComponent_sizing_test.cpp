/* Layout in a locked view without a display: moving and sizing boxes
   from their start rectangles, Shift's axis lock, growth kinds, minimum
   sizes and font scaling, one undo for a gesture, the Alt-drag, the
   presentation handles, grid snapping and the read-outs, the cord end
   markers and segment reshaping.  The clue window is recorded here. */
#include <cmath>

#include "patcher/records/jpatcher_record.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/box/BoxSizingComponent.h"
#include "view/window/MyBubbleComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "view/cords/PatchlineHandleComponent.h"
#include "view/patcher/SizingPatcherComponentListener.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_preferences.h"
#include "dialogs/dialogs_private.h"

using namespace viewtest;
using zek::view::BoxComponent;
using zek::view::BoxSizingComponent;
using zek::view::PatcherComponent;
using zek::view::PatchlineHandleComponent;
using zek::view::SizingPatcherComponentListener;

/* the clue window, sampled after each mouse event: what it showed last */
static std::vector<std::string> g_clue;
// The write count at the last sample; an unchanged count means that nothing new was shown, so the
// same text is not logged twice.
static long g_cluewrites = 0;
// Adds at most one entry per call: after several writes since the last sample, just the latest is
// kept. A negative flag with both strings empty is logged as "clear", anything else as "head |
// text".
static void sample_clue() {
  long n = jclue_writecount();
  if (n == g_cluewrites) return;
  g_cluewrites = n;
  const char *head = "", *text = "";
  long user = 0;
  jclue_lasttext(&head, &text, &user);
  if (jclue_lastflag() < 0 && !*head && !*text) g_clue.push_back("clear");
  else g_clue.push_back(std::string(head) + " | " + text);
}

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

/* a box that refuses to be narrower than 40 */
long minbox_oksize(t_jbox *, t_rect *r, t_symbol *) {
  // The proposed rectangle is corrected in place. Only the width changes, so keeping the opposite
  // edge fixed during a left-edge drag is left to the caller.
  if (r->width < 40) r->width = 40;
  return 0;
}
// The t_jbox has to stay the first member, since pointers to a MinBox are also used as pointers to
// the box and to the object.
struct MinBox {
  t_jbox box;
};
// The order matters: the object is allocated from the registered class, jbox_new sets up the box
// part, b_firstin is pointed at the object itself, and jbox_ready comes last, once the box is
// complete.
void *minbox_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = (MinBox *)object_alloc(class_findbyname(gensym("box"), gensym("minbox")));
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  jbox_ready(&x->box);
  return x;
}
void minbox_free(MinBox *x) { jbox_free(&x->box); }
// Called from the constructor of each Layout, so the static flag keeps the class from being
// registered a second time.
void minbox_class() {
  static bool done = false;
  if (done) return;
  done = true;
  t_class *k = class_new("minbox", (method)minbox_new, (method)minbox_free, sizeof(MinBox), nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(k, 0);
  class_addmethod(k, (method)minbox_oksize, "oksize", ATOM_UNTYPED, 0);
  class_register(gensym("box"), k);
}

// Reads a rectangle by attribute name, the presentation one unless told otherwise; it starts as
// zeros in case nothing is filled in.
t_rect rect(t_object *b, const char *which = "presentation_rect") {
  t_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_sym(b, gensym(which), &r);
  return r;
}
// Goes through the attribute, as four floats in the order x, y, width, height, and not through the
// box's fields.
void set_rect(t_object *b, const char *which, t_rect r) {
  t_atom a[4];
  atom_setfloat(a, r.x);
  atom_setfloat(a + 1, r.y);
  atom_setfloat(a + 2, r.width);
  atom_setfloat(a + 3, r.height);
  object_attr_setvalueof(b, gensym(which), 4, a);
}

// A fresh patcher with one 600 by 400 view, a grid of 10 and a simulated clock. The helpers look
// components up at the time of the call, because selecting boxes or leaving presentation rebuilds
// the handles.
struct Layout {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  PatcherComponent *pc = nullptr;
  Layout() {
    minbox_class();
    ((t_jpatcher *)patcher)->gridsize[0] = ((t_jpatcher *)patcher)->gridsize[1] = 10;
    // The grid is set before the view is made, and the write count is taken last, so clue texts
    // from earlier tests or from this setup are not sampled.
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(600, 400);
    zek::view::simulateClock(1000);
    g_clue.clear();
    g_cluewrites = jclue_writecount();
  }
  // Gives the real clock back to later tests, then frees the view before the patcher it shows.
  // Simulated keys are not reset here, so a test that presses one must let it go itself.
  ~Layout() {
    zek::view::useRealClock();
    object_free(view);
    object_free(patcher);
  }
  /* a presentation box with growth flags */
  t_object *box(t_rect r, int flags = 0) {
    // The box starts with the same rectangle in patching and in presentation; a test that must
    // tell them apart sets one of them afterwards.
    t_object *b = (t_object *)iobox(patcher, r.x, r.y, r.width, r.height, 1, 1);
    present(b, r, flags);
    return b;
  }
  // Writes all three growth fields, so a flag that is not passed is switched off even if the box's
  // class had set it. Works on boxes of other classes too, and returns the box so the call can be
  // nested.
  t_object *present(t_object *b, t_rect r, int flags = 0) {
    auto *jb = (t_jbox *)b;
    jb->b_growy = (flags & JBOX_GROWY) != 0;
    jb->b_growboth = (flags & JBOX_GROWBOTH) != 0;
    jb->b_nogrow = (flags & JBOX_NOGROW) != 0;
    object_attr_setlong(b, gensym("presentation"), 1);
    set_rect(b, "presentation_rect", r);
    return b;
  }
  void presentation(bool on) { object_attr_setlong(view, gensym("presentation"), on); }
  // Replaces the whole selection; boxes not in the list lose their handles.
  void select(std::vector<t_object *> boxes) {
    std::vector<t_atom> a(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++) atom_setobj(&a[i], boxes[i]);
    object_attr_setvalueof(view, gensym("selectedboxes"), (long)a.size(), a.data());
  }
  // Gives null when the box has no component in this view or the component is of another type.
  BoxComponent *of(t_object *b) { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(b)); }
  // Collects the sizing handles in the child order of the tools layer, for one box or, with null,
  // for all of them. The layer owns them: do not keep the pointers across a change of selection.
  std::vector<BoxSizingComponent *> handles(t_object *b = nullptr) {
    std::vector<BoxSizingComponent *> out;
    auto *tools = pc->getToolsLayer();
    for (int i = 0; i < tools->getNumChildComponents(); i++)
      if (auto *h = dynamic_cast<BoxSizingComponent *>(tools->getChildComponent(i)))
        if (!b || h->getBoxComponent() == of(b)) out.push_back(h);
    return out;
  }
  std::vector<PatchlineHandleComponent *> cordHandles() {
    std::vector<PatchlineHandleComponent *> out;
    auto *tools = pc->getToolsLayer();
    for (int i = 0; i < tools->getNumChildComponents(); i++)
      if (auto *h = dynamic_cast<PatchlineHandleComponent *>(tools->getChildComponent(i))) out.push_back(h);
    return out;
  }
  // Null when the box has no handle of that mode, for instance because it is not selected or the
  // view is not in presentation.
  BoxSizingComponent *handle(t_object *b, zek::view::SizingMode m) {
    for (BoxSizingComponent *h : handles(b))
      if (h->getHandleMode() == m) return h;
    return nullptr;
  }
  juce::MouseEvent at(juce::Component *c, double cx, double cy, juce::ModifierKeys mods, juce::Point<float> down = {}) {
    return event_at(pc, c, cx, cy, mods, down);
  }
  /* a press on the handle's centre, drags by the canvas steps, a release */
  void dragHandle(BoxSizingComponent *h, std::vector<juce::Point<double>> steps,
                  juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) {
    // The centre is measured once, before the press. Sizing moves the handle, so measuring again
    // later would add the movement to the steps twice.
    double x, y, w, hh;
    h->getBoundsCanvasRelative(x, y, w, hh);
    double cx = x + w / 2, cy = y + hh / 2;
    juce::MouseEvent down = at(h, cx, cy, mods);
    h->mouseDown(down);
    sample_clue();
    // The simulated button is down just between the press and the release, so code that polls the
    // button state agrees with the events.
    zek::view::simulateMouseButton(true);
    // A step is a total offset from the press point and not from the step before: {5, 5} then {10,
    // 20} ends at 10, 20.
    for (auto s : steps) {
      h->mouseDrag(at(h, cx + s.x, cy + s.y, mods, down.position));
      sample_clue();
    }
    zek::view::simulateMouseButton(false);
    // The release repeats the last position, so it adds no movement; without steps it lands on the
    // press point.
    auto last = steps.empty() ? juce::Point<double>() : steps.back();
    h->mouseUp(at(h, cx + last.x, cy + last.y, mods, down.position));
    sample_clue();
  }
  void undo() { jpatchercontroller_undo((t_jpatchercontroller *)pc->getPatcherController()); }
};

const juce::ModifierKeys LEFT(juce::ModifierKeys::leftButtonModifier);

/* a box that lets every press through to what lies under it */
long refuse_hittest(t_object *, t_object *, double, double) { return 0; }

}  // namespace

/* ---- moving ---- */

TEST(MoveBoxes, ShiftLocksTheAxisWhileTheMinorOneIsUnderTen) {
  struct Case {
    double dx, dy;
    double ex, ey;
  };
  // The smaller offset is dropped while its size is under 10: 25,6 gives 25,0 and 9.9,30 gives
  // 0,30, but 25,12 keeps both. The sign does not count, so -25,-9 gives -25,0.
  const Case steps[] = {{25, 6, 25, 0}, {25, 12, 25, 12}, {6, 25, 0, 25}, {9.9, 30, 0, 30}, {-25, -9, -25, 0}};
  Layout l;
  l.presentation(true);
  t_object *b = l.box({100, 100, 40, 20});
  l.select({b});
  zek::view::simulateShift(true);
  l.pc->beginMoveSelectedBoxes();
  ASSERT_TRUE(l.pc->getMovingBoxes());
  // The start position is kept as a property on the box's component; later moves are worked out
  // from it.
  EXPECT_EQ((double)l.of(b)->getProperties()[zek::view::PROP_START_X], 100.0);
  /* one gesture: the axis switches as the totals change */
  for (const Case &c : steps) {
    // The arguments are totals since the start of the gesture. The last step therefore ends at 75,
    // 100, whatever the four before it did.
    l.pc->moveBoxes(c.dx, c.dy);
    t_rect r = rect(b);
    EXPECT_EQ(r.x, 100 + c.ex) << c.dx << " " << c.dy;
    EXPECT_EQ(r.y, 100 + c.ey) << c.dx << " " << c.dy;
  }
  // Let go before the gesture ends, and in any case before the next test, which would otherwise
  // start with Shift held.
  zek::view::simulateShift(false);
  l.pc->endMoveBoxes();
  /* the start values go with the gesture */
  EXPECT_FALSE(l.of(b)->getProperties().contains(zek::view::PROP_START_X));
  EXPECT_FALSE(l.of(b)->getProperties().contains(zek::view::PROP_SIZING_BOX));
  EXPECT_FALSE(l.pc->getMovingOrSizingObjects());
}

TEST(MoveBoxes, PatchingMoveCarriesTheMidpointsOfCordsBetweenMovedBoxesAndOneUndoRestoresAll) {
  Layout l;
  t_jbox *a = iobox(l.patcher, 10, 10, 40, 20, 1, 1), *b = iobox(l.patcher, 10, 200, 40, 20, 1, 1);
  t_jpatchline *c = cord(l.patcher, a, 0, b, 0);
  ASSERT_TRUE(c);
  t_atom mid[2];
  // A midpoint takes two atoms, x then y, so this is the single point 30, 100 between the two
  // boxes.
  atom_setfloat(mid, 30);
  atom_setfloat(mid + 1, 100);
  object_attr_setvalueof(c, gensym("midpoints"), 2, mid);
  ASSERT_EQ(jpatchline_getnummidpoints(c), 1);
  l.select({(t_object *)a, (t_object *)b});
  l.pc->beginMoveSelectedBoxes();
  // Two steps, to show that they do not add up: the boxes end 20, 30 from their start and not 25,
  // 35.
  l.pc->moveBoxes(5, 5);
  l.pc->moveBoxes(20, 30);
  l.pc->endMoveBoxes();
  EXPECT_EQ(rect((t_object *)a, "patching_rect").x, 30);
  EXPECT_EQ(rect((t_object *)b, "patching_rect").y, 230);
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(c, gensym("midpoints"), &ac, &av);
  ASSERT_EQ(ac, 2);
  // The midpoint has gone along by the same 20, 30, from 30, 100 to 50, 130, because both ends of
  // its cord moved.
  EXPECT_EQ(atom_getfloat(av), 50);
  EXPECT_EQ(atom_getfloat(av + 1), 130);
  sysmem_freeptr(av);
  // A single undo has to take back both steps, for the two boxes and for the cord's midpoint.
  l.undo();
  EXPECT_EQ(rect((t_object *)a, "patching_rect").x, 10);
  EXPECT_EQ(rect((t_object *)b, "patching_rect").y, 200);
  // The old array has just been freed, so the pointer is cleared before it is passed in again.
  av = nullptr;
  object_attr_getvalueof(c, gensym("midpoints"), &ac, &av);
  ASSERT_EQ(ac, 2);
  EXPECT_EQ(atom_getfloat(av), 30);
  EXPECT_EQ(atom_getfloat(av + 1), 100);
  sysmem_freeptr(av);
}

TEST(MoveBoxes, DisabledHandleMovesAndAltDragRunsTheDuplicatePathFirst) {
  Layout l;
  l.presentation(true);
  t_object *b = l.box({100, 100, 40, 20});
  // Set apart from the presentation rectangle, so the checks can tell which of the two has moved.
  set_rect(b, "patching_rect", {10, 10, 40, 20});
  l.select({b});
  /* a plain box: corners disabled */
  BoxSizingComponent *corner = l.handle(b, zek::view::SIZING_BOTTOMRIGHT);
  ASSERT_TRUE(corner);
  ASSERT_FALSE(corner->isHandleEnabled());
  const juce::ModifierKeys ALT(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
  double x, y, w, h;
  corner->getBoundsCanvasRelative(x, y, w, h);
  double cx = x + w / 2, cy = y + h / 2;
  juce::MouseEvent down = l.at(corner, cx, cy, ALT);
  corner->mouseDown(down);
  // Two units each way are too few to count as a drag, so no move begins and the box stays put.
  corner->mouseDrag(l.at(corner, cx + 2, cy + 2, ALT, down.position));
  EXPECT_FALSE(l.pc->getMovingBoxes());
  EXPECT_EQ(rect(b).x, 100);
  // Now the drag counts. Its length is measured from the press and not from the point where the
  // move began, so the box goes by the full 20, 10.
  corner->mouseDrag(l.at(corner, cx + 20, cy + 10, ALT, down.position));
  EXPECT_TRUE(l.pc->getMovingBoxes());
  /* no copy in a locked view; both rectangles move */
  EXPECT_EQ(linklist_getsize(((t_jpatcher *)l.patcher)->boxes), 1);
  // The same 20, 10 is added to both rectangles: 100, 100 becomes 120, 110 in presentation and 10,
  // 10 becomes 30, 20 in patching.
  EXPECT_EQ(rect(b).x, 120);
  EXPECT_EQ(rect(b).y, 110);
  EXPECT_EQ(rect(b, "patching_rect").x, 30);
  EXPECT_EQ(rect(b, "patching_rect").y, 20);
  corner->mouseUp(l.at(corner, cx + 20, cy + 10, ALT, down.position));
  EXPECT_FALSE(l.pc->getMovingBoxes());
  // One undo covers both rectangles.
  l.undo();
  EXPECT_EQ(rect(b).x, 100);
  EXPECT_EQ(rect(b, "patching_rect").x, 10);
}

/* ---- sizing ---- */

TEST(SizeBoxes, GrowthKindsMinimumSizeAndTheDraggedEdge) {
  struct Case {
    const char *what;
    int flags;
    zek::view::SizingMode mode;
    double dx, dy;
    t_rect expect;
    bool shift;
  };
  const t_rect start = {100, 100, 40, 20};
  // With a start of 40 by 20, keeping the aspect means that a dx of 40 gives a width of 80 and a
  // height of 40, and the dy of 5 is ignored. In the top-left case the origin moves to 90, 95
  // while the opposite corner stays at 140, 120.
  const Case cases[] = {
      {"plain: width only", 0, zek::view::SIZING_BOTTOMRIGHT, 20, 10, {100, 100, 60, 20}, false},
      {"growboth: both", JBOX_GROWBOTH, zek::view::SIZING_BOTTOMRIGHT, 20, 10, {100, 100, 60, 30}, false},
      {"growy: keeps its aspect", JBOX_GROWY, zek::view::SIZING_BOTTOMRIGHT, 40, 5, {100, 100, 80, 40}, false},
      {"growboth with Shift: aspect", JBOX_GROWBOTH, zek::view::SIZING_BOTTOMRIGHT, 40, 5, {100, 100, 80, 40}, true},
      {"nogrow: untouched", JBOX_NOGROW, zek::view::SIZING_BOTTOMRIGHT, 20, 10, {100, 100, 40, 20}, false},
      {"top-left growboth", JBOX_GROWBOTH, zek::view::SIZING_TOPLEFT, -10, -5, {90, 95, 50, 25}, false},
  };
  for (const Case &c : cases) {
    // A new patcher for each case, so neither a size nor an undo step carries over.
    Layout l;
    l.presentation(true);
    t_object *b = l.box(start, c.flags);
    l.select({b});
    zek::view::simulateShift(c.shift);
    l.pc->beginSizeSelectedBoxes(c.mode);
    // Half the distance first: a size built on the current rectangle instead of the start one
    // would come out too large, 70 instead of 60 in the first case.
    l.pc->sizeBoxes(c.dx / 2, c.dy / 2);
    l.pc->sizeBoxes(c.dx, c.dy);
    zek::view::simulateShift(false);
    l.pc->endSizeBoxes();
    t_rect r = rect(b);
    EXPECT_NEAR(r.x, c.expect.x, 1e-9) << c.what;
    EXPECT_NEAR(r.y, c.expect.y, 1e-9) << c.what;
    EXPECT_NEAR(r.width, c.expect.width, 1e-9) << c.what;
    EXPECT_NEAR(r.height, c.expect.height, 1e-9) << c.what;
  }
}

TEST(SizeBoxes, AMinimumSizeBoxDraggedByItsLeftEdgeKeepsItsRightEdge) {
  Layout l;
  l.presentation(true);
  // The right edge starts at 100 + 60 = 160, and that is the value to be kept.
  t_object *b = l.present(class_box(l.patcher, "minbox", "", 100, 100, 60, 20), {100, 100, 60, 20});
  ASSERT_TRUE(b);
  l.select({b});
  l.pc->beginSizeSelectedBoxes(zek::view::SIZING_LEFT);
  // Moving the left edge by 50 would leave a width of 10. The class raises it to 40, so the left
  // edge has to stop at 120 and not at 150.
  l.pc->sizeBoxes(50, 0);
  l.pc->endSizeBoxes();
  t_rect r = rect(b);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.x + r.width, 160);
}

TEST(SizeBoxes, ShiftScalesTheFontOfAFixedHeightBoxAndLettingGoRestoresItAndUndoRestoresAll) {
  Layout l;
  l.presentation(true);
  testbox_class("fontbox", JBOX_TEXTFIELD | JBOX_FONTATTR);
  t_object *b = class_box(l.patcher, "fontbox", "hello", 100, 100, 80, 20);
  ASSERT_TRUE(b);
  // A precondition: Shift means "keep the aspect" for a box that can grow in height, and scales
  // the font just where the height is fixed.
  ASSERT_FALSE(jbox_get_growy(b) || jbox_get_growboth(b));
  t_rect r0 = rect(b, "patching_rect");
  // Uses the rectangle the box really got, which need not be the 80 by 20 that was asked for.
  l.present(b, r0);
  const double font = jbox_get_fontsize(b);
  l.select({b});
  zek::view::simulateShift(true);
  l.pc->beginSizeSelectedBoxes(zek::view::SIZING_BOTTOMRIGHT);
  l.pc->sizeBoxes(80, 40);
  // The bound is loose on purpose of the check: it shows a clear enlargement without fixing the
  // exact font size.
  EXPECT_GT(jbox_get_fontsize(b), font * 1.5);
  zek::view::simulateShift(false);
  // The same totals again with just the key changed, so the font must come back exactly, from its
  // saved start value and not by scaling down.
  l.pc->sizeBoxes(80, 40);
  EXPECT_EQ(jbox_get_fontsize(b), font);
  zek::view::simulateShift(true);
  // Scaled once more so that the gesture ends with a larger font and the undo has something to
  // take back.
  l.pc->sizeBoxes(80, 40);
  zek::view::simulateShift(false);
  // Shift is already up here; ending the gesture must not work the size out again, or the font
  // would fall back.
  l.pc->endSizeBoxes();
  EXPECT_GT(jbox_get_fontsize(b), font * 1.5);
  l.undo();
  EXPECT_EQ(jbox_get_fontsize(b), font);
  EXPECT_EQ(rect(b).width, r0.width);
}

TEST(SizeBoxes, AnEnabledHandleSizesTheSelectedBoxesInOneTransactionAndTellsTheListeners) {
  // A listener that deletes itself when the component goes away, so it is created with new and not
  // freed by the test. It writes to a log outside itself, which can be read at any time.
  struct Heard : zek::view::PatcherComponentListener {
    std::vector<std::string> *log;
    explicit Heard(std::vector<std::string> *l) : log(l) {}
    void freeingPatcherComponent(PatcherComponent *) override { delete this; }
    void mouseSizeBoxBegin(PatcherComponent *) override { log->push_back("begin"); }
    void mouseSizedBox(PatcherComponent *) override { log->push_back("sized"); }
    void mouseSizeBoxEnd(PatcherComponent *) override { log->push_back("end"); }
  };
  // Declared before the Layout so that it is destroyed after it: the listener holds a pointer to
  // this log until the view is freed.
  std::vector<std::string> heard;
  Layout l;
  l.pc->addPatcherComponentListener(new Heard(&heard));
  l.presentation(true);
  t_object *a = l.box({100, 100, 40, 20}, JBOX_GROWBOTH), *b = l.box({200, 100, 40, 20}, JBOX_GROWBOTH);
  l.select({a, b});
  // The handle belongs to a, but the gesture applies to the whole selection, so b is sized by the
  // same offsets.
  l.dragHandle(l.handle(a, zek::view::SIZING_BOTTOMRIGHT), {{5, 5}, {10, 20}});
  // One "sized" for each of the two drag steps; the release adds "end" and no further sizing.
  EXPECT_EQ(heard, (std::vector<std::string>{"begin", "sized", "sized", "end"}));
  EXPECT_EQ(rect(a).width, 50);
  EXPECT_EQ(rect(b).height, 40);
  EXPECT_FALSE(l.pc->getSizingBoxes());
  EXPECT_EQ(l.pc->getSizingMode(), zek::view::SIZING_NONE);
  // Both boxes come back with one undo, since the gesture is a single transaction.
  l.undo();
  EXPECT_EQ(rect(a).width, 40);
  EXPECT_EQ(rect(b).height, 20);
}

/* ---- handles ---- */

TEST(SizingHandles, OrderEnablingSizeAndPlacement) {
  Layout l;
  l.presentation(true);
  t_object *plain = l.box({100, 100, 40, 20}), *growy = l.box({200, 100, 40, 20}, JBOX_GROWY),
           *both = l.box({300, 100, 40, 20}, JBOX_GROWBOTH);
  l.select({plain, growy, both});
  using M = zek::view::SizingMode;
  // The order in which the handles are created: the four sides, then the four corners. The strings
  // in the table below are indexed by it.
  const M order[] = {zek::view::SIZING_RIGHT, zek::view::SIZING_LEFT, zek::view::SIZING_TOP,
                     zek::view::SIZING_BOTTOM, zek::view::SIZING_TOPLEFT, zek::view::SIZING_TOPRIGHT,
                     zek::view::SIZING_BOTTOMRIGHT, zek::view::SIZING_BOTTOMLEFT};
  // A plain box changes its width alone, so just right and left are enabled. A growy box keeps its
  // aspect, which needs a corner. A growboth box can use all eight.
  struct Kind {
    t_object *box;
    const char *enabled; /* per mode of the order: e = enabled */
  } kinds[] = {{plain, "ee------"}, {growy, "----eeee"}, {both, "eeeeeeee"}};
  for (const Kind &k : kinds) {
    // Disabled handles exist as well, so the count is eight for any kind of box.
    auto hs = l.handles(k.box);
    ASSERT_EQ(hs.size(), 8u);
    for (int i = 0; i < 8; i++) {
      EXPECT_EQ(hs[i]->getHandleMode(), order[i]);
      EXPECT_EQ(hs[i]->isHandleEnabled(), k.enabled[i] == 'e') << i;
    }
  }
  /* centred on the border line: top-left at (left + b/2 - s/2, top + b/2 - s/2) */
  ((t_jpatcher *)l.patcher)->borderthickness = 2;
  t_jboxdrawparams p{};
  jbox_getdrawparams((t_jbox *)both, l.view, &p);
  double x, y, w, h;
  // With a border of 2 and a square of 8, the left is 300 + 1 - 4 = 297 and the top 100 + 1 - 4 =
  // 97. The border is read through the draw parameters, then checked to be 2 so that the fixed
  // numbers hold.
  BoxSizingComponent::getBoundsCanvasRelativeForBox(l.of(both), zek::view::SIZING_TOPLEFT, x, y, w, h);
  EXPECT_EQ(w, 8);
  EXPECT_NEAR(x, 300 + p.d_borderthickness / 2 - 4, 1e-6);
  EXPECT_NEAR(y, 100 + p.d_borderthickness / 2 - 4, 1e-6);
  ASSERT_EQ(p.d_borderthickness, 2);
  EXPECT_NEAR(x, 297, 1e-6);
  EXPECT_NEAR(y, 97, 1e-6);
  /* never below 2 screen pixels */
  for (auto zc : {std::make_pair(0.2, 10.0), std::make_pair(0.25, 8.0), std::make_pair(2.0, 8.0)}) {
    // The square is 8 canvas units, but grows when that would be under 2 pixels: at zoom 0.2 it
    // would be 1.6 pixels, so it becomes 2 / 0.2 = 10. At 0.25 it is exactly 2 pixels and stays 8.
    t_atom a;
    atom_setfloat(&a, zc.first);
    object_attr_setvalueof(l.view, gensym("zoomfactor"), 1, &a);
    EXPECT_NEAR(BoxSizingComponent::getSquareSizeForBox(l.of(plain)), zc.second, 1e-5) << zc.first;
  }
  /* deselection and leaving presentation take them away */
  l.select({growy, both});
  EXPECT_TRUE(l.handles(plain).empty());
  // Eight handles for each of the two boxes that are still selected.
  EXPECT_EQ(l.handles().size(), 16u);
  l.presentation(false);
  EXPECT_TRUE(l.handles().empty());
  // A new selection must not bring handles back while the view is out of presentation.
  l.select({plain});
  EXPECT_TRUE(l.handles().empty());
}

/* ---- snapping and read-outs ---- */

TEST(SnapToGrid, FlagsGrowthKindsAndTheMoveFlags) {
  struct Case {
    const char *what;
    int flags;
    int growth;
    t_rect expect;
  };
  // Off the grid of 10 on every edge: left 103, top 96, right 147, bottom 118.
  const t_rect start = {103, 96, 44, 22};
  // The left edge alone goes to 100 while the right stays at 147, so the width is 47. Right and
  // bottom go to 150 and 120, giving 47 by 24. A growy box takes its height from the new width, 47
  // * 22 / 44 = 23.5. A nogrow box keeps its 44 by 22 and is shifted instead.
  const Case cases[] = {
      {"move", 19, 0, {100, 100, 44, 22}},
      {"left edge, plain", 1, 0, {100, 96, 47, 22}},
      {"right and bottom, growboth", 12, JBOX_GROWBOTH, {103, 96, 47, 24}},
      {"right, growy keeps its ratio", 4, JBOX_GROWY, {103, 96, 47, 47 / 2.0}},
      {"nogrow is moved, never sized", 1, JBOX_NOGROW, {100, 96, 44, 22}},
  };
  for (const Case &c : cases) {
    Layout l;
    l.presentation(true);
    t_object *b = l.box(start, c.growth);
    t_atom a;
    atom_setobj(&a, b);
    // The final true forces the snap, so the view's own setting plays no part in these cases.
    SizingPatcherComponentListener::snapBoxesToGrid(l.pc, 1, &a, b, c.flags, true);
    t_rect r = rect(b);
    EXPECT_NEAR(r.x, c.expect.x, 1e-9) << c.what;
    EXPECT_NEAR(r.y, c.expect.y, 1e-9) << c.what;
    EXPECT_NEAR(r.width, c.expect.width, 1e-9) << c.what;
    EXPECT_NEAR(r.height, c.expect.height, 1e-9) << c.what;
  }
  /* unforced: the view's "gridsnap", inverted by Command */
  Layout l;
  l.presentation(true);
  t_object *b = l.box(start);
  t_atom a;
  atom_setobj(&a, b);
  // Without force the view's setting decides, and it is off here, so the box stays at 103. Command
  // turns that round for the second call.
  SizingPatcherComponentListener::snapBoxesToGrid(l.pc, 1, &a, b, 19, false);
  EXPECT_EQ(rect(b).x, 103);
  zek::view::simulateCommand(true);
  SizingPatcherComponentListener::snapBoxesToGrid(l.pc, 1, &a, b, 19, false);
  zek::view::simulateCommand(false);
  EXPECT_EQ(rect(b).x, 100);
}

TEST(SnapToGrid, SizingSnapsOnlyWithCommand) {
  for (bool command : {false, true}) {
    Layout l;
    l.presentation(true);
    t_object *b = l.box({100, 100, 40, 20}, JBOX_GROWBOTH);
    l.select({b});
    zek::view::simulateCommand(command);
    // The dragged corner goes to 153, 124. With Command it snaps to 150, 120, which leaves 50 by
    // 20; without it the size is the plain 53 by 24.
    l.dragHandle(l.handle(b, zek::view::SIZING_BOTTOMRIGHT), {{13, 4}});
    zek::view::simulateCommand(false);
    EXPECT_EQ(rect(b).width, command ? 50 : 53);
    EXPECT_EQ(rect(b).height, command ? 20 : 24);
  }
}

TEST(Readouts, ClueTextsWithoutBubblesAndTheFirstBoxOfSeveral) {
  Layout l;
  // A global switch: with bubbles off the read-outs go to the clue window. It is put back at the
  // end, because other tests count on bubbles.
  g_zek_layoutbubbles = 0;
  l.presentation(true);
  t_object *a = l.box({100, 100, 40, 20}, JBOX_GROWBOTH), *b = l.box({200, 100, 40, 20});
  l.select({a});
  l.dragHandle(l.handle(a, zek::view::SIZING_BOTTOMRIGHT), {{10, 5}});
  // The press itself writes nothing, the one drag step writes the text, and the release clears it.
  // For a single box the text gives its class name, the change and the resulting size.
  EXPECT_EQ(g_clue, (std::vector<std::string>{"Size Object | iobox: \u0394w: 10 \u0394h: 5, w: 50 h: 25", "clear"}));
  g_clue.clear();
  l.select({b, a});
  l.dragHandle(l.handle(b, zek::view::SIZING_RIGHT), {{7, 0}});
  // With several boxes the heading is plural, and the class name and the resulting size are left
  // out.
  EXPECT_EQ(g_clue, (std::vector<std::string>{"Size Objects | \u0394w: 7 \u0394h: 0", "clear"}));
  g_clue.clear();
  l.select({b});
  l.dragHandle(l.handle(b, zek::view::SIZING_RIGHT), {{3, 0}});
  // A plain box cannot change its height, so the height change is missing from the text, while the
  // height itself is still shown.
  EXPECT_EQ(g_clue.front(), "Size Object | iobox: \u0394w: 3, w: 50 h: 20");
  g_zek_layoutbubbles = 1;
}

TEST(Readouts, MoveTextFallsBackWithoutTheDeltaGlyph) {
  Layout l;
  l.presentation(true);
  t_object *a = l.box({100, 100, 40, 20}), *b = l.box({200, 100, 40, 20});
  l.select({a, b});
  l.pc->beginMoveSelectedBoxes();
  // The texts below describe the gesture in progress, so they are asked for before endMoveBoxes.
  l.pc->moveBoxes(7, -3);
  // Checks what the test rests on: one font with the delta glyph and one without it.
  EXPECT_EQ(jgraphics_fontname_hasglyph("DejaVu Sans"), 1);
  EXPECT_EQ(jgraphics_fontname_hasglyph("D050000L"), 0);
  preferences_setsym("system_fontname", gensym("DejaVu Sans"));
  // The setting is read back because it does not stick without a preferences object; the other
  // branch then checks the fallback text.
  if (preferences_getsym("system_fontname") == gensym("DejaVu Sans")) {
    // A count of 2 gives the offsets alone; a count of 1 adds the class name and the new position,
    // 100 + 7 and 100 - 3.
    EXPECT_EQ(SizingPatcherComponentListener::moveText(l.pc, 2, a), "\u0394x: 7 \u0394y: -3");
    preferences_setsym("system_fontname", gensym("D050000L"));
    EXPECT_EQ(SizingPatcherComponentListener::moveText(l.pc, 2, a), "dx: 7 dy: -3");
    EXPECT_EQ(SizingPatcherComponentListener::moveText(l.pc, 1, a), "iobox: dx: 7 dy: -3, x: 107 y: 97");
  } else {
    /* no preferences object here: the default font name has no installed family */
    EXPECT_EQ(SizingPatcherComponentListener::moveText(l.pc, 1, a), "iobox: dx: 7 dy: -3, x: 107 y: 97");
  }
  l.pc->endMoveBoxes();
}

TEST(Readouts, CutAt511BytesOnACharacterBoundary) {
  // The delta takes two bytes in UTF-8. After 510 letters it would end at byte 512, past the
  // limit, so it is dropped whole and not split.
  std::string pad(510, 'a');
  std::string s = zek::view::formatReadout("%s\u0394w", pad.c_str());
  EXPECT_EQ(s, pad);
  // One letter fewer: 509 + 2 is exactly 511, so the delta fits and the "w" after it is cut.
  s = zek::view::formatReadout("%s\u0394w", pad.substr(1).c_str());
  EXPECT_EQ(s, pad.substr(1) + "\u0394");
  EXPECT_EQ(zek::view::formatReadout("\u0394w: %d", 3), "\u0394w: 3");
}

TEST(Readouts, TheBubbleFollowsASizeGestureAndGoesAtItsEnd) {
  // Looks at the bubble at the last moment it exists: by the time dragHandle returns, the sizing
  // listener has removed it.
  struct Watch : zek::view::PatcherComponentListener {
    SizingPatcherComponentListener *sizing;
    std::vector<std::string> *texts;
    Watch(SizingPatcherComponentListener *s, std::vector<std::string> *t) : sizing(s), texts(t) {}
    void freeingPatcherComponent(PatcherComponent *) override { delete this; }
    /* told before the sizing listener, which was registered earlier */
    void mouseSizeBoxEnd(PatcherComponent *) override {
      // The text is copied out, since the bubble is gone once the gesture is over.
      if (sizing->getBubble()) texts->push_back(sizing->getBubble()->getText().toStdString());
    }
  };
  Layout l;
  // Index 0 is the sizing listener that the view already has, so it must be fetched before relying
  // on any other order of listeners.
  auto *sizing = dynamic_cast<SizingPatcherComponentListener *>(l.pc->getPatcherComponentListener(0));
  ASSERT_TRUE(sizing);
  std::vector<std::string> texts;
  l.pc->addPatcherComponentListener(new Watch(sizing, &texts));
  l.presentation(true);
  t_object *a = l.box({100, 100, 40, 20}, JBOX_GROWBOTH);
  l.select({a});
  l.dragHandle(l.handle(a, zek::view::SIZING_BOTTOMRIGHT), {{10, 5}});
  // The same words as in the clue window, but without the heading.
  EXPECT_EQ(texts, (std::vector<std::string>{"iobox: \u0394w: 10 \u0394h: 5, w: 50 h: 25"}));
  EXPECT_EQ(sizing->getBubble(), nullptr);
  // While a bubble is shown, nothing goes to the clue window.
  EXPECT_TRUE(g_clue.empty());
}

TEST(FinishGesture, ABoxMovedOutOfViewIsScrolledBackAtTheRelease) {
  Layout l;
  l.presentation(true);
  t_object *a = l.box({100, 100, 40, 20});
  l.select({a});
  l.pc->beginMoveSelectedBoxes();
  // Puts the box at 2100 to 2140, far outside a view that is 600 wide.
  l.pc->moveBoxes(2000, 0);
  l.pc->endMoveBoxes();
  // Time is simulated and no message loop runs, so the clock is put forward and the viewport's
  // timer is called by hand until the scrolling has finished.
  zek::view::advanceClock(5000);
  for (int i = 0; i < 20; i++) l.pc->getViewport()->timerCallback();
  double left, top, right, bottom;
  l.pc->getVisibleCanvasRect(left, top, right, bottom);
  // Together these say that the visible range takes in the box from its left edge at 2100 to its
  // right edge at 2140.
  EXPECT_LT(left, 2100);
  EXPECT_GE(right, 2140);
}

/* ---- cord markers and segment reshaping ---- */

TEST(CordHandles, IndexesOffsetsAndTheSelection) {
  Layout l;
  t_jbox *a = iobox(l.patcher, 100, 100, 40, 20, 1, 1), *b = iobox(l.patcher, 100, 300, 40, 20, 1, 1);
  t_jbox *c = iobox(l.patcher, 300, 100, 40, 20, 1, 1);
  t_jpatchline *bent = cord(l.patcher, a, 0, b, 0), *other = cord(l.patcher, c, 0, b, 0);
  t_atom mid[6];
  // Six atoms make three midpoints: 120, 130, then 140, 150, then 160, 170.
  for (int i = 0; i < 6; i++) atom_setfloat(mid + i, 120 + 10 * i);
  object_attr_setvalueof(bent, gensym("midpoints"), 6, mid);
  ASSERT_EQ(jpatchline_getnummidpoints(bent), 3);
  t_atom one[2];
  atom_setobj(one, bent);
  atom_setobj(one + 1, other);
  // The count picks how much of the array is selected: 1 is the bent cord alone, 2 is both, and
  // one + 1 below is the other cord alone.
  object_attr_setvalueof(l.view, gensym("selectedlines"), 1, one);
  auto hs = l.cordHandles();
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_EQ(hs[0]->getPointIndex(), 0);
  // Point 0 is the outlet end and the midpoints are 1 to 3, so the inlet end is 4, one more than
  // the number of midpoints.
  EXPECT_EQ(hs[1]->getPointIndex(), 4);
  object_attr_setvalueof(l.view, gensym("selectedlines"), 2, one);
  // The markers are for a single selected cord; two selected cords show none.
  EXPECT_TRUE(l.cordHandles().empty());
  object_attr_setvalueof(l.view, gensym("selectedlines"), 1, one + 1);
  EXPECT_EQ(l.cordHandles().size(), 2u);

  /* an active handle outlives rebuilds until the mouse leaves it */
  PatchlineHandleComponent *active = l.cordHandles()[0];
  l.pc->setPatchlineHandleComponent(active);
  // Clears the selection. Both handles would go, but the active one is kept, and as the same
  // object, so a mouse event in progress does not lose its target.
  object_attr_setvalueof(l.view, gensym("selectedlines"), 0, nullptr);
  ASSERT_EQ(l.cordHandles().size(), 1u);
  EXPECT_EQ(l.cordHandles()[0], active);
  // Giving up the active handle removes it as well, so the pointer is not used after this.
  l.pc->setPatchlineHandleComponent(nullptr);
  EXPECT_TRUE(l.cordHandles().empty());
}

TEST(CordHandles, StraightCordsStartTheirAxisInsideByLength) {
  struct Case {
    double length, inlet, outlet;
  };
  // How far inside the cord's ends the two axes begin: 0 and 1 on a cord of 20, and 2 and 3 at 24,
  // with no further change at 60.
  const Case cases[] = {{20, 0, 1}, {24, 2, 3}, {60, 2, 3}};
  for (const Case &k : cases) {
    Layout l;
    // The lower box is placed to make the straight cord exactly as long as the case asks; the
    // "fixture" check below confirms it.
    t_jbox *a = iobox(l.patcher, 100, 100, 40, 20, 1, 1), *b = iobox(l.patcher, 100, 119 + k.length, 40, 20, 1, 1);
    t_jpatchline *c = cord(l.patcher, a, 0, b, 0);
    long ac = 0;
    t_atom *av = nullptr;
    // A cord without midpoints gives four values: outlet x and y, then inlet x and y.
    object_attr_getvalueof(c, gensym("allpoints"), &ac, &av);
    ASSERT_EQ(ac, 4);
    juce::Point<double> out(atom_getfloat(av), atom_getfloat(av + 1)), in(atom_getfloat(av + 2), atom_getfloat(av + 3));
    sysmem_freeptr(av);
    ASSERT_NEAR(out.getDistanceFrom(in), k.length, 1e-6) << "fixture";
    t_atom one;
    atom_setobj(&one, c);
    object_attr_setvalueof(l.view, gensym("selectedlines"), 1, &one);
    auto hs = l.cordHandles();
    ASSERT_EQ(hs.size(), 2u);
    // The first handle is at the outlet and the second at the inlet, so they are measured from
    // different ends; the colours below follow the same order.
    EXPECT_NEAR(hs[0]->getAxis().getStart().getDistanceFrom(out), k.outlet, 1e-6) << k.length;
    EXPECT_NEAR(hs[1]->getAxis().getStart().getDistanceFrom(in), k.inlet, 1e-6) << k.length;
    EXPECT_NEAR(hs[0]->getAxis().getLength(), 10, 1e-6);
    EXPECT_EQ(hs[0]->getFillColour(), juce::Colours::lightgreen.withAlpha(0.3f));
    EXPECT_EQ(hs[1]->getFillColour(), juce::Colours::red.withAlpha(0.3f));
    /* a freed cord leaves handles that cover nothing */
    jpatcher_deleteobj((t_jpatcher *)l.patcher, a);
    for (PatchlineHandleComponent *h : l.cordHandles()) EXPECT_TRUE(h->getBounds().isEmpty());
  }
}

TEST(SegmentReshaping, DragStepsMoveOneSegmentPointAndOneUndoRestoresTheShape) {
  Layout l;
  t_jbox *a = iobox(l.patcher, 100, 100, 40, 20, 1, 1), *b = iobox(l.patcher, 100, 300, 40, 20, 1, 1);
  t_jpatchline *c = cord(l.patcher, a, 0, b, 0);
  t_atom mid[6];
  // Three points: 110, 150, then 200, 150, then 200, 250. The first two make the horizontal
  // segment that is dragged.
  const double pts[] = {110, 150, 200, 150, 200, 250};
  for (int i = 0; i < 6; i++) atom_setfloat(mid + i, pts[i]);
  object_attr_setvalueof(c, gensym("midpoints"), 6, mid);
  // Reads the midpoints afresh as a flat list of x and y, and frees the array it was given, if
  // there is one.
  auto midpoints = [&] {
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(c, gensym("midpoints"), &ac, &av);
    std::vector<double> v;
    for (long i = 0; i < ac; i++) v.push_back(atom_getfloat(av + i));
    if (av) sysmem_freeptr(av);
    return v;
  };
  const std::vector<double> before = midpoints();
  /* a press on the box over the cord's middle segment */
  t_class *refuse = testbox_class("refusebox", 0);
  // The class answers 0 to any hit, so a press on such a box is offered to what lies beneath it.
  class_addmethod(refuse, (method)refuse_hittest, "hittest", ATOM_UNTYPED, 0);
  // Covers 150 to 250 across and 140 to 160 down, and so the press point 160, 150 on the segment.
  t_object *cover = class_box(l.patcher, "refusebox", "", 150, 140, 100, 20);
  BoxComponent *bc = l.of(cover);
  ASSERT_TRUE(bc);
  juce::MouseEvent down = l.at(bc, 160, 150, LEFT);
  l.pc->mouseDown(down, bc, 0, 0, true);
  ASSERT_TRUE(l.pc->getSegmentDragLine()) << "the press reached the cord";
  // Two steps, 10 and then 25 below the press; the segment must end 25 down and not 35.
  l.pc->mouseDrag(l.at(bc, 160, 160, LEFT, down.position), bc);
  l.pc->mouseDrag(l.at(bc, 160, 175, LEFT, down.position), bc);
  l.pc->mouseUp(l.at(bc, 160, 175, LEFT, down.position), bc);
  EXPECT_FALSE(l.pc->getSegmentDragLine());
  /* the horizontal segment moved down by the whole drag */
  std::vector<double> after = before;
  // Entries 1 and 3 are the y values of the segment's two ends. Their x values and the third point
  // stay as they were.
  after[1] += 25;
  after[3] += 25;
  EXPECT_EQ(midpoints(), after);
  // Both drag steps are taken back at once.
  l.undo();
  EXPECT_EQ(midpoints(), before);
}

TEST(FinishGesture, LeavingPresentationEndsASizeAndClosesItsTransaction) {
  Layout l;
  l.presentation(true);
  t_object *a = l.box({100, 100, 40, 20}, JBOX_GROWBOTH);
  l.select({a});
  l.pc->beginSizeSelectedBoxes(zek::view::SIZING_BOTTOMRIGHT);
  l.pc->sizeBoxes(10, 10);
  // Leaves presentation in the middle of the gesture, without a call to endSizeBoxes; the view has
  // to finish it by itself.
  l.presentation(false);
  EXPECT_FALSE(l.pc->getSizingBoxes());
  EXPECT_FALSE(l.of(a)->getProperties().contains(zek::view::PROP_START_WIDTH));
  // No transaction may stay open, or later edits would be gathered into this gesture.
  EXPECT_EQ(jpatchercontroller_toptransaction((t_jpatchercontroller *)l.pc->getPatcherController()), nullptr);
  // The interrupted sizing still counts as an undo step: the width goes from 50 back to 40.
  l.undo();
  EXPECT_EQ(rect(a).width, 40);
}
