/* The kernel's debug switch.  The start-up order itself, with
   zek_kernel_init (the kernel's steps of it), lives in the shell's step
   table (app/startup.cpp). */
#include "zek/zek.h"

short g_zek_debug;
