/* Symbol table: one interned record per name; compare names by pointer. */
#ifndef ZEK_SYMBOL_H
#define ZEK_SYMBOL_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API t_symbol *gensym(const char *text);
ZEK_API uint32_t rawhash(const char *text);
ZEK_API void mess_init(void);
ZEK_API void utils_setcontext(long number);
ZEK_API long utils_usecontext(long on);
ZEK_API long symtab_total(void);
ZEK_API t_symbol *symbol_unique(void);
ZEK_API long symbol_is_unique(t_symbol *s);
ZEK_API long symbol_compare(t_symbol *a, t_symbol *b);
ZEK_API t_zek_err symbolarray_sort(long count, t_symbol **array);

/* The empty symbol: what "no symbol" means everywhere. */
ZEK_API extern t_symbol *ps_nothing;

ZEK_EXTERN_C_END

#endif
