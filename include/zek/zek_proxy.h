/* Proxies: the receiver of an untyped inlet that calls its owner's own
   methods and tells, per thread, through which inlet a message came.
   Defined in libzekhost. */
#ifndef ZEK_PROXY_H
#define ZEK_PROXY_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct threadstack t_threadstack;

ZEK_API void *proxy_new(void *owner, long id, int32_t *stuffloc);
ZEK_API long proxy_getinlet(t_object *owner);
ZEK_API void proxy_init(void);
ZEK_API void proxy_anythingmap(void *proxy, t_symbol *s);

ZEK_API t_threadstack *threadstack_new(long capacity);
ZEK_API void threadstack_push(t_threadstack *t);
ZEK_API void threadstack_pop(t_threadstack *t);
ZEK_API long threadstack_top(t_threadstack *t, uint32_t *id);
ZEK_API long threadstack_stack(t_threadstack *t, uint32_t **ids);
ZEK_API void threadstack_free(t_threadstack *t);

ZEK_EXTERN_C_END

#endif
