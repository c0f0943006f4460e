/* The "expr" box and the published compiled-expression object: one inlet
   per inlet number the expression names, one outlet for the result.  No
   locks: one object is driven by one thread at a time. */
#include "builtins/expr/expr_box.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {
// Messages become typed slot values here, and the slots feed the compiled node list. Creation runs
// in a fixed order: expr_make empties the slots, argstostr joins the atoms into text, ex_new
// compiles it, and the slot kinds then decide what is built. A box made by c_expr_new gets inlets
// and an outlet; its left inlet stores into slot 0 and evaluates through expr_bang, while the
// other inlets only store. An object made by expr_new gets neither, and expr_eval fills its slots
// and evaluates in one call.
t_messlist *s_expr_class;


t_object *ob(t_expr *x) { return &x->exp_ob; }

// Type 0 marks an inlet number the expression does not name. The pointer member is nulled first,
// here and before other stores, so that no old bytes stay behind a narrower value.
void slot_clear(ex_ex *slot) {
  slot->ex_cont.v_ptr = nullptr;
  slot->ex_type = 0;
}

// The slot's declared kind wins over the kind of the message: 7 sent to a float slot is stored as
// 7.0. Slot numbers count from 0, but messages to the user count from 1. A value for a slot of
// type 0 is dropped silently.
void expr_integer(t_expr *x, t_atom_long value, long n) {
  if (n < 0 || n >= EX_NSLOTS) {
    object_error(ob(x), "expr_integer: inlet out of range %d", (int)(n + 1));
    return;
  }
  ex_ex *slot = &x->exp_var[n];
  if (slot->ex_type == ET_II) {
    slot->ex_cont.v_ptr = nullptr;
    slot->ex_cont.v_int = value;
  } else if (slot->ex_type == ET_FI) {
    slot->ex_cont.v_ptr = nullptr;
    slot->ex_cont.v_flt = (t_atom_float)value;
  } else if (slot->ex_type != 0 && n > 0) {
    object_error(ob(x), "expr_integer: bad type for inlet %d", (int)(n + 1));
  }
}

void expr_flt(t_expr *x, double value, long n) {
  if (n < 0 || n >= EX_NSLOTS) {
    object_error(ob(x), "expr_flt: inlet out of range %d", (int)(n + 1));
    return;
  }
  ex_ex *slot = &x->exp_var[n];
  if (slot->ex_type == ET_FI) {
    slot->ex_cont.v_ptr = nullptr;
    slot->ex_cont.v_flt = (t_atom_float)value;
  } else if (slot->ex_type == ET_II) {
    slot->ex_cont.v_ptr = nullptr;
    slot->ex_cont.v_int = ex_trunc(value);
  } else if (slot->ex_type != 0 && n > 0) {
    object_error(ob(x), "expr_flt: bad type for inlet %d", (int)(n + 1));
  }
}

// Just the first atom counts, and it must be a symbol for a symbol slot. On a mismatch the slot
// keeps its earlier symbol.
void expr_lst(t_expr *x, long n, long argc, t_atom *argv) {
  if (n < 0 || n >= EX_NSLOTS) {
    object_error(ob(x), "list: inlet out of range %d", (int)(n + 1));
    return;
  }
  ex_ex *slot = &x->exp_var[n];
  if (slot->ex_type == ET_SI) {
    if (argc > 0 && argv[0].a_type == ATOM_SYMBOL) slot->ex_cont.v_sym = argv[0].a_w.w_sym;
    else object_error(ob(x), "list: inlet %d expects a symbol", (int)(n + 1));
  } else if (slot->ex_type != 0 && n > 0) {
    object_error(ob(x), "expr: list: bad type for inlet %d", (int)(n + 1));
  }
}

// A failed evaluation has posted its own error or had nothing to run, so nothing goes out. Only
// int and float results have an outlet message; a symbol result ends in the default case.
void expr_bang(t_expr *x) {
  if (!x->exp_stack || !ex_eval(x, x->exp_stack, &x->exp_res)) return;
  switch (x->exp_res.ex_type) {
    case ET_INT: outlet_int((t_outlet *)x->exp_outlet, x->exp_res.ex_cont.v_int); break;
    case ET_FLT: outlet_float((t_outlet *)x->exp_outlet, x->exp_res.ex_cont.v_flt); break;
    default: object_error(ob(x), "bang: unrecognized result %ld", (long)x->exp_res.ex_type); break;
  }
}

// The store must come before the bang, or the result would lag one message behind. If slot 0 is
// unused, the int just evaluates again with the values held by the other slots.
void expr_int(t_expr *x, long n) {
  expr_integer(x, (t_atom_long)n, 0);
  expr_bang(x);
}
void expr_float(t_expr *x, double f) {
  expr_flt(x, f, 0);
  expr_bang(x);
}
void expr_list(t_expr *x, t_symbol *, long argc, t_atom *argv) {
  expr_lst(x, 0, argc, argv);
  expr_bang(x);
}
// Stores the symbol for slot 0 as expr_list does, but sends no result.
void expr_set(t_expr *x, t_symbol *, long argc, t_atom *argv) { expr_lst(x, 0, argc, argv); }

// The kernel calls a method without an inlet number, so each inlet gets its own instance with the
// slot number built in: expr_in<1> serves $i2.
template <int N>
void expr_in(t_expr *x, long n) { expr_integer(x, (t_atom_long)n, N); }
template <int N>
void expr_ft(t_expr *x, double f) { expr_flt(x, f, N); }
// Reached through the message name "sm" plus N, which make_inlets gives to symbol inlets.
template <int N>
void expr_sm(t_expr *x, t_symbol *, long argc, t_atom *argv) { expr_lst(x, N, argc, argv); }

void expr_assist(t_expr *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET) {
    if (index == 0) builtins::assist_write(text, " Evaluate Expression, int $i1, float $f1, table $s1");
    else builtins::assist_write(text, "int $i%ld, float $f%ld, table $s%ld", index + 1, index + 1, index + 1);
  } else {
    builtins::assist_write(text, " Expression Result");
  }
}

template <int... N>
void add_numbered(std::integer_sequence<int, N...>) {
  (addinx(as_method(expr_in<N>), (short)N), ...);
  (addftx(as_method(expr_ft<N>), (short)N), ...);
  // One buffer serves all the names; the comma operator makes each addmess run before the next
  // snprintf overwrites it.
  char name[8];
  ((snprintf(name, sizeof name, "sm%d", N), addmess(as_method(expr_sm<N>), name, ATOM_VARIABLE, 0)), ...);
}

void c_expr(void *) {
  c_new(gensym("expr"), as_method(expr_free), (short)sizeof(t_expr), 0, 0);
  addint(as_method(expr_int));
  addfloat(as_method(expr_float));
  addbang(as_method(expr_bang));
  addmess(as_method(expr_list), "symbol", ATOM_VARIABLE, 0);
  add_numbered(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9>{});
  addmess(as_method(expr_set), "set", ATOM_VARIABLE, 0);
  addmess(as_method(expr_assist), "assist", ATOM_UNTYPED, 0);
  addmess(as_method(stdinletinfo), "inletinfo", ATOM_UNTYPED, 0);
}

/* A fresh object with no node list and nine empty slots. */
t_expr *expr_make(void) {
  // exp_stack must be null before anything can fail, since expr_free hands it to sysmem_freeptr
  // even when the compile never finished.
  t_expr *x = (t_expr *)box_obj_new(&s_expr_class, c_expr);
  if (!x) return nullptr;
  x->exp_outlet = nullptr;
  x->exp_stack = nullptr;
  for (ex_ex &slot : x->exp_var) slot_clear(&slot);
  slot_clear(&x->exp_res);
  return x;
}

// Works from the highest slot down, as the kernel adds inlets from right to left. For "$i1 + $i4",
// slot 3 gets an int inlet, slots 2 and 1 get int fillers so that positions match the numbers, and
// slots above 3 get nothing. Slot 0 is the box's own left inlet, so the loop stops at 1.
void make_inlets(t_expr *x) {
  bool right_has_inlet = false;
  char mapped[8];
  for (int i = EX_NSLOTS - 1; i >= 1; i--) {
    switch (x->exp_var[i].ex_type) {
      case ET_II: intin(x, (short)i); break;
      case ET_FI: floatin(x, (short)i); break;
      case ET_SI:
        snprintf(mapped, sizeof mapped, "sm%d", i);
        // Renames "symbol" arriving at this inlet to the message that expr_sm<i> is registered
        // under.
        inlet4(x, x, "symbol", mapped);
        break;
      case 0:
        // An unused slot needs a filler only when some higher slot already has an inlet. Values
        // sent to a filler are dropped by expr_integer, because the slot type stays 0.
        if (!right_has_inlet) continue;
        intin(x, (short)i);
        break;
      default:
        object_error(ob(x), "bad type (%lx) inlet = %d\n", (long)x->exp_var[i].ex_type, i);
        continue;
    }
    right_has_inlet = true;
  }
}
}  // namespace

// Each word carries its own trailing space, so the atoms $i1, + and 3 give "$i1 + 3 ". The text is
// terminated at every step, also when argc is 0.
void argstostr(long argc, t_atom *argv, char *text, long size) {
  if (size <= 0) {
    error("argstostr: bad size");
    return;
  }
  long used = 0;
  text[0] = 0;
  char word[EX_TEXTSIZE];
  for (long i = 0; i < argc; i++) {
    const t_atom &a = argv[i];
    switch (a.a_type) {
      case ATOM_LONG: case ATOM_LONG_DEFAULT: snprintf(word, sizeof word, "%ld ", (long)a.a_w.w_long); break;
      case ATOM_FLOAT: case ATOM_FLOAT_DEFAULT: snprintf(word, sizeof word, "%f ", (double)a.a_w.w_float); break;
      case ATOM_SYMBOL: snprintf(word, sizeof word, "%s ", a.a_w.w_sym ? a.a_w.w_sym->s_name : ""); break;
      case ATOM_SEMICOLON: snprintf(word, sizeof word, "; "); break;
      case ATOM_COMMA: snprintf(word, sizeof word, ", "); break;
      case ATOM_DOLLAR: snprintf(word, sizeof word, "$ "); break;
      case ATOM_NONE: case ATOM_SYMBOL_DEFAULT: continue;
      default:
        error("argstostr: wrong type %ld", (long)a.a_type);
        continue;
    }
    long len = (long)strlen(word);
    // One character is kept for the terminator. With size 8, used 5 and a word of 4, 9 exceeds 7,
    // so 2 characters fit and the terminator lands at index 7.
    if (used + len > size - 1) {
      /* cut where the room ends */
      long fit = size - 1 - used;
      memcpy(text + used, word, (size_t)fit);
      text[used + fit] = 0;
      error("expr: args truncated");
      return;
    }
    memcpy(text + used, word, (size_t)len + 1);
    used += len;
  }
}

// With match set there is no conversion, unlike expr_integer: an int atom for a float slot returns
// 0 and leaves the slot alone. The slot also keeps its kind, so an inlet slot stays one. Without
// match, the atom decides the kind.
int atoex(const t_atom *a, ex_ex *slot, int match) {
  int32_t kind = slot->ex_type;
  switch (a->a_type) {
    case ATOM_LONG:
      if (match && kind != ET_INT && kind != ET_II) return 0;
      slot->ex_cont.v_ptr = nullptr;
      slot->ex_cont.v_int = a->a_w.w_long;
      if (!match) slot->ex_type = ET_INT;
      return 1;
    case ATOM_FLOAT:
      if (match && kind != ET_FLT && kind != ET_FI) return 0;
      slot->ex_cont.v_ptr = nullptr;
      slot->ex_cont.v_flt = a->a_w.w_float;
      if (!match) slot->ex_type = ET_FLT;
      return 1;
    case ATOM_SYMBOL:
      if (match && kind != ET_SYM && kind != ET_SI) return 0;
      slot->ex_cont.v_sym = a->a_w.w_sym;
      if (!match) slot->ex_type = ET_SYM;
      return 1;
    default:
      return 0;
  }
}

// Writes the atom in every case: a null symbol becomes ps_nothing, and an unknown type becomes int
// 0 after the error.
void extoa(t_expr *x, const ex_ex *v, t_atom *a) {
  switch (v->ex_type) {
    case ET_INT: case ET_II: atom_setlong(a, v->ex_cont.v_int); break;
    case ET_FLT: case ET_FI: atom_setfloat(a, v->ex_cont.v_flt); break;
    case ET_SYM: case ET_SI: atom_setsym(a, v->ex_cont.v_sym ? v->ex_cont.v_sym : ps_nothing); break;
    case ET_END:
      a->a_type = ATOM_NONE;
      a->a_w.w_obj = nullptr;
      break;
    default:
      object_error(ob(x), "extoa: unknown expr type %ld", (long)v->ex_type);
      atom_setlong(a, 0);
      break;
  }
}

t_messlist *expr_getclass(void) { return s_expr_class; }

void expr_free(void *o) {
  t_expr *x = (t_expr *)o;
  sysmem_freeptr(x->exp_stack);
  x->exp_stack = nullptr;
}

// A nonzero return from ex_new means failure, and the half-built object is freed. Inlets can only
// be made after the compile, which is what settles the slot kinds.
void *c_expr_new(t_symbol *, long argc, t_atom *argv) {
  t_expr *x = expr_make();
  if (!x) return nullptr;
  if (argc <= 0) {
    object_error(gensym("#B")->s_thing, "missing an expression");
    freeobject(x);
    return nullptr;
  }
  char text[EX_TEXTSIZE];
  argstostr(argc, argv, text, sizeof text);
  if (ex_new(x, text)) {
    freeobject(x);
    return nullptr;
  }
  make_inlets(x);
  x->exp_outlet = outlet_new(x, nullptr);
  return x;
}

// If types is given it must have room for EX_NSLOTS atoms, of which only a_type is written. "$i1 +
// $f3" gives ATOM_LONG, ATOM_NONE, ATOM_FLOAT, then ATOM_NONE for the rest.
extern "C" t_object *expr_new(long argc, t_atom *argv, t_atom *types) {
  t_expr *x = expr_make();
  if (!x) return nullptr;
  char text[EX_TEXTSIZE];
  argstostr(argc, argv, text, sizeof text);
  if (ex_new(x, text)) {
    object_error(ob(x), "bad expression %s", text);
    freeobject(x);
    return nullptr;
  }
  for (int i = 0; i < EX_NSLOTS; i++) {
    short type;
    switch (x->exp_var[i].ex_type) {
      case 0: type = ATOM_NONE; break;
      case ET_II: type = ATOM_LONG; break;
      case ET_FI: type = ATOM_FLOAT; break;
      case ET_SI: type = ATOM_SYMBOL; break;
      case ET_VI: type = ATOM_OBJECT; break;
      default:
        object_error(ob(x), "expr: bad type (%lx) inlet = %d", (long)x->exp_var[i].ex_type, i);
        freeobject(x);
        return nullptr;
    }
    if (types) types[i].a_type = type;
  }
  return ob(x);
}

// The checks come before the cast because the caller may pass any object. Returns 1 on success;
// result may be null and is written only on success.
extern "C" long expr_eval(t_object *o, long argc, t_atom *argv, t_atom *result) {
  if (!o || !s_expr_class || !object_valid(o) || object_classname(o) != gensym("expr")) {
    error("invalid object for expr_eval");
    return 0;
  }
  t_expr *x = (t_expr *)o;
  for (long i = 0; i < EX_NSLOTS; i++) {
    ex_ex *slot = &x->exp_var[i];
    if (i < argc) {
      // The return value is not used: an atom that does not fit leaves the slot's previous value
      // in force for this evaluation.
      atoex(&argv[i], slot, 1);
    } else {
      /* a missing value is zero of the declared kind: the slot stays a
         float or symbol slot, so later atoms of its own kind still fit */
      slot->ex_cont.v_ptr = nullptr;
      if (slot->ex_type == 0) slot->ex_type = ET_INT;
    }
  }
  if (!x->exp_stack || !ex_eval(x, x->exp_stack, &x->exp_res)) return 0;
  if (result) extoa(x, &x->exp_res, result);
  return 1;
}
