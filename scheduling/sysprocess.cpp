/* Launching other programs and asking after them.  Programs are started
   with posix_spawn, the document as their one argument: no shell ever
   reads it.  Children we launched are reaped when asked after, so that an
   ended child does not linger as "running". */
#include "scheduling/sysprocess_internal.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

extern char **environ;

namespace {
constexpr long SYSPROCESS_PATHMAX = 512;

/* pid of every program we launched -> its identity at launch.  Guarded by
   g_table_mutex; launch and the watcher threads both change it. */
std::mutex g_table_mutex;
std::unordered_map<long, long> *g_table;

/* A process id that names a live process (zombies of others included). */
bool system_knows(long pid) {
  if (pid <= 0) return false;
  return kill((pid_t)pid, 0) == 0 || errno == EPERM;
}

std::string cut_at_contents(std::string path) {
  size_t at = path.find("/Contents");
  if (at != std::string::npos) path.resize(at);
  return path;
}

bool exe_path_of(long pid, std::string *out) {
  char link[64], buf[4096];
  snprintf(link, sizeof link, "/proc/%ld/exe", pid);
  ssize_t n = readlink(link, buf, sizeof buf - 1);
  if (n < 0) return false;
  buf[n] = 0;
  *out = buf;
  return true;
}
}  // namespace

bool sysprocess_islaunched(long pid) {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  return g_table && g_table->count(pid);
}

extern "C" long sysprocess_launch(const char *path, const char *document) {
  if (!path || !*path) return 0;
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  char *argv[3] = {const_cast<char *>(path), nullptr, nullptr};
  if (document && *document) argv[1] = const_cast<char *>(document);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int err = posix_spawn(&pid, path, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0 || pid <= 0) return 0;

  std::lock_guard<std::mutex> lock(g_table_mutex);
  if (!g_table) g_table = new std::unordered_map<long, long>();
  (*g_table)[pid] = pid;
  return pid;
}

extern "C" long sysprocess_isrunning(long pid) {
  if (pid <= 0) return 0;
  {
    std::lock_guard<std::mutex> lock(g_table_mutex);
    if (g_table && g_table->count(pid)) {
      int status;
      pid_t r = waitpid((pid_t)pid, &status, WNOHANG);
      if (r == 0) return 1;
      /* ended and now reaped, or reaped by someone else and gone */
      if (r == (pid_t)pid || !system_knows(pid)) {
        g_table->erase(pid);
        return 0;
      }
      return 1;
    }
  }
  return system_knows(pid) ? 1 : 0;
}

extern "C" long sysprocess_activate(long pid) {
  /* there is no front-most program to make it: nothing is done, and
     saying so is the truth */
  (void)pid;
  return -1;
}

extern "C" long sysprocess_getcurrentid(void) { return (long)getpid(); }

extern "C" long sysprocess_getpath(long pid, char **out) {
  if (!out) return -1;
  *out = nullptr;
  std::string path;
  if (pid <= 0 || !exe_path_of(pid, &path)) return -1;
  path = cut_at_contents(path);
  if ((long)path.size() >= SYSPROCESS_PATHMAX) path.resize(SYSPROCESS_PATHMAX - 1);
  char *copy = (char *)sysmem_newptr((long)path.size() + 1);
  if (!copy) return -1;
  memcpy(copy, path.c_str(), path.size() + 1);
  *out = copy;
  return 0;
}

extern "C" long sysprocess_getid(const char *path) {
  if (!path || !*path) return 0;
  struct stat want;
  if (stat(path, &want) != 0) return 0;
  DIR *d = opendir("/proc");
  if (!d) return 0;
  long found = 0;
  while (struct dirent *e = readdir(d)) {
    char *end;
    long pid = strtol(e->d_name, &end, 10);
    if (*end || pid <= 0) continue;
    std::string exe;
    if (!exe_path_of(pid, &exe)) continue;
    struct stat st;
    if (stat(cut_at_contents(exe).c_str(), &st) == 0 && st.st_dev == want.st_dev &&
        st.st_ino == want.st_ino) {
      found = pid;
      break;
    }
  }
  closedir(d);
  return found;
}
