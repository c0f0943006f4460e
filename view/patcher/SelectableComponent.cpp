/* Selectable components and the selection sets.  Main thread. */
#include "view/patcher/SelectableComponent.h"

#include "view/patcher/PatcherComponent.h"
#include "view/patcher/SelectedComponentSet.h"
#include "zek/zek_jpatcher_api.h"

namespace zek::view {


SelectableComponent::SelectableComponent(PatcherComponent *o)
    : ZoomableComponent(o ? o->getZoomController() : nullptr, false), owner(o) {}

// The parent link still exists at this point; the toolkit's base destructor removes it afterwards,
// when the place could no longer be repainted.
SelectableComponent::~SelectableComponent() { repaintPlaceWhenOffScreen(); }

void SelectableComponent::repaintPlaceWhenOffScreen() {
  if (getParentComponent() && isVisible() && !isShowing()) repaint();
}

void SelectedComponentSet::itemSelected(SelectableComponent *c) {
  if (!c) return;
  // The set already holds the component when this is called, so a refusal has to take it out
  // again. That runs itemDeselected, which clears the flag and notifies.
  if (!c->canSelect()) {
    deselect(c);
    return;
  }
  c->selected = true;
  c->selectionStatusChanged(true);
  c->repaint();
  notifySelectionChanged(c);
}

void SelectedComponentSet::itemDeselected(SelectableComponent *c) {
  if (!c) return;
  c->selected = false;
  c->selectionStatusChanged(false);
  c->repaint();
  notifySelectionChanged(c);
}

void SelectedComponentSet::notifySelectionChanged(SelectableComponent *c) {
  t_symbol *type = c->getType();
  bool box = type == gensym("box");
  // A cord comes to the front on deselection too, since both paths end here; false keeps it from
  // taking keyboard focus. Boxes keep their stacking order.
  if (!box) c->toFront(false);
  if (owner) {
    t_object *view = owner->getPatcherView();
    if (view) {
      t_object *attr = (t_object *)object_attr_get(view, gensym(box ? "selectedboxes" : "selectedlines"));
      object_notify(view, gensym("attr_modified"), attr);
    }
    owner->updateComponent(c);
    owner->notifySelectionChanged(type);
  }
}

long SelectedComponentSet::getSelectedObjects(long *count, t_atom **atoms, long before, long after) {
  if (!count || !atoms) return -1;
  // With before 1, three members and after 2 the total is 6: atom 0 is empty, atoms 1 to 3 hold
  // the members in selection order, and atoms 4 and 5 are empty.
  long total = before + getNumSelected() + after;
  // The count is written just when it came in as 0. An array from the caller that is larger than
  // needed is accepted, and its count stays unchanged.
  if (*count == 0) {
    *atoms = total > 0 ? (t_atom *)sysmem_newptr(total * (long)sizeof(t_atom)) : nullptr;
    if (total > 0 && !*atoms) return -1;
    *count = total;
  } else if (*count < total) {
    return -1;
  }
  t_atom *a = *atoms;
  for (long i = 0; i < before; i++) memset(a + i, 0, sizeof(t_atom));
  for (int i = 0; i < getNumSelected(); i++) atom_setobj(a + before + i, getSelectedItem(i)->getObject());
  for (long i = 0; i < after; i++) memset(a + before + getNumSelected() + i, 0, sizeof(t_atom));
  return 0;
}

long SelectedComponentSet::setSelectedObjects(long n, t_atom *atoms) {
  // The old selection goes even when there is no owner or no atom follows, so an empty list clears
  // the set.
  deselectAll();
  if (!owner) return 0;
  bool presentation = owner->getPresentation();
  for (long i = 0; atoms && i < n; i++) {
    t_object *o = nullptr;
    if (atom_gettype(atoms + i) == ATOM_OBJECT) o = (t_object *)atom_getobj(atoms + i);
    // A box found for the atom takes precedence over the raw object in it. Otherwise the raw
    // object stands, which is how a cord gets through; an atom that gives neither is skipped.
    t_jbox *b = jpatcher_boxfromatom((t_jpatcher *)owner->getPatcher(), atoms + i);
    if (b) o = (t_object *)b;
    if (!o) continue;
    if (SelectableComponent *c = owner->boxComponentFromBox(o)) {
      if (!presentation || jbox_get_presentation(o)) addToSelection(c);
    } else if (SelectableComponent *l = owner->lineComponentFromLine(o)) {
      addToSelection(l);
    }
  }
  return 0;
}

void SelectedComponentSet::updateSelectionForView() {
  if (!owner) return;
  if (owner->getLocked()) {
    deselectAll();
    return;
  }
  // In presentation, cords leave the selection along with boxes that are not part of it. The loop
  // runs backwards because deselect shortens the list.
  if (owner->getPresentation())
    for (int i = getNumSelected(); --i >= 0;) {
      SelectableComponent *c = getSelectedItem(i);
      if (c->getType() != gensym("box") || !jbox_get_presentation(c->getObject())) deselect(c);
    }
}

}  // namespace zek::view
