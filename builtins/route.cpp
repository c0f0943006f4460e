/* route and messfilt: matches leave by their argument's own outlet, the
   rest by the rightmost reject outlet.  route matches the first element
   and passes the rest on; messfilt matches the selector only.  Entries
   compare by type and value, never one kind's bits read as another's. */
#include <climits>

#include "builtins/builtins.h"

namespace {

// The count is stored in a short, and stopping one below SHRT_MAX keeps the outlet total, reject
// included, within a short too: 32766 entries plus one. The messfilt limit is the size of its
// inline array.
enum { ROUTE_MAX_ENTRIES = SHRT_MAX - 1, MESSFILT_MAX_ENTRIES = 10 };

struct t_route_entry {
  t_atom arg;
  t_outlet *out;
};

// entries is a separate block of count elements that the box owns and route_free releases.
struct t_route {
  t_object ob;
  t_outlet *reject;
  short count;
  t_route_entry *entries;
};

struct t_messfilt_entry {
  t_outlet *out;
  t_atom arg; /* only a symbol argument ever matches */
};

// The entries sit inside the box itself, so this class needs no free method.
struct t_messfilt {
  t_object ob;
  short count;
  t_outlet *reject;
  t_messfilt_entry entries[MESSFILT_MAX_ENTRIES];
};

t_messlist *s_route_class, *s_messfilt_class;

// The type tag is tested first because the atom's value is a union. Symbols are interned, so equal
// names are equal pointers.
bool is_sym(const t_atom *a, t_symbol *s) { return a->a_type == ATOM_SYMBOL && a->a_w.w_sym == s; }

/* What is left of a message once its matched element is gone. */
void route_rest(t_outlet *o, long n, t_atom *av) {
  // A matched element with nothing after it becomes a bang: with the argument foo, the bare
  // message foo bangs foo's outlet.
  if (n <= 0 || !av) {
    outlet_bang(o);
    return;
  }
  // Clamp before the casts to short below, which would otherwise wrap a longer count.
  if (n > SHRT_MAX) n = SHRT_MAX;
  // The first remaining atom decides the message form. After foo is removed, "foo 5" leaves as the
  // int 5, "foo 5 6" as the list 5 6, and "foo bar 1" as the message bar with the argument 1. A
  // first atom that is neither number nor symbol sends nothing.
  if (n == 1 && av[0].a_type == ATOM_LONG) outlet_int(o, av[0].a_w.w_long);
  else if (n == 1 && av[0].a_type == ATOM_FLOAT) outlet_float(o, av[0].a_w.w_float);
  else if (av[0].a_type == ATOM_SYMBOL) outlet_anything(o, av[0].a_w.w_sym, (short)(n - 1), av + 1);
  else if (av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT) outlet_list(o, ps_list, (short)n, av);
}

/* ---- route ---- */

void route_int(t_route *x, long v) {
  t_atom_long n = (t_atom_long)v;
  bool matched = false;
  // The scan does not stop at a match, so duplicate arguments each fire, from left to right.
  for (long i = 0; i < x->count; i++) {
    t_route_entry *e = &x->entries[i];
    // The word int passes the number on, while an equal integer argument only bangs. With the
    // arguments int and 5, an incoming 5 leaves the first outlet as 5 and then bangs the second.
    if (is_sym(&e->arg, ps_int)) outlet_int(e->out, n);
    else if (e->arg.a_type == ATOM_LONG && e->arg.a_w.w_long == n) outlet_bang(e->out);
    else continue;
    matched = true;
  }
  if (!matched) outlet_int(x->reject, n);
}

void route_float(t_route *x, double f) {
  bool matched = false;
  for (long i = 0; i < x->count; i++) {
    t_route_entry *e = &x->entries[i];
    // Same scheme as route_int: the word float passes the value on and an equal float argument
    // bangs. An integer argument is not considered, so 5.0 does not match 5 here.
    if (is_sym(&e->arg, ps_float)) outlet_float(e->out, f);
    else if (e->arg.a_type == ATOM_FLOAT && (double)e->arg.a_w.w_float == f) outlet_bang(e->out);
    else continue;
    matched = true;
  }
  if (!matched) outlet_float(x->reject, f);
}

// Only the selector is compared, so numeric arguments cannot match. A null vector forces the count
// to 0, which makes route_rest send a bang.
void route_anything(t_route *x, t_symbol *s, long ac, t_atom *av) {
  if (!av) ac = 0;
  bool matched = false;
  for (long i = 0; i < x->count; i++) {
    t_route_entry *e = &x->entries[i];
    if (!is_sym(&e->arg, s)) continue;
    route_rest(e->out, ac, av);
    matched = true;
  }
  // The reject outlet gets the message whole, selector included, whereas a matching outlet gets
  // only what followed the selector.
  if (!matched) outlet_anything(x->reject, s, (short)(ac > SHRT_MAX ? SHRT_MAX : ac), av);
}

// With no arguments to pass on, an argument named bang makes its outlet bang.
void route_bang(t_route *x) { route_anything(x, ps_bang, 0, nullptr); }

/* Numbers match across int and float here, unlike the int and float messages. */
bool atom_matches(const t_atom *e, const t_atom *a) {
  switch (e->a_type) {
    case ATOM_SYMBOL: return a->a_type == ATOM_SYMBOL && a->a_w.w_sym == e->a_w.w_sym;
    // The integer is converted to the atom's float type for the mixed comparison, so argument 5
    // matches a list starting with 5 or 5.0 but not 5.5.
    case ATOM_LONG:
      return (a->a_type == ATOM_LONG && a->a_w.w_long == e->a_w.w_long) ||
             (a->a_type == ATOM_FLOAT && a->a_w.w_float == (t_atom_float)e->a_w.w_long);
    case ATOM_FLOAT:
      return (a->a_type == ATOM_FLOAT && a->a_w.w_float == e->a_w.w_float) ||
             (a->a_type == ATOM_LONG && (t_atom_float)a->a_w.w_long == e->a_w.w_float);
    // Arguments of other atom types still own an outlet but match no list.
    default: return false;
  }
}

void route_list(t_route *x, t_symbol *, long ac, t_atom *av) {
  // An empty list is dropped without output, even from the reject outlet.
  if (ac <= 0 || !av) return;
  if (ac > SHRT_MAX) ac = SHRT_MAX;
  bool number = av[0].a_type == ATOM_LONG || av[0].a_type == ATOM_FLOAT;
  bool matched = false;
  for (long i = 0; i < x->count; i++) {
    t_route_entry *e = &x->entries[i];
    // The word list takes a list that starts with a number and passes it on complete. Other
    // arguments are compared with the first element, which is then removed. With the arguments
    // list and 1, the input 1 2 3 leaves the first outlet as 1 2 3 and the second as 2 3.
    if (number && is_sym(&e->arg, ps_list)) outlet_list(e->out, ps_list, (short)ac, av);
    else if (atom_matches(&e->arg, &av[0])) route_rest(e->out, ac - 1, av + 1);
    else continue;
    matched = true;
  }
  if (!matched) outlet_list(x->reject, ps_list, (short)ac, av);
}

void route_assist(t_route *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(dst, "Number or list to be Routed");
  else if (index >= 0 && index < x->count)
    builtins::assist_write(dst, "Outputs if Input Matches %s", atom_string(&x->entries[index].arg));
  else builtins::assist_write(dst, "Input if Input Doesn't Match");
}

void route_free(t_route *x) {
  // entries is null when route_new could not allocate it and frees the half-built box.
  if (x->entries) sysmem_freeptr(x->entries);
}

void route_define(void *) {
  c_new(gensym("route"), (method)route_free, (short)sizeof(t_route), 0, 0);
  addint((method)route_int);
  addfloat((method)route_float);
  addbang((method)route_bang);
  addmess((method)route_list, "list", ATOM_VARIABLE, 0);
  addanything((method)route_anything);
  addmess((method)route_assist, "assist", ATOM_UNTYPED, 0);
}

/* ---- messfilt ---- */

/* Every match fires, from the rightmost argument to the leftmost. */
template <typename Send>
void messfilt_scan(t_messfilt *x, t_symbol *s, Send send) {
  // The sender is a parameter so that bang, int, float and list share one scan; the same call
  // serves matching outlets and the reject outlet, so the message leaves unchanged either way.
  bool matched = false;
  for (long i = x->count - 1; i >= 0; i--) {
    if (!is_sym(&x->entries[i].arg, s)) continue;
    send(x->entries[i].out);
    matched = true;
  }
  if (!matched) send(x->reject);
}

void messfilt_bang(t_messfilt *x) {
  messfilt_scan(x, ps_bang, [](t_outlet *o) { outlet_bang(o); });
}

void messfilt_int(t_messfilt *x, long v) {
  messfilt_scan(x, ps_int, [v](t_outlet *o) { outlet_int(o, (t_atom_long)v); });
}

void messfilt_float(t_messfilt *x, double f) {
  messfilt_scan(x, ps_float, [f](t_outlet *o) { outlet_float(o, f); });
}

// The elements are not examined: the list 1 2 passes an argument named list whole, and is
// otherwise rejected even if an argument is 1.
void messfilt_list(t_messfilt *x, t_symbol *, long ac, t_atom *av) {
  short n = (short)(!av ? 0 : ac > SHRT_MAX ? SHRT_MAX : ac);
  messfilt_scan(x, ps_list, [n, av](t_outlet *o) { outlet_list(o, ps_list, n, av); });
}

// This scan is separate from messfilt_scan because the two exits differ: a match strips the
// selector through route_rest, a reject keeps it. With the argument foo, "foo 1 2" leaves as the
// list 1 2, while "bar 1 2" leaves the reject outlet as it came.
void messfilt_anything(t_messfilt *x, t_symbol *s, long ac, t_atom *av) {
  if (!av) ac = 0;
  if (ac > SHRT_MAX) ac = SHRT_MAX;
  bool matched = false;
  for (long i = x->count - 1; i >= 0; i--) {
    if (!is_sym(&x->entries[i].arg, s)) continue;
    route_rest(x->entries[i].out, ac, av);
    matched = true;
  }
  if (!matched) outlet_anything(x->reject, s, (short)ac, av);
}

void messfilt_assist(t_messfilt *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(dst, "Message to be Routed");
  else if (index >= 0 && index < x->count)
    builtins::assist_write(dst, "Message Arguments if Message is %s", atom_string(&x->entries[index].arg));
  else builtins::assist_write(dst, "Input Message if Message Doesn\u2019t Match");
}

/* The class keeps the name of the box it began as. */
void messfilt_define(void *) {
  c_new(gensym("route"), nullptr, (short)sizeof(t_messfilt), 0, 0);
  addint((method)messfilt_int);
  addfloat((method)messfilt_float);
  addbang((method)messfilt_bang);
  addmess((method)messfilt_list, "list", ATOM_VARIABLE, 0);
  addanything((method)messfilt_anything);
  addmess((method)messfilt_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *route_new(t_symbol *, long ac, t_atom *av) {
  t_atom zero;
  atom_setlong(&zero, 0);
  if (ac <= 0 || !av) {
    ac = 1;
    av = &zero;
  }
  if (ac > ROUTE_MAX_ENTRIES) ac = ROUTE_MAX_ENTRIES;
  t_route *x = (t_route *)box_obj_new(&s_route_class, route_define);
  if (!x) return nullptr;
  x->count = 0;
  x->entries = (t_route_entry *)sysmem_newptrclear(ac * (long)sizeof(t_route_entry));
  if (!x->entries) {
    freeobject(x);
    return nullptr;
  }
  x->count = (short)ac;
  // Outlets are made from right to left, so the reject outlet comes first and the first argument's
  // outlet last. With two arguments the order is reject, entry 1, entry 0.
  x->reject = outlet_new(x, nullptr);
  for (long i = ac - 1; i >= 0; i--) {
    x->entries[i].arg = av[i];
    x->entries[i].out = outlet_new(x, nullptr);
  }
  return x;
}

extern "C" void *symroute_new(t_symbol *, long ac, t_atom *av) {
  t_messfilt *x = (t_messfilt *)box_obj_new(&s_messfilt_class, messfilt_define);
  if (!x) return nullptr;
  // No arguments is a valid messfilt: it has only the reject outlet, and everything leaves there.
  // Arguments past the tenth are dropped.
  if (ac < 0 || !av) ac = 0;
  if (ac > MESSFILT_MAX_ENTRIES) ac = MESSFILT_MAX_ENTRIES;
  x->count = (short)ac;
  x->reject = outlet_new(x, nullptr);
  for (long i = ac - 1; i >= 0; i--) {
    x->entries[i].arg = av[i];
    x->entries[i].out = outlet_new(x, nullptr);
  }
  return x;
}
