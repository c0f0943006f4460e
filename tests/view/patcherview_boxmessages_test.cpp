/* The view's messages about one box, without a display: the component a
   box holds in the view (its one owner and parent, replaced and deleted
   with the box's component), a data view box's table, a tool window taking
   its table back, a digit typed on a number box opening its editor, the
   press on a flonum picking the digit its drag steps, and pop-up menus through the view's window. */
#include "tests/plugins/plugin_fixture.h"
#include "tests/support/menu_fixture.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/ToolPatcher.h"
#include "toolwindows/ToolWindow.h"
#include "toolwindows/demos/demos_private.h"
#include "view/box/BoxComponent.h"
#include "patcher/records/jbox_calls.h"
#include "view/box/TextfieldComponent.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_sysmenu.h"

using namespace viewtest;
using zek::view::BoxComponent;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

/* tells when the toolkit deletes it */
struct Probe : juce::Component {
  explicit Probe(bool &gone) : gone_(gone) { gone_ = false; }
  ~Probe() override { gone_ = true; }
  bool &gone_;
};

long set_contained(t_object *view, t_object *box, juce::Component *c) {
  return (long)(t_ptr_int)object_method(view, S("setcontainedcomponent"), box, c);
}
juce::Component *get_contained(t_object *view, t_object *box) {
  juce::Component *c = reinterpret_cast<juce::Component *>(1);
  object_method(view, S("getcontainedcomponent"), box, &c);
  return c;
}

struct View {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  zek::view::PatcherComponent *pc = nullptr;
  void open() {
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(600, 400);
  }
  ~View() {
    if (view) object_free(view);
    object_free(patcher);
  }
  BoxComponent *of(t_object *box) const { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(box)); }
};

}  // namespace

TEST(BoxMessages, TheBoxComponentHoldsReplacesAndDeletesTheContainedComponent) {
  View v;
  t_object *box = text_box(v.patcher, "t b");
  v.open();
  bool aGone = false, bGone = false, cGone = false, dGone = false;
  auto *a = new Probe(aGone);
  ASSERT_EQ(set_contained(v.view, box, a), 0);
  EXPECT_EQ(get_contained(v.view, box), a);
  EXPECT_EQ(a->getParentComponent(), v.of(box));
  EXPECT_TRUE(a->isVisible());
  /* given the one it holds: it stays, alive */
  EXPECT_EQ(set_contained(v.view, box, a), 0);
  EXPECT_FALSE(aGone);
  EXPECT_EQ(get_contained(v.view, box), a);
  /* given another: the first goes */
  auto *b = new Probe(bGone);
  set_contained(v.view, box, b);
  EXPECT_TRUE(aGone);
  EXPECT_EQ(get_contained(v.view, box), b);
  /* a box without a component in this view takes nothing: the caller keeps it */
  View other;
  t_object *elsewhere = text_box(other.patcher, "t b");
  auto *c = new Probe(cGone);
  EXPECT_EQ(set_contained(v.view, elsewhere, c), -1);
  EXPECT_EQ(get_contained(v.view, elsewhere), nullptr);
  EXPECT_FALSE(cGone);
  delete c;
  /* the box's component deletes it with itself: the view going, the box going */
  object_free(v.view);
  v.view = nullptr;
  EXPECT_TRUE(bGone);
  v.open();
  set_contained(v.view, box, new Probe(dGone));
  object_free(box);
  EXPECT_TRUE(dGone);
}

TEST(BoxMessages, ADataViewBoxShowsItsTableInItsBoxInEveryView) {
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  View v;
  t_object *box = newobject_sprintf(v.patcher, "@zekclass jdatatest @patching_rect 0 0 320 240");
  ASSERT_TRUE(box);
  t_jdataview *dv = jdatatest_dataview(box);
  ASSERT_TRUE(dv);
  for (int round = 0; round < 2; round++) {
    v.open();
    ASSERT_EQ(dv->d_components->size(), 1u);
    auto *table = dynamic_cast<zek::DataViewComponent *>(dv->d_components->front());
    ASSERT_TRUE(table);
    EXPECT_EQ(v.of(box)->getContainedComponent(), table);
    EXPECT_EQ(table->getParentComponent(), v.of(box));
    EXPECT_GT(table->getWidth(), 300) << "sized to the box";
    /* a second view of the same patcher has a table of its own */
    t_object *second = make_view(v.patcher);
    ASSERT_EQ(dv->d_components->size(), 2u);
    EXPECT_NE(component(second)->boxComponentFromBox(box), nullptr);
    object_free(second);
    EXPECT_EQ(dv->d_components->size(), 1u) << "out of the list before it was deleted";
    /* the view going takes the table out of the list, then deletes it (ASan) */
    object_free(v.view);
    v.view = nullptr;
    EXPECT_TRUE(dv->d_components->empty());
  }
  zek::dataview_setcomponentfactory(nullptr);
}

TEST(BoxMessages, AToolWindowTakesItsTableBackFromTheViewerBox) {
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  const double rect[4] = {0, 0, 300, 200};
  for (bool viewFirst : {false, true}) {
    t_object *patcher = zek::toolpatcher_new(nullptr, "tool", rect);
    ASSERT_TRUE(patcher);
    t_object *box = newobject_sprintf(patcher, "@zekclass jdatatest @patching_rect 0 0 300 200");
    t_jdataview *dv = jdatatest_dataview(box);
    ASSERT_TRUE(dv);
    zek::ToolWindowHost h;
    /* opened, closed and opened again: one table, one owner */
    for (int i = 0; i < 2; i++) {
      zek::toolwindow_open(h, patcher, dv, "tool", rect);
      ASSERT_TRUE(h.view);
      juce::Component *table = zek::toolwindow_component(h);
      ASSERT_TRUE(table);
      EXPECT_EQ(table->getParentComponent(), nullptr) << "no display: no window, and not in the box";
      EXPECT_EQ(get_contained(h.view, box), nullptr);
    }
    if (viewFirst) {
      /* the view goes before the host lets go: the host still owns the table */
      object_free(h.view);
      EXPECT_TRUE(dv->d_components->empty());
      h.view = nullptr;
    }
    zek::toolwindow_release(h, dv);
    EXPECT_TRUE(dv->d_components->empty());
    object_free(patcher);
  }
  zek::dataview_setcomponentfactory(nullptr);
}

TEST(BoxMessages, ADigitTypedOnANumberBoxOpensItsEditorAndReturnEntersIt) {
  plugtest::prepare();
  View v;
  t_object *box = dict_box(v.patcher, "@zekclass number @patching_rect 20 20 60 22");
  ASSERT_TRUE(box) << "the number bundle";
  t_object *rec = record_outlet(box);
  v.open();
  patcherview_set_locked(v.view, 1); /* boxes are played, not edited */
  BoxComponent *bc = v.of(box);
  ASSERT_TRUE(bc);
  log().clear();
  EXPECT_TRUE(bc->keyPressed(juce::KeyPress('4', 0, '4')));
  ASSERT_TRUE(bc->isEditing()) << "the digit opened the editor";
  auto *editor = bc->getTextfieldComponent()->getTextEditor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->getText().toStdString(), "4");
  editor->keyPressed(juce::KeyPress('2', 0, '2'));
  EXPECT_EQ(editor->getText().toStdString(), "42");
  editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
  EXPECT_FALSE(bc->isEditing());
  EXPECT_EQ(log(), std::vector<std::string>{"int 42"});
  /* the arrows still step the value */
  log().clear();
  bc->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
  EXPECT_EQ(log(), std::vector<std::string>{"int 43"});
  /* no box component for the box: nothing opens */
  View other;
  t_object *elsewhere = dict_box(other.patcher, "@zekclass number @patching_rect 20 20 60 22");
  char seven[] = "7";
  object_method(v.view, S("insertboxtext"), elsewhere, seven);
  EXPECT_EQ(v.pc->getCurrentEditBox(), nullptr);
  outlet_rm(outlet_nth(jbox_get_object(box), 0), rec);
  object_free(rec);
}

/* The point of a press through the box component, in box coordinates,
   picks the digit a flonum drag steps; Shift, in the modifiers, steps ten
   times as far. */
TEST(BoxMessages, AFlonumDraggedInAViewStepsTheDigitPressedAndShiftStepsTenTimes) {
  plugtest::prepare();
  View v;
  /* "flonum" is the number bundle's second class: the first loads it */
  ASSERT_TRUE(dict_box(v.patcher, "@zekclass number @patching_rect 20 60 60 22"));
  t_object *box = dict_box(v.patcher, "@zekclass flonum @patching_rect 20 20 80 22 @numdecimalplaces 2");
  ASSERT_TRUE(box && object_classname(box) == S("flonum")) << "the number bundle";
  t_atom a;
  atom_setfloat(&a, 1.25);
  object_method_typed(jbox_get_object(box), S("set"), 1, &a, nullptr);
  t_object *rec = record_outlet(box);
  v.open();
  patcherview_set_locked(v.view, 1);
  BoxComponent *bc = v.of(box);
  ASSERT_TRUE(bc);
  const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
  const juce::ModifierKeys shifted(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
  struct Case {
    double x;  /* canvas x of the press; the box's left edge is at 20 */
    juce::ModifierKeys mods;
    const char *heard;
  } cases[] = {
      {98, left, "float 1.28"},      /* right of the text: its last digit */
      {98, shifted, "float 1.5"},    /* the same digit, ten times the step, snapped */
      {21, left, "float 4"},         /* left of the point: whole numbers */
  };
  for (const Case &c : cases) {
    object_method_typed(jbox_get_object(box), S("set"), 1, &a, nullptr);
    log().clear();
    bc->mouseDown(event_at(v.pc, bc, c.x, 30, c.mods));
    /* without a screen the toolkit reports no pointer movement: the
       step the view would send for three pixels up */
    jbox_call_mousedragdelta(box, v.view, {0, -3}, c.mods.isShiftDown() ? (long)eShiftKey : 0L);
    bc->mouseUp(event_at(v.pc, bc, c.x, 30, juce::ModifierKeys()));
    ASSERT_FALSE(log().empty()) << c.heard;
    EXPECT_EQ(log().back(), c.heard) << c.x;
  }
  outlet_rm(outlet_nth(jbox_get_object(box), 0), rec);
  object_free(rec);
}

namespace {

struct MenuWind {
  t_object ob;
};
t_class *g_menuwind = nullptr;
void *mw_new(t_symbol *, long, t_atom *) { return object_alloc(g_menuwind); }
void *mw_getwind(MenuWind *x) { return x; }
t_sysmenu *g_shown = nullptr;
long choose_nothing(t_sysmenu *menu, long, t_sysmenu **) {
  g_shown = menu;
  return 0;
}

}  // namespace

TEST(BoxMessages, APopUpMenuGoesThroughTheViewsWindow) {
  static bool made = [] {
    t_class *c = class_new("bmmenuwind", (method)mw_new, nullptr, sizeof(MenuWind), nullptr, ATOM_VARIABLE, 0);
    g_menuwind = c;
    class_addmethod(c, (method)mw_getwind, "getwind", ATOM_UNTYPED, 0);
    class_register(S("nobox"), c);
    return true;
  }();
  (void)made;
  jmenu_init();
  t_dictionary *d = dictionary_from_json(
      R"({"commands":[{"message":"bm_a","label":"A"}],"menus":[{"id":"bm_menu","label":"M","commands":["bm_a"]}]})");
  jmenu_interface_fromdictionary(d);
  object_free(d);
  t_jmenu *menu = jmenu_lookup(S("bm_menu"));
  ASSERT_TRUE(menu);
  zek::sysmenu_setpopupchooser(choose_nothing);
  t_object *patcher = test_patcher();
  t_object *windowless = make_view_in(patcher, "testwind");
  g_shown = nullptr;
  EXPECT_EQ(object_method(windowless, S("popupmenu"), menu, (void *)10, (void *)20), nullptr);
  EXPECT_EQ(g_shown, nullptr) << "a window without \"getwind\" shows no menu";
  t_object *view = make_view_in(patcher, "bmmenuwind");
  ASSERT_TRUE(((t_patcherview *)view)->window);
  EXPECT_EQ(object_method(view, S("popupmenu"), menu, (void *)10, (void *)20), nullptr) << "dismissed";
  EXPECT_EQ(g_shown, menu->native);
  EXPECT_EQ(object_method(view, S("popupmenu"), nullptr, (void *)10, (void *)20), nullptr);
  /* no frame without a document window: the toolbar message does nothing */
  EXPECT_EQ(object_method(view, S("invalidatetoolbar")), nullptr);
  zek::sysmenu_setpopupchooser(nullptr);
  object_free(view);
  object_free(windowless);
  object_free(patcher);
}
