/* Fixture plug-in without an entry point. */
#include "zek/zek.h"

ZEK_API long nomain_answer(void) { return 42; }
