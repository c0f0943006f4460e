/* The fixed 65536 x 65536 world holding the six layers: moving the
   scrollable area moves only the world inside the content, never the
   layers or their children.  Nothing buffers the world to an image.
   Main thread. */
#ifndef ZEK_VIEW_PATCHERWORLDCOMPONENT_H
#define ZEK_VIEW_PATCHERWORLDCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

enum { WORLD_SIZE = 65536, WORLD_OFFSET = 32768 };

class PatcherWorldComponent : public juce::Component {
public:
  PatcherWorldComponent() : juce::Component("world") {}
  ~PatcherWorldComponent() override { deleteAllChildren(); }
};

}  // namespace zek::view

#endif
