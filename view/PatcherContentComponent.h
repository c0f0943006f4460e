/* The viewport's viewed component: its bounds are the scrollable area;
   it passes mouse and key events to its patcher component and keeps the
   keyboard focus order of the boxes.  Main thread. */
#ifndef ZEK_VIEW_PATCHERCONTENTCOMPONENT_H
#define ZEK_VIEW_PATCHERCONTENTCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zek::view {

class PatcherComponent;

class PatcherContentComponent : public juce::Component {
public:
  explicit PatcherContentComponent(PatcherComponent *owner);
  ~PatcherContentComponent() override { deleteAllChildren(); }

  PatcherComponent *getOwner() const { return owner; }

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &k) override;
  bool keyStateChanged(bool isKeyDown) override;
  /* a held key pressed again after this is no repeat */
  void focusLost(FocusChangeType) override;

private:
  PatcherComponent *owner;
};

}  // namespace zek::view

#endif
