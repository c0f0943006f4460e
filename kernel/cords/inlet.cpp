/* Inlets: forwarders in the owner's inlet list.  The first inlet of a list
   may carry the owner's extension table; whoever becomes first inherits it. */
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/cords/cords.h"
#include "kernel/cords/inlet_layout.h"
#include "kernel/objects/obex_private.h"
#include "zek/zek.h"
#include "kernel/symbols/literal_symbol.h"

namespace {
// Creates the inlets of an object and forwards the messages that reach them to a receiver.
// c_inlet_new caches the receiver's method in i_fn; a typed inlet calls it, converting between int
// and float, while an untyped one looks the method up for each message. An owner's inlets form a
// list through i_next whose head carries the owner's extension table, so a change of head must
// move that table too. Backlinks record the outlets connected to an inlet.
t_messlist *s_inlet_class;

// Methods are stored under one generic type; calling one needs its real signature, since a double
// is passed differently from an integer.
typedef void *(*fn_long)(void *, t_ptr_int);
typedef void *(*fn_double)(void *, double);
typedef void *(*fn_longlong)(void *, t_ptr_int, t_ptr_int);
typedef void *(*fn_gimme)(void *, t_symbol *, long, t_atom *);

/* the number selectors, held here so the forwarders compare without a
   load through the global offset table; set before any inlet exists */
t_symbol *s_bang, *s_int, *s_float;

void c_inlet(void *) {
  s_bang = cords_syms().bang;
  s_int = cords_syms().int_;
  s_float = cords_syms().float_;
  c_new(gensym("inlet"), (method)inlet_free, (short)sizeof(t_inlet), 1, 0);
  addbang((method)inlet_bang);
  addint((method)inlet_int);
  addfloat((method)inlet_float);
  addmess((method)inlet_fixfix, "fixfix", ATOM_LONG, ATOM_LONG, 0);
  addmess((method)inlet_list, "list", ATOM_VARIABLE, 0);
  addmess((method)inlet_anything, "anything", ATOM_VARIABLE, 0);
  addmess((method)inlet_checkin, "checkin", ATOM_UNTYPED, 0);
}

t_inlet *inlet_alloc() {
  if (!cords_inlet_class()) return nullptr;
  return (t_inlet *)obj_new(&s_inlet_class, c_inlet);
}

bool is_placeholder(t_inlet *i) { return inlet_is_placeholder(i); }

t_symbol *numbered(const char *prefix, short n) {
  // Two prefix letters, one digit and the NUL need 4 bytes; intin and floatin allow only 1 to 9.
  char name[8];
  snprintf(name, sizeof name, "%s%d", prefix, n);
  return gensym(name);
}

/* Free the placeholder at the head of owner's list, keeping its slot. */
void drop_placeholder(t_object *owner, t_inlet *x) {
  t_inlet *ph = owner->o_inlet;
  x->i_obex = ph->i_obex;
  // Cleared before the free, so that the table now held by x does not go with the placeholder.
  ph->i_obex = nullptr;
  freeobject(ph);
}
}  // namespace

// A placeholder stands in the inlet list of an owner that has a table but no inlets; inlet_count
// and inlet_nth treat such a list as empty.
bool inlet_is_placeholder(const void *x) {
  return x && object_classname((void *)x) == ZEK_LITERAL_SYMBOL("obex_container");
}

/* the first inlet may be made on any thread */
t_class *cords_inlet_class(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    c_setup(nullptr, nullptr, 0, nullptr);
    c_inlet(nullptr);
    c_install(&s_inlet_class);
  });
  return s_inlet_class ? (t_class *)s_inlet_class[0].m_sym : nullptr;
}

bool cords_is_inlet(const void *x) {
  return x && s_inlet_class && object_class((void *)x) == (t_class *)s_inlet_class[0].m_sym;
}

extern "C" t_inlet *c_inlet_new(t_object *owner, t_object *who, t_symbol *type, t_symbol *mapped) {
  t_inlet *x = inlet_alloc();
  if (!x) return nullptr;
  x->i_who = who;
  x->i_owner = owner;
  x->i_type = type;
  // Looked up once here, so typed messages need no search later; without a name or receiver nullfn
  // takes the slot.
  x->i_fn = (mapped && who) ? getfn(who, mapped) : (method)nullfn;
  x->i_next = nullptr;
  x->i_backlinks = nullptr;
  x->i_flags = 0;
  x->i_obex = nullptr;
  if (owner) {
    t_inlet *first = owner->o_inlet;
    if (is_placeholder(first)) {
      drop_placeholder(owner, x);
    } else if (first && first->i_obex) {
      // The new inlet becomes the head, so it takes the table from the old head.
      x->i_obex = first->i_obex;
      first->i_obex = nullptr;
    }
    // Each new inlet goes in front, so an object that makes its inlets from right to left ends
    // with the leftmost of them at the head.
    x->i_next = owner->o_inlet;
    owner->o_inlet = x;
  }
  return x;
}

extern "C" t_inlet *inlet_append(t_object *owner, t_object *who, t_symbol *type, t_symbol *mapped) {
  // The null owner keeps c_inlet_new from putting x at the head; it is linked at the end below.
  t_inlet *x = c_inlet_new(nullptr, who, type, mapped);
  if (!x || !owner) return x;
  x->i_owner = owner;
  t_inlet *first = owner->o_inlet;
  if (is_placeholder(first)) {
    if (first->i_next) {
      error("%s: inlet obex_container should be only inlet, but is not",
            object_classname(owner)->s_name);
      first->i_next = nullptr;
    }
    drop_placeholder(owner, x);
    owner->o_inlet = x;
    return x;
  }
  t_inlet **pp = &owner->o_inlet;
  while (*pp) pp = &(*pp)->i_next;
  *pp = x;
  return x;
}

extern "C" t_inlet *inlet_new(void *owner, const char *msg) {
  // msg serves as both type and method name; null makes an untyped inlet.
  t_symbol *s = msg ? gensym(msg) : nullptr;
  return c_inlet_new((t_object *)owner, (t_object *)owner, s, s);
}

extern "C" t_inlet *inlet4(void *owner, void *who, const char *msg, const char *mapped) {
  return c_inlet_new((t_object *)owner, (t_object *)who, msg ? gensym(msg) : nullptr,
                     mapped ? gensym(mapped) : nullptr);
}

extern "C" t_inlet *intin(void *owner, short n) {
  if (n < 1 || n > 9) {
    exterror("inlet %ld out of range", (long)n);
    return nullptr;
  }
  // intin(x, 2) makes an inlet of type int that calls the owner's in2 method.
  return c_inlet_new((t_object *)owner, (t_object *)owner, cords_syms().int_, numbered("in", n));
}

extern "C" t_inlet *floatin(void *owner, short n) {
  if (n < 1 || n > 9) {
    exterror("inlet %ld out of range", (long)n);
    return nullptr;
  }
  return c_inlet_new((t_object *)owner, (t_object *)owner, cords_syms().float_, numbered("ft", n));
}

extern "C" long inlet_count(t_object *x) {
  if (!x) return 0;
  if (is_placeholder(x->o_inlet)) return 0;
  t_class *c = object_class(x);
  // The object itself counts as its leftmost inlet unless the class has c_noinlet set: two list
  // entries then give 3.
  long n = (c && c->c_noinlet) ? 0 : 1;
  for (t_inlet *i = x->o_inlet; i; i = i->i_next) n++;
  return n;
}

extern "C" void *inlet_nth(t_object *x, long n) {
  if (!x || is_placeholder(x->o_inlet)) return nullptr;
  if (n == 0) return x;
  if (n < 0) return nullptr;
  t_inlet *i = x->o_inlet;
  for (long k = 1; i && k < n; k++) i = i->i_next;
  return i;
}

// Counts the head of the list as 0, whereas inlet_nth calls it 1. An object that is not an inlet,
// or an inlet without an owner, also gives 0.
extern "C" short inlet_ordinal(void *inlet) {
  if (!cords_is_inlet(inlet)) return 0;
  t_inlet *x = (t_inlet *)inlet;
  if (!x->i_owner) return 0;
  short n = 0;
  for (t_inlet *i = x->i_owner->o_inlet; i && i != x; i = i->i_next) n++;
  return n;
}

extern "C" t_class *inlet_getclass(void) { return cords_inlet_class(); }

extern "C" void inlet_to(t_inlet *x, t_object *who) {
  // i_fn stays as cached, so a typed inlet needs a receiver that this method can run on.
  if (x) x->i_who = who;
}

extern "C" void inlet_chain(t_inlet *x) {
  if (x && cords_is_outlet(x->i_who)) ((t_outlet *)x->i_who)->o_chain = x;
}

extern "C" void inlet_exclusive(t_inlet *x) {
  if (x) x->i_flags |= INLET_EXCLUSIVE;
}

extern "C" void inlet_free(t_inlet *x) {
  if (!x) return;
  t_object *owner = x->i_owner;
  /* the owner lives on: its table goes to the next inlet, or back to the
     owner (which makes a placeholder) when this was its last one */
  struct hashtab *table = (struct hashtab *)x->i_obex;
  x->i_obex = nullptr;
  while (x->i_backlinks) {
    t_dll *b = x->i_backlinks;
    // The head moves on before the node is freed, since dll_free knows nothing of i_backlinks.
    x->i_backlinks = b->d_next;
    freeobject(b);
  }
  if (!owner) return;
  t_inlet **pp = &owner->o_inlet;
  while (*pp && *pp != x) pp = &(*pp)->i_next;
  if (!*pp) {
    bug("inlet: %s: didn't find it", object_classname(owner)->s_name);
    return;
  }
  *pp = x->i_next;
  // x is already out of the list, so an inlet found at o_inlet now is one that stays and can carry
  // the table.
  if (table) {
    if (owner->o_inlet) ((t_inlet *)owner->o_inlet)->i_obex = table;
    else object_obex_set(owner, table);
  }
}

// A node means connect, a null node disconnect.
extern "C" void inlet_notify(t_inlet *x, t_outlet *o, t_dll *node) {
  if (!x) return;
  if (node) {
    if (!cords_is_outlet(o)) {
      error("inlet: can only be connected to outlets");
      return;
    }
    for (t_dll *b = x->i_backlinks; b; b = b->d_next)
      if (b->d_x2 == o) {
        bug("inlet_notify: already in table");
        break;
      }
    t_dll *b = dll_new(x->i_backlinks);
    if (!b) return;
    // d_x1 keeps the node passed in and d_x2 the outlet, which is what the disconnect loop
    // searches for.
    b->d_x1 = node;
    b->d_x2 = o;
    x->i_backlinks = b;
    return;
  }
  for (t_dll *b = x->i_backlinks; b; b = b->d_next) {
    if (b->d_x2 != o) continue;
    if (b == x->i_backlinks) x->i_backlinks = b->d_next;
    freeobject(b);
    return;
  }
  bug("disconnect: not in inlet");
  inlet_print(x);
}

extern "C" void inlet_print(t_inlet *x) {
  if (!x) return;
  std::string text = "inlet:";
  for (t_dll *b = x->i_backlinks; b; b = b->d_next) {
    text += ' ';
    text += object_classname(b->d_x2)->s_name;
  }
  poststring(text.c_str());
}

/* Forwarding: a typed inlet calls its cached method, an untyped one looks
   the method up on the receiver every time.  The number forwarders are on
   the path of every cord into a right inlet, so they compare with the
   static selectors (set before any inlet can exist) without a guard. */

namespace {
// Handles what the fast test in inlet_bang lets through: a type other than bang is reported, and
// an untyped inlet has the method looked up on its receiver, or drops the bang when it has none.
__attribute__((noinline)) void bang_other(t_inlet *x) {
  t_symbol *t = x->i_type;
  if (t == cords_syms().bang) x->i_fn(x->i_who);
  else if (t) object_error(x->i_owner, "inlet: bang: wrong message %s", t->s_name);
  else if (x->i_who) getfn(x->i_who, cords_syms().bang)(x->i_who);
}

// An int reaching a float inlet is widened, 3 becoming 3.0, because the cached method expects a
// double.
__attribute__((noinline)) void int_other(t_inlet *x, t_atom_long n) {
  t_symbol *t = x->i_type;
  if (t == cords_syms().int_) ((fn_long)x->i_fn)(x->i_who, n);
  else if (t == cords_syms().float_) ((fn_double)x->i_fn)(x->i_who, (double)n);
  else if (t) object_error(x->i_owner, "inlet: int: wrong message or type %s", t->s_name);
  else if (x->i_who) ((fn_long)getfn(x->i_who, cords_syms().int_))(x->i_who, n);
}

// A float reaching an int inlet goes through cords_trunc: 2.9 becomes 2, -2.9 becomes -2, NaN
// becomes 0 and 1e12 is clamped to 2147483647.
__attribute__((noinline)) void float_other(t_inlet *x, double f) {
  t_symbol *t = x->i_type;
  if (t == cords_syms().float_) ((fn_double)x->i_fn)(x->i_who, f);
  else if (t == cords_syms().int_) ((fn_long)x->i_fn)(x->i_who, cords_trunc(f));
  else if (t) object_error(x->i_owner, "inlet: float: wrong message or type %s", t->s_name);
  else if (x->i_who) ((fn_double)getfn(x->i_who, cords_syms().float_))(x->i_who, f);
}

}  // namespace

extern "C" void inlet_bang(t_inlet *x) {
  if (__builtin_expect(x->i_type == s_bang, 1)) x->i_fn(x->i_who);
  else bang_other(x);
}

extern "C" void inlet_int(t_inlet *x, t_atom_long n) {
  if (__builtin_expect(x->i_type != s_int, 0)) return int_other(x, n);
  /* the method read first, so the receiver goes straight into x's register */
  fn_long f = (fn_long)x->i_fn;
  // Emits no instruction, but names f as an operand held in a register, so the pointer must be
  // loaded by this point.
  asm("" : "+r"(f));
  f(x->i_who, n);
}

extern "C" void inlet_float(t_inlet *x, double f) {
  if (__builtin_expect(x->i_type != s_float, 0)) return float_other(x, f);
  fn_double m = (fn_double)x->i_fn;
  asm("" : "+r"(m));
  m(x->i_who, f);
}

extern "C" void inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b) {
  t_symbol *t = x->i_type;
  if (t == cords_syms().fixfix) ((fn_longlong)x->i_fn)(x->i_who, a, b);
  else if (t) object_error(x->i_owner, "inlet: fixfix: wrong message or type %s", t->s_name);
  else if (x->i_who) ((fn_longlong)getfn(x->i_who, cords_syms().fixfix))(x->i_who, a, b);
}

extern "C" void inlet_list(t_inlet *x, t_symbol *s, short argc, t_atom *argv) {
  (void)s;
  t_symbol *t = x->i_type, *list = cords_syms().list;
  // The selector that came in is ignored; the receiver is given list.
  if (t == list) ((fn_gimme)x->i_fn)(x->i_who, list, argc, argv);
  else if (t) object_error(x->i_owner, "inlet: list: wrong message or type");
  else if (x->i_who) typedmess(x->i_who, list, argc, argv);
}

extern "C" void inlet_anything(t_inlet *x, t_symbol *s, short argc, t_atom *argv) {
  t_symbol *t = x->i_type;
  // A typed inlet takes only its own selector here; other ones are reported on the owner.
  if (t && t == s) ((fn_gimme)x->i_fn)(x->i_who, s, argc, argv);
  else if (t) object_error(x->i_owner, "inlet: wrong message or type");
  else if (x->i_who) typedmess(x->i_who, s, argc, argv);
}

// Returns 0 when the inlet takes the type and 1 when it does not. Int and float are
// interchangeable and a number inlet takes a list, so list into int gives 0 but bang into int
// gives 1.
extern "C" long inlet_checkin(t_inlet *x, t_symbol *type) {
  t_symbol *t = x->i_type;
  if (!t || type == t) return 0;
  t_symbol *i = cords_syms().int_, *f = cords_syms().float_;
  if (type == i && t == f) return 0;
  if (type == f && t == i) return 0;
  if (type == cords_syms().list && (t == i || t == f)) return 0;
  return 1;
}

/* x is the receiver a method or a cord runs for: known live. */
extern "C" void stdlist(t_object *x, t_symbol *s, short argc, t_atom *argv) {
  if (argc <= 0) return;
  t_class *c = cords_class(x);
  if (!c) return;
  t_symbol *list = cords_syms().list;
  // Small-header objects have no inlet list to spread over, so this branch must return before
  // o_inlet is read below.
  if (c->c_tiny) {
    ((fn_gimme)getfn(x, list))(x, s, argc, argv);
    return;
  }
  if (method m = cords_method(x, list)) {
    ((fn_gimme)m)(x, s, argc, argv);
    return;
  }
  /* classic inlets sit right to left in creation order, so the list reads
     left to right here and the leftmost (hot) inlet fires last */
  short k = 1;
  // For the list 1 2.5 7 and two inlets, the head gets 2.5, the next one 7, and the object then
  // gets int 1. A symbol uses up its inlet without sending anything, and the loop ends when either
  // inlets or atoms run out.
  for (t_inlet *i = x->o_inlet; i && k < argc; i = i->i_next, k++) {
    if (argv[k].a_type == ATOM_LONG) inlet_int(i, argv[k].a_w.w_long);
    else if (argv[k].a_type == ATOM_FLOAT) inlet_float(i, argv[k].a_w.w_float);
  }
  if (argv[0].a_type == ATOM_LONG)
    ((fn_long)getfn(x, cords_syms().int_))(x, argv[0].a_w.w_long);
  else if (argv[0].a_type == ATOM_FLOAT)
    ((fn_double)getfn(x, cords_syms().float_))(x, argv[0].a_w.w_float);
}

extern "C" void stdfloat(t_object *x, double f) {
  // The object's int method receives the truncated value; without such a method the float is
  // dropped.
  if (method m = zgetfn(x, cords_syms().int_)) ((fn_long)m)(x, cords_trunc(f));
}

extern "C" void stdinletinfo(t_object *x, void *box, long index, char *cold) {
  (void)x;
  (void)box;
  // *cold is written only for indexes other than 0, so the caller must set it beforehand.
  if (index != 0 && cold) *cold = 1;
}
