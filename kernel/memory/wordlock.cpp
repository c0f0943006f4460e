/* The lock word's waiting side: a futex on the word, woken one at a time. */
#include "kernel/memory/wordlock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zek {

void word_lock_wait(lock_word *w) {
  /* once anyone has waited the word says 2, so the unlocker wakes */
  while (__atomic_exchange_n(w, 2u, __ATOMIC_ACQUIRE) != 0)
    syscall(SYS_futex, (uint32_t *)w, FUTEX_WAIT_PRIVATE, 2u, nullptr, nullptr, 0);
}

void word_unlock_wake(lock_word *w) { syscall(SYS_futex, (uint32_t *)w, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

}  // namespace zek
