/* The global environment of tests that need an X server: it stops the run
   with a hint when there is none (a skip, or a failure under the server
   the suite started), starts the toolkit, then runs the test's
   own setup (class registration and the like) once. */
#ifndef ZEK_TESTS_SUPPORT_DISPLAY_ENVIRONMENT_H
#define ZEK_TESTS_SUPPORT_DISPLAY_ENVIRONMENT_H

#include <cstdio>
#include <cstdlib>

#include "graphics/desktop/jdesktop_calls.h"
#include "tests/support/toolkit_environment.h"

namespace zektest {

struct DisplayEnvironment : ToolkitEnvironment {
  using ToolkitEnvironment::ToolkitEnvironment;
  void SetUp() override {
    if (!zek::desktop_connected()) {
      /* skipped (tests/support/main) unless the suite gave it a server */
      const char *x = std::getenv("ZEK_TEST_XSERVER");
      bool given = x && x[0] == '1';
      std::fprintf(stderr, given ? "the X server started for this test does not answer\n"
                                 : "no X display: skipped (run this test under xvfb-run -a)\n");
      std::exit(given ? 1 : 77);
    }
    ToolkitEnvironment::SetUp();
  }
};

}  // namespace zektest

#endif
