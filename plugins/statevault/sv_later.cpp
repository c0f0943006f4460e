/* Stand-ins for statevault's client and storage windows
   (sv_windows.cpp) in the file readers' fuzz target, which builds the
   store without the view: the window messages answer as the store does
   (re-posted while loading) and change nothing. */
#include "plugins/statevault/statevault.h"

namespace {

void later(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  if (x->loading) defer_low(x, (method)later, s, (short)ac, av);
}

void *no_window(t_statevault *) { return nullptr; }
void no_op(t_statevault *) {}

}  // namespace

void sv_windows_refresh(t_statevault *) {}
void sv_windows_item(t_statevault *, t_pattritem *) {}
void sv_windows_delete_row(t_statevault *, t_pattritem *) {}
void sv_windows_setslot(t_statevault *, int32_t, int32_t, float) {}
void sv_windows_free(t_statevault *x) {
  x->clientwin = nullptr;
  x->storagewin = nullptr;
}

void sv_later_register(t_class *c) {
  for (const char *m : {"clientwindow", "storagewindow"}) class_addmethod(c, (method)later, m, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)no_op, "dblclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)no_op, "client_close", 0);
  class_addmethod(c, (method)no_op, "storage_close", 0);
  class_addmethod(c, (method)no_window, "clientwindow_get", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)no_window, "storagewindow_get", ATOM_UNTYPED, 0);
}
