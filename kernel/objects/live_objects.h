/* Private: the set of live objects.  Answers "is this a live object"
   without reading through the pointer, so symbol values that hold plain
   numbers or functions, and references to objects freed since, are safe to
   test.  Each object gets a serial when it is made: a reference that keeps
   (pointer, serial) is not fooled by a new object at the freed address. */
#ifndef ZEK_KERNEL_LIVE_OBJECTS_H
#define ZEK_KERNEL_LIVE_OBJECTS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zek {

/* Called by the object allocator, and for records given a header by hand. */
void live_add(const void *x);
void live_remove(const void *x);

/* Each thread keeps its last answers "live" by address, with the
   generation of the address's group as it stood before the look-up; a
   removal bumps its group's generation once the object has left the set,
   so a kept answer whose generation still stands is still true.  The
   check is inline: most validity tests are answered by it. */
namespace live_recent {
struct Recent {
  uintptr_t key;
  uint64_t serial;
  uint64_t generation;
};
constexpr size_t RECENT = 1024;
constexpr size_t GENERATIONS = 4096;
extern std::atomic<uint64_t> generations[GENERATIONS];
extern thread_local constinit Recent recent[RECENT] __attribute__((tls_model("initial-exec")));
inline std::atomic<uint64_t> &generation_of(uintptr_t key) { return generations[(key >> 3) & (GENERATIONS - 1)]; }
inline Recent &recent_of(uintptr_t key) { return recent[(key >> 3) & (RECENT - 1)]; }
}  // namespace live_recent

/* The look-up in the set, for an answer not kept (generation as read
   before it). */
uint64_t live_serial_lookup(const void *x, uint64_t generation);

/* The object's serial, or 0 when x is not a live object.  Any thread. */
inline uint64_t live_serial(const void *x) {
  uintptr_t key = (uintptr_t)x;
  if (!key) return 0;
  /* read before the look-up: a removal after it shows as a change */
  uint64_t generation = live_recent::generation_of(key).load(std::memory_order_acquire);
  const live_recent::Recent &r = live_recent::recent_of(key);
  if (r.key == key && r.generation == generation) return r.serial;
  return live_serial_lookup(x, generation);
}
inline bool live(const void *x) { return x && live_serial(x) != 0; }

/* A pointer held without ownership: get() answers null once the object it
   was set to is freed, even when another object now has that address. */
struct LiveRef {
  void *obj = nullptr;
  uint64_t serial = 0;
  void set(void *x) {
    obj = x;
    serial = x ? live_serial(x) : 0;
    if (!serial) obj = nullptr;
  }
  void *get() const { return obj && live_serial(obj) == serial ? obj : nullptr; }
};

}  // namespace zek

#endif
