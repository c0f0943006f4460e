/* The data view's two demonstration boxes, "jdatatest" and "fcb".
   Defined in libzekhost. */
#ifndef ZEK_JDATATEST_H
#define ZEK_JDATATEST_H

#include "zek/zek_types.h"

ZEK_EXTERN_C_BEGIN

/* Registers both classes in "box"; called at the patcher library's start. */
ZEK_API void jdatatest_initclass(void);

ZEK_EXTERN_C_END

#endif
