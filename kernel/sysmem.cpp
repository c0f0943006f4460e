/* Pointer blocks: a 16-byte header (64-bit size, kind mark, validity mark)
   before every block, so blocks can be freed without their size. */
#include "zek/zek.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr uint32_t MARK_LARG = ZEK_FOURCC('L', 'A', 'R', 'G');
constexpr uint32_t MARK_GOOD = ZEK_FOURCC('G', 'O', 'O', 'D');
struct BlockHeader {
  uint64_t size;
  uint32_t kind;
  uint32_t valid;
};
static_assert(sizeof(BlockHeader) == 16, "block header stays 16 bytes");
BlockHeader *header_of(void *p) { return (BlockHeader *)((char *)p - sizeof(BlockHeader)); }
}  // namespace

extern "C" void *sysmem_newptr(long size) {
  if (size <= 0) return nullptr;
  /* small-block heap hook: small requests go to getbytes once it is ready */
  if (g_util_heap_init && size < 32752) return getbytes((short)size);
  void *raw = std::malloc((size_t)size + sizeof(BlockHeader));
  if (!raw) {
    cpost("sysmem_newptr: unable to allocate block of size %ld!\n", size);
    return nullptr;
  }
  BlockHeader *h = (BlockHeader *)raw;
  h->size = (uint64_t)size;
  h->kind = MARK_LARG;
  h->valid = MARK_GOOD;
  return h + 1;
}

extern "C" void *sysmem_newptrclear(long size) {
  void *p = sysmem_newptr(size);
  if (p) std::memset(p, 0, (size_t)size);
  return p;
}

extern "C" long sysmem_ptrsize(void *p) { return p ? (long)header_of(p)->size : 0; }

extern "C" void sysmem_freeptr(void *p) {
  if (!p) return;
  BlockHeader *h = header_of(p);
  /* small-block heap hook: its blocks go back to it */
  if (h->size <= 32751 && h->kind == ZEK_FOURCC('S', 'M', 'A', 'L')) {
    freebytes(p, 0);
    return;
  }
  if (h->valid != MARK_GOOD) {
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
    std::memcpy(n, p, (size_t)(old < size ? old : size));
    sysmem_freeptr(p);
  }
  return n;
}

extern "C" void *sysmem_resizeptrclear(void *p, long size) {
  long old = sysmem_ptrsize(p);
  void *n = sysmem_resizeptr(p, size);
  if (n && size > old) std::memset((char *)n + old, 0, (size_t)(size - old));
  return n;
}

extern "C" void sysmem_copyptr(const void *src, void *dst, long n) {
  if (n > 0) std::memmove(dst, src, (size_t)n);
}
