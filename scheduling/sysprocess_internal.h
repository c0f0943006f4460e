/* Processes: what the watcher needs beyond the published calls. */
#ifndef ZEK_SCHEDULING_SYSPROCESS_INTERNAL_H
#define ZEK_SCHEDULING_SYSPROCESS_INTERNAL_H

#include "zek/zek.h"

/* True while pid is in the table of programs we launched. */
bool sysprocess_islaunched(long pid);

#endif
