/* Outlets and the send.  Sending takes no lock: the connection list is
   changed only inside the timer region.  A receiver may remove any cord of
   the outlet being walked, or free the outlet: a node removed while a send
   runs on the thread stays allocated, unlinked and delivering nothing,
   until the outermost send ends, so a walk goes on through it; the long
   road also keeps a frame, for the debugger.  Each thread's send record
   counts the nesting and stops sends that come too close to the end of
   the stack. */
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "kernel/cords/cords.h"
#include "kernel/cords/short_road.h"
#include "kernel/objects/inside_message.h"
#include "kernel/objects/live_objects.h"
#include "kernel/objects/msgstack.h"
#include "kernel/objects/patcher_services.h"
#include "kernel/objects/upcalls.h"
#include "platform/stack_extent.h"
#include "zek/zek.h"

namespace {
t_messlist *s_outlet_class;

/* stack kept free below the limit for the work a deepest send still does
   (posting alone formats into 2 KB buffers) */
constexpr size_t STACK_MARGIN = 64 * 1024;

/* threads unwinding from an overflow plus patchers with outlets disabled;
   changed only atomically.  Bit 30 is set while tracing is switched on, so
   a send learns with one load that it may take the short road. */
std::atomic<int32_t> s_outlet_insideoverflow{0};
constexpr int32_t WATCH_TRACING = 1 << 30;

inline int32_t watch() { return s_outlet_insideoverflow.load(std::memory_order_relaxed); }
inline bool overflow_counted() { return (watch() & ~WATCH_TRACING) != 0; }

using zek::cords::SendFrame;
using zek::cords::ThreadState;
using zek::cords::t_send;
using zek::cords::fn_bang;
using zek::cords::fn_long;
using zek::cords::fn_double;

uintptr_t stack_limit() {
  void *addr = nullptr;
  size_t size = 0;
  systhread_stackextent(&addr, &size);
  if (!addr) return 0;
  size_t margin = STACK_MARGIN < size / 4 ? STACK_MARGIN : size / 4;
  return (uintptr_t)addr + margin;
}

/* the limit is the top of the address space until the thread's first
   long road measures it */
inline bool measured(const ThreadState &ts) { return ts.limit != UINTPTR_MAX; }

inline ThreadState &send_state() {
  ThreadState &ts = t_send;
  if (__builtin_expect(!measured(ts), 0)) ts.limit = stack_limit();
  return ts;
}

/* The typed selectors, set when the outlet class is made (before any
   outlet exists), and the ones the short road compares an outlet's type
   with: the same while nothing is watched, else a symbol that is no
   outlet's type, so that one comparison tells both "typed as this sender"
   and "nothing watched".  Not null: null is an untyped outlet's type. */
t_symbol *s_bang, *s_int, *s_float, *s_list;
t_symbol s_watched{const_cast<char *>(""), nullptr};
}  // namespace

namespace zek::cords {
ZEK_CORDS_SEND_STATE ThreadState t_send = {0, UINTPTR_MAX, UINTPTR_MAX, nullptr, 0, nullptr, nullptr, false, false};
std::atomic<t_symbol *> s_road_bang{&s_watched}, s_road_int{&s_watched}, s_road_float{&s_watched};
}  // namespace zek::cords

namespace {
using zek::cords::s_road_bang;
using zek::cords::s_road_int;
using zek::cords::s_road_float;
/* for the untyped senders: non-null while nothing is watched */
std::atomic<t_symbol *> s_road_open{nullptr};
/* connection nodes that notify a monitor */
std::atomic<int32_t> s_monitored{0};

/* After every change of the watch word or the monitor count.  Whoever
   stores last has read both after its store, so the road always ends
   matching them. */
void watch_changed() {
  int32_t w, m;
  do {
    w = watch();
    m = s_monitored.load();
    bool open = !w && !m;
    s_road_bang.store(open ? s_bang : &s_watched);
    s_road_int.store(open ? s_int : &s_watched);
    s_road_float.store(open ? s_float : &s_watched);
    s_road_open.store(open ? s_list : nullptr);
  } while (watch() != w || s_monitored.load() != m);
}
inline void watch_add(int32_t d) {
  s_outlet_insideoverflow.fetch_add(d);
  watch_changed();
}
inline void monitored_changed(bool was, bool now) {
  if (was == now) return;
  s_monitored.fetch_add(now ? 1 : -1);
  watch_changed();
}

void c_outlet(void *) {
  s_bang = cords_syms().bang;
  s_int = cords_syms().int_;
  s_float = cords_syms().float_;
  s_list = cords_syms().list;
  watch_changed();
  c_new(gensym("outlet"), (method)outlet_free, (short)sizeof(t_outlet), 1, 0);
  addbang((method)outlet_bang);
  addint((method)outlet_int);
  addfloat((method)outlet_float);
  addmess((method)outlet_list, "list", ATOM_VARIABLE, 0);
  addmess((method)outlet_anything, "anything", ATOM_VARIABLE, 0);
}

t_outlet *outlet_alloc(t_object *owner, t_symbol *type) {
  if (!cords_outlet_class()) return nullptr;
  t_outlet *o = (t_outlet *)obj_new(&s_outlet_class, c_outlet);
  if (!o) return nullptr;
  o->o_connections = nullptr;
  o->o_owner = owner;
  o->o_type = type;
  o->o_chain = nullptr;
  o->o_next = nullptr;
  o->o_flags = 0;
  return o;
}

inline bool blocked(ThreadState &ts, t_outlet *o) {
  return overflow_counted() &&
         (ts.overflow || object_patcher_outletsdisabled(o->o_owner));
}

void monitor(t_dll *n, t_symbol *s, long argc, t_atom *argv) {
  if (n->d_flags & DLL_MONITOR_NOTIFY) dll_notify(n, gensym("monitor"), s, argc, argv);
}

void finish_outermost(ThreadState &ts);

/* Around a send that counts itself (the long road, the outermost short
   one): the first opens the gate, the last closes it and finishes. */
inline void enter(ThreadState &ts) {
  if (ts.depth++ == 0) ts.gate = ts.limit;
}
inline void close_gate(ThreadState &ts) {
  ts.gate = UINTPTR_MAX;
  if (__builtin_expect(ts.attention, 0)) finish_outermost(ts);
}
inline void leave(ThreadState &ts) {
  if (--ts.depth == 0) close_gate(ts);
}
/* the end of an outermost send of the short or open road, which alone
   counted itself */
inline void leave_outermost(ThreadState &ts) {
  ts.depth = 0;
  close_gate(ts);
}

/* At the outermost send of a thread that overflowed, saw the debugger's
   abort or removed cords. */
__attribute__((noinline)) void finish_outermost(ThreadState &ts) {
  ts.attention = false;
  while (t_dll *n = ts.retired) {
    ts.retired = n->d_prev;
    n->d_prev = n->d_next = nullptr;
    freeobject(n);
  }
  if (ts.aborting) {
    ts.aborting = false;
    message_debug_end_abort();
  }
  if (ts.overflow) {
    t_object *owner = ts.overflow_owner;
    ts.overflow_owner = nullptr;
    object_patcher_disableoutlets(owner);
    ts.overflow = 0;
    watch_add(-1);
  }
}

/* The message a send carries, as the debugger and monitors see it. */
struct Message {
  t_symbol *sel;
  long argc;
  t_atom *argv;
};

/* Nothing watched (no overflow, tracing or monitor) and the stack clear:
   a send needs the walk alone, with its safety and the depth. */
inline bool open_road(ThreadState &ts, t_outlet *o) {
  uintptr_t here;
  asm("mov %%rsp, %0" : "=r"(here)); /* a local's address would cost a frame */
  return o && s_road_open.load(std::memory_order_relaxed) != nullptr && here > ts.gate;
}

/* After a delivery of the open road found something watched (an overflow
   below, a patcher disabled, tracing switched on): whether the walk ends
   before n.  The outlet is read only while a node from n on is still
   linked, since freeing it removes every cord first; with none, nothing is
   left to deliver. */
__attribute__((noinline)) bool walk_ends(ThreadState &ts, t_outlet *o, t_dll *n) {
  if (!overflow_counted()) return false;
  if (ts.overflow) return true;
  for (t_dll *m = n; m; m = m->d_next)
    if (m->d_x1) return object_patcher_outletsdisabled(o->o_owner) != 0;
  return true;
}

/* The walk of the open road over a first node n: deliver(node) hands the
   message over.  No frame: a removed node stays readable (see the top). */
template <class Deliver>
__attribute__((always_inline)) inline void *plain_walk(ThreadState &ts, t_outlet *o, t_dll *n, Deliver deliver) {
  /* inside a send (the gate was open): the outermost counts for it */
  for (;;) {
    t_dll *next = n->d_next;
    deliver(n);
    if (!next) break;
    if (__builtin_expect(watch() != 0, 0) && walk_ends(ts, o, next)) break;
    n = next;
  }
  return (void *)1;
}

/* The send common to every sender.  deliver(node, target) finds the
   receiver's method, tells the cord's monitor, then calls target() (the
   debugger's look at the receiver) and hands the message over only when
   target() agrees; it answers false to end the walk. */
template <class Deliver>
void *send(t_outlet *o, const Message &msg, Deliver deliver) {
  if (!o) return nullptr;
  ThreadState &ts = send_state();
  if (blocked(ts, o)) return nullptr;
  enter(ts);
  void *result = nullptr;
  t_msg_stack *trace = nullptr;
  if (__builtin_expect(trace_isactive() != 0, 0)) {
    trace = msg_stack_current();
    if (msg_debug_wantabort() || msg_debug_intraceloop()) {
      if (msg_debug_wantabort()) {
        message_debug_abort_pop_check(trace, o);
        ts.aborting = ts.attention = true;
      }
      goto done;
    }
    message_debug_push_outlet(trace, o, msg.sel, msg.argc, msg.argv);
  }
  if ((uintptr_t)__builtin_frame_address(0) <= ts.limit) {
    if (trace) msg_stack_obliterate(trace);
    ts.overflow_owner = o->o_owner;
    ts.overflow = 1;
    ts.attention = true;
    watch_add(1);
    goto done;
  }
  {
    SendFrame f{o, nullptr, false, ts.frames};
    ts.frames = &f;
    for (t_dll *n = o->o_connections; n; n = f.next) {
      f.next = n->d_next;
      bool handed = false;
      auto target = [&]() -> bool {
        if (!trace) return true;
        message_debug_outlet_target(trace, o, n);
        if (msg_debug_wantabort()) {
          ts.aborting = ts.attention = true;
          message_debug_close_stats(trace);
          return false;
        }
        /* the outlet may have gone while the debugger held the walk */
        return handed = !f.dead;
      };
      bool go = deliver(n, target);
      if (handed) message_debug_close_stats(trace);
      if (!go || f.dead || blocked(ts, o)) break;
    }
    ts.frames = f.up;
    /* the debugger's node goes even when the outlet went during the walk */
    if (trace) message_debug_pop_outlet(trace, f.dead ? nullptr : o);
    result = (void *)1;
  }
done:
  leave(ts);
  return result;
}

/* The untyped path knows only the method array. */
method search(t_object *r, t_symbol *s) {
  /* a cord's receiver is live: the magic word suffices */
  t_messlist *m = r && r->o_magic == ZEK_OBJECT_MAGIC ? getml(r, s) : nullptr;
  if (!m) {
    nomess(r, s);
    return nullptr;
  }
  return m->m_fun;
}

long docheck(t_outlet *o, t_object *r, bool report) {
  if (!r) return 1;
  for (t_dll *n = o->o_connections; n; n = n->d_next) {
    if (n->d_x1 != r) continue;
    if (!report) return 1;
    object_warn(r, "outlet_add: already in table");
    break;
  }
  t_symbol *type = o->o_type;
  if (!type) return 0;
  method checkin = egetfn(r, cords_syms().checkin);
  if (checkin != (method)nullfn) {
    typedef long (*fn_checkin)(void *, t_symbol *);
    if (!((fn_checkin)checkin)(r, type)) return 0;
    if (report) {
      t_object *named = cords_is_inlet(r) ? ((t_inlet *)r)->i_owner : r;
      object_error(o->o_owner, "can't connect (%s) to (%s)", object_classname(o->o_owner)->s_name,
                   object_classname(named)->s_name);
      post("(doesn't match \"%s\")", type->s_name);
    }
    return 1;
  }
  if (zgetfn(r, type) || zgetfn(r, cords_syms().anything)) return 0;
  if ((type == cords_syms().list || type == cords_syms().float_ || type == cords_syms().int_) &&
      (zgetfn(r, cords_syms().int_) || zgetfn(r, cords_syms().float_)))
    return 0; /* lists are spread by stdlist */
  return 1;
}

void notify_chain(t_outlet *o, int depth) {
  if (!o || depth > 64) return;
  if (o->o_chain) {
    for (t_dll *b = o->o_chain->i_backlinks; b; b = b->d_next)
      notify_chain((t_outlet *)b->d_x2, depth + 1);
    return;
  }
  if (!o->o_owner) return;
  if (method m = zgetfn(o->o_owner, gensym("userconnect"))) m(o->o_owner, o);
}

t_dll *find_node(t_outlet *o, t_object *r) {
  for (t_dll *n = o ? o->o_connections : nullptr; n; n = n->d_next)
    if (n->d_x1 == r) return n;
  return nullptr;
}

/* The overflow error listener: frees itself on "errordismissed". */
/* The patcher and object are held without ownership: either may be freed
   before the message is shown or dismissed. */
struct ErrorListener {
  t_object ob;
  zek::LiveRef patcher;
  zek::LiveRef obj;
  t_qelem *qelem;
};
t_class *s_listener_class;
const char OVERFLOW_TEXT[] = "stack overflow -- outlets are disabled until this message is cleared";

/* every listener not yet freed, so that a patcher going frees its own;
   guarded by s_listeners_lock (an overflow may end on any thread) */
std::mutex s_listeners_lock;
std::vector<ErrorListener *> s_listeners;

void listener_free(ErrorListener *x) {
  {
    std::lock_guard<std::mutex> lock(s_listeners_lock);
    for (size_t i = 0; i < s_listeners.size(); i++)
      if (s_listeners[i] == x) {
        s_listeners.erase(s_listeners.begin() + (long)i);
        break;
      }
  }
  const t_zek_patcher_services *ps = zek_patcher_services();
  if (t_object *p = (t_object *)x->patcher.get())
    if (ps->set_outletsdisabled) ps->set_outletsdisabled(p, 0);
  watch_add(-1);
  if (x->qelem) zek::up::qelem_free(x->qelem);
}

void listener_dismissed(ErrorListener *x) { object_free(x); }

/* A patcher without a view has no one to dismiss the message: the text is
   the object's error (on the console, or standard output headless). */
void listener_show(ErrorListener *x) {
  t_object *patcher = (t_object *)x->patcher.get();
  t_object *obj = (t_object *)x->obj.get();
  if (!patcher) {
    object_free(x);
    return;
  }
  const t_zek_patcher_services *ps = zek_patcher_services();
  if (ps->error_obtrusive_owner) ps->error_obtrusive_owner(patcher, obj, OVERFLOW_TEXT, (t_object *)x, 0);
  else if (obj) object_error(obj, "%s", OVERFLOW_TEXT);
  else error("%s", OVERFLOW_TEXT);
}

/* first overflow may come on any thread */
t_class *listener_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("outlet_error_listener", nullptr, (method)listener_free,
                           sizeof(ErrorListener), nullptr, 0);
    if (!c) return;
    class_addmethod(c, (method)listener_dismissed, "errordismissed", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    s_listener_class = c;
  });
  return s_listener_class;
}
}  // namespace

/* the first outlet may be made on any thread */
t_class *cords_outlet_class(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    c_setup(nullptr, nullptr, 0, nullptr);
    c_outlet(nullptr);
    c_install(&s_outlet_class);
  });
  return s_outlet_class ? (t_class *)s_outlet_class[0].m_sym : nullptr;
}

bool cords_is_outlet(const void *x) {
  return object_valid(x) && s_outlet_class &&
         object_class((void *)x) == (t_class *)s_outlet_class[0].m_sym;
}

void cords_set_tracing(bool on) {
  if (on) s_outlet_insideoverflow.fetch_or(WATCH_TRACING);
  else s_outlet_insideoverflow.fetch_and(~WATCH_TRACING);
  watch_changed();
}

extern "C" t_outlet *c_outlet_new(t_object *owner, t_symbol *type) {
  t_outlet *o = outlet_alloc(owner, type);
  if (o && owner) {
    o->o_next = owner->o_outlet;
    owner->o_outlet = o;
  }
  return o;
}

extern "C" t_outlet *outlet_new(void *owner, const char *type) {
  return c_outlet_new((t_object *)owner, type ? gensym(type) : nullptr);
}
extern "C" t_outlet *bangout(void *owner) { return c_outlet_new((t_object *)owner, cords_syms().bang); }
extern "C" t_outlet *intout(void *owner) { return c_outlet_new((t_object *)owner, cords_syms().int_); }
extern "C" t_outlet *floatout(void *owner) { return c_outlet_new((t_object *)owner, cords_syms().float_); }
extern "C" t_outlet *listout(void *owner) { return c_outlet_new((t_object *)owner, cords_syms().list); }

extern "C" t_outlet *outlet_append(t_object *owner, t_symbol *name, t_symbol *type) {
  (void)name;
  t_outlet *o = outlet_alloc(owner, type);
  if (o && owner) {
    t_outlet **pp = &owner->o_outlet;
    while (*pp) pp = &(*pp)->o_next;
    *pp = o;
  }
  return o;
}

extern "C" long outlet_count(t_object *x) {
  long n = 0;
  for (t_outlet *o = x ? x->o_outlet : nullptr; o; o = o->o_next) n++;
  return n;
}

extern "C" t_outlet *outlet_nth(t_object *x, long n) {
  if (!x || n < 0) return nullptr;
  t_outlet *o = x->o_outlet;
  while (o && n--) o = o->o_next;
  return o;
}

extern "C" long outlet_ordinal(t_outlet *o) {
  if (!o || !o->o_owner) return 0;
  long n = 0;
  for (t_outlet *p = o->o_owner->o_outlet; p && p != o; p = p->o_next) n++;
  return n;
}

extern "C" t_class *outlet_getclass(void) { return cords_outlet_class(); }

extern "C" t_object *outlet_get(t_outlet *o) {
  return (o && o->o_connections) ? (t_object *)o->o_connections->d_x1 : nullptr;
}

extern "C" long outlet_connected(t_outlet *o, t_object *x) {
  if (!o || !x) return 0;
  for (t_dll *n = o->o_connections; n; n = n->d_next) {
    t_object *r = (t_object *)n->d_x1;
    if (r == x || (cords_is_inlet(r) && ((t_inlet *)r)->i_owner == x)) return 1;
  }
  return 0;
}

extern "C" void outlet_free(t_outlet *o) {
  if (!o) return;
  while (o->o_connections) outlet_rm(o, (t_object *)o->o_connections->d_x1);
  ThreadState &ts = t_send;
  for (SendFrame *f = ts.frames; f; f = f->up)
    if (f->outlet == o) {
      f->dead = true;
      f->next = nullptr;
    }
  if (o->o_owner && ts.overflow_owner == o->o_owner) ts.overflow_owner = nullptr;
  if (!o->o_owner) return;
  t_outlet **pp = &o->o_owner->o_outlet;
  while (*pp && *pp != o) pp = &(*pp)->o_next;
  if (!*pp) {
    bug("outlet: %s: didn't find it", object_classname(o->o_owner)->s_name);
    return;
  }
  *pp = o->o_next;
}

namespace {
enum class CordOp { check, add, remove };

/* Adds the node for (o, r) at the head: newest first, so a later cord sees
   the message before an earlier one.  Inside the timer region. */
long add_node(t_outlet *o, t_object *receiver) {
  t_dll *n = dll_new(o->o_connections);
  if (!n) return 1;
  n->d_x1 = receiver;
  n->d_x2 = o->o_type ? (void *)egetfn(receiver, o->o_type) : nullptr;
  o->o_connections = n;
  if (cords_is_inlet(receiver)) inlet_notify((t_inlet *)receiver, o, n);
  return 0;
}

/* A node removed while the thread sends stays allocated until the
   outermost send ends: unlinked, with its next kept for a walk standing on
   it, and delivering nothing (the empty method, no receiver). */
void retire(t_dll *n) {
  ThreadState &ts = t_send;
  if (ts.depth == 0) {
    freeobject(n);
    return;
  }
  if (n->d_prev) n->d_prev->d_next = n->d_next;
  if (n->d_next) n->d_next->d_prev = n->d_prev;
  n->d_x1 = nullptr;
  n->d_x2 = (void *)nullfn;
  n->d_prev = ts.retired;
  ts.retired = n;
  ts.attention = true;
}

void rm_node(t_outlet *o, t_object *receiver) {
  t_dll *n = find_node(o, receiver);
  if (!n) {
    bug("outlet_rm: wasn't in table");
    return;
  }
  if (cords_is_inlet(receiver)) inlet_notify((t_inlet *)receiver, o, nullptr);
  if (o->o_connections == n) o->o_connections = n->d_next;
  monitored_changed(n->d_flags & DLL_MONITOR_NOTIFY, false);
  /* a walk of this outlet that would go on with n goes on past it */
  for (SendFrame *f = t_send.frames; f; f = f->up)
    if (f->outlet == o && f->next == n) f->next = n->d_next;
  retire(n);
}

constexpr int CHAIN_DEPTH_MAX = 64;

/* Check (0 accepts), add (0 made) or remove one connection.  A chained
   outlet applies it to every outlet connected into its chain inlet, a
   chained inlet to every receiver of the outlet it forwards to; the
   logical connection is then recorded on the pair too. */
long cord_apply(CordOp op, t_outlet *o, t_object *r, bool report, int depth) {
  bool chained_out = (o->o_flags & OUTLET_CHAINED) != 0;
  bool chained_in = cords_is_inlet(r) && (((t_inlet *)r)->i_flags & INLET_CHAINED);
  if (!chained_out && !chained_in) {
    if (op == CordOp::remove) {
      rm_node(o, r);
      return 0;
    }
    if (docheck(o, r, report)) return 1;
    return op == CordOp::add ? add_node(o, r) : 0;
  }
  if (!cords_is_outlet(o)) {
    bug("chainapply");
    return 1;
  }
  if (depth >= CHAIN_DEPTH_MAX) {
    error("outlet loop");
    return 1;
  }
  long refused = 0;
  if (chained_out) {
    for (t_dll *b = o->o_chain ? o->o_chain->i_backlinks : nullptr; b; b = b->d_next) {
      t_outlet *p = (t_outlet *)b->d_x2;
      if ((t_object *)p == r || p == o) {
        error("outlet loop");
        return 1;
      }
      if (!cords_is_outlet(p)) {
        bug("chainapply");
        return 1;
      }
      refused |= cord_apply(op, p, r, report, depth + 1);
    }
  } else {
    t_object *via = ((t_inlet *)r)->i_who;
    if (cords_is_outlet(via))
      for (t_dll *n = ((t_outlet *)via)->o_connections; n; n = n->d_next)
        refused |= cord_apply(op, o, (t_object *)n->d_x1, report, depth + 1);
  }
  switch (op) {
    case CordOp::check: return refused;
    case CordOp::add: return refused ? refused : add_node(o, r);
    case CordOp::remove: rm_node(o, r); return 0;
  }
  return 1;
}
}  // namespace

extern "C" long outlet_canadd(t_outlet *o, t_object *receiver) {
  if (!o) return 0;
  return cord_apply(CordOp::check, o, receiver, false, 0) ? 0 : 1;
}

extern "C" long outlet_add(t_outlet *o, t_object *receiver) {
  if (!o) return 1;
  critical_enter(nullptr);
  long refused = cord_apply(CordOp::add, o, receiver, true, 0);
  critical_exit(nullptr);
  return refused;
}

extern "C" void outlet_rm(t_outlet *o, t_object *receiver) {
  if (!o) return;
  critical_enter(nullptr);
  cord_apply(CordOp::remove, o, receiver, false, 0);
  critical_exit(nullptr);
}

extern "C" void outlet_notify(t_outlet *o) { notify_chain(o, 0); }

/* Nodes that notify a monitor are counted: while any exists, every typed
   send takes the long road, which tells them. */
extern "C" void outlet_addmonitor(t_outlet *o, t_object *mon, t_object *receiver, t_symbol *key,
                                  long flags) {
  if (t_dll *n = find_node(o, receiver)) {
    bool was = n->d_flags & DLL_MONITOR_NOTIFY;
    dll_addentry(n, flags, key, mon);
    monitored_changed(was, n->d_flags & DLL_MONITOR_NOTIFY);
  }
}

extern "C" void outlet_removemonitor(t_outlet *o, t_object *receiver, t_symbol *key, long flags) {
  if (t_dll *n = find_node(o, receiver)) {
    bool was = n->d_flags & DLL_MONITOR_NOTIFY;
    dll_removeentry(n, flags, key);
    monitored_changed(was, n->d_flags & DLL_MONITOR_NOTIFY);
  }
}

namespace {
/* The method a typed outlet's node caches, and its receiver. */
inline method cached(t_dll *n, void **r) {
  *r = n->d_x1;
  return (method)n->d_x2;
}

/* The walk of a typed send over several cords: the outlet is of the
   sender's own type and nothing was watched when it began (no monitor
   anywhere).  Walk safety and the depth are kept as on the long road. */
template <class Deliver>
__attribute__((always_inline)) inline void *typed_walk(t_outlet *o, t_dll *first, Deliver deliver) {
  return plain_walk(t_send, o, first, [&](t_dll *n) { deliver((method)n->d_x2, n->d_x1); });
}

/* An open road found the gate closed or something watched.  The
   thread's outermost send opens the gate and takes the open road again
   (which goes on to the long road itself when something is watched); a
   send inside one, or the first of a thread, whose stack is not yet
   measured, takes the long road. */
template <class Again, class LongRoad>
__attribute__((noinline)) void *outermost(Again again, LongRoad long_road) {
  ThreadState &ts = t_send;
  if (__builtin_expect(ts.depth != 0 || !measured(ts), 0)) return long_road();
  ts.depth = 1;
  ts.gate = ts.limit;
  void *r = again();
  leave_outermost(ts);
  return r;
}

/* A typed send of the short road's type found the gate closed.  The
   thread's outermost send with the stack clear (never so before the
   stack is measured) opens the gate and serves the cords (call(node) one,
   walk(node) several from the first); a send inside one, whose stack is
   low, takes the long road, which stops it. */
template <class Call, class Walk, class LongRoad>
__attribute__((always_inline)) inline void *typed_outermost(t_outlet *o, Call call, Walk walk, LongRoad long_road) {
  ThreadState &ts = t_send;
  uintptr_t here;
  asm("mov %%rsp, %0" : "=r"(here));
  if (__builtin_expect(ts.depth != 0 || here <= ts.limit, 0)) return long_road();
  ts.depth = 1;
  ts.gate = ts.limit;
  if (t_dll *n = o->o_connections) {
    if (n->d_next) walk(n);
    else call((method)n->d_x2, n->d_x1);
  }
  leave_outermost(ts);
  return (void *)1;
}

__attribute__((noinline)) void tell_bang(t_dll *n) {
  t_atom a;
  atom_setsym(&a, s_bang);
  monitor(n, s_bang, 1, &a);
}
__attribute__((noinline)) void tell_long(t_dll *n, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  monitor(n, s_int, 1, &a);
}
__attribute__((noinline)) void tell_float(t_dll *n, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  monitor(n, s_float, 1, &a);
}

__attribute__((noinline)) void *bang_long_road(t_outlet *o) {
  return send(o, Message{cords_syms().bang, 0, nullptr}, [o](t_dll *n, auto &target) {
    t_symbol *bang = cords_syms().bang;
    void *r = n->d_x1;
    method m = o->o_type == bang ? cached(n, &r) : search((t_object *)r, bang);
    if (!m) return true;
    if (n->d_flags & DLL_MONITOR_NOTIFY) tell_bang(n);
    if (!target()) return false;
    m(r);
    return true;
  });
}

__attribute__((noinline)) void *int_long_road(t_outlet *o, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return send(o, Message{cords_syms().int_, 1, &a}, [o, v](t_dll *n, auto &target) {
    t_symbol *s = cords_syms().int_;
    void *r = n->d_x1;
    method m = o->o_type == s ? cached(n, &r) : search((t_object *)r, s);
    if (!m) return true;
    if (n->d_flags & DLL_MONITOR_NOTIFY) tell_long(n, v);
    if (!target()) return false;
    ((fn_long)m)(r, v);
    return true;
  });
}

__attribute__((noinline)) void *float_long_road(t_outlet *o, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return send(o, Message{cords_syms().float_, 1, &a}, [o, v](t_dll *n, auto &target) {
    t_symbol *s = cords_syms().float_;
    void *r = n->d_x1;
    method m = o->o_type == s ? cached(n, &r) : search((t_object *)r, s);
    if (!m) return true;
    if (n->d_flags & DLL_MONITOR_NOTIFY) tell_float(n, v);
    if (!target()) return false;
    ((fn_double)m)(r, v);
    return true;
  });
}

}  // namespace

void *zek::cords::bang_walk(t_outlet *o, t_dll *n) {
  return typed_walk(o, n, [](method m, void *r) { ((fn_bang)m)(r); });
}
void *zek::cords::int_walk(t_outlet *o, t_dll *n, t_atom_long v) {
  return typed_walk(o, n, [v](method m, void *r) { ((fn_long)m)(r, v); });
}
void *zek::cords::float_walk(t_outlet *o, t_dll *n, double v) {
  return typed_walk(o, n, [v](method m, void *r) { ((fn_double)m)(r, v); });
}

namespace {
/* A typed sender: call(method, receiver) hands its value over, walk(node)
   serves several cords from the first, closed() the outermost send and
   long_road() what is not the short road's.  One cord needs no frame, as
   nothing of the outlet or its node is read after the receiver returns. */
template <class Call, class Walk, class Closed, class LongRoad>
__attribute__((always_inline)) inline void *typed_send(t_outlet *o, const std::atomic<t_symbol *> &type,
                                                       Call call, Walk walk, Closed closed, LongRoad long_road) {
  using namespace zek::cords;
  t_dll *n = nullptr;
  switch (road(o, type, &n)) {
    case ONE: break;
    case NONE: return (void *)1;
    case WALK: return walk(n);
    case CLOSED: return closed();
    default: return long_road();
  }
  call((method)n->d_x2, n->d_x1);
  return (void *)1;
}

constexpr auto call_bang = [](method m, void *r) { ((fn_bang)m)(r); };
__attribute__((noinline)) void *bang_outermost(t_outlet *o) {
  return typed_outermost(
      o, call_bang, [o](t_dll *n) { return zek::cords::bang_walk(o, n); }, [o] { return bang_long_road(o); });
}
__attribute__((noinline)) void *int_outermost(t_outlet *o, t_atom_long v) {
  return typed_outermost(
      o, [v](method m, void *r) { ((fn_long)m)(r, v); }, [o, v](t_dll *n) { return zek::cords::int_walk(o, n, v); },
      [o, v] { return int_long_road(o, v); });
}
__attribute__((noinline)) void *float_outermost(t_outlet *o, double v) {
  return typed_outermost(
      o, [v](method m, void *r) { ((fn_double)m)(r, v); },
      [o, v](t_dll *n) { return zek::cords::float_walk(o, n, v); }, [o, v] { return float_long_road(o, v); });
}
}  // namespace

extern "C" void *outlet_bang(t_outlet *o) {
  return typed_send(
      o, s_road_bang, call_bang, [o](t_dll *n) { return zek::cords::bang_walk(o, n); },
      [o] { return bang_outermost(o); }, [o] { return bang_long_road(o); });
}

extern "C" void *outlet_int(t_outlet *o, t_atom_long v) {
  return typed_send(
      o, s_road_int, [v](method m, void *r) { ((fn_long)m)(r, v); },
      [o, v](t_dll *n) { return zek::cords::int_walk(o, n, v); }, [o, v] { return int_outermost(o, v); },
      [o, v] { return int_long_road(o, v); });
}

extern "C" void *outlet_float(t_outlet *o, double v) {
  return typed_send(
      o, s_road_float, [v](method m, void *r) { ((fn_double)m)(r, v); },
      [o, v](t_dll *n) { return zek::cords::float_walk(o, n, v); }, [o, v] { return float_outermost(o, v); },
      [o, v] { return float_long_road(o, v); });
}

namespace {
__attribute__((noinline)) void *list_long_road(t_outlet *o, short argc, t_atom *argv) {
  return send(o, Message{cords_syms().list, argc, argv}, [argc, argv](t_dll *n, auto &target) {
    t_symbol *list = cords_syms().list;
    t_object *r = (t_object *)n->d_x1;
    monitor(n, list, argc, argv);
    if (!target()) return false;
    stdlist(r, list, argc, argv);
    return true;
  });
}

__attribute__((noinline)) void *anything_long_road(t_outlet *o, t_symbol *s, short argc, t_atom *argv,
                                                   long exact) {
  return send(o, Message{s, argc, argv}, [s, argc, argv, exact](t_dll *n, auto &target) {
    t_object *r = (t_object *)n->d_x1;
    t_messlist *m = cords_lookup(r, s, exact);
    if (!m) return true;
    monitor(n, s, argc, argv);
    if (!target()) return false;
    typedmess_fun(r, m, s, argc, argv);
    return true;
  });
}

/* The open road; one cord needs no frame, as on the typed road. */
template <class Deliver>
__attribute__((always_inline)) inline void *open_walk(ThreadState &ts, t_outlet *o, Deliver deliver) {
  t_dll *n = o->o_connections;
  if (!n) return (void *)1;
  if (__builtin_expect(n->d_next != nullptr, 0)) return plain_walk(ts, o, n, deliver);
  deliver(n);
  return (void *)1;
}

void *anything_send(t_outlet *o, t_symbol *s, short argc, t_atom *argv, long exact) {
  ThreadState &ts = t_send;
  if (__builtin_expect(!open_road(ts, o), 0))
    return outermost(
        [=] { return anything_send(o, s, argc, argv, exact); },
        [=] { return anything_long_road(o, s, argc, argv, exact); });
  return open_walk(ts, o, [=](t_dll *n) {
    t_object *r = (t_object *)n->d_x1;
    if (!r) return; /* removed during the walk */
    if (t_messlist *m = cords_lookup(r, s, exact)) typedmess_fun(r, m, s, argc, argv);
  });
}
}  // namespace

extern "C" void *outlet_list(t_outlet *o, t_symbol *s, short argc, t_atom *argv) {
  (void)s;
  ThreadState &ts = t_send;
  if (__builtin_expect(!open_road(ts, o), 0))
    return outermost(
        [=] { return outlet_list(o, s, argc, argv); }, [=] { return list_long_road(o, argc, argv); });
  return open_walk(ts, o, [=](t_dll *n) {
    if (n->d_x1) stdlist((t_object *)n->d_x1, s_list, argc, argv);
  });
}

extern "C" void *outlet_anything(t_outlet *o, t_symbol *s, short argc, t_atom *argv) {
  return anything_send(o, s, argc, argv, 0);
}

extern "C" void *outlet_anything_exact(t_outlet *o, t_symbol *s, short argc, t_atom *argv) {
  return anything_send(o, s, argc, argv, 1);
}

extern "C" void substmess(t_object *x, t_outlet *stop, t_outlet *first, t_symbol *s, short argc,
                          t_atom *argv) {
  if (!object_valid(x)) return;
  struct Lent {
    t_outlet *o;
    t_dll *connections;
    t_symbol *type;
  };
  /* sized to the object's outlets, so no count of outlets overruns it */
  std::vector<Lent> saved;
  t_outlet *g = first;
  for (t_outlet *xo = x->o_outlet; xo && g && g != stop; xo = xo->o_next, g = g->o_next) {
    saved.push_back({xo, xo->o_connections, xo->o_type});
    xo->o_connections = g->o_connections;
    xo->o_type = g->o_type;
  }
  typedmess(x, s, argc, argv);
  for (Lent &l : saved) {
    l.o->o_connections = l.connections;
    l.o->o_type = l.type;
  }
}

extern "C" void *outlet_substmess(t_outlet *o, t_outlet *first, t_symbol *s, short argc,
                                  t_atom *argv) {
  return send(o, Message{s, argc, argv}, [o, first, s, argc, argv](t_dll *n, auto &target) {
    t_object *r = (t_object *)n->d_x1;
    if (cords_is_inlet(r)) {
      r = ((t_inlet *)r)->i_owner;
      if (!object_valid(r)) {
        error("grab: can only connect to leftmost inlet");
        return true;
      }
    }
    monitor(n, s, argc, argv);
    if (!target()) return false;
    substmess(r, o, first, s, argc, argv);
    return true;
  });
}

extern "C" void *outlet_fanmess(t_outlet *o, t_outlet *first, t_symbol *s, short argc,
                                t_atom *argv) {
  return send(o, Message{s, argc, argv}, [first, s, argc, argv](t_dll *n, auto &target) {
    t_outlet *r = (t_outlet *)n->d_x1;
    monitor(n, s, argc, argv);
    if (!target()) return false;
    outlet_substmess(r, first, s, argc, argv);
    return true;
  });
}

extern "C" void outlet_msg(t_outlet *o, t_symbol *classname, t_symbol *msg, short argc,
                           t_atom *argv) {
  if (!o) return;
  for (t_dll *n = o->o_connections, *next; n; n = next) {
    next = n->d_next;
    t_object *r = (t_object *)n->d_x1;
    if (!cords_is_inlet(r)) continue;
    t_object *owner = ((t_inlet *)r)->i_owner;
    if (owner && object_classname(owner) == classname)
      object_method(owner, msg, (long)argc, argv);
  }
}

extern "C" void nomess(t_object *x, t_symbol *s) {
  if (!object_valid(x)) error("bad receiver");
  else if (!s) error("bad message");
  else object_error(x, "doesn't understand \"%s\"", s->s_name);
}

extern "C" t_object *object_top_patcher(t_object *x) {
  if (!x) return nullptr;
  t_object *p = nullptr;
  if (object_obex_lookup(x, gensym("#P"), &p) != 0 || !p) return nullptr;
  const t_zek_patcher_services *ps = zek_patcher_services();
  return ps->get_toppatcher ? ps->get_toppatcher(p) : nullptr;
}

extern "C" long object_patcher_outletsdisabled(t_object *x) {
  t_object *top = object_top_patcher(x);
  const t_zek_patcher_services *ps = zek_patcher_services();
  return (top && ps->get_outletsdisabled) ? ps->get_outletsdisabled(top) : 0;
}

extern "C" void object_patcher_disableoutlets(t_object *x) {
  t_object *top = object_top_patcher(x);
  const t_zek_patcher_services *ps = zek_patcher_services();
  if (!top || !ps->set_outletsdisabled) return;
  if (ps->get_outletsdisabled && ps->get_outletsdisabled(top)) return;
  t_class *c = listener_class();
  ErrorListener *l = c ? (ErrorListener *)object_alloc(c) : nullptr;
  if (!l) return;
  ps->set_outletsdisabled(top, 1);
  watch_add(1);
  l->patcher.set(top);
  l->obj.set(x);
  {
    std::lock_guard<std::mutex> lock(s_listeners_lock);
    s_listeners.push_back(l);
  }
  /* the view is the main thread's business */
  l->qelem = zek::up::qelem_new(l, (method)listener_show);
  if (l->qelem) zek::up::qelem_set(l->qelem);
  else listener_show(l);
}
extern "C" void *outlet_atoms(t_outlet *o, short argc, t_atom *argv) {
  if (argc <= 0 || !argv) return nullptr;
  if (argc == 1) {
    switch (argv[0].a_type) {
      case ATOM_LONG: return outlet_int(o, argv[0].a_w.w_long);
      case ATOM_FLOAT: return outlet_float(o, argv[0].a_w.w_float);
      case ATOM_SYMBOL: return outlet_anything(o, argv[0].a_w.w_sym, 0, nullptr);
      default: return nullptr;
    }
  }
  switch (argv[0].a_type) {
    case ATOM_LONG:
    case ATOM_FLOAT: return outlet_list(o, gensym("list"), argc, argv);
    case ATOM_SYMBOL: return outlet_anything(o, argv[0].a_w.w_sym, (short)(argc - 1), argv + 1);
    default: return nullptr;
  }
}

extern "C" void zek_patcher_services_patcherfreed(t_object *toppatcher) {
  if (!toppatcher) return;
  std::vector<ErrorListener *> mine;
  {
    std::lock_guard<std::mutex> lock(s_listeners_lock);
    for (ErrorListener *l : s_listeners)
      if (l->patcher.obj == toppatcher) mine.push_back(l);
  }
  for (ErrorListener *l : mine) object_free(l);
}

int32_t zek::send_depth() { return t_send.depth; }
