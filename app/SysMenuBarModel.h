/* The menu bar each window shows: the system menus of the model (the
   application menu first, Help last), rebuilt when the model changes; a
   menu runs the update hook as it opens, and a chosen item sends its
   command id as the application's command event.  Main thread. */
#ifndef ZEK_APP_SYSMENUBARMODEL_H
#define ZEK_APP_SYSMENUBARMODEL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

#include "app/sysmenu_internal.h"

namespace zek {

class SysMenuBarModel : public juce::MenuBarModel {
 public:
  SysMenuBarModel();
  ~SysMenuBarModel() override;
  juce::StringArray getMenuBarNames() override;
  juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String &menuName) override;
  void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;
  /* the command id of an item id of the menu of that title, as last shown, 0 for none */
  long commandForItem(int menuItemID, int topLevelMenuIndex) const;

 private:
  void menus_changed();
  void add_items(juce::PopupMenu &p, t_sysmenu *m, int depth, std::vector<long> &shown);
  /* by title index: the command id of each shown item, by item id - 1;
     kept for each title, since a bar's overflow menu shows several at once */
  std::map<int, std::vector<long>> shown_;
  unsigned long generation_ = 0;
};

/* A picture file named by an interface, found in the search path; null
   when it is not set, not found or not a picture. */
std::unique_ptr<juce::Drawable> drawable_for_icon(t_symbol *icon);

/* What a menu item shows before its text: its picture file, or for the
   colour menu's icons 143 to 159 a swatch of box colours 0 to 15 and, last,
   a crossed-out "no colour" swatch; null for none. */
std::unique_ptr<juce::Drawable> sysmenu_itemicon(const SysMenuItem &item);

/* the toolkit's text of a model item's shortcut ("" for none) */
juce::String sysmenu_shortcuttext(const SysMenuItem &item);

} // namespace zek

#endif
