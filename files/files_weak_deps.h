/* Calls from the file layer into modules still to come (the single-instance
   guard, the patcher's update after a merge): declared weak so the library
   links without them; callers test the address first.  Also the path-name
   helpers the file formats share. */
#ifndef ZEK_FILES_WEAK_DEPS_H
#define ZEK_FILES_WEAK_DEPS_H

#include <string>

#include "zek/zek.h"

extern "C" {
long single_noclose(void) __attribute__((weak));
}

namespace zek {
/* "folder/name" of a file in a folder id ("" when the id names no folder). */
std::string file_pathname(short id, const char *name);
/* A path name's folder id and file name: the text after the last
   separator is the name; 0 when the folder is not found. */
short folder_from_pathname(const char *pathname, char *name, long size);
}  // namespace zek

#endif
