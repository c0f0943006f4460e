/* Message-stack debugger: each thread's stack of the sends in progress,
   stops before receivers (stepping, break watchpoints) inside a nested
   event loop, and an optional timed tree of the sends.  The stacks stay
   empty unless the application switches tracing on. */
#include "kernel/cords/cords.h"
#include "kernel/objects/msgstack.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_preferences.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
}

namespace {
// One timed send and, through children, the sends it caused. Sender and receiver are kept as class
// names rather than object pointers, so a tree can still be printed after its objects are freed.
struct _msg_stack_stats_rec {
  _msg_stack_stats_rec *parent;
  std::vector<_msg_stack_stats_rec *> children;
  t_symbol *msg;
  long argc;
  t_atom argv[4];
  t_symbol *sender, *receiver;
  double start, end;
  bool root;
};
}  // namespace
// Adds nothing to its base. stats_open makes the records as this type, which is what lets
// stats_close cast a parent pointer back down to it.
struct _msg_stack_stats : _msg_stack_stats_rec {};

namespace {
// The sends and the controls talk through these flags: stepping stops before the next receiver,
// wantabort stays up until the stack empties or message_debug_end_abort, and ignorebreaks silences
// watchpoints but not stepping.
std::atomic<char> g_trace{0}, g_stepping{0}, g_wantabort{0}, g_intraceloop{0}, g_ignorebreaks{0},
    g_autostep{0};
std::atomic<double> g_nextstep{0.0};
std::atomic<long> g_statslevel{0};
std::atomic<long> g_statscount{0};

// Guards g_stacks. Where both locks are needed this one is taken before a stack's own mutex, as in
// msg_debug_reset; keep that order.
std::mutex g_tablemutex;
std::map<std::thread::id, t_msg_stack *> g_stacks; /* never freed */

msg_debug_loop g_loop;
std::atomic<bool> g_loopset{false};

t_symbol *sym(const char *s) { return gensym(s); }

/* An inlet stands for its owner. */
t_object *inlet_owner(t_object *x) {
  static t_symbol *s_inlet = gensym("inlet");
  // Validity is asked before the class name, so a stale pointer is handed back as it came instead
  // of being read as an inlet.
  if (x && object_valid(x) && object_classname(x) == s_inlet) return (t_object *)((t_inlet *)x)->i_owner;
  return x;
}

// A null or invalid object gives the empty symbol, so the statistics have a name to print in any
// case.
t_symbol *classname(t_object *x) { return x && object_valid(x) ? object_classname(x) : gensym(""); }

void notify_modified(t_msg_stack *x) {
  if (x->m_clients > 0) object_notify(x, sym("modified"), nullptr);
}

std::mutex &stack_mutex(t_msg_stack *x) { return *(std::mutex *)x->m_mutex; }

/* The senders read the switch with their one test of the slow road. */
void set_trace(char on) {
  // Two switches that must agree: g_trace is read in this file, the cords' one by the senders.
  // Change them through here.
  g_trace.store(on);
  cords_set_tracing(on != 0);
}

// With overdrive on, just the main thread counts as traced; with it off, any thread does.
bool tracing_here() {
  return g_trace.load() && (!zek::up::sched_overdrive_get() || systhread_ismainthread());
}

// Runs the installed loop, or else sends "run" to the application object. loop_quit makes the same
// choice, so the loop must not be swapped while one is running.
void loop_run() {
  if (g_loopset.load()) {
    g_loop.run(g_loop.data);
    return;
  }
  t_object *app = gensym("zekapplication")->s_thing;
  if (app) object_method(app, sym("run"));
}

void loop_quit() {
  if (g_loopset.load()) {
    g_loop.quit(g_loop.data);
    return;
  }
  t_object *app = gensym("zekapplication")->s_thing;
  if (app) object_method(app, sym("quit"));
}

/* ---- statistics ---------------------------------------------------------- */
_msg_stack_stats *stats_open(t_msg_stack *x, t_symbol *msg, long argc, t_atom *argv, t_symbol *sender,
                             t_symbol *receiver, bool root) {
  // At the limit no record is made and the tree stays as it was. The count covers all threads
  // together.
  if (g_statscount.load() >= MSG_STATS_MAXENTRIES) return nullptr;
  g_statscount++;
  _msg_stack_stats *e = new _msg_stack_stats();
  e->parent = x->m_statscurrent;
  e->msg = msg;
  // The true count is kept though four atoms at most are copied: a list of seven stores the first
  // four, and stats_print sees argc 7 and adds the dots.
  e->argc = argc;
  for (long i = 0; i < argc && i < 4; i++) e->argv[i] = argv[i];
  e->sender = sender;
  e->receiver = receiver;
  e->start = zek::up::systimer_gettime();
  e->root = root;
  // The new record hangs under the one still open, then becomes the open one itself, so sends made
  // by its receiver nest a level deeper.
  if (x->m_statscurrent) x->m_statscurrent->children.push_back(e);
  x->m_statscurrent = e;
  if (root) x->m_statsroot = e;
  return e;
}

// Prints a record, then its children one level deeper, with a plus sign per level. At depth 2 a
// "list" of 1 and 2 sent to class "foo" starts "++$foo::list(1 2)".
void stats_print(_msg_stack_stats_rec *e, int depth) {
  std::string indent((size_t)depth, '+');
  std::string args;
  for (long i = 0; i < e->argc && i < 4; i++) {
    if (i) args += " ";
    const t_atom &a = e->argv[i];
    // Bounds what one argument may add: a symbol name is cut at 63 characters.
    char buf[64];
    if (a.a_type == ATOM_LONG) snprintf(buf, sizeof buf, "%ld", (long)a.a_w.w_long);
    else if (a.a_type == ATOM_FLOAT) snprintf(buf, sizeof buf, "%g", (double)a.a_w.w_float);
    else if (a.a_type == ATOM_SYMBOL && a.a_w.w_sym) snprintf(buf, sizeof buf, "%s", a.a_w.w_sym->s_name);
    else snprintf(buf, sizeof buf, "?");
    args += buf;
  }
  if (e->argc > 4) args += ", ...";
  post("%s$%s::%s(%s) - sender=%s, time=%f", indent.c_str(), e->receiver ? e->receiver->s_name : "",
       e->msg ? e->msg->s_name : "", args.c_str(), e->sender ? e->sender->s_name : "", e->end - e->start);
  for (auto *c : e->children) stats_print(c, depth + 1);
}

void stats_close(t_msg_stack *x) {
  _msg_stack_stats *e = x->m_statscurrent;
  // While an abort is wanted, records are left open and nothing is printed.
  if (!e || g_wantabort.load()) return;
  e->end = zek::up::systimer_gettime();
  x->m_statscurrent = (_msg_stack_stats *)e->parent;
  // The root closes last, so its children already have their end times and the whole tree can be
  // printed at once.
  if (e->root) {
    auto *finished = (std::vector<_msg_stack_stats *> *)x->m_finished;
    finished->push_back(e);
    x->m_statsroot = nullptr;
    post("think we're back at top for %s", e->receiver ? e->receiver->s_name : "");
    stats_print(e, 0);
  }
}
// Levels 0 and 1 leave the timing off; it starts at 2.
bool stats_on() { return g_statslevel.load() > 1; }
}  // namespace

/* ---- stacks ---------------------------------------------------------------- */

namespace {
t_class *g_stack_class, *g_node_class;
std::once_flag g_classes_once;

void *stack_getbase(t_msg_stack *x) { return x->m_base; }
void *stack_gettop(t_msg_stack *x) { return msg_stack_top(x); }
void *stack_addclient(t_msg_stack *x) {
  x->m_clients++;
  return nullptr;
}
void *stack_removeclient(t_msg_stack *x) {
  x->m_clients--;
  return nullptr;
}
// Both fields are untyped pointers, so the casts must name the types msg_stack_current allocated
// them with.
void stack_free(t_msg_stack *x) {
  delete (std::mutex *)x->m_mutex;
  delete (std::vector<_msg_stack_stats *> *)x->m_finished;
}

// Counts from x up to the top, x included: asked of the base it gives the stack's depth, asked of
// the top it gives 1.
void *node_getsize(t_msg_stack_node *x) {
  long n = 0;
  for (t_msg_stack_node *p = x; p; p = p->n_above) n++;
  return (void *)(t_ptr_int)n;
}
// Index 0 is x itself, and so is a negative one. With three nodes, index 2 from the base is the
// top and index 3 gives null.
void *node_getindex(t_msg_stack_node *x, long n) {
  t_msg_stack_node *p = x;
  while (p && n-- > 0) p = p->n_above;
  return p;
}
void *node_getsrc(t_msg_stack_node *x) { return x->n_src; }
void *node_getdst(t_msg_stack_node *x) { return x->n_dst; }
void node_free(t_msg_stack_node *x) {
  std::free(x->n_argv);
  x->n_argv = nullptr;
}

template <class F>
method meth(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Called from msg_stack_init and again when a stack is made, so a thread that sends before
// start-up has finished still finds the classes registered.
void make_classes() {
  std::call_once(g_classes_once, [] {
    t_symbol *nobox = gensym("nobox");
    t_class *c = class_new("msg_stack", nullptr, meth(stack_free), (long)sizeof(t_msg_stack), nullptr, 0);
    class_addmethod(c, meth(stack_getbase), "getstackbase", ATOM_UNTYPED, 0);
    class_addmethod(c, meth(stack_gettop), "getstacktop", ATOM_UNTYPED, 0);
    class_addmethod(c, meth(stack_addclient), "addclient", ATOM_UNTYPED, 0);
    class_addmethod(c, meth(stack_removeclient), "removeclient", ATOM_UNTYPED, 0);
    class_register(nobox, c);
    g_stack_class = c;
    c = class_new("msg_stack_node", nullptr, meth(node_free), (long)sizeof(t_msg_stack_node), nullptr, 0);
    class_addmethod(c, meth(node_getsize), "getsize", ATOM_UNTYPED, 0);
    class_addmethod(c, meth(node_getindex), "getindex", ATOM_UNTYPED, 0);
    class_addmethod(c, meth(node_getsrc), "getsrc", ATOM_UNTYPED, 0);
    class_addmethod(c, meth(node_getdst), "getdst", ATOM_UNTYPED, 0);
    class_register(nobox, c);
    g_node_class = c;
  });
}
}  // namespace

extern "C" void msg_stack_init(void) {
  make_classes();
  // What is stored is the address of a function, not an object: whoever reads this symbol must
  // cast it back and call it, and must not send it messages.
  gensym("__MSG_STACK_CURRENT__")->s_thing = (t_object *)(void *)msg_stack_current;
}

extern "C" t_msg_stack *msg_stack_current(void) {
  std::lock_guard<std::mutex> g(g_tablemutex);
  // A reference into the map: the look-up inserts null for a new thread, and the assignment below
  // fills that same entry.
  t_msg_stack *&x = g_stacks[std::this_thread::get_id()];
  if (!x) {
    make_classes();
    x = (t_msg_stack *)object_alloc(g_stack_class);
    x->m_thread = (void *)systhread_self();
    x->m_mutex = new std::mutex();
    x->m_finished = new std::vector<_msg_stack_stats *>();
    object_register(sym("stack"), symbol_unique(), x);
  }
  return x;
}

// Links a new node on top. Its arguments are a copy the node owns, cut at MSG_STACK_MAXARGS, so
// they outlast the caller's array; node_free releases them.
extern "C" t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *dst, t_symbol *msg, long argc,
                                            t_atom *argv) {
  std::lock_guard<std::mutex> g(stack_mutex(x));
  t_msg_stack_node *n = (t_msg_stack_node *)object_alloc(g_node_class);
  n->n_dst = dst ? inlet_owner(dst) : nullptr;
  n->n_msg = msg;
  if (argc > MSG_STACK_MAXARGS) argc = MSG_STACK_MAXARGS;
  if (argc > 0 && argv) {
    n->n_argc = (int32_t)argc;
    n->n_argv = (t_atom *)std::malloc(sizeof(t_atom) * (size_t)argc);
    std::memcpy(n->n_argv, argv, sizeof(t_atom) * (size_t)argc);
  }
  // Nodes get a registered name just while a client is watching, which spares other sends the
  // cost.
  if (x->m_clients > 0) object_register(sym("stack"), symbol_unique(), n);
  // The first node is base and top at once; the base then stays put until the stack is empty.
  if (!x->m_base) x->m_base = n;
  n->n_below = x->m_top;
  if (x->m_top) x->m_top->n_above = n;
  x->m_top = n;
  return n;
}

extern "C" void msg_stack_pop(t_msg_stack *x) {
  std::lock_guard<std::mutex> g(stack_mutex(x));
  t_msg_stack_node *n = x->m_top;
  if (!n) return;
  x->m_top = n->n_below;
  if (x->m_top) x->m_top->n_above = nullptr;
  else x->m_base = nullptr;
  // Runs node_free with the stack's mutex held, so that function must not lock the stack.
  object_free(n);
}

extern "C" t_msg_stack_node *msg_stack_top(t_msg_stack *x) {
  std::lock_guard<std::mutex> g(stack_mutex(x));
  return x->m_top;
}

// Holds no lock itself: msg_stack_top and msg_stack_pop each take the mutex, which is not
// recursive.
extern "C" void msg_stack_obliterate(t_msg_stack *x) {
  while (msg_stack_top(x)) msg_stack_pop(x);
}

extern "C" long msg_stack_objectcount(void) {
  t_msg_stack *x = msg_stack_current();
  std::lock_guard<std::mutex> g(stack_mutex(x));
  long n = 0;
  for (t_msg_stack_node *p = x->m_base; p; p = p->n_above) n++;
  return n;
}

extern "C" long msg_stack_contains_object(t_object *o) {
  if (!o) return 0;
  t_msg_stack *x = msg_stack_current();
  std::lock_guard<std::mutex> g(stack_mutex(x));
  // The sender is compared on the base node alone; for the nodes above it, the receiver is what
  // counts.
  if (x->m_base && x->m_base->n_src == o) return 1;
  for (t_msg_stack_node *p = x->m_base; p; p = p->n_above)
    if (p->n_dst == o) return 1;
  return 0;
}

/* ---- the trace loop ------------------------------------------------------------ */

extern "C" void msg_stack_traceloop(t_msg_stack *x) {
  t_object *zek = gensym("zek")->s_thing;
  if (zek) {
    t_atom av[2];
    av[0].a_type = ATOM_LONG;
    av[0].a_w.w_long = 0;
    av[1].a_type = ATOM_LONG;
    av[1].a_w.w_long = 1;
    object_method_typed(zek, sym("showdebugger"), 2, av, nullptr);
  }
  // Both flags go up before clients are notified, so one that asks msg_debug_canstep in reply is
  // told yes.
  g_stepping.store(1);
  g_intraceloop.store(1);
  notify_modified(x);
  t_msg_stack_node *top = msg_stack_top(x);
  void *cord = nullptr;
  /* the destination's patcher answers "linefromobjects" (patcher model) */
  (void)top;
  // The deadline is set before the loop starts, because msg_debug_pollautostep compares against it
  // while the loop runs.
  if (g_autostep.load()) g_nextstep.store(zek::up::systimer_gettime() + MSG_DEBUG_AUTOSTEP_INTERVAL);
  loop_run();
  // The loop may have ended because the application is quitting. Stepping goes off and the abort
  // flag up before quitting is asked for again, so no further stop is made on the way out.
  if (zek::up::app_quitting()) {
    g_stepping.store(0);
    g_wantabort.store(1);
    zek::up::app_quit();
  } else if (cord) {
    object_method(cord, sym("pulsate"), (void *)0);
  }
  g_intraceloop.store(0);
}

/* ---- hooks of the senders ----------------------------------------------------- */

extern "C" void message_debug_push_outlet(t_msg_stack *x, struct outlet *o, t_symbol *msg, long argc,
                                          t_atom *argv) {
  // The receiver is not known yet. One node serves the whole send, and message_debug_outlet_target
  // writes each connection's receiver into it in turn.
  t_msg_stack_node *n = msg_stack_push(x, nullptr, msg, argc, argv);
  t_object *owner = o ? ((t_outlet *)o)->o_owner : nullptr;
  n->n_src = owner;
  n->n_outletindex = o ? outlet_ordinal((t_outlet *)o) : 0;
  // Opens a root if the thread has none; sends nested inside it join that tree.
  if (stats_on() && !x->m_statsroot)
    stats_open(x, sym("outlet_root"), 0, nullptr, classname(owner), classname(owner), true);
}

extern "C" void message_debug_outlet_target(t_msg_stack *x, struct outlet *, void *conn) {
  t_msg_stack_node *top = msg_stack_top(x);
  if (!top) return;
  t_dll *c = (t_dll *)conn;
  if (c) top->n_dst = inlet_owner((t_object *)c->d_x1);
  // The clock starts before a possible stop below, so a receiver's time includes the time spent
  // halted in front of it.
  if (stats_on())
    stats_open(x, top->n_msg, top->n_argc, top->n_argv, classname(top->n_src), classname(top->n_dst), false);
  notify_modified(x);
  // A watchpoint counts unless breaks are being ignored; stepping stops here either way.
  bool brk = c && (c->d_flags & DLL_MONITOR_BREAK) && !g_ignorebreaks.load();
  if (brk || g_stepping.load()) msg_stack_traceloop(x);
  notify_modified(x);
}

extern "C" void message_debug_pop_outlet(t_msg_stack *x, struct outlet *) {
  msg_stack_pop(x);
  /* receivers' entries close after each hand-over; only the root is left */
  if (stats_on() && x->m_statscurrent && x->m_statscurrent->root) stats_close(x);
  notify_modified(x);
  // The outermost send is over, so stepping and aborting end with it. After msg_debug_autocontinue
  // this is also where tracing is switched off and overdrive unlocked.
  if (!msg_stack_top(x)) {
    g_stepping.store(0);
    g_wantabort.store(0);
    if (g_ignorebreaks.load() && g_trace.load()) {
      set_trace(0);
      g_ignorebreaks.store(0);
      zek::up::unlock_overdrive(nullptr, 0);
    }
  }
}

extern "C" void message_debug_abort_pop_check(t_msg_stack *x, struct outlet *o) {
  t_msg_stack_node *top = msg_stack_top(x);
  t_object *owner = o ? ((t_outlet *)o)->o_owner : nullptr;
  // Pops just when the top node was pushed for this outlet's owner, so an enclosing send by
  // another object keeps its entry.
  if (top && top->n_src == owner) msg_stack_pop(x);
}

extern "C" void message_debug_close_stats(t_msg_stack *x) {
  if (x && stats_on()) stats_close(x);
}

extern "C" void message_debug_end_abort(void) { g_wantabort.store(0); }

/* ---- controls ----------------------------------------------------------------- */

extern "C" void trace_enable(short flag) { set_trace(flag ? 1 : 0); }
extern "C" long trace_isactive(void) { return tracing_here() ? 1 : 0; }
extern "C" long msg_debug_intraceloop(void) { return g_intraceloop.load(); }
extern "C" long msg_debug_wantabort(void) { return g_wantabort.load(); }

// Leaves the nested loop with stepping still on, so the next receiver stops again. Outside the
// loop it does nothing.
extern "C" void msg_debug_step(void) {
  if (g_intraceloop.load()) loop_quit();
}
extern "C" void msg_debug_continue(void) {
  g_stepping.store(0);
  msg_debug_step();
}
extern "C" void msg_debug_autocontinue(void) {
  if (!msg_debug_canstep()) return;
  g_stepping.store(0);
  g_ignorebreaks.store(1);
  msg_debug_step();
}
extern "C" void msg_debug_abort(void) {
  g_stepping.store(0);
  // Raised before the loop is told to quit, so the send that resumes already finds it.
  g_wantabort.store(1);
  msg_debug_step();
}
extern "C" void msg_debug_pause(void) {
  // Halts nothing by itself; the stop comes at the next receiver.
  if (tracing_here()) g_stepping.store(1);
}
extern "C" void msg_debug_setautostep(short flag) { g_autostep.store(flag ? 1 : 0); }
extern "C" void msg_debug_pollautostep(void) {
  if (g_autostep.load() && zek::up::systimer_gettime() > g_nextstep.load()) msg_debug_step();
}
extern "C" long msg_debug_canstep(void) { return g_stepping.load() && g_intraceloop.load(); }
// Looks at the calling thread's own stack.
extern "C" long msg_debug_canpause(void) { return g_trace.load() && msg_stack_objectcount() > 0; }

extern "C" void msg_debug_setloop(const msg_debug_loop *loop) {
  if (loop) {
    // Copied before the flag is set: a thread that sees the flag finds the callbacks filled in.
    g_loop = *loop;
    g_loopset.store(true);
  } else {
    g_loopset.store(false);
  }
}

extern "C" void msg_debug_setstatslevel(long level) { g_statslevel.store(level); }

extern "C" void msg_debug_reset(void) {
  set_trace(0);
  g_stepping.store(0);
  g_wantabort.store(0);
  g_intraceloop.store(0);
  g_ignorebreaks.store(0);
  g_autostep.store(0);
  g_statslevel.store(0);
  g_loopset.store(false);
  std::lock_guard<std::mutex> g(g_tablemutex);
  for (auto &e : g_stacks) {
    t_msg_stack *x = e.second;
    std::lock_guard<std::mutex> g2(stack_mutex(x));
    for (t_msg_stack_node *n = x->m_top; n;) {
      // Read before the node is freed. The stacks themselves stay in the table, emptied, for their
      // threads to use again.
      t_msg_stack_node *below = n->n_below;
      object_free(n);
      n = below;
    }
    x->m_top = x->m_base = nullptr;
  }
}
