/* Tool-window test helpers: the toolkit started without a display (with
   the patcher library when asked), and the configuration folder the
   preferences folder is made in. */
#ifndef ZEK_TESTS_DIALOGS_DIALOGS_FIXTURE_H
#define ZEK_TESTS_DIALOGS_DIALOGS_FIXTURE_H

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/toolkit_environment.h"
#include "zek/zek.h"

extern "C" void jpatcher_api_init(void);

namespace dialogstest {

struct HeadlessToolkit : zektest::HeadlessToolkitEnvironment {
  explicit HeadlessToolkit(bool withLibrary = false)
      : HeadlessToolkitEnvironment([withLibrary] {
          zek_kernel_init();
          if (withLibrary) jpatcher_api_init();
        }) {}
};

/* the folder of XDG_CONFIG_HOME, which the preferences folder needs */
inline void make_config_folder() {
  if (const char *xdg = getenv("XDG_CONFIG_HOME")) {
    std::string cmd = std::string("mkdir -p '") + xdg + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
}

}  // namespace dialogstest

#endif
