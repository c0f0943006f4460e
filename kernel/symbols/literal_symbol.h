/* Private: a name written in the source, interned on first use at each
   place that names it.  Load paths name dozens of keys per box, and
   interning the same text again each time was a large part of a load.
   Only for string literals: the lambda captures nothing, so a local
   variable does not compile.  Symbols are never freed, so the pointer
   stays good. */
#ifndef ZEK_KERNEL_LITERAL_SYMBOL_H
#define ZEK_KERNEL_LITERAL_SYMBOL_H

#include "zek/zek.h"

#define ZEK_LITERAL_SYMBOL(lit)                  \
  ([]() -> t_symbol * {                          \
    static t_symbol *const literal_ = gensym(lit); \
    return literal_;                             \
  }())

#endif
