/* Boxes that hold a toolkit component, in real windows under an X server:
   a "jdatatest" box in a patcher window and a statevault's client window
   draw their rows in the box, also after the window is closed and opened
   again; the toolbar message re-reads the buttons' states.  The windows
   are saved as pictures in build/test-output for a person to look at. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/plugins/statevault_fixture.h"
#include "tests/support/table_pixels.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/jdataview_private.h"
#include "view/box/BoxComponent.h"
#include "view/window/PatcherFrameComponent.h"
#include "view/window/PatcherToolbarButton.h"
#include "view/window/PatcherToolbarComponent.h"
#include "view/window/ZekTopLevelWindow.h"
#include "view/window/jwind_record.h"
#include "view/patcherview_frame.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_jwind.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/message_loop.h"

namespace {

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using viewtest::S;
using zektest::run_loop;
using zektest::wait_for;

bool display() { return g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); }

void start_classes() {
  plugtest::prepare();
  jwind_initclass();
  /* as the console's start-up does in the program */
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
}

/* the view's document window once it shows, else null */
juce::Component *shown(t_object *view) {
  t_object *wind = nullptr;
  if (view) object_method(view, S("getwind"), &wind);
  t_jwind *w = wind ? zek::view::jwind_cast(wind) : nullptr;
  juce::Component *top = w ? w->window : nullptr;
  if (!top || !wait_for([&] { return top->isShowing(); })) return nullptr;
  run_loop(300);
  return top;
}

/* The box's component holds the table and it is drawn there: dark text on
   light rows.  Saves the window as name. */
void expect_rows_drawn(t_object *view, t_object *box, juce::Component *top, const char *name) {
  juce::Component *table = nullptr;
  object_method(view, S("getcontainedcomponent"), box, &table);
  ASSERT_NE(table, nullptr) << "the table is not in its box";
  juce::Component *holder = nullptr;
  object_method(view, S("boxcomponent"), box, &holder);
  EXPECT_EQ(table->getParentComponent(), holder) << "one parent: the box's component";
  EXPECT_TRUE(table->isShowing());
  EXPECT_GT(table->getWidth(), 100);
  EXPECT_GT(table->getHeight(), 60);
  zektest::TablePixels n = zektest::shoot_and_count(top, table, name);
  ASSERT_GT(n.total, 0);
  EXPECT_GT(n.dark, 100) << "no text drawn in the table";
  EXPECT_GT(n.light, n.total / 8) << "no light rows drawn";
}

}  // namespace

TEST(BoxMessagesShown, AJdatatestBoxDrawsItsRowsInAPatcherWindowOpenedTwice) {
  if (!display()) GTEST_SKIP() << "no display";
  start_classes();
  t_object *patcher = test_patcher();
  t_object *box = newobject_sprintf(patcher, "@zekclass jdatatest @patching_rect 10 10 400 160");
  ASSERT_TRUE(box);
  for (int round = 0; round < 2; round++) {
    t_object *view = viewtest::make_view_in(patcher, "jwind");
    ASSERT_TRUE(view);
    object_method(view, S("vis"));
    juce::Component *top = shown(view);
    ASSERT_TRUE(top) << "round " << round;
    expect_rows_drawn(view, box, top, round ? "jdatatest_reopened.png" : "jdatatest.png");
    /* the window goes with its view; the table goes with the box's component */
    object_free(view);
    run_loop(100);
  }
  object_free(patcher);
  run_loop(100);
}

TEST(BoxMessagesShown, AStatevaultClientWindowDrawsItsRowsAndOpensAgain) {
  if (!display()) GTEST_SKIP() << "no display";
  start_classes();
  svtest::client_class();
  t_object *patcher = test_patcher();
  svtest::client(patcher, "knob", 5);
  svtest::client(patcher, "fader", 7);
  auto *store = new svtest::Store(patcher, "statevault vault");
  ASSERT_TRUE(store->x);
  svtest::settle();
  for (int round = 0; round < 2; round++) {
    store->run("clientwindow");
    svtest::settle();
    auto *w = (t_object *)object_method(store->x, S("clientwindow_get"));
    ASSERT_TRUE(w);
    auto *viewer = (t_object *)object_method(w, S("getviewer"));
    ASSERT_TRUE(viewer);
    t_object *view = jpatcher_get_firstview(jbox_get_patcher(viewer));
    juce::Component *top = shown(view);
    ASSERT_TRUE(top);
    expect_rows_drawn(view, viewer, top, round ? "statevault_client_reopened.png" : "statevault_client.png");
    store->run("client_close");
    svtest::settle();
    run_loop(100);
  }
  store->run("storagewindow");
  svtest::settle();
  delete store; /* the store takes its open window with it */
  svtest::settle();
  object_free(patcher);
  run_loop(100);
}

TEST(BoxMessagesShown, TheToolbarMessageRereadsTheButtonsStates) {
  if (!display()) GTEST_SKIP() << "no display";
  jwind_initclass();
  jmenu_init();
  jcommand_new(S("bmtb_a"), S("bmtb_a"), S("bmtbnobody"), nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
               nullptr, nullptr, S("bmtb_a"), nullptr, nullptr, 0, nullptr);
  t_atom item;
  atom_setsym(&item, S("bmtb_a"));
  jtoolbar_new(S("bmtbbar"), 1, &item);
  t_object *patcher = test_patcher();
  object_attr_setsym(patcher, S("toolbarid"), S("bmtbbar"));
  object_attr_setchar(patcher, S("toolbarvisible"), 1);
  object_attr_setlong(patcher, S("toolbarheight"), 26);
  t_object *view = viewtest::make_view_in(patcher, "jwind");
  auto *frame = zek::view::frame_of((t_patcherview *)view);
  ASSERT_TRUE(frame && frame->getToolbar());
  auto *tb = frame->getToolbar();
  auto *button = dynamic_cast<zek::view::PatcherToolbarButton *>(tb->getItemComponent(0));
  ASSERT_TRUE(button);
  tb->setActive(true);
  EXPECT_FALSE(button->getToggleState());
  jmenu_command_setstate(S("bmtb_a"), 1);
  EXPECT_FALSE(button->getToggleState()) << "not re-read yet";
  object_method(view, S("invalidatetoolbar"));
  EXPECT_TRUE(button->getToggleState());
  jmenu_command_setstate(S("bmtb_a"), 0);
  object_method(view, S("invalidatetoolbar"));
  EXPECT_FALSE(button->getToggleState());
  object_free(patcher);
}
