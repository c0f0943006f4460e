/* The layout feedback of a view: while boxes are moved or sized it snaps
   them to the patcher's grid and shows the change in a bubble beside the
   boxes, or in the clue window when the preference "layoutbubbles" is
   off.  Every patcher component makes one; it deletes itself with its
   component.  Main thread. */
#ifndef ZEK_VIEW_SIZINGPATCHERCOMPONENTLISTENER_H
#define ZEK_VIEW_SIZINGPATCHERCOMPONENTLISTENER_H

#include <string>

#include "view/patcher/PatcherComponent.h"

namespace zek::view {

class MyBubbleMessageComponent;

/* snap flags */
enum { SNAP_LEFT = 1, SNAP_TOP = 2, SNAP_RIGHT = 4, SNAP_BOTTOM = 8, SNAP_MOVE = 16 };

class SizingPatcherComponentListener : public PatcherComponentListener {
public:
  explicit SizingPatcherComponentListener(PatcherComponent *pc) : patcherComponent(pc) {}
  ~SizingPatcherComponentListener() override;

  void freeingPatcherComponent(PatcherComponent *) override { delete this; }
  void mouseSizeBoxBegin(PatcherComponent *pc) override { makeAssistanceComponent(pc); }
  void mouseSizedBox(PatcherComponent *pc) override;
  void mouseSizeBoxEnd(PatcherComponent *) override { freeAssistanceComponent(); }
  /* the move read-out and its snapping hang on these three */
  void mouseDragBoxBegin(PatcherComponent *pc) override { makeAssistanceComponent(pc); }
  void mouseDraggedBox(PatcherComponent *pc) override;
  void mouseDragBoxEnd(PatcherComponent *) override { freeAssistanceComponent(); }

  /* every box gets the offsets measured on the reference box; force
     snaps whatever the view's "gridsnap" */
  static void snapBoxesToGrid(PatcherComponent *pc, long count, t_atom *boxes, t_object *referenceBox, int flags,
                              bool force);
  void makeAssistanceComponent(PatcherComponent *pc);
  void freeAssistanceComponent();
  void showAt(PatcherComponent *pc, const t_rect *canvasRect, const char *text);

  MyBubbleMessageComponent *getBubble() const { return bubble; }
  /* the read-outs' texts (for the tests too) */
  static std::string sizeText(PatcherComponent *pc, long count, t_object *first);
  static std::string moveText(PatcherComponent *pc, long count, t_object *reference);

private:
  void show(PatcherComponent *pc, const t_rect &span, const std::string &text, const char *title);
  MyBubbleMessageComponent *bubble = nullptr;
  PatcherComponent *patcherComponent;
};

/* snprintf into at most 511 bytes, never cutting a UTF-8 character */
std::string formatReadout(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zek::view

#endif
