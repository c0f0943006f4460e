/* The Parameters window on screen under an X server: it opens with a row
   per parameter, a choice from a cell's menu, made with the pointer and
   keys, reaches the record, and a window opened again after a close takes
   the rectangle the last one had; the rows' text on the screen is whole at
   their height.  The window is saved as a picture in build/test-output. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "params/window/param_window.h"
#include "tests/support/hub_fixture.h"
#include "tests/support/test_output_png.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/cells/CellComponents.h"
#include "toolwindows/jdataview_private.h"
#include "toolwindows/jzekwindow_private.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/display.h"
#include "tests/support/message_loop.h"

namespace {

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

bool display() { return g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); }

class ParamWindowShown : public HubTest {};

/* the rows holding the dark pixels of a picture, as [top, bottom) */
std::pair<int, int> ink_rows(const juce::Image &im) {
  int top = -1, bottom = -1;
  for (int y = 0; y < im.getHeight(); y++)
    for (int x = 0; x < im.getWidth(); x++) {
      juce::Colour c = im.getPixelAt(x, y);
      if (c.getAlpha() > 128 && c.getPerceivedBrightness() < 0.5f) {
        if (top < 0) top = y;
        bottom = y + 1;
        break;
      }
    }
  return {top, bottom};
}

/* the label cell of row 0 showing text, or null */
zek::LabelCustomComponent *label_showing(zek::DataViewComponent *dvc, const char *text) {
  juce::Component *row = dvc->table()->getComponentForRowNumber(0);
  for (int i = 0; row && i < row->getNumChildComponents(); i++)
    if (auto *l = dynamic_cast<zek::LabelCustomComponent *>(row->getChildComponent(i)))
      if (l->label().getText() == text) return l;
  return nullptr;
}

TEST_F(ParamWindowShown, OpensEditsAndKeepsItsRectangle) {
  if (!display()) GTEST_SKIP() << "no display";
  jzekwindow_setdisplay(true);
  ParamBox *a = param("freq");
  param("gain", 1);
  gather();
  swap();
  object_method(hub(), gensym("show_window"));
  t_object *w = h()->window;
  ASSERT_NE(w, nullptr);
  t_jdataview *dv = param_hub_window_dataview(w);
  ASSERT_TRUE(dv && dv->d_components && !dv->d_components->empty());
  auto *dvc = dynamic_cast<zek::DataViewComponent *>((zek::DataViewComponentIface *)dv->d_components->front());
  ASSERT_TRUE(dvc);
  ASSERT_TRUE(wait_for([&] { return dvc->isShowing() && dvc->table()->getNumRows() == 2; }));

  /* the unit style chosen from its cell's menu with the pointer and keys
     through the X server: the sixth item */
  ASSERT_TRUE(wait_for([&] { return label_showing(dvc, "freq") != nullptr; }));
  run_loop(200);
  {
    int column = (int)jdataview_colname2id(dv, gensym("parameter_unitstyle"));
    juce::Rectangle<int> at = dvc->table()->getCellPosition(column, 0, true);
    ASSERT_FALSE(at.isEmpty());
    zektest::MenuKeys keys("Down Down Down Down Down Down Return");
    ASSERT_TRUE(zektest::click_at(dvc->table()->localPointToGlobal(at.getCentre())));
    EXPECT_TRUE(wait_for([&] { return rec(a)->parameter_unitstyle == 5; }, 15000))
        << (keys.typed() ? "the keys were typed" : "no menu came");
  }

  /* the name's text, as the server shows it, is whole at the row height:
     as tall as the same word drawn with room to spare ("freq" once lost
     the tail of its q) */
  run_loop(200);
  zek::LabelCustomComponent *cell = label_showing(dvc, "freq");
  ASSERT_TRUE(cell);
  juce::Label &label = cell->label();
  std::pair<int, int> shown = ink_rows(zektest::screen_image_of(&label));
  juce::Image roomy(juce::Image::ARGB, 100, 60, true);
  {
    juce::Graphics g(roomy);
    g.setColour(juce::Colours::black);
    g.setFont(label.getFont());
    g.drawText("freq", 0, 0, 100, 60, juce::Justification::centredLeft, false);
  }
  std::pair<int, int> whole = ink_rows(roomy);
  ASSERT_GE(shown.first, 0);
  EXPECT_GE(shown.second - shown.first, whole.second - whole.first) << "descenders cut";
  EXPECT_LT(shown.second, label.getHeight()) << "the text stands on the label's floor";

  juce::Component *top = dvc->getTopLevelComponent();
  ASSERT_TRUE(top);
  run_loop(200);
  zektest::save_test_png(zektest::screen_image_of(top), "parameters.png");
  top->setBounds(150, 120, 700, 300);
  run_loop(200);
  object_free(param_hub_window_patcher(w));
  EXPECT_EQ(h()->window, nullptr);
  double kept[4];
  param_hub_window_keptrect(kept);
  EXPECT_NEAR(kept[2], 700, 2);
  object_method(hub(), gensym("show_window"));
  ASSERT_NE(h()->window, nullptr);
  param_hub_window_keptrect(kept);
  EXPECT_NEAR(kept[2], 700, 2) << "the new window starts from the kept rectangle";
  object_free(param_hub_window_patcher(h()->window));
}

}  // namespace
