/* A toolbar button: drawn faded while disabled; its caption shows the
   down caption while the button is toggled on. */
#include "view/window/PatcherToolbarButton.h"

#include "zek/zek_dialogs.h"

namespace zek::view {

// Ties the lifetime of a floating caption to the mouse: entering builds the caption and hands its
// text to the command's clue, while leaving, a visibility change or destruction drops it. The
// toggle state picks both the icon and the caption text, and the button records the state its
// caption was built for, so that updateCaption rebuilds only after a flip.
PatcherToolbarButton::PatcherToolbarButton(juce::Toolbar *toolbar, int id, const juce::String &caption,
                                           const juce::String &downCaption, std::unique_ptr<juce::Drawable> normal,
                                           std::unique_ptr<juce::Drawable> toggled, t_jcommand *command,
                                           bool destroyCaptionOnClick)
    : juce::ToolbarItemComponent(id, caption, true),
      toolbar_(toolbar),
      normal_(std::move(normal)),
      toggled_(std::move(toggled)),
      downCaption_(downCaption),
      command_(command),
      destroyCaptionOnClick_(destroyCaptionOnClick) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
}

PatcherToolbarButton::~PatcherToolbarButton() { destroyCaptionComponent(); }

void PatcherToolbarButton::createCaptionComponent() {
  captionState_ = getToggleState() ? 1 : 0;
  juce::String text = getToggleState() ? downCaption_ : getButtonText();
  // Replacing the pointer destroys a caption that is still up, so a button has at most one.
  caption_ = std::make_unique<ToolbarCaptionComponent>(text, isEnabled());
  caption_->showBelow(this);
}

void PatcherToolbarButton::destroyCaptionComponent() { caption_.reset(); }

void PatcherToolbarButton::updateCaption() {
  // Without a caption there is nothing to refresh, so polling a button away from the mouse never
  // makes one appear.
  if (caption_ && (getToggleState() ? 1 : 0) != captionState_) createCaptionComponent();
}

void PatcherToolbarButton::mouseEnter(const juce::MouseEvent &e) {
  juce::ToolbarItemComponent::mouseEnter(e);
  createCaptionComponent();
  // A button made for a menu has no command: it gets a caption but no clue.
  if (command_) jcommand_showclue(command_, caption_ ? caption_->getText().toRawUTF8() : "");
}

void PatcherToolbarButton::mouseExit(const juce::MouseEvent &e) {
  juce::ToolbarItemComponent::mouseExit(e);
  destroyCaptionComponent();
  if (command_) jclue_clear();
}

void PatcherToolbarButton::visibilityChanged() {
  juce::ToolbarItemComponent::visibilityChanged();
  destroyCaptionComponent();
}

bool PatcherToolbarButton::getToolbarItemSizes(int depth, bool, int &preferred, int &minimum, int &maximum) {
  preferred = minimum = maximum = depth;
  return true;
}

void PatcherToolbarButton::paintButtonArea(juce::Graphics &g, int w, int h, bool, bool) {
  juce::Drawable *image = getToggleState() && toggled_ ? toggled_.get() : normal_.get();
  // The image sits 2 pixels in on each side, so a 24 by 24 button draws into 20 by 20, and at 4 or
  // less nothing would be left.
  if (!image || w <= 4 || h <= 4) return;
  juce::Rectangle<float> area(2.0f, 2.0f, (float)(w - 4), (float)(h - 4));
  if (isEnabled()) {
    image->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
    return;
  }
  // The icon is rendered into its own image first, so that the fade applies once to the finished
  // picture and overlapping shapes do not show through each other.
  juce::Image faded(juce::Image::ARGB, w - 4, h - 4, true);
  {
    // The inner scope ends this Graphics before the pixels are changed below.
    juce::Graphics ig(faded);
    image->drawWithin(ig, faded.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
  }
  faded.multiplyAllAlphas(0.3f);
  g.drawImageAt(faded, 2, 2);
}

}  // namespace zek::view
