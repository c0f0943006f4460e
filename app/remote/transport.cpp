/* The byte transports of remote control: "tcpconnection" (loopback TCP
   and local-domain sockets) and "namedpipeconnection" (FIFOs), on POSIX
   calls.  Every local endpoint lives in this user's socket folder, which
   must be ours, no symbolic link, mode 0700; peers of another user are
   closed.  Connections accepted by a listener are served by one joinable
   thread each (at most ZEKREMOTE_MAXCONNECTIONS at once), all joined when
   the listener stops.  When every slot is taken, the connection that has
   gone longest without sending a byte gives its slot to the new one,
   whatever it has sent so far; a request read whole keeps its slot until
   it is answered, and one that keeps arriving keeps it to the request
   limit unless others have stalled less. */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/time.h>
#include <mutex>
#include <thread>
#include <vector>

#include "app/remote/remote_internal.h"
#include "app/shell.h"
#include "zek/zek_remote.h"


namespace zek {

namespace {

std::atomic<uint64_t (*)()> s_clock{nullptr};
std::atomic<long> s_peeruid_override{-1};

uint64_t steady_ms() {
  using namespace std::chrono;
  return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

uint64_t remote_now_ms() {
  auto f = s_clock.load();
  return f ? f() : steady_ms();
}
void remote_setclock(uint64_t (*now_ms)()) { s_clock.store(now_ms); }
void remote_setpeeruid_override(long uid) { s_peeruid_override.store(uid); }

bool remote_tracing() { return g_zekremote_cpost_enable; }

namespace {
thread_local int t_nest = 0;
}
RemoteTraceNest::RemoteTraceNest() { t_nest++; }
RemoteTraceNest::~RemoteTraceNest() { t_nest--; }

void remote_trace(const char *fmt, ...) {
  if (!remote_tracing()) return;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  char line[4096];
  int n = snprintf(line, sizeof line, "ZEK (%d.%6d): %*s", (int)tv.tv_sec, (int)tv.tv_usec, 2 * t_nest, "");
  va_list ap;
  va_start(ap, fmt);
  if (n >= 0 && n < (int)sizeof line) vsnprintf(line + n, sizeof line - n, fmt, ap);
  va_end(ap);
  fputs(line, stdout);
  fflush(stdout);
}

/* ---- the socket folder ---- */

namespace {

std::mutex s_base_m;
std::string s_base = "/tmp/com.quorlan.";

std::string folder_path() {
  std::lock_guard<std::mutex> g(s_base_m);
  return s_base + std::to_string((unsigned long)geteuid());
}

}  // namespace

std::string remote_folderpath() { return folder_path(); }

void remote_setfolderbase(const char *base) {
  std::lock_guard<std::mutex> g(s_base_m);
  s_base = base ? base : "/tmp/com.quorlan.";
}

long remote_checkfolder(bool create) {
  std::string dir = folder_path();
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT || !create) return -1;
    if (mkdir(dir.c_str(), 0700) == 0) {
      /* the umask may have taken bits from the mode mkdir was given */
      int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        if (fstat(fd, &st) == 0 && st.st_uid == geteuid()) fchmod(fd, 0700);
        close(fd);
      }
    } else if (errno != EEXIST) {
      error("remote control: cannot make the socket folder %s", dir.c_str());
      return -1;
    }
    if (lstat(dir.c_str(), &st) != 0) return -1;
  }
  if (!S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 0777) != 0700) {
    error("remote control: the socket folder %s is not ours alone (owner, type or mode); refused", dir.c_str());
    return -1;
  }
  return 0;
}

std::string remote_socketpath(const char *name) {
  if (!name || !*name || strchr(name, '/') || strstr(name, "..")) return "";
  std::string p = folder_path() + "/" + name;
  if (p.size() >= sizeof(((sockaddr_un *)nullptr)->sun_path)) return "";
  return p;
}

/* ---- peers ---- */

long remote_tcp_peeruid(int fd) {
  /* the transport's own credentials first; TCP on Linux gives none */
  struct ucred cr{};
  socklen_t cl = sizeof cr;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &cl) == 0 && cr.pid > 0 && cr.uid != (uid_t)-1)
    return (long)cr.uid;
  sockaddr_in peer{}, self{};
  socklen_t pl = sizeof peer, sl = sizeof self;
  if (getpeername(fd, (sockaddr *)&peer, &pl) != 0 || getsockname(fd, (sockaddr *)&self, &sl) != 0) return -1;
  if (peer.sin_family != AF_INET) return -1;
  char want_local[32], want_remote[32];
  snprintf(want_local, sizeof want_local, "%08X:%04X", (unsigned)peer.sin_addr.s_addr, ntohs(peer.sin_port));
  snprintf(want_remote, sizeof want_remote, "%08X:%04X", (unsigned)self.sin_addr.s_addr, ntohs(self.sin_port));
  FILE *f = fopen("/proc/net/tcp", "r");
  if (!f) return REMOTE_PEER_UNKNOWN;
  char line[512];
  long uid = REMOTE_PEER_GONE;
  if (fgets(line, sizeof line, f)) {
    while (fgets(line, sizeof line, f)) {
      char local[64], remote[64];
      unsigned u = 0;
      unsigned long inode = 0;
      if (sscanf(line, " %*d: %63s %63s %*x %*s %*s %*s %u %*d %lu", local, remote, &u, &inode) != 4) continue;
      if (strcmp(local, want_local) == 0 && strcmp(remote, want_remote) == 0) {
        /* no inode: the peer closed and its end is a kernel remnant
           listed as user 0, which says nothing of who opened it */
        uid = inode ? (long)u : REMOTE_PEER_GONE;
        break;
      }
    }
  }
  fclose(f);
  return uid;
}

namespace {

long local_peeruid(int fd) {
  struct ucred cr{};
  socklen_t l = sizeof cr;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &l) != 0) return REMOTE_PEER_UNKNOWN;
  return (long)cr.uid;
}

/* ---- waiting ---- */

/* Waits until fd is ready for `events` or the deadline (0: none) passes:
   1 ready, 0 timed out, -1 error. */
int wait_fd(int fd, short events, uint64_t deadline) {
  for (;;) {
    int slice = -1;
    if (deadline) {
      uint64_t now = remote_now_ms();
      if (now >= deadline) return 0;
      uint64_t left = deadline - now;
      slice = s_clock.load() ? 20 : (int)std::min<uint64_t>(left, 1000);
    }
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, slice);
    if (r > 0) return 1;
    if (r < 0 && errno != EINTR) return -1;
  }
}

}  // namespace

/* ---- the transport record ---- */

namespace {

/* What a listener keeps of each accepted connection: the socket, so that
   stopping can wake a blocked read, and the thread serving it.  Progress
   is a stamp of one counter for all slots, taken at the accept and at
   every read that brought bytes: the smallest stamp is the connection
   that has waited longest for its client, on any clock. */
struct Slot {
  std::mutex m; /* guards fd, settled and the decision to evict */
  int fd = -1;
  bool settled = false;             /* its request is read whole */
  std::atomic<bool> done{false};
  std::atomic<bool> evicted{false}; /* closed to make room: no longer counted */
  std::atomic<uint64_t> progress{0};
  std::thread thread;
};

std::atomic<uint64_t> s_progress_stamp{0};

void note_progress(const std::shared_ptr<Slot> *slot) {
  if (slot) (*slot)->progress.store(++s_progress_stamp);
}

enum Kind { KIND_NONE, KIND_TCP, KIND_PIPE };

struct Conn {
  t_object ob;
  int kind;
  int fd;        /* socket, or the pipe's reading end */
  int wfd;       /* the pipe's writing end (-1 for sockets) */
  bool serverside;
  uint64_t deadline; /* server reads and writes give up after it; 0 none */
  std::shared_ptr<Slot> *slot;
  /* read buffer: a header is read line by line without a call per byte */
  char *rbuf;
  long rpos, rlen;
  int pushback;  /* pipe: the byte that revealed the client, or -1 */
  /* listening */
  int lfd;
  int wake[2];
  std::thread *listener;
  std::atomic<bool> *stop;
  t_object *server;
  std::string *lpath;   /* local socket or pipe path to remove at stop */
  std::mutex *slots_m;
  std::vector<std::shared_ptr<Slot>> *slots;
  bool capped;           /* the cap's line was posted for this burst */
  bool refused_posted;   /* refusal counts: the listening thread's own */
  uint64_t refused_at;
  long refused_unposted;
};

enum { REFUSED_LINE_INTERVAL_MS = 1000 };

enum { RBUF_SIZE = 4096 };

t_class *s_tcp_class, *s_pipe_class;
t_symbol *s_handleconnection;

void conn_close(Conn *x) {
  if (x->slot) {
    std::lock_guard<std::mutex> g((*x->slot)->m);
    (*x->slot)->fd = -1;
  }
  if (x->fd >= 0) close(x->fd);
  if (x->wfd >= 0) close(x->wfd);
  x->fd = x->wfd = -1;
  x->rpos = x->rlen = 0;
  x->pushback = -1;
}

void conn_init(Conn *x, int kind) {
  x->kind = kind;
  x->fd = x->wfd = -1;
  x->serverside = false;
  x->deadline = 0;
  x->slot = nullptr;
  x->rbuf = nullptr;
  x->rpos = x->rlen = 0;
  x->pushback = -1;
  x->lfd = -1;
  x->wake[0] = x->wake[1] = -1;
  x->listener = nullptr;
  x->stop = new std::atomic<bool>(false);
  x->server = nullptr;
  x->lpath = new std::string;
  x->slots_m = new std::mutex;
  x->slots = new std::vector<std::shared_ptr<Slot>>;
  x->capped = false;
  x->refused_posted = false;
  x->refused_at = 0;
  x->refused_unposted = 0;
}

void *conn_new_tcp() {
  Conn *x = (Conn *)object_alloc(s_tcp_class);
  if (x) conn_init(x, KIND_TCP);
  return x;
}
void *conn_new_pipe() {
  Conn *x = (Conn *)object_alloc(s_pipe_class);
  if (x) conn_init(x, KIND_PIPE);
  return x;
}

long m_stoplistening(Conn *x);

void conn_free(Conn *x) {
  m_stoplistening(x);
  conn_close(x);
  delete x->slot;
  sysmem_freeptr(x->rbuf);
  delete x->stop;
  delete x->lpath;
  delete x->slots_m;
  delete x->slots;
}

/* ---- connecting ---- */

int connect_timed(int fd, const sockaddr *a, socklen_t l, int ms) {
  if (a->sa_family == AF_UNIX) {
    /* A local socket whose queue of connections is full makes a blocking
       connect wait in line for a place, bounded by the send time-out; a
       non-blocking one answers EAGAIN at once, and retrying it lost every
       freed place to a connector already waiting. */
    timeval t{ms / 1000, (ms % 1000) * 1000}, none{0, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    int r;
    do r = connect(fd, a, l);
    while (r != 0 && errno == EINTR);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return r;
  }
  int fl = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, fl | O_NONBLOCK);
  int r = connect(fd, a, l);
  if (r != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    r = poll(&p, 1, ms) == 1 ? 0 : -1;
    int err = 0;
    socklen_t el = sizeof err;
    if (r == 0 && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) != 0 || err != 0)) r = -1;
  }
  fcntl(fd, F_SETFL, fl);
  return r;
}

/* The URL's endpoint text: after "://" when present, at most 2047 characters. */
std::string endpoint_text(const char *url) {
  const char *p = strstr(url, "://");
  std::string s = p ? p + 3 : url;
  if (s.size() > ZEKREMOTE_MAXSELECTOR) s.resize(ZEKREMOTE_MAXSELECTOR);
  return s;
}

long m_connect(Conn *x, t_symbol *url) {
  if (!url || !url->s_name) return -1;
  conn_close(x);
  std::string e = endpoint_text(url->s_name);
  if (x->kind == KIND_PIPE) {
    std::string path = remote_socketpath(e.c_str());
    if (path.empty() || remote_checkfolder(false) != 0) return -1;
    /* the server holds both ends open, so neither open blocks */
    int w = open((path + ".in").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (w < 0) return -1;
    int r = open((path + ".out").c_str(), O_RDONLY | O_CLOEXEC);
    if (r < 0) {
      close(w);
      return -1;
    }
    fcntl(w, F_SETFL, fcntl(w, F_GETFL) & ~O_NONBLOCK);
    x->fd = r;
    x->wfd = w;
    return 0;
  }
  size_t colon = e.rfind(':');
  if (colon != std::string::npos) {
    std::string host = e.substr(0, colon);
    char *end = nullptr;
    long port = strtol(e.c_str() + colon + 1, &end, 10);
    if (port <= 0 || port > 65535 || (end && *end)) return -1;
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return -1;
    sockaddr_in a = *(sockaddr_in *)res->ai_addr;
    freeaddrinfo(res);
    a.sin_port = htons((uint16_t)port);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect_timed(fd, (sockaddr *)&a, sizeof a, 100) != 0) {
      close(fd);
      return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    x->fd = fd;
    return 0;
  }
  std::string path = remote_socketpath(e.c_str());
  if (path.empty() || remote_checkfolder(false) != 0) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  memcpy(a.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect_timed(fd, (sockaddr *)&a, sizeof a, 100) != 0) {
    close(fd);
    return -1;
  }
  x->fd = fd;
  return 0;
}

/* What the peer sent and nobody read goes first: closing over unread
   bytes would reset the connection and could drop the response. */
void drain_pending(int fd) {
  char buf[4096];
  for (int i = 0; i < 16; i++) {
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0 && !(n < 0 && errno == EINTR)) break;
  }
}

long m_disconnect(Conn *x) {
  if (x->fd < 0 && x->wfd < 0) return -1;
  if (x->serverside && x->kind == KIND_TCP && x->fd >= 0) {
    drain_pending(x->fd);
    shutdown(x->fd, SHUT_WR);
  }
  conn_close(x);
  return 0;
}

long m_isconnected(Conn *x) { return x->fd >= 0 ? 1 : 0; }

/* ---- reading and writing ---- */

/* A pipe whose reader went away raises SIGPIPE: held back and taken
   here, so the write only fails. */
ssize_t pipe_write(int fd, const char *bytes, size_t n) {
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, &old);
  ssize_t r = ::write(fd, bytes, n);
  if (r < 0 && errno == EPIPE) {
    timespec zero{0, 0};
    sigtimedwait(&set, nullptr, &zero);
    errno = EPIPE;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return r;
}

long m_write(Conn *x, const char *bytes, long len) {
  int fd = x->kind == KIND_PIPE ? x->wfd : x->fd;
  if (fd < 0 || !bytes || len <= 0) return 0;
  /* a response may be written long after the request came in */
  if (x->serverside) x->deadline = remote_now_ms() + ZEKREMOTE_REQUEST_TIMEOUT_MS;
  long done = 0;
  while (done < len) {
    if (x->deadline && wait_fd(fd, POLLOUT, x->deadline) != 1) break;
    ssize_t n = x->kind == KIND_PIPE ? pipe_write(fd, bytes + done, (size_t)(len - done))
                                     : send(fd, bytes + done, (size_t)(len - done), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

/* Refills the read buffer: the count read, 0 at end, -1 on error or time-out. */
long fill(Conn *x) {
  if (x->fd < 0) return -1;
  if (!x->rbuf) x->rbuf = (char *)sysmem_newptr(RBUF_SIZE);
  if (!x->rbuf) return -1;
  if (x->deadline && wait_fd(x->fd, POLLIN, x->deadline) != 1) return -1;
  for (;;) {
    ssize_t n = ::read(x->fd, x->rbuf, RBUF_SIZE);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n > 0) note_progress(x->slot);
    x->rpos = 0;
    x->rlen = n;
    return n;
  }
}

long m_read(Conn *x, char *buf, long len) {
  if (!buf || len <= 0) return x->kind == KIND_PIPE ? 0 : -1;
  if (x->fd < 0) return x->kind == KIND_PIPE ? 0 : -1;
  long got = 0;
  if (x->pushback >= 0) {
    buf[got++] = (char)x->pushback;
    x->pushback = -1;
    if (got == len) return got;
  }
  if (x->rpos < x->rlen) {
    long n = std::min(len - got, x->rlen - x->rpos);
    memcpy(buf + got, x->rbuf + x->rpos, (size_t)n);
    x->rpos += n;
    return got + n;
  }
  if (got) return got;
  if (x->deadline && wait_fd(x->fd, POLLIN, x->deadline) != 1) return -1;
  for (;;) {
    ssize_t n = ::read(x->fd, buf, (size_t)len);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) note_progress(x->slot);
    return n;
  }
}

int getbyte(Conn *x) {
  if (x->pushback >= 0) {
    int c = x->pushback;
    x->pushback = -1;
    return c;
  }
  if (x->rpos >= x->rlen && fill(x) <= 0) return -1;
  return (unsigned char)x->rbuf[x->rpos++];
}

/* One line, without "\r" and "\n", in a block the caller frees.  A line
   longer than the header cap is refused: the sender is not one of ours. */
long m_readline(Conn *x, char **text, long *length) {
  if (text) *text = nullptr;
  if (length) *length = 0;
  if (!text || !length || x->fd < 0) return -1;
  long cap = 256, n = 0;
  char *b = (char *)sysmem_newptr(cap);
  if (!b) return -1;
  for (;;) {
    int c = getbyte(x);
    if (c < 0) {
      sysmem_freeptr(b);
      return -1;
    }
    if (c == '\r') continue;
    if (c == '\n') break;
    if (n + 1 >= cap) {
      if (cap >= ZEKREMOTE_MAXHEADER) {
        sysmem_freeptr(b);
        return -1;
      }
      char *nb = (char *)sysmem_resizeptr(b, cap * 2);
      if (!nb) {
        sysmem_freeptr(b);
        return -1;
      }
      b = nb;
      cap *= 2;
    }
    b[n++] = (char)c;
  }
  b[n] = 0;
  *text = b;
  *length = n;
  /* a whole line is progress too, though its bytes came in one read long
     ago: from here the request is the server's to finish */
  note_progress(x->slot);
  return 0;
}

long m_waitforclientdisconnect(Conn *x) {
  if (x->serverside) x->deadline = remote_now_ms() + ZEKREMOTE_REQUEST_TIMEOUT_MS;
  char c;
  long r;
  do r = m_read(x, &c, 1);
  while (r > 0);
  return r;
}

/* ---- listening ---- */

void reap(Conn *x, bool all) {
  std::vector<std::shared_ptr<Slot>> gone;
  {
    std::lock_guard<std::mutex> g(*x->slots_m);
    auto &v = *x->slots;
    for (size_t i = 0; i < v.size();) {
      if (all || v[i]->done.load()) {
        gone.push_back(v[i]);
        v[i] = v.back();
        v.pop_back();
      } else i++;
    }
  }
  for (auto &s : gone) {
    if (all) {
      std::lock_guard<std::mutex> g(s->m);
      if (s->fd >= 0) shutdown(s->fd, SHUT_RDWR);
    }
  }
  for (auto &s : gone)
    if (s->thread.joinable()) s->thread.join();
}

long active_count(Conn *x) {
  std::lock_guard<std::mutex> g(*x->slots_m);
  long n = 0;
  for (auto &s : *x->slots)
    if (!s->done.load() && !s->evicted.load()) n++;
  return n;
}

/* Closes the connection that has gone longest without a byte from its
   client, whatever its stage; its thread then ends on its own.  Bytes
   waiting unread count as progress now: the client is not the one that
   stalls.  A request read whole is never closed, it waits only for the
   main thread.  False when every connection holds such a request. */
bool evict_stalest(Conn *x) {
  for (int tries = 0; tries < 4; tries++) {
    std::shared_ptr<Slot> stalest;
    uint64_t least = 0;
    {
      std::lock_guard<std::mutex> g(*x->slots_m);
      for (auto &s : *x->slots) {
        if (s->done.load() || s->evicted.load()) continue;
        std::lock_guard<std::mutex> sg(s->m);
        if (s->settled || s->fd < 0) continue;
        int waiting = 0;
        if (ioctl(s->fd, FIONREAD, &waiting) == 0 && waiting > 0) continue;
        uint64_t p = s->progress.load();
        if (!stalest || p < least) stalest = s, least = p;
      }
    }
    if (!stalest) return false;
    std::lock_guard<std::mutex> g(stalest->m);
    if (stalest->settled || stalest->fd < 0) continue; /* read whole meanwhile */
    stalest->evicted.store(true);
    shutdown(stalest->fd, SHUT_RDWR);
    return true;
  }
  return false;
}

/* Hands an accepted connection to a thread of its own, within the cap. */
std::shared_ptr<Slot> serve_accepted(Conn *x, int cfd, int rfd, int pushback) {
  reap(x, false);
  bool full = active_count(x) >= ZEKREMOTE_MAXCONNECTIONS;
  if (full && x->kind == KIND_TCP && evict_stalest(x)) {
    if (!x->capped)
      error("remote control: %d connections already open; the one stalled longest is closed for each new one",
            (int)ZEKREMOTE_MAXCONNECTIONS);
    x->capped = true;
  } else if (full) {
    if (!x->capped) error("remote control: %d connections already open; further ones are refused", (int)ZEKREMOTE_MAXCONNECTIONS);
    x->capped = true;
    close(cfd);
    if (rfd >= 0) close(rfd);
    return nullptr;
  } else x->capped = false;
  Conn *c = (Conn *)(x->kind == KIND_PIPE ? conn_new_pipe() : conn_new_tcp());
  if (!c) {
    close(cfd);
    if (rfd >= 0) close(rfd);
    return nullptr;
  }
  c->fd = cfd;
  c->pushback = pushback;
  c->wfd = rfd;
  c->serverside = true;
  c->server = x->server;
  c->deadline = remote_now_ms() + ZEKREMOTE_REQUEST_TIMEOUT_MS;
  auto slot = std::make_shared<Slot>();
  slot->fd = cfd;
  slot->progress.store(++s_progress_stamp);
  c->slot = new std::shared_ptr<Slot>(slot);
  t_object *server = x->server;
  std::lock_guard<std::mutex> g(*x->slots_m);
  try {
    slot->thread = std::thread([server, c, slot] {
      object_method(server, s_handleconnection, c);
      slot->done.store(true);
    });
  } catch (...) {
    /* never freed here: the listener may be joined from inside a free */
    remote_trace("tcpconnection_listenthread: systhread_create returned error %x\n", 1u);
    delete c->slot;
    c->slot = nullptr;
    conn_close(c);
    return nullptr;
  }
  x->slots->push_back(slot);
  return slot;
}

/* Refusals are counted between lines: a flood of strangers posts at most
   one line a second.  Only the listening thread touches the counts. */
bool peer_is_ours(Conn *x, int fd, bool local) {
  long o = s_peeruid_override.load();
  long uid = o >= 0 ? o : (local ? local_peeruid(fd) : remote_tcp_peeruid(fd));
  if (uid == (long)geteuid()) return true;
  if (uid == REMOTE_PEER_GONE) return false; /* closed before it was served: nobody to refuse */
  uint64_t now = remote_now_ms();
  if (x->refused_posted && now - x->refused_at < REFUSED_LINE_INTERVAL_MS) {
    x->refused_unposted++;
    return false;
  }
  if (x->refused_unposted)
    error("remote control: refused a connection from user %ld (%ld more refused since the last line)", uid,
          x->refused_unposted);
  else error("remote control: refused a connection from user %ld", uid);
  x->refused_posted = true;
  x->refused_at = now;
  x->refused_unposted = 0;
  return false;
}

void tcp_listen_loop(Conn *x, bool local) {
  while (!x->stop->load()) {
    pollfd p[2] = {{x->lfd, POLLIN, 0}, {x->wake[0], POLLIN, 0}};
    int r = poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || x->stop->load() || (p[1].revents & POLLIN)) break;
    if (!(p[0].revents & POLLIN)) continue;
    int cfd = accept4(x->lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (cfd < 0) continue;
    if (!peer_is_ours(x, cfd, local)) {
      close(cfd);
      continue;
    }
    if (!local) {
      int one = 1;
      setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    serve_accepted(x, cfd, -1, -1);
  }
}

/* A fresh FIFO of ours at path (an old one of ours is replaced). */
bool make_fifo(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISFIFO(st.st_mode) || st.st_uid != geteuid()) return false;
    unlink(path.c_str());
  }
  return mkfifo(path.c_str(), 0600) == 0;
}

/* One client at a time: a pipe has no separate connections, so the next
   client waits until the current one is done. */
void pipe_listen_loop(Conn *x) {
  const std::string &base = *x->lpath;
  while (!x->stop->load()) {
    if (!make_fifo(base + ".in") || !make_fifo(base + ".out")) break;
    int rfd = open((base + ".in").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int wfd = open((base + ".out").c_str(), O_RDWR | O_CLOEXEC);
    if (rfd < 0 || wfd < 0) {
      if (rfd >= 0) close(rfd);
      if (wfd >= 0) close(wfd);
      break;
    }
    int byte = -1;
    while (!x->stop->load()) {
      pollfd p[2] = {{rfd, POLLIN, 0}, {x->wake[0], POLLIN, 0}};
      int r = poll(p, 2, x->stop->load() ? 0 : 200);
      if (r < 0 && errno != EINTR) break;
      if (p[1].revents & POLLIN) break;
      if (p[0].revents & POLLIN) {
        unsigned char c;
        ssize_t n = ::read(rfd, &c, 1);
        if (n == 1) {
          byte = c;
          break;
        }
      }
    }
    if (byte < 0) {
      close(rfd);
      close(wfd);
      break;
    }
    fcntl(rfd, F_SETFL, fcntl(rfd, F_GETFL) & ~O_NONBLOCK);
    std::shared_ptr<Slot> mine = serve_accepted(x, rfd, wfd, byte);
    while (mine && !mine->done.load() && !x->stop->load()) {
      pollfd p{x->wake[0], POLLIN, 0};
      poll(&p, 1, 50);
    }
  }
}

long m_startlistening(Conn *x, long argc, t_atom *argv) {
  m_stoplistening(x);
  if (argc < 2 || !argv) return -1;
  t_object *server = (t_object *)atom_getobj(argv + 1);
  if (!server) return -1;
  x->server = server;
  x->stop->store(false);
  bool local = argv[0].a_type == ATOM_SYMBOL && argv[0].a_w.w_sym && argv[0].a_w.w_sym->s_name[0];
  x->lpath->clear();
  int fd = -1;
  if (x->kind == KIND_PIPE) {
    if (!local) return -1;
    std::string path = remote_socketpath(argv[0].a_w.w_sym->s_name);
    if (path.empty()) {
      error("remote control: the pipe name %s is refused", argv[0].a_w.w_sym->s_name);
      return -1;
    }
    if (remote_checkfolder(true) != 0) return -1;
    *x->lpath = path;
  } else if (local) {
    const char *name = argv[0].a_w.w_sym->s_name;
    std::string path = remote_socketpath(name);
    if (path.empty()) {
      error("remote control: the socket name %s is refused", name);
      return -1;
    }
    if (remote_checkfolder(true) != 0) return -1;
    struct stat st;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    memcpy(a.sun_path, path.c_str(), path.size() + 1);
    /* a socket left by an earlier run of ours is replaced; a live one
       belongs to a running server, and anything else stays */
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) {
        error("remote control: %s exists and is not our socket", path.c_str());
        return -1;
      }
      int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      bool live = probe >= 0 && connect_timed(probe, (sockaddr *)&a, sizeof a, 100) == 0;
      if (probe >= 0) close(probe);
      if (live) {
        error("remote control: the socket name %s is in use by another running server; not started", name);
        return -1;
      }
      unlink(path.c_str());
    }
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, (sockaddr *)&a, sizeof a) != 0 || listen(fd, 128) != 0) {
      if (fd >= 0) close(fd);
      error("remote control: cannot listen on %s", path.c_str());
      return -1;
    }
    *x->lpath = path;
  } else {
    long port = argv[0].a_type == ATOM_LONG ? (long)argv[0].a_w.w_long
                : argv[0].a_type == ATOM_FLOAT ? (long)argv[0].a_w.w_float : 0;
    if (port < 0 || port > 65535) return -1;
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)port);
    if (fd < 0 || bind(fd, (sockaddr *)&a, sizeof a) != 0 || listen(fd, 128) != 0) {
      if (fd >= 0) close(fd);
      error("remote control: cannot listen on port %ld", port);
      return -1;
    }
  }
  if (pipe2(x->wake, O_CLOEXEC) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  x->lfd = fd;
  try {
    if (x->kind == KIND_PIPE) x->listener = new std::thread([x] { pipe_listen_loop(x); });
    else x->listener = new std::thread([x, local] { tcp_listen_loop(x, local); });
  } catch (...) {
    x->listener = nullptr;
    m_stoplistening(x);
    return -1;
  }
  return 0;
}

long m_stoplistening(Conn *x) {
  x->stop->store(true);
  if (x->wake[1] >= 0) {
    char c = 1;
    (void)!::write(x->wake[1], &c, 1);
  }
  if (x->listener) {
    if (x->listener->get_id() != std::this_thread::get_id()) x->listener->join();
    else x->listener->detach();
    delete x->listener;
    x->listener = nullptr;
  }
  reap(x, true);
  if (x->lfd >= 0) close(x->lfd);
  x->lfd = -1;
  for (int &w : x->wake) {
    if (w >= 0) close(w);
    w = -1;
  }
  if (!x->lpath->empty()) {
    if (x->kind == KIND_PIPE) {
      unlink((*x->lpath + ".in").c_str());
      unlink((*x->lpath + ".out").c_str());
    } else unlink(x->lpath->c_str());
    x->lpath->clear();
  }
  return 0;
}

t_class *make_class(const char *name, method mnew) {
  t_class *c = class_new(name, mnew, (method)conn_free, sizeof(Conn), nullptr, 0);
  if (!c) return nullptr;
  class_addmethod(c, (method)m_connect, "connect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_disconnect, "disconnect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_startlistening, "startlistening", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_stoplistening, "stoplistening", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_isconnected, "isconnected", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_write, "write", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_read, "read", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_readline, "readline", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_waitforclientdisconnect, "waitforclientdisconnect", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
  return c;
}

}  // namespace

void remote_transport_initclasses() {
  s_handleconnection = gensym("handleconnection");
  s_tcp_class = make_class("tcpconnection", (method)conn_new_tcp);
  s_pipe_class = make_class("namedpipeconnection", (method)conn_new_pipe);
}

t_object *tcpconnection_new() {
  remote_initclasses();
  return (t_object *)conn_new_tcp();
}

bool remote_connection_settle(t_object *connection) {
  if (!connection || (object_class(connection) != s_tcp_class && object_class(connection) != s_pipe_class)) return true;
  Conn *c = (Conn *)connection;
  if (!c->slot) return true;
  std::lock_guard<std::mutex> g((*c->slot)->m);
  if ((*c->slot)->evicted.load()) return false;
  (*c->slot)->settled = true;
  return true;
}

t_object *tcpconnection_fromfd(int fd) {
  t_object *c = tcpconnection_new();
  if (c) ((Conn *)c)->fd = fd;
  return c;
}

}  // namespace zek

extern "C" const char *zekremote_socketfolder(void) {
  static thread_local std::string s;
  s = zek::remote_folderpath();
  return s.c_str();
}
