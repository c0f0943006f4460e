/* Private: the debugger's nested event loop, replaceable so that tests
   (and, later, the interface) drive it. */
#ifndef ZEK_KERNEL_MSGSTACK_H
#define ZEK_KERNEL_MSGSTACK_H

#include "zek/zek.h"

struct msg_debug_loop {
  void (*run)(void *data);  /* runs until quit is called */
  void (*quit)(void *data); /* ends the innermost run */
  void *data;
};

extern "C" {
/* Null restores the default: "run" and "quit" to the object bound to
   "zekapplication". */
ZEK_API void msg_debug_setloop(const msg_debug_loop *loop);
/* Forgets every stack and setting (tests). */
ZEK_API void msg_debug_reset(void);
ZEK_API void msg_debug_setstatslevel(long level);
/* The senders' hooks: close the receiver's statistics entry after the
   hand-over, and end a wanted abort when the outermost send returns. */
ZEK_API void message_debug_close_stats(t_msg_stack *x);
ZEK_API void message_debug_end_abort(void);
}

#endif
