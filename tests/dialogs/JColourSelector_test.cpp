/* The colour picker laid out and driven headless: the layout's numbers,
   the slider texts of the three display modes, the mode carried to the
   next picker, opacity without the alpha section, swatch storing. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/dialogs/dialogs_fixture.h"

#include <cstdlib>

#include "dialogs/JColourSelector.h"
#include "dialogs/dialogs_private.h"
#include "zek/zek.h"

using zek::dialogs::ColourSelectorWithSwatches;
using zek::dialogs::JColourSelector;

namespace {

// gtest takes ownership of this environment and starts the toolkit once, before the first test. It
// must be registered at static initialisation, since components can't be made before the toolkit
// is up.
const auto *env = ::testing::AddGlobalTestEnvironment(new dialogstest::HeadlessToolkit);

// The swatches and the display mode outlive a picker, so both go back to known values before each
// test. Without this, the mode left by the carry-over test would change what a later picker starts
// with.
class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    swatches_reset();
    s_swatches_displaymode = 2;
  }
};

// The two flag sets differ only in the bit of value 2: 29 is 31 - 2. With that bit, the top space
// is the smaller of 2 * 4 + 30 = 38 and 20 % of 420 = 84, so 38. Without it, only the gap of 4 is
// left.
TEST_F(Picker, SectionsWithoutPreviewHaveATopSpaceOfTheGap) {
  ColourSelectorWithSwatches p(29, 4, 7);
  p.setSize(300, 420);
  EXPECT_EQ(p.getTopSpace(), 4);
  EXPECT_EQ(p.getColourSpace()->getY(), 4);
  ColourSelectorWithSwatches q(31, 4, 7);
  q.setSize(300, 420);
  EXPECT_EQ(q.getTopSpace(), 38) << "2g + 30 below 20 % of the height";
}

TEST_F(Picker, SwatchGridAtWidth300) {
  ColourSelectorWithSwatches p(31, 4, 7);
  p.setSize(300, 420);
  const auto &sw = p.getSwatchComponents();
  // 56 swatches make seven rows of eight, so sw[8] is the first of the second row. The pitch is
  // the swatch plus the gap of 4: 31 + 4 = 35 across and 18 + 4 = 22 down.
  ASSERT_EQ(sw.size(), 56);
  EXPECT_EQ(sw[0]->getWidth(), 31);
  EXPECT_EQ(sw[0]->getHeight(), 18);
  EXPECT_EQ(sw[0]->getX(), 10);
  EXPECT_EQ(sw[1]->getX() - sw[0]->getX(), 35);
  EXPECT_EQ(sw[8]->getY() - sw[0]->getY(), 22);
  EXPECT_EQ(sw[8]->getX(), sw[0]->getX());
  /* sliders at 20 % with 72 % of the width; the hue strip beside the field */
  EXPECT_EQ(p.getSlider(0)->getX(), 60);
  EXPECT_EQ(p.getSlider(0)->getWidth(), 216);
  EXPECT_EQ(p.getHueSelector()->getX(), p.getColourSpace()->getRight() + 4);
  EXPECT_EQ(p.getButton(3)->getX(), 300 - 8 - 150);
}

TEST_F(Picker, SliderTextsInEachMode) {
  struct Case {
    int mode;
    const char *typed;
    double value;
    const char *shown;  // of the value 255
  };
  // Typed text is clamped to 0..255 after conversion. Mode 2 reads a fraction, so 0.5 gives 0.5 *
  // 255 = 127.5 and 1.5 stops at 255. Mode 3 reads hexadecimal, so 1FF, which is 511, stops at
  // 255. Modes 0 and 4 lie outside 1..3 and give the value 0 and an empty text.
  const Case cases[] = {
      {1, "300", 255, "255"}, {1, "-4", 0, "255"},    {2, "1.5", 255, "1.00"}, {2, "0.5", 127.5, "1.00"},
      {3, "FF", 255, "FF"},   {3, "1FF", 255, "FF"},  {0, "12", 0, ""},        {4, "12", 0, ""},
  };
  for (const Case &c : cases) {
    EXPECT_DOUBLE_EQ(JColourSelector::valueForText(c.mode, c.typed), c.value) << c.mode << " " << c.typed;
    EXPECT_EQ(JColourSelector::textForValue(c.mode, 255), c.shown) << c.mode;
  }
}

TEST_F(Picker, DisplayModesClampAndCarryToTheNextPicker) {
  {
    JColourSelector p(JColourSelector::SLIDERS | JColourSelector::BUTTONS, 4, 7);
    p.setDisplayMode(0);
    EXPECT_EQ(p.getDisplayMode(), 1);
    p.setDisplayMode(7);
    EXPECT_EQ(p.getDisplayMode(), 3);
  }
  // The first picker is already destroyed here, so the mode can only come from the shared setting.
  // Button index 2 belongs to mode 3, one less than the mode.
  JColourSelector next(JColourSelector::SLIDERS | JColourSelector::BUTTONS, 4, 7);
  EXPECT_EQ(next.getDisplayMode(), 3);
  EXPECT_TRUE(next.getButton(2)->getToggleState());
  EXPECT_EQ(next.getSlider(0)->getTextFromValue(255), "FF");
  next.getButton(0)->triggerClick();
  // triggerClick posts a message instead of calling the button at once, so the dispatch loop has
  // to run before the mode changes.
  juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  EXPECT_EQ(next.getDisplayMode(), 1);
  EXPECT_FALSE(next.getButton(2)->getToggleState());
}

TEST_F(Picker, WithoutTheAlphaBitEveryColourIsOpaque) {
  t_jrgba half = {1, 0, 0, 0.5};
  swatches_set(5, &half);
  // 30 is 31 without the bit of value 1, the alpha section. Both ways in are tried, a colour set
  // directly and one taken from a translucent swatch, and each has to end with alpha 255.
  ColourSelectorWithSwatches p(30, 4, 7);
  p.setSize(300, 420);
  EXPECT_FALSE(p.getSlider(3)->isVisible());
  p.setCurrentColour(juce::Colour::fromFloatRGBA(0, 1, 0, 0.25f));
  EXPECT_EQ(p.getCurrentColour().getAlpha(), 255);
  juce::MouseEvent *none = nullptr;
  (void)none;
  p.setCurrentColour(p.getSwatchColour(5));
  EXPECT_EQ(p.getCurrentColour().getAlpha(), 255);
  // The same swatch in a picker with alpha keeps its 0.5, stored as 128 of 255. This shows that
  // the opacity above comes from the picker and not from the swatch table.
  ColourSelectorWithSwatches withAlpha(31, 4, 7);
  withAlpha.setCurrentColour(withAlpha.getSwatchColour(5));
  EXPECT_EQ(withAlpha.getCurrentColour().getAlpha(), 128);
}

// Storing is a one-shot state: the button arms it, the next swatch press writes the current colour
// and disarms it, and the press after that picks again.
TEST_F(Picker, StoreThenSwatchPressStoresTheColour) {
  ColourSelectorWithSwatches p(31, 4, 7);
  p.setSize(300, 420);
  p.setCurrentColour(juce::Colours::orange);
  p.getButton(3)->triggerClick();
  juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
  ASSERT_TRUE(p.isStoring());
  auto *sw = p.getSwatchComponents()[12];
  juce::ModifierKeys none;
  juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {1, 1}, none, 0, 0, 0, 0, 0, sw, sw,
                     juce::Time::getCurrentTime(), {1, 1}, juce::Time::getCurrentTime(), 1, false);
  sw->mouseDown(e);
  EXPECT_FALSE(p.isStoring());
  EXPECT_EQ(p.getSwatchColour(12), juce::Colours::orange);
  EXPECT_TRUE(swatches_isdirty());
  /* a press without storing picks the swatch */
  sw = p.getSwatchComponents()[1];
  // The event still names swatch 12, but the call goes to swatch 1, which has not been written
  // since the reset in SetUp.
  sw->mouseDown(e);
  EXPECT_EQ(p.getCurrentColour(), juce::Colours::white);
}

TEST_F(Picker, SlidersAndSpaceFollowTheColour) {
  JColourSelector p(31, 4, 7);
  p.setSize(300, 420);
  p.setCurrentColour(juce::Colour(10, 20, 30));
  EXPECT_EQ(p.getSlider(0)->getValue(), 10);
  EXPECT_EQ(p.getSlider(2)->getValue(), 30);
  p.setHue(2.0f);
  EXPECT_FLOAT_EQ(p.getHue(), 1.0f) << "the hue clamps to 0..1";
  // At full saturation and brightness the channels include both 0 and 255, so nothing is lost in
  // the 8-bit colour and the floats can be compared exactly.
  p.setSV(1.0f, 1.0f);
  juce::Colour c = p.getCurrentColour();
  EXPECT_EQ(c.getSaturation(), 1.0f);
  EXPECT_EQ(c.getBrightness(), 1.0f);
}

}  // namespace
