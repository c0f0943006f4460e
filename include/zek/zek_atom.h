/* Atoms: the kernel's tagged values, their setters, getters and
   conversions, positional argument readers and temporary buffers.
   Defined in libzekhost. */
#ifndef ZEK_ATOM_H
#define ZEK_ATOM_H

#include <stdarg.h>
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API t_zek_err atom_setlong(t_atom *a, t_atom_long n);
ZEK_API t_zek_err atom_setfloat(t_atom *a, double d);
ZEK_API t_zek_err atom_setsym(t_atom *a, t_symbol *s);
ZEK_API t_zek_err atom_setobj(t_atom *a, void *o);
ZEK_API t_atom_long atom_getlong(const t_atom *a);
ZEK_API t_atom_float atom_getfloat(const t_atom *a);
ZEK_API t_symbol *atom_getsym(const t_atom *a);
ZEK_API void *atom_getobj(const t_atom *a);
ZEK_API long atom_getcharfix(const t_atom *a);
ZEK_API long atom_gettype(const t_atom *a);

/* 0, or -1 (out untouched) when out or atoms is null or index is outside
   0..count-1. */
ZEK_API t_zek_err atom_arg_getlong(t_atom_long *out, long index, long count, const t_atom *atoms);
ZEK_API t_zek_err atom_arg_getfloat(float *out, long index, long count, const t_atom *atoms);
ZEK_API t_zek_err atom_arg_getdouble(double *out, long index, long count, const t_atom *atoms);
ZEK_API t_zek_err atom_arg_getsym(t_symbol **out, long index, long count, const t_atom *atoms);

ZEK_API long atomisstring(const t_atom *a);
ZEK_API long atomisatomarray(const t_atom *a);
ZEK_API long atomisdictionary(const t_atom *a);

/* A fixed local buffer for small lists, a heap block for large ones. */
ZEK_API t_atom *atom_dynamic_start(const t_atom *buffer, long capacity, long n);
ZEK_API void atom_dynamic_end(const t_atom *buffer, t_atom *p);

/* Appends one message built from format letters l, f, s, o to a message
   list (any other letter is skipped and takes no argument). */
ZEK_API t_zek_err binbuf_vinsert(void *b, const char *format, ...);
ZEK_API t_zek_err binbuf_valistinsert(void *b, const char *format, va_list args);
ZEK_API void vfun(void *obj, method fn, long flags, const char *format, ...);

ZEK_EXTERN_C_END

#endif
