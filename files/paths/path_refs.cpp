/* Platform references on Linux: an existing object's resolved path and its
   (device, inode) identity; aliases are symlinks and are followed. */
#include "zek/zek.h"
#include "zek/zek_path.h"
#include "files/io/fileops_private.h"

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

long fsref_child_stat(const t_fsref *folder, const char *name, t_fsref *child, struct stat *st) {
  if (!folder || !name || !*name || !child || !st) return -1;
  /* joined in place: the walk of a folder asks this for every entry */
  char path[sizeof child->fr_path];
  size_t base = std::strlen(folder->fr_path), len = std::strlen(name);
  bool slash = base && folder->fr_path[base - 1] == '/';
  size_t total = base + (slash ? 0 : 1) + len;
  if (total >= sizeof path) {
    /* longer than a reference holds: resolving may still shorten it */
    std::string joined = folder->fr_path;
    if (joined.empty() || joined.back() != '/') joined += '/';
    joined += name;
    return fsref_frompath(joined.c_str(), child) || stat(child->fr_path, st) ? -1 : 0;
  }
  std::memcpy(path, folder->fr_path, base);
  if (!slash) path[base++] = '/';
  std::memcpy(path + base, name, len + 1);
  /* The folder's path is already resolved, so a plain entry that is no
     link resolves to the joined path itself: one lstat answers, where
     resolving walks every component of the path again. */
  bool plain = folder->fr_path[0] == '/' && std::strcmp(name, ".") && std::strcmp(name, "..") &&
               !std::strchr(name, '/');
  if (plain && lstat(path, st) == 0 && !S_ISLNK(st->st_mode)) {
    child->fr_dev = (uint64_t)st->st_dev;
    child->fr_ino = (uint64_t)st->st_ino;
    std::memcpy(child->fr_path, path, total + 1);
    return 0;
  }
  return fsref_frompath(path, child) || stat(child->fr_path, st) ? -1 : 0;
}

extern "C" long fsref_child(const t_fsref *folder, const char *name, t_fsref *child) {
  struct stat st;
  return fsref_child_stat(folder, name, child, &st);
}

extern "C" long fsref_isfolder(const t_fsref *ref) {
  struct stat st;
  return ref && stat(ref->fr_path, &st) == 0 && S_ISDIR(st.st_mode);
}
