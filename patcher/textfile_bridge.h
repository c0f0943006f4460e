/* Whole-file text reading and replacing for the patcher model's files
   (dictionary files, object defaults).  A default folder that is not set
   means the working folder.  Results: 0, -1 for a folder id that cannot
   be resolved, else an error code (the system's error number when
   reading, a file-layer code when replacing). */
#ifndef ZEK_PATCHER_TEXTFILE_BRIDGE_H
#define ZEK_PATCHER_TEXTFILE_BRIDGE_H

#include <string>
#include <vector>

namespace zek {

/* The file's path name in the folder of the path id. */
int textfile_pathname(short path, const char *name, std::string &out);
/* Replaces the file by the text through the file layer's writer
   (temporary beside it, then renamed over it): a failed write keeps the
   old file; why, when given, gets the system's words for a failure. */
int textfile_replace(short path, const char *name, const char *text, size_t length, std::string *why = nullptr);
int textfile_read(short path, const char *name, std::string &out);
/* The names of the plain files in the folder of the path id. */
int textfile_folderfiles(short path, std::vector<std::string> &names);

}  // namespace zek

#endif
