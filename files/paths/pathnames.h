/* Private: the path-name helpers the file formats share, between a folder
   id with a file name and one "folder/name" text. */
#ifndef ZEK_FILES_PATHS_PATHNAMES_H
#define ZEK_FILES_PATHS_PATHNAMES_H

#include <string>

#include "zek/zek.h"

namespace zek {
/* "folder/name" of a file in a folder id ("" when the id names no folder). */
std::string file_pathname(short id, const char *name);
/* A path name's folder id and file name: the text after the last
   separator is the name; 0 when the folder is not found. */
short folder_from_pathname(const char *pathname, char *name, long size);
}  // namespace zek

#endif
