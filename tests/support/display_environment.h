/* The global environment of tests that need an X server: it stops the run
   with a hint when there is none, starts the toolkit, then runs the test's
   own setup (class registration and the like) once. */
#ifndef ZEK_TESTS_SUPPORT_DISPLAY_ENVIRONMENT_H
#define ZEK_TESTS_SUPPORT_DISPLAY_ENVIRONMENT_H

#include <cstdio>
#include <cstdlib>

#include "graphics/desktop/jdesktop_internal.h"
#include "tests/support/toolkit_environment.h"

namespace zektest {

struct DisplayEnvironment : ToolkitEnvironment {
  using ToolkitEnvironment::ToolkitEnvironment;
  void SetUp() override {
    if (!zek::desktop_connected()) {
      std::fprintf(stderr, "no X display: run this test under xvfb-run -a\n");
      std::exit(1);
    }
    ToolkitEnvironment::SetUp();
  }
};

}  // namespace zektest

#endif
