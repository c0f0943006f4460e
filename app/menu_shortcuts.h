/* The menu bar's keyboard shortcuts and the bar every document window
   shows.  Main thread. */
#ifndef ZEK_APP_MENU_SHORTCUTS_H
#define ZEK_APP_MENU_SHORTCUTS_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek {

/* The menu bar model all windows share. */
juce::MenuBarModel *sysmenu_barmodel();

/* The command id of the enabled bar item whose shortcut is this key
   (Ctrl stands for the command key), or 0.  The menu holding it is
   brought up to date first, as when it opens. */
long sysmenu_commandforkey(const juce::KeyPress &key);

/* Runs the command of the key's item; true when there was one. */
bool sysmenu_processkey(const juce::KeyPress &key);

/* Gives a plain toolkit window of ours the bar and its shortcuts, as the
   document windows have them: here the bar lives in each window. */
void sysmenu_attachbar(juce::DocumentWindow &window);

}  // namespace zek

#endif
