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

#endif
