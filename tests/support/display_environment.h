/* The global environment of tests that need an X server: it stops the run
   with a hint when there is none, starts the toolkit, then runs the test's
   own setup (class registration and the like) once. */
#ifndef ZEK_TESTS_SUPPORT_DISPLAY_ENVIRONMENT_H
#define ZEK_TESTS_SUPPORT_DISPLAY_ENVIRONMENT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "graphics/desktop/jdesktop_internal.h"

namespace zektest {

struct DisplayEnvironment : ::testing::Environment {
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
  std::function<void()> setup;
  explicit DisplayEnvironment(std::function<void()> then = {}) : setup(std::move(then)) {}
  void SetUp() override {
    if (!zek::desktop_connected()) {
      std::fprintf(stderr, "no X display: run this test under xvfb-run -a\n");
      std::exit(1);
    }
    init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    if (setup) setup();
  }
  void TearDown() override { init.reset(); }
};

}  // namespace zektest

#endif
