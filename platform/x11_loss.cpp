/* Lost X connections are recorded, never exited from (see x11_loss.h). */
#include "platform/x11_loss.h"

#include <X11/Xlib.h>

#include <atomic>

/* the toolkit's window system, to reach its own connection */
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::platform {

namespace {

std::atomic<bool> s_lost{false};
std::atomic<void (*)(void)> s_hook{nullptr};

/* Returning keeps Xlib from ending the process; the connection is then
   marked broken and its later calls fail at once. */
void on_loss(Display *, void *) {
  if (s_lost.exchange(true)) return;
  if (auto hook = s_hook.load()) hook();
}

}  // namespace

void x11_outlive_loss(void *display) {
  if (display) XSetIOErrorExitHandler((Display *)display, on_loss, nullptr);
}

void x11_outlive_toolkit_loss() {
  x11_outlive_loss(juce::XWindowSystem::getInstance()->getDisplay());
}

bool x11_display_lost() { return s_lost.load(); }

void x11_set_losthook(void (*hook)(void)) { s_hook.store(hook); }

}  // namespace zek::platform
