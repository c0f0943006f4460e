/* The views' default look: a toggle too narrow for any text (a table's
   check cell) paints its box alone, without handing the toolkit a text
   area of negative size, and a toggle with room still shows its text. */
#include <gtest/gtest.h>

#include "tests/support/toolkit_environment.h"
#include "view/window/PatcherToolbarLookAndFeel.h"

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::HeadlessToolkitEnvironment());

int ink(const juce::Image &img, juce::Rectangle<int> area) {
  int n = 0;
  area = area.getIntersection(img.getBounds());
  for (int y = area.getY(); y < area.getBottom(); y++)
    for (int x = area.getX(); x < area.getRight(); x++) n += img.getPixelAt(x, y).getPerceivedBrightness() < 0.4f;
  return n;
}

TEST(PatcherToolbarLookAndFeel, ATogglePaintsWithinItsRoom) {
  zek::view::PatcherToolbarLookAndFeel look;
  struct Case {
    const char *text;
    int width, height;
    bool ticked;
  };
  const Case cases[] = {{"", 16, 16, true}, {"", 24, 18, false}, {"x", 14, 14, true}, {"Loop", 120, 20, true}};
  for (const Case &c : cases) {
    juce::ToggleButton toggle(c.text);
    toggle.setLookAndFeel(&look);
    toggle.setSize(c.width, c.height);
    toggle.setToggleState(c.ticked, juce::dontSendNotification);
    testing::internal::CaptureStderr();
    juce::Image img = toggle.createComponentSnapshot(toggle.getLocalBounds(), true, 1.0f);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("Assertion"), std::string::npos) << c.text << " " << c.width << ": " << said;
    /* the box is there in every case, the text only where it fits */
    EXPECT_GT(ink(img, {0, 0, 22, c.height}), 4) << c.text << " " << c.width;
    if (c.width > 60) EXPECT_GT(ink(img, {30, 0, c.width - 30, c.height}), 4) << "the text";
    toggle.setLookAndFeel(nullptr);
  }
}

}  // namespace
