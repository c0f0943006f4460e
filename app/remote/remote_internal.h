/* Private to remote control: the transports' state, the byte source the
   message reader works on, the clock that times requests out, tracing. */
#ifndef ZEK_APP_REMOTE_INTERNAL_H
#define ZEK_APP_REMOTE_INTERNAL_H

#include <cstdint>
#include <string>

#include "zek/zek.h"

namespace zek {

/* Milliseconds of the clock that times server reads out; tests install
   a simulated one (null restores the monotonic clock).  Waits poll in
   short slices while a simulated clock is installed. */
uint64_t remote_now_ms();
void remote_setclock(uint64_t (*now_ms)());

/* Where the reader takes its bytes: a transport, or memory (fuzzing). */
struct RemoteSource {
  virtual ~RemoteSource() = default;
  /* 0 with a line (no "\r", no "\n"), -1 at end, error or over the cap */
  virtual long readline(std::string &line) = 0;
  /* exactly n bytes, or -1 */
  virtual long readexact(char *buf, long n) = 0;
};

/* The parsed message.  argv and content are sysmem blocks (or null). */
struct RemoteMessage {
  t_symbol *selector = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  long flags = 0;
  long contentlength = 0;
  char *content = nullptr;
};

/* Reads one message: 0, or -1 (then nothing is left allocated). */
long remote_parse(RemoteSource &src, RemoteMessage &out);
/* The header line and body exactly as sent, for writers and tests. */
std::string remote_format(t_symbol *selector, long argc, t_atom *argv, long flags, long contentlength,
                          const char *content);

/* A source over the transport object (any class answering "readline" and
   "read"). */
RemoteSource *remote_transport_source(t_object *connection);

/* The transport classes and the "remoteobject" class, once. */
void remote_initclasses();
t_object *tcpconnection_new();
/* A connected transport around an open socket (tests, fuzzing). */
t_object *tcpconnection_fromfd(int fd);
/* A server connection's request is read whole: from now on it is never
   closed to make room.  False when it was closed for that already (its
   request must then not run: nobody would hear the answer). */
bool remote_connection_settle(t_object *connection);
/* Checks (and makes) this user's socket folder: 0, or -1 with one line
   posted. */
long remote_checkfolder(bool create);
/* Tests: the folder's stem in place of "/tmp/com.quorlan." (null
   restores it); the euid is appended. */
void remote_setfolderbase(const char *base);
std::string remote_folderpath();
/* The full socket path for name, or "" when the name is refused. */
std::string remote_socketpath(const char *name);

/* The uid owning the peer end of a loopback TCP connection (the socket's
   peer credentials, else its row in /proc/net/tcp); REMOTE_PEER_GONE when
   the peer has closed (no row, or one no process holds), and
   REMOTE_PEER_UNKNOWN when the table cannot be read. */
enum { REMOTE_PEER_GONE = -1, REMOTE_PEER_UNKNOWN = -2 };
long remote_tcp_peeruid(int fd);
/* Tests: pretend every peer has this uid (-1: the real one). */
void remote_setpeeruid_override(long uid);

/* Tests: the command line the server reads "/sms" from (overridden
   false: the program's own). */
void remote_setcommandline(const char *text, bool overridden);
/* Tests, fuzzing: runs one request on a server made by zekserver_new as
   its main thread runs it, the response written to connection (which is
   taken over, as are the message's atoms and body). */
void remote_serve(t_object *server, t_object *connection, RemoteMessage &m);
/* Tests: the object table's cap in place of 65,536 (0 restores it). */
void remote_settablemax(long n);
/* Pending requests that may be served from a main-thread read; the
   caller holds the server lock. */
long remote_servable_pending();
void remote_server_initclasses();
void remote_transport_initclasses();

/* Trace lines when the zek object's "debugipc" is on. */
bool remote_tracing();
void remote_trace(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
struct RemoteTraceNest {
  RemoteTraceNest();
  ~RemoteTraceNest();
};

}  // namespace zek

#endif
