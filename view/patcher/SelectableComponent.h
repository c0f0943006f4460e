/* The base of the selectable box and cord components: the model object
   shown, its kind ("box" or a cord's type) and the "selected" property.
   Main thread. */
#ifndef ZEK_VIEW_SELECTABLECOMPONENT_H
#define ZEK_VIEW_SELECTABLECOMPONENT_H

#include "view/KernelHeap.h"
#include "view/patcher/ZoomableComponent.h"
#include "zek/zek.h"

namespace zek::view {

class PatcherComponent;


class SelectableComponent : public ZoomableComponent {
public:
  /* Keeps "selected" in a member and no toolkit property: nothing reads a
     box's or cord's properties by name, and the property array was a block
     of its own for every box. */
  explicit SelectableComponent(PatcherComponent *owner);
  ~SelectableComponent() override;
  /* Off screen the toolkit repaints nothing for a child removed, so a box
     or cord about to leave its layer repaints its place itself: no kept
     picture above goes on showing it. */
  void repaintPlaceWhenOffScreen();

  virtual t_object *getObject() = 0;
  virtual t_symbol *getType() = 0;
  virtual bool canSelect() { return true; }
  virtual void selectionStatusChanged(bool) {}
  /* the view tells a box component of the lock state (always locked) */
  virtual void notify_locked(bool) {}

  bool isSelected() const { return selected; }
  PatcherComponent *getPatcherComponent() const { return owner; }

  /* one box and one cord component for each box and cord shown */
  ZEK_VIEW_KERNEL_HEAP_OPERATORS

private:
  friend class SelectedComponentSet;
  PatcherComponent *owner;
  bool selected = false;
};

}  // namespace zek::view

#endif
