/* The calling thread's stack extent, read once per thread from the
   thread attributes or, for the main thread, the process's memory map.
   Any thread. */
#include "platform/stack_extent.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

/* the C library's record of where the main thread's stack ends */
extern "C" void *__libc_stack_end;

namespace {

struct StackExtent {
  bool known = false;
  void *base = nullptr;
  size_t size = 0;
};

/* The main thread's extent worked out the way the C library does (the
   mapping of the process's memory map holding the stack's end, cut to the
   stack limit and to the mapping below), reading the map in one go: the
   library scans every line of it with a formatted read.  False when the
   map cannot be read or holds no such mapping. */
bool main_thread_extent(StackExtent &e) {
  struct rlimit rl;
  if (getrlimit(RLIMIT_STACK, &rl) != 0) return false;
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  /* not zeroed: only what read() filled is looked at */
  size_t cap = 32768, have = 0;
  std::unique_ptr<char[]> buf(new char[cap]);
  for (;;) {
    if (cap - have < 4096) {
      std::unique_ptr<char[]> more(new char[cap * 2]);
      std::memcpy(more.get(), buf.get(), have);
      buf = std::move(more);
      cap *= 2;
    }
    ssize_t n = read(fd, buf.get() + have, cap - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += (size_t)n;
  }
  close(fd);
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  const uintptr_t end_at = (uintptr_t)__libc_stack_end;
  const uintptr_t stack_end = (end_at & -page) + page;
  auto hex = [](const char *&c, const char *stop, uintptr_t &out) {
    const char *from = c;
    out = 0;
    for (; c < stop; c++) {
      int d = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
      if (d < 0) break;
      out = out << 4 | (uintptr_t)d;
    }
    return c > from;
  };
  uintptr_t last_to = 0;
  const char *c = buf.get(), *stop = buf.get() + have;
  while (c < stop) {
    const char *eol = (const char *)memchr(c, '\n', (size_t)(stop - c));
    if (!eol) eol = stop;
    uintptr_t from = 0, to = 0;
    const char *p = c;
    bool ok = hex(p, eol, from) && p < eol && *p == '-' && hex(++p, eol, to);
    c = eol + 1;
    if (!ok) continue;
    if (from <= end_at && end_at < to) {
      size_t size = (size_t)rl.rlim_cur - (size_t)(to - stack_end);
      size &= -(size_t)page;
      if (size > stack_end - last_to) size = stack_end - last_to;
      e.base = (void *)(stack_end - size);
      e.size = size;
      return true;
    }
    last_to = to;
  }
  return false;
}

}  // namespace

extern "C" void systhread_stackextent(void **base, size_t *size) {
  thread_local StackExtent e;
  if (!e.known) {
    if (getpid() != gettid() || !main_thread_extent(e)) {
      pthread_attr_t attr;
      if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &e.base, &e.size);
        pthread_attr_destroy(&attr);
      }
    }
    e.known = true;
  }
  if (base) *base = e.base;
  if (size) *size = e.size;
}
