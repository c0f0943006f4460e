/* Posting: each call formats once into its own 2048-character buffer and
   hands the text to the console sink; the text is never used as a format
   again.  Any thread may post. */
#include "zek/zek_object.h"
#include "zek/zek_post.h"
#include "zek/zek_strings.h"
#include "zek/zek_symbol.h"
#include "zek/zek_sysmem.h"
#include "zek/zek_atomutils.h"
#include "zek/zek_through.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek.h"
#include "kernel/text/utf8_cut.h"
#include "kernel/text/console_sink.h"
#include "kernel/objects/upcalls.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

/* Later subsystems, called only when they are linked in. */

volatile char g_zek_consoleatstartup;

namespace {
constexpr int POST_FLAGS = 7;
// Relaxed ordering is enough: the count stands alone and no other data is published through it.
std::atomic<int32_t> g_errorcount;

/* A cut at the end of the buffer must not leave half a UTF-8 character. */
void trim_partial_utf8(char *buf, size_t len) { buf[zek::utf8_whole_length(buf, len)] = 0; }

// The buffer must hold ZEK_POST_BUFSIZE + 1 bytes. r is the length the whole text would have had,
// so only a value above ZEK_POST_BUFSIZE means a cut; text of exactly that length fits. If the cut
// falls after the first byte of a two-byte character, that byte goes too and the line is one byte
// shorter.
void format_line(char *buf, const char *fmt, va_list ap) {
  int r = vsnprintf_zero(buf, ZEK_POST_BUFSIZE + 1, fmt, ap);
  if (r > ZEK_POST_BUFSIZE) trim_partial_utf8(buf, ZEK_POST_BUFSIZE);
}

void vpost_kind(t_object *obj, long kind, const char *fmt, va_list ap) {
  char buf[ZEK_POST_BUFSIZE + 1];
  format_line(buf, fmt, ap);
  object_poststring(obj, kind, POST_FLAGS, buf);
}

// One formatted text serves both the console and error_dispatch, since ap can be consumed only
// once. Only this path raises the error count; warnings and bugs go through vpost_kind and leave
// it alone.
void verror(t_object *obj, const char *fmt, va_list ap) {
  char buf[ZEK_POST_BUFSIZE + 1];
  format_line(buf, fmt, ap);
  object_poststring(obj, 1, POST_FLAGS, buf);
  zek::up::error_dispatch(obj, buf);
  g_errorcount.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// A macro because va_start must run in the variadic function itself. It relies on the caller's
// last named parameter being called fmt, and supplies the ap that the call expression uses.
#define POST_BODY(call) \
  va_list ap;           \
  va_start(ap, fmt);    \
  call;                 \
  va_end(ap)

// The kind passed on is 0 for a post, 1 for an error (set in verror), 2 for a warning and 3 for a
// bug; the variants without an object pass null.
extern "C" void post(const char *fmt, ...) { POST_BODY(vpost_kind(nullptr, 0, fmt, ap)); }
extern "C" void error(const char *fmt, ...) { POST_BODY(verror(nullptr, fmt, ap)); }
extern "C" void warn(const char *fmt, ...) { POST_BODY(vpost_kind(nullptr, 2, fmt, ap)); }
extern "C" void bug(const char *fmt, ...) { POST_BODY(vpost_kind(nullptr, 3, fmt, ap)); }
extern "C" void object_post(t_object *obj, const char *fmt, ...) { POST_BODY(vpost_kind(obj, 0, fmt, ap)); }
extern "C" void object_error(t_object *obj, const char *fmt, ...) { POST_BODY(verror(obj, fmt, ap)); }
extern "C" void object_warn(t_object *obj, const char *fmt, ...) { POST_BODY(vpost_kind(obj, 2, fmt, ap)); }
extern "C" void object_bug(t_object *obj, const char *fmt, ...) { POST_BODY(vpost_kind(obj, 3, fmt, ap)); }

// When a patcher is found the text goes to it alone, and this function neither posts nor counts
// the error. Without one, or with a null obj, it behaves like object_error.
extern "C" void object_error_obtrusive(t_object *obj, const char *fmt, ...) {
  void *patcher = nullptr;
  if (obj) {
    t_object *box = nullptr;
    // A nonzero result or a null box means no box was found under "#B", so the object itself is
    // tried as the box.
    if (object_obex_lookup(obj, gensym("#B"), &box) || !box) box = obj;
    patcher = zek::up::jbox_get_patcher(box);
  }
  va_list ap;
  va_start(ap, fmt);
  if (patcher) {
    char buf[ZEK_POST_BUFSIZE + 1];
    format_line(buf, fmt, ap);
    zek::up::jpatcher_error_obtrusive((t_jpatcher *)patcher, obj, buf);
  } else {
    verror(obj, fmt, ap);
  }
  va_end(ap);
}

extern "C" void cpost(const char *fmt, ...) {
  char buf[ZEK_POST_BUFSIZE + 1];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  // Goes straight to standard output, past the console sink, and adds no newline. The length is
  // measured again because format_line may have trimmed the text.
  ssize_t r = write(1, buf, strlen(buf));
  (void)r;
}

// Passing s as an argument keeps its percent signs literal: "50%d" is posted as it stands.
extern "C" void poststring(const char *s) { post("%s", s ? s : ""); }

extern "C" void postatom(const t_atom *a) {
  if (!a) return;
  char buf[ZEK_POST_BUFSIZE + 1];
  // appendatom_n adds to the text already in the buffer, so it must start as an empty string.
  buf[0] = 0;
  /* bounded: a symbol's name can be far longer than a posted line */
  appendatom_n(a, buf, sizeof buf);
  if (buf[0]) post("%s", buf);
}

extern "C" void postlong(long n) { post("%ld", n); }
extern "C" void xsetpost(void) { post("\n"); }
extern "C" void post_displayrecent(void *x) {
  (void)x;
  bug("post_displayrecent: needs to be updated");
}

extern "C" long errorcount_get(void) { return g_errorcount.load(std::memory_order_relaxed); }
extern "C" void errorcount_set(long n) { g_errorcount.store((int32_t)n, std::memory_order_relaxed); }

extern "C" void post_init(void) {}
extern "C" void post_shownew(void) { zek_console_show(); }
extern "C" void post_mayshow(void) {
  if (g_zek_consoleatstartup) post_shownew();
}
