/* Pointer blocks: a 16-byte header (64-bit size, kind mark, validity mark)
   before every block, so blocks can be freed without their size.  Small
   requests go to the small-block heap once it is ready. */
#include "zek/zek_post.h"
#include "zek/zek_sysmem.h"
#include "kernel/memory/heap.h"
#include "zek/zek_heap.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

// Allocation picks the small-block heap or malloc, and the header just before the returned pointer
// records the result, so size queries, resizing and freeing need only that pointer. Resizing is
// built on the others: it allocates, copies, then frees the old block.
static_assert(sizeof(t_sysmem_header) == 16, "block header stays 16 bytes");
static_assert(alignof(std::max_align_t) <= 16, "blocks stay 16-byte aligned");

namespace {
t_sysmem_header *header_of(void *p) { return (t_sysmem_header *)((char *)p - sizeof(t_sysmem_header)); }

bool heap_ready() { return g_util_heap_init; }

void *large_newptr(long size) {
  void *raw = std::malloc((size_t)size + sizeof(t_sysmem_header));
  if (!raw) {
    cpost("sysmem_newptr: unable to allocate block of size %ld!\n", size);
    return nullptr;
  }
  auto *h = (t_sysmem_header *)raw;
  h->size = (uint64_t)size;
  h->kind = SYSMEM_MARK_LARG;
  h->valid = SYSMEM_MARK_GOOD;
  // Steps over the 16-byte header, so malloc's 16-byte alignment carries over to the caller's
  // pointer.
  return h + 1;
}
}  // namespace

extern "C" void *sysmem_newptr(long size) {
  if (size <= 0) return nullptr;
  if (size < SYSMEM_SMALL_LIMIT && heap_ready()) {
    void *p = getbytes((short)size);
    if (!p) cpost("sysmem_newptr: unable to allocate block of size %ld!\n", size);
    return p;
  }
  return large_newptr(size);
}

extern "C" void *sysmem_newptrclear(long size) {
  void *p = sysmem_newptr(size);
  if (p) std::memset(p, 0, (size_t)sysmem_ptrsize(p));
  return p;
}

extern "C" long sysmem_ptrsize(void *p) { return p ? (long)header_of(p)->size : 0; }

extern "C" void sysmem_freeptr(void *p) {
  if (!p) return;
  t_sysmem_header *h = header_of(p);
  // The kind mark is tested as well as the size: a small request made before the heap was ready
  // came from malloc and must go back there.
  if (h->size < SYSMEM_SMALL_LIMIT && h->kind == SYSMEM_MARK_SMAL) {
    freebytes(p, (short)h->size);
    return;
  }
  if (h->valid != SYSMEM_MARK_GOOD) {
    cpost("sysmem_freeptr: trying to free bad ptr %p\n", p);
    return;
  }
  h->valid = 0;
  std::free(h);
}

extern "C" void *sysmem_resizeptr(void *p, long size) {
  void *n = sysmem_newptr(size);
  if (!n) return nullptr; /* the old block stays valid: nothing is lost */
  if (p) {
    long old = sysmem_ptrsize(p);
    // Copies the smaller size: going from 100 bytes to 40 copies 40, from 100 to 160 copies 100.
    std::memcpy(n, p, (size_t)(old < size ? old : size));
    sysmem_freeptr(p);
  }
  return n;
}

extern "C" void *sysmem_resizeptrclear(void *p, long size) {
  // Read before the resize, which frees p. Growing 100 to 160 then clears bytes 100 to 159.
  long old = sysmem_ptrsize(p);
  void *n = sysmem_resizeptr(p, size);
  if (n && size > old) std::memset((char *)n + old, 0, (size_t)(size - old));
  return n;
}

extern "C" void sysmem_copyptr(const void *src, void *dst, long n) {
  // memmove, so the two ranges may overlap.
  if (n > 0 && src && dst) std::memmove(dst, src, (size_t)n);
}
