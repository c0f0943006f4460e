/* Platform references on Linux: an existing object's resolved path and its
   (device, inode) identity; aliases are symlinks and are followed. */
#include "zek/zek.h"
#include "zek/zek_path.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

extern "C" long fsref_frompath(const char *text, t_fsref *ref) {
  if (!text || !*text || !ref) return -1;
  char resolved[PATH_MAX];
  if (!realpath(text, resolved)) return -1;
  if (std::strlen(resolved) >= sizeof ref->fr_path) return -1;
  struct stat st;
  if (stat(resolved, &st) != 0) return -1;
  ref->fr_dev = (uint64_t)st.st_dev;
  ref->fr_ino = (uint64_t)st.st_ino;
  std::strcpy(ref->fr_path, resolved);
  return 0;
}

extern "C" long fsref_child(const t_fsref *folder, const char *name, t_fsref *child) {
  if (!folder || !name || !*name || !child) return -1;
  std::string path = folder->fr_path;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  /* The folder's path is already resolved, so a plain entry that is no
     link resolves to the joined path itself: one lstat answers, where
     resolving walks every component of the path again. */
  bool plain = folder->fr_path[0] == '/' && std::strcmp(name, ".") && std::strcmp(name, "..") &&
               !std::strchr(name, '/');
  struct stat st;
  if (plain && lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    if (path.size() >= sizeof child->fr_path) return -1;
    child->fr_dev = (uint64_t)st.st_dev;
    child->fr_ino = (uint64_t)st.st_ino;
    std::memcpy(child->fr_path, path.c_str(), path.size() + 1);
    return 0;
  }
  return fsref_frompath(path.c_str(), child);
}

extern "C" long fsref_isfolder(const t_fsref *ref) {
  struct stat st;
  return ref && stat(ref->fr_path, &st) == 0 && S_ISDIR(st.st_mode);
}
