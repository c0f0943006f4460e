/* The colour picker: preview strip, saturation-brightness field with a hue
   strip, component sliders in three number formats, a button row and,
   for ColourSelectorWithSwatches, the application's 56 swatches.  Made on
   the caller's stack and run modally by showAt.  Main thread. */
#ifndef ZEK_DIALOGS_JCOLOURSELECTOR_H
#define ZEK_DIALOGS_JCOLOURSELECTOR_H

#include <juce_gui_basics/juce_gui_basics.h>

// Declares a modal colour picker that holds one colour twice, as a juce::Colour and as hue,
// saturation and value floats, together with the child components that show and edit it. The
// picking areas bind to the three floats by reference and know their selector, so they can read
// the position directly and have setHue and setSV for reporting a pick. Sliders and buttons report
// through the Listener interfaces the selector implements. Swatch storage goes through virtual
// calls, which ColourSelectorWithSwatches overrides. Clients register as a ChangeListener and read
// getCurrentColour in the callback, as PatcherColourPopup does.
extern "C" int s_swatches_displaymode;

namespace zek::dialogs {

class JColourSelector;

class JColourComponentSlider : public juce::Slider {
 public:
  JColourComponentSlider(const juce::String &name, JColourSelector &owner);
  juce::String getTextFromValue(double v) override;
  double getValueFromText(const juce::String &text) override;

 private:
  // Held by reference and not owned: the slider must not outlive its selector.
  JColourSelector &owner_;
};

class ColourTextButton : public juce::TextButton {
 public:
  ColourTextButton(const juce::String &text, int id, const juce::String &tooltip);
  int getId() const { return id_; }
  juce::Font getFont() const { return juce::Font("Arial", 11.0f, juce::Font::bold); }

 private:
  int id_;
};

class JColourSpaceView;
class JHueSelectorComp;
class SwatchComponent;

class JColourSelector : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener {
 public:
  // The values are separate bits, so parts are combined by adding: 31 = 1 + 2 + 4 + 8 + 16 sets
  // all five, which is what PatcherColourPopup passes.
  enum { ALPHA = 1, PREVIEW = 2, SLIDERS = 4, SPACE = 8, BUTTONS = 16 };
  JColourSelector(int flags, int edgeGap, int spaceGap);
  ~JColourSelector() override;

  // A subclass with swatches overrides these three together, as the base has a count of 0 and a
  // setter that drops its arguments. While the JColourSelector constructor runs, virtual calls
  // still reach these base versions, so a subclass's count can't be seen from there.
  virtual int getNumSwatches() const { return 0; }
  virtual juce::Colour getSwatchColour(int) const { return juce::Colours::black; }
  virtual void setSwatchColour(int, const juce::Colour &) {}

  juce::Colour getCurrentColour() const;
  void setCurrentColour(const juce::Colour &c);
  void setHue(float h);
  void setSV(float s, float v);
  int showAt(juce::Component *anchor);
  void setDisplayMode(int m);
  int getDisplayMode() const { return displayMode_; }
  bool isStoring() const { return storing_; }
  void endStoring();
  int getTopSpace() const { return topSpace_; }
  int getFlags() const { return flags_; }
  float getHue() const { return h_; }
  float getSaturation() const { return s_; }
  float getValue() const { return v_; }

  // No range check: i must be 0 to 3 here and 0 to 5 in getButton. A slot that was not filled
  // gives null.
  JColourComponentSlider *getSlider(int i) const { return sliders_[i]; }
  ColourTextButton *getButton(int i) const { return buttons_[i]; }
  JColourSpaceView *getColourSpace() const { return space_; }
  JHueSelectorComp *getHueSelector() const { return hue_; }
  const juce::OwnedArray<SwatchComponent> &getSwatchComponents() const { return swatches_; }

  /* the slider text and its reading in a display mode */
  static juce::String textForValue(int mode, double value);
  // Must be given the mode the text was written in, or the digits are read in the wrong number
  // format.
  static double valueForText(int mode, const juce::String &text);

  void paint(juce::Graphics &g) override;
  void resized() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  bool keyPressed(const juce::KeyPress &key) override;
  void inputAttemptWhenModal() override;
  void focusLost(FocusChangeType) override;
  void sliderValueChanged(juce::Slider *s) override;
  void buttonClicked(juce::Button *b) override;

 protected:
  void update();
  void updateHSV();
  void close();

 private:
  juce::Colour colour_{juce::Colours::white};
  // Hue 0, saturation 0 and value 1 make white, in agreement with the initial colour_. A grey
  // carries no hue in RGB, so these floats can hold a hue that colour_ alone would lose.
  float h_ = 0, s_ = 0, v_ = 1;
  JColourComponentSlider *sliders_[4] = {};
  ColourTextButton *buttons_[6] = {};
  JColourSpaceView *space_ = nullptr;
  JHueSelectorComp *hue_ = nullptr;
  // OwnedArray deletes its elements; the raw child pointers above do not delete theirs.
  juce::OwnedArray<SwatchComponent> swatches_;
  int dragX_ = 0, dragY_ = 0;
  int flags_;
  int topSpace_ = 0;
  int edgeGap_;
  int displayMode_ = 2;
  bool storing_ = false;
};

class ColourSelectorWithSwatches : public JColourSelector {
 public:
  ColourSelectorWithSwatches(int flags, int edgeGap, int spaceGap);
  ~ColourSelectorWithSwatches() override;
  int getNumSwatches() const override;
  juce::Colour getSwatchColour(int index) const override;
  void setSwatchColour(int index, const juce::Colour &c) override;
};

/* A picking area over the selector's hue, saturation and value, with the
   marker that shows them; a press picks as a drag does. */
class HsvPickerComponent : public juce::Component {
 public:
  // h, s and v are kept as references, so they must be variables that outlive the component. The
  // marker is owned from here on.
  HsvPickerComponent(JColourSelector &owner, float &h, float &s, float &v, int gap,
                     std::unique_ptr<juce::Component> marker);
  ~HsvPickerComponent() override;
  void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }
  void resized() override { updateIfNeeded(); }
  // Runs on a resize too, so an override can't assume that the colour has changed. Being pure, it
  // must not be reached from this class's own constructor, which a size set there would do through
  // resized.
  virtual void updateIfNeeded() = 0;
  juce::Component *getMarker() const { return marker_.get(); }

 protected:
  JColourSelector &owner_;
  float &h_, &s_, &v_;
  int gap_;
  std::unique_ptr<juce::Component> marker_;
};

class JColourSpaceView : public HsvPickerComponent {
 public:
  JColourSpaceView(JColourSelector &owner, float &h, float &s, float &v, int gap);
  void paint(juce::Graphics &g) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void updateIfNeeded() override;

 private:
  // Lies outside the toolkit's hue range of 0 to 1, so no real hue equals it before one is stored.
  float lastHue_ = -1;
};

class JHueSelectorComp : public HsvPickerComponent {
 public:
  JHueSelectorComp(JColourSelector &owner, float &h, float &s, float &v, int gap);
  void paint(juce::Graphics &g) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void updateIfNeeded() override;
};

class SwatchComponent : public juce::Component {
 public:
  SwatchComponent(JColourSelector &owner, int index);
  void paint(juce::Graphics &g) override;
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;
  void mouseDown(const juce::MouseEvent &) override;

 private:
  JColourSelector &owner_;
  int index_;
  bool hover_ = false;
};

}  // namespace zek::dialogs

#endif
