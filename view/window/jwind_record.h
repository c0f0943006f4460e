/* The "jwind" record, shared by the class and its native window.  The
   window exists from the end of creation until the record is freed.
   Main thread, except the repaint request (see JwindRepaint). */
#ifndef ZEK_VIEW_JWIND_RECORD_H
#define ZEK_VIEW_JWIND_RECORD_H

#include <atomic>

#include "zek/zek.h"

namespace zek::view {
class ZekTopLevelWindow;
}

enum { JWIND_FLAGQUEUE = 20 };

struct t_jwind;

/* The repaint request lives apart from the record: another thread may
   still set it while the record is freed, so the record marks it dead and
   it goes only after a main-thread pass. */
struct JwindRepaint {
  std::atomic<t_jwind *> wind; /* null once dead */
  t_qelem *qelem;
};

struct t_jwind {
  t_object ob;
  void *obex;
  zek::view::ZekTopLevelWindow *window;
  t_object *assoc;
  int32_t refcount;
  t_symbol *flags[JWIND_FLAGQUEUE];
  t_atom pendingrect[4];
  int32_t flagcount;
  JwindRepaint *repaint;
  char rectpending;
  char hasmenu;
  char active;
  char closing; /* set while its close runs: a close from inside it (a closebang quitting) is not run twice */
  int32_t contentlimits[4]; /* min w, min h, max w, max h; all 0: none */
};

namespace zek::view {
/* the "jwind" class, or null before jwind_initclass */
t_class *jwind_class();
/* the record of a live window object, or null */
t_jwind *jwind_cast(t_object *o);
/* a method the owner defines itself */
bool jwind_owner_has(t_jwind *x, const char *name);
}  // namespace zek::view

#endif
