/* Compiled, not run: a box method registered through the typed adders
   must have its message's prototype.  Built as it is, it compiles;
   with WRONG_POINT (the point as two doubles, as the untyped send once
   passed it) or WRONG_RESULT (a key method without its answer) it must
   not. */
#include "patcher/records/jbox_calls.h"

struct t_sigbox {
  t_jbox box;
};

#ifdef WRONG_POINT
void sig_mousedown(t_sigbox *, t_object *, double, double, long) {}
#else
void sig_mousedown(t_sigbox *, t_object *, t_pt, long) {}
#endif
#ifdef WRONG_RESULT
void sig_key(t_sigbox *, t_object *, long, long, long) {}
#else
long sig_key(t_sigbox *, t_object *, long, long, long) { return 0; }
#endif

void sig_setup(t_class *c) {
  jbox_addmethod(c, jbox_msg::mousedown, sig_mousedown);
  static const t_method_row rows[] = {jbox_method(jbox_msg::key, sig_key)};
  class_addmethods(c, rows);
}
