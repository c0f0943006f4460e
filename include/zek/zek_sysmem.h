/* Memory: pointer blocks with a 16-byte header, handles, random numbers. */
#ifndef ZEK_SYSMEM_H
#define ZEK_SYSMEM_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef char **t_handle;

ZEK_API void *sysmem_newptr(long size);
ZEK_API void *sysmem_newptrclear(long size);
ZEK_API long sysmem_ptrsize(void *p);
ZEK_API void sysmem_freeptr(void *p);
ZEK_API void *sysmem_resizeptr(void *p, long size);
ZEK_API void *sysmem_resizeptrclear(void *p, long size);
ZEK_API void sysmem_copyptr(const void *src, void *dst, long n);

ZEK_EXTERN_C_END

#endif
