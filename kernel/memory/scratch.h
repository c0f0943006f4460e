/* Private: per-thread scratch blocks for the large buffers of text parsing
   and evaluation, kept off the stack so that a send loop through such a
   receiver is stopped by the stack guard, not by the end of the stack.
   Nested use takes another block; blocks go back to the thread's pool, so
   steady use allocates nothing. */
#ifndef ZEK_KERNEL_SCRATCH_H
#define ZEK_KERNEL_SCRATCH_H

#include <cstddef>

namespace zek {

void *scratch_take(size_t bytes); /* null when out of memory */
void scratch_give(void *block, size_t bytes);

template <class T>
class Scratch {
 public:
  /* a count of 0 takes nothing */
  explicit Scratch(size_t count)
      : bytes_(count * sizeof(T)), p_(count ? (T *)scratch_take(bytes_) : nullptr) {}
  ~Scratch() {
    if (p_) scratch_give(p_, bytes_);
  }
  Scratch(const Scratch &) = delete;
  Scratch &operator=(const Scratch &) = delete;
  T *get() const { return p_; }

 private:
  size_t bytes_;
  T *p_;
};

}  // namespace zek

#endif
