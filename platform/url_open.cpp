/* The opener is started with posix_spawnp and reaped by a detached
   thread, so a URL never passes through a shell and no child is left a
   zombie. */
#include "platform/url_open.h"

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
  int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (err != 0) return err;
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}
