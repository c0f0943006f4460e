/* Calls from the file formats into modules not built yet (path names and
   lookup, the preferences folder): declared weak so the library links
   either way; callers test the address first and, meanwhile, answer as
   if the file were not found or the folder could not be had. */
#ifndef ZEK_FILES_WEAK_DEPS_H
#define ZEK_FILES_WEAK_DEPS_H

#include <string>

#include "zek/zek.h"

extern "C" {
short locatefile_extended(char *name, short *id, t_fourcc *type, const t_fourcc *types, short count)
    __attribute__((weak));
short preferences_path(const char *name, long create, short *id) __attribute__((weak));
short textpreferences_read(const char *name, long a, long b) __attribute__((weak));
}

namespace zek {
/* "folder/name" of a file in a folder id ("" when the id names no folder). */
std::string file_pathname(short id, const char *name);
/* A path name's folder id and file name: the text after the last
   separator is the name; 0 when the folder is not found. */
short folder_from_pathname(const char *pathname, char *name, long size);
}  // namespace zek

#endif
