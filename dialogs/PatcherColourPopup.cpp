/* The colour pop-up: one picker, one transaction, the selected cords and
   boxes recoloured on every change.  Main thread. */
#include "dialogs/PatcherColourPopup.h"

#include <vector>

#include "graphics/drawing/jgraphics_internal.h"
#include "view/box/BoxComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jpatchline.h"

namespace zek::dialogs {

namespace {
// Runs a colour picker to its end inside a constructor and applies each reported colour to a list
// of patcher objects. The constructor blocks in s_runner or showAt; meanwhile
// changeListenerCallback opens the transaction on the first change and recolours the objects.
// firstChange_ then tells the constructor whether there is a transaction to end.
PatcherColourPopup::Runner s_runner;
t_symbol *S(const char *s) { return gensym(s); }
}  // namespace

// An empty Runner brings back showAt, since the constructor tests s_runner before calling it.
void PatcherColourPopup::setRunner(Runner r) { s_runner = std::move(r); }

PatcherColourPopup::PatcherColourPopup(zek::view::PatcherComponent *pc, long count, t_atom *atoms) {
  // Only the first atom is checked here, as it gives the starting colour and the anchor; the
  // callback checks the type of each one. On this return objects_ is still null and the destructor
  // frees nothing.
  if (!pc || count <= 0 || !atoms || atom_gettype(atoms) != ATOM_OBJECT) return;
  ColourSelectorWithSwatches picker(31, 4, 7);
  t_object *first = (t_object *)atom_getobj(atoms);
  t_jrgba c = {0, 0, 0, 1};
  if (object_attr_getcolor(first, S("color"), &c) != 0) return;
  objects_ = (t_object *)atomarray_new(count, atoms);
  patcher_ = pc->getPatcher();
  controller_ = patcher_ ? jpatcher_get_controller(patcher_) : nullptr;
  picker.setCurrentColour(juce_color_from_jrgba(&c));
  picker.addChangeListener(this);
  juce::Component *anchor = nullptr;
  if (object_classname(first) == S("jpatchline")) anchor = pc->PatchlineComponentFromPatchline(first);
  else anchor = pc->boxComponentFromBox(first);
  if (!anchor) anchor = pc;
  /* the colour just set is no change of the user's */
  picker.dispatchPendingMessages();
  firstChange_ = true;
  if (s_runner) s_runner(picker, anchor);
  else picker.showAt(anchor);
  // Change messages arrive asynchronously, so the last may still be queued when the picker closes.
  // It is delivered here, while the listener is registered and the transaction still open.
  picker.dispatchPendingMessages();
  picker.removeChangeListener(this);
  if (!firstChange_ && controller_) jpatchercontroller_endtransaction((t_jpatchercontroller *)controller_);
}

PatcherColourPopup::~PatcherColourPopup() {
  if (objects_) object_free(objects_);
}

// Compares addresses without dereferencing o, so o may point to an object already freed.
bool PatcherColourPopup::inPatcher(t_object *o) const {
  if (!patcher_) return false;
  for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
    if (b == o) return true;
  for (t_object *l = jpatcher_get_firstline(patcher_); l; l = jpatchline_get_nextline(l))
    if (l == o) return true;
  return false;
}

void PatcherColourPopup::changeListenerCallback(juce::ChangeBroadcaster *source) {
  auto *picker = dynamic_cast<JColourSelector *>(source);
  if (!picker || !objects_ || !controller_) return;
  long ac = 0;
  t_atom *av = nullptr;
  atomarray_getatoms((t_atomarray *)objects_, &ac, &av);
  if (firstChange_) {
    firstChange_ = false;
    jpatchercontroller_begintransaction_localized((t_jpatchercontroller *)controller_, S("colorchange"));
  }
  t_jrgba c = jrgba_from_juce_color(picker->getCurrentColour());
  t_atom colour[4];
  jrgba_to_atoms(&c, colour);
  /* the modal loop ran other code: an object may have gone meanwhile */
  std::vector<t_atom> objects(av, av + ac);
  for (t_atom &a : objects) {
    if (atom_gettype(&a) != ATOM_OBJECT || !inPatcher((t_object *)atom_getobj(&a))) continue;
    // One call per object, with a count of 1, so that each is checked just before it is set and a
    // missing one doesn't stop the rest.
    jpatchercontroller_setattr((t_jpatchercontroller *)controller_, S("color"), 4, colour, 1, &a);
  }
}

}  // namespace zek::dialogs

extern "C" void patchercolourpopup_run(juce::Component *patchercomponent, long count, t_atom *atoms) {
  auto *pc = dynamic_cast<zek::view::PatcherComponent *>(patchercomponent);
  // The popup lives for this one statement: its constructor runs the picker and its destructor
  // frees the atom array.
  if (pc && count > 0) zek::dialogs::PatcherColourPopup popup(pc, count, atoms);
}
