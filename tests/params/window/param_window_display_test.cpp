/* The Parameters window on screen under an X server: it opens with a row
   per parameter, an edit through the data view reaches the record, and a
   window opened again after a close takes the rectangle the last one had.
   The window is saved as a picture in build/test-output. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "params/window/param_window.h"
#include "tests/support/hub_fixture.h"
#include "tests/support/test_output_png.h"
#include "tests/view/view_fixture.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/jdataview_private.h"
#include "toolwindows/jzekwindow_private.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

#include "tests/support/message_loop.h"

namespace {

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

using zektest::run_loop;
using zektest::wait_for;

bool display() { return g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); }

class ParamWindowShown : public HubTest {};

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

  t_atom v;
  atom_setsym(&v, gensym("Percent"));
  jdataview_setcellvalue(dv, gensym("parameter_unitstyle"), rec(a), 1, &v);
  EXPECT_EQ(rec(a)->parameter_unitstyle, 5);

  juce::Component *top = dvc->getTopLevelComponent();
  ASSERT_TRUE(top);
  run_loop(200);
  zektest::save_test_png(top->createComponentSnapshot(top->getLocalBounds(), true, 1.0f), "parameters.png");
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
