/* String helpers: bounded copies and formatting that always terminate,
   counted strings, case, quoting and four-character code text.
   Defined in libzekhost. */
#ifndef ZEK_STRINGS_H
#define ZEK_STRINGS_H

#include <stdarg.h>
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API char *strncpy_zero(char *dst, const char *src, long size);
ZEK_API char *strncat_zero(char *dst, const char *src, long size);
ZEK_API int snprintf_zero(char *buf, long size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
ZEK_API int vsnprintf_zero(char *buf, long size, const char *fmt, va_list args);
/* To the debug output (standard error), cut to 255 characters. */
ZEK_API void debug_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZEK_API void setmem(void *p, unsigned long n, short c);
ZEK_API void ptoccpy(char *dst, const unsigned char *p);
ZEK_API void ctopcpy(unsigned char *p, const char *src);
ZEK_API void pstrcpy(const unsigned char *src, unsigned char *dst);
ZEK_API long stringcasecmp(const char *a, const char *b);
ZEK_API void upper_string(char *s);
ZEK_API void lower_string(char *s);
ZEK_API void debracket(char *s);
ZEK_API void truncate_zeros(char *s);
/* Shared 2048-byte result buffer: not for two threads at once. */
ZEK_API const char *quotestring(const char *s);
ZEK_API char *quotestring_copy(const char *src, char *dst, long escaped);
/* Shared 5-byte result buffer: not for two threads at once. */
ZEK_API const char *OSTypeString(long code);
ZEK_API char *newstr(const char *s);
ZEK_API void freestring(char *s);

ZEK_EXTERN_C_END

#endif
