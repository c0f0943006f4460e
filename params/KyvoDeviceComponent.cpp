/* The device component of a kyvowind and its overlay window.  Main
   thread. */
#include "params/KyvoDeviceComponent.h"

#include "zek/zek_jgraphics.h"

namespace zek {

// Nothing is shown yet; that waits for makeVisible. Being opaque obliges paint to cover the whole
// area.
KyvoDeviceComponent::KyvoDeviceComponent(t_kyvowind *owner, t_object *a) : kyvowind(owner), assoc(a) {
  setOpaque(true);
  setBroughtToFrontOnMouseClick(true);
}

// The overlay and the content are let go while this object is still whole, so no timer tick or
// parent window can reach it half destroyed.
KyvoDeviceComponent::~KyvoDeviceComponent() {
  makeInvisible();
  if (isOnDesktop()) removeFromDesktop();
  stopTimer();
}

void KyvoDeviceComponent::makeVisible(void *parent) {
  if (!assoc) return;
  juce::Component *c = nullptr;
  object_method(assoc, gensym("getcomponent"), &c);
  /* a component shown before is taken down first */
  if (c) makeInvisible();
  // Asked for again because makeInvisible may just have dropped the earlier content.
  content = nullptr;
  object_method(assoc, gensym("getcomponent"), &content);
  if (content) {
    content->setBounds(0, 0, getWidth(), getHeight());
    addChildComponent(content);
    // No overlay exists at this point, so this places the component at the device position, and
    // CreateOverlayWindow below takes its rectangle from there.
    updateDeviceRects();
  }
  juce::Component *child = nullptr;
  OverlayWindow *o = CreateOverlayWindow(parent, getX(), getY(), getWidth(), getHeight(), (t_object *)kyvowind, &child);
  childWindow = child;
  if (content) content->setVisible(true);
  // From here on the overlay carries the position, and the component fills it from its origin.
  setBounds(0, 0, getWidth(), getHeight());
  overlay = o;
  setVisible(true);
  if (o && o->window) o->window->addAndMakeVisible(this);
  startTimer(REPLACE_INTERVAL_MS);
}

void KyvoDeviceComponent::makeInvisible() {
  stopTimer();
  setVisible(false);
  if (isOnDesktop()) removeFromDesktop();
  // Leaves the overlay's window before that window is closed below.
  if (juce::Component *p = getParentComponent()) p->removeChildComponent(this);
  if (overlay) {
    CloseOverlayWindow(overlay);
    overlay = nullptr;
    childWindow = nullptr;
  }
  if (content) {
    removeChildComponent(content);
    content = nullptr;
  }
}

// Entries 0 to 3 place the whole content, 4 to 7 the visible part within it. For 10, 20, 400, 300,
// 5, 6, 200, 100 the visible part goes to (15, 26) at 200 by 100, and the content to (-5, -6) at
// its full 400 by 300.
void KyvoDeviceComponent::updateDeviceRects() {
  if (!assoc || !kyvowind) return;
  t_atom_long d[KYVOWIND_DEVICERECTS];
  if (object_attr_getlong_array(kyvowind, gensym("devicerects"), KYVOWIND_DEVICERECTS, d) != KYVOWIND_DEVICERECTS)
    return;
  int x = (int)(d[0] + d[4]), y = (int)(d[1] + d[5]), w = (int)d[6], h = (int)d[7];
  if (overlay) {
    MoveOverlayWindow(assoc, overlay, x, y, w, h);
    setBounds(0, 0, w, h);
  } else {
    setBounds(x, y, w, h);
  }
  if (content) content->setBounds((int)-d[4], (int)-d[5], (int)d[2], (int)d[3]);
}

juce::Colour KyvoDeviceComponent::getOwnerBackgroundColor() const {
  t_jrgba c = {1, 1, 1, 1};
  if (assoc && object_attr_getjrgba(assoc, gensym("bgcolor"), &c) == 0)
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
  return juce::Colours::white;
}

// Alpha is forced to 1 because the component is declared opaque.
void KyvoDeviceComponent::paint(juce::Graphics &g) { g.fillAll(getOwnerBackgroundColor().withAlpha(1.0f)); }

// Focus on any child counts as active, so moving between children sends -1 again, not 0.
void KyvoDeviceComponent::focusOfChildComponentChanged(FocusChangeType) {
  if (!assoc) return;
  long active = hasKeyboardFocus(true) ? -1 : 0;
  object_method(assoc, gensym("activate"), (void *)(t_ptr_int)active);
}

}  // namespace zek
