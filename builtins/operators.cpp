/* The seventeen operator boxes: an integer class for each, a float class
   for twelve.  Float classes share their integer twin's name, so only the
   integer class is found by name; float ones are reached through their
   method arrays.  Integer results wrap at 32 bits. */
#include <array>
#include <cmath>
#include <utility>
#include <cstring>

#include "kernel/objects/upcalls.h"
#include "builtins/builtins.h"
#include "kernel/cords/short_road.h"

using builtins::assist_write;
using builtins::trunc_long;

namespace {

// The operands last received. The right inlet only stores its value; a value in the left inlet is
// stored and the result sent at once. The operator itself lives in the class's methods, not here.
struct t_ibinop {
  t_object ob;
  t_atom_long left;
  t_atom_long right;
};

struct t_fbinop {
  t_object ob;
  double left;
  double right; /* for "/" the reciprocal of the right operand */
};

// Index into kOps, kMethods and both message-list arrays. A new operator needs its kOps row at the
// same position and an entry in kIntOrder; OP_COUNT must stay last.
enum Op { PLUS, MINUS, TIMES, DIV, GT, GE, LT, LE, EE, NE, BA, BO, LA, LO, PC, LS, RS, OP_COUNT };

// file goes with name to class_setname and nametab_add. float_result picks the float class's
// outlet: comparisons send an int even there.
struct OpInfo {
  const char *name;
  const char *file;
  bool has_float;
  bool float_result;
};

const OpInfo kOps[OP_COUNT] = {
    {"+", "plus", true, true},          {"-", "minus", true, true},
    {"*", "times", true, true},         {"/", "div", true, true},
    {">", "greaterthan", true, false},  {">=", "greaterthaneq", true, false},
    {"<", "lessthan", true, false},     {"<=", "lessthaneq", true, false},
    {"==", "equals", true, false},      {"!=", "notequals", true, false},
    {"&", "bitand", false, false},      {"|", "bitor", false, false},
    {"&&", "logand", false, false},     {"||", "logor", false, false},
    {"%", "modulo", true, true},        {"<<", "shiftleft", false, false},
    {">>", "shiftright", false, false},
};

// Both arrays are filled by build_class. A null in the float array tells binop_new that the
// operator takes integers only.
t_messlist *s_int_messlist[OP_COUNT];
t_messlist *s_float_messlist[OP_COUNT];

// Plus, minus, times and left shift go through uint32_t, since signed overflow is undefined while
// unsigned arithmetic wraps modulo 2^32.
constexpr t_atom_long int_result(Op op, t_atom_long l, t_atom_long r) {
  uint32_t ul = (uint32_t)l, ur = (uint32_t)r;
  switch (op) {
    case PLUS: return (t_atom_long)(ul + ur);
    case MINUS: return (t_atom_long)(ul - ur);
    case TIMES: return (t_atom_long)(ul * ur);
    case DIV:
      if (r == 0) return 0; /* unreachable: zero right operands become 1 */
      // The true quotient, 2147483648, does not fit 32 bits, so the wrapped value is returned.
      // Other quotients truncate toward zero: -7 / 2 gives -3.
      if (l == INT32_MIN && r == -1) return INT32_MIN;
      return l / r;
    case PC:
      // Any integer modulo -1 is 0, and INT32_MIN % -1 would overflow in the division behind it.
      // Otherwise the sign follows the left operand: -7 % 3 gives -1.
      if (r == 0 || r == -1) return 0;
      return l % r;
    case GT: return l > r;
    case GE: return l >= r;
    case LT: return l < r;
    case LE: return l <= r;
    case EE: return l == r;
    case NE: return l != r;
    case BA: return l & r;
    case BO: return l | r;
    case LA: return l && r;
    case LO: return l || r;
    // Shifting by 32 bits or more is undefined, so only the low five bits of the count are used:
    // 33 shifts by 1, and -1 by 31.
    case LS: return (t_atom_long)(ul << (ur & 31));
    case RS: return l >> (ur & 31); /* arithmetic: keeps the sign */
    default: return 0;
  }
}

/* One set of methods per operator, so the operator is known at compile
   time and the record keeps its two operands only. */
template <Op op>
void ibinop_bang(t_ibinop *x) {
  zek::send_int(x->ob.o_outlet, int_result(op, x->left, x->right));
}
template <Op op>
void ibinop_int(t_ibinop *x, long n) {
  x->left = (t_atom_long)n;
  ibinop_bang<op>(x);
}
template <Op op>
void ibinop_float(t_ibinop *x, double f) {
  x->left = trunc_long(f);
  ibinop_bang<op>(x);
}
void ibinop_set(t_ibinop *x, long n) { x->left = (t_atom_long)n; }
void ibinop_in1(t_ibinop *x, long n) { x->right = (t_atom_long)n; }
// Shared by "/" and "%": a right operand of 0 is stored as 1, so this inlet never leaves a zero
// divisor for int_result.
void div_in1(t_ibinop *x, long n) { x->right = n ? (t_atom_long)n : 1; }

template <Op op>
void fbinop_bang(t_fbinop *x) {
  double l = x->left, r = x->right;
  t_outlet *o = x->ob.o_outlet;
  // The branch is picked while compiling. DIV can share the multiplication because right already
  // holds the reciprocal: 10 / 4 is kept as 10 and 0.25 and sends 2.5. Operators with no float
  // class match no branch.
  if constexpr (op == PLUS) zek::send_float(o, l + r);
  else if constexpr (op == MINUS) zek::send_float(o, l - r);
  else if constexpr (op == TIMES || op == DIV) zek::send_float(o, l * r);
  else if constexpr (op == PC) zek::send_float(o, std::fmod(l, r));
  else if constexpr (op == GT) zek::send_int(o, l > r);
  else if constexpr (op == GE) zek::send_int(o, l >= r);
  else if constexpr (op == LT) zek::send_int(o, l < r);
  else if constexpr (op == LE) zek::send_int(o, l <= r);
  else if constexpr (op == EE) zek::send_int(o, l == r);
  else if constexpr (op == NE) zek::send_int(o, l != r);
}
template <Op op>
void fbinop_int(t_fbinop *x, long n) {
  x->left = (double)n;
  fbinop_bang<op>(x);
}
template <Op op>
void fbinop_float(t_fbinop *x, double f) {
  x->left = f;
  fbinop_bang<op>(x);
}
void fbinop_set(t_fbinop *x, double f) { x->left = f; }
void fbinop_ft1(t_fbinop *x, double f) { x->right = f; }
// Keeps right as the reciprocal, as div_new does for the box's argument; fbinop_bang relies on
// both.
void fdiv_ft1(t_fbinop *x, double f) { x->right = 1.0 / f; }

struct OpMethods {
  method ibang, iint, ifloat, fbang, fint, ffloat;
};
template <Op op>
constexpr OpMethods methods_of() {
  return {(method)ibinop_bang<op>, (method)ibinop_int<op>, (method)ibinop_float<op>,
          (method)fbinop_bang<op>, (method)fbinop_int<op>, (method)fbinop_float<op>};
}
// Expands to one entry per index in Op order, so kMethods[op] holds the methods compiled for that
// same op.
template <size_t... I>
constexpr std::array<OpMethods, OP_COUNT> methods_table(std::index_sequence<I...>) {
  return {methods_of<(Op)I>()...};
}
const std::array<OpMethods, OP_COUNT> kMethods = methods_table(std::make_index_sequence<OP_COUNT>());

void binop_assist(t_object *x, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET) {
    if (index == 0) assist_write(text, "Set Left Operand, Trigger the Calculation");
    else if (index == 1) assist_write(text, "Set Right Operand");
    else assist_write(text, "%s", "");
  } else {
    char name[ZEK_ASSIST_MAX];
    if (binop_opname(x, name) == 0) assist_write(text, "Result = Left %s Right", name);
    else assist_write(text, "Result");
  }
}

void binop_opname_method(t_object *x, char *text) { binop_opname(x, text); }

/* Defines the int or float class of one operator inside c_setup/c_install. */
void define_op(int op, bool fl) {
  const OpInfo &info = kOps[op];
  c_new(gensym(info.name), nullptr, (short)(fl ? sizeof(t_fbinop) : sizeof(t_ibinop)), 0, 0);
  class_setname(info.name, info.file);
  if (fl) {
    addint(kMethods[op].fint);
    addbang(kMethods[op].fbang);
    addmess((method)fbinop_set, "set", ATOM_FLOAT, 0);
    addfloat(kMethods[op].ffloat);
    addftx((method)(op == DIV ? fdiv_ft1 : fbinop_ft1), 1);
  } else {
    addint(kMethods[op].iint);
    addbang(kMethods[op].ibang);
    addmess((method)ibinop_set, "set", ATOM_LONG, 0);
    addfloat(kMethods[op].ifloat);
    addinx((method)((op == DIV || op == PC) ? div_in1 : ibinop_in1), 1);
  }
  addmess((method)binop_assist, "assist", ATOM_UNTYPED, 0);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)binop_opname_method, "opname", ATOM_UNTYPED, 0);
}

void build_class(int op, bool fl) {
  t_messlist **var = fl ? &s_float_messlist[op] : &s_int_messlist[op];
  // A class already installed is kept, so running obj2_init again builds nothing twice.
  if (*var) return;
  // The c_new and add calls in define_op work on the class being set up, so they must stay between
  // c_setup and c_install.
  c_setup(nullptr, nullptr, 0, nullptr);
  define_op(op, fl);
  c_install(var);
  nametab_add(gensym(kOps[op].name), gensym(kOps[op].file), ps_nothing);
}

void *op_new(Op op, t_symbol *s, long ac, t_atom *av) {
  return binop_new(s, ac, av, s_int_messlist[op], s_float_messlist[op], kOps[op].float_result);
}

}  // namespace

extern "C" void obj2_init(void) {
  static const Op kIntOrder[] = {PLUS, MINUS, TIMES, DIV, GT, GE, LT, LE, EE, NE,
                                 LA,   BA,    LO,    BO,  PC, RS, LS};
  // Leaves out the bitwise, logical and shift operators, whose float message lists therefore stay
  // null.
  static const Op kFloatOrder[] = {PLUS, MINUS, TIMES, DIV, GT, GE, LT, LE, EE, NE, PC};
  for (Op op : kIntOrder) build_class(op, false);
  for (Op op : kFloatOrder) build_class(op, true);
}

extern "C" void *binop_new(t_symbol *, long ac, t_atom *av, t_messlist *imethods,
                           t_messlist *fmethods, long floatresult) {
  if (!imethods) return nullptr;
  // The first argument's type alone picks the class: "+ 1." makes a float box and "+ 1" an integer
  // one. No argument, or a symbol, gives an integer box with right operand 0.
  if (ac >= 1 && av && av[0].a_type == ATOM_FLOAT) {
    if (!fmethods) {
      // A float argument to an operator such as "&" makes no object; the error goes to whatever
      // "#B" is bound to.
      object_error(gensym("#B")->s_thing, "int only");
      return nullptr;
    }
    t_fbinop *x = (t_fbinop *)newobject(fmethods);
    if (!x) return nullptr;
    x->left = 0.0;
    x->right = av[0].a_w.w_float;
    if (floatresult) floatout(x);
    else intout(x);
    floatin(x, 1);
    return x;
  }
  t_ibinop *x = (t_ibinop *)newobject(imethods);
  if (!x) return nullptr;
  x->left = 0;
  x->right = (ac >= 1 && av && av[0].a_type == ATOM_LONG) ? av[0].a_w.w_long : 0;
  intout(x);
  intin(x, 1);
  return x;
}

/* The operator's name is the first word of its box's text: an alias box
   ("plus 1") answers with the word it was typed with.  text holds
   ZEK_ASSIST_MAX bytes. */
extern "C" long binop_opname(t_object *x, char *text) {
  t_object *box = nullptr;
  if (!text || object_obex_lookup(x, gensym("#B"), &box) != 0 || !box) return -1;
  /* only a box that holds this object gives its text */
  if (zek::up::jbox_get_object(box) != x) return -1;
  t_atom first;
  t_atombuf *ab = ((t_jbox *)box)->b_binbuf;
  if (!ab || atombuf_firstatom(ab, &first) != 0) return -1;
  char *word = nullptr;
  long size = 0;
  // word starts null with size 0, so atom_gettext allocates the string, which must be freed once
  // copied. text is written only after this last check, so a return of -1 leaves it untouched.
  if (atom_gettext(1, &first, &size, &word, 0) != 0 || !word) return -1;
  snprintf(text, ZEK_ASSIST_MAX, "%s", word);
  sysmem_freeptr(word);
  return 0;
}

#define OP_NEW(fn, op) \
  extern "C" void *fn(t_symbol *s, long ac, t_atom *av) { return op_new(op, s, ac, av); }
// "/" and "%" are not in this list, because their creators adjust the right operand after op_new.
OP_NEW(plus_new, PLUS)
OP_NEW(minus_new, MINUS)
OP_NEW(thymes_new, TIMES)
OP_NEW(gt_new, GT)
OP_NEW(ge_new, GE)
OP_NEW(lt_new, LT)
OP_NEW(le_new, LE)
OP_NEW(ee_new, EE)
OP_NEW(ne_new, NE)
OP_NEW(ba_new, BA)
OP_NEW(bo_new, BO)
OP_NEW(la_new, LA)
OP_NEW(lo_new, LO)
OP_NEW(ls_new, LS)
OP_NEW(rs_new, RS)
#undef OP_NEW

extern "C" void *div_new(t_symbol *s, long ac, t_atom *av) {
  void *r = op_new(DIV, s, ac, av);
  if (!r) return nullptr;
  // An instance's o_messlist points one entry past the start of its class's list, so this
  // comparison tells a float box from an integer one.
  if (((t_object *)r)->o_messlist == s_float_messlist[DIV] + 1) {
    t_fbinop *x = (t_fbinop *)r;
    // binop_new stored the plain argument; 4.0 becomes 0.25 here.
    x->right = 1.0 / x->right;
  } else {
    t_ibinop *x = (t_ibinop *)r;
    // Covers both "/" and "/ 0": the left operand then passes through unchanged.
    if (x->right == 0) x->right = 1;
  }
  return r;
}

extern "C" void *pc_new(t_symbol *s, long ac, t_atom *av) {
  void *r = op_new(PC, s, ac, av);
  // Only the integer class needs the change: fmod accepts a zero divisor, while integer % does
  // not.
  if (r && ((t_object *)r)->o_messlist == s_int_messlist[PC] + 1) {
    t_ibinop *x = (t_ibinop *)r;
    if (x->right == 0) x->right = 1;
  }
  return r;
}
