/* Character sets: conversions between the accepted encodings (results are
   sysmem_newptr blocks the caller frees), UTF-8 tests and stepping.
   Defined in libzekhost. */
#ifndef ZEK_CHARSET_H
#define ZEK_CHARSET_H

#include "zek_types.h"
#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif

ZEK_EXTERN_C_BEGIN

/* The converter object ("charset_converter" in "nobox"). */
typedef struct _charset_converter t_charset_converter;

ZEK_API void charset_init(void);
ZEK_API t_charset_converter *charset_converter_new(t_symbol *from, t_symbol *to);
ZEK_API void charset_converter_free(t_charset_converter *conv);
/* 0, -1 (bad arguments or a conversion error) or -4 (memory). */
ZEK_API t_zek_err charset_converter_convert(t_charset_converter *conv, const char *in, long inbytes,
                                            char **out, long *outbytes);
/* The result is always 0-terminated; the 0 is counted in *outbytes. */
ZEK_API t_zek_err charset_convert(t_symbol *from, const char *in, long inbytes, t_symbol *to,
                                  char **out, long *outbytes);
ZEK_API char *charset_macromantoutf8(const char *s, long len, long *outlen);
ZEK_API char *charset_utf8tomacroman(const char *s, long len, long *outlen);
ZEK_API t_symbol *charset_macromantoutf8_sym(t_symbol *s);
ZEK_API long charset_isvalidutf8(const char *s, long len, long *isascii);
ZEK_API t_symbol *charset_whichencoding(const char *s, long len, long *isascii);
ZEK_API char16_t *charset_utf8tounicode(const char *s, long *outlen);
ZEK_API char *charset_unicodetoutf8(const char16_t *u, long n, long *outlen);
ZEK_API long charset_utf8_count(const char *s, long *bytes);
ZEK_API const char *charset_utf8_offset(const char *s, long n, long *byteoffset);

ZEK_EXTERN_C_END

#endif
