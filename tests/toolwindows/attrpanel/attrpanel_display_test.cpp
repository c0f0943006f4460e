/* The inspector's windows on screen under an X server: a single
   inspector's window comes up with its rows, and a second request for the
   same patcher brings up the same window; the window that follows the
   selection fills from the boxes selected in a patcher's window.  Real
   input through xdotool: a click on a box, on a tab, a value typed into a
   cell and Ctrl+Z.  The windows are saved as pictures in build/test-output
   for a person to look at. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "graphics/desktop/jdesktop_internal.h"
#include "tests/support/box_fixture.h"
#ifdef ZEK_PLUGIN_DIR
#include "tests/plugins/plugin_fixture.h"
#endif
#include "tests/support/table_pixels.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/DataViewComponent.h"
#include "view/box/BoxComponent.h"
#include "view/window/ZekTopLevelWindow.h"
#include "view/window/jwind_record.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jwind.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/display.h"
#include "tests/support/spawn.h"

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

/* the table in the inspector box's component */
juce::Component *bc_table(t_object *view, t_object *insp) {
  juce::Component *holder = nullptr;
  object_method(view, S("boxcomponent"), insp, &holder);
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(holder);
  return bc ? bc->getContainedComponent() : nullptr;
}

/* The window shows the tab bar at its top, the table right below it, both
   across the window's width, and nothing else above or between them.  A
   box's component reaches 3 pixels past the box on every side (room for
   its handles); the box itself is what shows. */
void expect_tabs_then_table(t_object *view, t_object *tabbar, t_object *insp, juce::Component *top) {
  juce::Component *tabs = nullptr;
  object_method(view, S("boxcomponent"), tabbar, &tabs);
  juce::Component *table = bc_table(view, insp);
  ASSERT_TRUE(tabs && table);
  auto *doc = dynamic_cast<juce::DocumentWindow *>(top);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->getMenuBarComponent(), nullptr) << "no application menu bar in an inspector window";
  juce::Component *content = doc->getContentComponent();
  juce::Rectangle<int> c = top->getLocalArea(content, content->getLocalBounds());
  juce::Rectangle<int> t = top->getLocalArea(tabs, tabs->getLocalBounds()).reduced(3);
  juce::Rectangle<int> b = top->getLocalArea(table, table->getLocalBounds());
  EXPECT_EQ(t.getY(), c.getY()) << "the tab bar is the top of the window";
  EXPECT_EQ(b.getY(), t.getBottom()) << "the table starts where the tab bar ends";
  EXPECT_FALSE(t.intersects(b));
  EXPECT_EQ(t.getX(), c.getX());
  EXPECT_EQ(t.getWidth(), c.getWidth());
  EXPECT_EQ(b.getWidth(), c.getWidth());
}

long rows_shown(t_jinspector *insp) {
  long n = 0;
  for (t_attreditor *r : *insp->boxrows) n += r->shown != 0;
  return n;
}

std::vector<t_symbol *> tab_names(t_object *tabbar) {
  long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(tabbar, S("tabs"), &n, &av);
  std::vector<t_symbol *> out;
  for (long i = 0; i < n; i++) out.push_back(atom_getsym(av + i));
  if (av) sysmem_freeptr(av);
  return out;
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
  ASSERT_NE(((t_singleinspector *)si)->tabbar, nullptr);
  expect_tabs_then_table(view, ((t_singleinspector *)si)->tabbar, (t_object *)insp, top);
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

/* the box selected in a patcher's view, then the view's "inspector" (the
   menu command): the controller's window once it shows */
void inspect_selected(t_object *pview, t_object *box, t_inspectorcontroller **ic, t_object **view,
                      juce::Component **top, t_jinspector **insp) {
  t_atom a;
  atom_setobj(&a, box);
  object_attr_setvalueof(pview, S("selectedboxes"), 1, &a);
  object_method(pview, S("inspector"));
  controller_window(ic, view, top, insp);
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
  ASSERT_NE(ic->tabbar, nullptr) << "no tab bar";
  expect_tabs_then_table(view, ic->tabbar, (t_object *)insp, top);
  /* choosing a tab shows only that category's rows; "All" brings all back */
  long all = rows_shown(insp);
  std::vector<t_symbol *> tabs = tab_names(ic->tabbar);
  ASSERT_GE(tabs.size(), 2u);
  t_atom one;
  atom_setlong(&one, 1);
  object_method_typed(ic->tabbar, S("int"), 1, &one, nullptr);
  run_loop(100);
  EXPECT_EQ(object_attr_getsym(ic->tabbar, S("activetabname")), tabs[1]);
  EXPECT_LT(rows_shown(insp), all);
  EXPECT_GT(rows_shown(insp), 0);
  atom_setlong(&one, 0);
  object_method_typed(ic->tabbar, S("int"), 1, &one, nullptr);
  EXPECT_EQ(rows_shown(insp), all);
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
  t_inspectorcontroller *ic = nullptr;
  t_object *view = nullptr;
  juce::Component *top = nullptr;
  t_jinspector *insp = nullptr;
  ASSERT_NO_FATAL_FAILURE(inspect_selected(pview, box, &ic, &view, &top, &insp));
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

using zektest::click_steps;
using zektest::play;

std::string at(juce::Point<int> p) { return zektest::at(p).toStdString(); }

juce::Point<int> centre_of(t_object *view, t_object *box) {
  juce::Component *c = nullptr;
  object_method(view, S("boxcomponent"), box, &c);
  return c ? c->getScreenBounds().getCentre() : juce::Point<int>();
}

t_object *first_inspected(t_inspectorcontroller *ic) { return ic->objects ? objectlist_getfirst(ic->objects) : nullptr; }

/* Played with the mouse and keyboard.  A click on a box in a patcher's
   window plays the box (this edition selects no box by a click); the
   selection is set as the view's own, and the press and release of a
   real click on a toggle there are the view's drag that the inspector
   waits for: only at its end does the window follow the new selection.
   Then a click on the last tab shows only its rows, a value typed into the
   "Patching Rectangle" cell changes the box as one step of the patcher's
   undo, and Ctrl+Z in the inspector window does nothing: the window
   forwards undo only to a view that enables it, and a patcher view has no
   undo command. */
TEST(InspectorDisplay, MouseAndKeysFollowFilterAndEdit) {
  if (!display()) GTEST_SKIP() << "no display";
  if (!zektest::have("xdotool")) GTEST_SKIP() << "no xdotool";
  t_object *patcher = nullptr, *box = nullptr;
  ASSERT_NO_FATAL_FAILURE(patcher_with_box(&patcher, &box));
  t_object *toggle = newobject_sprintf(patcher, "@zekclass toggle @patching_rect 120 20 24 24");
  ASSERT_NE(toggle, nullptr);
  ASSERT_EQ(object_classname(toggle), S("toggle")) << "the toggle bundle is not on the search path";
  object_method(patcher, S("vis"));
  t_object *pview = nullptr;
  juce::Component *ptop = shown_window(patcher, &pview);
  ASSERT_TRUE(ptop);
  zek::windowGrabFocus(ptop);
  ASSERT_TRUE(wait_for([&] { return ptop->getPeer() && ptop->getPeer()->isFocused(); }));
  t_inspectorcontroller *ic = nullptr;
  t_object *view = nullptr;
  juce::Component *top = nullptr;
  t_jinspector *insp = nullptr;
  ASSERT_NO_FATAL_FAILURE(inspect_selected(pview, toggle, &ic, &view, &top, &insp));
  EXPECT_EQ(first_inspected(ic), toggle);
  EXPECT_EQ(ic->view, pview);
  /* the inspector window beside the patcher's, never over the boxes clicked there */
  juce::Point<int> tp = centre_of(pview, toggle);
  if (top->getScreenBounds().expanded(40).contains(tp)) top->setTopLeftPosition(ptop->getScreenBounds().getRight() + 10, 60);
  ASSERT_TRUE(wait_for([&] { return !top->getScreenBounds().expanded(40).contains(tp); }));
  /* the patcher's window active again before its box is clicked: on a
     loaded machine a click that also activates the window can lose its
     release (the toolkit's, not the inspector's, to mend) */
  zek::windowGrabFocus(ptop);
  ASSERT_TRUE(wait_for([&] { return ptop->getPeer() && ptop->getPeer()->isFocused(); }));
  run_loop(300);

  /* the other box selected: nothing yet, the view's drag has not ended */
  t_atom a;
  atom_setobj(&a, box);
  object_attr_setvalueof(pview, S("selectedboxes"), 1, &a);
  run_loop(200);
  EXPECT_EQ(first_inspected(ic), toggle);
  long before = object_attr_getlong(toggle, S("state"));
  ASSERT_TRUE(play(click_steps(centre_of(pview, toggle)), [&] { return first_inspected(ic) == box && ic->inspector; }))
      << "the inspector did not follow the selection at the end of a click at " << at(tp) << "; inspector window at "
      << top->getScreenBounds().toString() << ", dragging " << (int)ic->dragging << ", following the view "
      << (ic->view == pview) << ", toggle " << before << " -> " << object_attr_getlong(toggle, S("state"));
  EXPECT_NE(object_attr_getlong(toggle, S("state")), before) << "the click played the toggle";
  insp = (t_jinspector *)ic->inspector;
  ASSERT_NE(ic->tabbar, nullptr);
  run_loop(300);

  /* the last tab, clicked: only its category's rows */
  long all = rows_shown(insp);
  std::vector<t_symbol *> tabs = tab_names(ic->tabbar);
  ASSERT_GE(tabs.size(), 2u);
  t_symbol *last = tabs.back();
  juce::Component *tabc = nullptr;
  object_method(view, S("boxcomponent"), ic->tabbar, &tabc);
  ASSERT_NE(tabc, nullptr);
  juce::Rectangle<int> tr = tabc->getScreenBounds();
  ASSERT_TRUE(play(click_steps({tr.getRight() - 8, tr.getCentreY()}),
                   [&] { return object_attr_getsym(ic->tabbar, S("activetabname")) == last; }))
      << "a click on the last tab did not choose it";
  EXPECT_LT(rows_shown(insp), all);
  EXPECT_GT(rows_shown(insp), 0);
  ASSERT_TRUE(play(click_steps({tr.getX() + 8, tr.getCentreY()}), [&] { return rows_shown(insp) == all; }))
      << "All shows every row";

  /* a value typed into its cell */
  t_object *row = nullptr;
  ASSERT_EQ(jinspector_lookupattr((t_object *)insp, S("patching_rect"), 1, &row), 0);
  auto *comp = dynamic_cast<zek::DataViewComponent *>(bc_table(view, (t_object *)insp));
  ASSERT_NE(comp, nullptr);
  int rowindex = (int)jdataview_row2id(insp->dv, row);
  juce::Component *cell = comp->getCellComponent(rowindex, (int)jdataview_colname2id(insp->dv, S("value")));
  ASSERT_NE(cell, nullptr) << "no value cell for the patching rectangle";
  juce::Point<int> cp = cell->getScreenBounds().getCentre();
  auto width = [&] {
    t_rect r;
    jbox_get_patching_rect(box, &r);
    return r.width;
  };
  ASSERT_EQ(width(), 40);
  ASSERT_TRUE(play({"mousemove " + at(cp), "sleep 150", "click --repeat 2 --delay 80 1", "sleep 400", "key ctrl+a",
                    "sleep 100", "type '20 20 90 20'", "sleep 100", "key Return"},
                   [&] { return width() == 90; }))
      << "the typed value did not reach the box";
  expect_table_drawn(view, (t_object *)insp, top, "inspector_typed.png");

  /* Ctrl+Z in the inspector window: its undo is disabled, nothing changes */
  EXPECT_FALSE(object_commandenabled((t_object *)ic, S("undo")));
  EXPECT_EQ(zektest::XdoScript({"mousemove " + at(cp), "sleep 150", "key ctrl+z", "sleep 300"}).join(), 0);
  run_loop(500);
  EXPECT_EQ(width(), 90);
  /* the edit is one step of the patcher's undo */
  jpatchercontroller_undo((t_jpatchercontroller *)jpatcher_get_controller(patcher));
  EXPECT_EQ(width(), 40);
  object_free(ic->window);
  object_free(patcher);
  run_loop(100);
}

}  // namespace
