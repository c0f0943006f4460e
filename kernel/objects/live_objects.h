/* Private: the set of live objects.  Answers "is this a live object"
   without reading through the pointer, so symbol values that hold plain
   numbers or functions, and references to objects freed since, are safe to
   test.  Each object gets a serial when it is made: a reference that keeps
   (pointer, serial) is not fooled by a new object at the freed address. */
#ifndef ZEK_KERNEL_LIVE_OBJECTS_H
#define ZEK_KERNEL_LIVE_OBJECTS_H

#include <cstdint>

namespace zek {

/* Called by the object allocator, and for records given a header by hand. */
void live_add(const void *x);
void live_remove(const void *x);

/* The object's serial, or 0 when x is not a live object.  Any thread. */
uint64_t live_serial(const void *x);
inline bool live(const void *x) { return x && live_serial(x) != 0; }

/* A pointer held without ownership: get() answers null once the object it
   was set to is freed, even when another object now has that address. */
struct LiveRef {
  void *obj = nullptr;
  uint64_t serial = 0;
  void set(void *x) {
    obj = x;
    serial = x ? live_serial(x) : 0;
    if (!serial) obj = nullptr;
  }
  void *get() const { return obj && live_serial(obj) == serial ? obj : nullptr; }
};

}  // namespace zek

#endif
