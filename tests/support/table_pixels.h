/* A window as the X server shows it, saved as a picture for a person to
   look at, and the pixels of one part of it counted: dark ones (text) and
   light ones (rows), for the display tests of tables held by boxes. */
#ifndef ZEK_TESTS_SUPPORT_TABLE_PIXELS_H
#define ZEK_TESTS_SUPPORT_TABLE_PIXELS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/display.h"
#include "tests/support/test_output_png.h"

namespace zektest {

struct TablePixels {
  int dark = 0, light = 0, total = 0;
};

/* Reads top from the screen, saves it as name in build/test-output and
   counts the pixels inside part; total is 0 when part lies outside the
   picture. */
inline TablePixels shoot_and_count(juce::Component *top, juce::Component *part, const char *name) {
  juce::Image img = screen_image_of(top);
  if (!img.isValid()) return {};
  save_test_png(img, name);
  juce::Rectangle<int> area = top->getLocalArea(part, part->getLocalBounds()).getIntersection(img.getBounds());
  TablePixels n;
  n.total = area.getWidth() * area.getHeight();
  for (int y = area.getY(); y < area.getBottom(); y++)
    for (int x = area.getX(); x < area.getRight(); x++) {
      float b = img.getPixelAt(x, y).getPerceivedBrightness();
      n.dark += b < 0.35f;
      n.light += b > 0.9f;
    }
  return n;
}

}  // namespace zektest

#endif
