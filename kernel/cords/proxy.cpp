/* Proxies: one per extra inlet; each remembers, per thread, who is inside
   it, so that proxy_getinlet answers for the calling thread.  One mutex
   guards every thread stack and every current-inlet write; the owner's
   method always runs unlocked. */
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "kernel/cords/cords.h"
#include "zek/zek.h"

// Forwards messages arriving at an owner's extra inlets and tells the owner which inlet the
// current message came through. A message method builds an Entered, which stores the inlet number
// in the owner's variable and pushes the thread's id, then calls the owner, and the destructor
// undoes both. While the owner's method runs, proxy_getinlet searches the stacks of the owner's
// proxies for the calling thread. The threadstack functions take no lock themselves, so callers
// here hold proxy_mutex around push, pop and reading.
struct threadstack {
  int32_t capacity;
  int32_t count;
  uint32_t *ids;     /* bottom first */
  uint32_t fixed[8]; /* the first entries live here */
};

namespace {
enum { PROXY_STACK = 8 };

struct Proxy {
  t_object ob;
  // Owner's variable for the current inlet number; may be null, and then only the stacks record
  // entries.
  int32_t *stuffloc;
  t_object *owner;
  int32_t id;
  method m_int, m_bang, m_float, m_list;
  t_threadstack *stack;
  t_symbol *anythingmap;
};

t_messlist *s_proxy_class;

std::mutex &proxy_mutex() {
  static std::mutex m;
  return m;
}

uint32_t thread_identity() {
  // Cached per thread, so the system call is made once per thread rather than at every push and
  // pop.
  static thread_local uint32_t id = (uint32_t)syscall(SYS_gettid);
  return id;
}

typedef void *(*fn_long)(void *, t_ptr_int);
typedef void *(*fn_double)(void *, double);
typedef void *(*fn_gimme)(void *, t_symbol *, long, t_atom *);

/* Steps 1-4 and 6 of every proxy method, around the call to the owner. */
class Entered {
 public:
  explicit Entered(Proxy *x) : x_(x) {
    // The lock ends with this constructor. Held across the owner's call, it would deadlock as soon
    // as that method called proxy_getinlet, since the mutex is not recursive.
    std::lock_guard<std::mutex> lock(proxy_mutex());
    if (x->stuffloc) {
      was_ = *x->stuffloc;
      *x->stuffloc = x->id;
    }
    threadstack_push(x->stack);
  }
  ~Entered() {
    std::lock_guard<std::mutex> lock(proxy_mutex());
    threadstack_pop(x_->stack);
    // Restoring the saved value makes nesting work: entering inlet 2 from inside inlet 1 saves 1,
    // and puts 1 back on return.
    if (x_->stuffloc) *x_->stuffloc = was_;
  }

 private:
  Proxy *x_;
  int32_t was_ = 0;
};

void not_understood(Proxy *x, const char *msg) {
  error("%s doesn't understand \"%s\"", object_classname(x->owner)->s_name, msg);
}

void proxy_bang(Proxy *x) {
  Entered e(x);
  if (x->m_bang) x->m_bang(x->owner);
  else not_understood(x, "bang");
}

void proxy_int(Proxy *x, t_atom_long n) {
  Entered e(x);
  if (x->m_int) ((fn_long)x->m_int)(x->owner, n);
  else not_understood(x, "int");
}

void proxy_float(Proxy *x, double f) {
  Entered e(x);
  if (x->m_float) ((fn_double)x->m_float)(x->owner, f);
  else not_understood(x, "float");
}

void proxy_list(Proxy *x, t_symbol *s, short argc, t_atom *argv) {
  Entered e(x);
  if (x->m_list) ((fn_gimme)x->m_list)(x->owner, s, argc, argv);
  else typedmess(x->owner, s, argc, argv);
}

void proxy_anything(Proxy *x, t_symbol *s, short argc, t_atom *argv) {
  Entered e(x);
  // With a map set, the owner's mapped method gets the original selector s as its first argument.
  if (x->anythingmap) object_method(x->owner, x->anythingmap, s, (long)argc, argv);
  else typedmess(x->owner, s, argc, argv);
}

void proxy_free(Proxy *x) {
  threadstack_free(x->stack);
  x->stack = nullptr;
}

void c_proxy(void *) {
  c_new(gensym("proxy"), (method)proxy_free, (short)sizeof(Proxy), 0, 0);
  addbang((method)proxy_bang);
  addint((method)proxy_int);
  addfloat((method)proxy_float);
  addmess((method)proxy_list, "list", ATOM_VARIABLE, 0);
  addmess((method)proxy_anything, "anything", ATOM_VARIABLE, 0);
  addmess((method)proxy_anythingmap, "anythingmap", ATOM_UNTYPED, 0);
}

bool is_proxy(const void *x) {
  // The class pointer stays null until the first proxy is made, so it is tested before being read.
  return object_valid(x) && s_proxy_class &&
         object_class((void *)x) == (t_class *)s_proxy_class[0].m_sym;
}
}  // namespace

extern "C" void *proxy_new(void *owner, long id, int32_t *stuffloc) {
  Proxy *x = (Proxy *)obj_new(&s_proxy_class, c_proxy);
  if (!x) return nullptr;
  t_object *o = (t_object *)owner;
  x->owner = o;
  x->id = (int32_t)id;
  x->stuffloc = stuffloc;
  // Handlers are looked up once, here; a null one sends bang, int and float to not_understood, and
  // a list to typedmess.
  x->m_int = zgetfn(o, cords_syms().int_);
  x->m_bang = zgetfn(o, cords_syms().bang);
  x->m_float = zgetfn(o, cords_syms().float_);
  x->m_list = zgetfn(o, cords_syms().list);
  x->anythingmap = nullptr;
  c_inlet_new(o, (t_object *)x, nullptr, nullptr);
  if (stuffloc) *stuffloc = 0;
  x->stack = threadstack_new(PROXY_STACK);
  return x;
}

extern "C" void proxy_anythingmap(void *proxy, t_symbol *s) {
  if (proxy) ((Proxy *)proxy)->anythingmap = s;
}

// Returns 0 when the thread is inside none of the owner's proxies. One match answers with that
// proxy's own id, so another thread's write to the shared variable can't disturb it.
extern "C" long proxy_getinlet(t_object *owner) {
  if (!owner) return 0;
  uint32_t me = thread_identity();
  std::lock_guard<std::mutex> lock(proxy_mutex());
  long result = 0;
  bool found = false;
  for (t_inlet *i = owner->o_inlet; i; i = i->i_next) {
    if (!is_proxy(i->i_who)) continue;
    Proxy *p = (Proxy *)i->i_who;
    uint32_t *ids;
    long n = threadstack_stack(p->stack, &ids);
    for (long k = n - 1; k >= 0; k--) {
      if (ids[k] != me) continue;
      /* a second match: the variable holds the most recently entered inlet */
      result = (found && p->stuffloc) ? *p->stuffloc : p->id;
      found = true;
    }
  }
  return result;
}

extern "C" void proxy_init(void) {
  gensym("__proxy_getinlet__")->s_thing = (t_object *)(void *)proxy_getinlet;
}

extern "C" t_threadstack *threadstack_new(long capacity) {
  t_threadstack *t = (t_threadstack *)sysmem_newptrclear(sizeof(t_threadstack));
  if (!t) return nullptr;
  t->capacity = PROXY_STACK;
  // ids may point into the struct itself, so a threadstack must not be copied bytewise.
  t->ids = t->fixed;
  if (capacity > PROXY_STACK) {
    uint32_t *ids = (uint32_t *)sysmem_newptrclear(capacity * (long)sizeof(uint32_t));
    if (ids) {
      t->ids = ids;
      t->capacity = (int32_t)capacity;
    }
  }
  return t;
}

extern "C" void threadstack_push(t_threadstack *t) {
  if (!t) return;
  if (t->count == t->capacity) {
    /* a full stack grows, so every push stays paired with its pop */
    long cap = (long)t->capacity * 2;
    uint32_t *ids = (uint32_t *)sysmem_newptr(cap * (long)sizeof(uint32_t));
    if (!ids) return;
    memcpy(ids, t->ids, (size_t)t->count * sizeof(uint32_t));
    if (t->ids != t->fixed) sysmem_freeptr(t->ids);
    t->ids = ids;
    t->capacity = (int32_t)cap;
  }
  t->ids[t->count++] = thread_identity();
}

extern "C" void threadstack_pop(t_threadstack *t) {
  if (!t || t->count <= 0) return;
  uint32_t me = thread_identity();
  // Other threads may have pushed above the caller, so its newest entry is searched from the top.
  // With ids {7, 9, 7}, thread 9 removes index 1 and leaves {7, 7}.
  for (long k = t->count - 1; k >= 0; k--) {
    if (t->ids[k] != me) continue;
    memmove(t->ids + k, t->ids + k + 1, (size_t)(t->count - 1 - k) * sizeof(uint32_t));
    t->count--;
    return;
  }
}

extern "C" long threadstack_top(t_threadstack *t, uint32_t *id) {
  if (!t || t->count <= 0) return 0;
  if (id) *id = t->ids[t->count - 1];
  return t->count;
}

// Lends the internal array, which a later push may replace, so keep the mutex while reading it. On
// an empty stack *ids is left unset and only the 0 count may be used.
extern "C" long threadstack_stack(t_threadstack *t, uint32_t **ids) {
  if (!t || t->count <= 0) return 0;
  if (ids) *ids = t->ids;
  return t->count;
}

extern "C" void threadstack_free(t_threadstack *t) {
  if (!t) return;
  // The fixed array is part of t, so only a grown array is freed separately.
  if (t->ids != t->fixed) sysmem_freeptr(t->ids);
  sysmem_freeptr(t);
}
