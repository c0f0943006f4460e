/* Calls from the views into modules not built yet (the application's
   look-and-feel, the tracking tooltip window, the find bar, the modal
   text editor and the clue window); each
   is null until its module links, and the view then goes without. */
#ifndef ZEK_VIEW_VIEW_WEAK_H
#define ZEK_VIEW_VIEW_WEAK_H

#include "zek/zek_types.h"

namespace juce {
class LookAndFeel;
class Component;
}  // namespace juce

extern "C" {
/* a new ZekLookAndFeel */
juce::LookAndFeel *zeklookandfeel_new(void) __attribute__((weak));
/* the tracking tooltip window with a parent and a delay in milliseconds */
juce::Component *trackingtooltipwindow_new(juce::Component *parent, int delay) __attribute__((weak));
/* the clue window */
void jclue_clear(void) __attribute__((weak));
/* the find bar: a component with a text field, next, previous and
   select-all buttons, two result labels and a done button */
juce::Component *findcomponent_new(long selectall) __attribute__((weak));
void findcomponent_setselectallvisible(juce::Component *c, long show) __attribute__((weak));
void findcomponent_activate(juce::Component *c, long show) __attribute__((weak));
/* a new copy in UTF-8, freed with sysmem_freeptr */
char *findcomponent_gettext(juce::Component *c) __attribute__((weak));
void findcomponent_settext(juce::Component *c, const char *text) __attribute__((weak));
unsigned long findcomponent_getflags(juce::Component *c) __attribute__((weak));
void findcomponent_setflags(juce::Component *c, unsigned long flags) __attribute__((weak));
/* which: 1 or 2 */
void findcomponent_setresulttext(juce::Component *c, long which, const char *text) __attribute__((weak));
void findcomponent_setenablement(juce::Component *c, long on) __attribute__((weak));
/* a new text editor window (the clipboard's plain text opens in one) */
void *jed_new(long unused, long flags) __attribute__((weak));
}

#endif
