/* Atoms: setters, getters and conversions of the tagged value. */
#include "zek/zek.h"

#include <cstdio>
#include <cstdlib>

// Writes and reads the tagged value of an atom. The setters store the tag together with its
// matching union member, and the getters test that tag before reading the union, so tag and member
// must change as a pair. Numeric getters convert between longs, floats and symbol text; the symbol
// and object getters convert nothing.
extern "C" t_zek_err atom_setlong(t_atom *a, t_atom_long n) {
  if (!a) return -2;
  a->a_type = ATOM_LONG;
  a->a_w.w_long = n;
  return 0;
}
extern "C" t_zek_err atom_setfloat(t_atom *a, double d) {
  if (!a) return -2;
  a->a_type = ATOM_FLOAT;
  a->a_w.w_float = (t_atom_float)d;
  return 0;
}
extern "C" t_zek_err atom_setsym(t_atom *a, t_symbol *s) {
  if (!a) return -2;
  a->a_type = ATOM_SYMBOL;
  a->a_w.w_sym = s;
  return 0;
}
extern "C" t_zek_err atom_setobj(t_atom *a, void *o) {
  if (!a) return -2;
  a->a_type = ATOM_OBJECT;
  a->a_w.w_obj = (t_object *)o;
  return 0;
}
// Reads the tag without a null test, so the caller must pass a real atom.
extern "C" t_atom_long atom_getlong(const t_atom *a) {
  switch (a->a_type) {
    case ATOM_LONG: return a->a_w.w_long;
    case ATOM_FLOAT: return (t_atom_long)a->a_w.w_float;
    case ATOM_SYMBOL: {
      long n;
      // Leading digits suffice: "12abc" gives 12 and "3.7" gives 3. Empty text makes sscanf answer
      // EOF, which != 1 also catches.
      if (sscanf(a->a_w.w_sym->s_name, "%ld", &n) != 1) {
        warn("%s: bad number", a->a_w.w_sym->s_name);
        return 0;
      }
      return (t_atom_long)n;
    }
    default: return 0;
  }
}
extern "C" t_atom_float atom_getfloat(const t_atom *a) {
  switch (a->a_type) {
    case ATOM_LONG: return (t_atom_float)a->a_w.w_long;
    case ATOM_FLOAT: return a->a_w.w_float;
    case ATOM_SYMBOL: {
      float f;
      if (sscanf(a->a_w.w_sym->s_name, "%f", &f) != 1) {
        warn("%s: bad number", a->a_w.w_sym->s_name);
        return 0;
      }
      return f;
    }
    default: return 0;
  }
}
extern "C" t_symbol *atom_getsym(const t_atom *a) {
  if (a && a->a_type == ATOM_SYMBOL) return a->a_w.w_sym;
  return ps_nothing;
}
extern "C" void *atom_getobj(const t_atom *a) {
  if (a && a->a_type == ATOM_OBJECT) return a->a_w.w_obj;
  return nullptr;
}
// Floats are scaled, longs are not: 0.5 becomes 127.5, cut to 127, while long 300 clamps to 255.
extern "C" long atom_getcharfix(const t_atom *a) {
  if (!a) return 0;
  long v;
  if (a->a_type == ATOM_LONG) v = a->a_w.w_long;
  else if (a->a_type == ATOM_FLOAT) v = (long)(a->a_w.w_float * 255.0f);
  else return 0;
  return v < 0 ? 0 : v > 255 ? 255 : v;
}
extern "C" long atom_gettype(const t_atom *a) { return a ? a->a_type : 0; }
