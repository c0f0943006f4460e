/* The application look-and-feel painted into images (table header arrows,
   toolbar button backgrounds, tooltip sizes) and the tracking tooltip
   window's rules on a simulated clock. */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/dialogs/dialogs_fixture.h"

#include <cstdlib>

#include "dialogs/TrackingTooltipWindow.h"
#include "dialogs/ZekLookAndFeel.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"

using zek::dialogs::TrackingTooltipWindow;
using zek::dialogs::ZekLookAndFeel;

namespace {

const auto *env = ::testing::AddGlobalTestEnvironment(new dialogstest::HeadlessToolkit);

// The header is painted on white, so anything below 0.9 brightness counts as part of the arrow,
// its softened edges included.
bool dark(const juce::Image &img, int x, int y) { return img.getPixelAt(x, y).getBrightness() < 0.9f; }

/* the row of the arrow's tip: its first dark row from the top */
int tip_row(bool forwards) {
  ZekLookAndFeel laf;
  juce::TableHeaderComponent header;
  const int W = 100, H = 50;
  juce::Image img(juce::Image::RGB, W, H, true);
  {
    juce::Graphics g(img);
    g.fillAll(juce::Colours::white);
    laf.drawTableHeaderColumn(g, header, "", 1, W, H, false, false,
                              forwards ? juce::TableHeaderComponent::sortedForwards
                                       : juce::TableHeaderComponent::sortedBackwards);
  }
  // The column through the middle of the arrow is scanned, since the tip lies there. For the 100
  // by 50 header the arrow is a = 15 wide, x = 94 - 18.75 = 75.25, and the middle is at 82.75, so
  // column 82.
  const float a = 0.3f * H, x = (W - 6) - 1.25f * a;
  const int cx = (int)(x + a / 2);
  int first = -1, last = -1;
  for (int y = 0; y < H; y++)
    if (dark(img, cx, y)) {
      if (first < 0) first = y;
      last = y;
    }
  // An upward arrow has its tip at the first dark row, a downward one at the last. If nothing was
  // drawn the result is -1, which fails both expectations.
  return forwards ? first : last;
}

TEST(LookAndFeel, SortArrowsTipAt40And60PercentOfTheHeader) {
  EXPECT_NEAR(tip_row(true), 20, 1) << "upward, tip at 40 %";
  EXPECT_NEAR(tip_row(false), 30, 1) << "downward, tip at 60 %";
}

// The toolbar item is abstract, so this supplies the least that lets it be created. The size
// function sets all three sizes to 24 and returns true through the comma operator.
struct Item : juce::ToolbarItemComponent {
  Item() : juce::ToolbarItemComponent(1, "item", true) {}
  bool getToolbarItemSizes(int, bool, int &a, int &b, int &c) override { return a = b = c = 24, true; }
  void paintButtonArea(juce::Graphics &, int, int, bool, bool) override {}
  void contentAreaChanged(const juce::Rectangle<int> &) override {}
};

TEST(LookAndFeel, ToolbarButtonDrawsNothingUntilTheMouseIsOverIt) {
  ZekLookAndFeel laf;
  Item item;
  // State 0 is neither over nor down, 1 is mouse over and 2 is mouse down. The image starts fully
  // transparent, so each pixel with some alpha was drawn by the call.
  for (int state = 0; state < 3; state++) {
    juce::Image img(juce::Image::ARGB, 30, 30, true);
    {
      juce::Graphics g(img);
      laf.paintToolbarButtonBackground(g, 30, 30, state == 1, state == 2, item);
    }
    int drawn = 0;
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 30; x++) drawn += img.getPixelAt(x, y).getAlpha() > 0;
    if (state == 0) EXPECT_EQ(drawn, 0);
    else EXPECT_GT(drawn, 50) << state;
  }
}

TEST(LookAndFeel, TooltipsWrapAt400AndAdd8And4) {
  ZekLookAndFeel laf;
  juce::String longText;
  for (int i = 0; i < 40; i++) longText << "word" << i << " ";
  for (const juce::String &text : {juce::String("short tip"), longText}) {
    juce::TextLayout tl = zek::dialogs::zekLookAndFeelLayoutTooltipText(text, juce::Colours::black);
    int w = 0, h = 0;
    laf.getTooltipSize(text, w, h);
    // The layout's width is cut to a whole number before the margin is added, so a layout 52.6
    // wide gives 52 + 8 = 60. The test has to cut in the same order to match.
    EXPECT_EQ(w, (int)tl.getWidth() + 8);
    EXPECT_EQ(h, (int)tl.getHeight() + 4);
    EXPECT_LE(tl.getWidth(), 400.0f);
  }
  juce::TextLayout tl = zek::dialogs::zekLookAndFeelLayoutTooltipText(longText, juce::Colours::black);
  EXPECT_GT(tl.getNumLines(), 1) << "a long tip wraps";
}

TEST(LookAndFeel, SliderTextBoxAndMenuFont) {
  ZekLookAndFeel laf;
  juce::Slider bar(juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
  // createSliderTextBox hands over a new label that the caller has to delete, hence the
  // unique_ptr.
  std::unique_ptr<juce::Label> l(laf.createSliderTextBox(bar));
  EXPECT_EQ(l->getName(), "n");
  EXPECT_EQ(l->getFont().getHeight(), 14.0f);
  EXPECT_EQ(l->findColour(juce::Label::backgroundColourId), juce::Colours::transparentBlack);
  EXPECT_TRUE(laf.getPopupMenuFont().isBold());
  EXPECT_EQ(laf.getPopupMenuFont().getHeight(), 14.0f);
}

/* a tooltip window whose component under the mouse is given */
struct Tips : TrackingTooltipWindow {
  // The delay is 700 ms. Overriding the lookup makes the component under the mouse independent of
  // the real pointer, so step can be fed invented positions.
  Tips() : TrackingTooltipWindow(nullptr, 700) {}
  juce::Component *under = nullptr;
  juce::Component *getTooltipComponent(int, int) override { return under; }
};

struct Tipped : juce::Component, juce::SettableTooltipClient {};

TEST(TrackingTooltip, DelayMoveAndClickRulesAndTracking) {
  Tips tips;
  Tipped c;
  c.setTooltip("a box");
  tips.under = &c;
  juce::Point<int> at(100, 100);
  // Time is passed in with every step, so nothing waits. The first step at 1000 puts the mouse at
  // its place, the steps at 1100 and 1600 are only 600 ms later, and the one at 1800 makes 800 ms,
  // past the delay.
  juce::uint32 t = 1000;
  tips.step(at, 0, t);
  tips.step(at, 0, t += 100);
  tips.step(at, 0, t += 500);
  EXPECT_FALSE(tips.isTipShown()) << "before 700 ms of rest";
  tips.step(at, 0, t += 200);
  ASSERT_TRUE(tips.isTipShown());
  EXPECT_EQ(tips.getTipText(), "a box");
  tips.hideTip();
  /* moves: the tip shows where the mouse is, so step from that point */
  tips.showFor(&c);
  juce::Point<int> shown = juce::Desktop::getMousePosition();
  tips.step(shown + juce::Point<int>(3, 0), 0, t += 50);
  EXPECT_TRUE(tips.isTipShown()) << "4 pixels of slack";
  tips.step(shown + juce::Point<int>(9, 0), 0, t += 50);
  EXPECT_FALSE(tips.isTipShown()) << "a longer move hides it";
  tips.showFor(&c);
  // The second argument is a running count of clicks, not a button state. A change from 0 to 1 at
  // an unmoved position is what hides the tip.
  tips.step(shown, 1, t += 50);
  EXPECT_FALSE(tips.isTipShown()) << "a click hides it";

  tips.startTracking();
  EXPECT_TRUE(tips.isTracking());
  tips.trackMouse(&c);
  // Each round both moves the mouse by about 41 pixels and raises the click count, from 2 to 6.
  // Either alone would hide the tip outside tracking.
  for (int i = 1; i <= 5; i++) tips.step(shown + juce::Point<int>(40 * i, 10 * i), i + 1, t += 50);
  EXPECT_TRUE(tips.isTipShown()) << "while tracking, moves and clicks leave the tip";
  c.setTooltip("a box, moved");
  // The count stays at 6, so this step brings no click. It only shows that the text is read again
  // from the component while tracking.
  tips.step(shown, 6, t += 50);
  EXPECT_EQ(tips.getTipText(), "a box, moved");
  tips.stopTracking();
  EXPECT_FALSE(tips.isTipShown());
  tips.showFor(&c);
  // The count is still 6, so the 30 pixel move alone has to hide the tip.
  tips.step(shown + juce::Point<int>(30, 0), 6, t += 50);
  EXPECT_FALSE(tips.isTipShown()) << "the usual rules are back";
}

TEST(TrackingTooltip, TheHostMakesOneAndItsLookAndFeel) {
  std::unique_ptr<juce::LookAndFeel> laf(zeklookandfeel_new());
  EXPECT_EQ(zeklookandfeel_get(), laf.get());
  std::unique_ptr<juce::Component> tip(trackingtooltipwindow_new(nullptr, 700));
  EXPECT_EQ(TrackingTooltipWindow::getInstance(), tip.get());
  EXPECT_EQ(&tip->getLookAndFeel(), laf.get());
  // The window goes first because it still uses the look-and-feel. Deleting the look-and-feel then
  // clears the pointer that zeklookandfeel_get returns.
  tip.reset();
  laf.reset();
  EXPECT_EQ(zeklookandfeel_get(), nullptr);
}

}  // namespace
