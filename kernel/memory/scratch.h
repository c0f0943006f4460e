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

/* One buffer a thread keeps for its life, made on its first use and freed
   when the thread ends.  A thread_local array of its size would be cleared
   at the start of every thread (the loader clears each thread's whole
   block), touching its pages in threads that never parse.  Not for nested
   use: as the array was, it is one buffer. */
class ThreadBuffer {
 public:
  constexpr explicit ThreadBuffer(size_t bytes) : bytes_(bytes) {}
  ~ThreadBuffer() {
    scratch_release(p_);
    p_ = nullptr;
  }
  ThreadBuffer(const ThreadBuffer &) = delete;
  ThreadBuffer &operator=(const ThreadBuffer &) = delete;
  /* null when out of memory */
  char *get() {
    if (!p_) p_ = (char *)scratch_take(bytes_);
    return p_;
  }

 private:
  static void scratch_release(char *p);
  size_t bytes_;
  char *p_ = nullptr;
};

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
