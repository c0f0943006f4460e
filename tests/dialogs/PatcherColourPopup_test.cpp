/* The patcher colour pop-up without a display, the picker driven through
   its sliders: one cord and two boxes recoloured by every change and
   restored by one undo; no change, no transaction; an object freed while
   the picker runs is skipped. */
#include "dialogs/PatcherColourPopup.h"
#include "patcher/records/jpatcher_record.h"
#include "tests/view/view_fixture.h"
#include "view/cords/PatchlineComponent.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jundo.h"

using namespace viewtest;
using zek::dialogs::JColourSelector;
using zek::dialogs::PatcherColourPopup;
using zek::view::PatcherComponent;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

// The y position keeps the boxes apart: at 10 and 100, each 20 high, they can't overlap. The class
// gets JBOX_COLOR because colour_of reads the boxes through their color attribute.
t_jbox *colour_box(t_object *patcher, double y) {
  testbox_class("colourtestbox", JBOX_COLOR, true);
  return (t_jbox *)newobject_sprintf(patcher, "@zekclass colourtestbox @patching_rect 10 %g 40 20", y);
}

// Members are initialised in the order of declaration, and later ones use earlier ones: the cord
// needs both its boxes, and the view needs the patcher. Reordering them would pass uninitialised
// pointers.
struct Scene {
  t_object *patcher = test_patcher();
  t_jbox *a = colour_box(patcher, 10), *b = colour_box(patcher, 100);
  t_jbox *sink = iobox(patcher, 200, 100, 40, 20);
  t_jpatchline *line = cord(patcher, a, 0, sink, 0);
  t_object *view = make_view(patcher);
  PatcherComponent *pc = component(view);
  Scene() {
    pc->setSize(400, 300);
    EXPECT_NE(line, nullptr);
  }
  // The runner is static and its lambdas capture locals of a test by reference, so it is cleared
  // before those locals can be used by another test. The view is freed before the patcher it
  // shows.
  ~Scene() {
    PatcherColourPopup::setRunner(nullptr);
    object_free(view);
    object_free(patcher);
  }
  // The cord comes first on purpose: the first test expects the picker to open beside it and to
  // start from its colour. The atoms hold plain pointers and own nothing.
  std::vector<t_atom> selection() {
    std::vector<t_atom> av(3);
    atom_setobj(&av[0], line);
    atom_setobj(&av[1], a);
    atom_setobj(&av[2], b);
    return av;
  }
  t_jpatchercontroller *ctl() { return (t_jpatchercontroller *)jpatcher_get_controller(patcher); }
  long steps() { return jundo_commandgroup_getsize(jundo_getundostack(ctl()->undo, 0)); }
};

t_jrgba colour_of(void *o) {
  // A failed read leaves -1 in every channel, which no real colour has, so it can't pass for a
  // black one.
  t_jrgba c = {-1, -1, -1, -1};
  object_attr_getcolor(o, gensym("color"), &c);
  return c;
}

/* a slider drag: the red slider through several values */
void drag_red(JColourSelector &picker, std::initializer_list<int> values) {
  for (int v : values) {
    // The synchronous notification runs the slider's listeners before setValue returns, and the
    // dispatch then delivers the picker's pending change message. Without it, several values could
    // merge into one change, and the test would no longer show that many changes make one undo
    // step.
    picker.getSlider(0)->setValue(v, juce::sendNotificationSync);
    picker.dispatchPendingMessages();
  }
}

TEST(ColourPopup, EveryChangeRecoloursAllAndOneUndoRestoresThem) {
  Scene s;
  t_jrgba line0 = colour_of(s.line), a0 = colour_of(s.a), b0 = colour_of(s.b);
  juce::Component *anchor = nullptr;
  juce::Colour start;
  // The runner takes the place of the modal picker. It only records where the picker would open
  // and its first colour, then drags through four values.
  PatcherColourPopup::setRunner([&](JColourSelector &picker, juce::Component *at) {
    anchor = at;
    start = picker.getCurrentColour();
    drag_red(picker, {10, 80, 160, 240});
  });
  std::vector<t_atom> sel = s.selection();
  long before = s.steps();
  { PatcherColourPopup popup(s.pc, (long)sel.size(), sel.data()); }
  EXPECT_EQ(anchor, (juce::Component *)s.pc->PatchlineComponentFromPatchline((t_object *)s.line))
      << "the picker opens next to the cord";
  // The picker's colour has 8 bits a channel while the attribute holds a double, so one step of
  // 1/255 is allowed.
  EXPECT_NEAR(start.getFloatRed(), line0.red, 1 / 255.0) << "it starts from the cord's colour";
  for (void *o : {(void *)s.line, (void *)s.a, (void *)s.b}) EXPECT_NEAR(colour_of(o).red, 240 / 255.0, 1e-6);
  EXPECT_EQ(s.steps(), before + 1) << "the whole drag is one step";
  ASSERT_EQ(jpatchercontroller_undo(s.ctl()), 0);
  EXPECT_DOUBLE_EQ(colour_of(s.line).red, line0.red);
  EXPECT_DOUBLE_EQ(colour_of(s.a).red, a0.red);
  EXPECT_DOUBLE_EQ(colour_of(s.b).red, b0.red);
}

TEST(ColourPopup, NoChangeLeavesTheUndoHistory) {
  Scene s;
  PatcherColourPopup::setRunner([](JColourSelector &, juce::Component *) {});
  std::vector<t_atom> sel = s.selection();
  long before = s.steps();
  { PatcherColourPopup popup(s.pc, (long)sel.size(), sel.data()); }
  EXPECT_EQ(s.steps(), before);
}

TEST(ColourPopup, AnObjectGoneDuringThePickerIsSkipped) {
  Scene s;
  // The atoms are filled before the cord is freed, so the pop-up keeps the old address. Clearing
  // s.line only stops the test from using it.
  std::vector<t_atom> sel = s.selection();
  PatcherColourPopup::setRunner([&](JColourSelector &picker, juce::Component *) {
    // One change is made while the cord still lives, so the recolouring has already begun when the
    // object disappears. The second drag then has to pass over it and still reach the boxes.
    drag_red(picker, {30});
    /* the cord goes while the modal loop runs */
    object_free(s.line);
    s.line = nullptr;
    drag_red(picker, {200});
  });
  { PatcherColourPopup popup(s.pc, (long)sel.size(), sel.data()); }
  EXPECT_NEAR(colour_of(s.a).red, 200 / 255.0, 1e-6);
}

}  // namespace
