/* Posting: each call formats once into its own 2048-character buffer and
   hands the text to the console sink. */
#include "zek/zek.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Counts characters without the terminator, hence the + 1 where buffers are declared.
constexpr int POST_BUFSIZE = 2048;
// Raised by error and object_error; warnings and bugs leave it alone.
long g_errorcount;

// kind is 0 for a post, 1 for an error, 2 for a warning and 3 for a bug. A 3000-character message
// is cut to its first 2048.
void vpost_kind(t_object *obj, long kind, const char *fmt, va_list ap) {
  char buf[POST_BUFSIZE + 1];
  vsnprintf(buf, sizeof buf, fmt, ap);
  object_poststring(obj, kind, 7, buf);
}
}  // namespace

// Relies on the enclosing function naming its last fixed parameter fmt.
#define POST_BODY(obj, kind)        \
  va_list ap;                       \
  va_start(ap, fmt);                \
  vpost_kind(obj, kind, fmt, ap);   \
  va_end(ap)

extern "C" void post(const char *fmt, ...) { POST_BODY(nullptr, 0); }
extern "C" void error(const char *fmt, ...) { POST_BODY(nullptr, 1); g_errorcount++; }
extern "C" void warn(const char *fmt, ...) { POST_BODY(nullptr, 2); }
extern "C" void bug(const char *fmt, ...) { POST_BODY(nullptr, 3); }
extern "C" void object_post(t_object *obj, const char *fmt, ...) { POST_BODY(obj, 0); }
extern "C" void object_error(t_object *obj, const char *fmt, ...) { POST_BODY(obj, 1); g_errorcount++; }
extern "C" void object_warn(t_object *obj, const char *fmt, ...) { POST_BODY(obj, 2); }
extern "C" void object_bug(t_object *obj, const char *fmt, ...) { POST_BODY(obj, 3); }

// Writes straight to standard output, past the console sink, and adds no newline.
extern "C" void cpost(const char *fmt, ...) {
  char buf[POST_BUFSIZE + 1];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // strlen is used because vsnprintf returns the uncut length, which can exceed the buffer.
  ssize_t r = write(1, buf, strlen(buf));
  (void)r;
}

// The "%s" keeps percent signs in s from being taken as conversions.
extern "C" void poststring(const char *s) { post("%s", s); }
extern "C" long errorcount_get(void) { return g_errorcount; }
extern "C" void errorcount_set(long n) { g_errorcount = n; }
