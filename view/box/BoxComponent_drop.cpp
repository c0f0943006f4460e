/* Drags made inside the program, dropped on a box: the box's "dragdrop"
   takes the point in the box component's pixels as two doubles.  Main
   thread. */
#include "view/box/BoxComponent.h"

namespace zek::view {

void BoxComponent::sendDragDrop(t_object *drag, juce::Component *source, int x, int y) {
  object_method(receiver, gensym("dragdrop"), drag, reference, source, (double)x, (double)y);
}

}  // namespace zek::view
