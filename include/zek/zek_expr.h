/* The expression language of the "expr" and "if" boxes, for programs that
   only need the evaluator, and the access to named integer tables that the
   expression functions use.
   Defined in libzekhost. */
#ifndef ZEK_EXPR_H
#define ZEK_EXPR_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* Compiles the atoms' text as an expression.  types points at 9 atoms:
   the type of atom i becomes 0 when no inlet i+1 is named, ATOM_LONG for
   '$i', ATOM_FLOAT for '$f', ATOM_SYMBOL for '$s' and 4 for '$~'.
   Returns null (after posting) when the text does not compile. */
ZEK_API t_object *expr_new(long argc, t_atom *argv, t_atom *types);

/* Evaluates with atom i as the value of inlet i+1; 1 on success, 0 on
   failure (nothing is written to result then). */
ZEK_API long expr_eval(t_object *x, long argc, t_atom *argv, t_atom *result);

/* Tables: objects of class "tabledata" bound to a name. */
ZEK_API long table_get(t_symbol *name, t_atom_long ***handle, long *size);
ZEK_API long table_dirty(t_symbol *name);
/* The loader of "table" message lists; makes no object here. */
ZEK_API void *tabfromhandle(char **handle, long count);

/* The "checksum" method of the object bound to "__sxformat__" is called
   directly with this prototype; the low 8 bits of *result are used. */
typedef void (*t_expr_checksum_method)(t_object *provider, t_atom_long a, t_atom_long b,
                                       t_atom_long c, t_atom_long *result);

ZEK_EXTERN_C_END

#endif
