/* Compressed patcher text: JSON bytes deflated (zlib, level 9), written
   as the 6-bit text "<size>.<characters>" in lines of 60 between the
   markers "----------begin_zek5_patcher----------" and
   "-----------end_zek5_patcher-----------", carriage-return line ends.
   Defined in libzekhost. */
#ifndef ZEK_COMPRESSION_H
#define ZEK_COMPRESSION_H

#include "zek_types.h"
#include "zek_sysmem.h"

ZEK_EXTERN_C_BEGIN

/* Unpacked text larger than this is refused. */
enum { COMPRESSION_MAX_UNPACKED = 64 * 1024 * 1024 };

/* 1 when the begin marker stands in the text before its first zero byte. */
ZEK_API long compression_istextcompressedjson(const char *text, long length);
/* The compressed text of length bytes into out (resized); 0 or -1. */
ZEK_API t_zek_err compression_compressjson(const void *data, long length, t_handle out);
/* The unpacked bytes into out, zero-terminated; 0, or -1 when there is no
   begin marker, no memory, or the text is not a whole valid stream. */
ZEK_API t_zek_err compression_decompressjson(const char *text, long length, t_handle out);

ZEK_EXTERN_C_END

#endif
