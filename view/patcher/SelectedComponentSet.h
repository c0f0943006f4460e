/* One of a patcher component's two selection sets (boxes or cords), in
   selection order; it keeps each member's "selected" property and tells
   the view's clients of every change.  Main thread. */
#ifndef ZEK_VIEW_SELECTEDCOMPONENTSET_H
#define ZEK_VIEW_SELECTEDCOMPONENTSET_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "view/patcher/SelectableComponent.h"

namespace zek::view {

class SelectedComponentSet : public juce::SelectedItemSet<SelectableComponent *> {
public:
  void init(PatcherComponent *o) { owner = o; }

  void itemSelected(SelectableComponent *c) override;
  void itemDeselected(SelectableComponent *c) override;

  /* before and after empty atoms around the members; a zero *count
     allocates (the caller frees), a too small one answers -1 */
  long getSelectedObjects(long *count, t_atom **atoms, long before, long after);
  /* replaces the members with the components of the atoms' boxes or cords */
  long setSelectedObjects(long n, t_atom *atoms);
  /* after a lock or presentation change */
  void updateSelectionForView();

private:
  void notifySelectionChanged(SelectableComponent *c);
  PatcherComponent *owner = nullptr;
};

}  // namespace zek::view

#endif
