/* Small-block heap and quit tasks.  getbytes blocks carry a 16-byte
   header and are freed without their size; getbytes16 blocks have none
   and are freed with the size they were asked for.
   Defined in libzekhost. */
#ifndef ZEK_HEAP_H
#define ZEK_HEAP_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _memoryheap t_memoryheap;

ZEK_API void *getbytes(short size);
ZEK_API void freebytes(void *block, short size);
ZEK_API void *getbytes16(short size);
ZEK_API void freebytes16(void *block, short size);

ZEK_API t_memoryheap *memoryheap_new(long blocksize, long quantum, long classcount, long shift);
ZEK_API void memoryheap_dispose(t_memoryheap *heap);
ZEK_API void *memoryheap_getbytes(t_memoryheap *heap, long size);
ZEK_API void memoryheap_freebytes(t_memoryheap *heap, void *block, long size);
ZEK_API void memoryheap_poll(t_memoryheap *heap);
ZEK_API long memoryheap_total(t_memoryheap *heap);

/* utils_init makes both heaps and then sets g_util_heap_init; from then on
   sysmem_newptr hands requests below 32752 bytes to getbytes. */
ZEK_API void utils_init(void);
ZEK_API void utils_free(void);
ZEK_API void utils_poll(void);
ZEK_API void utils_report(void);
ZEK_API void utils_resetcount(void);
ZEK_API long freelist_total(void);

ZEK_API extern volatile char g_util_heap_init;
/* Set when a heap runs low or a class cannot be installed; loaders clear it. */
ZEK_API extern volatile char g_zek_memislow;

/* Quit tasks run once at shutdown, newest first, as fn(arg). */
ZEK_API void quittask_install(method fn, void *arg);
ZEK_API void quittask_remove(method fn);
ZEK_API void quittask_remove2(method fn, void *arg);
ZEK_API void quittask_exec(void);

ZEK_EXTERN_C_END

#endif
