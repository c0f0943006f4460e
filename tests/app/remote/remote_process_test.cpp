/* Two processes: a serving zekruntime started with "/sms", and this
   test as its client over a local socket and over TCP; a peer running as
   another user is refused. */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/remote/remote_internal.h"
#include "tests/support/console_capture.h"
#include "tests/app/remote_fixture.h"
#include "zek/zek.h"

extern char **environ;

namespace {

pid_t spawn(std::vector<std::string> args) {
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

/* The serving process, until the test ends. */
struct Server {
  pid_t pid;
  t_symbol *url;
  Server(const std::string &endpoint, t_symbol *u) : url(u) {
    setenv("DISPLAY", "", 1);
    pid = spawn({ZEK_REMOTE_PROBE, "/sms", endpoint});
  }
  /* Ends as a user's quit would, which removes its socket; a process that
     does not end in ten seconds is killed and the test fails. */
  ~Server() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; i++) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) usleep(10000);
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(ended) << "the server ignored SIGTERM";
  }
  /* Start-up takes a while: ask for the zek object until it answers. */
  bool ready() {
    for (int i = 0; i < 600; i++) {
      if (t_object *z = remote_object_get(url, gensym("zek"), 0, nullptr)) {
        object_free(z);
        return true;
      }
      usleep(50000);
    }
    return false;
  }
};

class RemoteProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { zek_kernel_init(); }
};

/* From a secondary thread, as a plug-in's worker would call. */
void exercise(t_symbol *url) {
  t_atom arg;
  atom_setlong(&arg, 3);
  t_object *r = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 1, &arg, 0, nullptr);
  ASSERT_TRUE(r);
  t_atom args[2], rv;
  atom_setlong(args, 40);
  atom_setlong(args + 1, 2);
  EXPECT_EQ(remote_object_method_typed(r, gensym("add"), 2, args, &rv, 0, nullptr), 0);
  EXPECT_EQ(atom_getlong(&rv), 42);
  t_atom nine;
  atom_setlong(&nine, 9);
  EXPECT_EQ(remote_object_attr_setvalueof(r, gensym("value"), 1, &nine, 0, nullptr), 0);
  long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(remote_object_attr_getvalueof(r, gensym("value"), &ac, &av, 0, nullptr), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 9);
  sysmem_freeptr(av);
  /* a serialised dictionary crosses as a body */
  atom_setlong(&arg, 77);
  ASSERT_EQ(remote_object_method_typed(r, gensym("makedict"), 1, &arg, &rv, 0, nullptr), 0);
  ASSERT_EQ(rv.a_type, ATOM_OBJECT);
  t_atom_long n = 0;
  dictionary_getlong((t_dictionary *)atom_getobj(&rv), gensym("n"), &n);
  EXPECT_EQ(n, 77);
  object_free(atom_getobj(&rv));
  /* the zek object's attribute, looked up by name */
  t_object *z = remote_object_get(url, gensym("zek"), 0, nullptr);
  ASSERT_TRUE(z);
  EXPECT_EQ(remote_object_attr_getvalueof(z, gensym("eventinterval"), &ac, &av, 0, nullptr), 0);
  EXPECT_EQ(ac, 1);
  sysmem_freeptr(av);
  object_free(z);
  object_free(r);
  /* freed in the server: its id is gone */
  t_remoteobject *stale = (t_remoteobject *)object_new_typed(gensym("nobox"), gensym("remoteobject"), 0, nullptr);
  stale->ro_url = url;
  stale->ro_id = 1;
  EXPECT_EQ(remote_object_method_typed((t_object *)stale, gensym("add"), 0, nullptr, &rv, 0, nullptr), -1);
  stale->ro_id = 0;
  object_free(stale);
}

TEST_F(RemoteProcess, LocalSocket) {
  std::string name = "proc" + std::to_string(getpid());
  {
    Server s(name, gensym(name.c_str()));
    ASSERT_TRUE(s.ready());
    std::thread t([&] { exercise(s.url); });
    t.join();
  }
  struct stat st;
  EXPECT_NE(lstat(zek::remote_socketpath(name.c_str()).c_str(), &st), 0) << "the ended server left its socket";
}

TEST_F(RemoteProcess, Tcp) {
  int port = remote_free_port();
  Server s(std::to_string(port), gensym(("zekremote://127.0.0.1:" + std::to_string(port)).c_str()));
  ASSERT_TRUE(s.ready());
  exercise(s.url);  // on the main thread, with no server of its own here
}

/* A client running as nobody reaches TCP but is closed unanswered; the
   local socket's folder does not let it in at all. */
TEST_F(RemoteProcess, PeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as nobody";
  int port = remote_free_port();
  std::string name = "nobody" + std::to_string(getpid());
  t_object *server = zekserver_new();
  t_atom a;
  atom_setlong(&a, port);
  zekserver_start(server, nullptr, 1, &a);
  sched_dequeue();
  ConsoleCapture console;
  std::string script =
      "import socket,sys\n"
      "s=socket.create_connection(('127.0.0.1'," + std::to_string(port) + "))\n"
      "s.sendall(b'remote message object_get \"zek\"\\0\\r\\n')\n"
      "d=b''\n"
      "try:\n"
      "  while True:\n"
      "    c=s.recv(4096)\n"
      "    if not c: break\n"
      "    d+=c\n"
      "except ConnectionResetError:\n"
      "  pass\n"
      "sys.exit(0 if d==b'' else 3)\n";
  pid_t pid = spawn({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", script});
  ASSERT_GT(pid, 0);
  int status = -1;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    sched_dequeue();
    usleep(1000);
  }
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the peer got an answer";
  size_t refused = 0;
  for (auto &l : console.texts()) refused += l.find("refused a connection from user 65534") != std::string::npos;
  EXPECT_EQ(refused, 1u);
  /* and the server goes on serving its own user */
  t_symbol *url = gensym(("zekremote://127.0.0.1:" + std::to_string(port)).c_str());
  t_object *z = remote_object_get(url, gensym("zek"), 0, nullptr);
  EXPECT_TRUE(z);
  if (z) object_free(z);
  object_free(server);
}

}  // namespace
