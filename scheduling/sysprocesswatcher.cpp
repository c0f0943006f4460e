/* Process watchers: a thread per watcher that asks every 100 ms whether
   the process still runs, and calls its function once when it has ended.
   Freeing the watcher stops the thread and waits for it. */
#include "kernel/objects/method_cast.h"
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "scheduling/itm_pending.h"
#include "zek/zek.h"

enum { SYSPROCESSWATCHER_INTERVAL_MS = 100 };

struct _sysprocesswatcher {
  t_object ob;
  void *obex;
  t_atom_long pid;   /* "pid" */
  method fn;         /* fn(arg), on the watcher's thread */
  void *arg;
  t_systhread thread;
  /* stop and its wake-up: guarded by mutex */
  std::mutex *mutex;
  std::condition_variable *wake;
  bool stop;
};

namespace {
t_class *g_watcher_class;

void *watch(t_sysprocesswatcher *x) {
  std::unique_lock<std::mutex> lock(*x->mutex);
  while (!x->stop) {
    lock.unlock();
    bool running = sysprocess_isrunning(x->pid) != 0;
    lock.lock();
    if (running) {
      x->wake->wait_for(lock, std::chrono::milliseconds(SYSPROCESSWATCHER_INTERVAL_MS),
                        [x] { return x->stop; });
      continue;
    }
    if (x->stop) break;
    lock.unlock();
    if (x->fn) x->fn(x->arg);
    return nullptr;
  }
  return nullptr;
}

void watcher_free(t_sysprocesswatcher *x) {
  if (x->mutex) {
    {
      std::lock_guard<std::mutex> lock(*x->mutex);
      x->stop = true;
    }
    x->wake->notify_all();
  }
  if (x->thread) systhread_join(x->thread, nullptr);
  x->thread = nullptr;
  delete x->wake;
  delete x->mutex;
  x->wake = nullptr;
  x->mutex = nullptr;
}

void make_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("sysprocesswatcher", nullptr, as_method(watcher_free),
                           (long)sizeof(t_sysprocesswatcher), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_sysprocesswatcher, obex));
    class_addattr(c, attr_offset_new("pid", gensym("long"), 0, nullptr, nullptr,
                                     (long)offsetof(t_sysprocesswatcher, pid)));
    class_register(gensym("nobox"), c);
    g_watcher_class = c;
  });
}
}  // namespace

extern "C" t_sysprocesswatcher *sysprocesswatcher_new(long pid, method fn, void *arg) {
  make_class();
  t_sysprocesswatcher *x = (t_sysprocesswatcher *)object_alloc(g_watcher_class);
  if (!x) return nullptr;
  x->pid = (t_atom_long)pid;
  x->fn = fn;
  x->arg = arg;
  x->stop = false;
  x->thread = nullptr;
  x->mutex = new std::mutex;
  x->wake = new std::condition_variable;
  if (systhread_create(as_method(watch), x, 0, 0, 0, &x->thread) != 0) {
    object_free(x);
    return nullptr;
  }
  return x;
}
