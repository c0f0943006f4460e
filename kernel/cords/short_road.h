/* Private: the short road of the typed sends (the outlet of the sender's
   own type, nothing watched, a send already running on the thread with the
   stack clear), inline, for the outlet senders and for the boxes on every
   message's road: a box's method drops the answer, so its send costs no
   second call and no answer.  Everything here is the host library's own.
   Any thread: each reads its own send record. */
#ifndef ZEK_KERNEL_CORDS_SHORT_ROAD_H
#define ZEK_KERNEL_CORDS_SHORT_ROAD_H

#include <atomic>
#include <cstdint>

#include "zek/zek.h"

#define ZEK_CORDS_HIDDEN __attribute__((visibility("hidden")))

namespace zek::cords {

/* One walk of the long road in progress on this thread. */
struct SendFrame {
  t_outlet *outlet;
  t_dll *next; /* the node the walk goes on with */
  bool dead;   /* the outlet was freed by a receiver */
  SendFrame *up;
};

/* A thread's send record. */
struct ThreadState {
  int32_t depth;
  /* the lowest stack address at which a send may start: the top of the
     address space until measured, so that no send finds room before */
  uintptr_t limit;
  /* what the short roads compare the stack with: the limit while a send
     runs on the thread, else the top of the address space, so that one
     comparison also says "inside a send": the nested short roads count no
     depth, and only the outermost send (which finds it closed) opens and
     closes it */
  uintptr_t gate;
  t_object *overflow_owner;
  int32_t overflow;
  SendFrame *frames;
  t_dll *retired; /* nodes removed during the sends, linked through d_prev */
  bool aborting;  /* the debugger's abort was seen: it ends with the outermost send */
  bool attention; /* overflow, aborting or retired: the outermost send finishes */
};
/* initial-exec: the host library is loaded at start-up, so its records sit
   at a fixed offset from the thread pointer and a send pays no lookup call */
#define ZEK_CORDS_SEND_STATE ZEK_CORDS_HIDDEN __attribute__((tls_model("initial-exec"))) constinit thread_local
extern ZEK_CORDS_SEND_STATE ThreadState t_send;

/* What the short road compares an outlet's type with: "bang", "int" and
   "float" while nothing is watched, else a symbol that is no outlet's type.
   Set by outlet.cpp's watch_changed(). */
extern ZEK_CORDS_HIDDEN std::atomic<t_symbol *> s_road_bang, s_road_int, s_road_float;

/* The walks over several cords (outlet.cpp). */
ZEK_CORDS_HIDDEN __attribute__((noinline)) void *bang_walk(t_outlet *o, t_dll *n);
ZEK_CORDS_HIDDEN __attribute__((noinline)) void *int_walk(t_outlet *o, t_dll *n, t_atom_long v);
ZEK_CORDS_HIDDEN __attribute__((noinline)) void *float_walk(t_outlet *o, t_dll *n, double v);

typedef void *(*fn_bang)(void *);
typedef void *(*fn_long)(void *, t_ptr_int);
typedef void *(*fn_double)(void *, double);

/* Which road a typed send takes: LONG (no outlet, another type, or
   something watched), CLOSED (the gate: no send runs on the thread, or the
   stack is low), else the short road over no cord, one (*one) or several
   (from *one). */
enum Road { LONG, CLOSED, WALK, ONE, NONE };
__attribute__((always_inline)) inline Road road(t_outlet *o, const std::atomic<t_symbol *> &type, t_dll **one) {
  if (__builtin_expect(!o || o->o_type != type.load(std::memory_order_relaxed), 0)) return LONG;
  /* the stack pointer against the gate, without a local's address (which
     would cost a frame) */
  bool closed;
  asm("cmp %%rsp, %1" : "=@ccae"(closed) : "m"(t_send.gate));
  if (__builtin_expect(closed, 0)) return CLOSED;
  t_dll *n = o->o_connections;
  if (!n) return NONE;
  *one = n;
  return __builtin_expect(n->d_next != nullptr, 0) ? WALK : ONE;
}

}  // namespace zek::cords

namespace zek {

/* outlet_bang, outlet_int and outlet_float for a caller that drops the
   answer; whatever is not the short road goes to them.  The receiver is
   never called as a tail call: every cord of a cycle must take stack, or
   the guard would never see a cycle of boxes (it would run for ever). */
#define ZEK_CORDS_NOT_TAIL() asm volatile("")
__attribute__((always_inline)) inline void send_bang(t_outlet *o) {
  using namespace cords;
  t_dll *n = nullptr;
  switch (road(o, s_road_bang, &n)) {
    case ONE: ((fn_bang)n->d_x2)(n->d_x1); ZEK_CORDS_NOT_TAIL(); return;
    case NONE: return;
    case WALK: bang_walk(o, n); return;
    default: outlet_bang(o); return;
  }
}

__attribute__((always_inline)) inline void send_int(t_outlet *o, t_atom_long v) {
  using namespace cords;
  t_dll *n = nullptr;
  switch (road(o, s_road_int, &n)) {
    case ONE: ((fn_long)n->d_x2)(n->d_x1, v); ZEK_CORDS_NOT_TAIL(); return;
    case NONE: return;
    case WALK: int_walk(o, n, v); return;
    default: outlet_int(o, v); return;
  }
}

__attribute__((always_inline)) inline void send_float(t_outlet *o, double v) {
  using namespace cords;
  t_dll *n = nullptr;
  switch (road(o, s_road_float, &n)) {
    case ONE: ((fn_double)n->d_x2)(n->d_x1, v); ZEK_CORDS_NOT_TAIL(); return;
    case NONE: return;
    case WALK: float_walk(o, n, v); return;
    default: outlet_float(o, v); return;
  }
}

}  // namespace zek

#endif
