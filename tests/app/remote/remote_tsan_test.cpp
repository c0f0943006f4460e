/* Remote control under concurrent clients: client threads, the listener,
   connection threads and the main thread serving (and calling itself)
   share the server's queue; a full table closes connections for room
   while their threads read; stopping joins every thread. */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <atomic>
#include <thread>
#include <vector>

#include "app/remote/remote_internal.h"
#include "tests/app/remote_fixture.h"
#include "zek/zek.h"

namespace {

class RemoteThreads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zek_kernel_init();
    zek::remote_initclasses();
    remotetest_register();
    char tmpl[] = "/tmp/zekremote-tsanXXXXXX";
    static std::string base = std::string(mkdtemp(tmpl)) + "/com.quorlan.";
    zek::remote_setfolderbase(base.c_str());
  }
  void TearDown() override {
    if (s_zekserver_instance) object_free(s_zekserver_instance);
  }
  t_symbol *start(const char *name) {
    t_object *s = zekserver_new();
    t_atom a;
    atom_setsym(&a, gensym(name));
    zekserver_start(s, nullptr, 1, &a);
    sched_dequeue();
    return gensym(name);
  }
};

TEST_F(RemoteThreads, ConcurrentClientsAndASelfCall) {
  t_symbol *url = start("tsanclients");
  const int threads = 6, calls = 10;
  std::atomic<int> ok{0}, finished{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < threads; t++)
    ts.emplace_back([&, t] {
      t_object *r = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
      for (int i = 0; r && i < calls; i++) {
        t_atom a[2], rv;
        atom_setlong(a, t);
        atom_setlong(a + 1, i);
        if (remote_object_method_typed(r, gensym("add"), 2, a, &rv, 0, nullptr) == 0 && atom_getlong(&rv) == t + i)
          ok++;
      }
      if (r) object_free(r);
      finished++;
    });
  bool selfcall = false;
  while (finished.load() < threads) {
    if (!selfcall) {
      t_object *mine = remote_object_new_typed(url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
      selfcall = mine != nullptr;
      if (mine) object_free(mine);
    }
    sched_dequeue();
    usleep(200);
  }
  for (auto &t : ts) t.join();
  EXPECT_TRUE(selfcall);
  EXPECT_EQ(ok.load(), threads * calls);
  /* the frees sent from the client threads */
  for (int i = 0; i < 500 && remotetest_live() > 0; i++) {
    sched_dequeue();
    usleep(2000);
  }
  EXPECT_EQ(remotetest_live(), 0);
}

TEST_F(RemoteThreads, StopWhileClientsWait) {
  t_symbol *url = start("tsanstop");
  std::atomic<int> done{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; t++)
    ts.emplace_back([&] {
      t_object *r = remote_object_get(url, gensym("zek"), 0, nullptr);
      if (r) object_free(r);
      done++;
    });
  while (zekserver_connectionspending() < 2) usleep(500);
  object_free(s_zekserver_instance);  // nothing served: every waiting client is let go
  for (auto &t : ts) t.join();
  EXPECT_EQ(done.load(), 4);
}

/* Connections opened without pause keep the table full: each newcomer
   closes the one stalled longest while client threads' requests go on.
   The flood never waits in the listener's queue itself (a full queue is
   tried again a moment later): the clients' connects, which do wait in
   it, take each place the listener frees, as they would among strangers
   that do not wait; a flood waiting there too made every client's turn
   depend on how many accepts the loaded machine managed in 100 ms. */
TEST_F(RemoteThreads, ClientsAmongConnectionsClosedForRoom) {
  t_symbol *url = start("tsanroom");
  std::string path = zek::remote_socketpath(url->s_name);
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    std::vector<int> open;
    while (!stop.load()) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      strcpy(a.sun_path, path.c_str());
      if (connect(fd, (sockaddr *)&a, sizeof a) == 0) open.push_back(fd);
      else close(fd), usleep(10000);
      if (open.size() > 40) close(open.front()), open.erase(open.begin());
    }
    for (int fd : open) close(fd);
  });
  const int threads = 3, calls = 5;
  std::atomic<int> ok{0}, finished{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < threads; t++)
    ts.emplace_back([&] {
      for (int i = 0; i < calls; i++)
        if (t_object *r = remote_object_get(url, gensym("zek"), 0, nullptr)) ok++, object_free(r);
      finished++;
    });
  while (finished.load() < threads) {
    sched_dequeue();
    usleep(200);
  }
  for (auto &t : ts) t.join();
  stop = true;
  churn.join();
  EXPECT_EQ(ok.load(), threads * calls);
  for (int i = 0; i < 100; i++) sched_dequeue(), usleep(1000);
}

}  // namespace
