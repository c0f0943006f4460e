/* The view's calls around the one tooltip window (ViewTooltips.cpp). */
#ifndef ZEK_VIEW_VIEWTOOLTIPS_H
#define ZEK_VIEW_VIEWTOOLTIPS_H

#include "zek/zek_types.h"

namespace juce {
class LookAndFeel;
class Component;
}  // namespace juce

/* the view's five tooltip calls: each does nothing,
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
