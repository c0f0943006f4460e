// Keys and modifiers between the toolkit's events and the host encoding.
#include <X11/Xlib.h>

#include <utility>

#include "graphics/desktop/jdesktop_internal.h"

namespace {

// The toolkit's key codes are run-time constants, so the table is built
// on first use.
const std::vector<std::pair<int, long>> &special_keys() {
  // The lambda runs once, when the static is initialised; later calls get a reference to the same
  // constant table.
  static const std::vector<std::pair<int, long>> table = [] {
    using K = juce::KeyPress;
    // Each pair is toolkit code, then host code. Both conversions scan from the front and take the
    // first match, so a code listed twice would answer with its earlier entry.
    std::vector<std::pair<int, long>> t = {
        {K::spaceKey, JKEY_SPACEBAR},
        {K::escapeKey, JKEY_ESC},
        {K::returnKey, JKEY_RETURN},
        {K::tabKey, JKEY_TAB},
        {K::deleteKey, JKEY_DELETE},
        {K::backspaceKey, JKEY_BACKSPACE},
        {K::insertKey, JKEY_INSERT},
        {K::upKey, JKEY_UPARROW},
        {K::downKey, JKEY_DOWNARROW},
        {K::leftKey, JKEY_LEFTARROW},
        {K::rightKey, JKEY_RIGHTARROW},
        {K::pageUpKey, JKEY_PAGEUP},
        {K::pageDownKey, JKEY_PAGEDOWN},
        {K::homeKey, JKEY_HOME},
        {K::endKey, JKEY_END},
    };
    // These must stay in ascending order, since the position in the array decides the host code.
    const int fkeys[] = {K::F1Key,  K::F2Key,  K::F3Key,  K::F4Key,  K::F5Key,  K::F6Key,  K::F7Key,  K::F8Key,
                         K::F9Key,  K::F10Key, K::F11Key, K::F12Key, K::F13Key, K::F14Key, K::F15Key, K::F16Key};
    // Host codes count down from JKEY_F1: F1 (i = 0) gets JKEY_F1 itself, F2 gets JKEY_F1 - 1 and
    // F16 gets JKEY_F1 - 15.
    for (int i = 0; i < 16; ++i) t.push_back({fkeys[i], JKEY_F1 - i});
    const int pad[] = {K::numberPad0, K::numberPad1, K::numberPad2, K::numberPad3, K::numberPad4,
                       K::numberPad5, K::numberPad6, K::numberPad7, K::numberPad8, K::numberPad9};
    // The pad digits also count down, so pad 3 is JKEY_NUMPAD0 - 3.
    for (int i = 0; i < 10; ++i) t.push_back({pad[i], JKEY_NUMPAD0 - i});
    t.push_back({K::numberPadAdd, JKEY_NUMPADADD});
    t.push_back({K::numberPadSubtract, JKEY_NUMPADSUBTRACT});
    t.push_back({K::numberPadMultiply, JKEY_NUMPADMULTIPLY});
    t.push_back({K::numberPadDivide, JKEY_NUMPADDIVIDE});
    t.push_back({K::numberPadSeparator, JKEY_NUMPADSEPARATOR});
    t.push_back({K::numberPadDecimalPoint, JKEY_NUMPADDECIMALPOINT});
    t.push_back({K::numberPadEquals, JKEY_NUMPADEQUALS});
    t.push_back({K::numberPadDelete, JKEY_NUMPADDELETE});
    t.push_back({K::playKey, JKEY_PLAY});
    t.push_back({K::stopKey, JKEY_STOP});
    t.push_back({K::fastForwardKey, JKEY_FASTFORWARD});
    t.push_back({K::rewindKey, JKEY_REWIND});
    return t;
  }();
  return table;
}

} // namespace

// The bits are tested independently, so one key or button can set several: on Linux the toolkit's
// command modifier is its ctrl modifier, and Ctrl alone gives eCommandKey and eControlKey.
long zek_modifiers_from_juce_modifier_keys(const juce::ModifierKeys &m, long repeat) {
  long bits = 0;
  if (m.isCommandDown()) bits |= eCommandKey;
  if (m.isShiftDown()) bits |= eShiftKey;
  if (m.isCtrlDown()) bits |= eControlKey;
  if (m.isAltDown()) bits |= eAltKey;
  if (m.isLeftButtonDown()) bits |= eLeftButton;
  if (m.isRightButtonDown()) bits |= eRightButton;
  if (m.isMiddleButtonDown()) bits |= eMiddleButton;
  if (m.isPopupMenu()) bits |= ePopupMenu;
  // The toolkit's modifiers carry no repeat state, so the caller passes it in.
  if (repeat) bits |= eAutoRepeat;
  return bits;
}

// Not an exact inverse of the conversion above: eAutoRepeat and eCapsLock have no flag here and
// are dropped.
juce::ModifierKeys juce_modifiers_from_zek_modifiers(long bits) {
  using M = juce::ModifierKeys;
  int flags = 0;
  if (bits & eCommandKey) flags |= M::commandModifier;
  if (bits & eShiftKey) flags |= M::shiftModifier;
  if (bits & eControlKey) flags |= M::ctrlModifier;
  if (bits & eAltKey) flags |= M::altModifier;
  if (bits & eLeftButton) flags |= M::leftButtonModifier;
  if (bits & eRightButton) flags |= M::rightButtonModifier;
  if (bits & eMiddleButton) flags |= M::middleButtonModifier;
  // A pop-up click becomes right button plus ctrl, so ePopupMenu alone comes back from a round
  // trip with eRightButton and eControlKey added.
  if (bits & ePopupMenu) flags |= M::rightButtonModifier | M::ctrlModifier;
  return M(flags);
}

long zek_keycode_from_juce_keycode(long code) {
  for (auto &[juce_code, host] : special_keys())
    if (juce_code == code) return host;
  // Letter keys are lower case in the host encoding whatever Shift says: 'A' (65) becomes 'a'
  // (97). Other codes missing from the table pass through unchanged.
  if (code >= 'A' && code <= 'Z') return code - 'A' + 'a';
  return code;
}

// Only negative codes are looked up; the rest, and negative ones without an entry, are returned as
// they came. Letters are not folded back, so 97 stays 97.
long juce_keycode_from_zek_keycode(long code) {
  if (code < 0)
    for (auto &[juce_code, host] : special_keys())
      if (host == code) return juce_code;
  return code;
}

// Starts from the typed character, replaces it with a fixed control code for the keys below, and
// lets Ctrl override last.
long zek_character_from_juce_keypress(const juce::KeyPress &k) {
  using K = juce::KeyPress;
  long c = (long)k.getTextCharacter();
  const int code = k.getKeyCode();
  if (code == K::leftKey)
    c = 28;
  else if (code == K::rightKey)
    c = 29;
  else if (code == K::upKey)
    c = 30;
  else if (code == K::downKey)
    c = 31;
  else if (code == K::pageUpKey)
    c = 11;
  else if (code == K::pageDownKey)
    c = 12;
  else if (code == K::homeKey)
    c = 1;
  else if (code == K::endKey)
    c = 4;
  else if (code == K::deleteKey)
    c = 127;
  else {
    // F1 to F12 all share 16, so the character alone can't tell them apart; F13 and up keep their
    // text character.
    const int f12[] = {K::F1Key, K::F2Key, K::F3Key, K::F4Key, K::F5Key,  K::F6Key,
                       K::F7Key, K::F8Key, K::F9Key, K::F10Key, K::F11Key, K::F12Key};
    for (int f : f12)
      if (code == f) c = 16;
  }
  const juce::ModifierKeys m = k.getModifiers();
  // Ctrl without Alt yields the ASCII control character: 'c' (99) folds to 67, and less 64 is 3.
  // Codes that fall outside 0 to 31 keep c, as with Ctrl+1, where 49 - 64 is -15.
  if (m.isCtrlDown() && !m.isAltDown()) {
    long cc = code;
    if (cc >= 'a' && cc <= 'z') cc -= 'a' - 'A';
    cc -= 64;
    if (cc >= 0 && cc <= 31) c = cc;
  }
  return c;
}

// The codes that stand for keys without text become 0. Ctrl letters sharing a number go the same
// way: Ctrl+A is 1, like Home, and also gives 0.
long juce_textcharacter_from_zek_character(long c) {
  switch (c) {
  case 28: case 29: case 30: case 31: case 11: case 12: case 1: case 4: case 127: case 16:
    return 0;
  default:
    return c;
  }
}

extern "C" long jkeyboard_getcurrentmodifiers(void) {
  // This is the state the toolkit last recorded from its events, which can lag behind the
  // keyboard.
  return zek_modifiers_from_juce_modifier_keys(juce::ModifierKeys::currentModifiers, 0);
}

// Read from the server now: Ctrl is command and control as in the
// toolkit's events, Alt (Mod1) option, Super (Mod4) control alone.
extern "C" long jkeyboard_getcurrentmodifiers_realtime(void) {
  auto *dpy = (Display *)zek::desktop_x_display();
  if (!dpy) return 0;
  Window root_ret, child_ret;
  int rx, ry, wx, wy;
  unsigned int mask = 0;
  // The call fails when the pointer is on another X screen than this root window; the answer is
  // then 0 even if keys are held. Only the mask is used.
  if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root_ret, &child_ret, &rx, &ry, &wx, &wy, &mask)) return 0;
  long bits = 0;
  if (mask & ShiftMask) bits |= eShiftKey;
  if (mask & ControlMask) bits |= eCommandKey | eControlKey;
  if (mask & Mod1Mask) bits |= eAltKey;
  if (mask & Mod4Mask) bits |= eControlKey;
  // Caps lock is reported only by this call, not by the event conversion.
  if (mask & LockMask) bits |= eCapsLock;
  if (mask & Button1Mask) bits |= eLeftButton;
  // X numbers the middle button 2 and the right one 3.
  if (mask & Button2Mask) bits |= eMiddleButton;
  if (mask & Button3Mask) bits |= eRightButton | ePopupMenu;
  return bits;
}
