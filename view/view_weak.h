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
/* non-zero when the component is the modal text editor window */
long modaleditorwindow_is(juce::Component *c) __attribute__((weak));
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

/* ---- the input side's calls ---- */
/* the clue window: shows a title and a text (usertext: the title is the user's) */
void jclue_writetext(long usertext, const char *head, const char *text) __attribute__((weak));
/* the tracking tooltip window made by trackingtooltipwindow_new */
void trackingtooltipwindow_starttracking(juce::Component *w) __attribute__((weak));
void trackingtooltipwindow_settracking(juce::Component *w, long on) __attribute__((weak));
long trackingtooltipwindow_istracking(juce::Component *w) __attribute__((weak));
void trackingtooltipwindow_stoptracking(juce::Component *w) __attribute__((weak));
void trackingtooltipwindow_trackmouse(juce::Component *w, juce::Component *c) __attribute__((weak));
/* the parameter system: a mouse gesture on a parameter begins or ends */
void object_parameter_gesture_begin(t_object *x) __attribute__((weak));
void object_parameter_gesture_end(t_object *x) __attribute__((weak));
/* ---- layout ---- */
/* the clue window: the text registered for a class element */
void jclue_writemessage(t_symbol *classname, t_symbol *element) __attribute__((weak));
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
