/* Drags made inside the program, dropped on a box: the box's "dragdrop"
   takes the point in the box component's pixels as two doubles.  Main
   thread. */
#include "patcher/records/jbox_calls.h"
#include "view/box/BoxComponent.h"

namespace zek::view {

void BoxComponent::sendDragDrop(t_object *drag, juce::Component *source, int x, int y) {
  jbox_send(receiver, jbox_msg::dragdrop, drag, reference, (void *)source, (double)x, (double)y);
}

}  // namespace zek::view
