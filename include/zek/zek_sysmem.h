/* Memory: pointer blocks with a 16-byte header, relocatable handles, and
   the shared pseudo-random generator.
   Defined in libzekhost. */
#ifndef ZEK_SYSMEM_H
#define ZEK_SYSMEM_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef char **t_handle;

/* Header marks of pointer blocks (size, kind, validity). */
#define SYSMEM_MARK_LARG ZEK_FOURCC('L', 'A', 'R', 'G')
#define SYSMEM_MARK_SMAL ZEK_FOURCC('S', 'M', 'A', 'L')
#define SYSMEM_MARK_GOOD ZEK_FOURCC('G', 'O', 'O', 'D')
/* Requests below this size go to the small-block heap once it exists. */
#define SYSMEM_SMALL_LIMIT 32752

/* The 16 bytes before every pointer block; the small-block heap writes
   the same layout with the 'SMAL' mark. */
typedef struct sysmem_header {
  uint64_t size;  /* bytes asked for */
  uint32_t kind;  /* SYSMEM_MARK_LARG or SYSMEM_MARK_SMAL */
  uint32_t valid; /* SYSMEM_MARK_GOOD while allocated, 0 after release */
} t_sysmem_header;

ZEK_API void *sysmem_newptr(long size);
ZEK_API void *sysmem_newptrclear(long size);
ZEK_API long sysmem_ptrsize(void *p);
ZEK_API void sysmem_freeptr(void *p);
/* On failure the old block stays valid and untouched. */
ZEK_API void *sysmem_resizeptr(void *p, long size);
ZEK_API void *sysmem_resizeptrclear(void *p, long size);
ZEK_API void sysmem_copyptr(const void *src, void *dst, long n);

/* Handles: a locked block never moves; an unlocked one may move when it
   is resized.  One thread at a time per handle. */
ZEK_API t_handle sysmem_newhandle(long size);
ZEK_API t_handle sysmem_newhandleclear(long size);
ZEK_API t_zek_err sysmem_resizehandle(t_handle h, long size);
ZEK_API long sysmem_handlesize(t_handle h);
ZEK_API void sysmem_freehandle(t_handle h);
ZEK_API long sysmem_lockhandle(t_handle h, long lock);
ZEK_API void sysmem_hlock(t_handle h);
ZEK_API void sysmem_hunlock(t_handle h);
ZEK_API t_zek_err sysmem_ptrandhand(const void *p, t_handle h, long n);
ZEK_API t_zek_err sysmem_ptrbeforehand(const void *p, t_handle h, long n);
ZEK_API t_zek_err sysmem_appendtextptrtohand(const char *s, t_handle h);
ZEK_API t_zek_err sysmem_nullterminatehandle(t_handle h);
/* The error of the calling thread's last handle operation (0 or -108). */
ZEK_API short sysmem_memerror(void);
ZEK_API t_handle newhandle(long size);
ZEK_API void disposhandle(t_handle h);
ZEK_API short growhandle(t_handle h, long size);

/* Random numbers: 1..2147483646 from the shared generator. */
ZEK_API long rerand(void);
ZEK_API void rand_setseed(unsigned long seed);
/* One step of a generator whose state (seed, 32-entry table, last
   output) the caller holds; the number is left in *last. */
ZEK_API void ran1s(long *seed, long *table, long *last);

/* The monotonic tick count in sixtieths of a second. */
ZEK_API unsigned long zek_tickcount(void);

ZEK_EXTERN_C_END

#endif
