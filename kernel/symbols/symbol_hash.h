/* Private: the symbol table's hash, usable at compile time, and the
   interning of a fixed list of names whose hashes were worked out then. */
#ifndef ZEK_KERNEL_SYMBOL_HASH_H
#define ZEK_KERNEL_SYMBOL_HASH_H

#include "zek/zek.h"

#include <cstdint>

namespace zek {

/* At most the first 8 characters, each taken as a signed char.  Written
   out step by step: it runs for every name interned or looked up, and
   the loop's count and bound were half its cost. */
constexpr uint32_t symbol_hash8(const char *text) {
  uint32_t h = 1;
#define ZEK_HASH_STEP(i)                                  \
  if (!text[i]) return h;                                 \
  {                                                       \
    uint32_t c = (uint32_t)(int32_t)(signed char)text[i]; \
    h = c * (h + c);                                      \
  }
  ZEK_HASH_STEP(0)
  ZEK_HASH_STEP(1)
  ZEK_HASH_STEP(2)
  ZEK_HASH_STEP(3)
  ZEK_HASH_STEP(4)
  ZEK_HASH_STEP(5)
  ZEK_HASH_STEP(6)
  ZEK_HASH_STEP(7)
#undef ZEK_HASH_STEP
  return h;
}

/* The whole-name hash of the name index: every character, as FNV-1a. */
constexpr uint32_t symbol_whole_hash(const char *text) {
  uint32_t h = 2166136261u;
  for (; *text; text++) h = (h ^ (unsigned char)*text) * 16777619u;
  return h;
}

/* Interns count names that live as long as the program (string literals),
   given both their hashes: one lock for the whole list, and a name not yet
   interned keeps its text where it is.  out[i] is null only when there
   was no room for a record. */
void symbols_intern_literals(const char *const *names, const uint32_t *hashes, const uint32_t *wholes, long count,
                             t_symbol **out);

}  // namespace zek

#endif
