/* One atom from a value, for tests that write their arguments inline:
   {sym("set"), lng(3), flt(0.5), obj(x)}. */
#ifndef ZEK_TESTS_SUPPORT_ATOM_VALUES_H
#define ZEK_TESTS_SUPPORT_ATOM_VALUES_H

#include "zek/zek.h"

inline t_atom sym(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}
inline t_atom lng(long n) {
  t_atom a;
  atom_setlong(&a, (t_atom_long)n);
  return a;
}
inline t_atom flt(double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return a;
}
inline t_atom obj(void *o) {
  t_atom a;
  atom_setobj(&a, o);
  return a;
}

#endif
