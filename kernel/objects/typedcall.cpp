/* Typed method calls: C values turned into atoms, then sent with
   object_method_typed or passed straight to a method function.  Arrays
   of up to 2048 values stay on the stack. */
#include "kernel/memory/scratch.h"
#include "zek/zek.h"

#include <cstdarg>

namespace {

/* The two ends every member shares: send by selector, or call directly. */
struct Sender {
  // The fields are set by position from Sender{x, s, rv} in the macro call at the foot, so their
  // order must match that list. The struct only borrows the pointers and lasts for one call.
  void *x;
  t_symbol *s;
  t_atom *rv;
  t_zek_err operator()(long ac, t_atom *av) const { return object_method_typed(x, s, ac, av, rv); }
};
// Has the same operator()(ac, av) shape as Sender, so the send templates take either one. A null m
// is caught only in call_method_typed, after the atoms are built: an array call with a null method
// still fills its list, gets -2 back and then frees any heap block.
struct Caller {
  method m;
  void *x;
  t_symbol *s;
  t_atom *rv;
  t_zek_err operator()(long ac, t_atom *av) const { return call_method_typed(m, x, s, ac, av, rv); }
};

// Turns count values into a list of atoms, hands it to end and returns end's result. T is deduced
// from vals and fill must accept that pointer type, so one body serves all six array members.
template <typename End, typename T, typename Fill>
t_zek_err send_array(const End &end, long count, T *vals, Fill fill) {
  // A negative count sends an empty list: -3 becomes 0 and end is still called. Without this it
  // would pass the size test below and reach fill and end as a negative length.
  if (count < 0) count = 0;
  // The scratch block is asked for at full size or not at all, since a larger count uses the heap
  // instead.
  zek::Scratch<t_atom> block(count <= TYPEDCALL_STACK_ATOMS ? TYPEDCALL_STACK_ATOMS : 0);
  t_atom *stack = block.get();
  t_atom *av = stack;
  // With the limit at 2048, a count of 2048 stays in the block and 2049 allocates 2049 *
  // sizeof(t_atom) bytes.
  if (count > TYPEDCALL_STACK_ATOMS) av = (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom));
  if (!av) return -4; /* nothing is sent with a partial list */
  // The first count is the room in av, the second the number of values; they are equal because av
  // was sized for exactly count atoms.
  fill(count, av, count, vals);
  t_zek_err err = end(count, av);
  // Only the heap list differs from stack, so this comparison decides who owns the memory. It must
  // follow the call, and a receiver that wants the atoms later has to copy them.
  if (av != stack) sysmem_freeptr(av);
  return err;
}

/* Builders that allocate: the array is freed after the call. */
template <typename End, typename Build>
t_zek_err send_built(const End &end, Build build) {
  long ac = 0;
  t_atom *av = nullptr;
  build(&ac, &av);
  t_zek_err err = end(ac, av);
  if (ac && av) sysmem_freeptr(av);
  return err;
}

// The atom is taken by value, so its address stays good until end returns and nothing needs
// freeing.
template <typename End>
t_zek_err send_one(const End &end, t_atom a) {
  return end(1, &a);
}

// Also serves the char members: an unsigned char is widened first, so 255 arrives as 255 and not
// -1.
t_atom long_atom(t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}
// Shared by the float and double members; a float widens to double without changing its value.
t_atom float_atom(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}
t_atom sym_atom(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}
t_atom obj_atom(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

}  // namespace

// Calls m directly with no lookup: s is merely passed along as the method's second argument. Only
// m is tested; x, argv and rv go through as given.
extern "C" t_zek_err call_method_typed(method m, void *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv) {
  if (!m) return -2;
  // m must really have this five-argument signature. The cast can't check it, and calling a
  // function of another type through it is undefined.
  typedef t_zek_err (*typedfn)(void *, t_symbol *, long, t_atom *, t_atom *);
  // The step through void (*)(void) leaves the pointer's value alone and keeps compilers from
  // warning about a cast between unlike function types.
  return ((typedfn)(void (*)(void))m)(x, s, argc, argv, rv);
}

/* Both families from one list: the name prefix, the leading parameters,
   the same names for forwarding, and the end built from them. */
#define TYPED_MEMBERS(prefix, params, fwd, end)                                                                \
  extern "C" t_zek_err prefix##_char(params, unsigned char c, t_atom *rv) {                               \
    return send_one(end, long_atom((t_atom_long)c));                                                      \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_long(params, t_atom_long n, t_atom *rv) { return send_one(end, long_atom(n)); } \
  extern "C" t_zek_err prefix##_float(params, float f, t_atom *rv) { return send_one(end, float_atom(f)); }     \
  extern "C" t_zek_err prefix##_double(params, double d, t_atom *rv) { return send_one(end, float_atom(d)); }   \
  extern "C" t_zek_err prefix##_sym(params, t_symbol *v, t_atom *rv) { return send_one(end, sym_atom(v)); }     \
  extern "C" t_zek_err prefix##_obj(params, void *o, t_atom *rv) { return send_one(end, obj_atom(o)); }         \
  extern "C" t_zek_err prefix##_char_array(params, long count, unsigned char *vals, t_atom *rv) {         \
    return send_array(end, count, vals, atom_setchar_array);                                              \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_long_array(params, long count, t_atom_long *vals, t_atom *rv) {           \
    return send_array(end, count, vals, atom_setlong_array);                                              \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_float_array(params, long count, float *vals, t_atom *rv) {                \
    return send_array(end, count, vals, atom_setfloat_array);                                             \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_double_array(params, long count, double *vals, t_atom *rv) {              \
    return send_array(end, count, vals, atom_setdouble_array);                                            \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_sym_array(params, long count, t_symbol **vals, t_atom *rv) {              \
    return send_array(end, count, vals, atom_setsym_array);                                               \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_obj_array(params, long count, void **vals, t_atom *rv) {                  \
    return send_array(end, count, vals, atom_setobj_array);                                               \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_parse(params, const char *text, t_atom *rv) {                             \
    return send_built(end, [&](long *ac, t_atom **av) { atom_setparse(ac, av, text); });                  \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_binbuf(params, t_binbuf *b, t_atom *rv) {                                 \
    return send_built(end, [&](long *ac, t_atom **av) { atom_setbinbuf(ac, av, b); });                    \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_attrval(params, t_symbol *attrname, void *obj, t_atom *rv) {              \
    return send_built(end, [&](long *ac, t_atom **av) { atom_setattrval(ac, av, attrname, obj); });       \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_objval(params, void *obj, t_atom *rv) {                                   \
    return send_built(end, [&](long *ac, t_atom **av) { atom_setobjval(ac, av, obj); });                  \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_format_va(params, t_atom *rv, const char *fmt, va_list args) {            \
    return send_built(end, [&](long *ac, t_atom **av) { atom_setformat_va(ac, av, fmt, args); });         \
  }                                                                                                       \
  extern "C" t_zek_err prefix##_format(params, t_atom *rv, const char *fmt, ...) {                        \
    va_list va;                                                                                           \
    va_start(va, fmt);                                                                                    \
    t_zek_err err = prefix##_format_va(fwd, rv, fmt, va);                                                  \
    va_end(va);                                                                                           \
    return err;                                                                                           \
  }

// Lets one macro argument hold a list: commas split arguments before COMMA is expanded, so "void
// *x COMMA t_symbol *s" arrives whole and becomes two parameters.
#define COMMA ,
// The end expression is pasted into each member and picks up x, s and rv from that member's own
// parameters, so those names must agree; _sym calls its value v because s is taken. The outer
// parentheses are needed, as braces don't shield commas from the preprocessor.
TYPED_MEMBERS(object_method, void *x COMMA t_symbol *s, x COMMA s, (Sender{x, s, rv}))
TYPED_MEMBERS(call_method, method m COMMA void *x COMMA t_symbol *s, m COMMA x COMMA s, (Caller{m, x, s, rv}))
