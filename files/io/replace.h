/* Replacing a whole file, or leaving it as it was: every writer that
   replaces a file goes through here.  The new bytes go to a temporary
   file beside the target, every write checked; the file is synced,
   renamed over the target and the folder synced.  A symlinked target is
   replaced through its link, and the old file's owner and mode are kept
   where the process may keep them.  On any failure the temporary file is
   removed and the old file is untouched.  Any thread; one replacement
   belongs to one thread. */
#ifndef ZEK_FILES_IO_REPLACE_H
#define ZEK_FILES_IO_REPLACE_H

#include <sys/types.h>

#include <string>

#include "zek/zek.h"

namespace zek {

class FileReplacement {
 public:
  FileReplacement() = default;
  /* an unfinished replacement is abandoned */
  ~FileReplacement();
  FileReplacement(const FileReplacement &) = delete;
  FileReplacement &operator=(const FileReplacement &) = delete;

  /* Opens the temporary file for the native path: 0, or a file-layer code.
     newmode: the mode of a file that does not exist yet (0: 0666 less the
     umask). */
  short begin(const std::string &target, mode_t newmode = 0);
  /* The temporary file as an open-file record (null before begin and
     after the end), for writers that seek; they report their failures
     through fail(). */
  t_filehandle file() const { return file_; }
  short write(const void *bytes, long n);
  /* The first failure sticks: later writes do nothing and commit gives
     it back. */
  void fail(short err);
  short error() const { return err_; }
  /* Puts the new file in place: 0, or the first failure's code. */
  short commit();
  void abandon();

  /* What the writer's line names: the file replaced, and the system's
     words for the first failure. */
  const std::string &target() const { return target_; }
  std::string errtext() const;

 private:
  void remember(short err, int sys);

  std::string target_, real_, temp_;
  t_filehandle file_ = nullptr;
  short err_ = 0;
  int sys_ = 0;
};

/* The usual line of a writer whose file could not be replaced:
   "<writer>: could not write <file>: <the system's error>". */
void replace_posterror(const char *writer, const FileReplacement &r);

}  // namespace zek

#endif
