/* The wire form: bytes as sent, the reader's rules and limits, and the
   transport's line reading over a real socket. */
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "app/remote/remote_internal.h"
#include "zek/zek.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZEK_TEST_ASAN 1
#endif
#ifdef ZEK_TEST_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

using namespace std::string_literals;

namespace {

struct MemorySource : zek::RemoteSource {
  std::string data;
  size_t pos = 0;
  explicit MemorySource(std::string d) : data(std::move(d)) {}
  // Carriage returns are dropped wherever they stand. Text without a final newline counts as end
  // of input: "a\r\nb" gives "a" with 0, then -1.
  long readline(std::string &line) override {
    line.clear();
    for (;;) {
      if (pos >= data.size()) return -1;
      char c = data[pos++];
      if (c == '\r') continue;
      if (c == '\n') return 0;
      line += c;
    }
  }
  // All or nothing: when fewer than n bytes are left it copies none and stays where it is. pos
  // never passes the end of the data, so the subtraction cannot wrap.
  long readexact(char *buf, long n) override {
    if (data.size() - pos < (size_t)n) return -1;
    memcpy(buf, data.data() + pos, (size_t)n);
    pos += (size_t)n;
    return 0;
  }
};

class RemoteProtocol : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zek_kernel_init();
    zek::remote_initclasses();
    char tmpl[] = "/tmp/zekremote-protoXXXXXX";
    // Static, so the pointer handed over stays valid after the set-up returns.
    static std::string base = std::string(mkdtemp(tmpl)) + "/com.quorlan.";
    zek::remote_setfolderbase(base.c_str());
  }
};

TEST_F(RemoteProtocol, GoldenBytes) {
  t_atom five;
  atom_setlong(&five, 5);
  // The s suffix makes a std::string of the literal's full length; as a plain C string the
  // expected text would end at the zero byte.
  EXPECT_EQ(zek::remote_format(gensym("object_free"), 1, &five, 1, 0, nullptr),
            "remote flags 1 message object_free 5\0\r\n"s);
  // Without arguments there is no zero byte before the line end, and flags or a length of 0 are
  // left out of the header.
  EXPECT_EQ(zek::remote_format(gensym("ping"), 0, nullptr, 0, 0, nullptr), "remote message ping\r\n");
  t_atom r[2];
  atom_setlong(r, 0);
  atom_setsym(r + 1, gensym("dictionary"));
  // The length counts the three bytes of "abc" and not the line end that follows the body.
  EXPECT_EQ(zek::remote_format(gensym("object_method_typed_response"), 2, r, 0, 3, "abc"),
            "remote content-length 3 message object_method_typed_response 0 \"dictionary\"\0\r\nabc\r\n"s);
  /* a length without content, or content without a length, is no body */
  EXPECT_EQ(zek::remote_format(gensym("x"), 0, nullptr, 0, 3, nullptr), "remote message x\r\n");
  EXPECT_EQ(zek::remote_format(gensym("x"), 0, nullptr, 0, 0, "abc"), "remote message x\r\n");
}

TEST_F(RemoteProtocol, RoundTripThroughTheReader) {
  t_atom a[3];
  atom_setlong(a, -4);
  atom_setsym(a + 1, gensym("two words"));
  atom_setfloat(a + 2, 0.5);
  // The body holds a line end of its own, so it comes back whole only if it is read by its count
  // of 4 and not line by line.
  MemorySource src(zek::remote_format(gensym("object_method_typed"), 3, a, 1, 4, "b\r\nd"));
  zek::RemoteMessage m;
  ASSERT_EQ(zek::remote_parse(src, m), 0);
  EXPECT_EQ(m.selector, gensym("object_method_typed"));
  ASSERT_EQ(m.argc, 3);
  EXPECT_EQ(atom_getlong(m.argv), -4);
  EXPECT_EQ(atom_getsym(m.argv + 1), gensym("two words"));
  EXPECT_FLOAT_EQ(atom_getfloat(m.argv + 2), 0.5f);
  EXPECT_EQ(m.flags, 1);
  ASSERT_EQ(m.contentlength, 4);
  EXPECT_EQ(std::string(m.content, 4), "b\r\nd");
  sysmem_freeptr(m.argv);
  sysmem_freeptr(m.content);
}

TEST_F(RemoteProtocol, ReaderRules) {
  struct Case {
    const char *name;
    std::string bytes;
    long result;
    const char *selector;
    // Compared only when the result is 0; in the failing rows they are fillers. argc counts the
    // atoms after the selector, so "a content-length 3" gives 2.
    long argc, flags, length;
  } cases[] = {
      {"empty lines and CR skipped", "\r\n\n\rremote message a\r\n", 0, "a", 0, 0, 0},
      {"zero byte ends the atoms", "remote message a 1 2\0 3\r\n"s, 0, "a", 2, 0, 0},
      {"flags then length", "remote flags 2 content-length 1 message a\r\nz\r\n", 0, "a", 0, 2, 1},
      {"flags out of place are not read", "remote content-length 1 flags 2 message a\r\nz\r\n", 0, "a", 0, 0, 1},
      {"length out of place is no body", "remote message a content-length 3\r\n", 0, "a", 2, 0, 0},
      {"no remote", "message a\r\n", -1, nullptr, 0, 0, 0},
      {"no message, body still read", "remote content-length 2 nothing\r\nzz", -1, nullptr, 0, 0, 0},
      {"negative length", "remote content-length -5 message a\r\n", -1, nullptr, 0, 0, 0},
      {"length not a number", "remote content-length x message a\r\n", -1, nullptr, 0, 0, 0},
      {"body short", "remote content-length 9 message a\r\nab", -1, nullptr, 0, 0, 0},
      {"body over 16 MB", "remote content-length 16777217 message a\r\n", -1, nullptr, 0, 0, 0},
      {"body of 16 MB announced, not sent", "remote content-length 16777216 message a\r\n", -1, nullptr, 0, 0, 0},
      {"end of input", "", -1, nullptr, 0, 0, 0},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    MemorySource src(c.bytes);
    zek::RemoteMessage m;
    EXPECT_EQ(zek::remote_parse(src, m), c.result);
    if (c.result == 0) {
      EXPECT_EQ(m.selector, gensym(c.selector));
      EXPECT_EQ(m.argc, c.argc);
      EXPECT_EQ(m.flags, c.flags);
      EXPECT_EQ(m.contentlength, c.length);
    } else {
      // A failed parse must leave the caller nothing to own, which also lets the two frees below
      // run for either result.
      EXPECT_EQ(m.argv, nullptr);
      EXPECT_EQ(m.content, nullptr);
    }
    sysmem_freeptr(m.argv);
    sysmem_freeptr(m.content);
  }
}

size_t heap_in_use() {
#ifdef ZEK_TEST_ASAN
  // AddressSanitizer replaces malloc with its own allocator, so glibc's counters would not follow
  // these blocks.
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

/* A memory source that notes the most heap in use while a read waits. */
struct WatchedSource : MemorySource {
  using MemorySource::MemorySource;
  size_t peak = 0;
  long readexact(char *buf, long n) override {
    // Sampled on entry, before the bytes are copied, so a buffer taken on the strength of the
    // header alone is already counted.
    peak = std::max(peak, heap_in_use());
    return MemorySource::readexact(buf, n);
  }
};

TEST_F(RemoteProtocol, BodyMemoryFollowsTheBytesSent) {
  size_t before = heap_in_use();
  WatchedSource liar("remote content-length 16777216 message a\r\n" + std::string(1000, 'b'));
  zek::RemoteMessage m;
  EXPECT_EQ(zek::remote_parse(liar, m), -1);
  // The limit of 1048576 bytes lies far above the 1000 really sent and far below the 16777216
  // announced. If the reader never asked for the body, peak would stay 0 and the unsigned
  // difference would wrap to a huge value, failing the check.
  EXPECT_LT(liar.peak - before, 1u << 20) << "an announced length alone took the memory";

  // An odd size, so a reader working in even-sized pieces ends on a partial one. No line end
  // follows the body, and the parse must succeed without it.
  std::string body(300007, 0);
  // Neighbouring bytes differ and the pattern repeats only every 256, so most lost or shifted
  // pieces show. It also yields line ends inside the body: i = 1 gives 10, a newline.
  for (size_t i = 0; i < body.size(); i++) body[i] = (char)(i * 7 + 3);
  MemorySource honest("remote content-length 300007 message a\r\n" + body);
  ASSERT_EQ(zek::remote_parse(honest, m), 0);
  ASSERT_EQ(m.contentlength, 300007);
  EXPECT_EQ(std::string(m.content, (size_t)m.contentlength), body);
  sysmem_freeptr(m.argv);
  sysmem_freeptr(m.content);
}

TEST_F(RemoteProtocol, SelectorKeeps2047Characters) {
  std::string longname(3000, 's');
  MemorySource src("remote message " + longname + " 1\r\n");
  zek::RemoteMessage m;
  ASSERT_EQ(zek::remote_parse(src, m), 0);
  EXPECT_EQ(strlen(m.selector->s_name), 2047u);
  // The 953 characters cut from the name are dropped; they do not turn into an atom of their own,
  // so the 1 is the sole argument.
  EXPECT_EQ(m.argc, 1);
  sysmem_freeptr(m.argv);
}

/* A socket pair: one end written by the test, the other a transport. */
struct Pair {
  // fds[0] is the test's end and is closed here, unless hangup() did so and set it to -1. fds[1]
  // is handed to conn and not closed by this struct.
  int fds[2];
  t_object *conn;
  Pair() {
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    conn = zek::tcpconnection_fromfd(fds[1]);
  }
  ~Pair() {
    object_free(conn);
    if (fds[0] >= 0) close(fds[0]);
  }
  // A failed ASSERT leaves only this method, and the calling test runs on.
  void send(const std::string &s) { ASSERT_EQ(::write(fds[0], s.data(), s.size()), (ssize_t)s.size()); }
  void hangup() {
    close(fds[0]);
    fds[0] = -1;
  }
  // The text is empty both for an empty line and when none is returned, so callers tell the two
  // apart by the result: 0 for a line, -1 at the end of input.
  long readline(std::string &out) {
    char *t = nullptr;
    long n = -9;
    long r = (long)(t_ptr_int)object_method(conn, gensym("readline"), &t, &n);
    out = t ? std::string(t, (size_t)n) : "";
    sysmem_freeptr(t);
    return r;
  }
};

TEST_F(RemoteProtocol, TransportReadline) {
  Pair p;
  // One write carries four whole lines and an unfinished fifth, so what arrives behind a line end
  // has to be kept for the next call. Both kinds of line end occur.
  p.send("one\r\n\r\ntwo\n" + std::string(300, 'x') + "\nend");
  std::string s;
  EXPECT_EQ(p.readline(s), 0);
  EXPECT_EQ(s, "one");
  EXPECT_EQ(p.readline(s), 0);
  EXPECT_EQ(s, "");
  EXPECT_EQ(p.readline(s), 0);
  EXPECT_EQ(s, "two");
  EXPECT_EQ(p.readline(s), 0);
  EXPECT_EQ(s.size(), 300u);
  p.hangup();
  EXPECT_EQ(p.readline(s), -1) << "a line without its end at the end of input";
}

TEST_F(RemoteProtocol, TransportRefusesAnOverlongHeader) {
  Pair p;
  // Written from a second thread because a blocking write larger than the socket's buffer waits
  // until the other end reads.
  std::thread writer([&] {
    std::string big(ZEKREMOTE_MAXHEADER + 10, 'h');
    (void)!::write(p.fds[0], big.data(), big.size());
    p.send("\nremote message after\r\n");
  });
  std::string s;
  EXPECT_EQ(p.readline(s), -1);
  // The thread uses p by reference, so it must finish before p is destroyed.
  writer.join();
}

TEST_F(RemoteProtocol, SendAndReadOverATransport) {
  Pair p;
  t_atom a;
  atom_setsym(&a, gensym("q"));
  ASSERT_EQ(zekremote_sendmessage(p.conn, gensym("hello"), 1, &a, 0, 2, "hi"), 0);
  char buf[64] = {};
  // The whole message is 48 bytes, so it fits the buffer of 64. The same bytes then go back in to
  // be read by the transport that wrote them.
  ssize_t n = ::read(p.fds[0], buf, sizeof buf);
  EXPECT_EQ(std::string(buf, (size_t)n), "remote content-length 2 message hello \"q\"\0\r\nhi\r\n"s);
  p.send(std::string(buf, (size_t)n));
  t_symbol *sel = nullptr;
  long argc = 0, flags = 0, len = 0;
  t_atom *argv = nullptr;
  char *content = nullptr;
  ASSERT_EQ(zekremote_readmessage(p.conn, &sel, &argc, &argv, &flags, &len, &content), 0);
  EXPECT_EQ(sel, gensym("hello"));
  EXPECT_EQ(argc, 1);
  EXPECT_EQ(len, 2);
  sysmem_freeptr(argv);
  sysmem_freeptr(content);
  /* a transport without a socket writes nothing: the send fails */
  t_object *none = zek::tcpconnection_new();
  EXPECT_EQ(zekremote_sendmessage(none, gensym("x"), 0, nullptr, 0, 0, nullptr), -1);
  object_free(none);
}

/* Stands in for the server: takes each connection on its thread, reads
   what the client sent and answers. */
struct PipeServer {
  t_object ob;
  // These three point at locals of the test, which must outlive the handler's use of them.
  std::string *got;
  std::atomic<bool> *done;
  t_object **conn;
};
t_class *s_pipeserver_class;

// Runs for a connection the listener accepted. It keeps what the client sent, answers, waits for
// the client to leave and only then reports, passing the connection to the test to free.
void pipeserver_handle(PipeServer *x, t_object *conn) {
  char buf[16] = {};
  long n = (long)(t_ptr_int)object_method(conn, gensym("read"), buf, 16L);
  *x->got = n > 0 ? std::string(buf, (size_t)n) : "";
  /* the rest of what was sent, if the first read ended at the handed-over byte */
  if (n == 1) {
    // If the first read gave only "h", this one fetches "ello", so that the test still sees
    // "hello".
    long m = (long)(t_ptr_int)object_method(conn, gensym("read"), buf, 16L);
    if (m > 0) *x->got += std::string(buf, (size_t)m);
  }
  object_method(conn, gensym("write"), "ok\n", 3L);
  object_method(conn, gensym("waitforclientdisconnect"));
  *x->conn = conn;
  // Stored last: once the test sees true, the text and the connection written before it are
  // visible to its thread too.
  x->done->store(true);
}

TEST_F(RemoteProtocol, PipeHandsOverTheRevealingByte) {
  // A class is registered once for the process, so running the test again reuses it.
  if (!s_pipeserver_class) {
    s_pipeserver_class = class_new("remotetest_pipeserver", nullptr, nullptr, sizeof(PipeServer), nullptr, 0);
    class_addmethod(s_pipeserver_class, (method)pipeserver_handle, "handleconnection", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), s_pipeserver_class);
  }
  std::string got;
  std::atomic<bool> done{false};
  t_object *served = nullptr;
  PipeServer *srv = (PipeServer *)object_alloc(s_pipeserver_class);
  srv->got = &got;
  srv->done = &done;
  srv->conn = &served;
  t_object *listener = (t_object *)object_new_typed(gensym("nobox"), gensym("namedpipeconnection"), 0, nullptr);
  ASSERT_TRUE(listener);
  t_atom a[2];
  atom_setsym(a, gensym("pipe"));
  // The object that receives "handleconnection" for clients of this pipe.
  atom_setobj(a + 1, srv);
  ASSERT_EQ((long)(t_ptr_int)object_method(listener, gensym("startlistening"), 2L, a), 0);
  t_object *client = (t_object *)object_new_typed(gensym("nobox"), gensym("namedpipeconnection"), 0, nullptr);
  long r = -1;
  // The listener may not be ready at once, so connecting is retried up to 200 times, 5 ms apart,
  // about a second in all.
  for (int i = 0; i < 200 && r != 0; i++) {
    r = (long)(t_ptr_int)object_method(client, gensym("connect"), gensym("pipe"));
    if (r) usleep(5000);
  }
  ASSERT_EQ(r, 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(client, gensym("write"), "hello", 5L), 5);
  char *line = nullptr;
  long len = 0;
  EXPECT_EQ((long)(t_ptr_int)object_method(client, gensym("readline"), &line, &len), 0);
  EXPECT_STREQ(line, "ok");
  sysmem_freeptr(line);
  // This also releases the handler from waitforclientdisconnect; without it done would stay false
  // and the loop below would not end.
  EXPECT_EQ((long)(t_ptr_int)object_method(client, gensym("disconnect")), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(client, gensym("disconnect")), -1) << "nothing left to close";
  while (!done.load()) usleep(1000);
  EXPECT_EQ(got, "hello");
  // Stop the listener before freeing srv, which it holds as the receiver of its connections.
  object_method(listener, gensym("stoplistening"));
  object_free(served);
  object_free(listener);
  object_free(client);
  object_free(srv);
  /* a pipe nobody serves does not exist */
  t_object *lonely = (t_object *)object_new_typed(gensym("nobox"), gensym("namedpipeconnection"), 0, nullptr);
  // The name is the one served a moment ago, so this also checks that stopping the listener took
  // the pipe away.
  EXPECT_EQ((long)(t_ptr_int)object_method(lonely, gensym("connect"), gensym("pipe")), -1);
  object_free(lonely);
}

}  // namespace
