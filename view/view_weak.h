/* Calls from the views into modules not built yet (the modal text
   editor window); each is null until its module links, and the view then
   goes without. */
#ifndef ZEK_VIEW_VIEW_WEAK_H
#define ZEK_VIEW_VIEW_WEAK_H

#include "zek/zek_types.h"

namespace juce {
class LookAndFeel;
class Component;
}  // namespace juce

extern "C" {
/* non-zero when the component is the modal text editor window */
long modaleditorwindow_is(juce::Component *c) __attribute__((weak));
}

/* the view's five tooltip calls (ViewTooltips.cpp): each does nothing,
   and answers 0 or null, without a tooltip window */
extern "C" {
void patcherview_start_tooltip_tracking(void);
void patcherview_set_tooltip_tracking(long flag);
long patcherview_get_tooltip_tracking(void);
void patcherview_stop_tooltip_tracking(void);
void patcherview_track_tooltip_for_component(juce::Component *c);
/* the tooltip window, or null */
juce::Component *patcherview_tooltipwindow(void);
}

#endif
