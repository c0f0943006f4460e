/* statevault's messages whose work is not built yet: recall and blends,
   files, the client and storage windows, and the per-client queries.  They
   answer as the store will (re-posted while loading) and change nothing,
   so patchers that send them load and run meanwhile. */
#include "plugins/statevault/statevault.h"

namespace {

void later(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  if (x->loading) defer_low(x, (method)later, s, (short)ac, av);
}

void *no_window(t_statevault *) { return nullptr; }
void no_op(t_statevault *) {}
void no_int(t_statevault *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  later(x, gensym("int"), 1, &a);
}
void no_float(t_statevault *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  later(x, gensym("float"), 1, &a);
}
t_zek_err no_setvalueof(t_statevault *, long, t_atom *) { return 0; }
void no_file_change(t_statevault *, char *, short) {}

}  // namespace

void sv_windows_refresh(t_statevault *) {}
void sv_windows_item(t_statevault *, t_pattritem *) {}
void sv_windows_delete_row(t_statevault *, t_pattritem *) {}
void sv_windows_free(t_statevault *x) {
  x->clientwin = nullptr;
  x->storagewin = nullptr;
}

void sv_later_register(t_class *c) {
  for (const char *m : {"recall", "fade", "recallmulti", "grab", "dump", "locate", "getpriority", "interp",
                        "getinterp", "active", "getactive", "alias", "getalias", "resolvealias",
                        "getsubscriptionlist", "write", "writeagain", "writexml", "writejson", "read", "readagain",
                        "clientwindow", "storagewindow"})
    class_addmethod(c, (method)later, m, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)no_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)no_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)no_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)no_op, "dblclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)no_op, "client_close", 0);
  class_addmethod(c, (method)no_op, "storage_close", 0);
  class_addmethod(c, (method)no_op, "freebang", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)no_window, "clientwindow_get", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)no_window, "storagewindow_get", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)no_file_change, "filechanged", ATOM_UNTYPED, 0);
}
