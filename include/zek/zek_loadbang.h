/* Patcher events: the loadbang queue that a load fills and empties, the
   event boxes (loadbang, closebang, freebang, active, opened), and the
   boxes that act on patchers (pvar, pcontrol, thispatcher).  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_LOADBANG_H
#define ZEK_LOADBANG_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* The queue: patchers that finished building wait here until the load
   ends; a pass sends each "loadbang" then "clean", in queue order. */
ZEK_API void loadbang_queueobject(t_object *patcher);
ZEK_API void loadbang_clearqueue(void);
ZEK_API void loadbang_dequeue(void);
ZEK_API void loadbang_deleteobject(t_object *patcher);
/* "loadbang" and "clean" to a patcher and every patcher below it,
   subpatchers first */
ZEK_API void loadbang_patcher(t_object *patcher);
ZEK_API void loadbang_suspend(void);
ZEK_API void loadbang_resume(void);
ZEK_API long loadbang_suspended(void);
ZEK_API t_object *loadbang_queuehead(void);

ZEK_API void *loadbang_new(void);
ZEK_API void *closebang_new(void);
ZEK_API void *freebang_new(void);
ZEK_API void *active_new(void);
ZEK_API void *opened_new(t_symbol *type, t_symbol *patcher);
/* the application reports a document of a type it does not open itself;
   true when an opened object took the report */
ZEK_API long opened_load(const char *name, short path, uint32_t type);

ZEK_API void *pvar_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void pvar_connectsym(t_object *pvar, t_symbol *name);
ZEK_API void pvar_disconnectsym(t_object *pvar, t_symbol *name);

ZEK_API void *pcontrol_new(t_symbol *s, long ac, t_atom *av);
ZEK_API void *thispatcher_new(t_symbol *s, long ac, t_atom *av);

ZEK_EXTERN_C_END

#endif
