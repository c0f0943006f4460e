/* Canvas-following components.  Main thread. */
#include "view/ZoomableComponent.h"

#include "view/ViewClock.h"

namespace zek::view {

const juce::Identifier PROP_ZOOMABLECOMPONENT("ZoomableComponent");

namespace {
/* The toolkit's property set makes room for eight entries at its first,
   three times what a box or cord component ever carries, and offers no
   way to ask for less.  Its array is reached by naming the private
   members in an explicit instantiation, the one standard way. */
using PropertyArray = juce::Array<juce::NamedValueSet::NamedValue>;
using PropertyStore = juce::ArrayBase<juce::NamedValueSet::NamedValue, juce::DummyCriticalSection>;
using SetArray = PropertyArray juce::NamedValueSet::*;
using ArrayStore = PropertyStore PropertyArray::*;
SetArray setArray();
ArrayStore arrayStore();
template <SetArray M>
struct SetArrayOf {
  friend SetArray setArray() { return M; }
};
template <ArrayStore M>
struct ArrayStoreOf {
  friend ArrayStore arrayStore() { return M; }
};
template struct SetArrayOf<&juce::NamedValueSet::values>;
template struct ArrayStoreOf<&PropertyArray::values>;
}  // namespace

ZoomableComponent::ZoomableComponent(ZoomController *zc, int propertySlots) : zoomController(zc) {
  if (propertySlots > 0) ((getProperties().*setArray()).*arrayStore()).setAllocatedSize(propertySlots);
  getProperties().set(PROP_ZOOMABLECOMPONENT, true);
}

ZoomableComponent::~ZoomableComponent() { deleteAllChildren(); }

void ZoomableComponent::updateComponentBounds(bool mayAnimate) {
  juce::Component *parent = getParentComponent();
  if (!parent || !zoomController) return;
  double x, y, w, h;
  getBoundsCanvasRelative(x, y, w, h);
  int x1, y1, x2, y2;
  zoomController->canvasToComponentPosition(parent, x, y, x1, y1);
  zoomController->canvasToComponentPosition(parent, x + w, y + h, x2, y2);
  juce::Rectangle<int> target(x1, y1, x2 - x1, y2 - y1);
  int ms = mayAnimate ? zoomController->getAnimationDuration() : 0;
  /* an animation would show a hidden component again */
  if (ms != 0 && isVisible()) {
    zoomController->getComponentAnimator().animateComponent(this, target, getAlpha(), ms, false, 1.0, 1.0);
  } else {
    setBounds(target);
  }
}

void ZoomableComponent::paint(juce::Graphics &g) { paint(g, zoomController->getTransformForPaint()); }
void ZoomableComponent::paintOverChildren(juce::Graphics &g) {
  paintOverChildren(g, zoomController->getTransformForPaint());
}

}  // namespace zek::view
