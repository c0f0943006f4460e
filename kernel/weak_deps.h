/* Calls from the kernel into modules still to come:
   declared weak so the library links without them;
   callers test the address first and do without meanwhile. */
#ifndef ZEK_KERNEL_WEAK_DEPS_H
#define ZEK_KERNEL_WEAK_DEPS_H

#include "zek/zek.h"

extern "C" {
}

#endif
