/* Remote-control requests on any bytes, past the reader: each message of
   the input is served by a server (made, not listening) as its main thread
   serves one, so the six request handlers and the object table run:
   objects made, looked up, messaged, set, read and freed by id across the
   messages of an input.  The server and what its table holds go with the
   input.  An input naming a message that reaches past the test, or a
   file outside the working folder, is not run.  Nothing may crash, leak
   or hang. */
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/remote/remote_internal.h"
#include "fuzz/remote_memory.h"
#include "fuzz/fuzz_documents.h"
#include "fuzz/fuzz_folder.h"
#include "fuzz/fuzz_outside.h"
#include "fuzz/fuzz_support.h"
#include "zek/zek_remote.h"

namespace {

using zekfuzz::Memory;

void drop(zek::RemoteMessage &m) {
  sysmem_freeptr(m.argv);
  sysmem_freeptr(m.content);
  m = zek::RemoteMessage();
}

/* a connection whose peer is gone: the response is made and its write
   fails, as when a client hangs up */
t_object *hung_up_connection() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return nullptr;
  close(fds[0]);
  return zek::tcpconnection_fromfd(fds[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static ZekFuzzFolder *folder = [] {
    zek_fuzz_ready();
    signal(SIGPIPE, SIG_IGN);
    static ZekFuzzFolder f;
    /* relative names land in a folder of the run's own (the working
       folder stays: libFuzzer writes the corpus relative to it) */
    if (f.dir.empty() || !f.id()) return (ZekFuzzFolder *)nullptr;
    path_setdefault(f.id(), 0);
    return &f;
  }();
  if (!folder || size > 1 << 14) return 0;
  std::vector<zek::RemoteMessage> requests;
  Memory mem(data, size);
  bool refused = false;
  for (int i = 0; i < 16; ++i) {
    zek::RemoteMessage m;
    if (zek::remote_parse(mem, m)) break;
    requests.push_back(m);
    if ((m.selector && zek_fuzz_outside_word(m.selector->s_name)) || zek_fuzz_outside_atoms(m.argc, m.argv, true))
      refused = true;
  }
  if (!refused) {
    ZekFuzzDocuments opened;
    t_object *server = zekserver_new();
    for (zek::RemoteMessage &m : requests) zek::remote_serve(server, hung_up_connection(), m);
    if (server) object_free(server);
  }
  for (zek::RemoteMessage &m : requests) drop(m);
  return 0;
}

ZEK_FUZZ_START_EARLY
