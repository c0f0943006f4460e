/* The keyboard state behind one seam: whether a key is held now, and
   whether a press is an auto-repeat.  The toolkit gives no repeat flag,
   and the X server is asked for a held key's repeats as presses alone, so
   a press counts as a repeat when its key code was recorded and neither a
   release nor a loss of focus was seen since.  Tests fake the held keys.  Main thread. */
#ifndef ZEK_VIEW_VIEWKEYS_H
#define ZEK_VIEW_VIEWKEYS_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

/* the real key state, or the simulated one */
bool keyCurrentlyDown(int keyCode);
/* whether the press repeats a recorded one; records nothing */
bool keyPressIsRepeat(const juce::KeyPress &key);
/* the press was handled: the next press of its code is a repeat */
void recordKeyPress(const juce::KeyPress &key);
/* a change of the keyboard state: recorded keys now up are forgotten */
void keyStateSeen();
/* focus went away: no recorded press counts any more */
void keyFocusLost();

/* Tests: held keys are only those set here; useRealKeys goes back. */
void simulateKeyDown(int keyCode, bool down);
void useRealKeys();

}  // namespace zek::view

#endif
