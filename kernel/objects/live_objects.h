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

/* Liveness is one bit per 8 bytes of address space, in regions of a
   gigabyte made on first use: a test is a load and a bit, with no table
   to probe and nothing to keep per thread.  An address not 8-byte aligned
   is looked up in the serial table instead (records given a header by
   hand may lie anywhere). */
namespace live_bits {
constexpr unsigned ADDRESS_BITS = 48;
constexpr unsigned REGION_SHIFT = 30;
constexpr size_t REGIONS = (size_t)1 << (ADDRESS_BITS - REGION_SHIFT);
/* a region: its live bits, then as many bits for "has a serial" */
constexpr size_t REGION_WORDS = ((size_t)1 << REGION_SHIFT) / 8 / 64;
extern std::atomic<uint64_t *> regions[REGIONS];
inline bool aligned_key(uintptr_t key) { return (key & 7) == 0 && (key >> ADDRESS_BITS) == 0; }
/* The word and bit of an aligned key, or null when its region is unmade. */
inline std::atomic<uint64_t> *word_of(uintptr_t key, uint64_t *bit) {
  uint64_t *r = regions[key >> REGION_SHIFT].load(std::memory_order_acquire);
  if (!r) return nullptr;
  size_t index = (key & (((uintptr_t)1 << REGION_SHIFT) - 1)) >> 3;
  *bit = (uint64_t)1 << (index & 63);
  return reinterpret_cast<std::atomic<uint64_t> *>(r + (index >> 6));
}
}  // namespace live_bits

/* For keys that are not aligned: present in the serial table. */
bool live_unaligned(uintptr_t key);

/* live_add for a fresh block from the allocator: a set bit in a made
   region is all it takes, inline; anything else (an unaligned key, a
   region still to make, an address that was live already and may hold a
   serial) goes the whole way. */
inline void live_add_fresh(const void *x) {
  uintptr_t key = (uintptr_t)x;
  uint64_t bit;
  std::atomic<uint64_t> *w = live_bits::aligned_key(key) && key ? live_bits::word_of(key, &bit) : nullptr;
  if (w) {
    const uint64_t m = (uint64_t)1 << ((key >> 3) & 63);
    if ((w->fetch_or(m, std::memory_order_seq_cst) & m) == 0) return;
  }
  live_add(x);
}

inline bool live(const void *x) {
  uintptr_t key = (uintptr_t)x;
  if (!key) return false;
  if (!live_bits::aligned_key(key)) return live_unaligned(key);
  uint64_t bit;
  std::atomic<uint64_t> *w = live_bits::word_of(key, &bit);
  return w && (w->load(std::memory_order_acquire) & bit);
}

/* The serial of a live object, given on first request (most objects are
   never asked), or 0 when x is not a live object.  Any thread. */
uint64_t live_serial_of(const void *x);
inline uint64_t live_serial(const void *x) { return live(x) ? live_serial_of(x) : 0; }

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

/* The objects the allocator makes on this thread while a watch stands:
   serials are given when first asked, so they do not tell which objects
   a call made.  Watches nest. */
struct MadeWatch {
  MadeWatch();
  ~MadeWatch();
  MadeWatch(const MadeWatch &) = delete;
  MadeWatch &operator=(const MadeWatch &) = delete;
  /* whether x is live and was made while this watch stood */
  bool made(const void *x) const;
  MadeWatch *outer;
  void *made_list; /* private */
};
extern thread_local constinit MadeWatch *t_made_watch __attribute__((tls_model("initial-exec")));
/* For the allocator. */
void made_watch_note(const void *x);

}  // namespace zek

#endif
