/* Open files on Linux: 16-bit reference numbers over file descriptors, and
   errno mapped to the file layer's negative result codes.  The table is
   guarded by one mutex; a reference number belongs to one thread at a time
   between open and close. */
#ifndef ZEK_PLATFORM_FILEIO_H
#define ZEK_PLATFORM_FILEIO_H

#include <stdint.h>
#include <sys/types.h>

/* Result codes of the file layer (0 is success). */
enum {
  FILEIO_EOF = -39,         /* end of file */
  FILEIO_POSITION = -40,    /* position before the start of the file */
  FILEIO_IO = -36,          /* any other I/O error */
  FILEIO_DISKFULL = -34,    /* no space left (ENOSPC, EDQUOT, EFBIG) */
  FILEIO_NAME = -37,        /* bad or too long a name */
  FILEIO_TOOMANY = -42,     /* too many open files */
  FILEIO_NOTFOUND = -43,    /* no such file */
  FILEIO_BUSY = -47,        /* folder not empty, file busy */
  FILEIO_EXISTS = -48,      /* the name exists already */
  FILEIO_PARAM = -50,       /* bad argument */
  FILEIO_BADREF = -51,      /* no such reference number */
  FILEIO_NOFOLDER = -120,   /* a folder of the path is missing or not a folder */
  FILEIO_MEMORY = -108,     /* out of memory */
  FILEIO_READONLY = -5000   /* access denied, read-only file or volume */
};

/* Permission codes: 1 read, 2 write, 3 read and write. */
enum { FILEIO_PERM_READ = 1, FILEIO_PERM_WRITE = 2, FILEIO_PERM_READWRITE = 3 };
/* Position modes: 1 from the start, 2 from the end, 3 from the current mark. */
enum { FILEIO_FROMSTART = 1, FILEIO_FROMEND = 2, FILEIO_FROMMARK = 3 };

/* The one table from errno to result codes. */
short fileio_errcode(int err);

/* Opens a path for the permission (creating it when create is set, mode
   0666 less the umask); 0 and a reference number, or a result code.  Only
   a regular file opens for reading, and a device besides for writing: a
   folder, pipe or socket is refused (FILEIO_NOTFOUND) without being
   waited on. */
short fileio_open(const char *path, int permission, int create, short *refnum);
/* fileio_open for reading. */
short fileio_open_regular(const char *path, short *refnum);
short fileio_close(short refnum);
/* A short read at the end answers FILEIO_EOF with *count the bytes read. */
short fileio_read(short refnum, long *count, void *buf, int nocache);
/* Writes all count bytes or answers an error with *count the bytes written. */
short fileio_write(short refnum, long *count, const void *buf, int nocache);
short fileio_geteof(short refnum, long *length);
short fileio_seteof(short refnum, long length);
short fileio_getpos(short refnum, long *pos);
/* Moving before the start answers FILEIO_POSITION, past the end FILEIO_EOF
   (the position stays), as the platform's positioning did. */
short fileio_setpos(short refnum, int mode, long offset);
/* Creates a new file exclusively beside a target, mode 0600; 0, its
   reference number and its path (size bytes), or a result code.  Its name
   tells its writer (folder/.leaf.~zek-HOST-BOOT-PID-START.XXXXXX: the
   machine's name hashed, its boot, the process and its start), so that a
   later call for the same leaf removes the files of writers that were
   killed before they could, and none of a writer still running. */
short fileio_createtemp(const char *folder, const char *leaf, short *refnum, char *path, long size);
/* Flushes the file's data to the disk. */
short fileio_sync(short refnum);
/* Renames from over to (an existing to is replaced at once). */
short fileio_rename(const char *from, const char *to);
/* The descriptor behind a reference number, or -1. */
int fileio_fd(short refnum);
/* Open reference numbers (for tests and leak reports). */
long fileio_opencount(void);

/* Tests: the nth call from now (1 the next) of a kind fails with the
   errno err, as a full or failing disk would: a write stops after half
   its bytes, a sync or rename does nothing.  nth 0 disarms the kind. */
enum { FILEIO_FAULT_WRITE = 0, FILEIO_FAULT_SYNC = 1, FILEIO_FAULT_RENAME = 2 };
void fileio_setfault(int kind, long nth, int err);
/* Tests: the calls of a kind made so far, to aim a fault at one of them. */
long fileio_faultcalls(int kind);

#endif
