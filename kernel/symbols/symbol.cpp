/* Symbol table: interns every name once; symbols are never freed, so
   pointers compare as names.  gensym may be called from any thread.  A
   name already interned is found without the lock: records are published
   at the head of their whole-name chain (and of their bucket, where
   buckets are kept), complete, with release stores, and only that chain's
   link ever changes after.
   Insertion (and every lookup that may insert) holds the symbol mutex. */
#include "zek/zek.h"
#include "kernel/symbols/symbol_hash.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t STATIC_SLOTS = 1973;   /* prime */
constexpr uint32_t BUCKETS_ALLOCATED = 32768;
constexpr uint32_t BUCKETS_USED = 32749;  /* prime */
constexpr long RECORDS_PER_BLOCK = 160;
constexpr long NAME_BLOCK = 32768;
constexpr long NAME_MAX_CHARS = NAME_BLOCK - 1;
constexpr long CONTEXT_SIZE = 32768;
constexpr long UNIQUE_POOL_LEND = 10001;

/* A dynamic record: the published two fields, then the private chains
   and a hash of the whole name, which keys the look-up's chain and is
   compared before the bytes. */
struct DynSymbol {
  /* initialised as constants, so that the static records lie in zero pages
     until used instead of being cleared one by one at load */
  t_symbol sym{};
  DynSymbol *next = nullptr;
  /* link in the whole-name index, rewritten when that index grows */
  std::atomic<DynSymbol *> wnext{nullptr};
  uint32_t whole = 0;
};

/* The index by whole-name hash: every dynamic record is here.  (A bucket
   of the first 8 characters' hash would hold every name that shares them:
   a thousand generated "parameter_" names, a fuzzer's mutated long words.)
   The buckets are not kept beside it: their chains are only counted, by
   the statistics, which work them out from the names; they are made only
   when no index could be.  The index doubles as records come, keeping
   chains at four records or fewer; it starts with room for start-up's two
   thousand names and a large document's ids, in a few pages (each page
   of a table touched at random is a page of the program's memory); a
   grown table relinks the records, so a reader without the lock may be
   led into another chain and miss: it then looks again under the lock,
   where the index is whole.  A table it may still be reading is never
   freed. */
struct WholeIndex {
  WholeIndex *outgrown; /* kept, and reachable for the leak checker */
  uint32_t mask;
  std::atomic<DynSymbol *> heads[1];
};
constexpr uint32_t WHOLE_INDEX_FIRST = 2048;
constexpr long WHOLE_INDEX_CHAIN = 4; /* records per head before it grows */

constexpr const char *k_static_names[] = {
#include "kernel/symbols/static_symbols.inc"
};
constexpr long STATIC_COUNT = sizeof(k_static_names) / sizeof(k_static_names[0]);
static_assert(STATIC_COUNT == 533, "the static table holds 533 records");

/* The static table, laid out when the program is built: each slot holds
   the index of its record (by the name's hash, the next free slot on a
   collision, in the names' order), or -1. */
constexpr std::array<int16_t, STATIC_SLOTS> k_static_slots = [] {
  std::array<int16_t, STATIC_SLOTS> t{};
  for (int16_t &v : t) v = -1;
  for (long i = 0; i < STATIC_COUNT; i++) {
    uint32_t slot = zek::symbol_hash8(k_static_names[i]) % STATIC_SLOTS;
    while (t[slot] >= 0) slot = slot + 1 == STATIC_SLOTS ? 0 : slot + 1;
    t[slot] = (int16_t)i;
  }
  return t;
}();

t_symbol g_statics[STATIC_COUNT];
bool g_statics_named;        /* the records hold their names: set once at start-up */
std::atomic<DynSymbol *> *g_buckets; /* null while the index holds every record */
std::atomic<WholeIndex *> g_index;
long g_index_records;
DynSymbol *g_record_block;   /* current record block and how much of it is used */
long g_records_used;
char *g_name_block;          /* current name block and its free bytes */
long g_name_free;
t_symbol *g_midiports[6];

/* All of the above after start-up, and the context buffer, are guarded by
   the symbol mutex (made on first use). */
t_systhread_mutex g_symtab_critical;
char g_context[CONTEXT_SIZE] = "000";
std::atomic<bool> g_context_inuse{false};
char g_cut[NAME_MAX_CHARS + 1]; /* a long text cut to the stored length */
std::once_flag g_symtab_once;
std::atomic<bool> g_symtab_ready{false};

std::mutex g_unique_mutex;   /* guards the unique pool */
t_linklist *g_unique_pool; /* released unique names, oldest first */
std::atomic<long> g_unique_counter;

void debug_out(const char *text) { std::fprintf(stderr, "%s\n", text); }

/* rawhash, inlined into the look-ups */
inline uint32_t hash8(const char *text) { return zek::symbol_hash8(text); }

/* The hash reads at most 8 characters, so chains share prefixes: the
   first byte is compared before the call. */
inline bool same_name(const char *a, const char *b) { return a[0] == b[0] && std::strcmp(a, b) == 0; }

t_symbol *static_lookup(const char *text, uint32_t h) {
  uint32_t slot = h % STATIC_SLOTS;
  for (int16_t i; (i = k_static_slots[slot]) >= 0; slot = slot + 1 == STATIC_SLOTS ? 0 : slot + 1)
    if (same_name(k_static_names[i], text)) return &g_statics[i];
  return nullptr;
}

void hashstatics() {
  for (long i = 0; i < STATIC_COUNT; i++) {
    g_statics[i].s_name = const_cast<char *>(k_static_names[i]);
    g_statics[i].s_thing = nullptr;
  }
  g_statics_named = true;
  symbols_init(); /* finds its names in the table */
  for (int i = 0; i < 6; i++) g_midiports[i] = &g_statics[STATIC_COUNT - 7 + i];
}

WholeIndex *index_new(uint32_t heads) {
  auto *ix = (WholeIndex *)std::calloc(1, sizeof(WholeIndex) + (heads - 1) * sizeof(std::atomic<DynSymbol *>));
  if (ix) ix->mask = heads - 1;
  return ix;
}

void symtab_setup() {
  g_name_block = (char *)sysmem_newptr(NAME_BLOCK);
  if (!g_name_block) {
    debug_out("no space for symtab");
    return;
  }
  g_name_free = NAME_BLOCK;
  g_record_block = (DynSymbol *)sysmem_newptr(RECORDS_PER_BLOCK * sizeof(DynSymbol));
  if (!g_record_block) {
    debug_out("no space for symtab 2");
    return;
  }
  g_records_used = 0;
  static_assert(sizeof(std::atomic<DynSymbol *>) == sizeof(DynSymbol *), "buckets are plain words");
  g_index.store(index_new(WHOLE_INDEX_FIRST), std::memory_order_release);
  if (!g_index.load(std::memory_order_relaxed)) {
    /* never freed; fresh zero pages from the system, so nothing clears them */
    g_buckets = (std::atomic<DynSymbol *> *)std::calloc(BUCKETS_ALLOCATED, sizeof(DynSymbol *));
    if (!g_buckets) {
      debug_out("no space for symtab 3");
      return;
    }
  }
  hashstatics();
  g_symtab_ready.store(g_statics_named, std::memory_order_release);
}

void ensure_symtab() {
  if (!g_symtab_ready.load(std::memory_order_acquire)) std::call_once(g_symtab_once, symtab_setup);
}

/* Each thread's last symbols by hash: class set-up and document reading
   ask for the same few names again and again (types, attribute names,
   keys).  A slot holds a symbol, which is never freed, so a hit needs only
   the compare. */
constexpr uint32_t RECENT_SYMBOLS = 256; /* indexed by 8 bits of the hash */
thread_local t_symbol *t_recent_symbols[RECENT_SYMBOLS] __attribute__((tls_model("initial-exec")));

/* The whole-name hash and the length, in one pass: a name missed by the
   look-up is found again under the lock and stored with both. */
struct Whole {
  uint32_t hash;
  size_t len;
};

constexpr uint32_t WHOLE_SEED = 2166136261u;
constexpr uint32_t whole_step(uint32_t h, unsigned char c) { return (h ^ c) * 16777619u; }
/* the literals' hashes, worked out when the program is built, are these */
static_assert(zek::symbol_whole_hash("ab") == whole_step(whole_step(WHOLE_SEED, 'a'), 'b'), "one whole-name hash");

inline Whole whole_of(const char *text) {
  uint32_t h = WHOLE_SEED;
  const unsigned char *c = (const unsigned char *)text;
  for (; *c; c++) h = whole_step(h, *c);
  return {h, (size_t)((const char *)c - text)};
}

inline uint32_t whole_hash(const char *text) { return whole_of(text).hash; }

t_symbol *bucket_find_whole(const char *text, uint32_t bucket, uint32_t whole) {
  if (WholeIndex *ix = g_index.load(std::memory_order_acquire)) {
    for (DynSymbol *d = ix->heads[whole & ix->mask].load(std::memory_order_acquire); d;
         d = d->wnext.load(std::memory_order_acquire))
      if (d->whole == whole && same_name(d->sym.s_name, text)) return &d->sym;
    return nullptr;
  }
  /* no room was found for the index: the bucket holds every record too */
  for (DynSymbol *d = g_buckets[bucket].load(std::memory_order_acquire); d; d = d->next)
    if (d->whole == whole && same_name(d->sym.s_name, text)) return &d->sym;
  return nullptr;
}

t_symbol *bucket_find(const char *text, uint32_t bucket) {
  if (g_buckets && !g_buckets[bucket].load(std::memory_order_acquire)) return nullptr;
  return bucket_find_whole(text, bucket, whole_hash(text));
}

t_symbol *lookupsym_hashed(const char *text, uint32_t h, uint32_t *bucket) {
  if (t_symbol *s = static_lookup(text, h)) return s;
  *bucket = h % BUCKETS_USED;
  return bucket_find(text, *bucket);
}

t_symbol *lookupsym(const char *text, uint32_t *bucket) { return lookupsym_hashed(text, hash8(text), bucket); }

void putsym(DynSymbol *d, uint32_t bucket) {
  d->next = nullptr;
  if (!g_buckets) return;
  d->next = g_buckets[bucket].load(std::memory_order_relaxed);
  g_buckets[bucket].store(d, std::memory_order_release);
}

/* Under the symbol mutex.  A table that cannot grow keeps its size: its
   chains only get longer. */
void index_grow(WholeIndex *ix) {
  WholeIndex *grown = index_new((ix->mask + 1) * 2);
  if (!grown) return;
  grown->outgrown = ix;
  for (uint32_t i = 0; i <= ix->mask; i++) {
    DynSymbol *d = ix->heads[i].load(std::memory_order_relaxed);
    while (d) {
      DynSymbol *after = d->wnext.load(std::memory_order_relaxed);
      auto &head = grown->heads[d->whole & grown->mask];
      d->wnext.store(head.load(std::memory_order_relaxed), std::memory_order_release);
      head.store(d, std::memory_order_relaxed);
      d = after;
    }
  }
  g_index.store(grown, std::memory_order_release);
}

/* Links a record, already in its bucket, into the whole-name index. */
void index_put(DynSymbol *d) {
  WholeIndex *ix = g_index.load(std::memory_order_relaxed);
  if (!ix) return;
  if (++g_index_records > WHOLE_INDEX_CHAIN * (long)(ix->mask + 1)) {
    index_grow(ix);
    ix = g_index.load(std::memory_order_relaxed);
  }
  auto &head = ix->heads[d->whole & ix->mask];
  d->wnext.store(head.load(std::memory_order_relaxed), std::memory_order_relaxed);
  head.store(d, std::memory_order_release);
}

/* A record is linked only once its name is stored, so a failed allocation
   leaves the table as it was. */
t_symbol *newsym_len(const char *text, size_t len, uint32_t bucket, uint32_t whole);

t_symbol *newsym(const char *text, uint32_t bucket) {
  size_t len = std::strlen(text);
  if (len > (size_t)NAME_MAX_CHARS) len = (size_t)NAME_MAX_CHARS;
  /* the hash of the stored name, which a cut shortens */
  uint32_t whole = WHOLE_SEED;
  for (size_t i = 0; i < len; i++) whole = whole_step(whole, (unsigned char)text[i]);
  return newsym_len(text, len, bucket, whole);
}

/* len is the stored length, at most NAME_MAX_CHARS; whole the hash of
   those len bytes. */
t_symbol *newsym_len(const char *text, size_t len, uint32_t bucket, uint32_t whole) {
  if (g_records_used == RECORDS_PER_BLOCK || !g_record_block) {
    auto *block = (DynSymbol *)sysmem_newptr(RECORDS_PER_BLOCK * sizeof(DynSymbol));
    if (!block) {
      debug_out("no space for new symbol");
      return nullptr;
    }
    g_record_block = block;
    g_records_used = 0;
  }
  if ((long)len + 1 > g_name_free || !g_name_block) {
    char *block = (char *)sysmem_newptr(NAME_BLOCK);
    if (!block) {
      debug_out("no space for new string");
      return nullptr;
    }
    g_name_block = block;
    g_name_free = NAME_BLOCK;
  }
  char *name = g_name_block + (NAME_BLOCK - g_name_free);
  std::memcpy(name, text, len);
  name[len] = 0;
  g_name_free -= (long)len + 1;
  DynSymbol *d = &g_record_block[g_records_used++];
  d->sym.s_name = name;
  d->sym.s_thing = nullptr;
  d->whole = whole;
  putsym(d, bucket);
  index_put(d);
  return &d->sym;
}

/* Records for names interned from a fixed list: their text stays where
   the list keeps it, so only the record is taken, from these blocks. */
constexpr long LITERAL_RECORDS = 2048;
DynSymbol g_literal_records[LITERAL_RECORDS];
long g_literal_used;

/* "---name" becomes the context digits followed by name. */
const char *apply_context(const char *text) {
  if (!g_context_inuse.load()) return text;
  if (text[0] != '-' || text[1] != '-' || text[2] != '-' || text[3] == '-') return text;
  strncpy_zero(g_context + 3, text + 3, CONTEXT_SIZE - 3);
  return g_context;
}

}  // namespace

t_symbol *ps_nothing = &g_statics[STATIC_COUNT - 1];
t_symbol *ps_ = &g_statics[STATIC_COUNT - 1];
t_symbol *ps_int, *ps_bang, *ps_float, *ps_list, *ps_set;
t_symbol *ps_in1, *ps_in2, *ps_ft1, *ps_ft2;
t_symbol *ps_assist, *ps_anything, *ps_dblclick, *ps_click;
t_symbol *ps_enable, *ps_update, *ps_symbol, *ps_monitor;

static t_symbol *static_named(const char *name) {
  if (g_statics_named) return static_lookup(name, hash8(name));
  for (long i = 0; i < STATIC_COUNT; i++)
    if (std::strcmp(k_static_names[i], name) == 0) return &g_statics[i];
  return nullptr;
}

static t_symbol *g_innum[10], *g_ftnum[10];

extern "C" void symbols_init(void) {
  ps_int = static_named("int");
  ps_bang = static_named("bang");
  ps_float = static_named("float");
  ps_list = static_named("list");
  ps_set = static_named("set");
  ps_in1 = static_named("in1");
  ps_in2 = static_named("in2");
  ps_ft1 = static_named("ft1");
  ps_ft2 = static_named("ft2");
  ps_assist = static_named("assist");
  ps_anything = static_named("anything");
  ps_dblclick = static_named("dblclick");
  ps_click = static_named("click");
  ps_enable = static_named("enable");
  ps_update = static_named("update");
  ps_ = ps_nothing = &g_statics[STATIC_COUNT - 1];
  ps_symbol = static_named("symbol");
  ps_monitor = static_named("monitor");
  for (int i = 1; i <= 9; i++) {
    const char in[4] = {'i', 'n', (char)('0' + i), 0}, ft[4] = {'f', 't', (char)('0' + i), 0};
    g_innum[i] = static_named(in);
    g_ftnum[i] = static_named(ft);
  }
}

extern "C" t_symbol *symbol_innum(long n) { return (n >= 1 && n <= 9) ? g_innum[n] : nullptr; }
extern "C" t_symbol *symbol_ftnum(long n) { return (n >= 1 && n <= 9) ? g_ftnum[n] : nullptr; }
extern "C" t_symbol **symbol_midiportnames(void) {
  ensure_symtab();
  return g_midiports;
}

extern "C" uint32_t rawhash(const char *text) { return hash8(text); }

extern "C" t_symbol *gensym(const char *text) {
  if (!text) text = "";
  ensure_symtab();
  if (!g_symtab_ready.load(std::memory_order_acquire)) return nullptr;
  /* the hit path: a name that needs no context and no cut (a cut name
     never equals the longer text, so the recent slot cannot answer it) */
  Whole whole = {0, 0};
  uint32_t bucket = 0;
  bool missed = false; /* not static, not in its bucket: only the bucket can change */
  if (!g_context_inuse.load(std::memory_order_acquire)) {
    uint32_t h = hash8(text);
    t_symbol *&recent = t_recent_symbols[(h * 0x9E3779B1u) >> 24]; /* the top bits mix all eight characters */
    if (recent && same_name(recent->s_name, text)) return recent;
    if (t_symbol *s = static_lookup(text, h)) return recent = s;
    bucket = h % BUCKETS_USED;
    /* a stored name is never longer than the cut, so a text found as it
       stands needs no other measure */
    whole = whole_of(text);
    if (t_symbol *s = bucket_find_whole(text, bucket, whole.hash)) return recent = s;
    missed = whole.len <= (size_t)NAME_MAX_CHARS;
  }
  systhread_mutex_newlock(&g_symtab_critical, 0);
  /* the context changes only under the lock */
  if (missed && !g_context_inuse.load(std::memory_order_relaxed)) {
    t_symbol *s = bucket_find_whole(text, bucket, whole.hash);
    if (!s) s = newsym_len(text, whole.len, bucket, whole.hash);
    systhread_mutex_unlock(g_symtab_critical);
    return s;
  }
  const char *name = apply_context(text);
  /* look up the text as it would be stored, so that a long text finds its
     cut record instead of adding another */
  if (strnlen(name, NAME_MAX_CHARS + 1) > (size_t)NAME_MAX_CHARS) {
    if (name != g_context) {
      std::memcpy(g_cut, name, NAME_MAX_CHARS);
      name = g_cut;
    }
    const_cast<char *>(name)[NAME_MAX_CHARS] = 0;
  }
  t_symbol *s = lookupsym(name, &bucket);
  if (!s) s = newsym(name, bucket);
  systhread_mutex_unlock(g_symtab_critical);
  return s;
}

void zek::symbols_intern_literals(const char *const *names, const uint32_t *hashes, const uint32_t *wholes, long count,
                                  t_symbol **out) {
  ensure_symtab();
  if (!g_symtab_ready.load(std::memory_order_acquire)) {
    for (long i = 0; i < count; i++) out[i] = nullptr;
    return;
  }
  systhread_mutex_newlock(&g_symtab_critical, 0);
  for (long i = 0; i < count; i++) {
    const char *text = names[i];
    /* what gensym would store differs from the text: let it decide */
    if (g_context_inuse.load(std::memory_order_relaxed) && text[0] == '-' && text[1] == '-' && text[2] == '-' &&
        text[3] != '-') {
      systhread_mutex_unlock(g_symtab_critical);
      out[i] = gensym(text);
      systhread_mutex_newlock(&g_symtab_critical, 0);
      continue;
    }
    t_symbol *s = static_lookup(text, hashes[i]);
    if (s) {
      out[i] = s;
      continue;
    }
    const uint32_t bucket = hashes[i] % BUCKETS_USED;
    const uint32_t whole = wholes[i];
    s = bucket_find_whole(text, bucket, whole);
    if (!s) {
      if (g_literal_used < LITERAL_RECORDS && strnlen(text, NAME_MAX_CHARS + 1) <= (size_t)NAME_MAX_CHARS) {
        DynSymbol *d = &g_literal_records[g_literal_used++];
        d->sym.s_name = const_cast<char *>(text);
        d->sym.s_thing = nullptr;
        d->whole = whole;
        putsym(d, bucket);
        index_put(d);
        s = &d->sym;
      } else {
        s = newsym(text, bucket);
      }
    }
    out[i] = s;
  }
  systhread_mutex_unlock(g_symtab_critical);
}

extern "C" void mess_init(void) {
  ensure_symtab();
  if (g_symtab_ready) common_symbols_init();
}

extern "C" void mess_free(void) {
  /* Symbols outlive every user in this system; nothing calls this. */
}

extern "C" void utils_setcontext(long number) {
  unsigned long n = number < 0 ? 0UL - (unsigned long)number : (unsigned long)number;
  systhread_mutex_newlock(&g_symtab_critical, 0);
  g_context[0] = (char)('0' + (n / 100) % 10);
  g_context[1] = (char)('0' + (n / 10) % 10);
  g_context[2] = (char)('0' + n % 10);
  systhread_mutex_unlock(g_symtab_critical);
}

extern "C" long utils_usecontext(long on) {
  systhread_mutex_newlock(&g_symtab_critical, 0);
  long was = g_context_inuse.load() ? 1 : 0;
  g_context_inuse.store(on != 0);
  systhread_mutex_unlock(g_symtab_critical);
  return was;
}

namespace {
/* The length of each bucket's chain, under the symbol mutex: read from the
   buckets when they are kept, else counted from the index's records by
   the bucket each name hashes to. */
std::vector<uint32_t> bucket_lengths() {
  std::vector<uint32_t> lengths(BUCKETS_USED, 0);
  if (g_buckets) {
    for (uint32_t b = 0; b < BUCKETS_USED; b++)
      for (DynSymbol *d = g_buckets[b].load(); d; d = d->next) lengths[b]++;
  } else if (WholeIndex *ix = g_index.load(std::memory_order_acquire)) {
    for (uint32_t i = 0; i <= ix->mask; i++)
      for (DynSymbol *d = ix->heads[i].load(std::memory_order_acquire); d; d = d->wnext.load(std::memory_order_acquire))
        lengths[hash8(d->sym.s_name) % BUCKETS_USED]++;
  }
  return lengths;
}
}  // namespace

extern "C" long symtab_total(void) {
  ensure_symtab();
  if (!g_symtab_ready) return 0;
  systhread_mutex_newlock(&g_symtab_critical, 0);
  post("%ld static symbols", (long)STATIC_COUNT);
  long total = STATIC_COUNT;
  for (uint32_t n : bucket_lengths()) total += n;
  systhread_mutex_unlock(g_symtab_critical);
  return total;
}

extern "C" void sym_hash_stats(long small, long medium, long verbose) {
  ensure_symtab();
  if (!g_symtab_ready) return;
  if (small <= 0) small = 16;
  if (medium <= 0) medium = 256;
  if (medium <= small) medium = small + 1;
  long total = 0, minlen = 0, maxlen = 0, first = -1, last = -1, empty = 0, nsmall = 0, nmedium = 0,
       nlarge = 0;
  systhread_mutex_newlock(&g_symtab_critical, 0);
  const std::vector<uint32_t> lengths = bucket_lengths();
  for (uint32_t b = 0; b < BUCKETS_USED; b++) {
    long len = lengths[b];
    if (verbose) std::printf("sym_hash[%d] len:%d\n", (int)b, (int)len);
    total += len;
    if (!len) {
      empty++;
      continue;
    }
    if (first < 0) first = b;
    last = b;
    if (!minlen || len < minlen) minlen = len;
    if (len > maxlen) maxlen = len;
    if (len < small) nsmall++;
    else if (len < medium) nmedium++;
    else nlarge++;
  }
  systhread_mutex_unlock(g_symtab_critical);
  const double n = BUCKETS_USED;
  std::printf("____________SYS_HASH_STATS____________\n");
  std::printf("total: %ld\nmin: %ld\nmax: %ld\naverage: %f\n", total, minlen, maxlen, total / n);
  std::printf("first: %ld\nlast: %ld\nempty: %ld (%f)\n", first, last, empty, empty / n);
  std::printf("small (<%ld): %ld (%f)\n", small, nsmall, nsmall / n);
  std::printf("medium (<%ld): %ld (%f)\n", medium, nmedium, nmedium / n);
  std::printf("large: %ld (%f)\n", nlarge, nlarge / n);
  std::printf("____________SYS_HASH_STATS____________\n");
}

extern "C" void symbol_unique_release(t_symbol *s) {
  if (!s) return;
  std::lock_guard<std::mutex> lock(g_unique_mutex);
  if (!g_unique_pool) {
    g_unique_pool = linklist_new();
    if (!g_unique_pool) return;
    linklist_flags(g_unique_pool, OBJ_FLAG_DATA);
  }
  linklist_append(g_unique_pool, s);
}

extern "C" t_symbol *symbol_unique(void) {
  t_symbol *reused = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_unique_mutex);
    if (g_unique_pool && linklist_getsize(g_unique_pool) >= UNIQUE_POOL_LEND) {
      reused = (t_symbol *)linklist_getindex(g_unique_pool, 0);
      linklist_chuckindex(g_unique_pool, 0);
    }
  }
  if (reused) {
    if (g_zek_debug) post("symbol_unique: reusing %s", reused->s_name);
    return reused;
  }
  long counter = ++g_unique_counter;
  char text[32];
  std::snprintf(text, sizeof text, "u%03ld%06ld", rerand() % 1000, counter);
  return gensym(text);
}

extern "C" long symbol_is_unique(t_symbol *s) {
  if (!s || !s->s_name || s->s_name[0] != 'u') return 0;
  const char *p = s->s_name + 1;
  for (int i = 0; i < 9; i++)
    if (p[i] < '0' || p[i] > '9') return 0;
  return p[9] == 0 ? 1 : 0;
}

extern "C" long symbol_compare(t_symbol *a, t_symbol *b) {
  return std::strcmp(a->s_name, b->s_name) <= 0 ? 1 : 0;
}

extern "C" t_zek_err symbolarray_sort(long count, t_symbol **array) {
  if (count <= 0 || !array) return 0;
  /* sorted through a temporary list that holds the symbols as plain data */
  t_linklist *list = linklist_new();
  if (!list) return -1;
  linklist_flags(list, OBJ_FLAG_DATA);
  for (long i = 0; i < count; i++) linklist_append(list, array[i]);
  linklist_sort(list, (t_llcmp)(void (*)(void))symbol_compare);
  linklist_makearray(list, (void **)array, count);
  linklist_chuck(list);
  return 0;
}
