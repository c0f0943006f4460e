/* Remote-control round trips to a serving zekruntime in another process:
   "object_method_typed" over a local socket and over TCP with the
   server's event interval at 2 and 1 ms (p50 and p99 in microseconds),
   and 32 clients at once, the server's cap. */
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/app/remote_fixture.h"
#include "zek/zek.h"

// Times calls from this process to server processes that it starts itself. A benchmark first calls
// ready, then peer, which starts a server for its transport and interval if none is running yet
// and otherwise returns the one it has. It then makes a remote object and calls its "add" method
// in the loop. The servers outlive the single benchmarks and are killed when the program exits.
extern char **environ;

namespace {

/* One serving process per (transport, interval), kept for the run. */
struct Peer {
  pid_t pid = -1;
  t_symbol *url = nullptr;
};

Peer start_peer(bool tcp, int interval) {
  Peer p;
  std::string endpoint, url;
  if (tcp) {
    int port = remote_free_port();
    endpoint = std::to_string(port);
    url = "zekremote://127.0.0.1:" + endpoint;
  } else {
    // On a local socket the same name serves as endpoint and url. Process id and interval in it,
    // as in "bench1234_2", keep separate runs and the two servers of one run apart.
    endpoint = "bench" + std::to_string(getpid()) + "_" + std::to_string(interval);
    url = endpoint;
  }
  std::string ei = "ZEK_PROBE_EVENTINTERVAL=" + std::to_string(interval);
  std::vector<std::string> env;
  // The child gets this environment without a display and without an inherited interval, so the
  // interval added below is the only one it sees.
  for (char **e = environ; *e; e++)
    if (strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "ZEK_PROBE_EVENTINTERVAL=", 24) != 0) env.push_back(*e);
  env.push_back(ei);
  std::vector<char *> envp;
  // The pointers lead into the strings of env, so env must be complete by now: a later push_back
  // could move the strings and leave the pointers dangling.
  for (auto &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string prog = ZEK_REMOTE_PROBE, sms = "/sms";
  char *argv[] = {prog.data(), sms.data(), endpoint.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn(&p.pid, argv[0], &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  p.url = gensym(url.c_str());
  // Asks every 50 ms until the server answers, with up to 30 s of sleep in all. If it never does,
  // the peer is still returned, and the benchmark finds out when it gets no remote object.
  for (int i = 0; i < 600; i++) {
    if (t_object *z = remote_object_get(p.url, gensym("zek"), 0, nullptr)) {
      object_free(z);
      break;
    }
    usleep(50000);
  }
  return p;
}

std::mutex g_peers_m;
std::map<std::pair<bool, int>, Peer> g_peers;

// The lock is held while a server starts, so threads that want the same peer wait for it instead
// of starting a second. The reference stays good after the lock is gone, as a map does not move
// its entries.
Peer &peer(bool tcp, int interval) {
  std::lock_guard<std::mutex> g(g_peers_m);
  auto key = std::make_pair(tcp, interval);
  auto it = g_peers.find(key);
  if (it == g_peers.end()) it = g_peers.emplace(key, start_peer(tcp, interval)).first;
  return it->second;
}

void stop_peers() {
  for (auto &e : g_peers) {
    kill(e.second.pid, SIGKILL);
    waitpid(e.second.pid, nullptr, 0);
  }
}

void ready() {
  static bool once = [] {
    zek_kernel_init();
    // Registered after g_peers was constructed, so at exit the handler runs before the map is
    // destroyed.
    std::atexit(stop_peers);
    return true;
  }();
  (void)once;
}

void BM_MethodRoundTrip(benchmark::State &state) {
  ready();
  bool tcp = state.range(0) != 0;
  int interval = (int)state.range(1);
  Peer &p = peer(tcp, interval);
  t_object *r = remote_object_new_typed(p.url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
  if (!r) {
    state.SkipWithError("no serving process");
    return;
  }
  std::vector<double> us;
  t_atom a[2], rv;
  atom_setlong(a, 1);
  atom_setlong(a + 1, 2);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    long err = remote_object_method_typed(r, gensym("add"), 2, a, &rv, 0, nullptr);
    // Each call is clocked separately because percentiles need single samples, which the library's
    // own total does not give.
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    if (err) state.SkipWithError("call failed");
  }
  object_free(r);
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["p50_us"] = us[us.size() / 2];
    // With 300 samples p50 is entry 150 and p99 entry 297 of the sorted times.
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}
BENCHMARK(BM_MethodRoundTrip)
    ->ArgNames({"tcp", "eventinterval"})
    ->Args({0, 2})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({1, 1})
    ->Iterations(300)
    ->UseRealTime();

/* 32 client threads, each with its own object, against one server. */
void BM_ThirtyTwoClients(benchmark::State &state) {
  ready();
  Peer &p = peer(false, 1);
  // Each thread makes its object before the loop, whose start the library holds until all threads
  // arrive, so connecting is not timed.
  t_object *r = remote_object_new_typed(p.url, gensym("nobox"), gensym("remotetest"), 0, nullptr, 0, nullptr);
  if (!r) {
    state.SkipWithError("no serving process");
    return;
  }
  t_atom a, rv;
  atom_setlong(&a, 1);
  for (auto _ : state)
    if (remote_object_method_typed(r, gensym("add"), 1, &a, &rv, 0, nullptr) != 0) state.SkipWithError("call failed");
  object_free(r);
}
BENCHMARK(BM_ThirtyTwoClients)->Threads(ZEKREMOTE_MAXCONNECTIONS)->Iterations(20)->UseRealTime();

}  // namespace
