/* Asynchronous file input/output: a ring of 4096 request slots under one
   mutex and one worker thread that serves them strictly in order.  A
   slot stays taken until its request is done and, when the caller waits,
   until that caller has seen it done, so no waiter watches a slot that a
   later request has taken.  Only the worker touches the handles' files. */
#include <pthread.h>

#include <condition_variable>
#include <mutex>

#include "zek/zek.h"

namespace {

enum { SLOT_FREE = 0, SLOT_QUEUED = 1, SLOT_TAKEN = 2, SLOT_DONE_UNSEEN = 3 };

struct Slot {
  int state = SLOT_FREE;
  t_asyncfile_params *params = nullptr;
};

/* Everything below is guarded by mutex. */
struct Ring {
  std::mutex mutex;
  std::condition_variable queued;    /* the worker waits for requests */
  std::condition_variable completed; /* waiting callers wait for theirs */
  Slot slots[ASYNCFILE_RING_SIZE];
  long head = 0, count = 0;
  bool running = false, quitting = false, failed = false;
  pthread_t thread{};
};

Ring &ring() {
  static Ring *r = new Ring; /* lives to the end: the worker may outlast static destruction */
  return *r;
}

void carry_out(t_asyncfile_params *p) {
  t_asyncfile *h = p->handle;
  t_filehandle f = h ? h->af_file : nullptr;
  if (p->request == ASYNCFILE_QUIT) {
    p->error = 0;
    return;
  }
  if (!f) {
    p->error = -1;
    return;
  }
  switch (p->request) {
    case ASYNCFILE_READ:
    case ASYNCFILE_WRITE: {
      long count = p->requestcount > 0 ? p->requestcount : 0;
      /* a position the file refuses leaves the mark where it was; the
         transfer still runs there and alone gives the answer */
      (void)sysfile_setpos(f, SYSFILE_FROMSTART, p->position);
      t_zek_err err = p->request == ASYNCFILE_READ ? sysfile_readnocache(f, &count, p->buffer)
                                                   : sysfile_writenocache(f, &count, p->buffer);
      p->requestcount = p->actualcount = (t_atom_long)count;
      p->error = (t_atom_long)err;
      break;
    }
    case ASYNCFILE_CLOSE:
      /* the record is freed whatever the close answers */
      p->error = (t_atom_long)sysfile_close(f);
      h->af_file = nullptr;
      break;
    case ASYNCFILE_GETEOF: {
      long length = 0;
      p->error = (t_atom_long)sysfile_geteof(f, &length);
      p->position = (t_atom_long)length;
      break;
    }
    case ASYNCFILE_SETEOF: p->error = (t_atom_long)sysfile_seteof(f, p->position); break;
    default: p->error = -1; break;
  }
}

void *worker(void *) {
  Ring &r = ring();
  for (;;) {
    long index;
    t_asyncfile_params *p;
    {
      std::unique_lock<std::mutex> lock(r.mutex);
      r.queued.wait(lock, [&] { return r.count > 0; });
      index = r.head;
      r.slots[index].state = SLOT_TAKEN;
      p = r.slots[index].params;
      r.head = (r.head + 1) % ASYNCFILE_RING_SIZE;
      r.count--;
    }
    bool quit = false;
    if (p) {
      carry_out(p);
      quit = p->request == ASYNCFILE_QUIT;
      if (p->callback) p->callback(p);
    }
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      Slot &s = r.slots[index];
      s.state = p && (p->flags & ASYNCFILE_FLAG_WAIT) ? SLOT_DONE_UNSEEN : SLOT_FREE;
      s.params = nullptr;
    }
    r.completed.notify_all();
    if (quit) return nullptr;
  }
}

/* room: wait for a free slot instead of refusing a full ring (the
   handle's own calls, which must not be lost) */
t_zek_err enqueue(t_asyncfile_params *p, bool room = false) {
  if (!p) return -1;
  Ring &r = ring();
  std::unique_lock<std::mutex> lock(r.mutex);
  auto refused = [&] { return !r.running || (r.quitting && p->request != ASYNCFILE_QUIT); };
  /* a slot is still held by a request in progress or by a waiter that has not looked yet */
  auto full = [&] {
    return r.count >= ASYNCFILE_RING_SIZE || r.slots[(r.head + r.count) % ASYNCFILE_RING_SIZE].state != SLOT_FREE;
  };
  if (room) r.completed.wait(lock, [&] { return refused() || !full(); });
  if (refused() || full()) return -1;
  long index = (r.head + r.count) % ASYNCFILE_RING_SIZE;
  r.slots[index].state = SLOT_QUEUED;
  r.slots[index].params = p;
  r.count++;
  r.queued.notify_one();
  if (p->flags & ASYNCFILE_FLAG_WAIT) {
    r.completed.wait(lock, [&] { return r.slots[index].state == SLOT_DONE_UNSEEN; });
    r.slots[index].state = SLOT_FREE;
    r.completed.notify_all();
  }
  return 0;
}

t_zek_err request_and_wait(t_asyncfile *x, long code, long position, long *out) {
  t_asyncfile_params p{};
  p.handle = x;
  p.request = code;
  p.flags = ASYNCFILE_FLAG_WAIT;
  p.position = (t_atom_long)position;
  if (enqueue(&p, true)) return -1;
  if (out) *out = p.position;
  return (t_zek_err)p.error;
}

bool worker_running() {
  std::lock_guard<std::mutex> lock(ring().mutex);
  return ring().running;
}

void terminate_task(void *) { asyncfile_terminate(); }

}  // namespace

extern "C" void asyncfile_init(void) {
  Ring &r = ring();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.running || r.failed || r.quitting) return;
  r.head = r.count = 0;
  int err = pthread_create(&r.thread, nullptr, worker, nullptr);
  if (err) {
    /* requests are refused rather than wait for a worker that never runs */
    r.failed = true;
    error("asyncfile thread could not be created: %d", err);
    return;
  }
  r.running = true;
  quittask_install((method)(void (*)(void))terminate_task, nullptr);
}

extern "C" void asyncfile_terminate(void) {
  Ring &r = ring();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.running || r.quitting) return;
    r.quitting = true;
  }
  t_asyncfile_params quit{};
  quit.request = ASYNCFILE_QUIT;
  quit.flags = ASYNCFILE_FLAG_WAIT;
  if (!enqueue(&quit, true)) pthread_join(r.thread, nullptr);
  std::lock_guard<std::mutex> lock(r.mutex);
  r.running = false;
}

extern "C" long asyncfile_create(const char *name, short id, short permission, t_fourcc type, t_asyncfile **out,
                                 long uservalue) {
  if (!out) return -1;
  *out = nullptr;
  asyncfile_init();
  auto *x = (t_asyncfile *)sysmem_newptrclear((long)sizeof(t_asyncfile));
  if (!x) return -1;
  x->af_uservalue = (t_atom_long)uservalue;
  x->af_permission = permission;
  short err = (permission == PATH_WRITE_PERM || permission == PATH_RW_PERM)
                  ? path_createsysfile(name, id, type, &x->af_file)
                  : path_opensysfile(name, id, &x->af_file, permission);
  if (err) x->af_file = nullptr;
  *out = x;
  return err;
}

extern "C" t_zek_err asyncfile_read(t_asyncfile_params *p) {
  if (!p) return -1;
  p->request = ASYNCFILE_READ;
  return enqueue(p);
}

extern "C" t_zek_err asyncfile_write(t_asyncfile_params *p) {
  if (!p) return -1;
  p->request = ASYNCFILE_WRITE;
  return enqueue(p);
}

extern "C" t_zek_err asyncfile_close(t_asyncfile *x) {
  if (!x) return 0;
  if (x->af_file && request_and_wait(x, ASYNCFILE_CLOSE, 0, nullptr) == -1 && x->af_file && !worker_running()) {
    /* the worker has ended: the file is still closed */
    sysfile_close(x->af_file);
    x->af_file = nullptr;
  }
  sysmem_freeptr(x);
  return 0;
}

extern "C" t_zek_err asyncfile_geteof(t_asyncfile *x, long *length) {
  long got = 0;
  t_zek_err err = request_and_wait(x, ASYNCFILE_GETEOF, 0, &got);
  if (length) *length = got;
  return err;
}

extern "C" t_zek_err asyncfile_seteof(t_asyncfile *x, long length) {
  return request_and_wait(x, ASYNCFILE_SETEOF, length, nullptr);
}

extern "C" t_asyncfile_params *asyncfile_params_new(void) {
  return (t_asyncfile_params *)sysmem_newptrclear((long)sizeof(t_asyncfile_params));
}
extern "C" void asyncfile_params_default(t_asyncfile_params *p) {
  if (p) *p = t_asyncfile_params{};
}
extern "C" void asyncfile_params_free(t_asyncfile_params *p) { sysmem_freeptr(p); }
extern "C" t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn) { return fn; }
extern "C" void asyncfile_callback_free(t_asyncfile_callback) {}
