/* A single inspector's window on screen under an X server: the window
   comes up, its inspector holds rows, and a second request for the same
   patcher brings up the same window.  The window is saved as a picture in
   build/test-output for a person to look at. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/view/view_fixture.h"
#include "toolwindows/inspector/inspector_private.h"
#include "toolwindows/ConsoleWindow.h"
#include "view/ZekTopLevelWindow.h"
#include "view/jwind_record.h"
#include "zek/zek_jwind.h"

/* after the toolkit: the X headers define None */
#include "tests/support/wm_atoms.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

zektest::WindowManagerAtoms *g_atoms =
    (zektest::WindowManagerAtoms *)::testing::AddGlobalTestEnvironment(new zektest::WindowManagerAtoms);
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

void run_loop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

template <typename F>
bool wait_for(F done, int ms = 8000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    run_loop(20);
  }
  return done();
}

bool display() { return g_atoms->dpy && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(); }

TEST(InspectorDisplay, SingleInspectorWindowComesUpWithItsRows) {
  if (!display()) GTEST_SKIP() << "no display";
  jwind_initclass();
  jinspector_initclass();
  /* as the console's start-up does in the program */
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  t_object *patcher = test_patcher();
  t_object *si = singleinspector_new(patcher);
  ASSERT_NE(si, nullptr);
  auto *w = (t_object *)object_attr_getobj(si, S("inspector_patcher"));
  ASSERT_NE(w, nullptr);
  t_object *view = nullptr, *wind = nullptr;
  ASSERT_TRUE(wait_for([&] {
    view = jpatcher_get_firstview(w);
    wind = view ? ((t_patcherview *)view)->window : nullptr;
    return wind && zek::view::jwind_cast(wind);
  }));
  juce::Component *top = ((t_jwind *)wind)->window;
  ASSERT_TRUE(top);
  ASSERT_TRUE(wait_for([&] { return top->isShowing(); }));
  run_loop(300);
  juce::Image img = top->createComponentSnapshot(top->getLocalBounds(), true, 1.0f);
  juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("build/test-output");
  out.createDirectory();
  juce::FileOutputStream s(out.getChildFile("single_inspector.png"));
  s.setPosition(0);
  s.truncate();
  juce::PNGImageFormat().writeImageToStream(img, s);
  auto *insp = (t_jinspector *)((t_singleinspector *)si)->inspector;
  ASSERT_NE(insp, nullptr);
  EXPECT_GT(jdataview_getnumrows(insp->dv), 0);
  t_rect br;
  jbox_get_patching_rect((t_object *)insp, &br);
  EXPECT_EQ(singleinspector_new(patcher), si);
  object_free(patcher);
  run_loop(100);
}

}  // namespace
