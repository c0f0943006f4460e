/* Private: functions of any signature enter method tables through the one
   generic method type, and are called through their real one. */
#ifndef ZEK_KERNEL_METHOD_CAST_H
#define ZEK_KERNEL_METHOD_CAST_H

#include "zek/zek_types.h"

template <class F>
inline method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

#endif
