/* The view clock seam: the toolkit's counter and modifier state unless a
   test has set simulated ones.  Main thread. */
#include "view/ViewClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

namespace {
// Switches time, modifier and mouse-button queries between the toolkit and the values held here,
// through the one flag s_simulated. Only simulateClock sets that flag, so faked keys and buttons
// have no effect until it has run; useRealClock clears it together with them. The fade observer is
// independent of the flag.
bool s_simulated;
uint32_t s_now;
bool s_shift;
bool s_command, s_button;
FadeObserver s_fadeObserver;
}  // namespace

uint32_t millisecondCounter() { return s_simulated ? s_now : juce::Time::getMillisecondCounter(); }

bool shiftKeyDown() {
  if (s_simulated) return s_shift;
  return juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
}

bool commandKeyDown() {
  if (s_simulated) return s_command;
  return juce::ModifierKeys::getCurrentModifiersRealtime().isCommandDown();
}

bool anyMouseButtonDown() {
  if (s_simulated) return s_button;
  return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

void simulateCommand(bool down) { s_command = down; }
void simulateMouseButton(bool down) { s_button = down; }

void simulateClock(uint32_t now) {
  s_simulated = true;
  s_now = now;
}
// Unsigned, so it wraps as the real counter does: 10 ms past 0xFFFFFFFB gives 5.
void advanceClock(uint32_t ms) { s_now += ms; }
void simulateShift(bool down) { s_shift = down; }
void useRealClock() {
  s_simulated = false;
  s_shift = s_command = s_button = false;
}
bool clockIsSimulated() { return s_simulated; }

void setFadeObserver(FadeObserver fn) { s_fadeObserver = fn; }
void notifyFade(void *component, bool fadeIn, int milliseconds) {
  if (s_fadeObserver) s_fadeObserver(component, fadeIn, milliseconds);
}

}  // namespace zek::view
