/* Sticky method attributes given on first read.  A class adding a run of
   methods under a "sticky_method" set used to clone every attribute of the
   set onto every method object at once, side record and attribute table
   included, though nearly no method object is ever asked about its
   attributes.  Now the set is cloned once into a shared copy, and each
   method object made under it is noted as owing a clone of that copy:
   the first read of the method object's side table (any look-up, listing,
   attachment or store) gives it the same tables the eager clone gave. */
#include "kernel/objects/obex_private.h"
#include "kernel/attributes/attr_internal.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace zek;

namespace {

/* The sticky set as it stood when methods were added under it: a clone
   of each of its attributes, in the order the table lists them.  A set
   is known again by its table and the count of sticky changes (every
   class_sticky, class_sticky_clear, class_extra_store and class_free). */
struct StickyCopy {
  t_hashtab *table;
  uint64_t generation;
  std::vector<t_object *> copies;
  long refs; /* method objects owing it, and the cache */
};

struct Owing {
  const void *mo; /* null: a free slot */
  StickyCopy *copy;
  std::thread::id giver; /* a thread giving the attributes now, or none */
};

/* The method objects owing attributes, by address: open addressing with
   linear probing, at most half full (a node per entry cost more than the
   rest of the note). */
class OwingTable {
 public:
  Owing *find(const void *mo) {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(mo);; i = (i + 1) & mask()) {
      if (slots_[i].mo == mo) return &slots_[i];
      if (!slots_[i].mo) return nullptr;
    }
  }
  void insert(const void *mo, StickyCopy *copy) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    put(Owing{mo, copy, std::thread::id()});
  }
  /* Backward-shift deletion: no tombstones to slow later probes. */
  void erase(Owing *e) {
    size_t i = (size_t)(e - slots_.data());
    for (size_t j = (i + 1) & mask(); slots_[j].mo; j = (j + 1) & mask()) {
      size_t h = home(slots_[j].mo);
      /* j's entry may fill the hole at i unless its home lies in (i, j] */
      if (((j - h) & mask()) >= ((j - i) & mask())) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = Owing{};
    count_--;
  }

 private:
  /* Room is known to be there. */
  void put(const Owing &o) {
    size_t i = home(o.mo);
    while (slots_[i].mo && slots_[i].mo != o.mo) i = (i + 1) & mask();
    if (!slots_[i].mo) count_++;
    slots_[i] = o;
  }
  size_t mask() const { return slots_.size() - 1; }
  size_t home(const void *mo) const {
    return (size_t)(((uintptr_t)mo >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask();
  }
  void grow() {
    std::vector<Owing> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Owing{});
    count_ = 0;
    for (const Owing &o : old)
      if (o.mo) put(o);
  }
  std::vector<Owing> slots_;
  size_t count_ = 0;
};

std::mutex s_mutex;
std::condition_variable s_given;
OwingTable *s_owing;
StickyCopy *s_last; /* the copy the next method of the same run shares */
std::atomic<uint64_t> s_generation{0};

/* Taken out of the lock: freeing attributes may reach any kernel lock. */
void free_copy(StickyCopy *k) {
  if (!k) return;
  for (t_object *a : k->copies) object_free(a);
  delete k;
}

/* Under s_mutex; the copy to free, once the lock is let go, or null. */
StickyCopy *release(StickyCopy *k) {
  return --k->refs == 0 ? k : nullptr;
}

}  // namespace

std::atomic<long> zek::g_sticky_owing{0};

void zek::sticky_changed() { s_generation.fetch_add(1, std::memory_order_acq_rel); }
uint64_t zek::sticky_generation() { return s_generation.load(std::memory_order_acquire); }

void zek::sticky_defer(t_object *mo, t_hashtab *sticky) {
  if (!mo || !sticky) return;
  uint64_t generation = s_generation.load(std::memory_order_acquire);
  StickyCopy *dropped = nullptr;
  std::unique_lock<std::mutex> lock(s_mutex);
  StickyCopy *k = s_last;
  if (!k || k->table != sticky || k->generation != generation) {
    lock.unlock();
    if (!hashtab_has_entries(sticky)) return;
    k = new StickyCopy{sticky, generation, {}, 2};
    hashtab_funall(sticky, [](void *e, void *v) -> long {
      if (t_object *c = (t_object *)object_clone(((t_hashtab_entry *)e)->value))
        ((std::vector<t_object *> *)v)->push_back(c);
      return 0;
    }, &k->copies);
    if (k->copies.empty()) {
      /* nothing could be cloned: nothing is owed, as before */
      delete k;
      return;
    }
    lock.lock();
    if (s_last) dropped = release(s_last);
    s_last = k;
  } else {
    k->refs++;
  }
  if (!s_owing) s_owing = new OwingTable;
  s_owing->insert(mo, k);
  g_sticky_owing.fetch_add(1, std::memory_order_release);
  lock.unlock();
  free_copy(dropped);
}

void zek::sticky_give(void *x) {
  StickyCopy *k;
  {
    std::unique_lock<std::mutex> lock(s_mutex);
    if (!s_owing) return;
    for (;;) {
      Owing *e = s_owing->find(x);
      if (!e) return;
      if (e->giver == std::thread::id()) {
        e->giver = std::this_thread::get_id();
        k = e->copy;
        break;
      }
      /* the side table being made here would be read half made */
      if (e->giver == std::this_thread::get_id()) return;
      s_given.wait(lock);
    }
  }
  std::vector<t_object *> clones;
  for (t_object *a : k->copies)
    if (t_object *c = (t_object *)object_clone(a)) clones.push_back(c);
  if (!clones.empty()) obex_give_attributes(x, clones.data(), (long)clones.size());
  StickyCopy *dropped;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (Owing *e = s_owing->find(x)) s_owing->erase(e);
    dropped = release(k);
    g_sticky_owing.fetch_sub(1, std::memory_order_release);
  }
  s_given.notify_all();
  free_copy(dropped);
}

void zek::sticky_forget(void *x) {
  StickyCopy *dropped = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_owing) return;
    Owing *e = s_owing->find(x);
    if (!e || e->giver != std::thread::id()) return;
    dropped = release(e->copy);
    s_owing->erase(e);
    g_sticky_owing.fetch_sub(1, std::memory_order_release);
  }
  free_copy(dropped);
}
