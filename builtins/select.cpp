/* select ("sel"): the first argument from the left that matches the input
   bangs its outlet; anything unmatched leaves by the rightmost outlet.
   One number (or none, or a placeholder) makes a form whose number can
   be replaced through a right inlet. */
#include <climits>

#include "builtins/builtins.h"

namespace {

enum { SELECT_MAX_ENTRIES = SHRT_MAX - 1 };

// args and outs are parallel arrays: args[i] is the value whose match bangs outs[i]. Both belong
// to the box once count is nonzero.
struct t_sel {
  t_object ob;
  t_outlet *reject;
  t_outlet **outs;
  t_atom *args;
  short count;
};

// The single-number form. Its argument is an integer throughout, since sel1_new and sel1_in1 both
// store one.
struct t_sel1 {
  t_object ob;
  t_outlet *reject;
  t_atom arg;
  t_outlet *out;
};

t_messlist *s_sel_class, *s_sel1_class;

// An integer input matches integer arguments only; a float argument 5.0 does not match an incoming
// 5.
bool matches_int(const t_atom *e, t_atom_long n) { return e->a_type == ATOM_LONG && e->a_w.w_long == n; }

// A float argument needs an equal value, but an integer argument is compared with the input's
// truncated value. An incoming 5.7 therefore matches argument 5 and not argument 5.5.
bool matches_float(const t_atom *e, double f) {
  return (e->a_type == ATOM_FLOAT && (double)e->a_w.w_float == f) ||
         (e->a_type == ATOM_LONG && e->a_w.w_long == builtins::trunc_long(f));
}

bool matches_sym(const t_atom *e, t_symbol *s) { return e->a_type == ATOM_SYMBOL && e->a_w.w_sym == s; }

// Brings a count into 0 to SHRT_MAX before it is narrowed for the outlet call.
short clip_count(long ac) { return (short)(ac > SHRT_MAX ? SHRT_MAX : ac < 0 ? 0 : ac); }

/* ---- several arguments ---- */

template <typename Match>
bool sel_fire(t_sel *x, Match match) {
  // Stops at the first match, so with the arguments 5 5 only the left outlet bangs. The result
  // tells the caller whether the input still has to go to the reject outlet.
  for (long i = 0; i < x->count; i++) {
    if (!match(&x->args[i])) continue;
    outlet_bang(x->outs[i]);
    return true;
  }
  return false;
}

void sel_int(t_sel *x, long v) {
  t_atom_long n = (t_atom_long)v;
  if (!sel_fire(x, [n](const t_atom *e) { return matches_int(e, n); })) outlet_int(x->reject, n);
}

void sel_float(t_sel *x, double f) {
  if (!sel_fire(x, [f](const t_atom *e) { return matches_float(e, f); })) outlet_float(x->reject, f);
}

// The symbol's own value is tested, so "symbol foo" matches the argument foo. Unmatched, it is
// wrapped again as a symbol message so that it leaves in the form it arrived.
void sel_symbol(t_sel *x, t_symbol *s) {
  if (sel_fire(x, [s](const t_atom *e) { return matches_sym(e, s); })) return;
  t_atom a;
  atom_setsym(&a, s);
  outlet_anything(x->reject, ps_symbol, 1, &a);
}

void sel_bang(t_sel *x) { sel_symbol(x, ps_bang); }

// Also handles list messages. The selector alone is tested, and a match bangs without passing the
// arguments on.
void sel_anything(t_sel *x, t_symbol *s, long ac, t_atom *av) {
  if (!sel_fire(x, [s](const t_atom *e) { return matches_sym(e, s); }))
    outlet_anything(x->reject, s, av ? clip_count(ac) : 0, av);
}

void sel_assist(t_sel *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) {
    builtins::assist_write(dst, "Number to be Tested");
  } else if (index >= 0 && index < x->count) {
    char text[256];
    // Start with an empty string so that the format below has a terminated text to read.
    text[0] = 0;
    atomprint_n(&x->args[index], text, sizeof text);
    builtins::assist_write(dst, "bang if Input Matches %s", text);
  } else {
    builtins::assist_write(dst, "Input if Input Doesn\u2019t Match");
  }
}

void sel_free(t_sel *x) {
  // A zero count means select_new failed partway and has already released the arrays itself.
  // Returning here prevents a second free, so count must stay 0 until both arrays exist.
  if (!x->count) return;
  if (x->outs) sysmem_freeptr(x->outs);
  if (x->args) sysmem_freeptr(x->args);
}

void sel_define(void *) {
  c_new(gensym("select"), (method)sel_free, (short)sizeof(t_sel), 0, 0);
  addint((method)sel_int);
  addfloat((method)sel_float);
  addbang((method)sel_bang);
  addmess((method)sel_symbol, "symbol", ATOM_SYMBOL_DEFAULT, 0);
  addmess((method)sel_anything, "list", ATOM_VARIABLE, 0);
  addanything((method)sel_anything);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)sel_assist, "assist", ATOM_UNTYPED, 0);
}

/* ---- one number ---- */

void sel1_int(t_sel1 *x, long v) {
  t_atom_long n = (t_atom_long)v;
  if (matches_int(&x->arg, n)) outlet_bang(x->out);
  else outlet_int(x->reject, n);
}

void sel1_float(t_sel1 *x, double f) {
  if (matches_float(&x->arg, f)) outlet_bang(x->out);
  else outlet_float(x->reject, f);
}

void sel1_anything(t_sel1 *x, t_symbol *s, long ac, t_atom *av) {
  if (matches_sym(&x->arg, s)) outlet_bang(x->out);
  else outlet_anything(x->reject, s, av ? clip_count(ac) : 0, av);
}

void sel1_bang(t_sel1 *x) { sel1_anything(x, ps_bang, 0, nullptr); }

// Only stores the number; nothing is sent until the next input on the left.
void sel1_in1(t_sel1 *x, long v) { atom_setlong(&x->arg, (t_atom_long)v); }

void sel1_assist(t_sel1 *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) {
    builtins::assist_write(dst, index == 0 ? "Number to be Tested" : "Set Number to Match");
  } else if (index == 0) {
    char text[256];
    text[0] = 0;
    atomprint_n(&x->arg, text, sizeof text);
    builtins::assist_write(dst, "bang if Input Matches %s", text);
  } else {
    builtins::assist_write(dst, "Input if Input Doesn't Match");
  }
}

void sel1_define(void *) {
  c_new(gensym("select"), nullptr, (short)sizeof(t_sel1), 0, 0);
  addint((method)sel1_int);
  addfloat((method)sel1_float);
  addbang((method)sel1_bang);
  // The 1 is the number of the inlet that sel1_new creates with intin, so the two must agree.
  addinx((method)sel1_in1, 1);
  addmess((method)sel1_anything, "list", ATOM_VARIABLE, 0);
  addanything((method)sel1_anything);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)sel1_assist, "assist", ATOM_UNTYPED, 0);
}

void *sel1_new(t_atom_long n) {
  t_sel1 *x = (t_sel1 *)box_obj_new(&s_sel1_class, sel1_define);
  if (!x) return nullptr;
  atom_setlong(&x->arg, n);
  intin(x, 1);
  // The reject outlet is made first to end up on the right, as in select_new.
  x->reject = outlet_new(x, nullptr);
  x->out = bangout(x);
  return x;
}

}  // namespace

extern "C" void *select_new(t_symbol *, long ac, t_atom *av) {
  if (!av) ac = 0;
  // Only a lone integer, a lone placeholder or no argument at all gives the form with a right
  // inlet. A lone float or symbol, such as 5.5 or foo, falls through to the general form with one
  // entry.
  if (ac <= 0) return sel1_new(0);
  if (ac == 1 && av[0].a_type == ATOM_LONG) return sel1_new(av[0].a_w.w_long);
  if (ac == 1 && ispound(&av[0])) return sel1_new(0);
  if (ac > SELECT_MAX_ENTRIES) ac = SELECT_MAX_ENTRIES;
  t_sel *x = (t_sel *)box_obj_new(&s_sel_class, sel_define);
  if (!x) return nullptr;
  // Tells sel_free that it owns nothing yet.
  x->count = 0;
  x->outs = (t_outlet **)sysmem_newptrclear(ac * (long)sizeof(t_outlet *));
  x->args = (t_atom *)sysmem_newptrclear(ac * (long)sizeof(t_atom));
  if (!x->outs || !x->args) {
    // Either allocation may have succeeded, so each is released on its own. This must happen here,
    // because sel_free skips both while count is 0.
    if (x->outs) sysmem_freeptr(x->outs);
    if (x->args) sysmem_freeptr(x->args);
    freeobject(x);
    return nullptr;
  }
  // From here on sel_free is responsible for both arrays.
  x->count = (short)ac;
  x->reject = outlet_new(x, nullptr);
  // Right to left again, after the reject outlet, so that the outlets read in argument order.
  for (long i = ac - 1; i >= 0; i--) {
    x->args[i] = av[i];
    x->outs[i] = bangout(x);
  }
  return x;
}
