/* What a fuzz target needs once before its first input: the kernel, with
   console lines dropped so that millions of runs print nothing. */
#ifndef ZEK_FUZZ_SUPPORT_H
#define ZEK_FUZZ_SUPPORT_H

#include "kernel/text/console_sink.h"
#include "zek/zek.h"

inline void zek_fuzz_ready() {
  static bool ready = [] {
    zek_kernel_init();
    zek_console_setcapture([](void *, t_object *, long, const char *) {}, nullptr);
    return true;
  }();
  (void)ready;
}

#endif
