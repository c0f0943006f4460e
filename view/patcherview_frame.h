/* The view's side of its frame and find bar: made with a document window
   of class "jwind" or "kyvowind", deleted with the view.  Main thread. */
#ifndef ZEK_VIEW_PATCHERVIEW_FRAME_H
#define ZEK_VIEW_PATCHERVIEW_FRAME_H

#include "view/patcherview_record.h"

namespace zek::view {
class PatcherFrameComponent;
PatcherFrameComponent *frame_of(t_patcherview *x);
/* makes the frame when the window class has one */
void patcherview_makeframe(t_patcherview *x, t_symbol *windowclass);
void patcherview_freeframe(t_patcherview *x);
/* the frame's and find bar's methods of the view class */
void patcherview_addframemethods(t_class *c);
}  // namespace zek::view

#endif
