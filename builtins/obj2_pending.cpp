/* Stand-in start-up call until the operator boxes land on this branch;
   the operators' own definition replaces it (this one is weak). */
#include "zek/zek.h"

extern "C" __attribute__((weak)) void obj2_init(void) {}
