/* One drawing layer of the world: box components, cord components or
   overlays.  Deletes its children with itself.  Main thread. */
#ifndef ZEK_VIEW_PATCHERLAYERCOMPONENT_H
#define ZEK_VIEW_PATCHERLAYERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

class PatcherLayerComponent : public juce::Component {
public:
  explicit PatcherLayerComponent(const juce::String &name) : juce::Component(name) {}
  ~PatcherLayerComponent() override { deleteAllChildren(); }
};

}  // namespace zek::view

#endif
