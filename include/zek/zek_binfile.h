/* Message files: message lists stored as text ('TEXT') or as binary
   message files ('zekb', little-endian, version word 2 or 3), and the
   loaders that make objects straight from a binary file or block.
   Main thread.
   Defined in libzekhost. */
#ifndef ZEK_BINFILE_H
#define ZEK_BINFILE_H

#include "zek_types.h"
#include "zek_binbuf.h"

ZEK_EXTERN_C_BEGIN

/* 0, or 1 after posting why. */
ZEK_API short binbuf_write(t_binbuf *b, const char *name, short path, short binary);
/* 0, 1 on failure, -1 for a bad header; a text file's open or read error
   answers its error code. */
ZEK_API short binbuf_read(t_binbuf *b, const char *name, short path, short binary);
ZEK_API void *bf_fastload(const char *name, short path, short binary, short ac, t_atom *av);
ZEK_API void *bf_singlefast(t_handle h, long size, short ac, t_atom *av);
ZEK_API short bf_newformat(const char *name, short path, short *isnew);
ZEK_API short readtohandle(const char *name, short path, t_handle *h, long *size);

ZEK_EXTERN_C_END

#endif
