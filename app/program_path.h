/* Private: where the running program's file lies. */
#ifndef ZEK_APP_PROGRAM_PATH_H
#define ZEK_APP_PROGRAM_PATH_H

#include <limits.h>
#include <unistd.h>

#include <string>

namespace zek {

/* the program's own file, or empty */
inline std::string program_file() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return std::string();
  exe[n] = 0;
  return exe;
}

/* the folder holding the program, without a trailing "/", or empty */
inline std::string program_folder() {
  std::string f = program_file();
  size_t slash = f.rfind('/');
  return slash == std::string::npos ? std::string() : f.substr(0, slash);
}

}  // namespace zek

#endif
