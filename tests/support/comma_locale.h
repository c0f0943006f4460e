/* Test helper: switches the process to a locale whose decimal separator
   is a comma (compiling one into a scratch folder when none is installed)
   and back to "C" when it goes out of scope. */
#ifndef ZEK_TESTS_COMMA_LOCALE_H
#define ZEK_TESTS_COMMA_LOCALE_H

#include <string>

class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  /* The locale's name, or null when none could be had. */
  const char *name() const { return name_; }

 private:
  std::string scratch_;
  const char *name_ = nullptr;
};

#endif
