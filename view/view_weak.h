/* Calls from the views into modules not built yet (the application's
   look-and-feel and the tracking tooltip window); each
   is null until its module links, and the view then goes without. */
#ifndef ZEK_VIEW_VIEW_WEAK_H
#define ZEK_VIEW_VIEW_WEAK_H

namespace juce {
class LookAndFeel;
class Component;
}  // namespace juce

extern "C" {
/* a new ZekLookAndFeel */
juce::LookAndFeel *zeklookandfeel_new(void) __attribute__((weak));
/* the tracking tooltip window with a parent and a delay in milliseconds */
juce::Component *trackingtooltipwindow_new(juce::Component *parent, int delay) __attribute__((weak));
}

#endif
