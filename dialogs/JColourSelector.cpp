/* The colour picker's components.  The colour and its hue, saturation and
   value stay in step: every change goes through setCurrentColour, setHue
   or setSV, which update the children and broadcast one change.  Main
   thread. */
#include "dialogs/JColourSelector.h"

#include <algorithm>
#include <cmath>

#include "dialogs/localized.h"
#include "dialogs/ZekLookAndFeel.h"
#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek.h"
#include "zek/zek_dialog.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_jgraphics.h"

extern "C" {
// Lets the user pick a colour with sliders, a saturation and value field, a hue strip and a grid
// of swatches, all kept in step by JColourSelector. A child does not change itself: it calls a
// setter on its owner, which stores the new colour and then calls update() to move the children
// and notify listeners. Each setter returns early when nothing changed, and that is what ends the
// round trip through the sliders. This variable holds the number format of the slider texts and is
// shared by all pickers, so a new one opens in the format last chosen.
int s_swatches_displaymode = 2;
}
extern "C" void swatches_setdirty(void);
extern "C" long swatches_isinited(void);

namespace zek::dialogs {

namespace {

// Forces full opacity when the picker was not made with the ALPHA flag.
juce::Colour opaque_unless(int flags, juce::Colour c) {
  return (flags & JColourSelector::ALPHA) ? c : c.withAlpha((juce::uint8)255);
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

class SpaceMarker : public juce::Component {
 public:
  // Mouse events pass through the marker to the view below, so a drag can start on top of it.
  SpaceMarker() { setInterceptsMouseClicks(false, false); }
  // A dark ring with a light ring inside it, so that one of them stands out on any colour beneath.
  void paint(juce::Graphics &g) override {
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(getLocalBounds().toFloat().reduced(1.0f), 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(getLocalBounds().toFloat().reduced(2.0f), 1.0f);
  }
};

class HueMarker : public juce::Component {
 public:
  HueMarker() { setInterceptsMouseClicks(false, false); }
  void paint(juce::Graphics &g) override {
    float w = (float)getWidth(), h = (float)getHeight();
    juce::Path p;
    // The two triangles point inwards from the sides and leave the middle open: at width 50 their
    // tips are at 15 and 35.
    p.addTriangle(1.0f, 1.0f, w * 0.3f, h * 0.5f, 1.0f, h - 1.0f);
    p.addTriangle(w - 1.0f, 1.0f, w * 0.7f, h * 0.5f, w - 1.0f, h - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(p);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(p, juce::PathStrokeType(1.2f));
  }
};

}  // namespace

/* ---- sliders and buttons ---- */

JColourComponentSlider::JColourComponentSlider(const juce::String &name, JColourSelector &owner)
    : juce::Slider(name), owner_(owner) {
  if (juce::LookAndFeel *laf = zeklookandfeel_get()) setLookAndFeel(laf);
  setRange(0.0, 255.0, 1.0);
}

// The text depends on the owner's mode as well as the value, so a change of mode needs
// updateText() on each slider, which setDisplayMode() does.
juce::String JColourComponentSlider::getTextFromValue(double v) {
  return JColourSelector::textForValue(owner_.getDisplayMode(), v);
}

double JColourComponentSlider::getValueFromText(const juce::String &text) {
  return JColourSelector::valueForText(owner_.getDisplayMode(), text);
}

ColourTextButton::ColourTextButton(const juce::String &text, int id, const juce::String &tooltip)
    : juce::TextButton(text, tooltip), id_(id) {}

/* ---- the picker ---- */

juce::String JColourSelector::textForValue(int mode, double value) {
  // A value of 128 reads "128" in mode 1, "0.50" in mode 2 and "80" in mode 3; another mode gives
  // an empty text.
  int v = (int)value;
  switch (mode) {
    case 1: return juce::String::formatted("%d", v);
    case 2: return juce::String::formatted("%.2f", value / 255.0);
    case 3: return juce::String::formatted("%X", v);
    default: return {};
  }
}

// The reverse of textForValue(), giving a value from 0 to 255 in every mode. Input out of range is
// clamped, so "300" in mode 1 gives 255, and text without a number gives 0. In mode 2 "0.5" gives
// 127.5, which the slider rounds to its whole step.
double JColourSelector::valueForText(int mode, const juce::String &text) {
  juce::String t = text.trim();
  switch (mode) {
    case 1: return std::clamp(t.getIntValue(), 0, 255);
    case 2: return std::clamp(t.getDoubleValue(), 0.0, 1.0) * 255.0;
    case 3: return (double)std::clamp(t.getHexValue32(), 0, 255);
    default: return 0;
  }
}

// The flags decide which groups of children are built, and they are tested again in layout and
// painting. The final update() brings the new children in line with the starting colour.
JColourSelector::JColourSelector(int flags, int edgeGap, int spaceGap) : flags_(flags), edgeGap_(edgeGap) {
  displayMode_ = s_swatches_displaymode;
  if (flags & SLIDERS) {
    const char *names[4] = {"red", "green", "blue", "alpha"};
    for (int i = 0; i < 4; i++) {
      sliders_[i] = new JColourComponentSlider(juce::translate(names[i]), *this);
      addAndMakeVisible(sliders_[i]);
      sliders_[i]->addListener(this);
    }
    // The alpha slider exists even without the ALPHA flag, so update() and sliderValueChanged()
    // can treat the sliders as a full set of four; it is just hidden.
    sliders_[3]->setVisible((flags & ALPHA) != 0);
  }
  if (flags & SPACE) {
    // The views take hue, saturation and value by reference, so they follow the picker's own
    // numbers without being handed new ones.
    space_ = new JColourSpaceView(*this, h_, s_, v_, spaceGap);
    hue_ = new JHueSelectorComp(*this, h_, s_, v_, spaceGap);
    addAndMakeVisible(space_);
    addAndMakeVisible(hue_);
  }
  if (flags & BUTTONS) {
    const juce::String texts[6] = {"0-255",
                                   "0-1",
                                   "hex",
                                   localized("colorselector", "store"),
                                   localized("colorselector", "load"),
                                   localized("colorselector", "save")};
    for (int i = 0; i < 6; i++) {
      buttons_[i] = new ColourTextButton(texts[i], i + 1, juce::String());
      // The three formats and store stay down when clicked; load and save are plain push buttons.
      buttons_[i]->setClickingTogglesState(i < 4);
      addAndMakeVisible(buttons_[i]);
      buttons_[i]->addListener(this);
    }
    int m = std::clamp(displayMode_, 1, 3);
    // The synchronous notification runs buttonClicked() from here, which sets the display mode. It
    // must come after the loop because that handler touches all three format buttons.
    buttons_[m - 1]->setToggleState(true, juce::sendNotificationSync);
  }
  update();
}

// Delivers a change message that is still waiting, then deletes the children while the picker they
// refer to still exists. Each pointer is set to null before its delete, so a late callback meets
// null and not a dead child.
JColourSelector::~JColourSelector() {
  dispatchPendingMessages();
  swatches_.clear();
  for (auto *&s : sliders_) delete std::exchange(s, nullptr);
  for (auto *&b : buttons_) delete std::exchange(b, nullptr);
  delete std::exchange(space_, nullptr);
  delete std::exchange(hue_, nullptr);
}

juce::Colour JColourSelector::getCurrentColour() const { return opaque_unless(flags_, colour_); }

// The sliders report back after update(), but by then they spell out the colour already held, so
// the first test stops the loop.
void JColourSelector::setCurrentColour(const juce::Colour &c) {
  if (c == colour_) return;
  colour_ = opaque_unless(flags_, c);
  updateHSV();
  update();
}

void JColourSelector::updateHSV() { colour_.getHSB(h_, s_, v_); }

// Recomputes the colour from the hue but not the hue from the colour. A grey has no hue of its
// own, so going through updateHSV() would throw the chosen hue away whenever the saturation or
// value is zero.
void JColourSelector::setHue(float h) {
  h = clamp01(h);
  if (h == h_) return;
  h_ = h;
  colour_ = juce::Colour(h_, s_, v_, colour_.getFloatAlpha());
  update();
}

// Like setHue(), keeps the hue as it stands, so dragging down to black and back returns to the
// same hue.
void JColourSelector::setSV(float s, float v) {
  s = clamp01(s);
  v = clamp01(v);
  if (s == s_ && v == v_) return;
  s_ = s;
  v_ = v;
  colour_ = juce::Colour(h_, s_, v_, colour_.getFloatAlpha());
  update();
}

void JColourSelector::update() {
  if (sliders_[0]) {
    const juce::uint8 parts[4] = {colour_.getRed(), colour_.getGreen(), colour_.getBlue(), colour_.getAlpha()};
    // The notification is asynchronous so that all four sliders hold their new values before
    // sliderValueChanged() reads them. A synchronous call after the first one would mix the new
    // red with the old green and blue.
    for (int i = 0; i < 4; i++) sliders_[i]->setValue(parts[i], juce::sendNotificationAsync);
  }
  if (space_) space_->updateIfNeeded();
  if (hue_) hue_->updateIfNeeded();
  // Limits the repaint to the band at the top, where the preview is drawn.
  if (flags_ & PREVIEW) repaint(0, edgeGap_, getWidth(), topSpace_);
  // Listeners are told later on the message loop, and several changes in a row may reach them as
  // one.
  sendChangeMessage();
}

// Hidden sliders are left out of the text update.
void JColourSelector::setDisplayMode(int m) {
  m = std::clamp(m, 1, 3);
  displayMode_ = m;
  s_swatches_displaymode = m;
  for (auto *s : sliders_)
    if (s && s->isVisible()) s->updateText();
}

void JColourSelector::endStoring() {
  // Switching the button off runs buttonClicked(), which clears storing_ and repaints. Without
  // buttons the flag has to be cleared directly.
  if (buttons_[3]) buttons_[3]->setToggleState(false, juce::sendNotificationSync);
  else storing_ = false;
}

// Works out the height of each band first, gives the colour field what remains, and then lays the
// bands out downwards with y. At 300 by 420 with edge gap 4, preview, three sliders and 56
// swatches, the bands are 38 for the top, 70 for the sliders and 162 for the swatches, which
// leaves 420 - 38 - 70 - 162 - 4 = 146 for the field.
void JColourSelector::resized() {
  const int g = edgeGap_, W = getWidth(), H = getHeight();
  const int n = getNumSwatches();
  const int k = (flags_ & ALPHA) ? 4 : 3;
  // Rounds up to whole rows of eight: 56 swatches take 7 rows and 57 would take 8.
  const int swatchSpace = n >= 1 ? 22 * ((n + 7) / 8) + 2 * g : 0;
  const int sliderSpace = (flags_ & SLIDERS) ? std::min(k * 22 + g, (int)(H * 0.3)) : 0;
  const int buttonSpace = (flags_ & BUTTONS) ? g + 20 : 0;
  // paint() uses this height too, so it must be set here before the preview is drawn.
  topSpace_ = (flags_ & PREVIEW) ? std::min(2 * g + 30, (int)(H * 0.2)) : g;
  int y;
  if (flags_ & SPACE) {
    // At width 300 this is 45; after the gaps the strip itself is 41 wide.
    const int hueWidth = std::min(50, (int)(W * 0.15));
    space_->setBounds(g, topSpace_, W - hueWidth - g - 4, H - topSpace_ - sliderSpace - swatchSpace - buttonSpace - g);
    const int right = space_->getRight();
    hue_->setBounds(right + 4, topSpace_, W - g - right - 4, space_->getHeight());
    y = H - sliderSpace - swatchSpace - buttonSpace - g;
  } else {
    y = topSpace_;
  }
  if (flags_ & SLIDERS) {
    const int sh = std::max(4, sliderSpace / k);
    for (int i = 0; i < 4; i++) {
      sliders_[i]->setBounds((int)(W * 0.2), y, (int)(W * 0.72), sh - 2);
      // A hidden alpha slider gets bounds but takes no room, since y moves on just for the k
      // visible ones.
      if (i < k) y += sh;
    }
  }
  if (flags_ & BUTTONS) {
    y += g;
    int x = 2 * g;
    buttons_[0]->setBounds(x, y, 47, 20);
    buttons_[1]->setBounds(x += 50, y, 37, 20);
    buttons_[2]->setBounds(x += 40, y, 37, 20);
    x = W - 2 * g - 150;
    buttons_[3]->setBounds(x, y, 47, 20);
    buttons_[4]->setBounds(x += 50, y, 47, 20);
    buttons_[5]->setBounds(x += 50, y, 47, 20);
    y += g + 20;
  }
  if (n >= 1) {
    y += g;
    const int c = (W - 16) / 8;
    // The swatches are built at the first layout and kept by later ones as long as their number is
    // unchanged.
    if (swatches_.size() != n) {
      swatches_.clear();
      for (int i = 0; i < n; i++) addAndMakeVisible(swatches_.add(new SwatchComponent(*this, i)));
    }
    int x = 8;
    for (int i = 0; i < n; i++) {
      swatches_[i]->setBounds(x + 2, y + 2, c - 4, 18);
      x += c;
      if ((i + 1) % 8 == 0) {
        x = 8;
        y += 22;
      }
    }
  }
}

void JColourSelector::paint(juce::Graphics &g) {
  g.fillAll(juce::Colour::greyLevel(0.9f));
  const int e = edgeGap_, W = getWidth(), H = getHeight();
  if (flags_ & PREVIEW) {
    juce::Colour c = getCurrentColour();
    // Both checker colours are covered with the current colour, so transparency shows as a pattern
    // and an opaque colour as a flat field.
    g.fillCheckerBoard(juce::Rectangle<int>(2 * e, 2 * e, W - 4 * e, topSpace_ - 4 * e).toFloat(), 10.0f, 10.0f,
                       juce::Colour(0xffdddddd).overlaidWith(c), juce::Colours::white.overlaidWith(c));
  }
  if (flags_ & SLIDERS) {
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font("Arial", 11.0f, juce::Font::plain));
    for (int i = 3; i >= 0; i--) {
      auto *s = sliders_[i];
      if (!s->isVisible()) continue;
      // The name sits left of its slider, right-aligned and ending 8 pixels before it. Sliders
      // start at a fifth of the width, so at 300 the text has 52 pixels.
      g.drawText(s->getName() + ":", 0, s->getY(), s->getX() - 8, s->getHeight(), juce::Justification::centredRight,
                 false);
    }
  }
  g.setColour(juce::Colours::black);
  g.drawRect(0, 0, W, H, 1);
  juce::ignoreUnused(H);
}

void JColourSelector::mouseDown(const juce::MouseEvent &) {
  dragX_ = getX();
  dragY_ = getY();
}

void JColourSelector::mouseDrag(const juce::MouseEvent &e) {
  setTopLeftPosition(dragX_ + e.getDistanceFromDragStartX(), dragY_ + e.getDistanceFromDragStartY());
}

// The modal test makes a second call harmless, for instance when losing the focus follows the
// Return key.
void JColourSelector::close() {
  zek::setIgnoreModalExitEvent(this, true);
  if (isCurrentlyModal()) exitModalState(0);
}

bool JColourSelector::keyPressed(const juce::KeyPress &key) {
  if (key == juce::KeyPress::returnKey) {
    close();
    return true;
  }
  return false;
}

// A click outside the modal picker counts as being done with it; the colour chosen so far stays.
void JColourSelector::inputAttemptWhenModal() { close(); }

void JColourSelector::focusLost(FocusChangeType) {
  // The true includes children, so moving the focus to a slider's text box does not close the
  // picker.
  if (!hasKeyboardFocus(true) && isCurrentlyModal()) close();
}

// Opens the picker beside the anchor, on the display that holds the anchor's top left corner.
// Where modal loops are permitted it returns when the picker closes, with 0 from close(). A null
// anchor returns 0 without showing anything.
int JColourSelector::showAt(juce::Component *anchor) {
  if (!anchor) return 0;
  juce::Rectangle<int> a = anchor->getScreenBounds();
  t_pt corner = {(double)a.getX(), (double)a.getY()};
  t_rect area = {}, near = {(double)a.getX(), (double)a.getY(), (double)a.getWidth(), (double)a.getHeight()};
  jmonitor_getdisplayrect_forpoint(1, corner, &area);
  t_rect mine = {0, 0, (double)getWidth(), (double)getHeight()};
  jgraphics_position_one_rect_near_another_rect_but_keep_inside_a_third_rect(&mine, &near, &area);
  // The position is in screen coordinates, which apply because the picker becomes a top-level
  // window just below.
  setTopLeftPosition((int)mine.x, (int)mine.y);
  zek::desktop_watch_window(*this);
  addToDesktop(256, nullptr);
  setVisible(true);
  grabKeyboardFocus();
#if JUCE_MODAL_LOOPS_PERMITTED
  return runModalLoop();
#else
  return 0;
#endif
}

void JColourSelector::sliderValueChanged(juce::Slider *) {
  // The sliders are deleted one by one in the destructor, and a callback during that time must not
  // read them.
  if (!sliders_[0]) return;
  auto byte = [&](int i) { return (juce::uint8)std::clamp((int)sliders_[i]->getValue(), 0, 255); };
  setCurrentColour(juce::Colour(byte(0), byte(1), byte(2), byte(3)));
}

// Ids 1 to 3 are the formats, 4 is store, 5 load and 6 save, as numbered in the constructor.
// Programmatic toggles that notify arrive here as well as clicks.
void JColourSelector::buttonClicked(juce::Button *b) {
  auto *cb = dynamic_cast<ColourTextButton *>(b);
  if (!cb) return;
  const int id = cb->getId();
  const bool on = cb->getToggleState();
  if (id >= 1 && id <= 3) {
    if (!on) {
      // A click on the format already chosen would switch it off, so it is switched on again and
      // one of the three stays down.
      cb->setToggleState(true, juce::dontSendNotification);
      return;
    }
    for (int i = 0; i < 3; i++)
      if (i != id - 1) buttons_[i]->setToggleState(false, juce::dontSendNotification);
    setDisplayMode(id);
  } else if (id == 4) {
    // While this is set, a click on a swatch writes to it and does not pick from it.
    storing_ = on;
    if (!on) repaint();
  } else if (id == 5) {
    char name[ZEK_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0, types[1] = {ZEK_FOURCC('J', 'S', 'O', 'N')};
    // A result of 0 means the user chose a file; a cancelled dialog leaves the palette as it was.
    if (open_dialog(name, &path, &type, types, 1) == 0) {
      swatches_read(name, path);
      /* a failed read still counts as a change, as a loaded palette does */
      swatches_setdirty();
      update();
      repaint();
    }
  } else if (id == 6) {
    // The buffer offers a default name and then receives the chosen one.
    char name[ZEK_PATH_CHARS] = "untitled.zekswatches";
    short path = 0;
    t_fourcc type = ZEK_FOURCC('J', 'S', 'O', 'N'), types[1] = {type};
    if (saveasdialog_extended(name, &path, &type, types, 1) == 0) swatches_write(name, path);
  }
}

/* ---- with swatches ---- */

ColourSelectorWithSwatches::ColourSelectorWithSwatches(int flags, int edgeGap, int spaceGap)
    : JColourSelector(flags, edgeGap, spaceGap) {
  // paint() covers the whole area, as an opaque component must.
  setOpaque(true);
  setWantsKeyboardFocus(true);
  setBroughtToFrontOnMouseClick(true);
  setMouseClickGrabsKeyboardFocus(true);
  setName("Colour");
  // Setting the size runs resized(), which creates the swatches.
  setSize(300, 420);
}

ColourSelectorWithSwatches::~ColourSelectorWithSwatches() = default;

// Loads the shared palette on first use, so the swatches have colours before they are first
// painted. The count gives seven full rows of eight.
int ColourSelectorWithSwatches::getNumSwatches() const {
  if (!swatches_isinited()) swatches_init();
  return 56;
}

juce::Colour ColourSelectorWithSwatches::getSwatchColour(int index) const {
  // Opaque black is what shows if swatches_get() leaves the value unset.
  t_jrgba c = {0, 0, 0, 1};
  swatches_get(index, &c);
  return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

void ColourSelectorWithSwatches::setSwatchColour(int index, const juce::Colour &c) {
  t_jrgba v = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  swatches_set(index, &v);
}

// Takes ownership of the marker and shows it as a child. The gap is the margin around the active
// area, which lets the marker hang over the edge at the extremes.
HsvPickerComponent::HsvPickerComponent(JColourSelector &owner, float &h, float &s, float &v, int gap,
                                       std::unique_ptr<juce::Component> marker)
    : owner_(owner), h_(h), s_(s), v_(v), gap_(gap), marker_(std::move(marker)) {
  addAndMakeVisible(marker_.get());
}

HsvPickerComponent::~HsvPickerComponent() = default;

/* ---- colour space ---- */

JColourSpaceView::JColourSpaceView(JColourSelector &owner, float &h, float &s, float &v, int gap)
    : HsvPickerComponent(owner, h, s, v, gap, std::make_unique<SpaceMarker>()) {
  setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

// Fills the area inside the gap with 2 by 2 blocks, a quarter of the fills that single pixels
// would need. Saturation grows to the right and value grows upwards, at the current hue.
void JColourSpaceView::paint(juce::Graphics &g) {
  const int e = gap_, w = getWidth(), h = getHeight();
  juce::Rectangle<int> clip = g.getClipBounds().getIntersection({e, e, w - 2 * e, h - 2 * e});
  if (clip.isEmpty()) return;
  // The start is rounded down to an even number, so that blocks fall on the same grid whatever
  // part is repainted: a clip from x 7 starts at 6. That block lies partly in the margin, where
  // clamp01() holds the saturation at 0.
  const int x0 = clip.getX() & ~1, y0 = clip.getY() & ~1;
  const int x1 = clip.getRight() | 1, y1 = clip.getBottom() | 1;
  const float sw = (float)std::max(1, w - 2 * e), sh = (float)std::max(1, h - 2 * e);
  for (int y = y0; y < y1; y += 2) {
    const float v = clamp01(1.0f - (y - e) / sh);
    for (int x = x0; x < x1; x += 2) {
      g.setColour(juce::Colour(h_, clamp01((x - e) / sw), v, 1.0f));
      g.fillRect(x, y, 2, 2);
    }
  }
}

// A drag may leave the view; setSV() clamps the result, so beyond an edge the colour stays at that
// edge.
void JColourSpaceView::mouseDrag(const juce::MouseEvent &e) {
  const float w = (float)std::max(1, getWidth() - 2 * gap_), h = (float)std::max(1, getHeight() - 2 * gap_);
  owner_.setSV((e.x - gap_) / w, 1.0f - (e.y - gap_) / h);
}

void JColourSpaceView::updateIfNeeded() {
  // The background depends on the hue alone. A change of saturation or value moves the marker and
  // spares the costly repaint.
  if (lastHue_ != h_) {
    lastHue_ = h_;
    repaint();
  }
  const int e = gap_;
  // The marker is two gaps wide, so placing its left edge at the bare offset puts its centre on
  // the point. At width 247, gap 7 and saturation 1 the left edge is 233 and the centre 240, the
  // right end of the active area.
  marker_->setBounds(juce::roundToInt((getWidth() - 2 * e) * s_), juce::roundToInt((getHeight() - 2 * e) * (1 - v_)),
                     2 * e, 2 * e);
}

/* ---- hue strip ---- */

JHueSelectorComp::JHueSelectorComp(JColourSelector &owner, float &h, float &s, float &v, int gap)
    : HsvPickerComponent(owner, h, s, v, gap, std::make_unique<HueMarker>()) {}

// Draws one row per hue at full saturation and value. At height 146 and gap 7 the span is 132, so
// row 73 has hue 66 / 132 = 0.5, which is cyan. An empty clip runs no rows.
void JHueSelectorComp::paint(juce::Graphics &g) {
  const int e = gap_, w = getWidth(), h = getHeight();
  juce::Rectangle<int> clip = g.getClipBounds().getIntersection({e, e, w - 2 * e, h - 2 * e});
  const float span = (float)std::max(1, h - 2 * e);
  for (int y = clip.getBottom() - 1; y >= clip.getY(); y--) {
    g.setColour(juce::Colour((y - e) / span, 1.0f, 1.0f, 1.0f));
    g.fillRect(e, y, w - 2 * e, 1);
  }
}

// The same scale as paint(), so the hue chosen is the one drawn under the mouse; setHue() clamps
// drags past the ends.
void JHueSelectorComp::mouseDrag(const juce::MouseEvent &e) {
  owner_.setHue((e.y - gap_) / (float)std::max(1, getHeight() - 2 * gap_));
}

void JHueSelectorComp::updateIfNeeded() {
  // The strip's colours do not depend on the current hue, so moving the marker is enough.
  marker_->setBounds(0, juce::roundToInt((getHeight() - 2 * gap_) * h_), getWidth(), 2 * gap_);
}

/* ---- swatches ---- */

SwatchComponent::SwatchComponent(JColourSelector &owner, int index) : owner_(owner), index_(index) {}

// While storing, the swatch under the mouse gets a black frame to show where the colour will go.
// The colour is drawn over a checker pattern so that its transparency can be seen.
void SwatchComponent::paint(juce::Graphics &g) {
  juce::Rectangle<int> area = getLocalBounds();
  if (owner_.isStoring() && hover_) {
    g.setColour(juce::Colours::black);
    g.drawRect(area, 1);
    area = area.reduced(2);
  }
  juce::Colour c = owner_.getSwatchColour(index_);
  g.fillCheckerBoard(area.toFloat(), 6.0f, 6.0f, juce::Colour(0xffdddddd).overlaidWith(c),
                     juce::Colours::white.overlaidWith(c));
  if (hover_) {
    // The number is drawn in a colour that contrasts with the swatch, and it counts from 1 while
    // the index counts from 0.
    g.setColour(c.contrasting());
    g.setFont(juce::Font(10.0f, juce::Font::bold));
    g.drawSingleLineText(juce::String::formatted("%d", index_ + 1), 3, 9);
  }
}

void SwatchComponent::mouseEnter(const juce::MouseEvent &) {
  hover_ = true;
  repaint();
}

void SwatchComponent::mouseExit(const juce::MouseEvent &) {
  hover_ = false;
  repaint();
}

// Either stores the current colour in this swatch or makes the swatch's colour current. Storing
// ends with one swatch, so the store button must be pressed again for the next.
void SwatchComponent::mouseDown(const juce::MouseEvent &) {
  if (owner_.isStoring()) {
    owner_.endStoring();
    owner_.setSwatchColour(index_, owner_.getCurrentColour());
    repaint();
  } else {
    owner_.setCurrentColour(owner_.getSwatchColour(index_));
  }
}

}  // namespace zek::dialogs
