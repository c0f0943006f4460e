/* The patcher library's symbol globals; interning is idempotent, so a
   second jpatcher_syms_init changes nothing. */
#include "patcher/jpatcher_syms.h"

#define JPSYM(var, text) t_symbol *ps_##var;
#include "patcher/jpatcher_syms.inc"
#undef JPSYM

extern "C" void jpatcher_syms_init(void) {
#define JPSYM(var, text) ps_##var = gensym(text);
#include "patcher/jpatcher_syms.inc"
#undef JPSYM
}
