/* Live objects: an open-addressing set per shard, keyed by address, each
   shard under its own mutex so that threads looking up different objects
   rarely meet.  Nothing here reads through a stored pointer. */
#include "kernel/live_objects.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace {

constexpr size_t SHARDS = 64;
constexpr size_t FIRST_CAPACITY = 64;

struct Slot {
  uintptr_t key; /* 0: empty */
  uint64_t serial;
};

/* Guarded by its mutex; the slots are linear-probed and removal shifts
   the run back, so a look-up never meets a tombstone. */
struct alignas(64) Shard {
  std::mutex lock;
  Slot *slots = nullptr;
  size_t capacity = 0;
  size_t count = 0;
};

Shard s_shards[SHARDS];
std::atomic<uint64_t> s_next_serial{1};

inline size_t hash_of(uintptr_t p) {
  /* blocks are at least 8-byte aligned: drop the low bits, then mix */
  uint64_t h = (uint64_t)(p >> 3) * 0x9E3779B97F4A7C15ull;
  return (size_t)(h >> 16);
}

inline Shard &shard_of(uintptr_t p) { return s_shards[hash_of(p) & (SHARDS - 1)]; }

inline size_t home(const Shard &s, uintptr_t p) { return (hash_of(p) >> 6) & (s.capacity - 1); }

void place(Shard &s, uintptr_t key, uint64_t serial) {
  size_t i = home(s, key);
  while (s.slots[i].key && s.slots[i].key != key) i = (i + 1) & (s.capacity - 1);
  if (!s.slots[i].key) s.count++;
  s.slots[i] = {key, serial};
}

bool grow(Shard &s) {
  size_t cap = s.capacity ? s.capacity * 2 : FIRST_CAPACITY;
  Slot *fresh = (Slot *)calloc(cap, sizeof(Slot));
  if (!fresh) return false;
  Slot *old = s.slots;
  size_t oldcap = s.capacity;
  s.slots = fresh;
  s.capacity = cap;
  s.count = 0;
  for (size_t i = 0; i < oldcap; i++)
    if (old[i].key) place(s, old[i].key, old[i].serial);
  free(old);
  return true;
}

}  // namespace

namespace zek {

void live_add(const void *x) {
  if (!x) return;
  uintptr_t key = (uintptr_t)x;
  uint64_t serial = s_next_serial.fetch_add(1, std::memory_order_relaxed);
  Shard &s = shard_of(key);
  std::lock_guard<std::mutex> g(s.lock);
  /* kept at most half full so probe runs stay short */
  if ((s.count + 1) * 2 > s.capacity && !grow(s)) return;
  place(s, key, serial);
}

void live_remove(const void *x) {
  if (!x) return;
  uintptr_t key = (uintptr_t)x;
  Shard &s = shard_of(key);
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.capacity) return;
  size_t mask = s.capacity - 1, i = home(s, key);
  while (s.slots[i].key && s.slots[i].key != key) i = (i + 1) & mask;
  if (!s.slots[i].key) return;
  /* shift the rest of the run back over the hole */
  size_t hole = i;
  for (size_t j = (i + 1) & mask; s.slots[j].key; j = (j + 1) & mask) {
    size_t h = home(s, s.slots[j].key);
    bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
    if (movable) {
      s.slots[hole] = s.slots[j];
      hole = j;
    }
  }
  s.slots[hole] = {0, 0};
  s.count--;
}

uint64_t live_serial(const void *x) {
  if (!x) return 0;
  uintptr_t key = (uintptr_t)x;
  Shard &s = shard_of(key);
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.capacity) return 0;
  size_t mask = s.capacity - 1;
  for (size_t i = home(s, key); s.slots[i].key; i = (i + 1) & mask)
    if (s.slots[i].key == key) return s.slots[i].serial;
  return 0;
}

}  // namespace zek
