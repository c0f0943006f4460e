/* Private to the file layer: the full path of a (name, path id) pair. */
#ifndef ZEK_FILES_FILEOPS_PRIVATE_H
#define ZEK_FILES_FILEOPS_PRIVATE_H

#include <string>

/* False for a collective id, an id that names no folder, or an empty
   name; id 0 with no default folder takes an absolute name as it stands. */
bool path_fullname(const char *name, short id, std::string *out);

#endif
