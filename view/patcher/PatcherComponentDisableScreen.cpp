/* The disable screen.  Main thread. */
#include "view/patcher/PatcherComponentDisableScreen.h"

#include "view/patcher/PatcherComponent.h"

namespace zek::view {

// Copies the patcher component's size once, then keeps it current by listening to that component
// until the destructor takes the listener off.
PatcherComponentDisableScreen::PatcherComponentDisableScreen(PatcherComponent *c) : covered(c) {
  setInterceptsMouseClicks(true, true);
  setAlwaysOnTop(true);
  setBounds(0, 0, c->getWidth(), c->getHeight());
  c->addComponentListener(this);
}

// The pointer is used here, so the patcher component must outlive the screen.
PatcherComponentDisableScreen::~PatcherComponentDisableScreen() { covered->removeComponentListener(this); }

void PatcherComponentDisableScreen::paint(juce::Graphics &g) {
  g.fillAll(juce::Colour::fromFloatRGBA(245 / 255.f, 245 / 255.f, 245 / 255.f, 0.7f));
}

void PatcherComponentDisableScreen::componentMovedOrResized(juce::Component &c, bool, bool wasResized) {
  // A move alone changes no size and is ignored.
  if (wasResized) setBounds(0, 0, c.getWidth(), c.getHeight());
}

}  // namespace zek::view
