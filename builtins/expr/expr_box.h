/* The "expr" and "if" box classes.  Their creation functions are the rows
   "expr" and "if" of the new-object table. */
#ifndef ZEK_BUILTINS_EXPR_BOX_H
#define ZEK_BUILTINS_EXPR_BOX_H

#include "kernel/objects/method_cast.h"
#include "builtins/expr/expr_lang.h"
#include "zek/zek_builtins.h" /* c_expr_new, ifthen_new */

t_messlist *expr_getclass(void);
/* Free methods take the object as the kernel calls them. */
void expr_free(void *x);
/* The atoms' text, words separated by spaces, at most size-1 characters. */
void argstostr(long argc, t_atom *argv, char *text, long size);
/* Atom into slot: with match set, only when the atom's type fits the
   slot's kind; returns 1 when stored. */
int atoex(const t_atom *a, ex_ex *slot, int match);
void extoa(t_expr *x, const ex_ex *v, t_atom *a);

long isdollarsym(const t_atom *a, char *letter);

#endif
