/* The patcher library's symbols, interned once by jpatcher_syms_init
   before any patcher class is made, so that no hot path interns text.
   Each global is written once by that call and only read afterwards. */
#ifndef ZEK_PATCHER_JPATCHER_SYMS_H
#define ZEK_PATCHER_JPATCHER_SYMS_H

#include "zek/zek.h"

#define JPSYM(var, text) extern t_symbol *ps_##var;
#include "patcher/jpatcher_syms.inc"
#undef JPSYM



#endif
