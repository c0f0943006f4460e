/* Live objects: a bit per 8 bytes of address space says "live"; the
   serials of the objects asked for one (and every record at an address
   not 8-byte aligned) are kept in an open-addressing table per shard,
   keyed by address.  Each shard's writers hold its lock; readers take no
   lock: they probe under a sequence count and retry, then fall back to
   the lock, when a writer moved it meanwhile.  Nothing here reads through
   a stored pointer.  Readers announce themselves in the shard's reader
   count, so a writer that outgrew a table frees it as soon as nobody can
   be probing it. */
#include "kernel/objects/live_objects.h"
#include "kernel/memory/spinlock.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr size_t SHARDS = 64;
/* few objects are ever asked for their serial (about one a box): a
   shard starts small and grows as asked */
constexpr size_t FIRST_CAPACITY = 32;
constexpr int READ_TRIES = 4;

/* Slot fields are read while a writer may change them: atomic, relaxed;
   the sequence count orders them. */
struct Slot {
  uintptr_t key; /* 0: empty */
  uint64_t serial;
};

/* A table is published whole; one outgrown stays allocated (and linked
   here) while a reader may still be probing it. */
struct Table {
  size_t capacity;
  Table *outgrown;
  Slot *slots; /* just after the table */
};

/* The slots are linear-probed and removal shifts the run back, so a
   look-up never meets a tombstone. */
struct alignas(64) Shard {
  zek::SpinLock lock;
  std::atomic<uint64_t> seq{0}; /* odd while a writer changes the table */
  std::atomic<Table *> table{nullptr};
  std::atomic<long> readers{0}; /* look-ups under way without the lock */
  size_t count = 0;
};

Shard s_shards[SHARDS];
std::atomic<uint64_t> s_next_serial{1};


inline uintptr_t key_at(const Slot &s) {
  return std::atomic_ref<uintptr_t>(const_cast<uintptr_t &>(s.key)).load(std::memory_order_relaxed);
}
inline uint64_t serial_at(const Slot &s) {
  return std::atomic_ref<uint64_t>(const_cast<uint64_t &>(s.serial)).load(std::memory_order_relaxed);
}
inline void slot_set(Slot &s, uintptr_t key, uint64_t serial) {
  std::atomic_ref<uintptr_t>(s.key).store(key, std::memory_order_relaxed);
  std::atomic_ref<uint64_t>(s.serial).store(serial, std::memory_order_relaxed);
}

inline size_t hash_of(uintptr_t p) {
  /* blocks are at least 8-byte aligned: drop the low bits, then mix */
  uint64_t h = (uint64_t)(p >> 3) * 0x9E3779B97F4A7C15ull;
  return (size_t)(h >> 16);
}

inline Shard &shard_of(uintptr_t p) { return s_shards[hash_of(p) & (SHARDS - 1)]; }

inline size_t home(const Table &t, uintptr_t p) { return (hash_of(p) >> 6) & (t.capacity - 1); }

/* Bounded by the capacity: a table changing under a reader cannot hold it. */
inline uint64_t probe(const Table &t, uintptr_t key) {
  const size_t capacity = t.capacity, mask = capacity - 1;
  const Slot *slots = t.slots;
  size_t i = home(t, key);
  for (size_t n = capacity; n; n--, i = (i + 1) & mask) {
    uintptr_t k = key_at(slots[i]);
    if (!k) return 0;
    if (k == key) return serial_at(slots[i]);
  }
  return 0;
}

/* Kept out of line so that the lock-free look-up saves no registers. */
__attribute__((noinline)) uint64_t serial_locked(Shard &s, uintptr_t key) {
  std::lock_guard<zek::SpinLock> g(s.lock);
  Table *t = s.table.load(std::memory_order_relaxed);
  return t ? probe(*t, key) : 0;
}

/* The look-up again, after a writer moved the table under the first try. */
__attribute__((noinline)) uint64_t serial_retried(Shard &s, uintptr_t key) {
  s.readers.fetch_add(1, std::memory_order_seq_cst);
  for (int tries = 1; tries < READ_TRIES; tries++) {
    uint64_t before = s.seq.load(std::memory_order_acquire);
    if (before & 1) continue;
    Table *t = s.table.load(std::memory_order_seq_cst);
    uint64_t serial = t ? probe(*t, key) : 0;
    std::atomic_thread_fence(std::memory_order_acquire);
    if (s.seq.load(std::memory_order_relaxed) == before) {
      s.readers.fetch_sub(1, std::memory_order_release);
      return serial;
    }
  }
  s.readers.fetch_sub(1, std::memory_order_release);
  return serial_locked(s, key);
}

/* Writers hold the shard's lock.  False when the key was there already. */
__attribute__((always_inline)) inline bool place(Shard &s, Table &t, uintptr_t key, uint64_t serial) {
  size_t i = home(t, key);
  while (key_at(t.slots[i]) && key_at(t.slots[i]) != key) i = (i + 1) & (t.capacity - 1);
  bool fresh = !key_at(t.slots[i]);
  if (fresh) s.count++;
  slot_set(t.slots[i], key, serial);
  return fresh;
}

void free_table(Table *t) { free(t); }

bool grow(Shard &s) {
  Table *old = s.table.load(std::memory_order_relaxed);
  size_t cap = old ? old->capacity * 2 : FIRST_CAPACITY;
  Table *fresh = (Table *)calloc(1, sizeof(Table) + cap * sizeof(Slot));
  if (!fresh) return false;
  fresh->capacity = cap;
  fresh->slots = (Slot *)(fresh + 1);
  fresh->outgrown = old;
  s.count = 0;
  for (size_t i = 0; old && i < old->capacity; i++)
    if (key_at(old->slots[i])) place(s, *fresh, key_at(old->slots[i]), serial_at(old->slots[i]));
  /* Both sequentially consistent: a reader that counted itself after this
     load saw no readers loads the fresh table, so the old ones are free. */
  s.table.store(fresh, std::memory_order_seq_cst);
  if (s.readers.load(std::memory_order_seq_cst) == 0) {
    for (Table *t = fresh->outgrown; t;) {
      Table *next = t->outgrown;
      free_table(t);
      t = next;
    }
    fresh->outgrown = nullptr;
  }
  return true;
}

/* Marks the shard as changing for the life of the guard. */
struct WriteGuard {
  Shard &s;
  std::lock_guard<zek::SpinLock> g;
  explicit WriteGuard(Shard &shard) : s(shard), g(shard.lock) {
    s.seq.store(s.seq.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
  }
  ~WriteGuard() { s.seq.store(s.seq.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
};

/* Writers hold the shard's lock. */
void insert_locked(Shard &s, uintptr_t key, uint64_t serial) {
  /* kept at most three quarters full: probe runs stay short */
  Table *t = s.table.load(std::memory_order_relaxed);
  if (!t || (s.count + 1) * 4 > t->capacity * 3) {
    if (!grow(s)) return;
    t = s.table.load(std::memory_order_relaxed);
  }
  place(s, *t, key, serial);
}

void erase_locked(Shard &s, uintptr_t key) {
  Table *t = s.table.load(std::memory_order_relaxed);
  if (!t) return;
  size_t mask = t->capacity - 1, i = home(*t, key);
  while (key_at(t->slots[i]) && key_at(t->slots[i]) != key) i = (i + 1) & mask;
  if (!key_at(t->slots[i])) return;
  /* shift the rest of the run back over the hole */
  size_t hole = i;
  for (size_t j = (i + 1) & mask; key_at(t->slots[j]); j = (j + 1) & mask) {
    size_t h = home(*t, key_at(t->slots[j]));
    bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
    if (movable) {
      slot_set(t->slots[hole], key_at(t->slots[j]), serial_at(t->slots[j]));
      hole = j;
    }
  }
  slot_set(t->slots[hole], 0, 0);
  s.count--;
}

/* The serial in the table, without the lock; 0 when absent. */
uint64_t table_serial(uintptr_t key) {
  Shard &s = shard_of(key);
  /* one try inline; a writer met on the way sends the rest out of line */
  s.readers.fetch_add(1, std::memory_order_seq_cst);
  uint64_t before = s.seq.load(std::memory_order_acquire);
  uint64_t serial = 0;
  bool settled = false;
  if (!(before & 1)) {
    Table *t = s.table.load(std::memory_order_seq_cst);
    serial = t ? probe(*t, key) : 0;
    std::atomic_thread_fence(std::memory_order_acquire);
    settled = s.seq.load(std::memory_order_relaxed) == before;
  }
  s.readers.fetch_sub(1, std::memory_order_release);
  if (!settled) serial = serial_retried(s, key);
  return serial;
}

using zek::live_bits::REGION_WORDS;
using zek::live_bits::word_of;

inline std::atomic<uint64_t> *serial_word(std::atomic<uint64_t> *live_word) { return live_word + REGION_WORDS; }

/* A region's bits are mapped whole and untouched pages cost nothing; two
   first users agree on one. */
[[gnu::noinline]] std::atomic<uint64_t> *make_region(uintptr_t key, uint64_t *bit) {
  std::atomic<uint64_t *> &slot = zek::live_bits::regions[key >> zek::live_bits::REGION_SHIFT];
  const size_t bytes = 2 * REGION_WORDS * sizeof(uint64_t);
  void *m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  uint64_t *expected = nullptr;
  if (!slot.compare_exchange_strong(expected, (uint64_t *)m, std::memory_order_acq_rel, std::memory_order_acquire))
    munmap(m, bytes);
  return word_of(key, bit);
}

/* The object at key has gone (or is made again): its serial goes with it. */
[[gnu::noinline]] void drop_serial(uintptr_t key, std::atomic<uint64_t> *w, uint64_t bit) {
  Shard &s = shard_of(key);
  WriteGuard g(s);
  erase_locked(s, key);
  serial_word(w)->fetch_and(~bit, std::memory_order_seq_cst);
}

}  // namespace

namespace zek {

namespace live_bits {
std::atomic<uint64_t *> regions[REGIONS];
}  // namespace live_bits

void live_add(const void *x) {
  uintptr_t key = (uintptr_t)x;
  if (!key) return;
  if (!live_bits::aligned_key(key)) {
    Shard &s = shard_of(key);
    WriteGuard g(s);
    insert_locked(s, key, s_next_serial.fetch_add(1, std::memory_order_relaxed));
    return;
  }
  uint64_t bit;
  std::atomic<uint64_t> *w = word_of(key, &bit);
  if (!w && !(w = make_region(key, &bit))) return;
  /* a record given a header again is a new object: the old serial goes.
     The mask made here lets the compiler use one bit-test-and-set */
  const uint64_t m = (uint64_t)1 << ((key >> 3) & 63);
  if ((w->fetch_or(m, std::memory_order_seq_cst) & m) != 0)
    if (serial_word(w)->load(std::memory_order_seq_cst) & bit) drop_serial(key, w, bit);
}

void live_remove(const void *x) {
  uintptr_t key = (uintptr_t)x;
  if (!key) return;
  if (!live_bits::aligned_key(key)) {
    Shard &s = shard_of(key);
    WriteGuard g(s);
    erase_locked(s, key);
    return;
  }
  uint64_t bit;
  std::atomic<uint64_t> *w = word_of(key, &bit);
  if (!w) return;
  /* the bit first, then the serial: an asker who gave one meanwhile
     looks at the bit again after (both sequentially consistent) */
  w->fetch_and(~bit, std::memory_order_seq_cst);
  if (serial_word(w)->load(std::memory_order_seq_cst) & bit) drop_serial(key, w, bit);
}

bool live_unaligned(uintptr_t key) { return table_serial(key) != 0; }

uint64_t live_serial_of(const void *x) {
  uintptr_t key = (uintptr_t)x;
  if (!key) return 0;
  if (uint64_t serial = table_serial(key)) return serial;
  if (!live_bits::aligned_key(key)) return 0;
  uint64_t bit;
  std::atomic<uint64_t> *w = word_of(key, &bit);
  if (!w) return 0;
  Shard &s = shard_of(key);
  WriteGuard g(s);
  Table *t = s.table.load(std::memory_order_relaxed);
  if (uint64_t serial = t ? probe(*t, key) : 0) return serial;
  uint64_t serial = s_next_serial.fetch_add(1, std::memory_order_relaxed);
  insert_locked(s, key, serial);
  serial_word(w)->fetch_or(bit, std::memory_order_seq_cst);
  /* freed meanwhile: a remover that did not see the serial bit left it */
  if (!(w->load(std::memory_order_seq_cst) & bit)) {
    erase_locked(s, key);
    serial_word(w)->fetch_and(~bit, std::memory_order_seq_cst);
    return 0;
  }
  return serial;
}

}  // namespace zek

namespace zek {

thread_local constinit MadeWatch *t_made_watch __attribute__((tls_model("initial-exec"))) = nullptr;

MadeWatch::MadeWatch() : outer(t_made_watch), made_list(new std::vector<const void *>()) { t_made_watch = this; }

MadeWatch::~MadeWatch() {
  t_made_watch = outer;
  delete (std::vector<const void *> *)made_list;
}

bool MadeWatch::made(const void *x) const {
  if (!live(x)) return false;
  const auto &v = *(const std::vector<const void *> *)made_list;
  for (const void *p : v)
    if (p == x) return true;
  return false;
}

void made_watch_note(const void *x) {
  for (MadeWatch *w = t_made_watch; w; w = w->outer) ((std::vector<const void *> *)w->made_list)->push_back(x);
}

}  // namespace zek
