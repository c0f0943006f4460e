/* Atom text and small atom utilities: one atom's text, atoms to and from
   text, equality, caller-array allocation and argument replacement.
   Defined in libzekhost. */
#ifndef ZEK_ATOMUTILS_H
#define ZEK_ATOMUTILS_H

#include <stddef.h>
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* Shared buffers: main thread only; copy the text to keep it. */
ZEK_API char *atom_string(const t_atom *a);
ZEK_API char *attostr(char type, void *valueword);

/* The published forms trust the caller's buffer; host code uses the
   bounded ones, which always leave a terminated string. */
ZEK_API void atoms_totext(char *text, short ac, const t_atom *av);
ZEK_API void atoms_totext_n(char *text, size_t size, long ac, const t_atom *av);
ZEK_API void appendatom(const t_atom *a, char *text);
ZEK_API void atomprint(const t_atom *a, char *out);
ZEK_API void atomprint_n(const t_atom *a, char *out, size_t size);
/* appendatom into a buffer of size bytes holding a terminated text: the
   word is cut to what fits, the result always terminated. */
ZEK_API void appendatom_n(const t_atom *a, char *text, size_t size);
ZEK_API void text_toatoms(char *s, short *ac, t_atom *av);
ZEK_API void textToAtoms(char *s, short *ac, t_atom *av);
ZEK_API void text_toatoms_n(const char *s, long *ac, t_atom *av, long maxatoms);

ZEK_API long atom_toint(const t_atom *a);
ZEK_API double atom_tofloat(const t_atom *a);
ZEK_API long atom_equal(const t_atom *a, const t_atom *b);
ZEK_API t_zek_err atom_alloc(long *ac, t_atom **av, char *alloc);
ZEK_API t_zek_err atom_alloc_array(long n, long *ac, t_atom **av, char *alloc);
ZEK_API t_zek_err copyatoms(long n, const t_atom *src, long *ac, t_atom **av);
ZEK_API long atom_replacearg(t_atom *a, long ac, t_atom *av, char marker, char keep, long nofree);

ZEK_EXTERN_C_END

#endif
