/* Private: what a bpatcher box calls to be shown in a parent view.  The
   box keeps one handle per parent view in its component list; the
   handle answers "attach" (patcher), "detach", "updateoffset", "resize",
   "updatescroll", "zoom" (sender view), "getparentview", "getinnerview"
   and "ownerfreed".  The parent view owns the component; the handle is
   freed with it.  Main thread. */
#ifndef ZEK_VIEW_BPATCHERVIEW_H
#define ZEK_VIEW_BPATCHERVIEW_H

#include "zek/zek.h"

namespace juce {
class Component;
}

extern "C" {
/* a new component for the box in the parent view; its handle, or null */
t_object *bpatcherview_new(t_object *box, t_object *parentview);
/* the component a handle stands for */
juce::Component *bpatcherview_component(t_object *handle);
void jbpatcher_holder_initclass(void);
/* the first component of the bpatcher box shown in that parent view, or null */
juce::Component *jbpatcher_getcomponentforparentpatcherview(t_object *box, t_object *parentview);
}

#endif
