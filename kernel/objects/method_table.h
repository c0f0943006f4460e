/* Private: a class's message methods as one table of name, function and
   argument types, added in table order (the order the class lists them
   in).  Header only, so that bundles may use it too. */
#ifndef ZEK_KERNEL_METHOD_TABLE_H
#define ZEK_KERNEL_METHOD_TABLE_H

#include <cstddef>

#include "zek/zek.h"

struct t_method_row {
  const char *name;
  method fn;
  short types[7]; /* argument types, ended by the first 0 */
};

template <size_t N>
inline void class_addmethods(t_class *c, const t_method_row (&rows)[N]) {
  for (const t_method_row &r : rows)
    class_addmethod(c, r.fn, r.name, (int)r.types[0], (int)r.types[1], (int)r.types[2], (int)r.types[3],
                    (int)r.types[4], (int)r.types[5], (int)r.types[6], 0);
}

#endif
