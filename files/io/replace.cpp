/* The file layer's one way to replace a whole file (see replace.h).  The
   folder's sync only makes the rename durable: once the rename is done
   the new file is in place, so a failure there is not reported. */
#include "files/io/replace.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/io/fileops_private.h"
#include "platform/fileio.h"

namespace zek {

namespace {

// Bounds the walk in through_links, so a cycle of links ends; after the fortieth hop the path
// reached by then is used as it is.
enum { MAX_LINKS = 40 };

/* Read, never set: setting the umask to learn it would change the mode
   of files other threads create meanwhile. */
mode_t current_umask() {
  // Stays in force when the status file cannot be opened or has no Umask line; a new file then
  // gets 0666 & ~022 = 0644.
  mode_t mask = 022;
  if (FILE *f = fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned m;
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "Umask: %o", &m) == 1) {
        mask = (mode_t)(m & 0777);
        break;
      }
    fclose(f);
  }
  return mask;
}

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x"; the root has its own case because cutting
// at 0 would leave an empty name.
std::string folder_of(const std::string &path) {
  size_t cut = path.rfind('/');
  return cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
}

/* The file a chain of symlinks ends at, so that the link itself stays. */
std::string through_links(const std::string &path) {
  std::string at = path;
  for (int i = 0; i < MAX_LINKS; i++) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char to[PATH_MAX];
    // readlink adds no terminating zero, so one byte of the buffer is held back for it.
    ssize_t n = readlink(at.c_str(), to, sizeof to - 1);
    if (n <= 0) return at;
    to[n] = 0;
    // A relative link counts from the folder that holds the link: "/a/b" pointing to "c" leads to
    // "/a/c".
    at = to[0] == '/' ? std::string(to) : folder_of(at) + "/" + to;
  }
  return at;
}

void sync_folder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)fsync(fd);
  close(fd);
}

}  // namespace

FileReplacement::~FileReplacement() { abandon(); }

// Keeps only the first failure, code and errno together, so later cleanup errors cannot hide the
// cause.
void FileReplacement::remember(short err, int sys) {
  if (err_ || !err) return;
  err_ = err;
  sys_ = sys;
}

short FileReplacement::begin(const std::string &target, mode_t newmode) {
  // Lets one object serve again: an earlier unfinished replacement is dropped before its error
  // state is cleared.
  abandon();
  err_ = 0;
  sys_ = 0;
  target_ = target;
  // The temporary file goes into the folder where the links end, not the link's own, because a
  // rename cannot cross file systems.
  std::string real = through_links(target);
  std::string folder = folder_of(real);
  size_t cut = real.rfind('/');
  std::string leaf = cut == std::string::npos ? real : real.substr(cut + 1);
  if (leaf.empty()) {
    remember(FILEIO_NOTFOUND, ENOENT);
    return err_;
  }
  char temp[ZEK_PATH_CHARS + 64];
  short ref = 0;
  if (short err = fileio_createtemp(folder.c_str(), leaf.c_str(), &ref, temp, (long)sizeof temp)) {
    remember(err, errno);
    return err_;
  }
  temp_ = temp;
  real_ = real;
  int fd = fileio_fd(ref);
  struct stat st;
  if (stat(real.c_str(), &st) == 0) {
    /* chown first: it may clear the set-id bits that chmod then puts back */
    if (st.st_uid != geteuid() || st.st_gid != getegid()) (void)!fchown(fd, st.st_uid, st.st_gid);
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, newmode ? newmode : 0666 & ~current_umask());
  }
  file_ = sysfile_fromrefnum(ref, 0);
  if (!file_) {
    // Without a record nothing else would close the descriptor or remove the file, so both are
    // done here by hand.
    fileio_close(ref);
    unlink(temp_.c_str());
    temp_.clear();
    remember(FILEIO_MEMORY, ENOMEM);
  }
  return err_;
}

short FileReplacement::write(const void *bytes, long n) {
  if (err_) return err_;
  if (!file_) {
    remember(FILEIO_PARAM, EINVAL);
    return err_;
  }
  long count = n;
  short err = n > 0 ? fileio_write(file_->fs_refnum, &count, bytes, 0) : 0;
  if (err) remember(err, errno);
  return err_;
}

void FileReplacement::fail(short err) { remember(err ? err : (short)FILEIO_IO, errno); }

// The order matters: the bytes are synced before the rename, so the target's name never moves to
// data still unwritten, and any failure up to then skips the rename.
short FileReplacement::commit() {
  if (!file_) {
    remember(FILEIO_PARAM, EINVAL);
    return err_;
  }
  if (!err_) {
    if (short err = fileio_sync(file_->fs_refnum)) remember(err, errno);
  }
  short cerr = (short)sysfile_close(file_);
  // Saved at once, before another call can change errno.
  int sys = errno;
  file_ = nullptr;
  if (cerr) remember(cerr, sys);
  if (!err_) {
    if (short err = fileio_rename(temp_.c_str(), real_.c_str())) remember(err, errno);
  }
  if (err_) {
    unlink(temp_.c_str());
  } else {
    sync_folder(folder_of(real_));
  }
  // With the name cleared, the destructor's abandon has nothing left to unlink.
  temp_.clear();
  return err_;
}

// May be called repeatedly, and leaves the remembered error alone so that errtext still works
// afterwards.
void FileReplacement::abandon() {
  if (file_) {
    sysfile_close(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

std::string FileReplacement::errtext() const {
  if (sys_) return std::strerror(sys_);
  char text[32];
  snprintf(text, sizeof text, "error %d", (int)err_);
  return text;
}

void replace_posterror(const char *writer, const FileReplacement &r) {
  error("%s: could not write %s: %s", writer, r.target().c_str(), r.errtext().c_str());
}

}  // namespace zek

short path_replacenative(const std::string &target, const char *bytes, long n, bool *created, std::string *errtext) {
  if (created) *created = false;
  zek::FileReplacement r;
  short err = r.begin(target);
  if (!err) {
    if (created) *created = true;
    // The result can be ignored here: a failure is remembered and commit returns it.
    r.write(bytes, n);
    err = r.commit();
  }
  if (err && errtext) *errtext = r.errtext();
  return err;
}
