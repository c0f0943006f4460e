/* Asynchronous file input/output: requests go into a ring of 4096 slots
   and one worker thread carries them out in order, calling each
   request's completion function on the worker thread.
   Defined in libzekhost. */
#ifndef ZEK_ASYNCFILE_H
#define ZEK_ASYNCFILE_H

#include "zek_types.h"
#include "zek_path.h"
#include "zek_sysfile.h"

ZEK_EXTERN_C_BEGIN

typedef struct _asyncfile {
  t_filehandle af_file;        /* null after a close */
  t_atom_long af_uservalue;
  t_atom_long af_permission;
} t_asyncfile;

struct _asyncfile_params;
typedef void (*t_asyncfile_callback)(struct _asyncfile_params *p);

/* Request codes and flags. */
enum {
  ASYNCFILE_READ = 1,
  ASYNCFILE_WRITE = 2,
  ASYNCFILE_CLOSE = 3,
  ASYNCFILE_GETEOF = 4,
  ASYNCFILE_SETEOF = 5,
  ASYNCFILE_QUIT = 116
};
enum { ASYNCFILE_FLAG_WAIT = 1 }; /* the caller waits until the request is done */
enum { ASYNCFILE_RING_SIZE = 4096 };

/* One request; it must stay valid until it completes. */
typedef struct _asyncfile_params {
  t_asyncfile *handle;
  t_atom_long request;
  t_atom_long flags;
  t_atom_long requestcount;   /* after the transfer: the bytes moved */
  t_atom_long actualcount;
  char *buffer;
  t_atom_long position;       /* file position; the length for get and set length */
  t_atom_long reserved;
  t_asyncfile_callback callback;
  void *userdata;
  t_atom_long error;          /* 0, a file-layer code, or -1 */
} t_asyncfile_params;

ZEK_API long asyncfile_create(const char *name, short id, short permission, t_fourcc type, t_asyncfile **out,
                              long uservalue);
ZEK_API t_zek_err asyncfile_read(t_asyncfile_params *p);
ZEK_API t_zek_err asyncfile_write(t_asyncfile_params *p);
ZEK_API t_zek_err asyncfile_close(t_asyncfile *x);
ZEK_API t_zek_err asyncfile_geteof(t_asyncfile *x, long *length);
ZEK_API t_zek_err asyncfile_seteof(t_asyncfile *x, long length);
ZEK_API t_asyncfile_params *asyncfile_params_new(void);
ZEK_API void asyncfile_params_default(t_asyncfile_params *p);
ZEK_API void asyncfile_params_free(t_asyncfile_params *p);
ZEK_API t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn);
ZEK_API void asyncfile_callback_free(t_asyncfile_callback fn);
/* Starts the worker (once); the quit task stops it after the requests
   queued before it. */
ZEK_API void asyncfile_init(void);
ZEK_API void asyncfile_terminate(void);

ZEK_EXTERN_C_END

#endif
