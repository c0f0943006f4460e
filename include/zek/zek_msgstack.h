/* Message-stack debugger: per-thread stacks of the sends in progress,
   stops before receivers while stepping or at break watchpoints, and an
   optional timed tree of the sends.
   Defined in libzekhost. */
#ifndef ZEK_MSGSTACK_H
#define ZEK_MSGSTACK_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct outlet;

enum { MSG_STACK_MAXARGS = 256, MSG_STATS_MAXENTRIES = 100000 };
#define MSG_DEBUG_AUTOSTEP_INTERVAL 2000.0

typedef struct _msg_stack_node {
  t_object n_ob;
  struct _msg_stack_node *n_below;
  struct _msg_stack_node *n_above;
  t_symbol *n_msg;
  int32_t n_argc;          /* at most MSG_STACK_MAXARGS */
  t_atom *n_argv;          /* heap copy */
  t_object *n_src;         /* owner of the sending outlet */
  t_object *n_dst;         /* receiver; an inlet's owner for an inlet */
  long n_outletindex;      /* 0-based position of the sending outlet */
  long n_inletindex;       /* stays 0 */
  int32_t n_watchpoint;    /* 0 for none */
} t_msg_stack_node;

typedef struct _msg_stack_stats t_msg_stack_stats;

typedef struct _msg_stack {
  t_object m_ob;
  void *m_thread;          /* thread identity */
  int32_t m_clients;
  t_msg_stack_node *m_base;
  t_msg_stack_node *m_top;
  t_msg_stack_stats *m_statsroot;
  t_msg_stack_stats *m_statscurrent;
  void *m_finished;        /* finished statistics roots */
  void *m_mutex;
} t_msg_stack;

ZEK_API void msg_stack_init(void);
ZEK_API t_msg_stack *msg_stack_current(void);
ZEK_API t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *dst, t_symbol *msg, long argc,
                                         t_atom *argv);
ZEK_API void msg_stack_pop(t_msg_stack *x);
ZEK_API t_msg_stack_node *msg_stack_top(t_msg_stack *x);
ZEK_API void msg_stack_obliterate(t_msg_stack *x);
ZEK_API long msg_stack_objectcount(void);
ZEK_API long msg_stack_contains_object(t_object *x);
ZEK_API void msg_stack_traceloop(t_msg_stack *x);

/* Hooks of the outlet senders; conn is the connection node taken. */
ZEK_API void message_debug_push_outlet(t_msg_stack *x, struct outlet *o, t_symbol *msg, long argc,
                                       t_atom *argv);
ZEK_API void message_debug_outlet_target(t_msg_stack *x, struct outlet *o, void *conn);
ZEK_API void message_debug_pop_outlet(t_msg_stack *x, struct outlet *o);
ZEK_API void message_debug_abort_pop_check(t_msg_stack *x, struct outlet *o);

/* The trace switch (the application's) and the debugger controls. */
ZEK_API void trace_enable(short flag);
ZEK_API long trace_isactive(void);
ZEK_API long msg_debug_intraceloop(void);
ZEK_API long msg_debug_wantabort(void);
ZEK_API void msg_debug_step(void);
ZEK_API void msg_debug_continue(void);
ZEK_API void msg_debug_autocontinue(void);
ZEK_API void msg_debug_abort(void);
ZEK_API void msg_debug_pause(void);
ZEK_API void msg_debug_setautostep(short flag);
ZEK_API void msg_debug_pollautostep(void);
ZEK_API long msg_debug_canstep(void);
ZEK_API long msg_debug_canpause(void);

ZEK_EXTERN_C_END

#endif
