/* Shared-memory window images stay the program's own: the toolkit makes
   its segments readable and writable by every local user, so that any
   of them could read or change what a window shows.  The host library
   is linked with its shmget calls routed here, and every segment gets
   the owner's access only.  The X server checks its client's access to
   a segment before it attaches it, and the toolkit tests one attach at
   start, so a server that may not attach falls back to plain images. */
#include <sys/ipc.h>
#include <sys/shm.h>

extern "C" int __real_shmget(key_t key, size_t size, int flags);

extern "C" int __wrap_shmget(key_t key, size_t size, int flags) {
  return __real_shmget(key, size, (flags & ~0777) | (flags & 0600));
}
