/* The opener is started with posix_spawnp and reaped by a detached
   thread, so a URL never passes through a shell and no child is left a
   zombie. */
#include "platform/url_open.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <thread>

extern char **environ;

namespace {
/* a test may swap the program; read at each launch */
std::atomic<const char *> s_opener{nullptr};
}  // namespace

extern "C" const char *zek_url_setopener(const char *program) { return s_opener.exchange(program); }

extern "C" int zek_url_open(const char *text) {
  if (!text || !*text) return EINVAL;
  if (text[0] == '-') return EINVAL;
  const char *program = s_opener.load();
  if (!program) program = "xdg-open";
  char *argv[] = {const_cast<char *>(program), const_cast<char *>(text), nullptr};
  pid_t pid = 0;
  /* the opener starts with SIGPIPE as programs expect it, not ignored as
     the host has it */
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  int err = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return err;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}
