/* Watchpoints: one per watched patch cord, numbered 1..1000 and kept in
   ascending id order.  A passing message reaches wiretap_monitor on the
   sending thread, which copies it under the watchpoint's lock and asks
   for one main-thread notification of the rows (a queue element, so any
   number of messages make one redraw); nothing is notified from the
   sending thread.  The connection's monitor entry changes inside the
   timer region, which the scheduler holds while it sends.  Creation,
   removal, the ids and the list are main-thread state. */
#include <cstring>

#include "kernel/objects/upcalls.h"
#include "kernel/objects/class_pending.h"
#include "zek/zek_dialogs.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_atomformat.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_outlet.h"
#include "zek/zek_qelem.h"

namespace {

// Records what passes through watched cords and manages the watchpoints themselves. wiretap_new
// attaches a monitor entry to an outlet, after which each message flows into wiretap_monitor, is
// stored as the last message and in the history, and later causes a redraw. The accessors take the
// watchpoint's lock, so the window can read while messages arrive. wiretap_remove detaches the
// entry but does not free the object; it has to come before the free. The class set-up must run
// before any watchpoint is made, as it creates the shared list.
t_class *s_class;
// Entry i stands for id i + 1 and is true while that id is taken.
bool s_ids[WIRETAP_MAXID];
t_linklist *s_list;

t_symbol *S(const char *s) { return gensym(s); }

// Grants the requested id if it is in range and free, otherwise the lowest free one: with 1, 2 and
// 4 taken, a request for 4 yields 3. The result is 0 when every id is taken, and freeid ignores
// that value.
long newid(long requested) {
  if (requested >= 1 && requested <= WIRETAP_MAXID && !s_ids[requested - 1]) {
    s_ids[requested - 1] = true;
    return requested;
  }
  for (long i = 0; i < WIRETAP_MAXID; i++)
    if (!s_ids[i]) {
      s_ids[i] = true;
      return i + 1;
    }
  return 0;
}

void freeid(long id) {
  if (id >= 1 && id <= WIRETAP_MAXID) s_ids[id - 1] = false;
}

/* under the lock: the last-message array changes size only with its count */
bool resize_last(t_wiretap *x, long n) {
  // A message of the same length reuses the array. A length of 0 or a failed allocation leaves a
  // null array with count 0, and the function returns false so that nothing is copied.
  if (n != x->lastcount || !x->lastmessage) {
    if (x->lastmessage) sysmem_freeptr(x->lastmessage);
    x->lastmessage = n > 0 ? (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom)) : nullptr;
    x->lastcount = x->lastmessage ? (int32_t)n : 0;
  }
  return x->lastmessage != nullptr;
}

void notify_rows(t_wiretap *x) {
  // The attribute object is the notification's data; rows ask it for its name to decide whether to
  // redraw.
  if (t_object *attr = class_attr_get(s_class, S("lastmessage"))) object_notify(x, S("attr_modified"), attr);
}

// Reduces each message to plain atoms before storing it. A bang, int or float becomes a single
// atom, and a message starting with a number is kept without its selector, so list 5 6 stores two
// atoms. Anything else gets the selector in front: set 5 6 has n 2 and lead_n 1, and stores three.
void wiretap_monitor(t_wiretap *x, t_symbol *s, long ac, t_atom *av) {
  t_atom one;
  const t_atom *from = av;
  long n = ac;
  t_atom lead[1];
  bool withselector = false;
  if (s == S("bang")) {
    atom_setsym(&one, S("bang"));
    from = &one, n = 1;
  } else if (s == S("int")) {
    // An int without an argument counts as 0, and so does a float below.
    atom_setlong(&one, ac > 0 && av ? atom_getlong(av) : 0);
    from = &one, n = 1;
  } else if (s == S("float")) {
    atom_setfloat(&one, ac > 0 && av ? atom_getfloat(av) : 0);
    from = &one, n = 1;
  } else if (!(ac > 0 && av && (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT))) {
    atom_setsym(lead, s ? s : S(""));
    withselector = true;
  }
  {
    std::lock_guard<std::mutex> lock(*x->lock);
    long lead_n = withselector ? 1 : 0;
    if (resize_last(x, n + lead_n)) {
      if (withselector) x->lastmessage[0] = lead[0];
      if (n > 0 && from) std::memcpy(x->lastmessage + lead_n, from, sizeof(t_atom) * (size_t)n);
    }
    x->messagecount++;
    // If the allocation failed, lastcount is 0 and lastmessage null, so nothing is appended, yet
    // the message has still been counted.
    if (x->historyon) history_append(x->history, x->lastcount, x->lastmessage);
  }
  qelem_set((t_qelem *)x->redraw);
}

// This must run without the lock: a listener may read lastmessage in reply, attr_getlastmessage
// locks again, and std::mutex is not recursive.
void redraw_fn(t_wiretap *x) { notify_rows(x); }

t_zek_err attr_getlastmessage(t_wiretap *x, t_object *, long *ac, t_atom **av) {
  std::lock_guard<std::mutex> lock(*x->lock);
  long n = x->lastcount;
  if (n <= 0) {
    *ac = 0;
    return 0;
  }
  // The caller's array is used if it is large enough; otherwise a new one is allocated and handed
  // over.
  if (!*av || *ac < n) {
    *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (!*av) return -1;
  }
  std::memcpy(*av, x->lastmessage, sizeof(t_atom) * (size_t)n);
  *ac = n;
  return 0;
}

/* set by nobody but the watchpoint itself: the value is ignored */
t_zek_err attr_setlastmessage(t_wiretap *, t_object *, long, t_atom *) { return 0; }

t_zek_err attr_setflags(t_wiretap *x, t_object *, long ac, t_atom *av) {
  // Going through wiretap_setflags keeps the outlet's monitor entry in step with the stored field.
  if (ac > 0 && av) wiretap_setflags(x, atom_getlong(av));
  return 0;
}

void wiretap_free(t_wiretap *x) {
  freeid(x->id);
  if (s_list) {
    long i = linklist_objptr2index(s_list, x);
    if (i >= 0) linklist_chuckindex(s_list, i);
  }
  // The queue element goes before the data and the lock. The monitor entry is not removed here, so
  // wiretap_remove must have run earlier, or a sender could still reach the deleted lock.
  if (x->redraw) qelem_free((t_qelem *)x->redraw);
  if (x->lastmessage) sysmem_freeptr(x->lastmessage);
  if (x->history) object_free(x->history);
  delete x->lock;
  object_unregister(x);
}

// Messages sent straight to the watchpoint take the same path as monitored ones, so they too are
// counted and recorded.
void m_bang(t_wiretap *x) { wiretap_monitor(x, S("bang"), 0, nullptr); }
void m_int(t_wiretap *x, long n) {
  t_atom a;
  atom_setlong(&a, n);
  wiretap_monitor(x, S("int"), 1, &a);
}
void m_float(t_wiretap *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  wiretap_monitor(x, S("float"), 1, &a);
}
void m_list(t_wiretap *x, t_symbol *s, long ac, t_atom *av) { wiretap_monitor(x, s, ac, av); }
void m_remove(t_wiretap *x) { wiretap_remove((t_object *)x); }

}  // namespace

t_linklist *wiretap_list(void) { return s_list; }

long wiretap_setflags(t_wiretap *x, long flags) {
  if (!x) return -1;
  // A watchpoint without an outlet or target has no monitor entry to update; only its field
  // changes.
  if (x->outlet && x->target) {
    critical_enter(nullptr);
    outlet_addmonitor(x->outlet, (t_object *)x, x->target, S("monitor"), flags);
    critical_exit(nullptr);
  }
  // This must hold the same value the outlet was given, because wiretap_remove passes it back when
  // removing the entry.
  x->flags = (int32_t)flags;
  if (x->cord) jpatchline_notifychanged((t_jpatchline *)x->cord);
  return 0;
}

long wiretap_valuetext(t_wiretap *x, char *text, long size) {
  if (!text || size <= 0) return -1;
  text[0] = 0;
  std::lock_guard<std::mutex> lock(*x->lock);
  if (x->lastcount <= 0) return 0;
  // The formatter takes the size by pointer, so it gets a copy.
  long sz = size;
  return atom_gettext(x->lastcount, x->lastmessage, &sz, &text, 0);
}

long wiretap_messagecount(t_wiretap *x) {
  std::lock_guard<std::mutex> lock(*x->lock);
  return x->messagecount;
}

void wiretap_resetcount(t_wiretap *x) {
  std::lock_guard<std::mutex> lock(*x->lock);
  x->messagecount = 0;
}

void wiretap_recenttext(t_wiretap *x, char *text, long size) {
  std::lock_guard<std::mutex> lock(*x->lock);
  // A request for 0 atoms selects the default number in history_textrecent.
  history_textrecent(x->history, 0, size, text);
}

long wiretap_historycount(t_wiretap *x) {
  std::lock_guard<std::mutex> lock(*x->lock);
  return history_getcount(x->history);
}

void wiretap_clearhistory(t_wiretap *x) {
  std::lock_guard<std::mutex> lock(*x->lock);
  history_clear(x->history);
}

void wiretap_openhistory(t_wiretap *x) {
  char *text = nullptr;
  long size = 0;
  {
    // The lock covers only the making of the text; the editor opens after it is released, so a
    // sending thread is not held up by window work.
    std::lock_guard<std::mutex> lock(*x->lock);
    history_totext(x->history, 1, &size, &text);
  }
  // An empty history opens no editor.
  if (text && *text) {
    char title[512];
    snprintf(title, sizeof title, "Wiretap History (%s)", x->senderclass ? x->senderclass->s_name : "");
    if (t_object *ed = zek::up::jed_new(nullptr, 0)) {
      object_method(ed, gensym("settext"), text, gensym("utf-8"));
      object_attr_setsym(ed, gensym("title"), gensym(title));
    }
  }
  // Starting with a null pointer and size 0 makes history_totext allocate even when the history is
  // empty, so the text is freed on either path.
  if (text) sysmem_freeptr(text);
}

extern "C" t_object *wiretap_new(t_outlet *o, t_object *src, t_object *dst, t_inlet *in, t_jpatcher *p,
                                 t_jpatchline *l, long id, long flags) {
  wiretap_initclass();
  auto *x = (t_wiretap *)object_alloc(s_class);
  if (!x) return nullptr;
  x->lock = new std::mutex;
  x->id = (int32_t)newid(id);
  x->outlet = o;
  x->patcher = (t_object *)p;
  x->source = src;
  x->destination = dst;
  x->target = (t_object *)in;
  x->cord = (t_object *)l;
  x->senderclass = src ? object_classname(src) : S("");
  x->lastcount = 0;
  x->lastmessage = nullptr;
  x->messagecount = 0;
  x->historyon = 1;
  x->history = history_new(HISTORY_CAPACITY);
  x->redraw = qelem_new(x, (method)redraw_fn);
  // A message can arrive as soon as the region is left, so the lock, history and queue element
  // that wiretap_monitor uses must be in place before this.
  if (o && x->target) {
    critical_enter(nullptr);
    outlet_addmonitor(o, (t_object *)x, x->target, S("monitor"), flags);
    critical_exit(nullptr);
  }
  object_register(S("nobox"), symbol_unique(), x);
  long before = -1;
  // Finds the first larger id to insert in front of: with 1, 2 and 5 listed, a new 3 goes in at
  // index 2. If there is none, it is appended.
  for (long i = 0, n = linklist_getsize(s_list); i < n; i++)
    if (((t_wiretap *)linklist_getindex(s_list, i))->id > x->id) {
      before = i;
      break;
    }
  if (before >= 0) linklist_insertindex(s_list, x, before);
  else linklist_append(s_list, x);
  x->flags = (int32_t)flags;
  // The row comes last, when the watchpoint is registered, listed and has its flags. Without a
  // viewer this does nothing.
  tapviewer_addwiretap(x, nullptr);
  return (t_object *)x;
}

extern "C" void wiretap_remove(t_object *w) {
  auto *x = (t_wiretap *)w;
  if (!x || !x->outlet || !x->target) return;
  /* the scheduler sends inside the timer region: once out of it here, no
     send is in the watchpoint or will reach it, so the cord may free it */
  critical_enter(nullptr);
  outlet_removemonitor(x->outlet, x->target, S("monitor"), x->flags);
  critical_exit(nullptr);
}

extern "C" long wiretap_count(void) { return s_list ? linklist_getsize(s_list) : 0; }

extern "C" void wiretap_redraw(void) {
  for (long i = 0, n = wiretap_count(); i < n; i++) {
    auto *x = (t_wiretap *)linklist_getindex(s_list, i);
    // The notice goes to the cord, whose look depends on its watchpoint; the window's table is
    // redrawn once at the end.
    if (x && x->cord) jpatchline_notifychanged((t_jpatchline *)x->cord);
  }
  tapcontroller_redraw();
}

extern "C" void wiretap_initclass(void) {
  // wiretap_new and tapcontroller_show both call this each time, so later calls must not reset the
  // ids or replace the list.
  if (s_class) return;
  t_class *c = class_new("wiretap", nullptr, (method)wiretap_free, sizeof(t_wiretap), nullptr, 0);
  class_addmethod(c, (method)wiretap_monitor, "monitor", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_remove, "remove", 0);
  class_addmethod(c, (method)m_bang, "bang", 0);
  class_addmethod(c, (method)m_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)m_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)m_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_list, "anything", ATOM_VARIABLE, 0);
  class_addattr(c, attribute_new("lastmessage", S("atom"), 0x200, (method)attr_getlastmessage,
                                 (method)attr_setlastmessage));
  class_addattr(c, attr_offset_new("id", S("long"), 0x200, nullptr, nullptr, offsetof(t_wiretap, id)));
  class_addattr(c, attr_offset_new("flags", S("long"), 0x200, nullptr, (method)attr_setflags,
                                   offsetof(t_wiretap, flags)));
  class_register(S("nobox"), c);
  s_class = c;
  std::memset(s_ids, 0, sizeof s_ids);
  s_list = linklist_new();
  linklist_readonly(s_list, 1);
  history_initclass();
  /* the watchpoints window's box, made when the window first opens */
  zek::class_pending_add(S("box"), S("tapviewer"), tapviewer_initclass);
  zek::class_pending_add(S("nobox"), S("tapdisplay"), tapviewer_initclass);
  tapcontroller_initclass();
  t_symbol *show = S("tapcontroller_show");
  // The function's address is stored on the symbol of the same name, so that it can be found by
  // name without linking to it.
  show->s_thing = (t_object *)(void *)tapcontroller_show;
}
