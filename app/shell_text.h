/* Bounded copies of UTF-8 text for the shell's fixed-size name buffers. */
#ifndef ZEK_APP_SHELL_TEXT_H
#define ZEK_APP_SHELL_TEXT_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN

/* Copies src into dst (size bytes, always terminated when size > 0),
   cutting before a character that does not fit whole; answers the bytes
   copied.  A null src copies the empty text. */
ZEK_API long zek_copy_utf8(char *dst, const char *src, long size);

ZEK_EXTERN_C_END

#endif
