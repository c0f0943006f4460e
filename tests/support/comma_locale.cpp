/* A decimal-comma locale for the tests that prove numbers ignore it. */
#include "tests/support/comma_locale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

CommaLocale::CommaLocale() {
  // setlocale returns null when the locale is not installed, and only then is one compiled.
  if ((name_ = std::setlocale(LC_ALL, "de_DE.UTF-8"))) return;
  char dir[] = "/tmp/zek-locale-XXXXXX";
  if (!mkdtemp(dir)) return;
  scratch_ = dir;
  std::string cmd = std::string("localedef -i de_DE -f UTF-8 ") + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return;
  // glibc looks for locales in LOCPATH, so it must be set before setlocale is tried again.
  setenv("LOCPATH", dir, 1);
  name_ = std::setlocale(LC_ALL, "de_DE.UTF-8");
}

CommaLocale::~CommaLocale() {
  std::setlocale(LC_ALL, "C");
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_);
}
