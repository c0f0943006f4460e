/* Private: where the creator's catch-all row hands names that no row
   answers.  The application shell installs its loader here; tests install
   a recording one. */
#ifndef ZEK_BUILTINS_LOADER_H
#define ZEK_BUILTINS_LOADER_H

#include "zek/zek.h"

extern "C" {
typedef void *(*zek_loader_fn)(t_symbol *s, long ac, t_atom *av);
/* null restores the built-in answer: the shell's loader when it is
   linked, else "%s: no such object". */
ZEK_API void zek_newload_setloader(zek_loader_fn fn);
}

#endif
