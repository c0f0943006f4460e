/* Atoms: setters, getters and conversions of the tagged value.  Integers
   are 32 bits: text and floats are read wide, then clamped. */
#include "zek/zek_atom.h"
#include "zek/zek_object.h"
#include "zek/zek_post.h"
#include "zek/zek_strings.h"
#include "zek/zek_symbol.h"
#include "zek/zek_sysmem.h"
#include "zek/zek_binbuf.h"
#include "kernel/symbols/atom_convert.h"
#include "kernel/symbols/literal_symbol.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/* Message lists, called only when linked in. */

namespace {
// Caps on atoms built from one format string; reading stops there and later letters are ignored.
constexpr int VINSERT_MAX = 33;
constexpr int VFUN_MAX = 32;

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
t_atom_long clamp_long(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (t_atom_long)v;
}


/* The class name is read only from a live object with its magic word, so
   the magic needs no test of its own. */
long is_class(const t_atom *a, t_symbol *name, bool) {
  // Names are compared by pointer, which works because gensym hands out one symbol per name.
  if (!a || a->a_type != ATOM_OBJECT || !a->a_w.w_obj) return 0;
  return object_classname(a->a_w.w_obj) == name ? 1 : 0;
}

/* Reads format letters into atoms; other letters take no argument. */
int atoms_from_format(t_atom *atoms, int max, const char *format, va_list args) {
  // Advances the caller's va_list on x86-64, so a caller that needs its list again must pass a
  // copy. A null format gives 0 atoms.
  int n = 0;
  for (const char *f = format; f && *f && n < max; f++) {
    switch (*f) {
      case 'l': atom_setlong(&atoms[n++], (t_atom_long)va_arg(args, long)); break;
      // A float passed through "..." arrives as a double, so one letter serves both.
      case 'f': atom_setfloat(&atoms[n++], va_arg(args, double)); break;
      case 's': atom_setsym(&atoms[n++], va_arg(args, t_symbol *)); break;
      case 'o': atom_setobj(&atoms[n++], va_arg(args, void *)); break;
      default: break;
    }
  }
  return n;
}
}  // namespace

namespace zek {
t_atom_long float_to_long(double f) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it. The
  // range tests come before the cast for the same reason. In range, -2.9 gives -2.
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return (t_atom_long)f; /* truncates toward zero */
}
}  // namespace zek

using zek::float_to_long;

extern "C" t_zek_err atom_setlong(t_atom *a, t_atom_long n) {
  if (!a) return -2;
  a->a_type = ATOM_LONG;
  a->a_w.w_long = n;
  return 0;
}
extern "C" t_zek_err atom_setfloat(t_atom *a, double d) {
  if (!a) return -2;
  a->a_type = ATOM_FLOAT;
  // Narrows to the atom's float, so a double does not survive a round trip exactly.
  a->a_w.w_float = (t_atom_float)d;
  return 0;
}
extern "C" t_zek_err atom_setsym(t_atom *a, t_symbol *s) {
  if (!a) return -2;
  a->a_type = ATOM_SYMBOL;
  // A null symbol is stored as it is; atom_getsym later turns it into ps_nothing.
  a->a_w.w_sym = s;
  return 0;
}
extern "C" t_zek_err atom_setobj(t_atom *a, void *o) {
  if (!a) return -2;
  a->a_type = ATOM_OBJECT;
  a->a_w.w_obj = (t_object *)o;
  return 0;
}

// The atom must not be null here or in atom_getfloat, unlike in the symbol and object getters.
extern "C" t_atom_long atom_getlong(const t_atom *a) {
  switch (a->a_type) {
    case ATOM_LONG: return a->a_w.w_long;
    case ATOM_FLOAT: return float_to_long(a->a_w.w_float);
    case ATOM_SYMBOL: {
      const char *name = a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
      long long n;
      // A leading number is enough: "12abc" gives 12, while "abc" and a null or empty symbol warn
      // and give 0.
      if (std::sscanf(name, "%lld", &n) != 1) {
        warn("%s: bad number", name);
        return 0;
      }
      // The wide read lets "5000000000" land on 2147483647.
      return clamp_long(n);
    }
    default: return 0;
  }
}

extern "C" t_atom_float atom_getfloat(const t_atom *a) {
  switch (a->a_type) {
    // Integers beyond 24 bits may round: 16777217 becomes 16777216.
    case ATOM_LONG: return (t_atom_float)a->a_w.w_long;
    case ATOM_FLOAT: return a->a_w.w_float;
    case ATOM_SYMBOL: {
      const char *name = a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
      float f;
      if (std::sscanf(name, "%f", &f) != 1) {
        warn("%s: bad number", name);
        return 0;
      }
      return f;
    }
    default: return 0;
  }
}

extern "C" t_symbol *atom_getsym(const t_atom *a) {
  // The result is ps_nothing, not null, for a null atom or another type, which lets callers read
  // s_name without a test.
  if (a && a->a_type == ATOM_SYMBOL && a->a_w.w_sym) return a->a_w.w_sym;
  return ps_nothing;
}

extern "C" void *atom_getobj(const t_atom *a) {
  if (a && a->a_type == ATOM_OBJECT) return a->a_w.w_obj;
  return nullptr;
}

extern "C" long atom_getcharfix(const t_atom *a) {
  if (!a) return 0;
  long v;
  // Integers are taken as 0 to 255 already, while floats are read as 0 to 1 and scaled: 0.5 gives
  // 127.5, cut to 127. An integer 300 is held to 255 and a negative value to 0.
  if (a->a_type == ATOM_LONG) v = a->a_w.w_long;
  else if (a->a_type == ATOM_FLOAT) v = float_to_long((double)a->a_w.w_float * 255.0);
  else return 0;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

extern "C" long atom_gettype(const t_atom *a) { return a ? a->a_type : 0; }

// Returns -1 from the enclosing function before *out is written, so a default the caller put there
// survives a missing argument. It relies on the parameter names out, index, count and atoms.
#define ARG_CHECK()                                                   \
  if (!out || count <= 0 || index < 0 || index >= count || !atoms) \
  return -1

extern "C" t_zek_err atom_arg_getlong(t_atom_long *out, long index, long count, const t_atom *atoms) {
  ARG_CHECK();
  *out = atom_getlong(&atoms[index]);
  return 0;
}
extern "C" t_zek_err atom_arg_getfloat(float *out, long index, long count, const t_atom *atoms) {
  ARG_CHECK();
  *out = atom_getfloat(&atoms[index]);
  return 0;
}
extern "C" t_zek_err atom_arg_getdouble(double *out, long index, long count, const t_atom *atoms) {
  ARG_CHECK();
  *out = (double)atom_getfloat(&atoms[index]);
  return 0;
}
// An atom of another type still returns 0, with ps_nothing in *out.
extern "C" t_zek_err atom_arg_getsym(t_symbol **out, long index, long count, const t_atom *atoms) {
  ARG_CHECK();
  *out = atom_getsym(&atoms[index]);
  return 0;
}

extern "C" long atomisstring(const t_atom *a) { return is_class(a, ZEK_LITERAL_SYMBOL("string"), true); }
extern "C" long atomisatomarray(const t_atom *a) {
  return is_class(a, ZEK_LITERAL_SYMBOL("atomarray"), false);
}
extern "C" long atomisdictionary(const t_atom *a) {
  return is_class(a, ZEK_LITERAL_SYMBOL("dictionary"), false);
}

extern "C" t_atom *atom_dynamic_start(const t_atom *buffer, long capacity, long n) {
  // The caller's buffer is used while the atoms fit: with a capacity of 16, n = 16 returns buffer
  // and n = 20 allocates. Release the result through atom_dynamic_end with the same buffer, since
  // the pointer comparison there decides whether to free.
  if (n <= capacity || n <= 0) return const_cast<t_atom *>(buffer);
  return (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
}

extern "C" void atom_dynamic_end(const t_atom *buffer, t_atom *p) {
  if (p && p != buffer) sysmem_freeptr(p);
}

extern "C" t_zek_err binbuf_valistinsert(void *b, const char *format, va_list args) {
  t_atom atoms[VINSERT_MAX];
  va_list copy;
  // Reading from a copy leaves args where the caller had it.
  va_copy(copy, args);
  int n = atoms_from_format(atoms, VINSERT_MAX, format, copy);
  va_end(copy);
  if (!b) return -1;
  binbuf_insert((t_binbuf *)b, nullptr, (short)n, atoms);
  return 0;
}

extern "C" t_zek_err binbuf_vinsert(void *b, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  t_zek_err err = binbuf_valistinsert(b, format, ap);
  va_end(ap);
  return err;
}

// The atoms live on this stack frame, so fn must copy those it wants to keep. Its result is
// discarded.
extern "C" void vfun(void *obj, method fn, long flags, const char *format, ...) {
  t_atom atoms[VFUN_MAX];
  va_list ap;
  va_start(ap, format);
  int n = atoms_from_format(atoms, VFUN_MAX, format, ap);
  va_end(ap);
  if (fn) fn(obj, flags, (long)n, atoms);
}
