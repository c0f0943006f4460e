/* unpack and trigger ("t"): one input fanned out to one outlet per
   element, always from the last element to the first.  Both keep the same
   record: unpack an element's last value, trigger its constant. */
#include <climits>
#include <cstring>

#include "builtins/builtins.h"
#include "kernel/cords/short_road.h"

namespace {

// The count is held in a short, so the constructors cut longer argument lists to this limit.
enum { UNPACK_MAX_ELEMENTS = SHRT_MAX };

/* Trigger element kinds. */
enum {
  TRIG_ANYTHING = 0, /* "#1": the input unchanged */
  TRIG_CONST_INT = 1,
  TRIG_CONST_FLOAT = 2,
  TRIG_CONST_SYM = 3,
  TRIG_INT = 5,
  TRIG_FLOAT = 6,
  TRIG_SYMBOL = 7,
  TRIG_LIST = 8,
  TRIG_BANG = -1
};

struct t_element {
  t_atom value; /* unpack: the last value; trigger: the constant */
  short kind;   /* unpack: an atom type; trigger: one of TRIG_* */
  t_outlet *out;
};

struct t_unpack {
  t_object ob;
  short count;
  // One block owned by the box, null when there are no elements.
  t_element *elems;
};

t_messlist *s_unpack_class, *s_trigger_class;

t_unpack *elements_new(t_messlist **cls, classic_definer define, long count) {
  t_unpack *x = (t_unpack *)box_obj_new(cls, define);
  if (!x) return nullptr;
  // Both fields are set before the allocation can fail, because freeobject then runs unpack_free,
  // which reads elems.
  x->count = 0;
  x->elems = nullptr;
  if (count > 0) {
    x->elems = (t_element *)sysmem_newptrclear(count * (long)sizeof(t_element));
    if (!x->elems) {
      freeobject(x);
      return nullptr;
    }
  }
  x->count = (short)count;
  return x;
}

void unpack_free(t_unpack *x) {
  if (x->elems) sysmem_freeptr(x->elems);
}

/* ---- unpack ---- */

void unpack_send(t_element *e) {
  const t_atom *a = &e->value;
  // The element's type decides the output, not the atom's. An int element turns a float into an
  // int and a symbol into 0; a float element sends 3 as 3.0. Other elements send the atom as the
  // type it has.
  switch (e->kind) {
    case ATOM_LONG:
      if (a->a_type == ATOM_LONG) outlet_int(e->out, a->a_w.w_long);
      else if (a->a_type == ATOM_FLOAT) outlet_int(e->out, builtins::trunc_long(a->a_w.w_float));
      else outlet_int(e->out, 0);
      break;
    case ATOM_FLOAT:
      if (a->a_type == ATOM_FLOAT) outlet_float(e->out, a->a_w.w_float);
      else if (a->a_type == ATOM_LONG) outlet_float(e->out, (double)a->a_w.w_long);
      else outlet_float(e->out, 0.0);
      break;
    default:
      if (a->a_type == ATOM_LONG) outlet_int(e->out, a->a_w.w_long);
      else if (a->a_type == ATOM_FLOAT) outlet_float(e->out, a->a_w.w_float);
      else if (a->a_type == ATOM_SYMBOL) outlet_anything(e->out, a->a_w.w_sym, 0, nullptr);
      break;
  }
}

void unpack_element(t_unpack *x, long i, const t_atom *a) {
  // Lets callers address element 0 without checking that the box has any elements.
  if (i < 0 || i >= x->count) return;
  // Stored before sending, so a bang that loops back during the output already sees the new value.
  x->elems[i].value = *a;
  unpack_send(&x->elems[i]);
}

void unpack_list(t_unpack *x, t_symbol *, long ac, t_atom *av) {
  if (!av) return;
  // Surplus atoms are ignored, and elements past the end of the list stay silent and keep their
  // values. With three elements, the list 1 2 sends 2 from the second outlet, then 1 from the
  // first.
  long n = ac < x->count ? ac : x->count;
  for (long i = n - 1; i >= 0; i--) unpack_element(x, i, &av[i]);
}

void unpack_int(t_unpack *x, long v) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)v);
  unpack_element(x, 0, &a);
}

void unpack_float(t_unpack *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  unpack_element(x, 0, &a);
}

void unpack_anything(t_unpack *x, t_symbol *s, long ac, t_atom *av) {
  if (!av) ac = 0;
  // The selector takes element 0, so arguments shift up by one. With three elements, "foo 1 2 3"
  // gives n = 2: 2 goes out, then 1, then foo, and the 3 is dropped. With no elements n is -1 or
  // less and the loop does not run.
  long n = ac < x->count - 1 ? ac : x->count - 1;
  for (long i = n; i >= 1; i--) unpack_element(x, i, &av[i - 1]);
  t_atom sel;
  atom_setsym(&sel, s);
  unpack_element(x, 0, &sel);
}

void unpack_bang(t_unpack *x) {
  // Sends the stored values without changing them; before any input these are the ones set from
  // the arguments.
  for (long i = x->count - 1; i >= 0; i--) unpack_send(&x->elems[i]);
}

void unpack_assist(t_unpack *, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) builtins::assist_write(dst, "List to be Unpacked");
  else builtins::assist_write(dst, "Element %ld of List", index + 1);
}

void unpack_define(void *) {
  c_new(gensym("unpack"), (method)unpack_free, (short)sizeof(t_unpack), 0, 0);
  addbang((method)unpack_bang);
  addint((method)unpack_int);
  addfloat((method)unpack_float);
  addmess((method)unpack_list, "list", ATOM_VARIABLE, 0);
  addanything((method)unpack_anything);
  addmess((method)unpack_assist, "assist", ATOM_UNTYPED, 0);
}

/* ---- trigger ---- */

/* What every element sends is derived from this one reduction of the input. */
struct t_reduced {
  t_atom_long a;
  double x;
  // s1 is the symbol sent alone when there are no atoms, s2 the selector sent in front of atoms.
  t_symbol *s1, *s2;
  long n; /* -1 int, -2 float, else the atom count */
  t_atom *av;
  long k; /* the input's type */
};

void trigger_symbolish(t_outlet *o, const t_reduced &r) {
  if (r.n <= 0) outlet_anything(o, r.s1, 0, nullptr);
  else outlet_anything(o, r.s2, (short)r.n, r.av);
}

void trigger_element(const t_element *e, const t_reduced &r) {
  switch (e->kind) {
    case TRIG_CONST_INT: outlet_int(e->out, e->value.a_w.w_long); break;
    case TRIG_CONST_FLOAT: outlet_float(e->out, e->value.a_w.w_float); break;
    case TRIG_CONST_SYM: outlet_anything(e->out, e->value.a_w.w_sym, 0, nullptr); break;
    case TRIG_BANG: outlet_bang(e->out); break;
    case TRIG_INT: outlet_int(e->out, r.a); break;
    case TRIG_FLOAT: outlet_float(e->out, r.x); break;
    case TRIG_SYMBOL: trigger_symbolish(e->out, r); break;
    case TRIG_LIST:
      if (r.n > 0) {
        // ps_nothing as s2 marks input that came without a selector, so its atoms go out as a
        // plain list. "foo 1 2" has foo as s2 and goes out as that same message.
        if (r.s2 == ps_nothing) outlet_list(e->out, ps_list, (short)r.n, r.av);
        else outlet_anything(e->out, r.s2, (short)r.n, r.av);
      } else if (r.n == -1) {
        // A number becomes a list of one atom, so a list element answers an int of 5 with the list
        // 5.
        t_atom a;
        atom_setlong(&a, r.a);
        outlet_list(e->out, ps_list, 1, &a);
      } else if (r.n == -2) {
        t_atom a;
        atom_setfloat(&a, r.x);
        outlet_list(e->out, ps_list, 1, &a);
      } else {
        // No atoms at all: a bang or a lone symbol goes out as the bare selector.
        outlet_anything(e->out, r.s2, 0, nullptr);
      }
      break;
    case TRIG_ANYTHING:
      if (r.k == ATOM_LONG) outlet_int(e->out, r.a);
      else if (r.k == ATOM_FLOAT) outlet_float(e->out, r.x);
      else if (r.k == ATOM_SYMBOL) trigger_symbolish(e->out, r);
      break;
    default: break;
  }
}

void trigger_iterate(t_unpack *x, const t_reduced &r) {
  for (long i = x->count - 1; i >= 0; i--) trigger_element(&x->elems[i], r);
}

/* Numbers are the common input: number elements are served in the loop,
   the others through the reduction. */
__attribute__((noinline)) void trigger_int_other(const t_element *e, t_atom_long a) {
  // The plain conversion is done here, and only the remaining kinds pay for building the
  // reduction. The -1 in it marks an int, so a list element wraps it.
  if (e->kind == TRIG_FLOAT) outlet_float(e->out, (double)a);
  else trigger_element(e, t_reduced{a, (double)a, ps_nothing, ps_nothing, -1, nullptr, ATOM_LONG});
}

__attribute__((noinline)) void trigger_float_other(const t_element *e, double f) {
  if (e->kind == TRIG_INT) outlet_int(e->out, builtins::trunc_long(f));
  else
    trigger_element(e, t_reduced{builtins::trunc_long(f), f, ps_nothing, ps_nothing, -2, nullptr, ATOM_FLOAT});
}

void trigger_int(t_unpack *x, long v) {
  // Starts one past the last element and steps back before use, which keeps the right-to-left
  // order. With no elements the two pointers are equal and nothing is sent.
  for (const t_element *e = x->elems + x->count; e != x->elems;) {
    --e;
    if (e->kind == TRIG_INT || e->kind == TRIG_ANYTHING) zek::send_int(e->out, (t_atom_long)v);
    else trigger_int_other(e, (t_atom_long)v);
  }
}

void trigger_float(t_unpack *x, double f) {
  for (const t_element *e = x->elems + x->count; e != x->elems;) {
    --e;
    if (e->kind == TRIG_FLOAT || e->kind == TRIG_ANYTHING) zek::send_float(e->out, f);
    else trigger_float_other(e, f);
  }
}

__attribute__((noinline)) void trigger_bang_other(const t_element *e, const t_reduced &r) { trigger_element(e, r); }

void trigger_bang(t_unpack *x) {
  // Lets the other kinds answer a bang: int and float elements send 0, while symbol, list and
  // anything elements send the bang symbol as a message, since n is 0 and k is ATOM_SYMBOL.
  const t_reduced r{0, 0.0, ps_bang, ps_bang, 0, nullptr, ATOM_SYMBOL};
  /* bang elements, the common case, in the loop */
  for (const t_element *e = x->elems + x->count; e != x->elems;) {
    --e;
    if (e->kind == TRIG_BANG) zek::send_bang(e->out);
    else trigger_bang_other(e, r);
  }
}

void trigger_list(t_unpack *x, t_symbol *, long ac, t_atom *av) {
  // An empty list sends nothing, not even from bang or constant elements. The check also guards
  // the reads of av[0] below.
  if (ac <= 0 || !av) return;
  // The count is later cast to short for the outlets, so it is capped here first.
  if (ac > SHRT_MAX) ac = SHRT_MAX;
  t_reduced r{0, 0.0, ps_nothing, ps_nothing, ac, av, av[0].a_type};
  // Int and float elements see only the first atom: for the list 3 4 they send 3 and 3.0, while a
  // list element sends both atoms. If the first atom is a symbol they send 0.
  if (av[0].a_type == ATOM_FLOAT) {
    r.a = builtins::trunc_long(av[0].a_w.w_float);
    r.x = av[0].a_w.w_float;
  } else if (av[0].a_type == ATOM_LONG) {
    r.a = av[0].a_w.w_long;
    r.x = (double)av[0].a_w.w_long;
  } else if (av[0].a_type == ATOM_SYMBOL && av[0].a_w.w_sym) {
    r.s1 = av[0].a_w.w_sym;
  }
  trigger_iterate(x, r);
}

void trigger_anything(t_unpack *x, t_symbol *s, long ac, t_atom *av) {
  if (!av || ac < 0) ac = 0;
  if (ac > SHRT_MAX) ac = SHRT_MAX;
  // No numeric reading is taken from the arguments, so for "foo 7" an int element sends 0 and a
  // list element sends foo 7.
  t_reduced r{0, 0.0, s, s, ac, av, ATOM_SYMBOL};
  trigger_iterate(x, r);
}

void trigger_assist(t_unpack *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_INLET) {
    builtins::assist_write(dst, "Message to be Fanned to Multiple Outputs");
    return;
  }
  // The index counts outlets from the left and is used directly as an element index, so it is
  // bounded first.
  if (index < 0 || index >= x->count) return;
  const t_element *e = &x->elems[index];
  char what[64];
  switch (e->kind) {
    case TRIG_CONST_INT: snprintf(what, sizeof what, "%ld", (long)e->value.a_w.w_long); break;
    case TRIG_CONST_FLOAT: snprintf(what, sizeof what, "%f", (double)e->value.a_w.w_float); break;
    // snprintf cuts a long symbol to fit the 64-byte buffer.
    case TRIG_CONST_SYM: snprintf(what, sizeof what, "%s", e->value.a_w.w_sym->s_name); break;
    case TRIG_ANYTHING: strcpy(what, "anything"); break;
    case TRIG_INT: strcpy(what, "int"); break;
    case TRIG_FLOAT: strcpy(what, "float"); break;
    case TRIG_SYMBOL: strcpy(what, "symbol"); break;
    case TRIG_LIST: strcpy(what, "list"); break;
    case TRIG_BANG: strcpy(what, "bang"); break;
    default: what[0] = 0; break;
  }
  // The rightmost outlet fires first: with three elements, index 2 reads as order 1 and index 0 as
  // order 3.
  builtins::assist_write(dst, "Output Order %ld (%s)", (long)x->count - index, what);
}

void trigger_define(void *) {
  // The record is the same as unpack's, so unpack_free serves here too.
  c_new(gensym("trigger"), (method)unpack_free, (short)sizeof(t_unpack), 0, 0);
  addbang((method)trigger_bang);
  addint((method)trigger_int);
  addfloat((method)trigger_float);
  addmess((method)trigger_list, "list", ATOM_VARIABLE, 0);
  addanything((method)trigger_anything);
  addmess((method)trigger_assist, "assist", ATOM_UNTYPED, 0);
}

/* The kind an argument names, or false when it makes no element. */
bool trigger_kind(const t_atom *a, short *kind) {
  if (a->a_type == ATOM_LONG) *kind = TRIG_CONST_INT;
  else if (a->a_type == ATOM_FLOAT) *kind = TRIG_CONST_FLOAT;
  else if (a->a_type != ATOM_SYMBOL || !a->a_w.w_sym) return false;
  else if (ispound((t_atom *)a)) *kind = TRIG_ANYTHING;
  else {
    const char *n = a->a_w.w_sym->s_name;
    *kind = TRIG_CONST_SYM;
    // Only one-letter names select a kind. "b" makes a bang element, while "bang" stays a constant
    // and is sent as that symbol.
    if (n[0] && !n[1]) {
      switch (n[0]) {
        case 'i': *kind = TRIG_INT; break;
        case 'f': *kind = TRIG_FLOAT; break;
        case 's': *kind = TRIG_SYMBOL; break;
        case 'l': *kind = TRIG_LIST; break;
        case 'b': *kind = TRIG_BANG; break;
        default: break;
      }
    }
  }
  return true;
}

// Reads the kind and, for a constant symbol, the value, so both must be filled in before this is
// called.
t_outlet *trigger_outlet(t_unpack *x, const t_element *e) {
  switch (e->kind) {
    case TRIG_CONST_INT:
    case TRIG_INT: return intout(x);
    case TRIG_CONST_FLOAT:
    case TRIG_FLOAT: return floatout(x);
    case TRIG_BANG: return bangout(x);
    case TRIG_CONST_SYM: {
      const char *n = e->value.a_w.w_sym->s_name;
      // strncmp is nonzero when the name does not begin with "get". So foo gives an outlet typed
      // foo, while getsize gives an untyped one.
      return outlet_new(x, strncmp(n, "get", 3) ? n : nullptr);
    }
    default: return outlet_new(x, nullptr);
  }
}

}  // namespace

extern "C" void *unpack_new(t_symbol *, long ac, t_atom *av) {
  if (!av) ac = 0;
  long count = 0;
  // Counts first so that the elements can be allocated in one block; the loop that fills them must
  // accept the same atom types.
  for (long i = 0; i < ac; i++)
    if (av[i].a_type == ATOM_LONG || av[i].a_type == ATOM_FLOAT || av[i].a_type == ATOM_SYMBOL) count++;
  // Tests ac, not count: no arguments gives two int elements, but arguments of which none is
  // usable give a box without elements.
  if (!ac) count = 2;
  if (count > UNPACK_MAX_ELEMENTS) count = UNPACK_MAX_ELEMENTS;
  t_unpack *x = elements_new(&s_unpack_class, unpack_define, count);
  if (!x) return nullptr;
  long k = 0;
  // i walks the arguments and k the elements; they drift apart when an argument is skipped. The k
  // < count test also stops the loop when the count was capped.
  for (long i = 0; i < ac && k < count; i++) {
    const t_atom *a = &av[i];
    t_element *e = &x->elems[k];
    if (a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT) {
      e->kind = a->a_type;
      e->value = *a;
    } else if (a->a_type == ATOM_SYMBOL) {
      const char *n = a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
      // "i" and "f" set a type with a starting value of 0. Another symbol, including "s" or "l",
      // is itself the starting value of an element that passes what it receives.
      if (!strcmp(n, "i")) {
        e->kind = ATOM_LONG;
        atom_setlong(&e->value, 0);
      } else if (!strcmp(n, "f")) {
        e->kind = ATOM_FLOAT;
        atom_setfloat(&e->value, 0.0);
      } else {
        e->kind = ATOM_SYMBOL;
        atom_setsym(&e->value, a->a_w.w_sym ? a->a_w.w_sym : ps_nothing);
      }
    } else {
      continue;
    }
    k++;
  }
  // Runs only when there were no arguments, and fills the two default elements.
  for (long i = 0; !ac && i < count; i++) {
    x->elems[i].kind = ATOM_LONG;
    atom_setlong(&x->elems[i].value, 0);
  }
  /* outlets prepend: made last first, they read in element order */
  for (long i = count - 1; i >= 0; i--) {
    t_element *e = &x->elems[i];
    if (e->kind == ATOM_LONG) e->out = intout(x);
    else if (e->kind == ATOM_FLOAT) e->out = floatout(x);
    else e->out = outlet_new(x, nullptr);
  }
  return x;
}

extern "C" void *trigger_new(t_symbol *, long ac, t_atom *av) {
  if (!av) ac = 0;
  long count = 0;
  short kind;
  for (long i = 0; i < ac; i++)
    if (trigger_kind(&av[i], &kind)) count++;
  if (!ac) count = 2;
  if (count > UNPACK_MAX_ELEMENTS) count = UNPACK_MAX_ELEMENTS;
  t_unpack *x = elements_new(&s_trigger_class, trigger_define, count);
  if (!x) return nullptr;
  long k = 0;
  for (long i = 0; i < ac && k < count; i++) {
    // The same test as in the counting loop, so the elements filled match the count allocated.
    if (!trigger_kind(&av[i], &kind)) continue;
    x->elems[k].kind = kind;
    x->elems[k].value = av[i];
    k++;
  }
  for (long i = 0; !ac && i < count; i++) {
    x->elems[i].kind = TRIG_INT;
    atom_setlong(&x->elems[i].value, 0);
  }
  // Runs after the kinds and values are set, since trigger_outlet reads them, and from last to
  // first because a new outlet goes in front of the earlier ones.
  for (long i = count - 1; i >= 0; i--) x->elems[i].out = trigger_outlet(x, &x->elems[i]);
  return x;
}
