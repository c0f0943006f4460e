/* Parallel tasks and their workers, as objects of "nobox".  A task picks
   one of the three process-wide pools, or a pool of its own, by its
   priority. */
#include "kernel/objects/method_cast.h"
#include "scheduling/sysparallel_pool.h"

#include <sched.h>

#include <cstddef>
#include <mutex>

#include "scheduling/itm_pending.h"


namespace {
// Runs one function on several workers at once and waits for them. A task makes its workers up
// front; execute picks a pool by priority, claims it, hands over the worker array and releases the
// pool once the run returns. Pool threads and the calling thread come back here through
// sysparallel_worker_execute, which calls the user's function. The classes and the shared pools
// are set up together, when the first task or worker is made.
t_class *g_task_class;
t_class *g_worker_class;
sysparallel_pool g_pool_low, g_pool_medium, g_pool_high;

double realtime() { return systimer_gettime(); }

void add_attr(t_class *c, const char *name, const char *type, size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr,
                                              (long)offset));
}

// Both constructors call this first; call_once makes concurrent first callers wait until classes
// and pools are complete.
void make_classes() {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("sysparallel_task", nullptr, as_method(sysparallel_task_free),
                           (long)sizeof(t_sysparallel_task), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_sysparallel_task, t_obex));
    class_addmethod(c, as_method(sysparallel_task_data), "data", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sysparallel_task_workerproc), "workerproc", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sysparallel_task_execute), "execute", ATOM_UNTYPED, 0);
    class_addmethod(c, as_method(sysparallel_task_cancel), "cancel", ATOM_UNTYPED, 0);
    add_attr(c, "priority", "char", offsetof(t_sysparallel_task, priority));
    add_attr(c, "benchmark", "char", offsetof(t_sysparallel_task, benchmark));
    add_attr(c, "iteration", "long", offsetof(t_sysparallel_task, iteration));
    add_attr(c, "begintime", "float64", offsetof(t_sysparallel_task, begintime));
    add_attr(c, "endtime", "float64", offsetof(t_sysparallel_task, endtime));
    class_register(gensym("nobox"), c);
    g_task_class = c;

    c = class_new("sysparallel_worker", nullptr, as_method(sysparallel_worker_free),
                  (long)sizeof(t_sysparallel_worker), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_sysparallel_worker, w_obex));
    class_addmethod(c, as_method(sysparallel_worker_execute), "execute", ATOM_UNTYPED, 0);
    add_attr(c, "id", "long", offsetof(t_sysparallel_worker, id));
    add_attr(c, "begintime", "float64", offsetof(t_sysparallel_worker, begintime));
    add_attr(c, "endtime", "float64", offsetof(t_sysparallel_worker, endtime));
    class_register(gensym("nobox"), c);
    g_worker_class = c;

    sysparallel_pool_init(&g_pool_low, false);
    sysparallel_pool_init(&g_pool_medium, false);
    sysparallel_pool_init(&g_pool_high, true);
  });
}

// Null only when a task's own pool cannot be allocated. A priority not named here falls to the low
// pool.
sysparallel_pool *pool_for(t_sysparallel_task *x) {
  switch ((unsigned char)x->priority) {
    case SYSPARALLEL_PRIORITY_MEDIUM:
      return &g_pool_medium;
    case SYSPARALLEL_PRIORITY_HIGH:
      // Comes before the pool starts its threads, since they apply the captured policy as they
      // start.
      sysparallel_capture_policy();
      return &g_pool_high;
    case SYSPARALLEL_PRIORITY_TASK_LOCAL:
      // The task's own pool is made on its first execution and kept until the task is freed, so
      // later runs reuse its threads.
      if (!x->ownpool) {
        sysparallel_pool *p = new (std::nothrow) sysparallel_pool;
        if (!p) return nullptr;
        sysparallel_pool_init(p, false);
        x->ownpool = p;
      }
      return (sysparallel_pool *)x->ownpool;
    default:
      return &g_pool_low;
  }
}
}  // namespace

extern "C" long sysparallel_processorcount(void) {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Counts the CPUs the calling thread may run on, not those installed: pinned to 2 of 8, it gives
  // 2.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  return 1;
}

extern "C" t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc,
                                                        t_sysparallel_task *task) {
  if (!workerproc || !task) return nullptr;
  make_classes();
  if (!g_worker_class) return nullptr;
  t_sysparallel_worker *w = (t_sysparallel_worker *)object_alloc(g_worker_class);
  if (!w) return nullptr;
  w->data = data;
  w->workerproc = workerproc;
  w->task = task;
  w->id = 0;
  w->begintime = w->endtime = 0;
  return w;
}

extern "C" t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, long count) {
  if (!workerproc) return nullptr;
  make_classes();
  if (!g_task_class) return nullptr;
  // A count of 0 or less means one worker per available processor, so -1 with 8 CPUs gives 8. The
  // upper bound keeps indexes inside the workers array and the pool's slots.
  if (count <= 0) count = sysparallel_processorcount();
  if (count > SYSPARALLEL_MAXWORKERS) count = SYSPARALLEL_MAXWORKERS;
  t_sysparallel_task *x = (t_sysparallel_task *)object_alloc(g_task_class);
  if (!x) return nullptr;
  x->data = data;
  x->workerproc = workerproc;
  x->count = count;
  x->priority = 0;
  x->benchmark = 0;
  x->iteration = 0;
  x->begintime = x->endtime = 0;
  x->cancel = 0;
  x->ownpool = nullptr;
  // The whole array is cleared before the first worker is made, because free walks all of it, also
  // after a failure halfway.
  for (long i = 0; i < SYSPARALLEL_MAXWORKERS; i++) x->workers[i] = nullptr;
  for (long i = 0; i < count; i++) {
    t_sysparallel_worker *w = sysparallel_worker_new(data, workerproc, x);
    if (!w) {
      object_free(x);
      return nullptr;
    }
    w->id = (t_atom_long)i;
    x->workers[i] = w;
  }
  return x;
}

extern "C" void sysparallel_task_data(t_sysparallel_task *x, void *data) {
  if (!x) return;
  x->data = data;
  // Workers hold their own copy of the pointer, so changing the task alone would not reach them.
  for (long i = 0; i < x->count; i++)
    if (x->workers[i]) x->workers[i]->data = data;
}

extern "C" void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc) {
  if (!x) return;
  x->workerproc = workerproc;
  for (long i = 0; i < x->count; i++)
    if (x->workers[i]) x->workers[i]->workerproc = workerproc;
}

// Blocks until the workers have finished. Returns 0 after a run or when count is below 1, and -1
// for a null task, no pool or a busy pool.
extern "C" long sysparallel_task_execute(t_sysparallel_task *x) {
  if (!x) return -1;
  long count = x->count; /* a worker may not change how many run */
  if (count < 1) return 0;
  sysparallel_pool *p = pool_for(x);
  if (!p) return -1;
  // A busy pool is refused, not waited for: a worker that executes another task on the same shared
  // pool gets -1 instead of a deadlock.
  if (!sysparallel_pool_claim(p)) return -1;
  bool bench = x->benchmark != 0;
  x->begintime = bench ? realtime() : 0;
  sysparallel_pool_run(p, x->workers, count);
  x->endtime = bench ? realtime() : 0;
  // Puts back the count this run used, in case a worker changed the field.
  x->count = count;
  sysparallel_pool_release(p);
  return 0;
}

extern "C" long sysparallel_task_cancel(t_sysparallel_task *x) {
  if (x) x->cancel = 1;
  return 0;
}

extern "C" long sysparallel_worker_execute(t_sysparallel_worker *w) {
  if (!w) return 0;
  bool bench = w->task && w->task->benchmark;
  w->begintime = bench ? realtime() : 0;
  // The function receives the worker itself, and reaches data, id and task through it.
  if (w->workerproc) w->workerproc(w);
  w->endtime = bench ? realtime() : 0;
  return 0;
}

extern "C" void sysparallel_task_benchprint(t_sysparallel_task *x) {
  if (!x) return;
  post("SYSPARALLEL BENCH");
  post("PROCESSOR COUNT: %d", (int)sysparallel_processorcount());
  post("WORKER COUNT: %d", (int)x->count);
  // Both times are 0 unless benchmark was set when the task last ran.
  post("TOTAL TASK TIME:  %f", x->endtime - x->begintime);
  double sum = 0;
  for (long i = 0; i < x->count; i++) {
    t_sysparallel_worker *w = x->workers[i];
    if (!w) {
      post("error trying to print worker[%d]", (int)i);
      continue;
    }
    double t = w->endtime - w->begintime;
    post("WORKER[%d] TIME:  %f", (int)i, t);
    sum += t;
  }
  post("AVERAGE WORKER TIME: %f", x->count ? sum / (double)x->count : 0.0);
}

extern "C" void sysparallel_task_free(t_sysparallel_task *x) {
  if (!x) return;
  if (x->ownpool) {
    sysparallel_pool *p = (sysparallel_pool *)x->ownpool;
    // Joins the pool's threads before the workers are freed below, since the slots still point to
    // them.
    sysparallel_pool_shutdown(p);
    delete p;
    x->ownpool = nullptr;
  }
  for (long i = 0; i < SYSPARALLEL_MAXWORKERS; i++) {
    if (x->workers[i]) object_free(x->workers[i]);
    x->workers[i] = nullptr;
  }
}

// Nothing to release: data and task are borrowed pointers.
extern "C" void sysparallel_worker_free(t_sysparallel_worker *w) { (void)w; }
