/* Window test helpers of the view: the shared ones (xdotool, polling the
   message loop with generous budgets, the focus), and a view shown in a
   focused toolkit window.  Include after the view headers: the X headers
   define words they use. */
#ifndef ZEK_TESTS_VIEW_DISPLAY_FIXTURE_H
#define ZEK_TESTS_VIEW_DISPLAY_FIXTURE_H

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/display.h"
#include "view/patcher/PatcherComponent.h"
#include "zek/zek.h"

namespace viewtest {

using zektest::xdo;
template <typename F>
bool wait_for(F done, int ms = 10000) {
  return zektest::wait_for(done, ms);
}
inline void settle(int ms = 200) { zektest::run_loop(ms); }

/* shows the view's component in the window at (100, 100, 500, 400) and
   waits until it shows and the window has the focus */
inline bool show_in_window(juce::DocumentWindow &window, t_object *view, zek::view::PatcherComponent *pc) {
  juce::Component *c = nullptr;
  object_method(view, gensym("getcomponent"), &c);
  window.setUsingNativeTitleBar(false);
  window.setContentNonOwned(c, false);
  window.setBounds(100, 100, 500, 400);
  window.addToDesktop();
  window.setVisible(true);
  return wait_for([&] { return pc->isShowing(); }) && zektest::show_and_focus(&window);
}

}  // namespace viewtest

#endif
