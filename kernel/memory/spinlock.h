/* Private: a lock for sections of a few instructions, where taking a mutex
   costs more than the work it guards.  Waiters spin briefly, then yield.
   Constant-initialised, so it works before main and after exit. */
#ifndef ZEK_KERNEL_SPINLOCK_H
#define ZEK_KERNEL_SPINLOCK_H

#include <atomic>
#include <thread>

namespace zek {

class SpinLock {
 public:
  constexpr SpinLock() = default;
  void lock() {
    if (__builtin_expect(held_.exchange(true, std::memory_order_acquire), false)) wait();
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  /* Out of line: the taker that finds the lock free saves no registers. */
  __attribute__((noinline, cold)) void wait() {
    for (int spins = 0;;) {
      while (held_.load(std::memory_order_relaxed)) {
        if (spins < 64) spins++, __builtin_ia32_pause();
        else std::this_thread::yield();
      }
      if (!held_.exchange(true, std::memory_order_acquire)) return;
    }
  }

  std::atomic<bool> held_{false};
};

}  // namespace zek

#endif
