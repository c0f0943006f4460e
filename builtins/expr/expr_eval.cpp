/* Expression evaluator: walks a compiled node list recursively.  Operands
   and argument arrays live on the stack; nothing is allocated per call.
   Integers wrap at 32 bits (computed unsigned); floats stay single. */
#include "builtins/expr/expr_lang.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace expr_value;

namespace {
// The node list is in prefix order: an operator or function node is followed by the nodes of its
// operands. Each walking function writes its value to res and returns the node after the part it
// consumed, or null once an error is posted, and that null travels up to the caller of ex_eval.
// eval_node picks the handler by node type, and eval_op, eval_call and eval_table come back to it
// for nested operands. Inlet nodes hold a slot number, and the value is read from exp_var at that
// moment.
t_object *ob(t_expr *x) { return &x->exp_ob; }

/* The walk itself is internal, so its recursion binds directly instead of
   through the library's exported entry points. */
ex_ex *eval_node(t_expr *x, ex_ex *e, ex_ex *res);
/* apart, so that their argument arrays stay out of every node's frame */
__attribute__((noinline)) ex_ex *eval_call(t_expr *x, ex_ex *e, ex_ex *res);
__attribute__((noinline)) ex_ex *eval_table(t_expr *x, ex_ex *e, ex_ex *res);

bool is_value(const ex_ex &v) { return v.ex_type == ET_INT || v.ex_type == ET_FLT || v.ex_type == ET_SYM; }

// A symbol counts as 0, so an operand that passed is_value always yields a number here.
float to_flt(const ex_ex &v) {
  if (v.ex_type == ET_FLT) return v.ex_cont.v_flt;
  if (v.ex_type == ET_INT) return (float)v.ex_cont.v_int;
  return 0.f;
}

// Signed overflow is undefined in C++, so sums are done unsigned and turned back here: 2147483647
// + 1 becomes -2147483648.
t_atom_long wrap(uint32_t u) { return (t_atom_long)u; }

/* Integer quotient and remainder that never trap: a zero divisor is taken
   as 1 (after the message), and -1 is done as a negation. */
t_atom_long int_div(t_atom_long l, t_atom_long r) {
  // -2147483648 / -1 does not fit in 32 bits and traps on some processors; the negation wraps back
  // to -2147483648. The caller must already have replaced a zero divisor.
  if (r == -1) return wrap(0u - (uint32_t)l);
  return l / r;
}
t_atom_long int_mod(t_atom_long l, t_atom_long r) {
  // The remainder by -1 is 0 for every integer, so the shortcut changes no result and avoids the
  // same overflow.
  if (r == -1) return 0;
  return l % r;
}

// Tells eval_op whether to read a second operand. A new unary operator must be added here, in
// eval_unary and in the list of op_of_tag.
bool is_unary_op(long op) { return op == OP_UMINUS || op == OP_NOT || op == OP_LNOT; }

__attribute__((noinline)) void eval_unary(long op, const ex_ex &l, ex_ex *r) {
  switch (op) {
    case OP_UMINUS:
      if (l.ex_type == ET_FLT) set_flt(r, -l.ex_cont.v_flt);
      else set_int(r, wrap(0u - (uint32_t)to_int(l)));
      break;
    case OP_NOT: set_int(r, ~to_int(l)); break;
    default: /* OP_LNOT */
      // Tests the float itself, so !0.5 is 0; the result is an integer for either kind of operand.
      if (l.ex_type == ET_FLT) set_int(r, l.ex_cont.v_flt == 0.f);
      else set_int(r, to_int(l) == 0);
      break;
  }
}

// One float operand makes arithmetic and comparisons float. Remainder, shifts, bitwise and logical
// operators convert both sides with to_int and give an integer.
__attribute__((noinline)) void eval_binary(t_expr *x, long op, const ex_ex &l, const ex_ex &r, ex_ex *res) {
  bool flt = l.ex_type == ET_FLT || r.ex_type == ET_FLT;
  switch (op) {
    case OP_ADD: case OP_SUB: case OP_MUL:
      if (flt) {
        float a = to_flt(l), b = to_flt(r);
        set_flt(res, op == OP_ADD ? a + b : op == OP_SUB ? a - b : a * b);
      } else {
        uint32_t a = (uint32_t)to_int(l), b = (uint32_t)to_int(r);
        set_int(res, wrap(op == OP_ADD ? a + b : op == OP_SUB ? a - b : a * b));
      }
      return;
    case OP_DIV:
      if (!flt) {
        t_atom_long b = to_int(r);
        // The evaluation goes on after the message with a divisor of 1, so 7 / 0 gives 7.
        if (b == 0) {
          run_err(x, "divide by zero detected");
          b = 1;
        }
        set_int(res, int_div(to_int(l), b));
      } else {
        float b = to_flt(r);
        if (b == 0.f) {
          // A float dividend is passed through without a message; an integer divided by 0.0 posts
          // one. Both give the dividend as a float.
          if (l.ex_type != ET_FLT) run_err(x, "divide by zero detected");
          b = 1.f;
        }
        set_flt(res, to_flt(l) / b);
      }
      return;
    case OP_MOD: {
      // With the divisor replaced by 1, the remainder is 0.
      t_atom_long b = to_int(r);
      if (b == 0) {
        run_err(x, "divide by zero detected");
        b = 1;
      }
      set_int(res, int_mod(to_int(l), b));
      return;
    }
    // Shifting a 32-bit value by 32 or more is undefined, so only the low five bits of the count
    // are used: 1 << 33 gives 2.
    case OP_SL: set_int(res, wrap((uint32_t)to_int(l) << ((uint32_t)to_int(r) & 31u))); return;
    // Shifts the signed value, so the sign is kept: -8 >> 1 is -4.
    case OP_SR: set_int(res, to_int(l) >> ((uint32_t)to_int(r) & 31u)); return;
    case OP_AND: set_int(res, to_int(l) & to_int(r)); return;
    case OP_XOR: set_int(res, to_int(l) ^ to_int(r)); return;
    case OP_OR: set_int(res, to_int(l) | to_int(r)); return;
    // There is no short circuit: eval_op has evaluated both sides by now, so a store() on the
    // right runs even when the left is 0.
    case OP_LAND: set_int(res, to_int(l) && to_int(r)); return;
    case OP_LOR: set_int(res, to_int(l) || to_int(r)); return;
    default: break;
  }
  /* comparisons */
  bool t;
  // Any operator not handled above ends as >=, which holds only because eval_op lets in known
  // operators and sends the unary ones elsewhere. With a float on either side the answer is a
  // float, so 3 == 3.0 gives 1.0, and large integers are rounded first: 16777217 equals
  // 16777216.0.
  if (flt) {
    float a = to_flt(l), b = to_flt(r);
    t = op == OP_EQ ? a == b : op == OP_NE ? a != b : op == OP_LT ? a < b
      : op == OP_LE ? a <= b : op == OP_GT ? a > b : a >= b;
    set_flt(res, t ? 1.f : 0.f);
  } else {
    t_atom_long a = to_int(l), b = to_int(r);
    t = op == OP_EQ ? a == b : op == OP_NE ? a != b : op == OP_LT ? a < b
      : op == OP_LE ? a <= b : op == OP_GT ? a > b : a >= b;
    set_int(res, t);
  }
}

bool slot_index_ok(t_expr *x, long idx);

/* Most operands are constants and inlets: read in place, without the
   call of the general walk. */
inline ex_ex *operand(t_expr *x, ex_ex *e, ex_ex *res) {
  // These cases must give the same results as their twins in eval_node, which still serves
  // function arguments and table indexes.
  switch (e->ex_type) {
    case ET_INT:
    case ET_FLT:
      *res = *e;
      return e + 1;
    case ET_FI:
      if (!slot_index_ok(x, e->ex_cont.v_int)) return nullptr;
      // Reads the float member without checking the slot's type, relying on every store having
      // kept to the slot's declared kind.
      set_flt(res, x->exp_var[e->ex_cont.v_int].ex_cont.v_flt);
      return e + 1;
    case ET_II:
      if (!slot_index_ok(x, e->ex_cont.v_int)) return nullptr;
      set_int(res, x->exp_var[e->ex_cont.v_int].ex_cont.v_int);
      return e + 1;
    default:
      return eval_node(x, e, res);
  }
}

/* The operators by their low tag (dense), for one indexed test of an
   operator node; the general checks stay for anything else. */
constexpr int OP_TAGS = 0x1C;
// Matches the low 16 bits only and returns the full operator code. The -1 for an unused tag cannot
// match a real node, as the tag of -1 is 0xFFFF, past the table's end.
constexpr long op_of_tag(int tag) {
  const long ops[] = {OP_LOR, OP_LAND, OP_OR,  OP_XOR, OP_AND, OP_NE, OP_EQ,     OP_GE,  OP_GT,
                      OP_LE,  OP_LT,   OP_SR,  OP_SL,  OP_SUB, OP_ADD, OP_MOD,   OP_DIV, OP_MUL,
                      OP_UMINUS, OP_NOT, OP_LNOT};
  for (long op : ops)
    if ((op & 0xFFFF) == tag) return op;
  return -1;
}
// An operator whose tag is OP_TAGS or more would be refused as a bad op, so the bound must grow
// with the operator set.
struct OpTable {
  long op[OP_TAGS];
  constexpr OpTable() : op() {
    for (int t = 0; t < OP_TAGS; t++) op[t] = op_of_tag(t);
  }
};
constexpr OpTable kOpTable;

/* Both operands of one type and the common arithmetic: no conversion. */
inline bool quick_binary(int tag, const ex_ex &l, const ex_ex &r, ex_ex *res) {
  // False means res is untouched and eval_binary must do the work. Whatever is answered here must
  // agree with eval_binary.
  if (l.ex_type == ET_FLT && r.ex_type == ET_FLT) {
    float a = l.ex_cont.v_flt, b = r.ex_cont.v_flt;
    switch (tag) {
      case OP_ADD & 0xFFFF: set_flt(res, a + b); return true;
      case OP_SUB & 0xFFFF: set_flt(res, a - b); return true;
      case OP_MUL & 0xFFFF: set_flt(res, a * b); return true;
      case OP_DIV & 0xFFFF:
        // A zero divisor is left to eval_binary, which holds the rule for it.
        if (b == 0.f) return false;
        set_flt(res, a / b);
        return true;
      default: return false;
    }
  }
  if (l.ex_type == ET_INT && r.ex_type == ET_INT) {
    uint32_t a = (uint32_t)l.ex_cont.v_int, b = (uint32_t)r.ex_cont.v_int;
    switch (tag) {
      case OP_ADD & 0xFFFF: set_int(res, wrap(a + b)); return true;
      case OP_SUB & 0xFFFF: set_int(res, wrap(a - b)); return true;
      case OP_MUL & 0xFFFF: set_int(res, wrap(a * b)); return true;
      case OP_AND & 0xFFFF: set_int(res, wrap(a & b)); return true;
      case OP_OR & 0xFFFF: set_int(res, wrap(a | b)); return true;
      case OP_XOR & 0xFFFF: set_int(res, wrap(a ^ b)); return true;
      default: return false;
    }
  }
  return false;
}

// For (1 + 2) * 3 the nodes are *, +, 1, 2, 3. The left operand consumes +, 1 and 2 and returns
// the node of 3, where the right operand starts.
ex_ex *eval_op(t_expr *x, ex_ex *e, ex_ex *res) {
  long op = e->ex_cont.v_op;
  int tag = (int)(op & 0xFFFF);
  /* every operator of the table is unary or binary */
  bool known = tag < OP_TAGS && kOpTable.op[tag] == op;
  bool unary = is_unary_op(op);
  // The table comparison covers the whole code, so a node with a valid low tag but other high bits
  // is refused too.
  if (!known) {
    run_err(x, "ex_print: bad op 0x%x", (unsigned)op);
    return nullptr;
  }
  if (e[1].ex_type == ET_END) {
    run_err(x, "ex_eval: not enough nodes 1\n");
    return nullptr;
  }
  // Looked at only after e[1] proved not to be the end, so nothing past ET_END is read. With a
  // longer left operand, a missing right one is caught later by eval_node as an unexpected type.
  if (!unary && e[2].ex_type == ET_END) {
    run_err(x, "ex_eval: not enough nodes 2\n");
    return nullptr;
  }
  ex_ex l, r;
  ex_ex *next = operand(x, e + 1, &l);
  if (!next) return nullptr;
  if (!is_value(l)) {
    run_err(x, "ex_eval(%d): bad left type %ld", tag, (long)l.ex_type);
    return nullptr;
  }
  if (unary) {
    eval_unary(op, l, res);
    return next;
  }
  next = operand(x, next, &r);
  if (!next) return nullptr;
  if (!is_value(r)) {
    run_err(x, "ex_eval(%d): bad right type %ld", tag, (long)r.ex_type);
    return nullptr;
  }
  if (!quick_binary(tag, l, r, res)) eval_binary(x, op, l, r, res);
  return next;
}

bool slot_index_ok(t_expr *x, long idx) {
  if (idx < 0 || idx >= EX_NSLOTS) {
    run_err(x, "ex_eval: inlet number not set\n");
    return false;
  }
  return true;
}
}  // namespace

// Long messages are cut to the buffer. The finished text goes out through "%s" so that a percent
// sign in it is not read as a format again.
void run_err(t_expr *x, const char *fmt, ...) {
  char buf[EX_TEXTSIZE];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  object_error(ob(x), "%s", buf);
}

namespace {
ex_ex *eval_node(t_expr *x, ex_ex *e, ex_ex *res) {
  switch (e->ex_type) {
    case ET_INT: case ET_FLT: case ET_SYM:
      *res = *e;
      return e + 1;
    case ET_II: {
      long idx = e->ex_cont.v_int;
      if (!slot_index_ok(x, idx)) return nullptr;
      set_int(res, x->exp_var[idx].ex_cont.v_int);
      return e + 1;
    }
    case ET_FI: {
      long idx = e->ex_cont.v_int;
      if (!slot_index_ok(x, idx)) return nullptr;
      set_flt(res, x->exp_var[idx].ex_cont.v_flt);
      return e + 1;
    }
    case ET_VSYM: {
      long idx = e->ex_cont.v_int;
      if (!slot_index_ok(x, idx)) return nullptr;
      // A slot without a symbol gives a null symbol rather than an error; the table functions
      // treat that as an empty table.
      res->ex_cont.v_sym = x->exp_var[idx].ex_type == ET_SI ? x->exp_var[idx].ex_cont.v_sym : nullptr;
      res->ex_type = ET_SYM;
      return e + 1;
    }
    case ET_OP: return eval_op(x, e, res);
    case ET_FUNC: return eval_call(x, e, res);
    case ET_TBL: case ET_SI: return eval_table(x, e, res);
    default:
      run_err(x, "ex_eval: unexpected type %d", (int)e->ex_type);
      return nullptr;
  }
}

ex_ex *eval_call(t_expr *x, ex_ex *e, ex_ex *res) {
  const ex_funcs *f = e->ex_cont.v_func;
  // Must come before the loop, since args has room for EX_MAXARGS values only.
  if (f->f_argc > EX_MAXARGS) {
    run_err(x, "eval_func: asking too many arguments");
    return nullptr;
  }
  ex_ex args[EX_MAXARGS];
  ex_ex *next = e + 1;
  for (long i = 0; i < f->f_argc; i++) {
    next = eval_node(x, next, &args[i]);
    if (!next) return nullptr;
  }
  // res must not be one of args: ex_size and others set the result to 0 before they read their
  // arguments.
  f->f_func(f->f_argc, args, res, x);
  return next;
}

// The table name comes from the node itself or, for ET_SI, from the inlet's slot. The expression
// after it is the index.
ex_ex *eval_table(t_expr *x, ex_ex *e, ex_ex *res) {
  t_symbol *name;
  if (e->ex_type == ET_SI) {
    long idx = e->ex_cont.v_int;
    if (!slot_index_ok(x, idx)) return nullptr;
    const ex_ex &slot = x->exp_var[idx];
    name = slot.ex_type == ET_SI ? slot.ex_cont.v_sym : nullptr;
    // Happens when the inlet has not received a symbol yet, or when expr_eval was called with too
    // few atoms.
    if (!name) {
      run_err(x, "no string for inlet %ld", idx);
      return nullptr;
    }
  } else {
    name = e->ex_cont.v_sym;
  }
  ex_ex index;
  ex_ex *next = eval_node(x, e + 1, &index);
  if (!next) return nullptr;
  if (zek_ex_tab(x, name, &index, res)) return nullptr;
  return next;
}
}  // namespace

// The exported entry points. ex_eval accepts a null list and returns null; the other two take the
// node as being of their kind without checking.
ex_ex *ex_eval(t_expr *x, ex_ex *e, ex_ex *res) { return e ? eval_node(x, e, res) : nullptr; }
ex_ex *eval_func(t_expr *x, ex_ex *e, ex_ex *res) { return eval_call(x, e, res); }
ex_ex *eval_tab(t_expr *x, ex_ex *e, ex_ex *res) { return eval_table(x, e, res); }
