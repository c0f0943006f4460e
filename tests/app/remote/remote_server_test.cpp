/* The server in this process: requests from other threads and from the
   main thread itself, ownership of served objects, the flag that holds a
   request back, URLs, the socket folder and the refusals. */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/un.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/remote/remote_internal.h"
#include "tests/app/remote_fixture.h"
#include "tests/support/console_capture.h"
#include "zek/zek.h"

using namespace std::string_literals;

namespace {

void object_method_typed_zek_debugipc(long on) {
  t_atom a;
  atom_setlong(&a, on);
  object_method_typed(gensym("zek")->s_thing, gensym("debugipc"), 1, &a, nullptr);
}

std::atomic<uint64_t> g_now{1000};
uint64_t fake_now() { return g_now.load(); }

class RemoteServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zek_kernel_init();
    zek::remote_initclasses();
    remotetest_register();
    char tmpl[] = "/tmp/zekremote-testXXXXXX";
    s_base = std::string(mkdtemp(tmpl)) + "/com.quorlan.";
    zek::remote_setfolderbase(s_base.c_str());
  }
  void TearDown() override {
    if (s_zekserver_instance) object_free(s_zekserver_instance);
    zek::remote_setclock(nullptr);
    zek::remote_setpeeruid_override(-1);
  }
  /* A started server; url is what a client of it connects to. */
  t_symbol *start(t_atom endpoint) {
    t_object *s = zekserver_new();
    EXPECT_TRUE(s);
    EXPECT_EQ(zekserver_start(s, nullptr, 1, &endpoint), 0);
    sched_dequeue();  // the deferred start of listening
    if (endpoint.a_type == ATOM_SYMBOL) return endpoint.a_w.w_sym;
    return gensym(("zekremote://127.0.0.1:" + std::to_string(endpoint.a_w.w_long)).c_str());
  }
  t_symbol *start_local(const char *name) {
    t_atom a;
    atom_setsym(&a, gensym(name));
    return start(a);
  }
  t_symbol *start_tcp() {
    t_atom a;
    atom_setlong(&a, remote_free_port());
    return start(a);
  }
  static std::string s_base;
};
std::string RemoteServer::s_base;

/* Create, call, set and get an attribute, free: all from the main
   thread, which serves its own requests while it waits. */
void exercise(t_symbol *url) {
  t_atom arg;
  atom_setlong(&arg, 3);
  t_object *r = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 1, &arg, 0, nullptr);
  ASSERT_TRUE(r);
  t_atom args[2], rv;
  atom_setlong(args, 20);
  atom_setlong(args + 1, 22);
  EXPECT_EQ(remote_object_method_typed(r, gensym("add"), 2, args, &rv, 0, nullptr), 0);
  EXPECT_EQ(rv.a_type, ATOM_LONG);
  EXPECT_EQ(atom_getlong(&rv), 42);
  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(remote_object_attr_getvalueof(r, gensym("value"), &ac, &av, 0, nullptr), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 3);
  sysmem_freeptr(av);
  t_atom nine;
  atom_setlong(&nine, 9);
  EXPECT_EQ(remote_object_attr_setvalueof(r, gensym("value"), 1, &nine, 0, nullptr), 0);
  EXPECT_EQ(remote_object_attr_getvalueof(r, gensym("value"), &ac, &av, 0, nullptr), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 9);
  sysmem_freeptr(av);
  object_free(r);
}

TEST_F(RemoteServer, MainThreadSelfCallOverLocalSocketAndTcp) {
  exercise(start_local("selfcall"));
  object_free(s_zekserver_instance);
  exercise(start_tcp());
}

TEST_F(RemoteServer, UrlsAreThePeersConvention) {
  t_object *s = zekserver_new();
  t_atom a;
  atom_setlong(&a, 7400);
  zekserver_start(s, nullptr, 1, &a);
  EXPECT_STREQ(zekserver_getremoteurl()->s_name, "zekremote://127.0.0.1:7401");
  atom_setsym(&a, gensym("x"));
  zekserver_start(s, nullptr, 1, &a);
  EXPECT_STREQ(zekserver_getremoteurl()->s_name, "x_LS");
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(s, gensym("startparam"), &ac, &av);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getsym(av), gensym("x"));
  sysmem_freeptr(av);
  object_free(s);
  EXPECT_EQ(s_zekserver_instance, nullptr);
  EXPECT_EQ(zekserver_connectionspending(), 0);
  EXPECT_EQ(zekserver_readmessage_lock(), -1);
}

TEST_F(RemoteServer, RemoteUrlFromTheCommandLine) {
  zek::remote_setcommandline("song.zekpat", true);
  EXPECT_EQ(zekserver_getremoteurl(), nullptr);
  EXPECT_EQ(s_zekserver_instance, nullptr) << "nothing started without /sms";
  zek::remote_setcommandline(nullptr, true);
  EXPECT_EQ(zekserver_getremoteurl(), nullptr) << "no arguments: an empty command line";
  zek::remote_setcommandline("song.zekpat /sms cmdline", true);
  t_symbol *url = zekserver_getremoteurl();
  ASSERT_TRUE(url);
  EXPECT_STREQ(url->s_name, "cmdline_LS");
  zek::remote_setcommandline(nullptr, false);
}

TEST_F(RemoteServer, FreeFreesCreatedObjectsNotLookedUpOnes) {
  t_symbol *url = start_local("ownership");
  t_object *mine = (t_object *)object_new_typed(gensym("nobox"), gensym("remotetest"), 0, nullptr);
  gensym("ownership_target")->s_thing = mine;
  int live = remotetest_live();
  t_object *got = remote_object_get(url, gensym("ownership_target"), 0, nullptr);
  ASSERT_TRUE(got);
  object_free(got);
  EXPECT_TRUE(object_valid(mine)) << "a looked-up object stays";
  EXPECT_EQ(remotetest_live(), live);
  gensym("ownership_target")->s_thing = nullptr;
  object_free(mine);

  live = remotetest_live();
  t_object *made = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(remotetest_live(), live + 1);
  object_free(made);
  EXPECT_EQ(remotetest_live(), live) << "a created object goes with its remote object";
}

TEST_F(RemoteServer, GetNeedsALiveObject) {
  t_symbol *url = start_local("liveonly");
  static int plain_number;
  gensym("liveonly_address")->s_thing = (t_object *)&plain_number;
  EXPECT_EQ(remote_object_get(url, gensym("liveonly_address"), 0, nullptr), nullptr);
  EXPECT_EQ(remote_object_get(url, gensym("liveonly_nothing"), 0, nullptr), nullptr);
  EXPECT_EQ(remote_object_get(url, gensym(""), 0, nullptr), nullptr);
  gensym("liveonly_address")->s_thing = nullptr;
  EXPECT_EQ(remote_object_new_typed(url, gensym("nobox"), gensym("no_such_class_here"), 0, nullptr, 0, nullptr),
            nullptr);
  /* a looked-up name follows what is bound to it now */
  t_object *a = (t_object *)object_new_typed(gensym("nobox"), gensym("remotetest"), 0, nullptr);
  gensym("liveonly_follow")->s_thing = a;
  t_object *r = remote_object_get(url, gensym("liveonly_follow"), 0, nullptr);
  ASSERT_TRUE(r);
  gensym("liveonly_follow")->s_thing = nullptr;
  t_atom rv;
  EXPECT_EQ(remote_object_method_typed(r, gensym("add"), 0, nullptr, &rv, 0, nullptr), -1);
  object_free(r);
  object_free(a);
}

TEST_F(RemoteServer, ReturnedObjects) {
  t_symbol *url = start_local("returned");
  t_object *r = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
  ASSERT_TRUE(r);
  t_atom n, rv;
  atom_setlong(&n, 12);
  /* a fresh dictionary travels as a body and arrives as a new one */
  ASSERT_EQ(remote_object_method_typed(r, gensym("makedict"), 1, &n, &rv, 0, nullptr), 0);
  ASSERT_EQ(rv.a_type, ATOM_OBJECT);
  t_atom_long got = 0;
  EXPECT_EQ(dictionary_getlong((t_dictionary *)atom_getobj(&rv), gensym("n"), &got), 0);
  EXPECT_EQ(got, 12);
  object_free(atom_getobj(&rv));
  /* an object the served one keeps is sent, not freed */
  RemoteTest *served = nullptr;
  {
    t_object *probe = (t_object *)object_new_typed(gensym("nobox"), gensym("remotetest"), 0, nullptr);
    gensym("returned_kept")->s_thing = probe;
    t_object *k = remote_object_get(url, gensym("returned_kept"), 0, nullptr);
    ASSERT_TRUE(k);
    served = (RemoteTest *)probe;
    ASSERT_EQ(remote_object_method_typed(k, gensym("getkept"), 0, nullptr, &rv, 0, nullptr), 0);
    EXPECT_TRUE(object_valid(served->kept));
    EXPECT_NE(atom_getobj(&rv), served->kept);
    object_free(atom_getobj(&rv));
    /* no serializeblob: a long 0, and the kept object stays */
    ConsoleCapture console;
    testing::internal::CaptureStdout();
    ASSERT_EQ(remote_object_method_typed(k, gensym("getplain"), 0, nullptr, &rv, 0, nullptr), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("object atom but no serializeblob"), std::string::npos);
    EXPECT_EQ(rv.a_type, ATOM_LONG);
    EXPECT_EQ(atom_getlong(&rv), 0);
    EXPECT_TRUE(object_valid(served->keptplain));
    object_free(k);
    gensym("returned_kept")->s_thing = nullptr;
    object_free(probe);
  }
  object_free(r);
}

TEST_F(RemoteServer, NullAndIdlessRemoteObjects) {
  t_atom rv;
  long ac = 5;
  t_atom *av = (t_atom *)1;
  EXPECT_EQ(remote_object_method_typed(nullptr, gensym("add"), 0, nullptr, &rv, 0, nullptr), -1);
  EXPECT_EQ(rv.a_type, ATOM_NONE);
  EXPECT_EQ(remote_object_attr_getvalueof(nullptr, gensym("value"), &ac, &av, 0, nullptr), -1);
  EXPECT_EQ(ac, 0);
  EXPECT_EQ(av, nullptr);
  t_object *idless = (t_object *)object_new_typed(gensym("nobox"), gensym("remoteobject"), 0, nullptr);
  ASSERT_TRUE(idless);
  EXPECT_EQ(remote_object_attr_setvalueof(idless, gensym("value"), 0, nullptr, 0, nullptr), -1);
  object_free(idless);
  /* nobody listening: the call fails at once */
  EXPECT_EQ(remote_object_get(gensym("nobody_listens_here"), gensym("zek"), 0, nullptr), nullptr);
}

/* A request flagged 1 waits while the main thread waits for its own
   reply; an unflagged one is served meanwhile. */
TEST_F(RemoteServer, FlaggedRequestWaitsForTheMainThreadsRead) {
  t_symbol *url = start_local("flagged");
  t_object *target = (t_object *)object_new_typed(gensym("nobox"), gensym("remotetest"), 0, nullptr);
  gensym("flagged_target")->s_thing = target;
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  t_object *conn = zek::tcpconnection_fromfd(fds[1]);
  std::atomic<bool> flagged_done{false}, plain_done{false};
  std::atomic<bool> flagged_ok{false};
  std::atomic<t_object *> plain{nullptr};
  std::thread flagged([&] {
    t_object *r = remote_object_get_flags(url, gensym("flagged_target"), 1, 0, nullptr);
    flagged_ok = r != nullptr;
    if (r) object_free(r);
    flagged_done = true;
  });
  std::thread other([&] {
    while (zekserver_connectionspending() < 1) std::this_thread::yield();
    plain = remote_object_get(url, gensym("flagged_target"), 0, nullptr);
    plain_done = true;
    /* the main thread's reply comes only after the plain request was served */
    std::string reply = zek::remote_format(gensym("done"), 0, nullptr, 0, 0, nullptr);
    (void)!::write(fds[0], reply.data(), reply.size());
  });
  t_symbol *sel = nullptr;
  long argc = 0, flags = 0, len = 0;
  t_atom *argv = nullptr;
  char *content = nullptr;
  ASSERT_EQ(zekremote_readmessage(conn, &sel, &argc, &argv, &flags, &len, &content), 0);
  EXPECT_EQ(sel, gensym("done"));
  EXPECT_TRUE(plain_done.load());
  EXPECT_TRUE(plain.load());
  EXPECT_FALSE(flagged_done.load()) << "served during the main thread's own wait";
  EXPECT_GE(zekserver_connectionspending(), 1);
  while (!flagged_done.load()) sched_dequeue();
  EXPECT_TRUE(flagged_ok.load());
  flagged.join();
  other.join();
  if (plain.load()) object_free(plain.load());
  object_free(conn);
  close(fds[0]);
  gensym("flagged_target")->s_thing = nullptr;
  object_free(target);
}

/* A client thread calls while the main loop serves. */
TEST_F(RemoteServer, SecondaryThreadClient) {
  t_symbol *url = start_tcp();
  std::atomic<bool> done{false};
  long sum = 0;
  std::thread t([&] {
    t_object *r = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
    t_atom a[3], rv;
    for (int i = 0; i < 3; i++) atom_setlong(a + i, i + 1);
    if (r && remote_object_method_typed(r, gensym("add"), 3, a, &rv, 0, nullptr) == 0) sum = atom_getlong(&rv);
    if (r) object_free(r);
    done = true;
  });
  while (!done.load()) {
    sched_dequeue();
    usleep(200);
  }
  t.join();
  EXPECT_EQ(sum, 6);
}

/* Raw bytes to a server: what comes back before it closes. */
std::string raw_exchange(t_symbol *url, const std::string &bytes, bool serve = true) {
  std::string path = zek::remote_socketpath(url->s_name);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, path.c_str());
  if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
    close(fd);
    return "<no connection>";
  }
  std::atomic<bool> done{false};
  std::string got;
  std::thread w([&] {
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += (size_t)n;
    }
    shutdown(fd, SHUT_WR);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, (size_t)n);
    done = true;
  });
  while (!done.load()) {
    if (serve) sched_dequeue();
    usleep(500);
  }
  w.join();
  close(fd);
  return got;
}

TEST_F(RemoteServer, RefusalsLeaveTheServerServing) {
  t_symbol *url = start_local("refusals");
  ConsoleCapture console;
  struct Case {
    const char *name;
    std::string bytes;
    std::string reply;
  } cases[] = {
      {"17 MB body", "remote content-length 17825792 message object_get \"zek\"\0\r\n"s + std::string(17825792, 'b'),
       ""},
      {"header over 64 KB", "remote message " + std::string(70000, 'h') + "\r\n", ""},
      {"unknown request", "remote message free\r\n", ""},
      {"malformed request", "remote message object_free \"x\"\r\n",
       "remote message object_free_response -1\0\r\n"s},
      {"too few atoms", "remote message object_new_typed \"nobox\"\r\n",
       "remote message object_new_typed_response -1 0\0\r\n"s},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(raw_exchange(url, c.bytes), c.reply);
  }
  exercise(url);
}

TEST_F(RemoteServer, PeersOfAnotherUserAreRefused) {
  t_symbol *url = start_local("peers");
  ConsoleCapture console;
  zek::remote_setpeeruid_override(65534);
  EXPECT_EQ(raw_exchange(url, "remote message object_get \"zek\"\r\n"), "");
  size_t refused = 0;
  for (auto &l : console.texts()) refused += l.find("refused a connection from user 65534") != std::string::npos;
  EXPECT_EQ(refused, 1u);
  zek::remote_setpeeruid_override(-1);
  exercise(url);
}

/* Strangers arriving in a burst get one line a second, which counts the
   ones it did not show. */
TEST_F(RemoteServer, RefusedPeerLinesAreRateLimited) {
  zek::remote_setclock(fake_now);
  t_symbol *url = start_local("peerburst");
  ConsoleCapture console;
  zek::remote_setpeeruid_override(65534);
  for (int i = 0; i < 5; i++) EXPECT_EQ(raw_exchange(url, "remote message object_get \"zek\"\r\n"), "");
  g_now += 1000;
  EXPECT_EQ(raw_exchange(url, "remote message object_get \"zek\"\r\n"), "");
  std::vector<std::string> lines;
  for (auto &l : console.texts())
    if (l.find("refused a connection") != std::string::npos) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].find("more refused"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("(4 more refused since the last line)"), std::string::npos) << lines[1];
  zek::remote_setpeeruid_override(-1);
  exercise(url);
}

/* A TCP client that closed before it was accepted has left only a
   kernel remnant listed as user 0: that is no stranger, only gone. */
TEST_F(RemoteServer, TcpPeerThatClosedIsGoneNotAStranger) {
  int lfd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t l = sizeof a;
  ASSERT_EQ(bind(lfd, (sockaddr *)&a, sizeof a), 0);
  ASSERT_EQ(listen(lfd, 4), 0);
  getsockname(lfd, (sockaddr *)&a, &l);
  int live = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(live, (sockaddr *)&a, sizeof a), 0);
  int lfd_live = accept(lfd, nullptr, nullptr);
  EXPECT_EQ(zek::remote_tcp_peeruid(lfd_live), (long)geteuid());
  int quick = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(quick, (sockaddr *)&a, sizeof a), 0);
  close(quick);
  usleep(20000);  // the FIN crosses loopback
  int cfd = accept(lfd, nullptr, nullptr);
  ASSERT_GE(cfd, 0);
  EXPECT_EQ(zek::remote_tcp_peeruid(cfd), (long)zek::REMOTE_PEER_GONE);
  for (int fd : {cfd, lfd_live, live, lfd}) close(fd);
}

/* A second server of the same name finds the first one's socket alive
   and leaves it alone. */
TEST_F(RemoteServer, ALiveSocketIsNotTakenOver) {
  t_symbol *url = start_local("taken");
  t_object *first = s_zekserver_instance;
  ConsoleCapture console;
  t_object *second = zekserver_new();
  t_atom a;
  atom_setsym(&a, gensym("taken"));
  zekserver_start(second, nullptr, 1, &a);
  sched_dequeue();
  size_t lines = 0;
  for (auto &l : console.texts()) lines += l.find("taken is in use by another running server") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  object_free(second);
  std::string path = zek::remote_socketpath(url->s_name);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  strcpy(addr.sun_path, path.c_str());
  EXPECT_EQ(connect(fd, (sockaddr *)&addr, sizeof addr), 0) << "the first server is still reachable";
  close(fd);
  object_free(first);
}

/* Our own folder, made under a umask that would leave it unusable. */
TEST_F(RemoteServer, SocketFolderModeIgnoresTheUmask) {
  std::string dir = zek::remote_folderpath();
  std::string aside = dir + ".aside";
  rename(dir.c_str(), aside.c_str());
  mode_t old = umask(0277);
  EXPECT_EQ(zek::remote_checkfolder(true), 0);
  umask(old);
  struct stat st;
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  rmdir(dir.c_str());
  rename(aside.c_str(), dir.c_str());
}

TEST_F(RemoteServer, SocketFolderMustBeOursAlone) {
  ConsoleCapture console;
  std::string dir = zek::remote_folderpath();
  std::string aside = dir + ".aside";
  rename(dir.c_str(), aside.c_str());
  struct Case {
    const char *name;
    bool needs_root;
    std::function<void()> make;
  } cases[] = {
      {"symbolic link", false, [&] { mkdir(aside.c_str(), 0700), (void)!symlink(aside.c_str(), dir.c_str()); }},
      {"another owner", true, [&] { mkdir(dir.c_str(), 0700), (void)!chown(dir.c_str(), 65534, 65534); }},
      {"open mode", false, [&] { mkdir(dir.c_str(), 0700), chmod(dir.c_str(), 0755); }},
      {"not a folder", false, [&] { close(open(dir.c_str(), O_CREAT | O_WRONLY, 0600)); }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needs_root && geteuid() != 0) {
      printf("skipped \"%s\": making a folder of another user needs root\n", c.name);
      continue;
    }
    c.make();
    EXPECT_EQ(zek::remote_checkfolder(true), -1);
    t_object *s = zekserver_new();
    t_atom a;
    atom_setsym(&a, gensym("folder"));
    zekserver_start(s, nullptr, 1, &a);
    sched_dequeue();
    EXPECT_EQ(zekserver_getremoteurl(), nullptr) << "no listener";
    object_free(s);
    unlink(dir.c_str());
    rmdir(dir.c_str());
  }
  rename(aside.c_str(), dir.c_str());
}

TEST_F(RemoteServer, NamesThatLeaveTheFolderAreRefused) {
  for (const char *name : {"a/b", "..", "x..y", ""}) EXPECT_EQ(zek::remote_socketpath(name), "") << name;
  EXPECT_EQ(zek::remote_socketpath(std::string(200, 'n').c_str()), "");
  EXPECT_NE(zek::remote_socketpath("ok"), "");
  t_object *s = zekserver_new();
  t_atom a;
  atom_setsym(&a, gensym("../escape"));
  ConsoleCapture console;
  zekserver_start(s, nullptr, 1, &a);
  sched_dequeue();
  EXPECT_EQ(zekserver_getremoteurl(), nullptr);
  object_free(s);
}

/* 1,000 connections at once: 32 are served (then time out on a
   simulated clock), the others closed; the server goes on serving. */
TEST_F(RemoteServer, ConnectionFlood) {
  zek::remote_setclock(fake_now);
  t_symbol *url = start_local("flood");
  ConsoleCapture console;
  std::string path = zek::remote_socketpath("flood");
  std::vector<int> fds;
  for (int i = 0; i < 1000; i++) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strcpy(a.sun_path, path.c_str());
    if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
      close(fd);
      continue;
    }
    fds.push_back(fd);
  }
  EXPECT_GT(fds.size(), 32u);
  /* the closed ones see their end at once */
  size_t closed = 0;
  for (int round = 0; round < 400 && closed < fds.size() - 32; round++) {
    closed = 0;
    for (int fd : fds) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) == 1) closed++;
    }
    usleep(5000);
  }
  EXPECT_EQ(closed, fds.size() - 32);
  g_now += ZEKREMOTE_REQUEST_TIMEOUT_MS + 1000;  // the 32 silent ones time out
  for (int round = 0; round < 400 && closed < fds.size(); round++) {
    sched_dequeue();  // timed-out connections are freed by the main thread
    closed = 0;
    for (int fd : fds) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) == 1) closed++;
    }
    usleep(5000);
  }
  EXPECT_EQ(closed, fds.size());
  for (int fd : fds) close(fd);
  exercise(url);
  size_t caplines = 0;
  for (auto &l : console.texts())
    if (l.find("connections already open") != std::string::npos) caplines++;
  EXPECT_EQ(caplines, 1u);
}

TEST_F(RemoteServer, StopJoinsEveryConnectionThread) {
  t_symbol *url = start_local("stopping");
  std::string path = zek::remote_socketpath(url->s_name);
  std::vector<int> fds;
  for (int i = 0; i < 5; i++) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    strcpy(a.sun_path, path.c_str());
    connect(fd, (sockaddr *)&a, sizeof a);
    fds.push_back(fd);
  }
  /* one complete request left pending, four silent connections */
  std::string req = zek::remote_format(gensym("object_get"), 0, nullptr, 0, 0, nullptr);
  (void)!::write(fds[0], req.data(), req.size());
  while (zekserver_connectionspending() < 1) usleep(500);
  EXPECT_EQ(zekserver_stop(s_zekserver_instance), 0);
  EXPECT_EQ(zekserver_stop(s_zekserver_instance), -1) << "nothing left to stop";
  for (int fd : fds) {
    char c;
    EXPECT_LE(read(fd, &c, 1), 0);
    close(fd);
  }
  struct stat st;
  EXPECT_NE(lstat(path.c_str(), &st), 0) << "the socket file is removed";
}

TEST_F(RemoteServer, DebugIpcTraces) {
  t_symbol *url = start_local("tracing");
  object_method_typed_zek_debugipc(1);
  testing::internal::CaptureStdout();
  t_object *z = remote_object_get(url, gensym("zek"), 0, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  object_method_typed_zek_debugipc(0);
  ASSERT_TRUE(z);
  testing::internal::CaptureStdout();
  object_free(z);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing once it is off";
  for (const char *want : {"zekremote_sendmessage: (main thread) [remote message object_get \"zek\"]",
                           "zekremote_sendmessage: out err=0", "called on main thread",
                           "called on secondary thread", "zekserver_handleconnection in",
                           "zekserver_serviceconnections: fromread=true",
                           "s=object_get_response argc=2 flags=0 contentlength=0"})
    EXPECT_NE(out.find(want), std::string::npos) << want;
  EXPECT_EQ(out.rfind("ZEK (", 0), 0u);
}

/* A main thread busy for longer than the request time-out still gets its
   answer out: the time-out covers reading and each write, not the wait. */
TEST_F(RemoteServer, SlowMainThreadStillAnswers) {
  zek::remote_setclock(fake_now);
  t_symbol *url = start_local("slowmain");
  std::atomic<t_object *> got{nullptr};
  std::atomic<bool> done{false};
  std::thread t([&] {
    got = remote_object_get(url, gensym("zek"), 0, nullptr);
    done = true;
  });
  while (zekserver_connectionspending() < 1) usleep(500);
  g_now += ZEKREMOTE_REQUEST_TIMEOUT_MS + 5000;
  while (!done.load()) {
    sched_dequeue();
    usleep(500);
  }
  t.join();
  EXPECT_TRUE(got.load());
  if (got.load()) object_free(got.load());
  sched_dequeue();  // the free sent from the client thread
}

}  // namespace

/* ---- connections that must not hold a slot ---- */

namespace {

/* A client socket to a server's URL: the local socket or loopback TCP. */
int connect_to(t_symbol *url) {
  std::string u = url->s_name;
  size_t colon = u.rfind(':');
  if (u.rfind("zekremote://", 0) == 0 && colon != std::string::npos) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)atoi(u.c_str() + colon + 1));
    if (connect(fd, (sockaddr *)&a, sizeof a) == 0) return fd;
    close(fd);
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, zek::remote_socketpath(u.c_str()).c_str());
  if (connect(fd, (sockaddr *)&a, sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

struct Answer {
  std::string bytes;
  bool closed = false;
};

/* Reads what comes back while the main thread serves, the client staying
   connected, until the server closes or about five seconds pass (a guard
   only: the request time-out runs on the simulated clock, which stands). */
Answer read_until_closed(int fd) {
  Answer a;
  for (int round = 0; round < 5000 && !a.closed; round++) {
    sched_dequeue();
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1) != 1) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) a.bytes.append(buf, (size_t)n);
    else a.closed = true;
  }
  return a;
}

Answer stay_and_send(t_symbol *url, const std::string &bytes) {
  int fd = connect_to(url);
  if (fd < 0) return {"<no connection>", false};
  (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  Answer a = read_until_closed(fd);
  close(fd);
  return a;
}

}  // namespace

/* A request the server will not run, or cannot read, is closed as soon as
   it is done with, whether or not the client goes: on the local socket and
   on loopback TCP alike. */
TEST_F(RemoteServer, RequestsThatRunNothingAreClosedAtOnce) {
  zek::remote_setclock(fake_now);
  struct Case {
    const char *name;
    std::string bytes;
    std::string reply;
  } cases[] = {
      {"unknown selector", "remote message no_such_request \"zek\"\0\r\n"s, ""},
      {"empty selector", "remote message \r\n", "remote message _response -1\0\r\n"s},
      {"selector split by a zero byte", "remote message object_\0get \"zek\"\0\r\n"s,
       "remote message _response -1\0\r\n"s},
      {"answered request", "remote message object_free 999999\0\r\n"s, "remote message object_free_response -1\0\r\n"s},
  };
  for (int kind = 0; kind < 2; kind++) {
    if (s_zekserver_instance) object_free(s_zekserver_instance);
    t_symbol *url = kind ? start_tcp() : start_local("closing");
    for (auto &c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + url->s_name);
      Answer a = stay_and_send(url, c.bytes);
      EXPECT_TRUE(a.closed) << "the connection stays open";
      EXPECT_EQ(a.bytes, c.reply);
    }
    /* a body shorter than its length is a request still arriving: it keeps
       its slot to the time-out, then is closed without an answer */
    int fd = connect_to(url);
    std::string head = "remote content-length 100 message object_get \"zek\"\0\r\n"s + std::string(10, 'b');
    (void)!send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    usleep(20000);
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "an arriving request is not cut off";
    /* the time-out runs from the accept, which a loaded machine may make
       only after the clock has moved on: then the next one ends it, and
       no later one may be needed */
    Answer a;
    for (int step = 0; step < 2 && !a.closed; step++) {
      g_now += ZEKREMOTE_REQUEST_TIMEOUT_MS + 100;
      Answer more = read_until_closed(fd);
      a.bytes += more.bytes;
      a.closed = more.closed;
    }
    close(fd);
    EXPECT_TRUE(a.closed);
    EXPECT_EQ(a.bytes, "");
    exercise(url);
  }
}

namespace {

bool closed_by_server(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

const std::string kGet = "remote message object_get \"zek\"\0\r\n"s;
const std::string kSlowHead = "remote content-length 1000 message object_get \"zek\"\0\r\n"s;

bool answered(const Answer &a) { return a.bytes.rfind("remote message object_get_response 0 ", 0) == 0; }

/* Clients that hold slots without finishing a request: each a thread of
   the test, all stopped and closed at the end.  Slow ones send a whole
   header announcing 1000 bytes, then a byte of body each simulated second,
   and open again when closed; churning ones open connections without
   pause, sending nothing, and close the oldest of their last eight. */
struct Attack {
  t_symbol *url;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  std::atomic<long> opened{0};

  Attack(t_symbol *u, int slow, int churning) : url(u) {
    for (int i = 0; i < churning; i++)
      threads.emplace_back([this] {
        std::vector<int> open;
        while (!stop.load()) {
          int fd = connect_to(url);
          if (fd >= 0) open.push_back(fd), opened++;
          if (open.size() > 8) close(open.front()), open.erase(open.begin());
        }
        for (int fd : open) close(fd);
      });
    if (slow)
      threads.emplace_back([this, slow] {
        std::vector<int> fds(slow, -1);
        uint64_t second = 0;
        while (!stop.load()) {
          bool tick = g_now.load() / 1000 != second;
          second = g_now.load() / 1000;
          for (int &fd : fds) {
            if (fd >= 0 && closed_by_server(fd)) close(fd), fd = -1;
            if (fd < 0) {
              if ((fd = connect_to(url)) >= 0) (void)!send(fd, kSlowHead.data(), kSlowHead.size(), MSG_NOSIGNAL);
            } else if (tick) (void)!send(fd, "b", 1, MSG_NOSIGNAL);
          }
          usleep(2000);
        }
        for (int fd : fds)
          if (fd >= 0) close(fd);
      });
  }
  ~Attack() {
    stop = true;
    for (auto &t : threads) t.join();
  }
};

}  // namespace

/* When every slot is taken, the connection that has waited longest for
   its client gives way to the new one, whatever it has sent: idle ones,
   slow bodies and connections opened without pause never keep a small
   request from being answered; one whose bytes keep coming keeps its slot
   while the stalled ones go.  On the local socket and on loopback TCP. */
TEST_F(RemoteServer, StalledClientsGiveWayToARequest) {
  zek::remote_setclock(fake_now);
  ConsoleCapture console;
  for (int kind = 0; kind < 2; kind++) {
    if (s_zekserver_instance) object_free(s_zekserver_instance);
    t_symbol *url = kind ? start_tcp() : start_local("stalled");
    SCOPED_TRACE(url->s_name);

    /* idle connections, all younger than a second, one more than the
       table holds: the oldest goes, and then the next for the request */
    std::vector<int> idle;
    for (int i = 0; i <= ZEKREMOTE_MAXCONNECTIONS; i++) idle.push_back(connect_to(url));
    for (int round = 0; round < 2000 && !closed_by_server(idle[0]); round++) usleep(1000);
    EXPECT_TRUE(closed_by_server(idle[0])) << "the connection waiting longest made room";
    Answer a = stay_and_send(url, kGet);
    EXPECT_TRUE(answered(a)) << a.bytes;
    EXPECT_TRUE(closed_by_server(idle[1]));
    EXPECT_FALSE(closed_by_server(idle.back())) << "the newest stays";
    for (int fd : idle) close(fd);

    /* a request whose body keeps coming, among stalled ones and a
       newcomer for each of its bytes */
    std::vector<int> stalled;
    for (int i = 0; i < ZEKREMOTE_MAXCONNECTIONS - 1; i++) {
      int fd = connect_to(url);
      (void)!send(fd, kSlowHead.data(), kSlowHead.size(), MSG_NOSIGNAL);
      stalled.push_back(fd);
    }
    usleep(50000);
    int steady = connect_to(url);
    std::string head = "remote content-length 4 message object_get \"zek\"\0\r\n"s;
    (void)!send(steady, head.data(), head.size(), MSG_NOSIGNAL);
    usleep(20000);
    for (int i = 0; i < 3; i++) {
      (void)!send(steady, "b", 1, MSG_NOSIGNAL);
      usleep(20000);
      stalled.push_back(connect_to(url));
      usleep(20000);
    }
    EXPECT_FALSE(closed_by_server(steady)) << "a request that keeps arriving keeps its slot";
    (void)!send(steady, "b\r\n", 3, MSG_NOSIGNAL);
    a = read_until_closed(steady);
    EXPECT_TRUE(answered(a)) << a.bytes;
    close(steady);
    for (int fd : stalled) close(fd);

    /* forty slow bodies and four clients opening without pause, renewed
       as they are closed, over twelve simulated seconds: a request each
       second, every one answered */
    {
      Attack attack(url, 40, 4);
      while (attack.opened.load() < 2 * ZEKREMOTE_MAXCONNECTIONS) usleep(1000);
      int served = 0;
      for (int second = 0; second < 12; second++) {
        g_now += 1000;
        usleep(20000);  // the slow ones send their byte
        Answer r = stay_and_send(url, kGet);
        served += answered(r);
      }
      EXPECT_EQ(served, 12);
    }
    g_now += ZEKREMOTE_REQUEST_TIMEOUT_MS;
    for (int round = 0; round < 200; round++) sched_dequeue(), usleep(1000);
    exercise(url);
  }
  size_t lines = 0;
  for (auto &l : console.texts()) lines += l.find("the one stalled longest is closed") != std::string::npos;
  EXPECT_GE(lines, 1u) << "a full table is said";
}

/* Every object_get is kept until freed: the table stops at its cap with
   one line, and stopping the server frees what it holds. */
TEST_F(RemoteServer, TheObjectTableIsCappedAndEmptiedAtStop) {
  t_symbol *url = start_local("table");
  zek::remote_settablemax(3);
  ConsoleCapture console;
  int live = remotetest_live();
  t_object *made = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(remotetest_live(), live + 1);
  t_object *got[2];
  for (t_object *&g : got) ASSERT_TRUE(g = remote_object_get(url, gensym("zek"), 0, nullptr));
  EXPECT_EQ(remote_object_get(url, gensym("zek"), 0, nullptr), nullptr);
  EXPECT_EQ(remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(remotetest_live(), live + 1) << "a full table makes nothing";
  size_t lines = 0;
  for (auto &l : console.texts()) lines += l.find("the object table is full (3 entries)") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  object_free(got[1]);
  got[1] = remote_object_get(url, gensym("zek"), 0, nullptr);
  EXPECT_TRUE(got[1]) << "a freed entry makes room";
  EXPECT_EQ(zekserver_stop(s_zekserver_instance), 0);
  EXPECT_EQ(remotetest_live(), live) << "the created object goes with the stopped server";
  zek::remote_settablemax(0);
  for (t_object *o : {made, got[0], got[1]}) {
    ((t_remoteobject *)o)->ro_id = 0;  // its server is gone
    object_free(o);
  }
}

/* A socket left by a server that did not stop (a killed process) is
   taken over at start, and a stopped server leaves none. */
TEST_F(RemoteServer, StaleSocketsAreReplacedAndStoppedOnesRemoved) {
  ASSERT_EQ(zek::remote_checkfolder(true), 0);
  std::string path = zek::remote_socketpath("stale");
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  strcpy(a.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, (sockaddr *)&a, sizeof a), 0);
  close(fd);  // no one listens: the connect fails
  exercise(start_local("stale"));
  object_free(s_zekserver_instance);
  struct stat st;
  EXPECT_NE(lstat(path.c_str(), &st), 0) << "the socket file is removed";
}
