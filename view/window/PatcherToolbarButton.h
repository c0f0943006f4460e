/* One button of the patcher toolbar: a square icon that follows its
   command's enable and check states, with a caption while the mouse is
   over it.  Main thread. */
#ifndef ZEK_VIEW_PATCHERTOOLBARBUTTON_H
#define ZEK_VIEW_PATCHERTOOLBARBUTTON_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "view/window/ToolbarCaptionComponent.h"
#include "zek/zek.h"
#include "zek/zek_jmenu.h"

namespace zek::view {

// Couples a toolbar item with its images, a caption it owns and a command pointer it only borrows.
// The mouse handlers make and drop the caption, the toolbar's factory calls updateCaption after
// setting the toggle state, and its click handler asks shouldDestroyCaptionOnClick before the item
// is run.
class PatcherToolbarButton : public juce::ToolbarItemComponent {
 public:
  PatcherToolbarButton(juce::Toolbar *toolbar, int id, const juce::String &caption, const juce::String &downCaption,
                       std::unique_ptr<juce::Drawable> normalImage, std::unique_ptr<juce::Drawable> toggledImage,
                       t_jcommand *command, bool destroyCaptionOnClick);
  ~PatcherToolbarButton() override;

  void createCaptionComponent();
  void destroyCaptionComponent();
  void updateCaption();
  bool shouldDestroyCaptionOnClick() const { return destroyCaptionOnClick_; }
  // Null while no caption is up. The next create or destroy call ends the object, so the pointer
  // must not be kept.
  ToolbarCaptionComponent *getCaption() const { return caption_.get(); }
  t_jcommand *getCommand() const { return command_; }

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void visibilityChanged() override;
  bool getToolbarItemSizes(int depth, bool vertical, int &preferred, int &minimum, int &maximum) override;
  void paintButtonArea(juce::Graphics &g, int w, int h, bool over, bool down) override;
  void contentAreaChanged(const juce::Rectangle<int> &) override {}

 private:
  juce::Toolbar *toolbar_;
  std::unique_ptr<juce::Drawable> normal_, toggled_;
  juce::String downCaption_;
  // Toggle state, 0 or 1, that the latest caption was built for; -1 until the first one is made.
  int captionState_ = -1;
  // Null when the button stands for a menu.
  t_jcommand *command_;
  std::unique_ptr<ToolbarCaptionComponent> caption_;
  bool destroyCaptionOnClick_;
};

}  // namespace zek::view

#endif
