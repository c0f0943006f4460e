/* The global environment of tests that use the toolkit: it starts the
   toolkit, whose drawing and message singletons live inside its
   initialiser, then runs the test's own setup (the kernel, class
   registration and the like) once.  The headless form hides any X
   server first, for tests whose answers must not depend on one. */
#ifndef ZEK_TESTS_SUPPORT_TOOLKIT_ENVIRONMENT_H
#define ZEK_TESTS_SUPPORT_TOOLKIT_ENVIRONMENT_H

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace zektest {

struct ToolkitEnvironment : ::testing::Environment {
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
  std::function<void()> setup;
  explicit ToolkitEnvironment(std::function<void()> then = {}) : setup(std::move(then)) {}
  void SetUp() override {
    init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    if (setup) setup();
  }
  void TearDown() override { init.reset(); }
};

struct HeadlessToolkitEnvironment : ToolkitEnvironment {
  using ToolkitEnvironment::ToolkitEnvironment;
  void SetUp() override {
    unsetenv("DISPLAY");
    ToolkitEnvironment::SetUp();
  }
};

}  // namespace zektest

#endif
