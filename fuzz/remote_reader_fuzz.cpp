/* The remote-control reader on any bytes, both over memory and through a
   real transport's line reader: no crash, no hang, nothing kept beyond
   the header and body caps. */
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/remote/remote_internal.h"
#include "fuzz/remote_memory.h"
#include "fuzz/fuzz_support.h"

namespace {

using zekfuzz::Memory;

void drain(zek::RemoteSource &src) {
  for (int i = 0; i < 8; i++) {
    zek::RemoteMessage m;
    long r = zek::remote_parse(src, m);
    sysmem_freeptr(m.argv);
    sysmem_freeptr(m.content);
    if (r) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  zek_fuzz_ready();
  Memory mem(data, size);
  drain(mem);
  /* through the transport: small inputs fit the socket's buffer */
  if (size <= 65536) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
      int big = 1 << 20;
      setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
      size_t off = 0;
      while (off < size) {
        ssize_t n = write(fds[0], data + off, size - off);
        if (n <= 0) break;
        off += (size_t)n;
      }
      close(fds[0]);
      if (off == size) {
        t_object *conn = zek::tcpconnection_fromfd(fds[1]);
        zek::RemoteSource *src = zek::remote_transport_source(conn);
        drain(*src);
        delete src;
        object_free(conn);
      } else close(fds[1]);
    }
  }
  return 0;
}

ZEK_FUZZ_START_EARLY
