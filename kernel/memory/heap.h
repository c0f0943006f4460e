/* Private: the heap record and the block header shared with the pointer
   allocator, so that either side can release the other's blocks. */
#ifndef ZEK_KERNEL_HEAP_H
#define ZEK_KERNEL_HEAP_H

#include "zek/zek.h"

#include <atomic>

namespace zek_heap {
constexpr uint32_t MARK_SMAL = SYSMEM_MARK_SMAL;
constexpr uint32_t MARK_LARG = SYSMEM_MARK_LARG;
constexpr uint32_t MARK_GOOD = SYSMEM_MARK_GOOD;

/* the pointer allocator's header: size, kind, validity */
using BlockHeader = t_sysmem_header;

inline BlockHeader *header_of(void *p) { return (BlockHeader *)((char *)p - sizeof(BlockHeader)); }
}  // namespace zek_heap

struct _memoryheap {
  char *current;           /* next free byte of the current block */
  char *rawfirst;          /* first block as allocated, for disposal */
  char *end;               /* end of the current block */
  char *lowwater;          /* end minus 1024 */
  char *spare;             /* aligned start of the spare block, or null */
  void **freelists;        /* class count heads; a free block's first word links on */
  long blocksize;
  long quantum;
  long classcount;
  long sizemask;           /* rounded sizes with any of these bits are too large */
  std::atomic<long> freed; /* approximate counters, updated outside the mutex */
  std::atomic<long> handed;
  long shift;
  char *chunks;            /* every chunk taken, newest first, for disposal */
  long onlists;            /* blocks on the free lists, under the lock */
  /* Runs gathered from neighbouring free blocks are carved like a chunk
     before the chunk's own untouched bytes, which wait parked meanwhile. */
  void *runs;              /* word 0 the next run, word 1 its length */
  long runbytes;           /* bytes waiting in runs */
  long gather_at;          /* blocks on the lists that start the next gathering */
  char *parked_current;    /* the chunk's carve region while a run is carved */
  char *parked_end;
  char *parked_lowwater;
  bool in_run;             /* current..end is a run, not the chunk */
  /* every block its own system allocation, so that the sanitizers see
     each one (the global heaps in a tree built with ZEK_HEAP_VISIBLE) */
  bool visible;
};

extern "C" {
ZEK_API extern t_memoryheap *s_util_heap_zek_mem;
ZEK_API extern t_memoryheap *s_util_heap_zek_16mem;
/* set once both heaps exist */
ZEK_API extern volatile char g_util_heap_init;
/* non-zero when the global heaps hand out system blocks (ZEK_HEAP_VISIBLE):
   a block freed is then the system's, and is neither reused nor readable */
ZEK_API int zek_heap_visible(void);
}

#endif
