/* The keyboard state seam.  Main thread. */
#include "view/ViewKeys.h"

#include <algorithm>
#include <vector>

#include "platform/x11_keys.h"

namespace zek::view {

namespace {
bool s_simulated;
std::vector<int> s_fakeDown;
std::vector<int> s_recorded; /* codes of presses not yet seen released */
}  // namespace

bool keyCurrentlyDown(int keyCode) {
  if (s_simulated) return std::find(s_fakeDown.begin(), s_fakeDown.end(), keyCode) != s_fakeDown.end();
  return juce::KeyPress::isKeyCurrentlyDown(keyCode);
}

bool keyPressIsRepeat(const juce::KeyPress &key) {
  return std::find(s_recorded.begin(), s_recorded.end(), key.getKeyCode()) != s_recorded.end();
}

void recordKeyPress(const juce::KeyPress &key) {
  /* before the first repeat of the first key held: each after it is a
     press alone, which the record marks as a repeat */
  platform::x11_repeats_as_presses();
  if (!keyPressIsRepeat(key)) s_recorded.push_back(key.getKeyCode());
}

void keyStateSeen() {
  s_recorded.erase(std::remove_if(s_recorded.begin(), s_recorded.end(), [](int c) { return !keyCurrentlyDown(c); }),
                   s_recorded.end());
}

void keyFocusLost() { s_recorded.clear(); }

void simulateKeyDown(int keyCode, bool down) {
  s_simulated = true;
  s_fakeDown.erase(std::remove(s_fakeDown.begin(), s_fakeDown.end(), keyCode), s_fakeDown.end());
  if (down) s_fakeDown.push_back(keyCode);
}

void useRealKeys() {
  s_simulated = false;
  s_fakeDown.clear();
  s_recorded.clear();
}

}  // namespace zek::view
