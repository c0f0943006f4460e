/* Classes built on first use: the set-ups still to run, by namespace and
   name, in the order they were named.  A set-up leaves the table before it
   runs, so a set-up that looks up its own or another pending name cannot
   run twice.  Guarded by one recursive lock (a set-up may build others). */
#include "kernel/objects/class_pending.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Pending {
  t_symbol *ns;
  t_symbol *name;
  zek::class_setup_fn setup;
};

std::recursive_mutex s_lock;
std::vector<Pending> s_pending;  /* guarded by s_lock */
std::vector<Pending> s_built;    /* guarded by s_lock: for those who waited */
size_t s_running;                /* guarded by s_lock: set-ups under way */
/* entries left, lowered only once their set-up has run: while it is 0 a
   miss is a miss and skips the lock */
std::atomic<size_t> s_count{0};

t_symbol *ns_or_nobox(t_symbol *ns) {
  static t_symbol *nobox = gensym("nobox");
  return ns ? ns : nobox;
}

/* Takes every entry of setup out, then runs it; a class it made while an
   old-style external was being installed is not counted as that file's. */
void run(zek::class_setup_fn setup) {
  std::vector<Pending> made;
  for (size_t i = 0; i < s_pending.size();) {
    if (s_pending[i].setup == setup) {
      made.push_back(s_pending[i]);
      s_pending.erase(s_pending.begin() + (long)i);
    } else {
      i++;
    }
  }
  s_running++;
  setup();
  s_running--;
  if (install_loadingpath() != 0)
    for (const Pending &p : made)
      if (t_class *c = class_getifloaded(p.ns, p.name)) class_setpath(c, 0);
  s_built.insert(s_built.end(), made.begin(), made.end());
  s_count.store(s_pending.size() + s_running, std::memory_order_release);
}

}  // namespace

void zek::class_pending_add(t_symbol *ns, t_symbol *name, class_setup_fn setup) {
  if (!name || !setup) return;
  std::lock_guard<std::recursive_mutex> hold(s_lock);
  s_pending.push_back({ns_or_nobox(ns), name, setup});
  s_count.store(s_pending.size() + s_running, std::memory_order_release);
}

bool zek::class_pending_build(t_symbol *ns, t_symbol *name) {
  if (!name || s_count.load(std::memory_order_acquire) == 0) return false;
  ns = ns_or_nobox(ns);
  std::lock_guard<std::recursive_mutex> hold(s_lock);
  for (const Pending &p : s_pending) {
    if (p.ns == ns && p.name == name) {
      run(p.setup);
      return true;
    }
  }
  /* built by another thread while this one waited for the lock */
  for (const Pending &p : s_built)
    if (p.ns == ns && p.name == name) return true;
  return false;
}

bool zek::class_pending_waiting(t_symbol *ns, t_symbol *name) {
  if (!name || s_count.load(std::memory_order_acquire) == 0) return false;
  ns = ns_or_nobox(ns);
  std::lock_guard<std::recursive_mutex> hold(s_lock);
  for (const Pending &p : s_pending)
    if (p.ns == ns && p.name == name) return true;
  return false;
}

void zek::class_pending_build_all(t_symbol *ns) {
  if (s_count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::recursive_mutex> hold(s_lock);
  while (!s_pending.empty()) {
    const Pending *first = nullptr;
    for (const Pending &p : s_pending)
      if (!ns || p.ns == ns) {
        first = &p;
        break;
      }
    if (!first) return;
    run(first->setup);
  }
}
