/* Private: requests from outside the program to open, print or quit.
   Signals (SIGTERM, SIGINT, SIGHUP) are quit requests, read from a
   self-pipe on the main thread; the documents to open are a list of
   paths (the command line's); the answer goes into a small reply
   record. */
#ifndef ZEK_APP_OUTSIDE_REQUESTS_H
#define ZEK_APP_OUTSIDE_REQUESTS_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN

enum { AE_USER_CANCELED = -128, AE_REPLY_TEXT = 256 };

/* What a request answers besides its result. */
typedef struct _ae_reply {
  char ar_haserror;                /* an error string and number were put */
  int16_t ar_errn;
  char ar_errs[AE_REPLY_TEXT];
  char ar_hastext;                 /* a direct result text was put */
  char ar_text[AE_REPLY_TEXT];
} t_ae_reply;

/* Installs the signal handlers and the self-pipe, once; 1 when that
   fails, else 0.  With the toolkit's event loop running, the pipe is read
   by it; otherwise by ae_poll. */
ZEK_API long ae_init(void);
/* Main thread: runs the quit request for each signal received. */
ZEK_API void ae_poll(void);
/* The pipe's reading end, or -1 before ae_init. */
ZEK_API int ae_signalfd(void);

ZEK_API long ae_openapplication(void);
/* 0; -1 when a document could not be opened (the reply says which and
   later documents are not opened). */
ZEK_API long ae_opendocuments(long count, const char *const *paths, t_ae_reply *reply);
/* The same, counting in *opened the documents that gave something to run
   (a document taken whose patcher did not load counts for nothing). */
ZEK_API long ae_opendocuments_counted(long count, const char *const *paths, t_ae_reply *reply, long *opened);
ZEK_API long ae_printdocuments(long count, const char *const *paths, t_ae_reply *reply);
/* 0 when the program decided to quit, else AE_USER_CANCELED. */
ZEK_API long ae_quit(void);

/* Into the reply of the request being handled; 1 on success, 0 without
   a reply. */
ZEK_API long sysiac_returnerror(long code, const char *text);
ZEK_API long sysiac_returntext(const char *text);

ZEK_EXTERN_C_END

#endif
