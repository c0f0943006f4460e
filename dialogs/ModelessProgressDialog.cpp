/* The modeless progress window.  Main thread. */
#include "dialogs/ModelessProgressDialog.h"

#include "graphics/desktop/jdesktop_internal.h"

namespace zek {

// Builds a fixed-size window from member components and passes a Cancel click on to the callback,
// without closing or hiding itself.
ModelessProgressDialog::ModelessProgressDialog(const juce::String &title, const juce::String &message,
                                               std::function<void()> cancelled)
    : juce::DocumentWindow(title, juce::Colours::white, 0, true), onCancel(std::move(cancelled)) {
  zek::desktop_watch_window(*this);
  text.setReadOnly(true);
  text.setMultiLine(true, true);
  text.setText(message, false);
  content.setSize(WIDTH, HEIGHT);
  content.addAndMakeVisible(text);
  content.addAndMakeVisible(bar);
  text.setBounds(10, 10, WIDTH - 20, 40);
  bar.setBounds(10, 58, WIDTH - 20, 20);
  // An empty std::function tests false, so without a callback cancelButton() gives null.
  if (onCancel) {
    cancel = std::make_unique<juce::TextButton>("Cancel");
    cancel->addListener(this);
    content.addAndMakeVisible(*cancel);
    cancel->setBounds(WIDTH - 90, HEIGHT - 34, 80, 24);
  }
  // Non-owned because content is a member the window must not delete; true fits the window to the
  // size set above.
  setContentNonOwned(&content, true);
  setTopLeftPosition(X, Y);
}

// Detaches content while it still exists, before the members are destroyed.
ModelessProgressDialog::~ModelessProgressDialog() { clearContentComponent(); }

void ModelessProgressDialog::buttonClicked(juce::Button *) {
  if (onCancel) onCancel();
}

}  // namespace zek
