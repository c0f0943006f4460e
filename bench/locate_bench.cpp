/* Bare-name look-up over the search path: 1,000 look-ups over 500 search
   folders holding 10,000 files, through the file-name cache, and the same
   names searched folder by folder ("useslowbutcompletesearching") as the
   baseline.  Counters: p50 and p99 of one look-up (microseconds), and the
   stat and open calls one look-up makes (counted by wrapping the C
   library's calls in this program). */
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/paths/pathcache_private.h"
#include "zek/zek.h"

namespace {
// Counts file system calls by defining functions with the C library's names, which bump a counter
// and forward to the real ones. A temporary tree, built on first use and put on the search path,
// serves both benchmarks. Each pass looks up the same picked names, timing every call and taking
// the difference of the counters around the pass. The folder-by-folder run empties the cache
// before its passes and rebuilds it afterwards, so it leaves a working cache behind.
std::atomic<long> g_stats{0}, g_opens{0};

// RTLD_NEXT skips this program's own definition; a plain look-up by name could find the wrapper
// again and recurse without end. The memcpy turns the object pointer from dlsym into a function
// pointer without a cast between the two kinds.
template <class F> F real(const char *name) {
  void *p = dlsym(RTLD_NEXT, name);
  F f;
  std::memcpy(&f, &p, sizeof f);
  return f;
}
}  // namespace

extern "C" {
// The static pointer is resolved on the first call only, so later calls cost an increment and an
// indirect call.
int stat(const char *path, struct stat *st) {
  static auto f = real<int (*)(const char *, struct stat *)>("stat");
  g_stats++;
  return f(path, st);
}
int lstat(const char *path, struct stat *st) {
  static auto f = real<int (*)(const char *, struct stat *)>("lstat");
  g_stats++;
  return f(path, st);
}
int fstatat(int dir, const char *path, struct stat *st, int flags) {
  static auto f = real<int (*)(int, const char *, struct stat *, int)>("fstatat");
  g_stats++;
  return f(dir, path, st, flags);
}
int open(const char *path, int flags, ...) {
  static auto f = real<int (*)(const char *, int, ...)>("open");
  va_list ap;
  va_start(ap, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
  va_end(ap);
  g_opens++;
  return f(path, flags, mode);
}
int openat(int dir, const char *path, int flags, ...) {
  static auto f = real<int (*)(int, const char *, int, ...)>("openat");
  va_list ap;
  va_start(ap, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
  va_end(ap);
  g_opens++;
  return f(dir, path, flags, mode);
}
// Opening a folder to list it counts as an open, next to open and openat.
DIR *opendir(const char *path) {
  static auto f = real<DIR *(*)(const char *)>("opendir");
  g_opens++;
  return f(path);
}
}

namespace {
constexpr int FOLDERS = 500, FILES_PER_FOLDER = 20, LOOKUPS = 1000;

struct SearchTree {
  std::string root;
  std::vector<std::string> names;
  SearchTree() {
    zek_kernel_init();
    // mkdtemp replaces the X's inside this string, so the buffer must be writable and holds the
    // final path afterwards.
    std::string templ = (std::filesystem::temp_directory_path() / "zeklocate-XXXXXX").string();
    if (!mkdtemp(templ.data())) return;
    root = templ;
    for (int f = 0; f < FOLDERS; f++) {
      std::string folder = root + "/d" + std::to_string(f);
      std::filesystem::create_directory(folder);
      for (int i = 0; i < FILES_PER_FOLDER; i++) {
        // Numbers run on across folders, so a name exists in one folder only: folder 3, file 4
        // gives 3 * 20 + 4, that is f64.txt.
        std::string name = "f" + std::to_string(f * FILES_PER_FOLDER + i) + ".txt";
        std::ofstream(folder + "/" + name) << "x";
        names.push_back(name);
      }
    }
    // The old lists and cache go first, and the cache is built last, once the files exist and the
    // root has been added.
    path_freelists();
    path_freecache();
    t_pathobject *p = pathobject_newfromstring(root.c_str());
    short id = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
    path_addpath(id, 1, 0);
    path_buildcache();
  }
  ~SearchTree() {
    path_freelists();
    path_freecache();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// The local static is built at the first call, before any timed loop, and destroyed at program
// exit, which removes the files.
SearchTree &tree() {
  static SearchTree t;
  return t;
}

void run_lookups(benchmark::State &state, bool complete) {
  SearchTree &t = tree();
  // The fixed seed gives both benchmarks the same 1,000 names in the same order.
  std::mt19937 rng(7);
  std::vector<std::string> picks;
  for (int i = 0; i < LOOKUPS; i++) picks.push_back(t.names[rng() % t.names.size()]);
  locatefile_setoptions(complete ? 1 : 0, 1);
  /* the complete search runs after the cache: take the cache away */
  if (complete) pathcache_fast_clear(path_getcache());
  std::vector<double> micros;
  long stats = 0, opens = 0, found = 0;
  for (auto _ : state) {
    micros.clear();
    long s0 = g_stats, o0 = g_opens;
    for (const std::string &n : picks) {
      // The look-up gets a fresh writable copy of the name, made before the clock starts, so
      // neither the copy nor an earlier result affects the sample.
      char name[ZEK_PATH_CHARS];
      std::snprintf(name, sizeof name, "%s", n.c_str());
      short id = 0;
      t_fourcc type = 0;
      auto start = std::chrono::steady_clock::now();
      found += locatefile_extended(name, &id, &type, nullptr, 0) == 0;
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    stats += g_stats - s0;
    opens += g_opens - o0;
  }
  // The samples are cleared at the start of each pass, so these percentiles describe the last one:
  // of 1,000 sorted times, entries 500 and 990. The call counts and the found ratio cover all
  // passes.
  std::sort(micros.begin(), micros.end());
  double runs = (double)state.iterations() * LOOKUPS;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["stat_per_lookup"] = (double)stats / runs;
  state.counters["open_per_lookup"] = (double)opens / runs;
  // 1 means that every look-up succeeded.
  state.counters["found"] = (double)found / runs;
  state.SetItemsProcessed((int64_t)runs);
  locatefile_setoptions(0, 1);
  if (complete) {
    path_freecache();
    path_buildcache();
  }
}

void BM_LocateBareNameCached(benchmark::State &state) { run_lookups(state, false); }
BENCHMARK(BM_LocateBareNameCached)->Unit(benchmark::kMillisecond);

void BM_LocateBareNameFolderByFolder(benchmark::State &state) { run_lookups(state, true); }
BENCHMARK(BM_LocateBareNameFolderByFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
