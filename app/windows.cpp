/* The application's view of the document windows: walking them, the
   Window-menu items, marking every patcher clean, and the quit procedure
   that closes every window before the application is told to quit.  The
   window class "jwind" is reached by name; without it there are no
   windows.  Main thread. */
#include <cstring>

#include "app/shell.h"
#include "app/shell_text.h"
#include "app/zek_object.h"
#include "kernel/objects/class_pending.h"
#include "kernel/objects/inside_message.h"

/* read by the message debugger and the quit event: the application will quit */
char g_app_quitting;

namespace {

struct t_windowitem {
  t_object ob;
  t_object *window;
  long data;
};

t_class *s_windowitem_class;
char s_quit_running;

/* a window layer is a class already registered, never one to load; one
   still waiting to be built has no window to visit or close */
t_class *jwind_class() {
  t_symbol *nobox = gensym("nobox"), *jwind = gensym("jwind");
  return zek::class_pending_waiting(nobox, jwind) ? nullptr : class_getifloaded(nobox, jwind);
}

/* A class method of "jwind", or null. */
method jwind_classmethod(const char *name) {
  t_class *c = jwind_class();
  if (!c) return nullptr;
  t_messlist *m = class_mess(c, gensym(name));
  return m ? m->m_fun : nullptr;
}

void clean_one(t_object *window, void *) { wind_clean(window); }

void set_quitting(long v) {
  if (t_zek *z = zek_object()) object_attr_setlong(z, gensym("quitting"), v);
}

}  // namespace

namespace {

struct Traversal {
  method fn;
  void *arg;
};

/* every window once: the class walk stops at the first non-zero answer,
   and the callers' functions answer nothing */
long traverse_one(t_object *owner, void *t, t_object *window) {
  auto *x = (Traversal *)t;
  ((void (*)(t_object *, void *, t_object *))(void (*)(void))x->fn)(owner, x->arg, window);
  return 0;
}

}  // namespace

extern "C" void windowlist_traverse(method fn, void *arg) {
  if (!fn) return;
  Traversal t = {fn, arg};
  if (method iterate = jwind_classmethod("iterate"))
    ((void (*)(void *, method, void *))iterate)(nullptr, (method)(void (*)(void))traverse_one, &t);
}

extern "C" void windowlist_hidesubwindows(void) {}

extern "C" t_object *windowitem_new(t_object *window, long data) {
  if (!s_windowitem_class) {
    t_class *c = class_new("windowitem", nullptr, nullptr, sizeof(t_windowitem), nullptr, 0);
    if (!c) return nullptr;
    class_register(gensym("nobox"), c);
    s_windowitem_class = c;
  }
  t_windowitem *x = (t_windowitem *)object_alloc(s_windowitem_class);
  if (!x) return nullptr;
  x->window = window;
  x->data = data;
  return (t_object *)x;
}

extern "C" void windowitem_setdata(t_object *item, long data) {
  if (item) ((t_windowitem *)item)->data = data;
}

extern "C" long windowitem_matchdata(t_object *item, long data) {
  return item && ((t_windowitem *)item)->data == data;
}

extern "C" long windowitem_makemenutitle(t_object *item, char *buffer, long size) {
  t_object *w = item ? ((t_windowitem *)item)->window : nullptr;
  t_symbol *title = w ? object_attr_getsym(w, gensym("title")) : nullptr;
  const char *text = title && title->s_name[0] ? title->s_name : "<untitled>";
  return zek_copy_utf8(buffer, text, size);
}

extern "C" long windowitem_comparetitles(t_object *a, t_object *b) {
  enum { TITLE_BYTES = 1024 };
  char ta[TITLE_BYTES], tb[TITLE_BYTES];
  windowitem_makemenutitle(a, ta, sizeof ta);
  windowitem_makemenutitle(b, tb, sizeof tb);
  int r = strcmp(ta, tb);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

extern "C" void wind_clean(t_object *window) {
  if (!window) return;
  if (t_object *p = object_attr_getobj(window, gensym("patcher"))) object_attr_setlong(p, gensym("dirty"), 0);
}

extern "C" void wind_allclean(void) { windowlist_traverse((method)clean_one, nullptr); }

/* The running mark is cleared on every way out, so a refused close or a
   quit refused while debugging leaves later quits working.  Closing the
   windows frees their patchers: a quit asked for from inside a message
   (a loadbang, a metro's tick, a message box's "; zek quit") runs from
   the main-thread queue once every send has returned, never under the
   object still running.  The debugger's trace loop holds a send on the
   stack by design: there the refusal below answers at once. */
extern "C" void wind_quit(void) {
  if (!systhread_ismainthread() || (zek::inside_message() && !msg_debug_intraceloop())) {
    defer_low(nullptr, (method)wind_quit, nullptr, 0, nullptr);
    return;
  }
  if (s_quit_running) return;
  s_quit_running = 1;
  if (msg_debug_intraceloop()) {
    advise_explain("Quitting is not possible now", "Before you can quit, you need to finish debugging", "OK",
                   nullptr, nullptr);
    s_quit_running = 0;
    return;
  }
  set_quitting(1);
  if (method closeall = jwind_classmethod("closeall")) {
    if (((long (*)(void *))closeall)(nullptr)) {
      set_quitting(0);
      s_quit_running = 0;
      return;
    }
  }
  g_app_quitting = 1;
  if (t_object *app = gensym("zekapplication")->s_thing) {
    t_atom a;
    atom_setlong(&a, 1);
    typedmess(app, gensym("quit"), 1, &a);
  }
  s_quit_running = 0;
}

extern "C" void zek_quitlow(void) { defer_low(nullptr, (method)wind_quit, nullptr, 0, nullptr); }
