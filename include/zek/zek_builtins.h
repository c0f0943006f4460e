/* Built-in boxes: the new-object creator bound to "#N", the class-name
   table, and the creation functions of the built-in box classes.
   Defined in libzekhost. */
#ifndef ZEK_BUILTINS_H
#define ZEK_BUILTINS_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

struct messlist;

/* The creator's method array (null until c_qnew has run). */
ZEK_API struct messlist *qnew_getclass(void);
ZEK_API void c_qnew(void);

/* The loader's entry for names no row answers.  Until the application
   shell's loader exists: the class-name table's re-send, else
   "%s: no such object" and null. */
ZEK_API void *newload(t_symbol *s, long ac, t_atom *av);

/* Class-name table: class name -> file name and help name. */
ZEK_API void nametab_init(void);
ZEK_API void nametab_add(t_symbol *classname, t_symbol *filename, t_symbol *helpname);
ZEK_API long nametab_filename(char *dst, t_symbol *classname);
ZEK_API long nametab_helpname(char *dst, t_symbol *classname);
ZEK_API void *nametab_oblist(const char *filetext, t_symbol **filesym);
ZEK_API long nametab_objectname_index(const char *filetext, long index, t_symbol **out);
ZEK_API long nametab_objectcount(const char *filetext);
ZEK_API long nametab_objectname(const char *filetext, t_symbol **out);
ZEK_API long nametab_makealiases(t_symbol *filename);

/* Operators: all method arrays are built at start-up. */
ZEK_API void obj2_init(void);
ZEK_API void *binop_new(t_symbol *s, long ac, t_atom *av, struct messlist *imethods,
                        struct messlist *fmethods, long floatresult);
ZEK_API long binop_opname(t_object *x, char *text);

/* Creation functions of the new-object table's rows. */
ZEK_API void *print_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *integer_new(long n);
ZEK_API void *real_new(double f);
ZEK_API void *pack_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *unpack_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *swap_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *fswap_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *trigger_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *change_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *plus_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *minus_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *thymes_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *div_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *gt_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ge_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *lt_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *le_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ee_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ne_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ba_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *bo_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *la_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *lo_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *pc_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ls_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *rs_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *gate_new(long count, long initial);
ZEK_API void *random_new(long range, long seed);
ZEK_API void *switch_new(long count, long initial);
ZEK_API void *absval_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *bangbang_new(long count);
ZEK_API void *select_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *accumulate_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *bag_new(t_symbol *s);
ZEK_API void *symroute_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *route_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *c_expr_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *ifthen_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *vtable_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void print_postname(t_object *x, t_symbol **name);

ZEK_EXTERN_C_END

#endif
