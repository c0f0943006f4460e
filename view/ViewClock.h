/* The view's sense of time and of the Shift key, behind one seam so that
   animated scrolls and presentation fades run on a simulated clock in
   tests.  Counter differences are taken as unsigned 32-bit values, so a
   wrap of the millisecond counter never ends an animation early.  Main
   thread. */
#ifndef ZEK_VIEW_VIEWCLOCK_H
#define ZEK_VIEW_VIEWCLOCK_H

#include <cstdint>

namespace zek::view {

/* the toolkit's millisecond counter, or the simulated one */
uint32_t millisecondCounter();
/* the real-time Shift state, or the simulated one */
bool shiftKeyDown();
/* the real-time Command state and whether any mouse button is down
   anywhere, or the simulated ones */
bool commandKeyDown();
bool anyMouseButtonDown();
void simulateCommand(bool down);
void simulateMouseButton(bool down);

/* Tests: a fixed counter value and Shift state; useRealClock goes back. */
void simulateClock(uint32_t now);
void advanceClock(uint32_t ms);
void simulateShift(bool down);
void useRealClock();
bool clockIsSimulated();

/* a - b as a signed distance, right across a wrap of the counter */
inline int32_t counterDifference(uint32_t a, uint32_t b) { return (int32_t)(a - b); }

/* Component fades go through here so that tests can see the duration
   asked: the observer (null: none) hears every fade before it starts. */
using FadeObserver = void (*)(void *component, bool fadeIn, int milliseconds);
void setFadeObserver(FadeObserver fn);
void notifyFade(void *component, bool fadeIn, int milliseconds);

}  // namespace zek::view

#endif
