/* Records of the scheduler's classes (queue elements, deferred and
   scheduled calls, spawned tasks, schedulers, system-queue elements):
   real objects, so that freeing goes through freeobject and its purge.
   Clocks are objects too, of a classic class of their own (clock.cpp). */
#include "scheduling/sched_internal.h"

#include <mutex>

namespace {
std::mutex g_classmutex;
}

t_class *schedobj_class(sched_kind *kind) {
  std::lock_guard<std::mutex> g(g_classmutex);
  if (!kind->cls) {
    t_class *c = class_new(kind->name, nullptr, as_method(kind->free), (long)kind->size, nullptr, 0);
    if (!c) return nullptr;
    c->c_tiny = kind->tiny ? 1 : 0;
    if (kind->name_space) class_register(gensym(kind->name_space), c);
    kind->cls = c;
  }
  return kind->cls;
}

void *schedobj_new(sched_kind *kind) {
  t_class *c = schedobj_class(kind);
  return c ? object_alloc(c) : nullptr;
}

void schedobj_free(void *x) { freeobject(x); }
