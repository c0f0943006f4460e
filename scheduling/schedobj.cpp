/* Records of the scheduler's private classes (clocks, queue elements,
   deferred and scheduled calls, spawned tasks, schedulers).  A record's
   header points at its kind, which stands for its class. */
#include "scheduling/sched_internal.h"

#include <cstdlib>

void *schedobj_new(sched_kind *kind) {
  t_small_object *x = (t_small_object *)std::calloc(1, kind->size);
  if (!x) return nullptr;
  x->o_messlist = (struct messlist *)kind;
  x->o_magic = ZEK_OBJECT_MAGIC;
  return x;
}

void schedobj_free(void *p) {
  t_small_object *x = (t_small_object *)p;
  if (!sched_isobject(x)) {
    error("freeobject: %p: bad object", p);
    return;
  }
  sched_kind *kind = (sched_kind *)x->o_messlist;
  if (kind->free) kind->free(x);
  x->o_magic = 0;
  std::free(x);
}
