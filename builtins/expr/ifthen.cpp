/* The "if" box: a condition in the expression language and one message for
   true and one for false, evaluated with the inlet values as their dollar
   arguments.  No locks: one object is driven by one thread at a time. */
#include "builtins/expr/expr_box.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// Implements a box that evaluates a condition and sends one of two stored messages. ifthen_new
// splits the arguments at "then" and "else", compiles the condition, builds both messages and
// creates the inlets and outlets they call for. Input is stored in i_slots by ifthen_lst or the
// left-inlet handlers, and ifthen_bang evaluates those slots. Only the left inlet's handlers
// trigger; the others and "set" just store.
enum { IF_NSLOTS = 9 };
// These values are compared directly with atom types in ifthen_lst and are read from a_type in
// ifthen_new, so they must keep matching the atom codes.
enum { IF_NONE = 0, IF_LONG = 1, IF_FLOAT = 2, IF_SYMBOL = 3, IF_SIGNAL = 4 };
enum OutletChoice { OUT_NONE, OUT_FIRST, OUT_SECOND };

struct t_ifthen {
  t_object i_ob;
  t_object *i_cond;   /* the condition, made by expr_new, owned */
  t_binbuf *i_then;   /* owned, or null */
  t_outlet *i_thenout;
  t_binbuf *i_else;   /* owned, or null */
  t_outlet *i_elseout;
  t_atom i_result;
  short i_ninlets;
  // The kind each inlet accepts, settled during creation. Incoming numbers are converted to it,
  // while IF_NONE takes a value as it comes.
  char i_kinds[IF_NSLOTS];
  t_atom i_slots[IF_NSLOTS];
};

t_messlist *s_ifthen_class;

t_object *ob(t_ifthen *x) { return &x->i_ob; }

// Stores atoms into consecutive slots starting at first; those beyond the ninth slot are ignored.
// Numbers are converted to the slot's kind, so 2.9 into an integer slot becomes 2. On a conflict
// the slot keeps its old value and the remaining atoms are still processed.
void ifthen_lst(t_ifthen *x, long first, long argc, t_atom *argv) {
  for (long i = 0; i < argc && first + i < IF_NSLOTS; i++) {
    long n = first + i;
    const t_atom &a = argv[i];
    t_atom *slot = &x->i_slots[n];
    char kind = x->i_kinds[n];
    if (kind == IF_NONE || kind == a.a_type) *slot = a;
    else if (kind == IF_LONG && a.a_type == ATOM_FLOAT) atom_setlong(slot, ex_trunc(a.a_w.w_float));
    else if (kind == IF_FLOAT && a.a_type == ATOM_LONG) atom_setfloat(slot, (double)a.a_w.w_long);
    else object_error(ob(x), "type conflict, %d, if %d, in %d", (int)n, (int)kind, (int)a.a_type);
  }
}

void ifthen_eval(t_ifthen *x, t_binbuf *msg, t_outlet *out) {
  if (!msg) return;
  /* an empty symbol slot reaches the message as the empty symbol, never null */
  t_atom args[IF_NSLOTS];
  for (int i = 0; i < IF_NSLOTS; i++) {
    // The replacement is made in a copy, because the condition must still see the null symbol in
    // i_slots to report it.
    args[i] = x->i_slots[i];
    if (args[i].a_type == ATOM_SYMBOL && !args[i].a_w.w_sym) atom_setsym(&args[i], ps_nothing);
  }
  binbuf_eval_dynamic(msg, IF_NSLOTS, args, out, 0);
}

/* A float counts by its bit pattern, so -0.0 is true. */
bool is_true(const t_atom &r) {
  switch (r.a_type) {
    case ATOM_LONG: return r.a_w.w_long != 0;
    case ATOM_FLOAT: {
      uint32_t bits;
      memcpy(&bits, &r.a_w.w_float, sizeof bits);
      return bits != 0;
    }
    case ATOM_SYMBOL: return true;
    default: return false;
  }
}

// If the condition cannot be evaluated, neither message is sent.
void ifthen_bang(t_ifthen *x) {
  if (!expr_eval(x->i_cond, x->i_ninlets, x->i_slots, &x->i_result)) return;
  if (is_true(x->i_result)) ifthen_eval(x, x->i_then, x->i_thenout);
  else ifthen_eval(x, x->i_else, x->i_elseout);
}

// With a symbol or signal kind the number is dropped, yet the evaluation still runs on the stored
// values.
void ifthen_int(t_ifthen *x, long n) {
  char kind = x->i_kinds[0];
  if (kind == IF_FLOAT) atom_setfloat(&x->i_slots[0], (double)n);
  else if (kind == IF_NONE || kind == IF_LONG) atom_setlong(&x->i_slots[0], (t_atom_long)n);
  ifthen_bang(x);
}

void ifthen_float(t_ifthen *x, double f) {
  char kind = x->i_kinds[0];
  if (kind == IF_LONG) atom_setlong(&x->i_slots[0], ex_trunc(f));
  else if (kind == IF_NONE || kind == IF_FLOAT) atom_setfloat(&x->i_slots[0], f);
  ifthen_bang(x);
}

void ifthen_symbol(t_ifthen *x, t_symbol *, long argc, t_atom *argv) {
  ifthen_lst(x, 0, argc, argv);
  ifthen_bang(x);
}
void ifthen_set(t_ifthen *x, t_symbol *, long argc, t_atom *argv) { ifthen_lst(x, 0, argc, argv); }

// The inlet number is a template argument because the handler receives only the value. Slot N
// belongs to the dollar argument numbered N + 1.
template <int N>
void ifthen_in(t_ifthen *x, long n) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)n);
  ifthen_lst(x, N, 1, &a);
}
template <int N>
void ifthen_ft(t_ifthen *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  ifthen_lst(x, N, 1, &a);
}
template <int N>
void ifthen_sm(t_ifthen *x, t_symbol *, long argc, t_atom *argv) { ifthen_lst(x, N, argc > 0 ? 1 : 0, argv); }

void ifthen_assist(t_ifthen *, void *, long kind, long index, char *text) {
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(text, "int = $i%ld, float = $f%ld", index + 1, index + 1);
  else if (index == 0) builtins::assist_write(text, " Message Following \"then\" or \"else\"");
  else builtins::assist_write(text, " Message if \"out2\" Follows then or else");
}

// Also runs on a half-built object when the condition fails to compile, hence the null checks and
// the early clearing in ifthen_new.
void ifthen_free(void *o) {
  t_ifthen *x = (t_ifthen *)o;
  if (x->i_cond) freeobject(x->i_cond);
  if (x->i_then) freeobject(x->i_then);
  if (x->i_else) freeobject(x->i_else);
  x->i_cond = nullptr;
  x->i_then = x->i_else = nullptr;
}

template <int... N>
void add_numbered(std::integer_sequence<int, N...>) {
  (addinx(as_method(ifthen_in<N>), (short)N), ...);
  (addftx(as_method(ifthen_ft<N>), (short)N), ...);
}
// The names sm1 to sm8 must match those that ifthen_new gives to inlet4.
template <int... N>
void add_symbol_inlets(std::integer_sequence<int, N...>) {
  char name[8];
  ((snprintf(name, sizeof name, "sm%d", N), addmess(as_method(ifthen_sm<N>), name, ATOM_VARIABLE, 0)), ...);
}

void c_ifthen(void *) {
  c_new(gensym("if"), as_method(ifthen_free), (short)sizeof(t_ifthen), 0, 0);
  addint(as_method(ifthen_int));
  addfloat(as_method(ifthen_float));
  addbang(as_method(ifthen_bang));
  addmess(as_method(ifthen_symbol), "symbol", ATOM_VARIABLE, 0);
  add_numbered(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9>{});
  add_symbol_inlets(std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{});
  addmess(as_method(ifthen_set), "set", ATOM_VARIABLE, 0);
  addmess(as_method(ifthen_assist), "assist", ATOM_UNTYPED, 0);
  addmess(as_method(stdinletinfo), "inletinfo", ATOM_UNTYPED, 0);
}

// Symbols from gensym are unique per text, so comparing pointers is enough.
bool is_word(const t_atom &a, const char *word) {
  return a.a_type == ATOM_SYMBOL && a.a_w.w_sym == gensym(word);
}
}  // namespace

// Returns the inlet number of a symbol such as $f3, here 3 with the letter f, or 0 if it is none.
// letter is written only on a match.
long isdollarsym(const t_atom *a, char *letter) {
  if (a->a_type != ATOM_SYMBOL || !a->a_w.w_sym) return 0;
  const char *s = a->a_w.w_sym->s_name;
  if (s[0] != '$' || (s[1] != 'i' && s[1] != 'f' && s[1] != 's') || s[2] < '1' || s[2] > '9') return 0;
  if (letter) *letter = s[1];
  return s[2] - '0';
}

/* Builds the message list of one branch from a copy of its atoms: the
   creation arguments stay the caller's. */
t_binbuf *ifthen_initmsg(void *o, long argc, t_atom *argv, int *choice, short *ninlets) {
  t_ifthen *x = (t_ifthen *)o;
  std::vector<t_atom> atoms(argv, argv + argc);
  *choice = OUT_FIRST;
  if (!atoms.empty() && is_word(atoms[0], "send")) {
    // The word "send" becomes a semicolon atom, and the branch asks for no outlet.
    atoms[0].a_type = ATOM_SEMICOLON;
    atoms[0].a_w.w_long = 0;
    *choice = OUT_NONE;
  } else if (!atoms.empty() && is_word(atoms[0], "out2")) {
    atoms.erase(atoms.begin());
    *choice = OUT_SECOND;
  }
  for (t_atom &a : atoms) {
    char letter;
    long n = isdollarsym(&a, &letter);
    if (!n) continue;
    a.a_type = ATOM_DOLLAR;
    a.a_w.w_long = (t_atom_long)n;
    // A kind set by the condition or by an earlier atom stands; a message only fills in undeclared
    // inlets.
    if (x->i_kinds[n - 1] == IF_NONE)
      x->i_kinds[n - 1] = letter == 'i' ? IF_LONG : letter == 'f' ? IF_FLOAT : IF_SYMBOL;
    // An inlet that appears only in a message still has to exist, so the count is raised to
    // include it.
    if (*ninlets < n) *ninlets = (short)n;
  }
  // An empty branch has no message, and ifthen_eval then does nothing.
  if (atoms.empty()) return nullptr;
  t_binbuf *b = binbuf_new();
  if (b) binbuf_set(b, nullptr, (short)atoms.size(), atoms.data());
  return b;
}

void *ifthen_new(t_symbol *, long argc, t_atom *argv) {
  long then_at = -1;
  for (long i = 0; i < argc; i++)
    if (is_word(argv[i], "then")) {
      then_at = i;
      break;
    }
  if (then_at < 0) {
    object_error(gensym("#B")->s_thing, "if: missing then");
    return nullptr;
  }
  t_ifthen *x = (t_ifthen *)box_obj_new(&s_ifthen_class, c_ifthen);
  if (!x) return nullptr;
  // Cleared before anything can fail, since freeobject leads to ifthen_free, which reads these
  // pointers.
  x->i_cond = nullptr;
  x->i_then = x->i_else = nullptr;
  x->i_thenout = x->i_elseout = nullptr;
  memset(x->i_slots, 0, sizeof x->i_slots);
  x->i_cond = expr_new(then_at, argv, x->i_slots);
  if (!x->i_cond) {
    freeobject(x);
    return nullptr;
  }
  int highest = 0;
  for (int i = 0; i < IF_NSLOTS; i++) {
    // expr_new leaves each inlet's kind in the slot's type. It is saved before the default value
    // below overwrites the slot.
    x->i_kinds[i] = (char)x->i_slots[i].a_type;
    if (x->i_kinds[i]) highest = i + 1;
    switch (x->i_kinds[i]) {
      case IF_NONE: case IF_LONG: atom_setlong(&x->i_slots[i], 0); break;
      case IF_FLOAT: atom_setfloat(&x->i_slots[i], 0.); break;
      /* symbol and signal slots keep their kind and no value: the
         condition then reports "no string for inlet" */
      default: x->i_slots[i].a_w.w_obj = nullptr; break;
    }
  }
  // The highest inlet used decides the count, so a condition with only $i1 and $f3 still gets
  // three. There is at least one.
  x->i_ninlets = (short)(highest ? highest : 1);
  atom_setlong(&x->i_result, 0);

  long else_at = -1;
  for (long i = then_at + 1; i < argc; i++)
    if (is_word(argv[i], "else")) {
      else_at = i;
      break;
    }
  long then_end = else_at < 0 ? argc : else_at;
  int then_choice = OUT_NONE, else_choice = OUT_NONE;
  x->i_then = ifthen_initmsg(x, then_end - then_at - 1, argv + then_at + 1, &then_choice, &x->i_ninlets);
  if (else_at >= 0) x->i_else = ifthen_initmsg(x, argc - else_at - 1, argv + else_at + 1, &else_choice, &x->i_ninlets);

  t_outlet *second = nullptr, *first = nullptr;
  // An outlet is created only if a branch uses it, and two branches with the same choice share it.
  // The "out2" outlet is created before the first one; ifthen_assist expects the first at index 0.
  if (then_choice == OUT_SECOND || else_choice == OUT_SECOND) second = outlet_new(x, nullptr);
  if (then_choice != OUT_NONE || else_choice != OUT_NONE) first = outlet_new(x, nullptr);
  x->i_thenout = then_choice == OUT_SECOND ? second : then_choice == OUT_FIRST ? first : nullptr;
  x->i_elseout = else_choice == OUT_SECOND ? second : else_choice == OUT_FIRST ? first : nullptr;

  char mapped[8];
  // Runs from the highest inlet down to 1; inlet 0 is not created here.
  for (int i = x->i_ninlets - 1; i >= 1; i--) {
    switch (x->i_kinds[i]) {
      case IF_FLOAT: floatin(x, (short)i); break;
      case IF_SYMBOL:
        // Gives a symbol arriving at this inlet its own message name, which leads to ifthen_sm for
        // slot i instead of the triggering "symbol" handler.
        snprintf(mapped, sizeof mapped, "sm%d", i);
        inlet4(x, x, "symbol", mapped);
        break;
      case IF_SIGNAL: break;
      default: intin(x, (short)i); break;
    }
  }
  return x;
}
