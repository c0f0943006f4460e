/* Reference numbers over descriptors.  Numbers run 1..32767 and are reused
   once closed; the table grows as files open and is guarded by one mutex,
   taken only to map a number, never around a transfer. */
#include "platform/fileio.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include <mutex>
#include <vector>

namespace {
constexpr long MAX_REFNUM = 32767;

std::mutex g_mutex;           /* guards g_fds */
std::vector<int> g_fds(1, -1); /* slot 0 unused; -1 free */

int fd_of(short refnum) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (refnum <= 0 || refnum >= (long)g_fds.size()) return -1;
  return g_fds[(size_t)refnum];
}

/* The test seam: calls left before the armed one fails (0: unarmed). */
struct Fault {
  std::atomic<long> left{0};
  std::atomic<int> err{0};
  std::atomic<long> calls{0};
};
Fault g_faults[3];

/* True (errno set) when this call is the armed one. */
bool faulted(int kind) {
  Fault &f = g_faults[kind];
  f.calls.fetch_add(1);
  long n = f.left.load();
  while (n > 0 && !f.left.compare_exchange_weak(n, n - 1)) {
  }
  if (n != 1) return false;
  errno = f.err.load();
  return true;
}

short store(int fd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (size_t i = 1; i < g_fds.size(); i++)
    if (g_fds[i] < 0) {
      g_fds[i] = fd;
      return (short)i;
    }
  if ((long)g_fds.size() > MAX_REFNUM) return 0;
  g_fds.push_back(fd);
  return (short)(g_fds.size() - 1);
}
}  // namespace

short fileio_errcode(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return FILEIO_NOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return FILEIO_READONLY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FILEIO_DISKFULL;
    case EEXIST: return FILEIO_EXISTS;
    case ENAMETOOLONG:
    case EILSEQ: return FILEIO_NAME;
    case EMFILE:
    case ENFILE: return FILEIO_TOOMANY;
    case ENOTEMPTY:
    case EBUSY: return FILEIO_BUSY;
    case EINVAL: return FILEIO_PARAM;
    case EBADF: return FILEIO_BADREF;
    case ENOTDIR:
    case ELOOP: return FILEIO_NOFOLDER;
    case ENOMEM: return FILEIO_MEMORY;
    default: return FILEIO_IO;
  }
}

short fileio_open(const char *path, int permission, int create, short *refnum) {
  if (!path || !refnum) return FILEIO_PARAM;
  *refnum = 0;
  int flags;
  switch (permission) {
    case FILEIO_PERM_READ: flags = O_RDONLY; break;
    case FILEIO_PERM_WRITE: flags = O_WRONLY; break;
    case FILEIO_PERM_READWRITE: flags = O_RDWR; break;
    default: return FILEIO_PARAM;
  }
  if (create) flags |= O_CREAT;
  int fd = open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return fileio_errcode(errno);
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return FILEIO_NOTFOUND; /* a folder has no data to open */
  }
  short ref = store(fd);
  if (!ref) {
    close(fd);
    return FILEIO_TOOMANY;
  }
  *refnum = ref;
  return 0;
}

short fileio_open_regular(const char *path, short *refnum) {
  if (!path || !refnum) return FILEIO_PARAM;
  *refnum = 0;
  /* a pipe's open would wait for a writer, a device's for its line */
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fileio_errcode(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return FILEIO_NOTFOUND;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  short ref = store(fd);
  if (!ref) {
    close(fd);
    return FILEIO_TOOMANY;
  }
  *refnum = ref;
  return 0;
}

short fileio_close(short refnum) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (refnum <= 0 || refnum >= (long)g_fds.size() || g_fds[(size_t)refnum] < 0) return FILEIO_BADREF;
    fd = g_fds[(size_t)refnum];
    g_fds[(size_t)refnum] = -1;
  }
  /* the descriptor is gone even when close reports an error */
  return close(fd) == 0 ? 0 : fileio_errcode(errno);
}

short fileio_read(short refnum, long *count, void *buf, int nocache) {
  int fd = fd_of(refnum);
  if (fd < 0) return FILEIO_BADREF;
  if (!count || *count < 0 || (!buf && *count)) return FILEIO_PARAM;
  long want = *count, got = 0;
  while (got < want) {
    ssize_t n = read(fd, (char *)buf + got, (size_t)(want - got));
    if (n < 0) {
      if (errno == EINTR) continue;
      *count = got;
      return fileio_errcode(errno);
    }
    if (n == 0) break;
    got += n;
  }
  if (nocache && got > 0) {
    off_t end = lseek(fd, 0, SEEK_CUR);
    if (end >= 0) posix_fadvise(fd, end - got, got, POSIX_FADV_DONTNEED);
  }
  *count = got;
  return got < want ? FILEIO_EOF : 0;
}

short fileio_write(short refnum, long *count, const void *buf, int nocache) {
  int fd = fd_of(refnum);
  if (fd < 0) return FILEIO_BADREF;
  if (!count || *count < 0 || (!buf && *count)) return FILEIO_PARAM;
  long want = *count, put = 0;
  if (faulted(FILEIO_FAULT_WRITE)) {
    int err = errno;
    long half = want / 2;
    ssize_t n = half > 0 ? write(fd, buf, (size_t)half) : 0;
    *count = n > 0 ? (long)n : 0;
    errno = err;
    return fileio_errcode(err);
  }
  while (put < want) {
    ssize_t n = write(fd, (const char *)buf + put, (size_t)(want - put));
    if (n < 0) {
      if (errno == EINTR) continue;
      *count = put;
      return fileio_errcode(errno);
    }
    if (n == 0) {
      *count = put;
      return FILEIO_DISKFULL;
    }
    put += n;
  }
  *count = put;
  /* the uncached transfer only counts once it is on the disk */
  if (nocache && put > 0 && fdatasync(fd) != 0) return fileio_errcode(errno);
  return 0;
}

short fileio_geteof(short refnum, long *length) {
  int fd = fd_of(refnum);
  if (fd < 0) return FILEIO_BADREF;
  struct stat st;
  if (fstat(fd, &st) != 0) return fileio_errcode(errno);
  if (length) *length = (long)st.st_size;
  return 0;
}

short fileio_seteof(short refnum, long length) {
  int fd = fd_of(refnum);
  if (fd < 0) return FILEIO_BADREF;
  if (length < 0) return FILEIO_PARAM;
  if (ftruncate(fd, (off_t)length) != 0) return fileio_errcode(errno);
  /* the mark never stays beyond the end */
  off_t pos = lseek(fd, 0, SEEK_CUR);
  if (pos > (off_t)length) lseek(fd, (off_t)length, SEEK_SET);
  return 0;
}

short fileio_getpos(short refnum, long *pos) {
  int fd = fd_of(refnum);
  if (fd < 0) return FILEIO_BADREF;
  off_t p = lseek(fd, 0, SEEK_CUR);
  if (p < 0) return fileio_errcode(errno);
  if (pos) *pos = (long)p;
  return 0;
}

short fileio_setpos(short refnum, int mode, long offset) {
  int fd = fd_of(refnum);
  if (fd < 0) return FILEIO_BADREF;
  struct stat st;
  if (fstat(fd, &st) != 0) return fileio_errcode(errno);
  long base;
  switch (mode) {
    case FILEIO_FROMSTART: base = 0; break;
    case FILEIO_FROMEND: base = (long)st.st_size; break;
    case FILEIO_FROMMARK: {
      off_t p = lseek(fd, 0, SEEK_CUR);
      if (p < 0) return fileio_errcode(errno);
      base = (long)p;
      break;
    }
    default: return FILEIO_PARAM;
  }
  long target = base + offset;
  if (target < 0) return FILEIO_POSITION;
  if (target > (long)st.st_size) return FILEIO_EOF;
  if (lseek(fd, (off_t)target, SEEK_SET) < 0) return fileio_errcode(errno);
  return 0;
}

short fileio_createtemp(const char *folder, const char *leaf, short *refnum, char *path, long size) {
  if (!folder || !leaf || !refnum || !path || size <= 0) return FILEIO_PARAM;
  int n = snprintf(path, (size_t)size, "%s/.%s.XXXXXX", folder, leaf);
  if (n < 0 || n >= size) return FILEIO_NAME;
  int fd = mkostemp(path, O_CLOEXEC);
  if (fd < 0) return fileio_errcode(errno);
  short ref = store(fd);
  if (!ref) {
    close(fd);
    unlink(path);
    return FILEIO_TOOMANY;
  }
  *refnum = ref;
  return 0;
}

short fileio_sync(short refnum) {
  int fd = fd_of(refnum);
  if (fd < 0) return FILEIO_BADREF;
  if (faulted(FILEIO_FAULT_SYNC)) return fileio_errcode(errno);
  return fdatasync(fd) == 0 ? 0 : fileio_errcode(errno);
}

short fileio_rename(const char *from, const char *to) {
  if (!from || !to) return FILEIO_PARAM;
  if (faulted(FILEIO_FAULT_RENAME)) return fileio_errcode(errno);
  return rename(from, to) == 0 ? 0 : fileio_errcode(errno);
}

long fileio_faultcalls(int kind) { return kind >= 0 && kind <= FILEIO_FAULT_RENAME ? g_faults[kind].calls.load() : 0; }

void fileio_setfault(int kind, long nth, int err) {
  if (kind < 0 || kind > FILEIO_FAULT_RENAME) return;
  g_faults[kind].err.store(err);
  g_faults[kind].left.store(nth > 0 ? nth : 0);
}

int fileio_fd(short refnum) { return fd_of(refnum); }

long fileio_opencount(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  long n = 0;
  for (size_t i = 1; i < g_fds.size(); i++) n += g_fds[i] >= 0;
  return n;
}
