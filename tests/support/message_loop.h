/* Window tests poll the message loop with generous budgets: the machine
   running them may be loaded. */
#ifndef ZEK_TESTS_SUPPORT_MESSAGE_LOOP_H
#define ZEK_TESTS_SUPPORT_MESSAGE_LOOP_H

#include <juce_events/juce_events.h>

namespace zektest {

inline void run_loop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

/* true once done() holds, polling every 20 ms for up to ms */
template <typename F>
bool wait_for(F done, int ms = 8000) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    run_loop(20);
  }
  return done();
}

}  // namespace zektest

#endif
