/* Object finder (the sorted class categories of the object list) and the
   kernel's patcher utilities, which speak to patchers only by message.
   Defined in libzekhost. */
#ifndef ZEK_FINDER_H
#define ZEK_FINDER_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API t_zek_err finder_symaddclass(void *self, t_symbol *category, t_symbol *classname,
                                     t_symbol *extra);
ZEK_API void finder_getcategories(long *count, t_symbol ***names);
ZEK_API void finder_getclasses(t_symbol *category, long *count, t_symbol ***names);
ZEK_API t_zek_err finder_getcategories_forclassname(t_symbol *classname, long *count,
                                                    t_symbol ***names);
ZEK_API void finder_addclass(void);
ZEK_API void finder_test(void);

ZEK_API long ispatcher(t_object *x);
ZEK_API long isnewex(t_object *x);
ZEK_API long isbpatcher(t_object *x);
ZEK_API void *object_subpatcher(t_object *x, long *index, void *arg);
typedef long (*patcher_eachfn)(t_object *patcher, void *arg);
ZEK_API void patcher_eachdo(patcher_eachfn fn, void *arg);
ZEK_API void patcher_cleareachdo(t_object *x);
ZEK_API void helpstring(void);
ZEK_API long newex_knows(t_object *box, t_symbol *selector);
ZEK_API void *vpatcher_new(long left, long top, long right, long bottom);
ZEK_API t_zek_err patcher_boxname(t_object *patcher, t_object *box, t_symbol **name);

ZEK_EXTERN_C_END

#endif
