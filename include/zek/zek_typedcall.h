/* Typed method calls: send a message, or call a method function, with
   plain C values turned into atoms.  Arrays of up to 2048 values use a
   stack buffer; larger ones one allocation, freed after the call.

   Doubles cannot travel through object_method's untyped argument words
   on 64-bit machines (they go in other registers): send them with these
   functions, which turn them into float atoms.  The format members read
   real C variable arguments (see zek_atomformat.h), so there is no limit
   on argument words; each also has a va_list form.
   Defined in libzekhost. */
#ifndef ZEK_TYPEDCALL_H
#define ZEK_TYPEDCALL_H

#include <stdarg.h>

#include "zek_types.h"
#include "zek_binbuf.h"

ZEK_EXTERN_C_BEGIN

enum { TYPEDCALL_STACK_ATOMS = 2048 };

ZEK_API t_zek_err object_method_char(void *x, t_symbol *s, unsigned char c, t_atom *rv);
ZEK_API t_zek_err object_method_long(void *x, t_symbol *s, t_atom_long n, t_atom *rv);
ZEK_API t_zek_err object_method_float(void *x, t_symbol *s, float f, t_atom *rv);
ZEK_API t_zek_err object_method_double(void *x, t_symbol *s, double d, t_atom *rv);
ZEK_API t_zek_err object_method_sym(void *x, t_symbol *s, t_symbol *v, t_atom *rv);
ZEK_API t_zek_err object_method_obj(void *x, t_symbol *s, void *o, t_atom *rv);
ZEK_API t_zek_err object_method_char_array(void *x, t_symbol *s, long count, unsigned char *vals, t_atom *rv);
ZEK_API t_zek_err object_method_long_array(void *x, t_symbol *s, long count, t_atom_long *vals, t_atom *rv);
ZEK_API t_zek_err object_method_float_array(void *x, t_symbol *s, long count, float *vals, t_atom *rv);
ZEK_API t_zek_err object_method_double_array(void *x, t_symbol *s, long count, double *vals, t_atom *rv);
ZEK_API t_zek_err object_method_sym_array(void *x, t_symbol *s, long count, t_symbol **vals, t_atom *rv);
ZEK_API t_zek_err object_method_obj_array(void *x, t_symbol *s, long count, void **vals, t_atom *rv);
ZEK_API t_zek_err object_method_parse(void *x, t_symbol *s, const char *text, t_atom *rv);
ZEK_API t_zek_err object_method_binbuf(void *x, t_symbol *s, t_binbuf *binbuf, t_atom *rv);
ZEK_API t_zek_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, void *obj, t_atom *rv);
ZEK_API t_zek_err object_method_objval(void *x, t_symbol *s, void *obj, t_atom *rv);
ZEK_API t_zek_err object_method_format(void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);
ZEK_API t_zek_err object_method_format_va(void *x, t_symbol *s, t_atom *rv, const char *fmt, va_list args);

/* The method is called as m(x, s, argc, argv, rv); -2 for a null m. */
ZEK_API t_zek_err call_method_typed(method m, void *x, t_symbol *s, long argc, t_atom *argv, t_atom *rv);
ZEK_API t_zek_err call_method_char(method m, void *x, t_symbol *s, unsigned char c, t_atom *rv);
ZEK_API t_zek_err call_method_long(method m, void *x, t_symbol *s, t_atom_long n, t_atom *rv);
ZEK_API t_zek_err call_method_float(method m, void *x, t_symbol *s, float f, t_atom *rv);
ZEK_API t_zek_err call_method_double(method m, void *x, t_symbol *s, double d, t_atom *rv);
ZEK_API t_zek_err call_method_sym(method m, void *x, t_symbol *s, t_symbol *v, t_atom *rv);
ZEK_API t_zek_err call_method_obj(method m, void *x, t_symbol *s, void *o, t_atom *rv);
ZEK_API t_zek_err call_method_char_array(method m, void *x, t_symbol *s, long count, unsigned char *vals, t_atom *rv);
ZEK_API t_zek_err call_method_long_array(method m, void *x, t_symbol *s, long count, t_atom_long *vals, t_atom *rv);
ZEK_API t_zek_err call_method_float_array(method m, void *x, t_symbol *s, long count, float *vals, t_atom *rv);
ZEK_API t_zek_err call_method_double_array(method m, void *x, t_symbol *s, long count, double *vals, t_atom *rv);
ZEK_API t_zek_err call_method_sym_array(method m, void *x, t_symbol *s, long count, t_symbol **vals, t_atom *rv);
ZEK_API t_zek_err call_method_obj_array(method m, void *x, t_symbol *s, long count, void **vals, t_atom *rv);
ZEK_API t_zek_err call_method_parse(method m, void *x, t_symbol *s, const char *text, t_atom *rv);
ZEK_API t_zek_err call_method_binbuf(method m, void *x, t_symbol *s, t_binbuf *binbuf, t_atom *rv);
ZEK_API t_zek_err call_method_attrval(method m, void *x, t_symbol *s, t_symbol *attrname, void *obj, t_atom *rv);
ZEK_API t_zek_err call_method_objval(method m, void *x, t_symbol *s, void *obj, t_atom *rv);
ZEK_API t_zek_err call_method_format(method m, void *x, t_symbol *s, t_atom *rv, const char *fmt, ...);
ZEK_API t_zek_err call_method_format_va(method m, void *x, t_symbol *s, t_atom *rv, const char *fmt, va_list args);

ZEK_EXTERN_C_END

#endif
