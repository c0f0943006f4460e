/* The toolkit menu bar over the system menu model. */
#include "app/SysMenuBarModel.h"

#include <cstdio>

#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek_path.h"
#include "graphics/text/utf8text.h"

// Fills the toolkit's menu bar from the system menu model and turns a chosen item back into a
// command id. A change in the model reaches menus_changed, which makes the toolkit ask again for
// the bar's names and then for menus by position in that same list. Opening a menu runs its update
// hook first, then rewrites that position's entry in shown_ while the popup is built. A selection
// is therefore resolved against the ids of the last build. Icons and shortcut texts are worked out
// item by item during that build.
extern "C" void boxcolor_peek(long index, t_rgbcolor *out);

namespace zek {

// The symbol's text is copied into a local buffer so the search works on the copy, not on the
// shared symbol. A failure at any step gives null, which lets sysmenu_itemicon go on to the colour
// swatches.
std::unique_ptr<juce::Drawable> drawable_for_icon(t_symbol *icon) {
  if (!icon || !icon->s_name || !icon->s_name[0]) return nullptr;
  char name[ZEK_PATH_CHARS];
  snprintf(name, sizeof name, "%s", icon->s_name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return nullptr;
  char full[ZEK_PATH_CHARS], conformed[ZEK_PATH_CHARS];
  if (path_topathname(path, name, full) != 0) return nullptr;
  if (path_nameconform(full, conformed, 3, 3) != 0) return nullptr;
  return juce::Drawable::createFromImageFile(juce::File(zek::fromUTF8(conformed)));
}

constexpr long FIRST_COLOR_ICON = 143, LAST_COLOR_ICON = 159;

std::unique_ptr<juce::Drawable> sysmenu_itemicon(const SysMenuItem &item) {
  if (item.iconname)
    if (auto d = drawable_for_icon(item.iconname)) return d;
  // Reached also when a picture name was set but could not be loaded, so the icon number serves as
  // the fallback.
  if (item.icon < FIRST_COLOR_ICON || item.icon > LAST_COLOR_ICON) return nullptr;
  juce::Image swatch(juce::Image::ARGB, 16, 16, true);
  {
    // The inner block ends the drawing context before the image is handed to the drawable.
    juce::Graphics g(swatch);
    // 143 gives index 0 and 158 gives 15, both looked up as box colours; 159 gives 16 and takes
    // the crossed-out branch.
    long index = item.icon - FIRST_COLOR_ICON;
    if (index < 16) {
      t_rgbcolor c = {};
      boxcolor_peek(index, &c);
      // The shift keeps the high byte of each channel, so 65535 becomes 255 and 32768 becomes 128.
      g.setColour(juce::Colour((juce::uint8)(c.red >> 8), (juce::uint8)(c.green >> 8), (juce::uint8)(c.blue >> 8)));
      g.fillRect(1, 1, 14, 14);
    } else {
      g.setColour(juce::Colours::white);
      g.fillRect(1, 1, 14, 14);
      g.setColour(juce::Colours::red);
      g.drawLine(2, 14, 14, 2, 1.5f);
    }
    g.setColour(juce::Colours::grey);
    g.drawRect(0, 0, 16, 16);
  }
  auto d = std::make_unique<juce::DrawableImage>();
  d->setImage(swatch);
  return d;
}

juce::String sysmenu_shortcuttext(const SysMenuItem &it) {
  if (!it.key && !it.glyph) return {};
  /* the command key is Ctrl here, option is Alt and control is Super */
  juce::String s = "Ctrl+";
  if (it.modifiers & SYSMENU_MOD_SHIFT) s << "Shift+";
  if (it.modifiers & SYSMENU_MOD_OPTION) s << "Alt+";
  if (it.modifiers & SYSMENU_MOD_CONTROL) s << "Super+";
  if (it.glyph == 23) s << "Del";
  else s << juce::String::charToString((juce::juce_wchar)(unsigned char)it.key).toUpperCase();
  return s;
}

/* The menus tell their models when they change; the model's own update
   comes once the message loop is back, so a run of changes makes one and
   nothing is polled. */
SysMenuBarModel::SysMenuBarModel() {
  // Read before the listener is added, so the first notice is compared with the state the bar
  // started from.
  generation_ = sysmenu_generation();
  sysmenu_addchangelistener(this, [](void *model) { ((SysMenuBarModel *)model)->menus_changed(); });
}

// The listener list holds this object's bare pointer, so it must be taken out before the object is
// gone.
SysMenuBarModel::~SysMenuBarModel() { sysmenu_removechangelistener(this); }

void SysMenuBarModel::menus_changed() {
  // Several notices for one generation cause a single rebuild request.
  if (generation_ == sysmenu_generation()) return;
  generation_ = sysmenu_generation();
  menuItemsChanged();
}

juce::StringArray SysMenuBarModel::getMenuBarNames() {
  juce::StringArray names;
  for (t_sysmenu *m : sysmenu_barmenus()) names.add(zek::fromUTF8(m->title.c_str()));
  return names;
}

// All levels push into the same list, so ids stay unique across submenus: item A, a submenu
// holding B and C, then D get ids 1, 2, 3 and 4. The submenu entry itself takes no id.
void SysMenuBarModel::add_items(juce::PopupMenu &p, t_sysmenu *m, int depth, std::vector<long> &shown) {
  for (const SysMenuItem &it : m->items) {
    if (it.separator || it.text == "-") {
      p.addSeparator();
      continue;
    }
    // The depth limit ends the recursion if menus contain each other. An entry that fails this
    // test is added below as an ordinary item.
    if (it.submenu && sysmenu_isvalid(it.submenu) && depth < 16) {
      // The hook runs before the submenu's items are read, because the popup is built whole and
      // there is no later moment to fill it.
      sysmenu_willopen(it.submenu);
      juce::PopupMenu sub;
      add_items(sub, it.submenu, depth + 1, shown);
      p.addSubMenu(zek::fromUTF8(it.text.c_str()), sub, it.enabled);
      continue;
    }
    shown.push_back(it.cmdid);
    juce::PopupMenu::Item item(zek::fromUTF8(it.text.c_str()));
    // Taken after the push, so ids start at 1; the toolkit uses 0 for a menu closed without a
    // choice.
    item.itemID = (int)shown.size();
    item.isEnabled = it.enabled;
    item.isTicked = it.mark != 0;
    item.shortcutKeyDescription = sysmenu_shortcuttext(it);
    item.image = sysmenu_itemicon(it);
    p.addItem(item);
  }
}

juce::PopupMenu SysMenuBarModel::getMenuForIndex(int index, const juce::String &) {
  juce::PopupMenu p;
  auto menus = sysmenu_barmenus();
  if (index < 0 || index >= (int)menus.size()) return p;
  /* the model's update hook: the menu is about to open */
  sysmenu_willopen(menus[index]);
  // A map reference stays valid when other titles are added, so each open menu keeps its own list.
  std::vector<long> &shown = shown_[index];
  shown.clear();
  add_items(p, menus[index], 0, shown);
  return p;
}

long SysMenuBarModel::commandForItem(int id, int index) const {
  auto it = shown_.find(index);
  if (it == shown_.end()) return 0;
  return id > 0 && id <= (int)it->second.size() ? it->second[id - 1] : 0;
}

void SysMenuBarModel::menuItemSelected(int id, int index) {
  // An id that no longer resolves gives 0, and then no command is sent.
  if (long cmd = commandForItem(id, index)) sysmenu_sendcommand(cmd);
}

} // namespace zek

/* "bringalltofront": every window of ours comes up, none takes focus */
void interface_bringalltofront() {
  auto &d = juce::Desktop::getInstance();
  for (int i = d.getNumComponents() - 1; i >= 0; i--)
    if (auto *c = d.getComponent(i); c && c->isVisible()) zek::windowToFront(c, false);
}

/* the system's minimise-all command */
void interface_minimizeall() {
  auto &d = juce::Desktop::getInstance();
  for (int i = d.getNumComponents() - 1; i >= 0; i--)
    if (auto *c = d.getComponent(i); c && c->isVisible())
      if (auto *peer = c->getPeer()) peer->setMinimised(true);
}

/* the native handle of the front document window: the focused one, else
   the newest shown window that is not a menu or other temporary window */
void *interface_frontnativewindow() {
  auto &d = juce::Desktop::getInstance();
  juce::ComponentPeer *front = nullptr;
  for (int i = 0; i < d.getNumComponents(); i++) {
    auto *c = d.getComponent(i);
    auto *peer = c ? c->getPeer() : nullptr;
    if (!peer || !c->isVisible() || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary)) continue;
    if (peer->isFocused()) return peer->getNativeHandle();
    // Overwritten at each match, so without a focused window the last eligible one in desktop
    // order is left.
    front = peer;
  }
  return front ? front->getNativeHandle() : nullptr;
}
