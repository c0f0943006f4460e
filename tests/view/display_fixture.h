/* Window test helpers: xdotool, polling the message loop with generous
   budgets (the machine may be loaded), and a view shown in a focused
   toolkit window.  Include after the view headers: the X headers define
   words they use. */
#ifndef ZEK_TESTS_VIEW_DISPLAY_FIXTURE_H
#define ZEK_TESTS_VIEW_DISPLAY_FIXTURE_H

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "graphics/desktop/jdesktop_internal.h"
#include "view/PatcherComponent.h"
#include "zek/zek.h"

namespace viewtest {

inline void xdo(const std::string &args) {
  std::string command = "xdotool " + args;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

inline bool wait_for(const std::function<bool()> &done, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
  }
  return done();
}
inline void settle(int ms = 200) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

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
  if (!wait_for([&] { return window.getPeer() && pc->isShowing(); })) return false;
  zek::windowGrabFocus(&window);
  return wait_for([&] { return window.getPeer()->isFocused(); });
}

}  // namespace viewtest

#endif
