/* Opening a URL or a local file in the user's registered viewer: the
   desktop's opener program started directly (no shell), the text one
   argument.  Any thread. */
#ifndef ZEK_PLATFORM_URL_OPEN_H
#define ZEK_PLATFORM_URL_OPEN_H

#include "zek/zek_types.h"

ZEK_EXTERN_C_BEGIN

/* 0 when the opener started, else an error number (a text starting with
   "-" would read as the opener's option, so it is refused). */
ZEK_API int zek_url_open(const char *text);

/* Replaces the program started (null: "xdg-open"); answers the previous. */
ZEK_API const char *zek_url_setopener(const char *program);

ZEK_EXTERN_C_END

#endif
