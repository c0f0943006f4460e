/* Window tests play the pointer and keyboard with xdotool; a step that
   fails ends the test, since what follows would act on the wrong window. */
#ifndef ZEK_TESTS_SUPPORT_XDO_H
#define ZEK_TESTS_SUPPORT_XDO_H

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace zektest {

inline void xdo(const juce::String &args) {
  auto command = "xdotool " + args;
  ASSERT_EQ(std::system(command.toRawUTF8()), 0) << command;
}

}  // namespace zektest

#endif
