/* Atoms: the kernel's tagged values. */
#ifndef ZEK_ATOM_H
#define ZEK_ATOM_H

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

ZEK_EXTERN_C_END

#endif
