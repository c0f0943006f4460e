/* Named shared memory for talking to other processes.  Blocks are made
   with mode 0600: only processes of the same user may open them. */
#include "zek/zek.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t SYSSHMEM_MODE = 0600;
}

extern "C" long sysshmem_alloc(t_sysshmem *out, const char *name, long size, long flags) {
  if (!out) return -1;
  *out = nullptr;
  if (!name || size < 0) return -1;
  bool readonly = (flags & SYSSHMEM_READONLY) != 0;
  int fd;
  if (size) {
    shm_unlink(name);
    /* a new block must be sized, which needs write access even when the
       mapping will be read-only */
    fd = shm_open(name, O_CREAT | O_EXCL | O_RDWR, SYSSHMEM_MODE);
    if (fd < 0) return -1;
    if (ftruncate(fd, (off_t)size) != 0) {
      close(fd);
      shm_unlink(name);
      return -1;
    }
  } else {
    fd = shm_open(name, readonly ? O_RDONLY : O_RDWR, SYSSHMEM_MODE);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
      close(fd);
      return -1;
    }
    size = (long)st.st_size;
  }
  void *addr = mmap(nullptr, (size_t)size, PROT_READ | (readonly ? 0 : PROT_WRITE), MAP_SHARED,
                    fd, 0);
  if (addr == MAP_FAILED) {
    close(fd);
    return -1;
  }
  t_sysshmem h = (t_sysshmem)sysmem_newptrclear((long)sizeof(struct _sysshmem));
  if (!h) {
    munmap(addr, (size_t)size);
    close(fd);
    return -1;
  }
  h->size = size;
  h->address = addr;
  h->fd = fd;
  *out = h;
  return 0;
}

extern "C" long sysshmem_open(t_sysshmem *out, const char *name, long flags) {
  return sysshmem_alloc(out, name, 0, flags);
}

extern "C" long sysshmem_close(t_sysshmem h) {
  if (!h) return -1;
  long err = 0;
  if (munmap(h->address, (size_t)h->size) != 0) err = -1;
  if (close(h->fd) != 0) err = -1;
  sysmem_freeptr(h);
  return err;
}

extern "C" long sysshmem_getsize(t_sysshmem h) { return h ? h->size : 0; }
extern "C" void *sysshmem_getptr(t_sysshmem h) { return h ? h->address : nullptr; }
