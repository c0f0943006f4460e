/* Open files: one record over an operating-system file, a window inside
   one (a collective entry) or a block of memory, and the reads, writes and
   text conversions on it.  A record belongs to one thread at a time.
   Defined in libzekhost. */
#ifndef ZEK_SYSFILE_H
#define ZEK_SYSFILE_H

#include "zek_types.h"
#include "zek_sysmem.h"

ZEK_EXTERN_C_BEGIN

typedef struct _filestruct {
  int16_t fs_refnum;     /* OS reference number; a collective placeholder's path id */
  uint32_t fs_flags;     /* SYSFILE_* kind and ownership bits */
  int32_t fs_winstart;   /* window start in the OS file or in the memory block */
  int32_t fs_length;     /* window length, or data length of a memory block */
  int32_t fs_position;   /* position in a memory block, relative to the window start */
  t_handle fs_memory;    /* the memory block; null for a file */
  t_object *fs_object;   /* receives "fclose" at close; null when none */
} t_filestruct;

typedef t_filestruct *t_filehandle;

enum {
  SYSFILE_SUBFILE = 0x1,      /* window: reads confined, writes refused */
  SYSFILE_RESOURCE = 0x4,     /* the memory block is a resource */
  SYSFILE_RESFILE = 0x8,      /* the refnum is an open resource file */
  SYSFILE_COLLPLACE = 0x10,   /* collective placeholder: no OS file */
  SYSFILE_NOTOWNED = 0x20,    /* the memory handle is the caller's */
  SYSFILE_POINTER = 0x40,     /* a caller's pointer behind a one-word master pointer */
  SYSFILE_WRITABLE = 0x80,    /* writable memory block */
  SYSFILE_GROWABLE = 0x100,   /* growable memory block */
  SYSFILE_OWNHANDLE = 0x200   /* closing frees the handle even when not owned */
};

/* Position modes. */
enum { SYSFILE_ATMARK = 0, SYSFILE_FROMSTART = 1, SYSFILE_FROMLEOF = 2, SYSFILE_FROMMARK = 3 };

/* Result codes besides 0 and -1. */
enum { SYSFILE_EOF = -39, SYSFILE_READONLY = -5000 };

/* Text flags of sysfile_readtextfile and sysfile_writetextfile. */
enum {
  TEXT_LB_NATIVE = 0x1,
  TEXT_LB_MAC = 0x2,
  TEXT_LB_PC = 0x4,
  TEXT_LB_UNIX = 0x8,
  TEXT_ENCODING_USE_FILE = 0x100,
  TEXT_NULL_TERMINATE = 0x200
};

ZEK_API extern const char *s_lb_native;
ZEK_API extern const char *s_lb_mac;
ZEK_API extern const char *s_lb_pc;
ZEK_API extern const char *s_lb_unix;

ZEK_API t_zek_err sysfile_close(t_filehandle f);
ZEK_API t_zek_err sysfile_setobject(t_filehandle f, t_object *o);
ZEK_API t_zek_err sysfile_read(t_filehandle f, long *count, void *buf);
ZEK_API t_zek_err sysfile_write(t_filehandle f, long *count, const void *buf);
ZEK_API t_zek_err sysfile_geteof(t_filehandle f, long *length);
ZEK_API t_zek_err sysfile_seteof(t_filehandle f, long length);
ZEK_API t_zek_err sysfile_getpos(t_filehandle f, long *pos);
ZEK_API t_zek_err sysfile_setpos(t_filehandle f, long mode, long offset);
/* A new sysmem_newptr block (caller frees) of the rest of the data. */
ZEK_API t_zek_err sysfile_readtoptr(t_filehandle f, char **ptr);
ZEK_API t_zek_err sysfile_readtohandle(t_filehandle f, t_handle *h);
ZEK_API t_zek_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, long count);
ZEK_API t_zek_err sysfile_readtextfile(t_filehandle f, t_handle h, long maxlen, long flags);
ZEK_API t_zek_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags);
ZEK_API t_zek_err sysfile_openhandle(t_handle h, long flags, t_filehandle *out);
ZEK_API t_zek_err sysfile_openptrsize(char *p, long size, long flags, t_filehandle *out);

/* Internal to the file layer, exported for its other modules (the
   path layer, collectives, the asynchronous worker). */
ZEK_API t_filehandle sysfile_fromrefnum(short refnum, long flags);
ZEK_API t_zek_err sysfile_subfile(t_filehandle f, long start, long length);
ZEK_API t_zek_err sysfile_setrawpos(t_filehandle f, long pos);
ZEK_API t_zek_err sysfile_getrawpos(t_filehandle f, long *pos);
ZEK_API t_zek_err sysfile_readnocache(t_filehandle f, long *count, void *buf);
ZEK_API t_zek_err sysfile_writenocache(t_filehandle f, long *count, const void *buf);

ZEK_EXTERN_C_END

#endif
