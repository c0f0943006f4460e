/* A name folded as strcasecmp folds it, for keys of case-free look-ups. */
#ifndef ZEK_KERNEL_TEXT_ASCII_LOWER_H
#define ZEK_KERNEL_TEXT_ASCII_LOWER_H

#include <cctype>
#include <string>
#include <string_view>

namespace zek {

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = (char)std::tolower((unsigned char)c);
  return out;
}
/* null reads as the empty name */
inline std::string ascii_lower(const char *s) { return ascii_lower(std::string_view(s ? s : "")); }
inline std::string ascii_lower(const std::string &s) { return ascii_lower(std::string_view(s)); }

}  // namespace zek

#endif
