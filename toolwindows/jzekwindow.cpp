/* The console's posting pipeline: every posted text, from any thread,
   goes into one ring of 10,000 entries (or, before the console exists,
   into the pre-post list of at most 10,000 lines) under one mutex, and the
   main thread drains it into rows at most every 200 ms.  The mutex also
   guards the console pointer, so a post never meets a console being
   freed.  The drain, the line being built and the rows are main-thread
   state. */
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/objects/class_pending.h"
#include "kernel/threads/main_thread.h"
#include "kernel/objects/method_cast.h"
#include "kernel/text/console_sink.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_preferences.h"

extern char g_zek_trace; /* the application's message tracing */

void (*jzekwindow_emptyhook)(void);

namespace {

constexpr double UPDATE_LIMIT_MS = 200;
constexpr const char *OVERFLOW_TEXT =
    "Too many lines (> %ld) were posted to the Zek Window at once; output truncated.";

t_class *s_class;
std::mutex s_mutex; /* the console pointer, its ring, indexes, count and overflow; the pre-post list */
jzekwindow *s_instance;
std::atomic<bool> s_live; /* a console exists: read without the mutex */
std::atomic<bool> s_sink;
bool s_display;

struct prepost {
  zek::LiveRef object;
  long kind, flags;
  prepost *next;
  char text[1];
};
prepost *s_prepost_head, *s_prepost_tail; /* guarded by s_mutex */
long s_prepost_count;
bool s_prepost_overflow;

t_symbol *S(const char *s) { return gensym(s); }

char *copy_text(const char *text) {
  size_t n = std::strlen(text);
  char *c = (char *)std::malloc(n + 1);
  if (c) std::memcpy(c, text, n + 1);
  return c;
}

/* under s_mutex */
void enqueue_locked(jzekwindow *x, const zek::LiveRef &obj, t_symbol *name, long kind, long flags,
                    const char *text) {
  if (x->overflow || x->count >= x->capacity) {
    x->overflow = 1;
    return;
  }
  char *copy = copy_text(text);
  if (!copy) return;
  postentry &e = x->ring[x->writeindex];
  e.object = obj;
  e.name = name;
  e.text = copy;
  e.kind = (int8_t)kind;
  e.flags = (int8_t)flags;
  x->writeindex = (x->writeindex + 1) % x->capacity;
  x->count++;
}

/* Outside the mutex: the queue element, the clock and the system queue
   take locks of their own, which a clock callback that posts may hold. */
void request_drain(jzekwindow *x) {
  if (g_zek_trace) {
    sysqelem_set(x->sysdrain);
    return;
  }
  double now = clock_gettime_ms();
  double next = x->nextdrain.load();
  if (now >= next) {
    qelem_set(x->drain);
    x->nextdrain.store(now + UPDATE_LIMIT_MS);
  } else if (!x->clockpending.load()) {
    x->clockpending.store(1);
    clock_fdelay(x->rateclock, next - now);
  }
}

void prepost_new_locked(t_object *obj, long kind, long flags, const char *text) {
  if (s_prepost_count >= JZEKWINDOW_CAPACITY) {
    s_prepost_overflow = true;
    return;
  }
  size_t n = std::strlen(text);
  prepost *p = (prepost *)std::malloc(sizeof(prepost) + n);
  if (!p) return;
  p->object.set(obj);
  p->kind = kind;
  p->flags = flags;
  p->next = nullptr;
  std::memcpy(p->text, text, n + 1);
  if (s_prepost_tail) s_prepost_tail->next = p;
  else s_prepost_head = p;
  s_prepost_tail = p;
  s_prepost_count++;
}

/* Takes the whole list out under the mutex. */
prepost *prepost_take(bool *overflowed) {
  std::lock_guard<std::mutex> lock(s_mutex);
  prepost *p = s_prepost_head;
  s_prepost_head = s_prepost_tail = nullptr;
  s_prepost_count = 0;
  *overflowed = s_prepost_overflow;
  s_prepost_overflow = false;
  return p;
}

void prepost_empty(jzekwindow *x) {
  bool overflowed = false;
  prepost *p = prepost_take(&overflowed);
  bool any = p != nullptr;
  while (p) {
    prepost *next = p->next;
    t_symbol *name = postrow_refname((t_object *)p->object.get());
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      enqueue_locked(x, p->object, name, p->kind, p->flags, p->text);
    }
    std::free(p);
    p = next;
  }
  if (overflowed) {
    std::lock_guard<std::mutex> lock(s_mutex);
    x->overflow = 1;
  }
  if (any) qelem_set(x->drain);
}

/* The sink: replaces the kernel's standard output once installed. */
void console_sink(t_object *obj, long kind, long flags, const char *text) {
  /* the name is taken on the posting thread, before the mutex */
  t_symbol *name = s_live.load() ? postrow_refname(obj) : nullptr;
  zek::LiveRef ref;
  ref.set(obj);
  jzekwindow *x;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    x = s_instance;
    if (x) enqueue_locked(x, ref, name ? name : postrow_refname(obj), kind, flags, text);
    else prepost_new_locked(obj, kind, flags, text);
  }
  if (x) request_drain(x);
  if (g_zek_mirrortoconsole) zek_console_writeline(obj, kind, text);
}

void finish_pending(jzekwindow *x) {
  x->pendingobject = zek::LiveRef();
  x->pendingkind = 0;
  x->pendingname = S("");
}

zekviewer *viewer_of(jzekwindow *x) { return x->viewer ? (zekviewer *)x->viewer : nullptr; }

/* A row is only made while a viewer exists: without one the line is lost.
   A line finished by a line start is a row of its own, carrying the
   poster recorded with its text; one finished by a line end alone
   continues the current row. */
void line_to_row(jzekwindow *x, bool atlineend) {
  zekviewer *v = viewer_of(x);
  if (atlineend && x->currentrow) {
    zekviewer_appendtorow(v, x->currentrow, x->linebuf);
  } else if (v) {
    postrow *row = zekviewer_addrow(v, (t_object *)x->pendingobject.get(), x->pendingname, x->linebuf, x->pendingkind);
    x->currentrow = atlineend ? row : nullptr;
  }
  x->linebuf[0] = 0;
}

void append_line(char *buf, const char *text) {
  size_t have = std::strlen(buf);
  if (have && have < JZEKWINDOW_LINEMAX) buf[have++] = ' ';
  size_t n = std::strlen(text);
  if (have + n > JZEKWINDOW_LINEMAX) n = JZEKWINDOW_LINEMAX - have;
  std::memcpy(buf + have, text, n);
  buf[have + n] = 0;
}

void tick_fn(jzekwindow *x) { jzekwindow_tick(x); }
void drain_fn(jzekwindow *x) { jzekwindow_qfn(x); }
void sysdrain_fn(jzekwindow *x, void *) { jzekwindow_qfn(x); }

void console_free(jzekwindow *x);

void console_notify(jzekwindow *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free") || !sender || sender != x->patcher) return;
  console_release_view(x);
  object_detach_byptr(x, x->patcher);
  if (x->viewer) object_detach_byptr(x, x->viewer);
  x->patcher = nullptr;
  x->viewer = nullptr;
  x->view = nullptr;
  x->currentrow = nullptr;
}

void *console_new() {
  /* the class waits for the first console (or look-up) */
  if (!s_class) class_getifloaded(S("nobox"), S("jzekwindow"));
  jzekwindow *x = (jzekwindow *)object_alloc(s_class);
  if (!x) return nullptr;
  x->capacity = JZEKWINDOW_CAPACITY;
  x->ring = (postentry *)std::calloc((size_t)x->capacity, sizeof(postentry));
  x->linebuf = (char *)std::calloc(JZEKWINDOW_LINEMAX + 1, 1);
  if (!x->ring || !x->linebuf) {
    object_free(x);
    return nullptr;
  }
  x->drain = qelem_new(x, as_method(drain_fn));
  x->sysdrain = sysqelem_new(x, as_method(sysdrain_fn), 0, 0);
  x->pendingname = S("");
  x->rateclock = clock_new(x, as_method(tick_fn));
  x->nextdrain.store(0);
  x->clockpending.store(0);
  double rect[4];
  jzekwindow_saverect(rect);
  jzekwindow_makepatcher(x, rect);
  t_dictionary *d = nullptr;
  if (preferences_readdictionary("zekwindow.zekpref", &d) == 0 && d) x->colwidths = d;
  return x;
}

}  // namespace


namespace {
void console_free(jzekwindow *x) {
  console_release_view(x);
  if (x->patcher) {
    object_detach_byptr(x, x->patcher);
    if (x->viewer) object_detach_byptr(x, x->viewer);
    t_object *p = x->patcher;
    x->patcher = nullptr;
    x->viewer = nullptr;
    object_free(p);
  }
  if (x->rateclock) clock_free(x->rateclock);
  if (x->drain) qelem_free(x->drain);
  if (x->sysdrain) object_free(x->sysdrain);
  if (x->ring) {
    for (long i = 0; i < x->count; i++) std::free(x->ring[(x->readindex + i) % x->capacity].text);
    std::free(x->ring);
  }
  std::free(x->linebuf);
  if (x->colwidths) object_free(x->colwidths);
}
}  // namespace

jzekwindow *jzekwindow_instance() { return s_instance; }
void jzekwindow_setsink(bool on) {
  s_sink.store(on);
  zek_console_setsink(on ? console_sink : nullptr);
}
bool jzekwindow_sinkinstalled() { return s_sink.load(); }
void jzekwindow_setdisplay(bool on) { s_display = on; }
bool jzekwindow_hasdisplay() { return s_display; }

long jzekwindow_prepostcount() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_prepost_count;
}

long jzekwindow_dequeue(jzekwindow *x, postentry *out) {
  bool report = false;
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (x->count == 0) return -1;
    *out = x->ring[x->readindex];
    x->ring[x->readindex].text = nullptr;
    x->readindex = (x->readindex + 1) % x->capacity;
    x->count--;
    if (x->count == 0 && x->overflow) {
      x->overflow = 0;
      report = true;
    }
  }
  /* the poster is looked up in the set of live objects: it may be gone */
  if (report) object_error_obtrusive((t_object *)out->object.get(), OVERFLOW_TEXT, (long)JZEKWINDOW_CAPACITY);
  return 0;
}

void jzekwindow_tick(jzekwindow *x) {
  x->nextdrain.store(clock_gettime_ms() + UPDATE_LIMIT_MS);
  qelem_set(x->drain);
}

void jzekwindow_qfn(jzekwindow *x) {
  long handled = 0;
  for (;;) {
    if (handled >= JZEKWINDOW_DRAINMAX) {
      zekviewer_flushrows(viewer_of(x), true);
      qelem_set(x->drain);
      return;
    }
    postentry e;
    if (jzekwindow_dequeue(x, &e) != 0) {
      if (jzekwindow_emptyhook) jzekwindow_emptyhook();
      /* a post between the empty dequeue and here must not wait for the
         next one: the mark is cleared only while the queue is seen empty */
      bool empty;
      {
        std::lock_guard<std::mutex> lock(s_mutex);
        empty = x->count == 0;
        if (empty) x->clockpending.store(0);
      }
      if (!empty) continue;
      zekviewer_flushrows(viewer_of(x), true);
      return;
    }
    handled++;
    t_object *obj = (t_object *)e.object.get();
    bool differs = e.object.obj != x->pendingobject.obj || e.object.serial != x->pendingobject.serial;
    if ((e.flags & 1) || ((e.flags & 8) && differs)) {
      if (x->linebuf[0]) line_to_row(x, false);
      x->currentrow = nullptr;
      finish_pending(x);
    }
    if (e.flags & 2) {
      append_line(x->linebuf, e.text ? e.text : "");
      x->pendingobject = e.object;
      x->pendingkind = e.kind;
      x->pendingname = e.name ? e.name : S("");
    }
    if ((e.flags & 4) && x->linebuf[0]) line_to_row(x, true);
    (void)obj;
    std::free(e.text);
  }
}

void jzekwindow_forgetrow(postrow *row) {
  if (s_instance && s_instance->currentrow == row) s_instance->currentrow = nullptr;
}

t_object *jzekwindow_patcher_of(jzekwindow *x) { return x ? x->patcher : nullptr; }


extern "C" void jzekwindow_show(void) {
  ZEK_ASSERT_MAIN_THREAD();
  if (!s_sink.load()) return; /* no display: standard output is the console */
  jzekwindow *x = s_instance;
  if (!x) {
    x = (jzekwindow *)console_new();
    if (!x) return;
    std::lock_guard<std::mutex> lock(s_mutex);
    s_instance = x;
    s_live.store(true);
  }
  if (!x->patcher) {
    double rect[4];
    jzekwindow_saverect(rect);
    jzekwindow_makepatcher(x, rect);
  }
  if (x->patcher) {
    t_object *first = jpatcher_get_firstview(x->patcher);
    if (x->viewer && x->colwidths && !first && !x->view)
      jdataview_restorecolumnwidths(((zekviewer *)x->viewer)->dv, x->colwidths);
    console_open_view(x);
    if (t_object *view = x->view) {
      if (!x->embedded) {
        jpatcher_patchernotify((t_jpatcher *)x->patcher, S("imbed"));
        x->embedded = 1;
      }
      object_attr_setobj(view, S("owner"), (t_object *)x);
      object_attr_setchar(view, S("listwindow"), 0);
    }
  }
  prepost_empty(x);
  g_zek_startupwind = 1;
}

extern "C" void jzekwindow_shutdown(void) {
  jzekwindow *x = s_instance;
  if (!x) return;
  if (x->viewer && x->view) {
    if (x->colwidths) object_free(x->colwidths);
    x->colwidths = nullptr;
    jdataview_savecolumnwidths(((zekviewer *)x->viewer)->dv, &x->colwidths);
  }
  if (x->colwidths) preferences_writedictionary(x->colwidths, "zekwindow.zekpref");
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_instance = nullptr;
    s_live.store(false);
  }
  object_free(x);
}

/* The last step before the process ends: what is queued reaches the
   console, and what no console will ever show reaches standard output. */
static void window_flush() {
  if (jzekwindow *x = s_instance) jzekwindow_qfn(x);
  bool overflowed = false;
  prepost *p = prepost_take(&overflowed);
  while (p) {
    prepost *next = p->next;
    zek_console_writeline((t_object *)p->object.get(), p->kind, p->text);
    std::free(p);
    p = next;
  }
  if (overflowed) {
    char line[160];
    std::snprintf(line, sizeof line, OVERFLOW_TEXT, (long)JZEKWINDOW_CAPACITY);
    zek_console_writeline(nullptr, 1, line);
  }
}

extern "C" void post_getpos(short *x, short *y) {
  if (x) *x = 0;
  if (y) *y = 0;
}

void console_invis(jzekwindow *x, t_object *view);

/* the console is its window's object for the bar's commands and answers
   them itself; Close hides it (the menu passes an item id) */
static void *console_getassoc(jzekwindow *x) { return x; }
static void console_close(jzekwindow *x, t_symbol *, long, t_atom *) { console_close_window(x); }

static void console_makeclass() {
  if (s_class) return;
  t_class *c = class_new("jzekwindow", nullptr, as_method(console_free), sizeof(jzekwindow), nullptr, 0);
  class_addmethod(c, as_method(console_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(console_invis), "patcherview_invis", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(console_getassoc), "getassoc", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(console_close), "close", ATOM_VARIABLE, 0);
  jzekwindow_console_commands(c);
  class_register(S("nobox"), c);
  s_class = c;
}

extern "C" void jzekwindow_initclass(void) {
  static bool done = false;
  if (done) return;
  done = true;
  postrow_initclass();
  /* the console's box, made when the console first opens */
  zek::class_pending_add(S("box"), S("zekviewer"), zekviewer_initclass);
  /* and the console's own class, with its commands, when it first opens */
  zek::class_pending_add(S("nobox"), S("jzekwindow"), console_makeclass);
  static const t_zek_console_window window = {jzekwindow_show, window_flush};
  zek_console_setwindow(&window);
  zek::dataview_setcomponentfactory(zek::console_makecomponent);
  const char *display = std::getenv("DISPLAY");
  s_display = display && *display;
  /* without a display no console is ever made: standard output stays it */
  if (s_display) jzekwindow_setsink(true);
}
