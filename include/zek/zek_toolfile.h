/* The tool file: a byte stream with a 512-byte buffer over an open file
   or a memory handle, for readers and writers that go byte by byte.  One
   thread at a time per stream.
   Defined in libzekhost. */
#ifndef ZEK_TOOLFILE_H
#define ZEK_TOOLFILE_H

#include "zek_types.h"
#include "zek_sysmem.h"
#include "zek_path.h"

ZEK_EXTERN_C_BEGIN

typedef struct _toolfile t_toolfile;

enum { TOOLFILE_BUFSIZE = 512 };

/* type 0 opens the file for reading; any other type creates it empty for writing. */
ZEK_API t_toolfile *toolfile_new(const char *name, short id, t_fourcc type);
ZEK_API t_toolfile *toolfile_fromhandle(t_handle h, long length);
ZEK_API t_toolfile *toolfile_tohandle(t_handle h);
/* The class's free method: a stream is freed with freeobject, which runs
   it (a writer is flushed and its file closed). */
ZEK_API void toolfile_free(t_toolfile *t);
ZEK_API long toolfile_getc(t_toolfile *t);
ZEK_API long toolfile_fread(t_toolfile *t, void *buf, long count);
ZEK_API long toolfile_putc(t_toolfile *t, long c);
ZEK_API long toolfile_fwrite(t_toolfile *t, const void *buf, long count);
ZEK_API void toolfile_flush(t_toolfile *t);
ZEK_API void toolfile_seek(t_toolfile *t, long pos);
ZEK_API long toolfile_tell(t_toolfile *t);
ZEK_API long toolfile_length(t_toolfile *t);
ZEK_API short toolfile_error(t_toolfile *t);
/* Reads the rest into a new handle and becomes a memory reader over it;
   answers the end of the data (null when nothing could be read). */
ZEK_API char *toolfile_burp(t_toolfile *t);
ZEK_API void toolfile_freedata(t_toolfile *t);
ZEK_API long toolfile_longfrombigendian(t_toolfile *t, int32_t *words, long count);
ZEK_API long toolfile_shortfrombigendian(t_toolfile *t, int16_t *words, long count);
ZEK_API long toolfile_longfromlittleendian(t_toolfile *t, int32_t *words, long count);
ZEK_API long toolfile_shortfromlittleendian(t_toolfile *t, int16_t *words, long count);
/* 0 accepts the version word of a binary message file, 1 refuses it. */
ZEK_API long toolfile_check(t_toolfile *t, long version);
/* The memory handle of a memory stream (null for file streams). */
ZEK_API t_handle toolfile_handle(t_toolfile *t);

ZEK_EXTERN_C_END

#endif
