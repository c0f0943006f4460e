/* Private: a mutex kept in a record's own pointer-sized lock field, so a
   container needs no mutex of its own from the heap.  The field's low
   32 bits hold 0 (free), 1 (held) or 2 (held, someone waits); the high
   bits stay 0.  Not recursive, like the plain mutex it replaces. */
#ifndef ZEK_KERNEL_WORDLOCK_H
#define ZEK_KERNEL_WORDLOCK_H

#include <cstdint>

namespace zek {

typedef uint32_t __attribute__((may_alias)) lock_word;

void word_lock_wait(lock_word *w);
void word_unlock_wake(lock_word *w);

/* The field's low word: x86-64 is little-endian. */
inline lock_word *word_of(void *field) { return static_cast<lock_word *>(field); }

inline void word_lock(void *field) {
  lock_word *w = word_of(field);
  uint32_t expected = 0;
  if (__builtin_expect(!__atomic_compare_exchange_n(w, &expected, 1u, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED), 0))
    word_lock_wait(w);
}

inline void word_unlock(void *field) {
  lock_word *w = word_of(field);
  if (__builtin_expect(__atomic_exchange_n(w, 0u, __ATOMIC_RELEASE) == 2, 0)) word_unlock_wake(w);
}

}  // namespace zek

#endif
