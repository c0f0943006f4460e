/* Menu shortcuts from the keyboard: a key press is matched against the
   bar's items the way their shortcut texts show them. */
#include "app/menu_shortcuts.h"

#include <cctype>

#include "app/SysMenuBarModel.h"
#include "app/sysmenu_internal.h"
#include "graphics/desktop/jdesktop_internal.h"

namespace zek {

namespace {

bool matches(const SysMenuItem &it, const juce::KeyPress &key) {
  // An item with neither a key character nor a glyph has no shortcut, so no key press can choose
  // it.
  if (!it.key && !it.glyph) return false;
  juce::ModifierKeys m = key.getModifiers();
  if (!m.isCtrlDown()) return false;
  // Shift and Alt must agree both ways: Ctrl+Shift+S does not fire an item that shows just Ctrl+S.
  if (m.isShiftDown() != ((it.modifiers & SYSMENU_MOD_SHIFT) != 0)) return false;
  if (m.isAltDown() != ((it.modifiers & SYSMENU_MOD_OPTION) != 0)) return false;
  int code = key.getKeyCode();
  if (it.glyph == 23) return code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;
  int want = std::toupper((unsigned char)it.key);
  if (code == want || std::toupper(code) == want) return true;
  // A second chance for keys whose code differs from the character they type; zero means the key
  // typed none.
  juce::juce_wchar c = key.getTextCharacter();
  return c && std::toupper((int)c) == want;
}

// Searches depth first and writes owner on a hit alone. The depth limit ends the recursion if
// menus contain each other.
long find(t_sysmenu *menu, t_sysmenu *top, const juce::KeyPress &key, int depth, t_sysmenu **owner) {
  if (!sysmenu_isvalid(menu) || depth > 16) return 0;
  for (const SysMenuItem &it : menu->items) {
    if (it.separator) continue;
    if (it.submenu) {
      if (long id = find(it.submenu, top, key, depth + 1, owner)) return id;
      continue;
    }
    if (it.cmdid && matches(it, key)) {
      *owner = menu;
      return it.cmdid;
    }
  }
  return 0;
}

/* the item again after the update hook, which may have changed it */
const SysMenuItem *item_for(t_sysmenu *menu, long cmdid) {
  if (!sysmenu_isvalid(menu)) return nullptr;
  for (const SysMenuItem &it : menu->items)
    if (it.cmdid == cmdid) return &it;
  return nullptr;
}

}  // namespace

juce::MenuBarModel *sysmenu_barmodel() {
  static SysMenuBarModel *model = new SysMenuBarModel();
  return model;
}

long sysmenu_commandforkey(const juce::KeyPress &key) {
  for (t_sysmenu *top : sysmenu_barmenus()) {
    t_sysmenu *owner = nullptr;
    long id = find(top, top, key, 0, &owner);
    if (!id) continue;
    // The update hooks must run before enabled is read, or the answer would reflect the state at
    // the last opening.
    sysmenu_willopen(top);
    if (owner != top) sysmenu_willopen(owner);
    const SysMenuItem *it = item_for(owner, id);
    // A disabled match answers 0 and ends the search, so later menus with the same shortcut are
    // not tried.
    return it && it->enabled ? it->cmdid : 0;
  }
  return 0;
}

bool sysmenu_processkey(const juce::KeyPress &key) {
  long id = sysmenu_commandforkey(key);
  if (!id) return false;
  sysmenu_sendcommand(id);
  return true;
}

void sysmenu_attachbar(juce::DocumentWindow &window) {
  struct Shortcuts : juce::KeyListener {
    bool keyPressed(const juce::KeyPress &key, juce::Component *) override { return sysmenu_processkey(key); }
  };
  // One listener serves all windows. It is static because a window does not own its key listeners,
  // whereas it does take over the MenuBar.
  static Shortcuts shortcuts;
  window.setMenuBarComponent(new MenuBar(sysmenu_barmodel()));
  window.addKeyListener(&shortcuts);
}

}  // namespace zek
