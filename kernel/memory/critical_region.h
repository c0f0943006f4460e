/* Private: the record of a recursive critical region and its lock and
   unlock, inline for the paths that enter a region for every object
   (freeing, the registry).  A region is a word taken by compare-and-swap,
   a futex wait when another thread holds it, the holder's thread pointer
   and a depth only the holder touches.  Entering a region the thread
   already holds costs a load and an increment. */
#ifndef ZEK_KERNEL_CRITICAL_REGION_H
#define ZEK_KERNEL_CRITICAL_REGION_H

#include "zek/zek_systhread.h"

#include <atomic>
#include <cstdint>

struct _critical {
  std::atomic<uint32_t> state; /* 0 free, 1 held, 2 held and a thread may wait */
  uint32_t depth;              /* the holder's count of entries */
  std::atomic<uintptr_t> owner; /* the holder's thread pointer, 0 when free */
};

namespace zek {

extern _critical g_timer_boot_region;

void critical_wait(_critical *r);
void critical_wake(_critical *r);

inline uintptr_t critical_self() { return (uintptr_t)__builtin_thread_pointer(); }

/* Region 0 (and -1) is the global timer region. */
inline _critical *critical_region_of(t_critical r) {
  if (!r || r == (t_critical)(intptr_t)-1) return g_critical_timer ? g_critical_timer : &g_timer_boot_region;
  return r;
}

inline void critical_lock(_critical *r) {
  uintptr_t self = critical_self();
  if (r->owner.load(std::memory_order_relaxed) == self) {
    r->depth++;
    return;
  }
  uint32_t c = 0;
  if (!r->state.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed))
    critical_wait(r);
  r->owner.store(self, std::memory_order_relaxed);
  r->depth = 1;
}

inline bool critical_trylock(_critical *r) {
  uintptr_t self = critical_self();
  if (r->owner.load(std::memory_order_relaxed) == self) {
    r->depth++;
    return true;
  }
  uint32_t c = 0;
  if (!r->state.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed))
    return false;
  r->owner.store(self, std::memory_order_relaxed);
  r->depth = 1;
  return true;
}

/* The calling thread holds the region (for the invariants that say so). */
inline bool critical_held(const _critical *r) { return r->owner.load(std::memory_order_relaxed) == critical_self(); }

/* Only the holder may unlock, as with the mutex the region used to be; an
   unlock by another thread is ignored rather than freeing a region it does
   not hold. */
inline void critical_unlock(_critical *r) {
  if (r->owner.load(std::memory_order_relaxed) != critical_self()) return;
  if (--r->depth) return;
  r->owner.store(0, std::memory_order_relaxed);
  if (r->state.exchange(0, std::memory_order_release) == 2) critical_wake(r);
}

}  // namespace zek

#endif
