/* A picture a test saves in build/test-output for a person to look at. */
#ifndef ZEK_TESTS_SUPPORT_TEST_OUTPUT_PNG_H
#define ZEK_TESTS_SUPPORT_TEST_OUTPUT_PNG_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace zektest {

inline void save_test_png(const juce::Image &img, const char *name) {
  juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("build/test-output");
  out.createDirectory();
  juce::FileOutputStream s(out.getChildFile(name));
  s.setPosition(0);
  s.truncate();
  juce::PNGImageFormat().writeImageToStream(img, s);
}

}  // namespace zektest

#endif
