/* The Watchpoints and MIDI Setup windows on screen under an X server:
   the number cells in the colours of their actions (read back from the
   window), and MIDI Setup's rows.  Each window is also saved as a picture
   in build/test-output for a person to look at. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/test_output_png.h"
#include "tests/builtins/midi/midi_fixture.h"
#include "tests/support/box_fixture.h"
#include "tests/support/patcher_fixture.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/jzekwindow_private.h"
#include "toolwindows/midisetup/jmidisetup_private.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_outlet.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/display.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
/* the view class, so that the tool patchers get their views */
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

/* what the server shows of a component, saved for a person to look at */
juce::Image shown(juce::Component *c, const char *name) {
  juce::Image img = zektest::screen_image_of(c);
  zektest::save_test_png(img, name);
  return img;
}

bool near(juce::Colour c, int r, int g, int b) { return zektest::colour_near(c, juce::Colour((juce::uint8)r, (juce::uint8)g, (juce::uint8)b), 3); }

bool display() { return g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); }

TEST(ToolWindows, WatchpointNumbersInTheColoursOfTheirActions) {
  if (!display()) GTEST_SKIP() << "no display";
  jzekwindow_setdisplay(true);
  t_object *patcher = test_patcher();
  wiretap_initclass();
  t_jbox *a = iobox(patcher, 10, 10, 40, 20, 1, 1, "a");
  std::vector<t_jbox *> sinks;
  std::vector<t_jpatchline *> lines;
  for (int i = 0; i < 4; i++) {
    sinks.push_back(iobox(patcher, 10 + 60 * i, 80, 40, 20, 1, 0));
    lines.push_back(cord(patcher, a, 0, sinks.back(), 0));
    object_method(lines.back(), S("addwiretap"), (void *)0, (void *)(t_ptr_int)i);
  }
  for (long n : {1, 2, 3, 4}) outlet_int(lines[0]->outlet, n);
  tapcontroller_show();
  auto *x = (t_tapcontroller *)tapcontroller_instance();
  ASSERT_TRUE(x && x->host);
  juce::Component *c = zek::toolwindow_component(*x->host);
  ASSERT_TRUE(c);
  ASSERT_TRUE(wait_for([&] { return c->isShowing(); }));
  auto *dvc = dynamic_cast<zek::DataViewComponent *>(c);
  ASSERT_TRUE(wait_for([&] { return dvc->table()->getNumRows() == 4; }));
  run_loop(300);
  juce::Image img = shown(c, "watchpoints.png");
  ASSERT_TRUE(img.isValid());
  t_tapviewer *v = tapviewer_instance();
  int number = (int)jdataview_colname2id(v->dv, S("number"));
  const int expect[4][3] = {{204, 219, 204}, {235, 161, 88}, {221, 70, 82}, {235, 161, 88}};
  for (int row = 0; row < 4; row++) {
    juce::Rectangle<int> cell = dvc->table()->getCellPosition(number, row, true);
    juce::Point<int> p = dvc->getLocalPoint(dvc->table(), cell.getTopLeft()) + juce::Point<int>(11 - 6, 11);
    EXPECT_TRUE(near(img.getPixelAt(p.x, p.y), expect[row][0], expect[row][1], expect[row][2]))
        << "row " << row << ": " << img.getPixelAt(p.x, p.y).toString();
  }
  object_free(tapcontroller_instance());
  object_free(patcher);
}

TEST(ToolWindows, MidiSetupShowsInputsThenOutputs) {
  if (!display()) GTEST_SKIP() << "no display";
  jzekwindow_setdisplay(true);
  miditest::start(2);
  midisetup_show();
  ASSERT_TRUE(midisetup_instance());
  t_jdataview *dv = midisetup_dataview();
  ASSERT_TRUE(dv);
  auto *dvc = dynamic_cast<zek::DataViewComponent *>((zek::DataViewComponentIface *)dv->d_components->front());
  ASSERT_TRUE(dvc);
  ASSERT_TRUE(wait_for([&] { return dvc->isShowing() && dvc->table()->getNumRows() == 4; }));
  run_loop(300);
  juce::Image img = shown(dvc, "midisetup.png");
  ASSERT_TRUE(img.isValid());
  /* an input row's stripe and an output row's, beside their text */
  int kind = (int)jdataview_colname2id(dv, S("kind"));
  juce::Rectangle<int> in = dvc->table()->getCellPosition(kind, 0, true);
  juce::Rectangle<int> out = dvc->table()->getCellPosition(kind, 2, true);
  juce::Point<int> pin = dvc->getLocalPoint(dvc->table(), in.getTopRight()) + juce::Point<int>(-4, 3);
  juce::Point<int> pout = dvc->getLocalPoint(dvc->table(), out.getTopRight()) + juce::Point<int>(-4, 3);
  EXPECT_TRUE(near(img.getPixelAt(pin.x, pin.y), 252, 252, 224)) << img.getPixelAt(pin.x, pin.y).toString();
  EXPECT_TRUE(near(img.getPixelAt(pout.x, pout.y), 238, 255, 255)) << img.getPixelAt(pout.x, pout.y).toString();
  object_free(midisetup_patcher());
  miditest::stop();
}

}  // namespace
