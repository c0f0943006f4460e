/* Private: one step of the minimal standard generator, for tests. */
#ifndef ZEK_KERNEL_RAND_H
#define ZEK_KERNEL_RAND_H

#include "zek/zek.h"

extern "C" ZEK_API long rand_minstd_step(long s);

#endif
