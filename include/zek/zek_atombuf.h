/* Box text: the counted atom array behind a box's typed text.  Replaced,
   never resized: operations that change the count store a new block
   through the caller's pointer.
   Defined in libzekhost. */
#ifndef ZEK_ATOMBUF_H
#define ZEK_ATOMBUF_H

#include "zek_types.h"
#include "zek_sysmem.h"
#include "zek_binbuf.h"

ZEK_EXTERN_C_BEGIN

typedef struct atombuf {
  int32_t a_argc;
  t_atom a_argv[1]; /* a_argc atoms */
} t_atombuf;

ZEK_API t_atombuf *atombuf_new(long n, t_atom *av);
ZEK_API void atombuf_free(t_atombuf *x);
ZEK_API long atombuf_count(t_atombuf *x);
ZEK_API void atombuf_text(t_atombuf **ab, char **texthandle, long len);
ZEK_API long atombuf_totext(t_atombuf *x, t_handle out, long *len);
ZEK_API void *atombuf_eval(t_atombuf *x, short ac, t_atom *av, void *to);
ZEK_API long atombuf_next(t_atombuf *x, long *index, t_atom *a);
ZEK_API long atombuf_firstatom(t_atombuf *x, t_atom *a);
ZEK_API long atombuf_misc(t_atombuf *x);
ZEK_API void atombuf_set(t_atombuf *x, short first, short n);
ZEK_API void atombuf_append(t_atombuf **ab, t_symbol *s, short ac, t_atom *av);
ZEK_API void atombuf_prepend(t_atombuf **ab, t_symbol *s, short ac, t_atom *av);
ZEK_API void atombuf_replace(t_atombuf **ab, t_symbol *s, short ac, t_atom *av);
ZEK_API long atombuf_replaceargs(t_atombuf *x, long ac, t_atom *av, char marker, char keep);
ZEK_API long atombuf_replacepoundargs(t_atombuf *x, long ac, t_atom *av);
ZEK_API t_atombuf *atombuf_frombinbuf(t_binbuf *b, long typeindex, long dataoffset);
ZEK_API void atombuf_save(t_atombuf *x, t_atom *out, long limit);
ZEK_API long atombuf_gethandle(long n, t_atom *av, t_handle *out, long *count, t_symbol *s);

ZEK_EXTERN_C_END

#endif
