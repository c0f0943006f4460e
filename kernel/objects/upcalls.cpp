/* The table of calls into the higher layers, empty until they load. */
#include "kernel/objects/upcalls.h"

constinit zek::Upcalls zek::g_upcalls = {};
