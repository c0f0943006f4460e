/* pack (also the box name "list"): keeps one value per inlet and sends
   them together; a symbol first element makes the list a message of that
   selector.  Element types never change after creation. */
#include <climits>
#include <cstring>

#include "builtins/builtins.h"

namespace {

/* Every list, plus the preset entry's three leading atoms, must fit the
   16-bit counts of the outlet and message-list calls. */
enum { PACK_MAX_ELEMENTS = SHRT_MAX - 3 };
/* Preset entries up to this size are built on the stack. */
enum { PACK_PRESET_FIXED = 128 };

// elems[i] belongs to inlet i, and its a_type decides how incoming values are converted. count
// stays 0 until pack_new has filled elems. The pack owns both arrays and each proxy.
struct t_pack {
  t_object ob;
  short count;
  t_atom *elems;
  void **proxies; /* count - 1 of them, for inlets 1 .. count-1 */
  int32_t inletnum;
  t_outlet *out;
};

t_messlist *s_pack_class;

long pack_inlet(t_pack *x) { return proxy_getinlet(&x->ob); }

// "pack foo 1 2" sends the message foo with arguments 1 2, while "pack 5 1 2" sends the list 5 1
// 2.
void pack_out(t_pack *x) {
  if (x->count <= 0) return;
  if (x->elems[0].a_type == ATOM_SYMBOL)
    outlet_anything(x->out, x->elems[0].a_w.w_sym, (short)(x->count - 1), x->elems + 1);
  else
    outlet_list(x->out, ps_list, x->count, x->elems);
}

/* One atom into one element, converted to the element's type. */
void pack_store(t_atom *e, const t_atom *a) {
  // Only the value changes, never a_type. A mismatch resets the element: a symbol put into a
  // number gives 0, a number put into a symbol gives ps_nothing.
  switch (e->a_type) {
    case ATOM_LONG:
      if (a->a_type == ATOM_LONG) e->a_w.w_long = a->a_w.w_long;
      else if (a->a_type == ATOM_FLOAT) e->a_w.w_long = builtins::trunc_long(a->a_w.w_float);
      else e->a_w.w_long = 0;
      break;
    case ATOM_FLOAT:
      if (a->a_type == ATOM_FLOAT) e->a_w.w_float = a->a_w.w_float;
      else if (a->a_type == ATOM_LONG) e->a_w.w_float = (t_atom_float)a->a_w.w_long;
      else e->a_w.w_float = 0.f;
      break;
    case ATOM_SYMBOL:
      e->a_w.w_sym = (a->a_type == ATOM_SYMBOL && a->a_w.w_sym) ? a->a_w.w_sym : ps_nothing;
      break;
    // Elements of other types keep the atom given at creation.
    default: break;
  }
}

void pack_bang(t_pack *x) {
  if (pack_inlet(x) == 0) pack_out(x);
}

// Only inlet 0 sends. In "pack 0 0", 5 in the right inlet is just stored; 3 in the left then sends
// 3 5. pack_float and pack_symbol follow the same pattern.
void pack_int(t_pack *x, long n) {
  long i = pack_inlet(x);
  if (i < 0 || i >= x->count) return;
  t_atom *e = &x->elems[i];
  if (e->a_type == ATOM_LONG) e->a_w.w_long = (t_atom_long)n;
  else if (e->a_type == ATOM_FLOAT) e->a_w.w_float = (t_atom_float)(t_atom_long)n;
  else if (e->a_type == ATOM_SYMBOL) e->a_w.w_sym = ps_nothing;
  if (i == 0) pack_out(x);
}

void pack_float(t_pack *x, double f) {
  long i = pack_inlet(x);
  if (i < 0 || i >= x->count) return;
  t_atom *e = &x->elems[i];
  if (e->a_type == ATOM_LONG) e->a_w.w_long = builtins::trunc_long(f);
  else if (e->a_type == ATOM_FLOAT) e->a_w.w_float = (t_atom_float)f;
  else if (e->a_type == ATOM_SYMBOL) e->a_w.w_sym = ps_nothing;
  if (i == 0) pack_out(x);
}

void pack_symbol(t_pack *x, t_symbol *s) {
  long i = pack_inlet(x);
  if (i < 0 || i >= x->count) return;
  t_atom *e = &x->elems[i];
  if (e->a_type == ATOM_SYMBOL) e->a_w.w_sym = s ? s : ps_nothing;
  else if (e->a_type == ATOM_LONG) e->a_w.w_long = 0;
  else if (e->a_type == ATOM_FLOAT) e->a_w.w_float = 0.f;
  if (i == 0) pack_out(x);
}

void pack_fill(t_pack *x, long from, long ac, t_atom *av) {
  // Extra values are dropped: with count 3 and from 1, five atoms store only two.
  for (long k = 0; k < ac && from + k < x->count; k++) pack_store(&x->elems[from + k], &av[k]);
}

// Fills from the receiving inlet rightwards: 7 8 into inlet 1 of "pack 0 0 0" sets the second and
// third elements and sends nothing.
void pack_list(t_pack *x, t_symbol *, long ac, t_atom *av) {
  long i = pack_inlet(x);
  if (i < 0 || i >= x->count) return;
  // A null av counts as an empty list, which in the left inlet still sends the stored values.
  pack_fill(x, i, av ? ac : 0, av);
  if (i == 0) pack_out(x);
}

// Same filling as pack_list but silent, even in the left inlet.
void pack_set(t_pack *x, t_symbol *, long ac, t_atom *av) {
  long i = pack_inlet(x);
  if (i < 0 || i >= x->count) return;
  pack_fill(x, i, av ? ac : 0, av);
}

// The selector is itself a value: foo 3 into inlet 0 of "pack x 0" stores foo and 3, then sends
// foo 3.
void pack_anything(t_pack *x, t_symbol *s, long ac, t_atom *av) {
  if (s == ps_list) {
    pack_list(x, s, ac, av);
    return;
  }
  long i = pack_inlet(x);
  if (i < 0 || i >= x->count) return;
  t_atom sel;
  atom_setsym(&sel, s);
  pack_store(&x->elems[i], &sel);
  pack_fill(x, i + 1, av ? ac : 0, av);
  if (i == 0) pack_out(x);
}

typedef void *(*fn_gimme)(void *, t_symbol *, long, t_atom *);

// Hands the stored values to the object bound to the named symbol instead of the outlet, in the
// same message-or-list form as pack_out.
void pack_send(t_pack *x, t_symbol *, long ac, t_atom *av) {
  if (pack_inlet(x) != 0) return;
  if (ac < 1 || !av || av[0].a_type != ATOM_SYMBOL || !av[0].a_w.w_sym) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return;
  }
  t_object *to = av[0].a_w.w_sym->s_thing;
  /* symbols may also carry plain values bound by the host: only objects take messages */
  if (!to || !object_valid(to) || x->count <= 0) return;
  if (x->elems[0].a_type == ATOM_SYMBOL)
    typedmess(to, x->elems[0].a_w.w_sym, x->count - 1, x->elems + 1);
  else
    ((fn_gimme)getfn(to, ps_list))(to, ps_list, x->count, x->elems);
}

// n counts from 1, so "nth 2" sends elems[1]. The stored values do not change, and the receiving
// inlet does not matter.
void pack_nth(t_pack *x, long n) {
  if (n < 1 || n > x->count) return;
  t_atom *e = &x->elems[n - 1];
  if (e->a_type == ATOM_LONG) outlet_int(x->out, e->a_w.w_long);
  else if (e->a_type == ATOM_FLOAT) outlet_float(x->out, e->a_w.w_float);
  else if (e->a_type == ATOM_SYMBOL) outlet_anything(x->out, e->a_w.w_sym, 0, nullptr);
}

/* The entry is sized to the pack, so no element count overruns it. */
void pack_preset(t_pack *x) {
  t_object *store = gensym("_preset")->s_thing;
  // The cast to t_binbuf further down relies on this class check.
  if (!store || !object_valid(store) || object_classname(store) != gensym("binbuf")) return;
  // The three leading atoms are the pack, its class name and the word list. At most this is 32764
  // + 3 = 32767, which still fits the short passed to binbuf_insert.
  long n = (long)x->count + 3;
  t_atom fixed[PACK_PRESET_FIXED];
  // 125 elements still fit the stack array of 128 atoms; 126 need the heap.
  t_atom *msg = n <= PACK_PRESET_FIXED ? fixed : (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!msg) return;
  atom_setobj(&msg[0], x);
  atom_setsym(&msg[1], object_classname(x));
  atom_setsym(&msg[2], ps_list);
  if (x->count) memcpy(msg + 3, x->elems, (size_t)x->count * sizeof(t_atom));
  binbuf_insert((t_binbuf *)store, nullptr, (short)n, msg);
  if (msg != fixed) sysmem_freeptr(msg);
}

const char *type_name(const t_atom *a) {
  switch (a->a_type) {
    case ATOM_LONG: return "int";
    case ATOM_FLOAT: return "float";
    case ATOM_SYMBOL: return "symbol";
    default: return "???";
  }
}

void pack_assist(t_pack *x, void *, long kind, long index, char *dst) {
  if (kind == builtins::ASSIST_OUTLET) {
    builtins::assist_write(dst, "Combined list from Inputs");
    return;
  }
  if (index < 0 || index >= x->count) return;
  const char *t = type_name(&x->elems[index]);
  if (index == 0) builtins::assist_write(dst, "%s to be Element 1 In List, Causes Output", t);
  else builtins::assist_write(dst, "%s to be Element %ld In List", t, index + 1);
}

// Also runs on a pack whose creation failed: count is then 0, so no proxy is looked at, and null
// arrays are skipped.
void pack_free(t_pack *x) {
  if (x->proxies) {
    for (long i = 0; i < x->count - 1; i++)
      if (x->proxies[i]) freeobject(x->proxies[i]);
    sysmem_freeptr(x->proxies);
  }
  if (x->elems) sysmem_freeptr(x->elems);
}

void pack_define(void *) {
  c_new(gensym("pack"), (method)pack_free, (short)sizeof(t_pack), 0, 0);
  addbang((method)pack_bang);
  addint((method)pack_int);
  addfloat((method)pack_float);
  addmess((method)pack_symbol, "symbol", ATOM_SYMBOL, 0);
  addmess((method)pack_list, "list", ATOM_VARIABLE, 0);
  addmess((method)pack_set, "set", ATOM_VARIABLE, 0);
  addmess((method)pack_send, "send", ATOM_VARIABLE, 0);
  addmess((method)pack_nth, "nth", ATOM_LONG, 0);
  addmess((method)pack_preset, "preset", 0);
  addanything((method)pack_anything);
  addmess((method)stdinletinfo, "inletinfo", ATOM_UNTYPED, 0);
  addmess((method)pack_assist, "assist", ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void *pack_new(t_symbol *, long ac, t_atom *av) {
  t_pack *x = (t_pack *)box_obj_new(&s_pack_class, pack_define);
  if (!x) return nullptr;
  if (!av) ac = 0;
  if (ac > PACK_MAX_ELEMENTS) ac = PACK_MAX_ELEMENTS;
  // With no arguments the pack has two int elements, both 0.
  long count = ac ? ac : 2;
  // pack_free reads count, proxies and elems, so they need sound values before a failed allocation
  // leads to freeobject.
  x->count = 0;
  x->inletnum = 0;
  x->proxies = nullptr;
  x->elems = (t_atom *)sysmem_newptrclear(count * (long)sizeof(t_atom));
  // The proxy for inlet i is kept at i - 1. Inlet 0 needs none, so a one-element pack leaves
  // proxies null.
  if (count > 1) x->proxies = (void **)sysmem_newptrclear((count - 1) * (long)sizeof(void *));
  if (!x->elems || (count > 1 && !x->proxies)) {
    freeobject(x);
    return nullptr;
  }
  for (long i = 0; i < count; i++) {
    t_atom *e = &x->elems[i];
    if (!ac) {
      atom_setlong(e, 0);
      continue;
    }
    const t_atom *a = &av[i];
    t_symbol *s = a->a_type == ATOM_SYMBOL ? a->a_w.w_sym : nullptr;
    // The words i and f stand for a zero of that type; other arguments are copied with type and
    // value. "pack 5 f foo" gives int 5, float 0 and the symbol foo.
    if (s && !strcmp(s->s_name, "i")) atom_setlong(e, 0);
    else if (s && !strcmp(s->s_name, "f")) atom_setfloat(e, 0.0);
    else *e = *a;
  }
  x->count = (short)count;
  /* proxies prepend their inlets: made right to left they read left to right */
  for (long i = count - 1; i >= 1; i--) x->proxies[i - 1] = proxy_new(x, i, &x->inletnum);
  x->out = outlet_new(x, nullptr);
  return x;
}
