/* Calls of the box plug-ins into host modules not built yet: the drag
   machinery.  The shim answers them with 0 until the host publishes them. */
#ifndef ZEK_PLUGINS_COMMON_EXT_WEAK_H
#define ZEK_PLUGINS_COMMON_EXT_WEAK_H

#include "zek/zek.h"

/* the drag machinery: published by the host */
#include "zek/zek_jdrag.h"

#endif
