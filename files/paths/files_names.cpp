/* Small path-name helpers that the file formats share until the path-name
   layer exists: absolute names of files in a folder and folder ids from a
   path name, both over the path table. */
#include <cstring>
#include <string>

#include "files/paths/pathnames.h"

namespace zek {

std::string file_pathname(short id, const char *name) {
  char folder[ZEK_PATH_CHARS];
  if (path_folderpath(path_resolvedefault(id), folder, sizeof folder)) return "";
  std::string out = folder;
  if (name && *name) {
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
  }
  return out;
}

short folder_from_pathname(const char *pathname, char *name, long size) {
  if (!pathname || !name || size <= 0) return 0;
  const char *last = nullptr;
  for (const char *p = pathname; *p; p++)
    if (*p == '/' || *p == ':' || *p == '\\') last = p;
  if (!last) return 0;
  std::string folder(pathname, (size_t)(last - pathname + 1));
  strncpy_zero(name, last + 1, size);
  t_pathobject *p = pathobject_newfromstring(folder.c_str());
  short id = p ? pathobject_genpath(p) : 0;
  pathobject_free(p);
  return id;
}

}  // namespace zek
