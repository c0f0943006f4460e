/* The view's per-box records come from the kernel's heap rather than the
   system's: a document freed while its boxes are made leaves its blocks
   there, and the components made right after can take them instead of
   growing the process.  Blocks carry the heap's own header, so they are
   freed without their size.  Main thread (the heap itself takes its
   lock). */
#ifndef ZEK_VIEW_KERNELHEAP_H
#define ZEK_VIEW_KERNELHEAP_H

#include <cstddef>
#include <new>

#include "zek/zek_sysmem.h"

namespace zek::view {

inline void *kernel_heap_new(std::size_t size) {
  void *p = sysmem_newptr((long)size);
  if (!p) throw std::bad_alloc();
  return p;
}

inline void kernel_heap_free(void *p) { sysmem_freeptr(p); }

/* the heap's blocks are aligned to its 8-byte quantum */
constexpr std::size_t KERNEL_HEAP_ALIGN = 8;

/* for a class of the view: every object of it and of its subclasses
   (each checks KERNEL_HEAP_ALIGN where it is defined) */
#define ZEK_VIEW_KERNEL_HEAP_OPERATORS                                                   \
  static void *operator new(std::size_t size) { return ::zek::view::kernel_heap_new(size); } \
  static void operator delete(void *p) { ::zek::view::kernel_heap_free(p); }

/* for the view's tables of its components */
template <typename T>
struct KernelHeapAllocator {
  using value_type = T;
  KernelHeapAllocator() = default;
  template <typename U>
  KernelHeapAllocator(const KernelHeapAllocator<U> &) {}
  static_assert(alignof(T) <= KERNEL_HEAP_ALIGN);
  T *allocate(std::size_t n) { return (T *)kernel_heap_new(n * sizeof(T)); }
  void deallocate(T *p, std::size_t) { kernel_heap_free(p); }
  template <typename U>
  bool operator==(const KernelHeapAllocator<U> &) const { return true; }
  template <typename U>
  bool operator!=(const KernelHeapAllocator<U> &) const { return false; }
};

}  // namespace zek::view

#endif
