/* The toolkit's GUI for the views: started once (also without a display,
   where no window is ever put on the desktop), the look-and-feels, the
   tooltip window, and the quit task that takes them down.  Main thread. */
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "view/window/PatcherToolbarLookAndFeel.h"
#include "view/patcherview_record.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "view/ViewTooltips.h"
#include "zek/zek_dialogs.h"
#include "patcher/patcher_upcalls.h"

namespace {

bool s_started;
bool s_owned; /* the GUI was started here, not by the application */
std::unique_ptr<juce::LookAndFeel> s_lookandfeel;
std::unique_ptr<juce::LookAndFeel> s_defaultlookandfeel;
std::unique_ptr<juce::Component> s_tooltip;

void patcherview_quittask(void *) {
  zek::patcher_up::consolewindow_shutdown();
  patcherview_uninitjuce();
}

}  // namespace

namespace zek::view {
void need_toolkit_gui() {
  zek::desktop_defer_views(false);
  patcherview_initjuce();
}
}  // namespace zek::view

extern "C" void patcherview_initjuce(void) {
  if (s_started) return;
  if (zek::desktop_views_deferred()) {
    jfont_copy_juce_platform_fontname(nullptr, 0);
    return;
  }
  s_started = true;
  s_owned = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
  juce::initialiseJuce_GUI();
  jfont_copy_juce_platform_fontname(nullptr, 0);
  s_lookandfeel.reset(zeklookandfeel_new());
  s_defaultlookandfeel = std::make_unique<zek::view::PatcherToolbarLookAndFeel>();
  juce::LookAndFeel::setDefaultLookAndFeel(s_defaultlookandfeel.get());
  s_tooltip.reset(trackingtooltipwindow_new(nullptr, 700));
  quittask_install((method)patcherview_quittask, nullptr);
}

extern "C" juce::Component *patcherview_tooltipwindow(void) {
  if (zek::desktop_views_deferred()) zek::view::need_toolkit_gui();
  return s_tooltip.get();
}

extern "C" void patcherview_uninitjuce(void) {
  if (!s_started) return;
  s_tooltip.reset();
  juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
  s_defaultlookandfeel.reset();
  s_lookandfeel.reset();
  /* the application's own toolkit start-up is not ours to end */
  if (s_owned) juce::shutdownJuce_GUI();
  s_started = false;
}
