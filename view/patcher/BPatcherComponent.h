/* What a bpatcher box shows in one parent view: a component placed in
   the box's component that holds an inner patcher view of the held
   patcher, scrolled by the box's offset and zoomed with the parent
   view.  It takes no clicks itself; its children do.  Main thread. */
#ifndef ZEK_VIEW_BPATCHERCOMPONENT_H
#define ZEK_VIEW_BPATCHERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "zek/zek.h"

namespace zek::view {

class BPatcherComponent : public juce::Component {
public:
  BPatcherComponent(t_object *owner, t_object *parentPatcherview);
  ~BPatcherComponent() override;

  bool hitTest(int x, int y) override;
  void paint(juce::Graphics &) override {}
  void paintOverChildren(juce::Graphics &g) override;
  void resized() override;

  t_object *getPatcherview() const { return patcherview; }
  t_object *getParentPatcherview() const { return parentPatcherview; }
  t_object *getOwner() const { return owner; }
  void ownerFreed() { owner = nullptr; }
  void updateOffset();
  void zoomTo(double factor);
  void attachToPatcher(t_object *patcher);
  void updateScroll();
  /* the object standing for this component in the box's list */
  t_object *getHandle() const { return handle; }

private:
  t_object *owner;
  t_object *parentPatcherview;
  t_object *patcherview = nullptr;
  juce::MouseCursor cursor;
  long spare = 0;
  t_object *handle = nullptr;
};

}  // namespace zek::view

#endif
