/* Tab order of a locked view.  Main thread. */
#include "view/patcher/PatcherKeyboardFocusTraverser.h"

#include "view/patcher/PatcherComponent.h"
#include "zek/zek_jpatcher_query.h"

namespace zek::view {

juce::Component *PatcherKeyboardFocusTraverser::follow(juce::Component *current, const char *attribute) {
  // Null here and below means no link to follow, and the callers then use their own fallback.
  if (!owner->getLocked()) return nullptr;
  auto *c = dynamic_cast<SelectableComponent *>(current);
  if (!c || c->getType() != gensym("box")) return nullptr;
  t_symbol *name = object_attr_getsym(c->getObject(), gensym(attribute));
  if (!name || !name->s_name[0]) return nullptr;
  t_jpatcher *p = (t_jpatcher *)owner->getPatcher();
  // A box name wins over an id when both would match.
  t_object *box = jpatcher_getnamedbox(p, name);
  if (!box) box = jpatcher_getboxfromid(p, name);
  SelectableComponent *next = box ? owner->boxComponentFromBox(box) : nullptr;
  // A target that doesn't want the keyboard focus ends the search; its own link isn't followed
  // further.
  return next && next->getWantsKeyboardFocus() ? next : nullptr;
}

juce::Component *PatcherKeyboardFocusTraverser::getNextComponent(juce::Component *current) {
  if (juce::Component *c = follow(current, "nextfocus")) return c;
  return owner->getPatcherContentComponent();
}

juce::Component *PatcherKeyboardFocusTraverser::getPreviousComponent(juce::Component *current) {
  if (juce::Component *c = follow(current, "prevfocus")) return c;
  // Going backwards falls back to the patcher component itself, going forwards to its content
  // component.
  return owner;
}

}  // namespace zek::view
