/* Symbol table: one interned record per name; compare names by pointer.
   Symbols are never freed.  gensym may be called from any thread.
   Defined in libzekhost. */
#ifndef ZEK_SYMBOL_H
#define ZEK_SYMBOL_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API t_symbol *gensym(const char *text);
ZEK_API uint32_t rawhash(const char *text);
ZEK_API void mess_init(void);
ZEK_API void mess_free(void);
ZEK_API void utils_setcontext(long number);
ZEK_API long utils_usecontext(long on);
ZEK_API long symtab_total(void);
ZEK_API void sym_hash_stats(long small, long medium, long verbose);
ZEK_API t_symbol *symbol_unique(void);
ZEK_API long symbol_is_unique(t_symbol *s);
ZEK_API long symbol_compare(t_symbol *a, t_symbol *b);
ZEK_API t_zek_err symbolarray_sort(long count, t_symbol **array);
/* Hands a unique name back for reuse (unregistration of an anonymous
   object); the pool lends names out again once it holds 10001. */
ZEK_API void symbol_unique_release(t_symbol *s);

/* Points the ps_ globals at their static records; run by mess_init. */
ZEK_API void symbols_init(void);

/* The empty symbol: what "no symbol" means everywhere. */
ZEK_API extern t_symbol *ps_nothing;
/* ps_ is the empty symbol too (the same record as ps_nothing). */
ZEK_API extern t_symbol *ps_;
ZEK_API extern t_symbol *ps_int, *ps_bang, *ps_float, *ps_list, *ps_set;
ZEK_API extern t_symbol *ps_in1, *ps_in2, *ps_ft1, *ps_ft2;
ZEK_API extern t_symbol *ps_assist, *ps_anything, *ps_dblclick, *ps_click;
ZEK_API extern t_symbol *ps_enable, *ps_update, *ps_symbol, *ps_monitor;

/* Static records "in1".."in9" and "ft1".."ft9" by number (1..9), null
   outside that range: the names of numbered inlets. */
ZEK_API t_symbol *symbol_innum(long n);
ZEK_API t_symbol *symbol_ftnum(long n);
/* The six static one-letter records "a".."f" naming MIDI ports. */
ZEK_API t_symbol **symbol_midiportnames(void);

ZEK_EXTERN_C_END

#endif
