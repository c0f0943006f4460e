/* Reference numbers over descriptors.  Numbers run 1..32767 and are reused
   once closed; the table grows as files open and is guarded by one mutex,
   taken only to map a number, never around a transfer. */
#include "platform/fileio.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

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
  /* a pipe's open would wait for its other end, a device's for its line */
  int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return fileio_errcode(errno == ENXIO ? ENOENT : errno);
  /* only a regular file holds data to read: a folder, pipe, socket or
     device answers as a missing file does (a device may be written) */
  struct stat st;
  bool opens = fstat(fd, &st) == 0 &&
               (S_ISREG(st.st_mode) || (permission != FILEIO_PERM_READ && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))));
  if (!opens) {
    close(fd);
    return FILEIO_NOTFOUND;
  }
  int now = fcntl(fd, F_GETFL);
  if (now != -1) fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  short ref = store(fd);
  if (!ref) {
    close(fd);
    return FILEIO_TOOMANY;
  }
  *refnum = ref;
  return 0;
}

short fileio_open_regular(const char *path, short *refnum) {
  return fileio_open(path, FILEIO_PERM_READ, 0, refnum);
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

namespace {
/* Who writes a temporary file, in its name: the machine (a hash of its
   name), its boot, the process and the process's start (so that a reused
   process number does not pass for the writer). */
struct Writer {
  uint32_t host = 0;
  uint32_t boot = 0;
  long pid = 0;
  unsigned long long start = 0;
};

/* a process's start, in clock ticks since the boot; 0 when it is gone */
unsigned long long process_start(long pid) {
  char file[64];
  snprintf(file, sizeof file, "/proc/%ld/stat", pid);
  FILE *f = fopen(file, "r");
  if (!f) return 0;
  char line[1024];
  size_t n = fread(line, 1, sizeof line - 1, f);
  fclose(f);
  line[n] = 0;
  /* the name in parentheses may hold anything: the fields follow its last ')' */
  const char *p = strrchr(line, ')');
  unsigned long long start = 0;
  if (!p || sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                   &start) != 1)
    return 0;
  return start;
}

/* this process as a writer; the process fields are taken again after a
   fork, so that a child's files never carry its parent's number */
Writer this_writer() {
  static const Writer machine = [] {
    Writer w;
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    uint32_t h = 2166136261u;
    for (const char *c = host; *c; c++) h = (h ^ (unsigned char)*c) * 16777619u;
    w.host = h;
    if (FILE *f = fopen("/proc/sys/kernel/random/boot_id", "r")) {
      unsigned b = 0;
      if (fscanf(f, "%8x", &b) == 1) w.boot = b;
      fclose(f);
    }
    return w;
  }();
  static std::mutex lock; /* guards known */
  static Writer known;
  Writer w = machine;
  w.pid = (long)getpid();
  std::lock_guard<std::mutex> hold(lock);
  if (known.pid != w.pid) {
    known.pid = w.pid;
    known.start = process_start(w.pid);
  }
  w.start = known.start;
  return w;
}

/* ".leaf." followed by this: the writer, then mkostemp's six characters */
const char TEMP_MARK[] = "~zek-";

/* Whether a temporary file of the leaf was left by a writer that is gone:
   its process ended (or the number now names another), or the machine
   was started since.  A file of another machine is never judged. */
bool writer_gone(const char *entry, const std::string &prefix) {
  if (strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  unsigned host = 0, boot = 0;
  long pid = 0;
  unsigned long long start = 0;
  char rest[8] = "";
  int used = 0;
  if (sscanf(entry + prefix.size(), "%8x-%8x-%ld-%llu.%6[A-Za-z0-9]%n", &host, &boot, &pid, &start, rest, &used) != 5 ||
      entry[prefix.size() + (size_t)used] != 0 || strlen(rest) != 6)
    return false;
  const Writer me = this_writer();
  if (host != me.host || !me.boot) return false;
  if (boot != me.boot) return true;
  if (pid <= 0) return false;
  if (kill((pid_t)pid, 0) != 0 && errno == ESRCH) return true;
  unsigned long long now = process_start(pid);
  return now && now != start;
}

/* Removes what earlier writers of folder/leaf left when they were killed
   or their machine stopped: their own files only, never a link. */
void remove_dead_temps(const char *folder, const std::string &prefix) {
  DIR *d = opendir(folder);
  if (!d) return;
  int dfd = dirfd(d);
  while (struct dirent *e = readdir(d)) {
    if (!writer_gone(e->d_name, prefix)) continue;
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
      continue;
    unlinkat(dfd, e->d_name, 0);
  }
  closedir(d);
}
}  // namespace

short fileio_createtemp(const char *folder, const char *leaf, short *refnum, char *path, long size) {
  if (!folder || !leaf || !refnum || !path || size <= 0) return FILEIO_PARAM;
  const Writer me = this_writer();
  std::string prefix = std::string(".") + leaf + "." + TEMP_MARK;
  char name[NAME_MAX + 64];
  int named = snprintf(name, sizeof name, "%s%08x-%08x-%ld-%llu.XXXXXX", prefix.c_str(), (unsigned)me.host,
                       (unsigned)me.boot, me.pid, me.start);
  int n;
  if (named > 0 && named <= NAME_MAX) {
    remove_dead_temps(folder, prefix);
    n = snprintf(path, (size_t)size, "%s/%s", folder, name);
  } else {
    /* a leaf too long to carry the writer keeps the short form */
    n = snprintf(path, (size_t)size, "%s/.%s.XXXXXX", folder, leaf);
  }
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
