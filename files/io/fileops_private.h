/* Private to the file layer: the full path of a (name, path id) pair. */
#ifndef ZEK_FILES_FILEOPS_PRIVATE_H
#define ZEK_FILES_FILEOPS_PRIVATE_H

#include <sys/stat.h>

#include <string>

#include "zek/zek_path.h"

/* False for a collective id, an id that names no folder, or an empty
   name; id 0 with no default folder takes an absolute name as it stands. */
bool path_fullname(const char *name, short id, std::string *out);

/* The native path path_createsysfile would make the file at. */
bool path_createpath(const char *name, short id, std::string *out);

/* Replaces the file at a native path by the bytes, whole or not at all
   (files/io/replace.h).  0 or a file-layer code; *created (may be null)
   tells a creation failure from a write one; *errtext (may be null) gets
   the system's words for a failure. */
short path_replacenative(const std::string &target, const char *bytes, long n, bool *created,
                         std::string *errtext = nullptr);

/* Opens a regular file of a (name, path id) pair, or a collective entry,
   for reading: what a content test may open.  Anything else that a folder
   lists (pipes, sockets, devices) answers an error at once. */
short path_openregularfile(const char *name, short id, struct _filestruct **f);

/* The walk of a folder's entries, which learns each entry's kind once:
   fsref_child that also gives the status of what the entry names (after
   links), and fileformat_ispackage for a reference known to be a folder. */
long fsref_child_stat(const t_fsref *folder, const char *name, t_fsref *child, struct stat *st);
long fileformat_folderispackage(const t_fsref *ref, char *extension, t_fourcc *type);

#endif
