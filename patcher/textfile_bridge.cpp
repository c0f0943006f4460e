/* Whole-file text reading and replacing for the patcher model.  Writing
   goes through the file layer's replacing writer; line ends are already
   the native ones on Linux, so text is written as it stands. */
#include "patcher/textfile_bridge.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "files/io/fileops_private.h"
#include "zek/zek.h"

namespace zek {

/* The native folder of a path id; the working folder stands in for a
   default folder that is not set. */
static int folder_of(short path, std::string &out) {
  short real = path_resolvedefault(path);
  if (real == 0) {
    out = ".";
    return 0;
  }
  char folder[4096] = {0};
  if (path_folderpath(real, folder, (long)sizeof folder)) return -1;
  out = folder;
  return 0;
}

int textfile_pathname(short path, const char *name, std::string &out) {
  if (!name || !*name) return -1;
  /* an absolute name stands for itself in any folder */
  if (name[0] == '/') {
    out = name;
    return 0;
  }
  std::string folder;
  if (folder_of(path, folder)) return -1;
  out = folder == "." ? std::string(name) : folder + (folder.back() == '/' ? "" : "/") + name;
  return 0;
}

int textfile_replace(short path, const char *name, const char *text, size_t length, std::string *why) {
  std::string target;
  if (textfile_pathname(path, name, target)) {
    if (why) *why = "no such folder";
    return -1;
  }
  return path_replacenative(target, text, (long)length, nullptr, why);
}

int textfile_read(short path, const char *name, std::string &out) {
  std::string file;
  if (textfile_pathname(path, name, file)) return -1;
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      return err;
    }
    if (n == 0) break;
    out.append(buf, (size_t)n);
  }
  close(fd);
  return 0;
}

int textfile_folderfiles(short path, std::vector<std::string> &names) {
  std::string folder;
  if (folder_of(path, folder)) return -1;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return errno;
  while (struct dirent *e = readdir(dir))
    if (e->d_type == DT_REG || e->d_type == DT_UNKNOWN)
      if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(dir);
  return 0;
}

}  // namespace zek
