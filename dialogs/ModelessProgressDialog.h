/* A modeless progress window: a read-only message, a progress bar and,
   when a callback is given, a Cancel button that calls it.  Nothing in the
   system opens one yet.  Main thread. */
#ifndef ZEK_DIALOGS_MODELESSPROGRESSDIALOG_H
#define ZEK_DIALOGS_MODELESSPROGRESSDIALOG_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zek {

class ModelessProgressDialog : public juce::DocumentWindow, private juce::Button::Listener {
 public:
  enum { X = 150, Y = 150, WIDTH = 480, HEIGHT = 120 };
  ModelessProgressDialog(const juce::String &title, const juce::String &message, std::function<void()> onCancel);
  ~ModelessProgressDialog() override;
  /* 0 .. 1 */
  void setProgress(double value) { progress = value; }
  void setMessage(const juce::String &message) { text.setText(message, false); }
  juce::Button *cancelButton() { return cancel.get(); }

 private:
  void buttonClicked(juce::Button *) override;
  double progress = 0;
  juce::Component content;
  juce::TextEditor text;
  juce::ProgressBar bar{progress};
  std::unique_ptr<juce::TextButton> cancel;
  std::function<void()> onCancel;
};

}  // namespace zek

#endif
