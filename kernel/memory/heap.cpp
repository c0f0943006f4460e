/* Small-block heap: two fixed-quantum heaps with one free list per size
   class.  Nothing is returned to the system; a block waiting in one class
   may be split for a slightly smaller one (see REUSE_FROM), and once many
   wait, neighbours are merged (gather_locked).  Built with
   ZEK_HEAP_VISIBLE, the two global heaps hand out system blocks instead,
   so that the sanitizers see a leak or a use after free of each block
   (heaps made with memoryheap_new stay pools).  The quit-task list lives
   here too. */
#include "kernel/memory/heap.h"
#include "kernel/memory/spinlock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "zek/zek_heap.h"
#include "zek/zek_legacy.h"

using namespace zek_heap;

t_memoryheap *s_util_heap_zek_mem;
t_memoryheap *s_util_heap_zek_16mem;
volatile char g_util_heap_init;
volatile char g_zek_memislow;

namespace {
enum {
  GENERAL_BLOCK = 262144, GENERAL_QUANTUM = 8, GENERAL_CLASSES = 2048, GENERAL_SHIFT = 3,
  SIXTEEN_BLOCK = 32768, SIXTEEN_QUANTUM = 16, SIXTEEN_CLASSES = 512, SIXTEEN_SHIFT = 4,
  LOW_WATER = 1024,
  HEADER = 16,
  SYSMEM_FROM = 32752, /* getbytes sizes from here on go to sysmem_newptr */
};

/* A class found empty takes a block of a slightly larger class, once
   many blocks wait on the lists: a document freed while boxes are made
   leaves its sizes there, and the boxes' sizes lie just above them.  The
   rest of the block goes on its own class's list, so every block keeps
   exactly its class's size. */
constexpr long REUSE_FROM = 4096;
constexpr long REUSE_CLASSES = 8;
/* blocks waiting before the first gathering (gather_locked) */
constexpr long GATHER_FROM = 8192;
/* the least growth of the lists between two gatherings */
constexpr long GATHER_STEP_MIN = 1024;

/* one lock for both heaps (g_memheap_critical), held for a few
   instructions */
constinit zek::SpinLock s_memheap_critical;
zek::SpinLock &memheap_critical() { return s_memheap_critical; }

bool debugging() { return g_zek_debug != 0; }

long round_up(long size, long quantum) { return (size + quantum - 1) & ~(quantum - 1); }
bool too_large(const t_memoryheap *h, long rounded) { return (rounded & h->sizemask) != 0; }

/* A fresh chunk: block size plus one quantum, so its start can be aligned;
   each chunk also links to the one made before, so disposal frees all. */
char *new_chunk(t_memoryheap *h, char **raw) {
  char *r = (char *)std::malloc((size_t)(h->blocksize + h->quantum) + sizeof(void *));
  if (raw) *raw = r;
  if (!r) return nullptr;
  *(char **)r = h->chunks;
  h->chunks = r;
  r += sizeof(void *);
  return (char *)(((uintptr_t)r + (uintptr_t)h->quantum - 1) & ~(uintptr_t)(h->quantum - 1));
}

/* The large-block path: a system block with the 'LARG' header, the same one
   sysmem_freeptr releases. */
void *large_newptr(long size) {
  BlockHeader *b = (BlockHeader *)std::malloc((size_t)size + sizeof(BlockHeader));
  if (!b) {
    cpost("sysmem_newptr: unable to allocate block of size %ld!\n", size);
    return nullptr;
  }
  b->size = (uint64_t)size;
  b->kind = MARK_LARG;
  b->valid = MARK_GOOD;
  return b + 1;
}

void poll_locked(t_memoryheap *h) {
  if (!h->spare) h->spare = new_chunk(h, nullptr);
}

void *carve_locked(t_memoryheap *h, long rounded) {
  if (!h->spare) poll_locked(h);
  if (!h->spare && h->current + rounded > h->lowwater) {
    if (debugging()) post("setting g_zek_memislow");
    g_zek_memislow = 1;
  }
  if (h->current + rounded <= h->end) {
    char *p = h->current;
    h->current += rounded;
    return p;
  }
  if (!h->spare) return nullptr;
  /* the rest of the old block is given up */
  char *p = h->spare;
  if (debugging()) post("ate new alloc %lx", (unsigned long)(uintptr_t)p);
  h->spare = nullptr;
  poll_locked(h);
  h->end = p + h->blocksize;
  h->lowwater = h->end - LOW_WATER;
  h->current = p + rounded;
  return p;
}

struct QuitTask {
  method fn;
  void *arg;
  QuitTask *next;
};
QuitTask *s_util_quittask_head;
std::mutex &quittask_mutex() {
  static std::mutex m;
  return m;
}
}  // namespace

extern "C" t_memoryheap *memoryheap_new(long blocksize, long quantum, long classcount, long shift) {
  if (blocksize <= 0 || quantum <= 0 || (quantum & (quantum - 1)) || classcount <= 0) return nullptr;
  t_memoryheap *h = new (std::nothrow) t_memoryheap();
  if (!h) return nullptr;
  h->blocksize = blocksize;
  h->quantum = quantum;
  h->classcount = classcount;
  h->shift = shift;
  h->sizemask = 1 - quantum * classcount;
  h->freelists = (void **)std::calloc((size_t)classcount, sizeof(void *));
  h->current = new_chunk(h, &h->rawfirst);
  if (!h->freelists || !h->current) {
    std::free(h->freelists);
    std::free(h->chunks);
    delete h;
    return nullptr;
  }
  h->end = h->current + blocksize;
  h->lowwater = h->end - LOW_WATER;
  h->gather_at = GATHER_FROM;
  return h;
}

extern "C" void memoryheap_dispose(t_memoryheap *heap) {
  if (!heap) return;
  for (char *c = heap->chunks; c;) {
    char *next = *(char **)c;
    std::free(c);
    c = next;
  }
  std::free(heap->freelists);
  delete heap;
}

extern "C" void memoryheap_poll(t_memoryheap *heap) {
  if (!heap) return;
  std::lock_guard<zek::SpinLock> lock(memheap_critical());
  poll_locked(heap);
}

/* The heap's own steps, inlined into getbytes and freebytes too: every
   pointer block of the system passes here.  The lock is held for a few
   instructions and nothing runs under it, so no lockout is set: one set
   and restored around it could be seen by nobody. */
static void *split_locked(t_memoryheap *h, long cls) {
  if (h->quantum != (1L << h->shift)) return nullptr;
  long last = cls + REUSE_CLASSES < h->classcount ? cls + REUSE_CLASSES : h->classcount - 1;
  for (long c = cls + 1; c <= last; c++) {
    void *p = h->freelists[c];
    if (!p) continue;
    h->freelists[c] = *(void **)p;
    void *rest = (char *)p + (cls << h->shift);
    void **rest_head = &h->freelists[c - cls];
    *(void **)rest = *rest_head;
    *rest_head = rest;
    return p;
  }
  return nullptr;
}

/* A block (or the rest of a run) of len bytes onto the class lists, in
   pieces no larger than the largest class. */
static void put_rest_locked(t_memoryheap *h, char *p, long len) {
  long most = (h->classcount - 1) * h->quantum;
  while (len >= h->quantum) {
    long piece = len < most ? len : most;
    void **head = &h->freelists[piece / h->quantum];
    *(void **)p = *head;
    *head = p;
    h->onlists++;
    p += piece;
    len -= piece;
  }
}

/* The current region cannot give `rounded`: its rest goes on the lists and
   the next run long enough becomes the region; with none left, the parked
   chunk region comes back and false is answered. */
static bool next_run_locked(t_memoryheap *h, long rounded) {
  if (h->end > h->current) put_rest_locked(h, h->current, h->end - h->current);
  h->current = h->end;
  while (h->runs) {
    char *r = (char *)h->runs;
    long len = ((long *)r)[1];
    h->runs = *(void **)r;
    h->runbytes -= len;
    if (len >= rounded) {
      h->current = r;
      h->end = r + len;
      h->lowwater = h->end;
      return true;
    }
    put_rest_locked(h, r, len);
  }
  h->current = h->parked_current;
  h->end = h->parked_end;
  h->lowwater = h->parked_lowwater;
  h->in_run = false;
  return false;
}

/* Runs shorter than this stay on the class lists. */
constexpr long RUN_MIN = 512;

/* Gathering: the blocks waiting on every list are marked in a bitmap of
   their chunks, neighbours merge, and each merged run goes back as one
   block (or a run to carve from, if long).  A freed document lies in
   long stretches of small blocks that no later size matches one by one;
   merged, they serve the boxes made after it instead of fresh pages.
   Every block handed out still has exactly its class's size. */
static bool gather_locked(t_memoryheap *h) {
  long q = h->quantum;
  long bits = h->blocksize / q;
  long words = (bits + 63) / 64;
  long nchunks = 0;
  for (char *c = h->chunks; c; c = *(char **)c) nchunks++;
  char **starts = (char **)std::malloc((size_t)nchunks * sizeof(char *));
  uint64_t *map = (uint64_t *)std::calloc((size_t)(nchunks * words), sizeof(uint64_t));
  if (!starts || !map) {
    std::free(starts);
    std::free(map);
    h->gather_at = 2 * h->onlists;
    return false;
  }
  long n = 0;
  for (char *c = h->chunks; c; c = *(char **)c)
    starts[n++] = (char *)(((uintptr_t)(c + sizeof(void *)) + (uintptr_t)q - 1) & ~(uintptr_t)(q - 1));
  std::sort(starts, starts + n);
  /* the run being carved joins in: its rest may border freed blocks */
  if (h->in_run) {
    if (h->end > h->current) put_rest_locked(h, h->current, h->end - h->current);
  } else {
    h->parked_current = h->current;
    h->parked_end = h->end;
    h->parked_lowwater = h->lowwater;
    h->in_run = true;
  }
  h->current = h->end;
  /* a block of no chunk (handed in from outside) stays on its list */
  h->onlists = 0;
  long reach = bits * q; /* bytes of one chunk's blocks */
  long at = -1;         /* neighbouring frees share a chunk: try the last one first */
  for (long cls = 1; cls < h->classcount; cls++) {
    void *keep = nullptr;
    for (void *p = h->freelists[cls]; p;) {
      void *next = *(void **)p;
      if (at < 0 || (char *)p < starts[at] || (char *)p - starts[at] >= reach)
        at = (std::upper_bound(starts, starts + n, (char *)p) - starts) - 1;
      long off = at >= 0 ? ((char *)p - starts[at]) >> h->shift : -1;
      if (off < 0 || off + cls > bits) {
        *(void **)p = keep;
        keep = p;
        h->onlists++;
      } else {
        /* bits off .. off + cls - 1: first word, whole words, last word */
        uint64_t *m = map + at * words;
        long e = off + cls - 1, wb = off >> 6, we = e >> 6;
        uint64_t head = ~0ull << (off & 63), tail = ~0ull >> (63 - (e & 63));
        if (wb == we) {
          m[wb] |= head & tail;
        } else {
          m[wb] |= head;
          for (long w = wb + 1; w < we; w++) m[w] = ~0ull;
          m[we] |= tail;
        }
      }
      p = next;
    }
    h->freelists[cls] = keep;
  }
  for (long ci = 0; ci < n; ci++) {
    const uint64_t *m = map + ci * words;
    long b = 0;
    while (b < bits) {
      uint64_t w = m[b >> 6] >> (b & 63);
      if (!w) { b = (b | 63) + 1; continue; }
      b += __builtin_ctzll(w);
      long from = b;
      /* the run ends at the first clear bit */
      while (b < bits) {
        uint64_t z = ~m[b >> 6] >> (b & 63);
        if (z) {
          b += __builtin_ctzll(z);
          break;
        }
        b = (b | 63) + 1;
      }
      if (b > bits) b = bits;
      char *p = starts[ci] + from * q;
      long len = (b - from) * q;
      if (len >= RUN_MIN) {
        *(void **)p = h->runs;
        ((long *)p)[1] = len;
        h->runs = p;
        h->runbytes += len;
      } else {
        put_rest_locked(h, p, len);
      }
    }
  }
  std::free(map);
  std::free(starts);
  /* The next one waits until the lists have grown by a quarter of what
     stays on them and of the bitmap's words: each gathering then walks at
     most five blocks and four words per block freed since the last, so
     gathering stays linear in what is freed however large the heap.  A
     document is freed a box at a time while the boxes are made; what it
     leaves merges only once its neighbours are gone too, so gathering
     again soon after pays. */
  long step = std::max({h->onlists / 4, n * words / 4, GATHER_STEP_MIN});
  long next = h->onlists + step;
  h->gather_at = next > GATHER_FROM ? next : GATHER_FROM;
  return true;
}

/* Past the lists and the current region: the next run, a gathering once
   enough blocks wait, else a fresh chunk's bytes. */
[[gnu::noinline]] static void *take_slow_locked(t_memoryheap *h, long rounded) {
  bool gathered = false;
  for (;;) {
    if (h->in_run) {
      if (h->current + rounded <= h->end) {
        void *p = h->current;
        h->current += rounded;
        return p;
      }
      if (next_run_locked(h, rounded)) continue;
    }
    if (!gathered && h->onlists >= h->gather_at && h->quantum == (1L << h->shift)) {
      gathered = true;
      if (gather_locked(h)) {
        void **head = &h->freelists[rounded >> h->shift];
        if (void *p = *head) {
          *head = *(void **)p;
          h->onlists--;
          return p;
        }
        continue;
      }
    }
    return carve_locked(h, rounded);
  }
}

static inline void *take_class(t_memoryheap *h, long rounded) {
  std::lock_guard<zek::SpinLock> lock(memheap_critical());
  long cls = rounded >> h->shift;
  void **head = &h->freelists[cls];
  if (void *p = *head) {
    *head = *(void **)p;
    h->onlists--;
    return p;
  }
  if (h->onlists >= REUSE_FROM)
    if (void *p = split_locked(h, cls)) return p;
  /* most blocks are carved: the current block's next bytes, while a spare
     block is ready (else carve_locked asks for one and watches the low
     water) */
  if (h->spare && h->current + rounded <= h->end) {
    void *p = h->current;
    h->current += rounded;
    return p;
  }
  return take_slow_locked(h, rounded);
}

/* A visible heap's block: the class's whole size (what the pool would
   give) from the system allocator, so the sanitizers bound, track and
   quarantine it as any other. */
static void *visible_take(const t_memoryheap *h, long rounded) {
  void *p = nullptr;
  if (posix_memalign(&p, 16, (size_t)rounded) != 0) p = nullptr;
  if (!p && h == s_util_heap_zek_mem) g_zek_memislow = 1;
  return p;
}

/* A block of a size class, from the pool or, when visible, the system
   (given back by give_block). */
static inline void *take_block(t_memoryheap *h, long rounded) {
  return h->visible ? visible_take(h, rounded) : take_class(h, rounded);
}

static inline void *heap_take(t_memoryheap *h, long size) {
  if (!h || size <= 0) return nullptr;
  long rounded = round_up(size, h->quantum);
  h->handed.fetch_add(rounded, std::memory_order_relaxed);
  if (too_large(h, rounded)) return large_newptr(size);
  return take_block(h, rounded);
}

static inline void give_class(t_memoryheap *h, void *block, long rounded) {
  std::lock_guard<zek::SpinLock> lock(memheap_critical());
  void **head = &h->freelists[rounded >> h->shift];
  *(void **)block = *head;
  *head = block;
  h->onlists++;
}

static inline void give_block(t_memoryheap *h, void *block, long rounded) {
  if (h->visible) std::free(block);
  else give_class(h, block, rounded);
}

static inline void heap_give(t_memoryheap *h, void *block, long size) {
  if (!h || !block || size <= 0) return;
  long rounded = round_up(size, h->quantum);
  h->freed.fetch_add(rounded, std::memory_order_relaxed);
  if (too_large(h, rounded)) {
    sysmem_freeptr(block);
    return;
  }
  give_block(h, block, rounded);
}

extern "C" void *memoryheap_getbytes(t_memoryheap *h, long size) { return heap_take(h, size); }

extern "C" void memoryheap_freebytes(t_memoryheap *h, void *block, long size) { heap_give(h, block, size); }

extern "C" long memoryheap_total(t_memoryheap *h) {
  if (!h) return 0;
  std::lock_guard<zek::SpinLock> lock(memheap_critical());
  long total = 0;
  for (long c = 0; c < h->classcount; c++)
    for (void *p = h->freelists[c]; p; p = *(void **)p) total += c * h->quantum;
  total += h->runbytes;
  if (h->in_run) total += h->end - h->current;
  return total;
}

extern "C" long freelist_total(void) {
  return memoryheap_total(s_util_heap_zek_mem) + memoryheap_total(s_util_heap_zek_16mem);
}

extern "C" void *getbytes(short size) {
  if (size <= 0) {
    if (size < 0) error("getbytes: trying to alloc negative number of bytes");
    return nullptr;
  }
  if (size >= SYSMEM_FROM) return sysmem_newptr(size);
  t_memoryheap *h = s_util_heap_zek_mem;
  if (!h) return large_newptr(size);
  long rounded = round_up(size + HEADER, h->quantum);
  h->handed.fetch_add(rounded, std::memory_order_relaxed);
  if (too_large(h, rounded)) return large_newptr(size);
  BlockHeader *b = (BlockHeader *)take_block(h, rounded);
  if (!b) return nullptr;
  b->size = (uint64_t)size;
  b->kind = MARK_SMAL;
  b->valid = MARK_GOOD;
  return b + 1;
}

extern "C" void freebytes(void *block, short size) {
  (void)size; /* the header decides */
  if (!block) return;
  BlockHeader *b = header_of(block);
  if (b->kind == MARK_SMAL) {
    /* a released block's size word holds the free-list link, so the mark
       is checked first: a second release is always reported */
    if (b->valid != MARK_GOOD) {
      cpost("freebytes: trying to free bad ptr %p\n", block);
      return;
    }
    if (b->size == 0) return;
    b->valid = 0;
    t_memoryheap *h = s_util_heap_zek_mem;
    if (!h) return;
    long rounded = round_up((long)b->size + HEADER, h->quantum);
    h->freed.fetch_add(rounded, std::memory_order_relaxed);
    give_block(h, b, rounded);
    return;
  }
  if (b->size == 0) return;
  if (b->kind == MARK_LARG) {
    sysmem_freeptr(block);
    return;
  }
  cpost("freebytes: trying to free bad ptr %p\n", block);
}

extern "C" void *getbytes16(short size) {
  if (size <= 0) return nullptr;
  if (!s_util_heap_zek_16mem) return large_newptr(size);
  return memoryheap_getbytes(s_util_heap_zek_16mem, size);
}

extern "C" void freebytes16(void *block, short size) {
  if (!block || size <= 0) return;
  if (!s_util_heap_zek_16mem) {
    sysmem_freeptr(block);
    return;
  }
  memoryheap_freebytes(s_util_heap_zek_16mem, block, size);
}

extern "C" void utils_init(void) {
  if (g_util_heap_init) return;
  s_util_heap_zek_mem = memoryheap_new(GENERAL_BLOCK, GENERAL_QUANTUM, GENERAL_CLASSES, GENERAL_SHIFT);
  s_util_heap_zek_16mem = memoryheap_new(SIXTEEN_BLOCK, SIXTEEN_QUANTUM, SIXTEEN_CLASSES, SIXTEEN_SHIFT);
  if (s_util_heap_zek_mem && s_util_heap_zek_16mem) {
    s_util_heap_zek_mem->visible = s_util_heap_zek_16mem->visible = zek_heap_visible();
    g_util_heap_init = 1;
  }
}

extern "C" int zek_heap_visible(void) {
#ifdef ZEK_HEAP_VISIBLE
  return 1;
#else
  return 0;
#endif
}

extern "C" void utils_free(void) {
  g_util_heap_init = 0;
  memoryheap_dispose(s_util_heap_zek_mem);
  memoryheap_dispose(s_util_heap_zek_16mem);
  s_util_heap_zek_mem = s_util_heap_zek_16mem = nullptr;
}

extern "C" void utils_poll(void) {
  memoryheap_poll(s_util_heap_zek_mem);
  memoryheap_poll(s_util_heap_zek_16mem);
}

extern "C" void utils_report(void) {
  t_memoryheap *g = s_util_heap_zek_mem, *s = s_util_heap_zek_16mem;
  post("s_util_heap_zek_mem: gb %ld, fb %ld", g ? g->handed.load() : 0L, g ? g->freed.load() : 0L);
  post("s_util_heap_zek_16mem: gb %ld, fb %ld", s ? s->handed.load() : 0L, s ? s->freed.load() : 0L);
}

extern "C" void utils_resetcount(void) {
  for (t_memoryheap *h : {s_util_heap_zek_mem, s_util_heap_zek_16mem}) {
    if (!h) continue;
    h->handed = 0;
    h->freed = 0;
  }
}

extern "C" void quittask_install(method fn, void *arg) {
  QuitTask *t = new (std::nothrow) QuitTask{fn, arg, nullptr};
  if (!t) return;
  std::lock_guard<std::mutex> lock(quittask_mutex());
  t->next = s_util_quittask_head;
  s_util_quittask_head = t;
}

static void quittask_unlink(method fn, void *arg, bool match_arg) {
  QuitTask *found = nullptr;
  {
    std::lock_guard<std::mutex> lock(quittask_mutex());
    for (QuitTask **pp = &s_util_quittask_head; *pp; pp = &(*pp)->next) {
      if ((*pp)->fn == fn && (!match_arg || (*pp)->arg == arg)) {
        found = *pp;
        *pp = found->next;
        break;
      }
    }
  }
  delete found;
}

extern "C" void quittask_remove(method fn) { quittask_unlink(fn, nullptr, false); }
extern "C" void quittask_remove2(method fn, void *arg) { quittask_unlink(fn, arg, true); }

extern "C" void quittask_exec(void) {
  for (;;) {
    QuitTask *t;
    {
      std::lock_guard<std::mutex> lock(quittask_mutex());
      t = s_util_quittask_head;
      if (!t) return;
      s_util_quittask_head = t->next;
    }
    if (t->fn) t->fn(t->arg);
    delete t;
  }
}
