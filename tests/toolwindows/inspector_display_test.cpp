/* A single inspector's window on screen under an X server: the window
   comes up, its inspector holds rows, and a second request for the same
   patcher brings up the same window.  The window is saved as a picture in
   build/test-output for a person to look at. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/box_fixture.h"
#ifdef ZEK_PLUGIN_DIR
#include "tests/plugins/plugin_fixture.h"
#endif
#include "tests/support/table_pixels.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/inspector/inspector_private.h"
#include "toolwindows/ConsoleWindow.h"
#include "view/BoxComponent.h"
#include "view/ZekTopLevelWindow.h"
#include "view/jwind_record.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jwind.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/message_loop.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

bool display() { return g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); }

/* The table sits in the inspector box's component and draws there: the
   rows' text is dark on light stripes, where the window's background
   alone is one flat grey.  Saves the window as NAME. */
void expect_table_drawn(t_object *view, t_object *insp, juce::Component *top, const char *name) {
  juce::Component *holder = nullptr;
  object_method(view, S("boxcomponent"), insp, &holder);
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(holder);
  ASSERT_NE(bc, nullptr);
  juce::Component *table = bc->getContainedComponent();
  ASSERT_NE(table, nullptr) << "the inspector's table is not in its box";
  EXPECT_TRUE(table->isShowing());
  EXPECT_GT(table->getWidth(), 200);
  EXPECT_GT(table->getHeight(), 100);
  zektest::TablePixels n = zektest::shoot_and_count(top, table, name);
  ASSERT_GT(n.total, 0);
  EXPECT_GT(n.dark, 200) << "no text drawn in the inspector's table";
  EXPECT_GT(n.light, n.total / 4) << "no light rows drawn";
}

/* the toolkit window of a window patcher once it shows, else null */
juce::Component *shown_window(t_object *w, t_object **view) {
  t_object *wind = nullptr;
  if (!wait_for([&] {
        *view = jpatcher_get_firstview(w);
        wind = *view ? ((t_patcherview *)*view)->window : nullptr;
        return wind && zek::view::jwind_cast(wind);
      }))
    return nullptr;
  juce::Component *top = ((t_jwind *)wind)->window;
  if (!top || !wait_for([&] { return top->isShowing(); })) return nullptr;
  run_loop(300);
  return top;
}

void start_classes() {
#ifdef ZEK_PLUGIN_DIR
  /* the plug-in folder on the search path, for the tab bundle */
  plugtest::prepare();
#endif
  jwind_initclass();
  jinspector_initclass();
  /* as the console's start-up does in the program */
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
}

TEST(InspectorDisplay, SingleInspectorWindowComesUpWithItsRows) {
  if (!display()) GTEST_SKIP() << "no display";
  start_classes();
  t_object *patcher = test_patcher();
  t_object *si = singleinspector_new(patcher);
  ASSERT_NE(si, nullptr);
  auto *w = (t_object *)object_attr_getobj(si, S("inspector_patcher"));
  ASSERT_NE(w, nullptr);
  t_object *view = nullptr;
  juce::Component *top = shown_window(w, &view);
  ASSERT_TRUE(top);
  auto *insp = (t_jinspector *)((t_singleinspector *)si)->inspector;
  ASSERT_NE(insp, nullptr);
  EXPECT_GT(jdataview_getnumrows(insp->dv), 0);
  expect_table_drawn(view, (t_object *)insp, top, "single_inspector.png");
  EXPECT_EQ(singleinspector_new(patcher), si);
  object_free(patcher);
  run_loop(100);
}

/* The window that follows the selection: a box handed to the controller
   fills its inspector, and the rows are drawn there. */
/* a patcher holding one box of a test class at 20 20 40 20 */
void patcher_with_box(t_object **patcher, t_object **box) {
  start_classes();
  *patcher = test_patcher();
  testbox_class("inspdisptb", 0, true);
  *box = newobject_sprintf(*patcher, "@zekclass inspdisptb @patching_rect 20 20 40 20");
  ASSERT_NE(*box, nullptr);
}

/* the controller's window once shown, with its inspector */
void controller_window(t_inspectorcontroller **ic, t_object **view, juce::Component **top, t_jinspector **insp) {
  *ic = (t_inspectorcontroller *)inspectorcontroller_instance();
  ASSERT_NE(*ic, nullptr);
  ASSERT_NE((*ic)->window, nullptr);
  *top = shown_window((*ic)->window, view);
  ASSERT_TRUE(*top);
  *insp = (t_jinspector *)(*ic)->inspector;
  ASSERT_NE(*insp, nullptr);
}

TEST(InspectorDisplay, InspectorWindowShowsTheSelectedBoxesRows) {
  if (!display()) GTEST_SKIP() << "no display";
  t_object *patcher = nullptr, *box = nullptr;
  ASSERT_NO_FATAL_FAILURE(patcher_with_box(&patcher, &box));
  t_atom a;
  atom_setobj(&a, box);
  inspectorcontroller_setup(nullptr, 1, &a, 1, 0);
  t_inspectorcontroller *ic = nullptr;
  t_object *view = nullptr;
  juce::Component *top = nullptr;
  t_jinspector *insp = nullptr;
  ASSERT_NO_FATAL_FAILURE(controller_window(&ic, &view, &top, &insp));
  EXPECT_GT(jdataview_getnumrows(insp->dv), 0);
  expect_table_drawn(view, (t_object *)insp, top, "inspector_window.png");
  /* choosing a tab shows only that category's rows; "All" brings all back */
  ASSERT_NE(ic->tabbar, nullptr) << "no tab bar";
  auto shown = [&] {
    long n = 0;
    for (t_attreditor *r : *insp->boxrows) n += r->shown != 0;
    return n;
  };
  long all = shown();
  long ntabs = 0;
  t_atom *tabs = nullptr;
  object_attr_getvalueof(ic->tabbar, S("tabs"), &ntabs, &tabs);
  ASSERT_GE(ntabs, 2);
  t_atom one;
  atom_setlong(&one, 1);
  object_method_typed(ic->tabbar, S("int"), 1, &one, nullptr);
  run_loop(100);
  EXPECT_EQ(object_attr_getsym(ic->tabbar, S("activetabname")), atom_getsym(tabs + 1));
  EXPECT_LT(shown(), all);
  EXPECT_GT(shown(), 0);
  atom_setlong(&one, 0);
  object_method_typed(ic->tabbar, S("int"), 1, &one, nullptr);
  EXPECT_EQ(shown(), all);
  if (tabs) sysmem_freeptr(tabs);
  run_loop(200);
  expect_table_drawn(view, (t_object *)insp, top, "inspector_window_tabs.png");
  /* an empty selection empties it; the window's box goes with its component */
  inspectorcontroller_setup(nullptr, 0, nullptr, 0, 0);
  EXPECT_EQ(ic->inspector, nullptr) << "at once";
  run_loop(100);
  EXPECT_EQ(ic->inspector, nullptr);
  /* the controller forgets a window freed under it */
  object_free(ic->window);
  EXPECT_EQ(ic->window, nullptr);
  object_free(patcher);
  run_loop(100);
}

/* A box selected in a patcher's own window, then the view's "inspector"
   (the menu command): the inspector window comes up over that box. */
TEST(InspectorDisplay, SelectionInAPatcherWindowFillsTheInspector) {
  if (!display()) GTEST_SKIP() << "no display";
  t_object *patcher = nullptr, *box = nullptr;
  ASSERT_NO_FATAL_FAILURE(patcher_with_box(&patcher, &box));
  object_method(patcher, S("vis"));
  t_object *pview = nullptr;
  ASSERT_TRUE(shown_window(patcher, &pview));
  t_atom a;
  atom_setobj(&a, box);
  object_attr_setvalueof(pview, S("selectedboxes"), 1, &a);
  object_method(pview, S("inspector"));
  t_inspectorcontroller *ic = nullptr;
  t_object *view = nullptr;
  juce::Component *top = nullptr;
  t_jinspector *insp = nullptr;
  ASSERT_NO_FATAL_FAILURE(controller_window(&ic, &view, &top, &insp));
  ASSERT_EQ(objectlist_count(ic->objects), 1);
  EXPECT_EQ(objectlist_getfirst(ic->objects), box);
  EXPECT_EQ(ic->view, pview);
  expect_table_drawn(view, (t_object *)insp, top, "inspector_selection.png");
  /* a typed value is one step of the patcher's undo */
  t_object *r = nullptr;
  ASSERT_EQ(jinspector_lookupattr((t_object *)insp, S("patching_rect"), 1, &r), 0);
  t_atom v[4];
  atom_setfloat(v, 20), atom_setfloat(v + 1, 20), atom_setfloat(v + 2, 80), atom_setfloat(v + 3, 20);
  object_method(insp, S("value_beginchange"), S("value"), r);
  object_method(insp, S("value_setvalue"), S("value"), r, 4L, v);
  object_method(insp, S("value_endchange"), S("value"), r);
  t_rect br;
  jbox_get_patching_rect(box, &br);
  EXPECT_EQ(br.width, 80);
  jpatchercontroller_undo((t_jpatchercontroller *)jpatcher_get_controller(patcher));
  jbox_get_patching_rect(box, &br);
  EXPECT_EQ(br.width, 40);
  object_free(ic->window);
  object_free(patcher);
  run_loop(100);
}

}  // namespace
