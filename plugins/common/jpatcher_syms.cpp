/* The bundle's patcher symbol globals and their one interning pass. */
#include "plugins/common/jpatcher_syms.h"

namespace ext {

// The text argument goes unused here; it is present because the list passes two arguments to
// whatever macro it is given.
#define JPATCHER_SYMS_DEFINE(g, text) t_symbol *ps_##g = nullptr;
JPATCHER_SYMS(JPATCHER_SYMS_DEFINE)
#undef JPATCHER_SYMS_DEFINE

namespace {

#define JPATCHER_SYMS_ADDRESS(g, text) &ps_##g,
// Built from the same list as s_text, so index i names a global in one and its text in the other.
t_symbol **const s_table[] = {JPATCHER_SYMS(JPATCHER_SYMS_ADDRESS)};
#undef JPATCHER_SYMS_ADDRESS

#define JPATCHER_SYMS_TEXT(g, text) text,
const char *const s_text[] = {JPATCHER_SYMS(JPATCHER_SYMS_TEXT)};
#undef JPATCHER_SYMS_TEXT

// Stops the build when an entry is added or removed without changing JPATCHER_SYMS_COUNT, which
// bounds the loop below and any walk over the table.
static_assert(sizeof(s_table) / sizeof(s_table[0]) == JPATCHER_SYMS_COUNT, "188 patcher symbols");

}  // namespace

void jpatcher_syms_init() {
  // A global that already holds a symbol is skipped, which is what makes repeated calls harmless.
  for (int i = 0; i < JPATCHER_SYMS_COUNT; i++)
    if (!*s_table[i]) *s_table[i] = gensym(s_text[i]);
}

// Gives addresses of the globals, not symbols, so it can be called before the init pass; the
// globals then still read null. Valid indexes run from 0 to JPATCHER_SYMS_COUNT - 1.
t_symbol **const *jpatcher_syms_table() { return s_table; }

}  // namespace ext
