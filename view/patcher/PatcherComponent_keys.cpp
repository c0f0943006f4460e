/* Key reporting of a locked view: every key that reaches the content
   component goes to the application's key objects as one key-down and a
   later key-up; auto-repeats are not reported while the key is held.
   Escape also closes the find bar.  The keys reported down are shared by
   every view.  Main thread. */
#include <vector>

#include "app/shell.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "scheduling/sched_internal.h"
#include "view/patcher/PatcherComponent.h"
#include "view/ViewKeys.h"

namespace zek::view {

namespace {

/* a key whose key-down went out and whose key-up is owed */
struct KeyDown {
  juce::KeyPress key;
  long character, platform, mods, code;
};
std::vector<KeyDown> s_current_keys_down;

void report_up(const KeyDown &k) { zek_unicodekeyup(k.character, k.platform, k.mods, k.code); }

bool embedded(const juce::Component *c) {
  for (juce::Component *p = c->getParentComponent(); p; p = p->getParentComponent())
    if (dynamic_cast<PatcherComponent *>(p)) return true;
  return false;
}

}  // namespace

bool PatcherComponent::keyPressedFromContentComponent(const juce::KeyPress &key) {
  if (!msg_debug_intraceloop()) {
    bool repeat = keyPressIsRepeat(key);
    recordKeyPress(key);
    KeyDown k{key, zek_character_from_juce_keypress(key), (long)key.getKeyCode(),
              zek_modifiers_from_juce_modifier_keys(key.getModifiers(), 0),
              zek_keycode_from_juce_keycode(key.getKeyCode())};
    bool pass = true;
    for (size_t i = s_current_keys_down.size(); i-- > 0;) {
      if (s_current_keys_down[i].key.getKeyCode() != key.getKeyCode()) continue;
      if (repeat) {
        pass = false;
      } else {
        KeyDown old = s_current_keys_down[i];
        s_current_keys_down.erase(s_current_keys_down.begin() + (long)i);
        report_up(old);
      }
      break;
    }
    if (pass && !embedded(this)) {
      s_current_keys_down.push_back(k);
      zek_unicodekeydown(k.character, k.platform, k.mods, k.code);
    }
  }
  if (key == juce::KeyPress::escapeKey && patcherView) object_method(patcherView, gensym("finddoneclicked"));
  return false;
}

bool PatcherComponent::keyStateChangedFromContentComponent() {
  keyStateSeen();
  for (size_t i = s_current_keys_down.size(); i-- > 0;) {
    if (keyCurrentlyDown(s_current_keys_down[i].key.getKeyCode())) continue;
    KeyDown old = s_current_keys_down[i];
    s_current_keys_down.erase(s_current_keys_down.begin() + (long)i);
    report_up(old);
  }
  return false;
}

}  // namespace zek::view
