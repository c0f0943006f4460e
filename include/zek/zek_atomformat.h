/* Atom formats and text: atoms from text, from format letters and C
   values, atoms back to C values and to one line of text; and the fill
   and read functions between atom arrays and C arrays.

   Functions that produce atoms take a count pointer and an array pointer:
   a non-zero count with a non-null array is the caller's capacity and
   nothing is allocated; otherwise the function allocates the array with
   sysmem_newptr and the caller frees it with sysmem_freeptr.

   Format letters read real C variable arguments (no fixed word count):
     c int            l long            f, d double    s t_symbol *
     z const char *   o object pointer  a t_atom *
     C L F D S O A    long count, then an array of unsigned char,
                      t_atom_long, float, double, t_symbol *, object
                      pointers or t_atom
     Z                long count, then an array of const char *
     p const char * (parsed)   b binbuf   v object (its value)
     @ t_symbol * attribute name, then the object
   Pass counts as long.  'l' values are read as long and kept to 32 bits,
   so a t_atom_long or a long both arrive whole.

   atom_getformat takes one pointer per letter: c char *, l t_atom_long *,
   f float *, d double *, s t_symbol **, z const char ** (the symbol's
   own name), o void **, a t_atom *; the array letters take a long count
   and an array as above, Z an array of const char *.
   Defined in libzekhost. */
#ifndef ZEK_ATOMFORMAT_H
#define ZEK_ATOMFORMAT_H

#include <stdarg.h>

#include "zek_types.h"
#include "zek_binbuf.h"

ZEK_EXTERN_C_BEGIN

/* atom_gettext flags. */
enum {
  ATOM_GETTEXT_NOQUOTE = 2,       /* symbol names as they are */
  ATOM_GETTEXT_QUOTE = 4,         /* every symbol name in double quotes */
  ATOM_GETTEXT_COMMASEP = 8,      /* ", " between atoms */
  ATOM_GETTEXT_KEEPZEROS = 0x10,  /* floats keep their trailing zeros */
  ATOM_GETTEXT_PRECISE = 0x20,    /* floats with every significant digit */
  ATOM_GETTEXT_TWODECIMALS = 0x40 /* floats with two decimals */
};

enum { ATOM_SETFORMAT_CAPACITY = 2048, ATOM_SETPARSE_MAXATOMS = 1048576 };

ZEK_API t_zek_err atom_setparse(long *ac, t_atom **av, const char *text);
ZEK_API t_zek_err atom_setformat(long *ac, t_atom **av, const char *fmt, ...);
ZEK_API t_zek_err atom_setformat_va(long *ac, t_atom **av, const char *fmt, va_list args);
/* One pointer per letter (or a count and an array for the array letters). */
ZEK_API t_zek_err atom_getformat(long ac, t_atom *av, const char *fmt, ...);
ZEK_API t_zek_err atom_getformat_va(long ac, t_atom *av, const char *fmt, va_list args);
/* With *text null or *textsize 0 the text is allocated (size written back). */
ZEK_API t_zek_err atom_gettext(long ac, t_atom *av, long *textsize, char **text, long flags);
ZEK_API t_zek_err object_replaceargs(void *x, long ac, t_atom *av, char placeholder, char keep);

/* Fill functions: min(ac, count) atoms; -1 when ac < count. */
ZEK_API t_zek_err atom_setchar_array(long ac, t_atom *av, long count, unsigned char *vals);
ZEK_API t_zek_err atom_setlong_array(long ac, t_atom *av, long count, t_atom_long *vals);
ZEK_API t_zek_err atom_setfloat_array(long ac, t_atom *av, long count, float *vals);
ZEK_API t_zek_err atom_setdouble_array(long ac, t_atom *av, long count, double *vals);
ZEK_API t_zek_err atom_setsym_array(long ac, t_atom *av, long count, t_symbol **vals);
ZEK_API t_zek_err atom_setobj_array(long ac, t_atom *av, long count, void **vals);
ZEK_API t_zek_err atom_setatom_array(long ac, t_atom *av, long count, t_atom *vals);

/* Read functions: min(ac, count) values; -1 when count < ac. */
ZEK_API t_zek_err atom_getchar_array(long ac, t_atom *av, long count, unsigned char *vals);
ZEK_API t_zek_err atom_getlong_array(long ac, t_atom *av, long count, t_atom_long *vals);
ZEK_API t_zek_err atom_getfloat_array(long ac, t_atom *av, long count, float *vals);
ZEK_API t_zek_err atom_getdouble_array(long ac, t_atom *av, long count, double *vals);
ZEK_API t_zek_err atom_getsym_array(long ac, t_atom *av, long count, t_symbol **vals);
ZEK_API t_zek_err atom_getobj_array(long ac, t_atom *av, long count, void **vals);
ZEK_API t_zek_err atom_getatom_array(long ac, t_atom *av, long count, t_atom *vals);

ZEK_API t_zek_err atom_setbinbuf(long *ac, t_atom **av, t_binbuf *binbuf);
ZEK_API t_zek_err atom_setattrval(long *ac, t_atom **av, t_symbol *attrname, void *obj);
ZEK_API t_zek_err atom_setobjval(long *ac, t_atom **av, void *obj);

ZEK_EXTERN_C_END

#endif
