/* The inspector window's controller with a scripted view, without a
   display: the selection cases with drags and transactions, the first
   window rectangle, one undoable step per typed value with undo, copy
   and paste through the clipboard, and single inspectors. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "platform/x11_clipboard.h"
#include "tests/support/box_fixture.h"
#include "tests/support/console_capture.h"
#include "tests/support/menu_fixture.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "toolwindows/jdataview_private.h"
#include "zek/zek.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"

extern "C" void clipboard_initclass(void);

namespace {

t_symbol *S(const char *s) { return gensym(s); }

/* the toolkit, for the one test whose table needs a component to hold a
   selected row (no display: the component is never shown) */
struct Juce : ::testing::Environment {
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
  void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
  void TearDown() override { gui.reset(); }
};
const auto *g_env = ::testing::AddGlobalTestEnvironment(new Juce);

/* a view whose selection the test sets */
struct FakeView {
  t_object ob;
  std::vector<t_object *> *sel;
};

t_zek_err fv_getsel(FakeView *x, void *, long *ac, t_atom **av) {
  long n = (long)x->sel->size();
  *av = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * (n ? n : 1));
  for (long i = 0; i < n; i++) atom_setobj(*av + i, (*x->sel)[(size_t)i]);
  *ac = n;
  return 0;
}

t_class *fv_class() {
  static t_class *c = [] {
    t_class *k = class_new("inspfakeview", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
    class_addattr(k, attr_offset_new("selectedboxes", S("object"), 0, (method)fv_getsel, nullptr, 0));
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    patcher = test_patcher();
    jinspector_initclass();
    testbox_class("insptb", 0, true);
    for (int i = 0; i < 3; i++) boxes.push_back(newobject_sprintf(patcher, "@zekclass insptb @value %d", i + 1));
    view = (FakeView *)object_alloc(fv_class());
    view->sel = new std::vector<t_object *>;
    object_register(S("nobox"), symbol_unique(), view);
    ic = (t_inspectorcontroller *)inspectorcontroller_instance();
  }
  void TearDown() override {
    inspectorcontroller_setup(nullptr, 0, nullptr, 0, 0);
    delete view->sel;
    object_free(view);
    object_free(patcher);
  }
  void select(std::vector<t_object *> b) {
    *view->sel = b;
    object_notify(view, S("attr_modified"), object_attr_get(view, S("selectedboxes")));
  }
  void setup(std::vector<t_object *> b) {
    std::vector<t_atom> a(b.size());
    for (size_t i = 0; i < b.size(); i++) atom_setobj(&a[i], b[i]);
    inspectorcontroller_setup((t_object *)view, (long)a.size(), a.data(), 0, 0);
  }
  t_object *patcher = nullptr;
  std::vector<t_object *> boxes;
  FakeView *view = nullptr;
  t_inspectorcontroller *ic = nullptr;
};

TEST_F(Controller, SameBoxesOnlyShowOtherOrderRebuildsCountZeroEmpties) {
  setup({boxes[0], boxes[1]});
  ASSERT_NE(ic->inspector, nullptr);
  ASSERT_NE(ic->window, nullptr);
  t_rect r;
  jpatcher_get_rect(ic->window, &r);
  if (r.width != 0) {
    EXPECT_EQ(r.width, 500);
    EXPECT_EQ(r.height, 400);
  }
  EXPECT_STREQ(jpatcher_get_title(ic->window)->s_name, "insptb inspector");
  t_object *first = ic->inspector;
  setup({boxes[0], boxes[1]});
  EXPECT_EQ(ic->inspector, first);
  setup({boxes[1], boxes[0]});
  EXPECT_NE(ic->inspector, nullptr);
  EXPECT_NE(objectlist_getfirst(((t_jinspector *)ic->inspector)->inspectees), boxes[0]);
  inspectorcontroller_setup((t_object *)view, 0, nullptr, 0, 0);
  EXPECT_EQ(ic->inspector, nullptr);
  EXPECT_STREQ(jpatcher_get_title(ic->window)->s_name, "inspector");
}

TEST_F(Controller, SelectionWaitsForEndOfDragAndTransaction) {
  setup({boxes[0]});
  ic->dragging = ic->intransaction = 1;  // as a newly followed view
  select({boxes[1]});
  EXPECT_EQ(objectlist_getfirst(ic->objects), boxes[0]);
  object_notify(view, S("begintransaction"), nullptr);
  object_notify(view, S("enddrag"), nullptr);  // reads the selection once
  EXPECT_EQ(objectlist_getfirst(ic->objects), boxes[1]);
  select({boxes[2]});  // still in a transaction
  EXPECT_EQ(objectlist_getfirst(ic->objects), boxes[1]);
  object_notify(view, S("endtransaction"), nullptr);
  EXPECT_EQ(objectlist_getfirst(ic->objects), boxes[2]);
  select({boxes[0], boxes[2]});
  EXPECT_EQ(objectlist_count(ic->objects), 2);
  select({});
  EXPECT_EQ(ic->inspector, nullptr);
}

TEST_F(Controller, TypedValueIsOneUndoStep) {
  setup({boxes[0]});
  auto *insp = (t_jinspector *)ic->inspector;
  ASSERT_NE(insp, nullptr);
  EXPECT_EQ(insp->boxtarget, 1);
  t_object *row = nullptr;
  ASSERT_EQ(jinspector_lookupattr(ic->inspector, S("value"), 1, &row), 0);
  t_atom v;
  atom_setlong(&v, 77);
  object_method(ic->inspector, S("value_beginchange"), S("value"), row);
  object_method(ic->inspector, S("value_setvalue"), S("value"), row, 1L, &v);
  atom_setlong(&v, 78);
  object_method(ic->inspector, S("value_setvalue"), S("value"), row, 1L, &v);
  object_method(ic->inspector, S("value_endchange"), S("value"), row);
  EXPECT_EQ(((t_testbox *)boxes[0])->value, 78);
  auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
  ASSERT_NE(pc, nullptr);
  jpatchercontroller_undo(pc);
  EXPECT_EQ(((t_testbox *)boxes[0])->value, 1);
}

TEST_F(Controller, FreedInspecteeDuringAnEditClosesItsTransaction) {
  setup({boxes[0]});
  t_object *row = nullptr;
  jinspector_lookupattr(ic->inspector, S("value"), 1, &row);
  object_method(ic->inspector, S("value_beginchange"), S("value"), row);
  EXPECT_EQ(jinspector_editing(ic->inspector), 1);
  jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)boxes[0]);
  boxes.erase(boxes.begin());
  EXPECT_TRUE(ic->inspector == nullptr || jinspector_editing(ic->inspector) == 0);
}

TEST_F(Controller, SingleInspectorIsOnePerObjectAndClosesWithIt) {
  t_object *p2 = test_patcher();
  t_object *si = singleinspector_new(p2);
  ASSERT_NE(si, nullptr);
  EXPECT_EQ(singleinspector_new(p2), si);
  EXPECT_EQ(singleinspector_find(p2), si);
  auto *w = (t_object *)object_attr_getobj(si, S("inspector_patcher"));
  EXPECT_NE(w, nullptr);
  object_free(p2);
  EXPECT_EQ(singleinspector_find(p2), nullptr);
  /* the rectangle is kept under the freed object's serial, not its address */
  t_object *p3 = test_patcher();
  t_rect r;
  EXPECT_EQ(singleinspector_getclientrect(p3, &r), 0);
  object_free(p3);
}

struct ClipText {
  t_object *c = (t_object *)object_new_typed(S("nobox"), S("clipboard"), 0, nullptr);
  ~ClipText() { object_free(c); }
  void set(const std::string &text) {
    object_method(c, S("setdata"), (void *)(t_ptr_int)text.size(), (void *)(t_ptr_int)1, text.data());
  }
  std::string get() {
    t_handle h = sysmem_newhandle(0);
    std::string out = object_method(c, S("getdata"), h, (void *)(t_ptr_int)1) == nullptr ? *h : "<none>";
    sysmem_freehandle(h);
    return out;
  }
};

/* The window's menu commands, enabled by the selected row: without one
   only the commands of the whole window; with the "value" row of one box
   revert, freeze and copy; unfreeze once frozen; removing only an
   instance attribute.  Undo and redo follow what the followed view
   enables: this view has no undo command, so they are disabled, and the
   inspector's edit is undone on the patcher's own controller. */
TEST_F(Controller, MenuCommandsEnableByTheSelectedRow) {
  setup({boxes[0]});
  auto *insp = (t_jinspector *)ic->inspector;
  ASSERT_NE(insp, nullptr);
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  jdataview_patchervis(insp->dv, nullptr);
  ASSERT_FALSE(insp->dv->d_components->empty());
  /* the test owns the component, as a window would */
  std::unique_ptr<juce::Component> comp(dynamic_cast<juce::Component *>(insp->dv->d_components->front()));
  ASSERT_TRUE(comp);
  auto enabled = [&](const char *cmd) { return object_commandenabled((t_object *)ic, S(cmd)) != 0; };
  auto command = [&](const char *cmd) {
    t_atom rv;
    atom_setlong(&rv, 0);
    object_handlecommand((t_object *)ic, S(cmd), 0, nullptr, &rv);
    return atom_getlong(&rv);
  };
  auto select_row = [&](const char *name) {
    t_object *r = nullptr;
    if (jinspector_lookupattr(ic->inspector, S(name), 1, &r) == 0 && r)
      jdataview_selectcellinview(insp->dv, nullptr, S("value"), r);
    return r;
  };
  struct Case {
    const char *cmd;
    bool without, with;
  };
  const Case cases[] = {{"addattr", true, true},   {"attr_reveal", true, true}, {"showattrs", true, true},
                        {"revert", false, true},   {"freeze", false, true},     {"unfreeze", false, false},
                        {"removeattr", false, false}, {"copy", false, true},    {"cut", false, false},
                        {"undo", false, false},    {"redo", false, false}};
  for (const Case &c : cases) EXPECT_EQ(enabled(c.cmd), c.without) << c.cmd << " without a selected row";
  t_object *row = select_row("value");
  ASSERT_NE(row, nullptr);
  t_object *sel = nullptr;
  ASSERT_EQ(jinspector_getselected(ic->inspector, &sel), 0);
  ASSERT_EQ(sel, row);
  for (const Case &c : cases) EXPECT_EQ(enabled(c.cmd), c.with) << c.cmd << " with the value row";

  command("freeze");
  auto frozen = [&] { return objectlist_attr_anyfrozen(((t_attreditor *)row)->objects, S("value")) != 0; };
  EXPECT_TRUE(frozen());
  EXPECT_TRUE(enabled("unfreeze"));
  command("unfreeze");
  EXPECT_FALSE(frozen());
  EXPECT_FALSE(enabled("unfreeze"));

  /* an instance attribute, added by the command, is the one row removeattr takes */
  EXPECT_EQ(command("addattr"), 1);
  ASSERT_NE(select_row("untitled_attr_1"), nullptr);
  EXPECT_TRUE(enabled("removeattr"));
  EXPECT_EQ(command("removeattr"), 1);
  t_object *gone = nullptr;
  EXPECT_NE(jinspector_lookupattr(ic->inspector, S("untitled_attr_1"), 1, &gone), 0);

  /* undo from the window: nothing to forward to, and no view at all is -1 */
  t_atom rv;
  EXPECT_EQ(object_handlecommand((t_object *)ic, S("undo"), 0, nullptr, &rv), 0);
  ic->view = nullptr;
  EXPECT_EQ(object_handlecommand((t_object *)ic, S("undo"), 0, nullptr, &rv), -1);
  EXPECT_FALSE(enabled("undo"));
  jdataview_patcherinvis(insp->dv, nullptr);
  comp.reset();
}

TEST_F(Controller, CopyGivesAttributesJsonAndPasteIsOneStep) {
  clipboard_initclass();
  zek::platform::sysclip_use_inprocess();
  setup({boxes[2]});
  t_object *row = nullptr;
  ASSERT_EQ(jinspector_lookupattr(ic->inspector, S("value"), 1, &row), 0);
  inspector_copyattr((t_attreditor *)row);
  ClipText clip;
  std::string json = clip.get();
  EXPECT_NE(json.find("\"attributes\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"value\""), std::string::npos) << json;
  EXPECT_NE(json.find("3"), std::string::npos) << json;

  setup({boxes[0]});
  jinspector_lookupattr(ic->inspector, S("value"), 1, &row);
  inspector_pasteattr((t_jinspector *)ic->inspector, (t_attreditor *)row);
  EXPECT_EQ(((t_testbox *)boxes[0])->value, 3);
  jpatchercontroller_undo((t_jpatchercontroller *)jpatcher_get_controller(patcher));
  EXPECT_EQ(((t_testbox *)boxes[0])->value, 1);

  /* untrusted text: wrong types, NaN, huge arrays and broken JSON set nothing */
  std::string huge = "{\"attributes\":{\"value\":[";
  for (int i = 0; i < 5000; i++) huge += i ? ",1" : "1";
  huge += "]}}";
  const std::string bad[] = {"{\"attributes\":{\"value\":{\"x\":1}}}", "{\"attributes\":{\"value\":[NaN]}}",
                             "{\"attributes\":{\"value\":[]}}", "{\"attributes\":7}", "{\"attributes\":{\"value\":[1",
                             "{\"attributes\":{\"other\":[5]}}", huge};
  for (const std::string &text : bad) {
    ConsoleCapture cap;
    clip.set(text);
    inspector_pasteattr((t_jinspector *)ic->inspector, (t_attreditor *)row);
    EXPECT_EQ(((t_testbox *)boxes[0])->value, 1) << text;
    EXPECT_LE(cap.lines().size(), 2u) << text;
  }
  EXPECT_EQ(jinspector_editing(ic->inspector), 0);
}

/* a stand-in "tab" class: the bundle is not loaded in this program */
TEST_F(Controller, TabBarHoldsAtMost64CategoriesInByteOrder) {
  testbox_class("tab", 0, true);
  t_object *o = boxes[0];
  for (int i = 0; i < 70; i++) {
    char name[32], cat[32];
    snprintf(name, sizeof name, "extra%d", i);
    snprintf(cat, sizeof cat, "%s%02d", i % 2 ? "b" : "B", i);
    t_object *attr = attribute_new(name, S("long"), 0, nullptr, nullptr);
    ASSERT_EQ(object_addattr(o, attr), 0);
    object_attr_addattr_parse(o, name, "category", S("symbol"), 0, cat);
  }
  setup({o});
  ASSERT_NE(ic->inspector, nullptr);
  auto *insp = (t_jinspector *)ic->inspector;
  ASSERT_NE(ic->tabbar, nullptr);
  ASSERT_NE(insp->catindex, nullptr);
  EXPECT_EQ(insp->catindex->size(), 63u);  // "All" is the 64th
  for (size_t i = 1; i < insp->catindex->size(); i++)
    EXPECT_LT(strcmp((*insp->catindex)[i - 1].first->s_name, (*insp->catindex)[i].first->s_name), 0);  // "B.." before "b.."
  for (int i = 0; i < 70; i++) {
    char name[32];
    snprintf(name, sizeof name, "extra%d", i);
    object_deleteattr(o, S(name));
  }
}

/* The active window changing: the followed view's own window keeps what
   is shown; a window owned by something that is not a patcher view
   empties the inspector and stops following. */
TEST_F(Controller, ActiveWindowOfTheFollowedViewKeepsItAnotherEmptiesIt) {
  auto *z = (t_object *)gensym("zek")->s_thing;
  if (!z || ic->globalobject != z) GTEST_SKIP() << "no zek object to hear the active window from";
  setup({boxes[0]});
  ASSERT_NE(ic->inspector, nullptr);
  /* windows that answer their owner as "getassoc" does: the method's result */
  Receiver *own = receiver_new();
  own->assoc = (t_object *)view;
  object_attr_setobj(z, S("activewindow"), (t_object *)own);
  EXPECT_EQ(ic->view, (t_object *)view);
  EXPECT_NE(ic->inspector, nullptr);
  ASSERT_NE(ic->objects, nullptr);
  EXPECT_EQ(objectlist_getfirst(ic->objects), boxes[0]);
  Receiver *other = receiver_new();
  other->assoc = patcher;
  object_attr_setobj(z, S("activewindow"), (t_object *)other);
  EXPECT_EQ(ic->view, nullptr);
  EXPECT_EQ(ic->inspector, nullptr);
  object_attr_setobj(z, S("activewindow"), nullptr);
  receiver_free(own);
  receiver_free(other);
}

TEST_F(Controller, PreferencesOpenASingleInspectorOnTheZekObject) {
  auto *z = (t_object *)gensym("zek")->s_thing;
  if (!z) GTEST_SKIP() << "no zek object in this program";
  preferences_openwindow();
  t_object *si = singleinspector_find(z);
  ASSERT_NE(si, nullptr);
  auto *w = (t_object *)object_attr_getobj(si, S("inspector_patcher"));
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(jpatcher_get_title(w)->s_name, "Preferences");
  preferences_openwindow();
  EXPECT_EQ(singleinspector_find(z), si);
  object_free(w);  // closing the window frees its single inspector
  EXPECT_EQ(singleinspector_find(z), nullptr);
}

}  // namespace
