/* Posting: formatted lines to the console sink.  User text is always an
   argument, never a format.  Any thread may post.
   Defined in libzekhost. */
#ifndef ZEK_POST_H
#define ZEK_POST_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

#define ZEK_POST_FMT(i, j) __attribute__((format(printf, i, j)))

/* Every posting function formats once into this many characters. */
#define ZEK_POST_BUFSIZE 2048

ZEK_API void post(const char *fmt, ...) ZEK_POST_FMT(1, 2);
ZEK_API void error(const char *fmt, ...) ZEK_POST_FMT(1, 2);
ZEK_API void warn(const char *fmt, ...) ZEK_POST_FMT(1, 2);
ZEK_API void bug(const char *fmt, ...) ZEK_POST_FMT(1, 2);
ZEK_API void object_post(t_object *obj, const char *fmt, ...) ZEK_POST_FMT(2, 3);
ZEK_API void object_error(t_object *obj, const char *fmt, ...) ZEK_POST_FMT(2, 3);
ZEK_API void object_warn(t_object *obj, const char *fmt, ...) ZEK_POST_FMT(2, 3);
ZEK_API void object_bug(t_object *obj, const char *fmt, ...) ZEK_POST_FMT(2, 3);
ZEK_API void object_error_obtrusive(t_object *obj, const char *fmt, ...) ZEK_POST_FMT(2, 3);
ZEK_API void cpost(const char *fmt, ...) ZEK_POST_FMT(1, 2);
ZEK_API void poststring(const char *s);
ZEK_API void postatom(const t_atom *a);
ZEK_API void postlong(long n);
ZEK_API void xsetpost(void);
ZEK_API void post_displayrecent(void *x);
ZEK_API long errorcount_get(void);
ZEK_API void errorcount_set(long n);
ZEK_API void post_init(void);
ZEK_API void post_shownew(void);
ZEK_API void post_mayshow(void);

/* The console sink: kind 0 line, 1 error, 2 warning, 3 internal error. */
ZEK_API void object_poststring(t_object *obj, long kind, long flags, const char *text);

/* When set, the sink also writes each line to standard output. */
ZEK_API extern volatile char g_zek_mirrortoconsole;
/* When set, the console window is shown at start ("zekatstartup"). */
ZEK_API extern volatile char g_zek_consoleatstartup;

ZEK_EXTERN_C_END

#endif
