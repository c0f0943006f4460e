/* Scratch blocks: a small per-thread pool of freed blocks by size; only a
   nesting deeper than any before allocates. */
#include "kernel/memory/scratch.h"

#include <cstdlib>

namespace {

constexpr int POOL_MAX = 16;

struct Pool {
  void *block[POOL_MAX];
  size_t size[POOL_MAX];
  int count = 0;
  ~Pool() {
    for (int i = 0; i < count; i++) free(block[i]);
  }
};

thread_local Pool t_pool;

}  // namespace

namespace zek {

void *scratch_take(size_t bytes) {
  Pool &p = t_pool;
  for (int i = p.count - 1; i >= 0; i--) {
    if (p.size[i] != bytes) continue;
    void *b = p.block[i];
    p.count--;
    p.block[i] = p.block[p.count];
    p.size[i] = p.size[p.count];
    return b;
  }
  return malloc(bytes ? bytes : 1);
}

void scratch_give(void *block, size_t bytes) {
  Pool &p = t_pool;
  if (p.count == POOL_MAX) {
    free(block);
    return;
  }
  p.block[p.count] = block;
  p.size[p.count] = bytes;
  p.count++;
}

void ThreadBuffer::scratch_release(char *p) { free(p); }

}  // namespace zek
