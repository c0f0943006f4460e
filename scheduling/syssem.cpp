/* Named semaphores for talking to other processes.  They are made with
   mode 0600: only processes of the same user may open them. */
#include "zek/zek.h"

#include <cerrno>
#include <fcntl.h>
#include <semaphore.h>

namespace {
// Wraps POSIX named semaphores behind an opaque handle: create or open yields it, wait, trywait
// and post use it, and close gives it up. Success is 0 and failure is -1.
constexpr mode_t SYSSEM_MODE = 0600;
sem_t *as_sem(t_syssem s) { return (sem_t *)s; }
}  // namespace

extern "C" long syssem_create(t_syssem *out, const char *name, long flags, long value) {
  (void)flags;
  if (!out) return -1;
  *out = nullptr;
  if (!name || value < 0) return -1;
  // Removing an old name first lets O_EXCL succeed and gives a fresh count; processes that still
  // hold the old semaphore keep it and do not meet the new one.
  sem_unlink(name);
  sem_t *s = sem_open(name, O_CREAT | O_EXCL, SYSSEM_MODE, (unsigned)value);
  if (s == SEM_FAILED) return -1;
  *out = s;
  return 0;
}

extern "C" long syssem_open(t_syssem *out, const char *name, long flags) {
  (void)flags;
  if (!out) return -1;
  *out = nullptr;
  if (!name) return -1;
  sem_t *s = sem_open(name, 0);
  if (s == SEM_FAILED) return -1;
  *out = s;
  return 0;
}

extern "C" long syssem_close(t_syssem sem) {
  if (!sem) return 0;
  return sem_close(as_sem(sem)) == 0 ? 0 : -1;
}

extern "C" long syssem_wait(t_syssem sem) {
  if (!sem) return -1;
  int r;
  // A signal handler can interrupt the wait, so EINTR means try again.
  do r = sem_wait(as_sem(sem));
  while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : -1;
}

extern "C" long syssem_trywait(t_syssem sem) {
  if (!sem) return -1;
  return sem_trywait(as_sem(sem)) == 0 ? 0 : -1;
}

extern "C" long syssem_post(t_syssem sem) {
  if (!sem) return -1;
  return sem_post(as_sem(sem)) == 0 ? 0 : -1;
}
