/* Private: the symbol table's hash, usable at compile time, and the
   interning of a fixed list of names whose hashes were worked out then. */
#ifndef ZEK_KERNEL_SYMBOL_HASH_H
#define ZEK_KERNEL_SYMBOL_HASH_H

#include "zek/zek.h"

#include <cstdint>

namespace zek {

/* At most the first 8 characters, each taken as a signed char. */
constexpr uint32_t symbol_hash8(const char *text) {
  uint32_t h = 1;
  for (int i = 0; i < 8 && text[i]; i++) {
    uint32_t c = (uint32_t)(int32_t)(signed char)text[i];
    h = c * (h + c);
  }
  return h;
}

/* Interns count names that live as long as the program (string literals),
   given their hashes: one lock for the whole list, and a name not yet
   interned keeps its text where it is.  out[i] is null only when there
   was no room for a record. */
void symbols_intern_literals(const char *const *names, const uint32_t *hashes, long count, t_symbol **out);

}  // namespace zek

#endif
