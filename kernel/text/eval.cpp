/* Message evaluation: walks a message list (or a plain atom array) and sends
   each message by typed dispatch.  A handler may change, clear or
   re-evaluate the list it was called from, so the evaluator holds only
   positions and re-reads the list after every send.

   Arguments: argv holds argc atoms, element 0 being $0; $n is valid for
   1 <= n < argc, so no reference reads past the array. */
#include <climits>
#include <cstring>
#include <string>

#include "kernel/objects/creator_log.h"
#include "kernel/objects/inside_message.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/cmdlex.h"
#include "kernel/objects/upcalls.h"
#include "kernel/memory/scratch.h"
#include "zek/zek.h"

// Two walkers share the same receiver resolution, dollar substitution and final send: one steps
// through packed type bytes and values in a list or storage block, the other through a private
// copy of an atom array. With no target given, the first atom of a message names the receiver; the
// atoms after it are collected on a stack and sent as one message. A comma keeps that receiver for
// the next message, a semicolon drops it. The outer entry points differ in how they prepare the
// arguments, where the stack lives and whether the lockout is held.
char g_binbuf_hideobject;
short g_zek_lowmem;

namespace {

enum { EVAL_STACK = BINBUF_MAXATOMS, AEVAL_LOCAL = 257, DOLLSYM_TEXT = 1024, DYNAMIC_LOCAL = 256 };

long g_argpad_serial = 1000; /* $0 of message-list evaluation; only grows */
// Set by the first load to start and cleared when it ends, so a load started from inside another
// leaves the loadbang queue to the outer one.
bool g_loading;              /* an outermost binbuf_binload is running */

/* What the evaluator sees of a list: re-read after every send. */
struct ListView {
  // Both pointers lead into the block behind a handle, so a view is good only until the next send;
  // a handler may resize or free that block.
  const char *types = nullptr;
  const char *data = nullptr;
  long ntypes = 0; /* type bytes that may be read (the 0 end byte included) */
  long ndata = 0;
};

// Just one of b and storage is set. An empty or missing block gives a view with ntypes 0, which
// the walker sees as the end of the list.
struct ListSource {
  t_binbuf *b = nullptr;    /* a message list: its fields are re-read */
  t_handle storage = nullptr; /* or a bare storage block */
  long dataoffset = 0;

  ListView view() const {
    ListView v;
    if (b) {
      if (!b->b_storage || !*b->b_storage) return v;
      v.types = *b->b_storage;
      // The extra one is the 0 byte after the last type, so a list of 3 atoms has 4 readable type
      // bytes.
      v.ntypes = b->b_count + 1;
      v.data = v.types + b->b_dataoffset;
      v.ndata = b->b_size - b->b_dataoffset;
    } else if (storage && *storage) {
      /* a bare block: its type area ends at the data offset */
      v.types = *storage;
      v.ntypes = dataoffset;
      v.data = v.types + dataoffset;
      v.ndata = sysmem_handlesize(storage) - dataoffset;
    }
    return v;
  }
};

// Any position outside the type area reads as 0, the end mark, so a list that shrank during a send
// ends the walk instead of being overrun.
inline int type_at(const ListView &v, long ti) {
  return ti >= 0 && ti < v.ntypes ? (unsigned char)v.types[ti] : 0;
}

inline bool is_end(int type) { return type == 0 || type == ATOM_SEMICOLON || type == ATOM_COMMA; }

std::string dollar_text(long n) { return "$" + std::to_string(n); }

/* Sends a collected message; the result of the send, or null. */
void *send_collected(t_object *rcv, long n, t_atom *stack) {
  if (n <= 0) return nullptr;
  t_symbol *sel;
  t_atom *args = stack;
  long argc = n;
  switch (stack[0].a_type) {
    case ATOM_SYMBOL:
      sel = stack[0].a_w.w_sym;
      args = stack + 1;
      argc = n - 1;
      break;
    case ATOM_LONG: sel = gensym(n == 1 ? "int" : "list"); break;
    case ATOM_FLOAT: sel = gensym(n == 1 ? "float" : "list"); break;
    default:
      error("badly formed message");
      return nullptr;
  }
  if (!rcv) return nullptr;
  return typedmess(rcv, sel, argc, args);
}

/* The text errors name an atom by: that of its type and stored value. */
const char *error_text(const t_atom &a) { return attostr((char)a.a_type, (void *)&a.a_w); }

t_object *bound_object(t_symbol *s) {
  if (!s->s_thing) {
    error("%s: no such object", s->s_name);
    return nullptr;
  }
  return s->s_thing;
}

/* The receiver a message names; null after posting why not. */
t_object *resolve_receiver(const t_atom &a, short argc, t_atom *argv) {
  switch (a.a_type) {
    case ATOM_SYMBOL:
      return a.a_w.w_sym ? bound_object(a.a_w.w_sym) : nullptr;
    case ATOM_DOLLAR: {
      long n = a.a_w.w_long;
      if (n < 1 || n >= argc) {
        error("%s: argument out of range", dollar_text(n).c_str());
        return nullptr;
      }
      if (argv[n].a_type != ATOM_SYMBOL) {
        error("%s: not a symbol", error_text(argv[n]));
        return nullptr;
      }
      return bound_object(argv[n].a_w.w_sym);
    }
    case ATOM_DOLLAR_SYMBOL: {
      t_symbol *s = getdollsym(a.a_w.w_sym, argc, argv);
      if (!s) {
        error("%s: argument out of range", error_text(a));
        return nullptr;
      }
      return bound_object(s);
    }
    default:
      error("%s: not a symbol", error_text(a));
      return nullptr;
  }
}

/* evaluations now on this thread's stack */
thread_local int32_t t_eval_depth;
// Counts by scope, so every return path, including the early ones, lowers the depth again.
struct EvalDepth {
  EvalDepth() { t_eval_depth++; }
  ~EvalDepth() { t_eval_depth--; }
};

// Keeps two positions, ti in the type bytes and doff in the values, and no pointer of its own into
// the list. Returns the result of the last message sent; a message dropped for an error leaves the
// earlier result in place.
void *eval_source(const ListSource &src, short argc, t_atom *argv, void *to, t_atom *stack,
                  long stacksize) {
  EvalDepth inside;
  // Without an argument array every dollar reference is then out of range, so argv is never
  // indexed.
  if (!argv) argc = 0;
  void *result = nullptr;
  t_object *rcv = (t_object *)to;
  long ti = 0, doff = 0;
  ListView v = src.view();
  // ti and doff move together, and only after a successful read. v is captured by reference, so
  // reads after a send use the refreshed view.
  auto read = [&](int type, t_atom *a) -> bool {
    a->a_w.w_long = 0;
    if (!binbuf_readvalue(v.data, v.ndata, doff, type, a)) return false;
    doff += binbuf_valuesize(type);
    ti++;
    return true;
  };
  // The skipped values must still be added to doff, or the next message would read its atoms from
  // the wrong place. Stops on the comma, semicolon or end without consuming it.
  auto skip_message = [&]() {
    for (int t; !is_end(t = type_at(v, ti)); ti++) doff += binbuf_valuesize(t);
  };
  for (;;) {
    int type = type_at(v, ti);
    if (type == 0) break;
    if (type == ATOM_SEMICOLON) {
      rcv = nullptr;
      ti++;
      continue;
    }
    if (type == ATOM_COMMA) {
      ti++;
      continue;
    }
    if (!rcv) {
      t_atom a;
      if (!read(type, &a)) break;
      rcv = resolve_receiver(a, argc, argv);
      if (!rcv) skip_message();
      continue;
    }
    long n = 0;
    bool failed = false;
    for (int t; !failed && !is_end(t = type_at(v, ti));) {
      t_atom a;
      if (!read(t, &a)) return result; /* the list ended under us */
      switch (t) {
        case ATOM_LONG:
        case ATOM_FLOAT:
        case ATOM_SYMBOL: break;
        case ATOM_DOLLAR: {
          long k = a.a_w.w_long;
          if (k >= 1 && k < argc) {
            // The argument replaces the atom whole, type included, and is not expanded again.
            a = argv[k];
          } else {
            error("\"$\" variable out of range");
            // The reference stays in the message as plain text: with argc 3, $7 is sent as the
            // symbol "$7".
            atom_setsym(&a, gensym(dollar_text(k).c_str()));
          }
          break;
        }
        case ATOM_DOLLAR_SYMBOL: {
          t_symbol *s = getdollsym(a.a_w.w_sym, argc, argv);
          if (s) {
            atom_setsym(&a, s);
          } else {
            error("\"$\" variable out of range");
            a.a_type = ATOM_SYMBOL;
          }
          break;
        }
        default:
          error("%s: bad argument", error_text(a));
          failed = true;
          continue;
      }
      // A message too long for the stack is dropped entirely; no shortened version is sent.
      if (n >= stacksize) {
        ouchstring("Message stack overflow");
        failed = true;
        continue;
      }
      stack[n++] = a;
    }
    if (failed) {
      skip_message();
      continue;
    }
    result = send_collected(rcv, n, stack);
    // Results of messages to the object maker are recorded along with the list they came from;
    // bare storage blocks have no list to record.
    if (src.b && rcv == &g_zek_qnewobj) zek::creator_log_note(src.b, result);
    // The handler may have moved, changed or emptied the list, so the old pointers must not be
    // used past this point.
    v = src.view();
  }
  return result;
}

/* "#i1".."#i9" and "#f1".."#f9": typed placeholders of an unfilled box. */
bool typed_placeholder(const t_atom &a, t_atom *out) {
  if (a.a_type != ATOM_SYMBOL || !a.a_w.w_sym) return false;
  const char *n = a.a_w.w_sym->s_name;
  if (n[0] != '#' || (n[1] != 'i' && n[1] != 'f') || n[2] < '1' || n[2] > '9' || n[3]) return false;
  if (n[1] == 'i') atom_setlong(out, 0);
  else atom_setfloat(out, 0.0);
  return true;
}

}  // namespace

// The first character picks the argument and the rest is appended to its text: "1-out" with av[1]
// holding synth gives "synth-out". Results are cut to 1023 bytes. Returns null when the index is
// outside the arguments or the name is empty.
extern "C" t_symbol *getdollsym(t_symbol *s, short ac, t_atom *av) {
  if (!s || ac <= 0 || !av) return nullptr;
  int n = s->s_name[0] - '0';
  if (n < 0 || n >= ac) return nullptr;
  std::string t = atom_string(&av[n]);
  t += s->s_name[0] ? s->s_name + 1 : "";
  if (t.size() > DOLLSYM_TEXT - 1) t.resize(DOLLSYM_TEXT - 1);
  return gensym(t.c_str());
}

// True for "#0" to "#9" only; "#12" and "#i1" give 0.
extern "C" long ispound(t_atom *a) {
  if (!a || a->a_type != ATOM_SYMBOL || !a->a_w.w_sym) return 0;
  const char *n = a->a_w.w_sym->s_name;
  return n[0] == '#' && n[1] >= '0' && n[1] <= '9' && n[2] == 0;
}

extern "C" void *eval_internal(t_handle storage, long dataoffset, short ac, t_atom *av, void *to,
                               t_atom *stack, long stacksize) {
  if (!storage || !stack || stacksize <= 0) return nullptr;
  ListSource src;
  src.storage = storage;
  src.dataoffset = dataoffset;
  return eval_source(src, ac, av, to, stack, stacksize);
}

extern "C" void *eval(t_handle storage, long dataoffset, short ac, t_atom *av, void *to) {
  zek::Scratch<t_atom> stack(EVAL_STACK);
  return eval_internal(storage, dataoffset, ac, av, to, stack.get(), EVAL_STACK);
}

/* The list is copied before it is walked: a handler may replace or free
   the box text it came from while its messages are still being sent. */
extern "C" void *aeval(short count, t_atom *atoms, short ac, t_atom *av, void *to) {
  if (count <= 0 || !atoms) return nullptr;
  EvalDepth inside;
  if (!av) ac = 0;
  // One block holds the copied list and, after it, the collecting stack, each count + 1 atoms
  // long. A count of 256 needs 514 atoms and still fits the scratch buffer; 257 needs 516 and is
  // allocated.
  long need = 2 * ((long)count + 1);
  zek::Scratch<t_atom> scratch(need <= 2 * AEVAL_LOCAL ? 2 * AEVAL_LOCAL : 0);
  t_atom *local = scratch.get();
  t_atom *block = need <= 2 * AEVAL_LOCAL ? local : (t_atom *)sysmem_newptr(need * (long)sizeof(t_atom));
  if (!block) return nullptr;
  t_atom *list = block;
  t_atom *stack = block + count + 1;
  std::memcpy(list, atoms, (size_t)count * sizeof(t_atom));
  void *result = nullptr;
  t_object *rcv = (t_object *)to;
  long i = 0;
  auto skip_message = [&]() {
    while (i < count && !is_end(list[i].a_type)) i++;
  };
  while (i < count) {
    const t_atom &a = list[i];
    if (a.a_type == 0) break;
    if (a.a_type == ATOM_SEMICOLON) {
      rcv = nullptr;
      i++;
      continue;
    }
    if (a.a_type == ATOM_COMMA) {
      i++;
      continue;
    }
    if (!rcv) {
      rcv = resolve_receiver(a, ac, av);
      i++;
      if (!rcv) skip_message();
      continue;
    }
    long n = 0;
    bool failed = false;
    for (; i < count && !is_end(list[i].a_type); i++) {
      t_atom x = list[i];
      switch (x.a_type) {
        case ATOM_LONG:
        case ATOM_FLOAT: break;
        case ATOM_SYMBOL: typed_placeholder(x, &x); break;
        case ATOM_DOLLAR: {
          long k = x.a_w.w_long;
          if (k >= 1 && k < ac) {
            x = av[k];
          } else {
            error("\"$\" variable out of range (%ld)", k);
            atom_setsym(&x, gensym(dollar_text(k).c_str()));
          }
          break;
        }
        case ATOM_DOLLAR_SYMBOL: {
          t_symbol *s = getdollsym(x.a_w.w_sym, ac, av);
          if (s) {
            atom_setsym(&x, s);
          } else {
            error("\"$\" symbol variable out of range");
            x.a_type = ATOM_SYMBOL;
          }
          break;
        }
        default:
          error("bad argument (%d)", (int)x.a_type);
          failed = true;
          break;
      }
      if (failed) break;
      stack[n++] = x; /* the stack holds count + 1 atoms: it cannot fill */
    }
    // i still stands on the bad atom here, which the skip passes over with the rest of the
    // message.
    if (failed) {
      skip_message();
      continue;
    }
    result = send_collected(rcv, n, stack);
  }
  if (block != local) sysmem_freeptr(block);
  return result;
}

// argv_out must have room for 10 atoms. With ac 2, $1 and $2 are copied, $3 to $9 become 0 and
// argc is 10, so a missing argument reads as 0 and not as out of range. Each call uses up one
// serial number for $0.
extern "C" void argpad(short ac, t_atom *av, short *argc_out, t_atom *argv_out) {
  if (!argv_out) return;
  atom_setlong(&argv_out[0], (t_atom_long)g_argpad_serial++);
  for (int i = 1; i < 10; i++) {
    if (av && i - 1 < ac) argv_out[i] = av[i - 1];
    else atom_setlong(&argv_out[i], 0);
  }
  if (argc_out) *argc_out = 10;
}

static void *eval_list(t_binbuf *b, short ac, t_atom *av, void *to, t_atom *stack, long stacksize) {
  ListSource src;
  src.b = b;
  return eval_source(src, ac, av, to, stack, stacksize);
}

extern "C" void *binbuf_eval(t_binbuf *b, short ac, t_atom *av, void *to) {
  if (!b) return nullptr;
  t_atom args[10];
  short argc = 0;
  argpad(ac, av, &argc, args);
  zek::Scratch<t_atom> stack(EVAL_STACK);
  return stack.get() ? eval_list(b, argc, args, to, stack.get(), EVAL_STACK) : nullptr;
}

extern "C" void *binbuf_eval_dynamic(t_binbuf *b, short ac, t_atom *av, void *to, long stacksize) {
  if (!b) return nullptr;
  t_atom args[10];
  short argc = 0;
  argpad(ac, av, &argc, args);
  // b_size is in bytes and covers a type byte for each atom, so it is at least the atom count. A
  // list that grows during evaluation is still held by the stack check in eval_source.
  long n = stacksize > 0 ? stacksize : b->b_size + 20;
  t_atom local[DYNAMIC_LOCAL];
  t_atom *stack = n <= DYNAMIC_LOCAL ? local : (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!stack) return nullptr;
  void *r = eval_list(b, argc, args, to, stack, n);
  if (stack != local) sysmem_freeptr(stack);
  return r;
}

// Arguments pass through unpadded: av[0] is $0, and a $n at or beyond ac is an error. The lockout
// is set for the whole evaluation and then put back to its earlier value, so nested calls keep the
// outer setting.
extern "C" void *binbuf_make(t_binbuf *b, short ac, t_atom *av, void *to) {
  if (!b) return nullptr;
  zek::Scratch<t_atom> stack(EVAL_STACK);
  if (!stack.get()) return nullptr;
  short old = lockout_set(1);
  void *r = eval_list(b, ac, av, to, stack.get(), EVAL_STACK);
  lockout_set(old);
  return r;
}

extern "C" void *binbuf_loadeval(t_binbuf *b, short ac, t_atom *av, void *to) {
  if (!b) return nullptr;
  t_handle h = nullptr;
  long count = 0;
  // A 0 return means the list was a table; the handle then belongs to this function, which frees
  // it after the hook has run.
  if (binbuf_gethandle(b, &h, &count, gensym("table")) == 0) {
    /* tables make no object here; the loader's table hook is told anyway */
    void *r = zek::up::tabfromhandle(h, count);
    sysmem_freehandle(h);
    return r;
  }
  zek::Scratch<t_atom> stack(EVAL_STACK);
  return stack.get() ? eval_list(b, ac, av, to, stack.get(), EVAL_STACK) : nullptr;
}

// Takes ownership of b and disposes of it whether or not the load succeeds, so the caller must not
// use it afterwards.
extern "C" void *binbuf_binload(t_binbuf *b, const char *name, short ac, t_atom *av) {
  if (!b) return nullptr;
  g_binbuf_hideobject = 0;
  short oldlock = lockout_set(1);
  g_zek_lowmem = 0;
  bool outer = !g_loading;
  if (outer) {
    zek::up::loadbang_clearqueue();
    g_loading = true;
  }
  void *result = binbuf_loadeval(b, ac, av, nullptr);
  bool lowmem = g_zek_lowmem != 0;
  // When memory ran short the partly built result is freed and null returned. The error is posted
  // only for the value 1; other nonzero values fail silently.
  if (lowmem && result) {
    if (g_zek_lowmem == 1) error("%s: can't load, out of memory", name ? name : "");
    freeobject(result);
    result = nullptr;
  }
  binbuf_dispose(b);
  lockout_set(oldlock);
  // The queue is handled only after the lockout is restored and only by the outermost load: it
  // runs after success and is emptied after a memory failure, when the objects it was meant for
  // have been given up.
  if (outer) {
    g_loading = false;
    if (lowmem) {
      zek::up::loadbang_clearqueue();
    } else {
      zek::up::loadbang_dequeue();
    }
  }
  return result;
}

// Counts only the calling thread's evaluations, both list and atom array ones; 0 means none is
// running on it.
int32_t zek::eval_depth() { return t_eval_depth; }
