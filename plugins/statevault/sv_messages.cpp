/* statevault's recall, client and file messages: the method table entries
   and their re-posting while the store is loading, so that they run after
   the start step has claimed the clients. */
#include "plugins/statevault/statevault.h"

namespace {

// Thin wrappers give the store's functions the common symbol, count and atoms signature, and
// discard the arguments where the target takes just the store. An int, a float or a setvalueof
// list is packed into atoms and sent through the same recall wrapper, so it shares the parsing in
// statevault_recall_gimme with recall and fade. sv_messages_register binds the selectors and then
// passes the class on to the file messages. alias is bound straight to its store function, with no
// wrapper here.
SV_DEFERRED(d_recall, statevault_recall_gimme(x, s, ac, av))
SV_DEFERRED(d_recallmulti, statevault_recall_multi(x, s, ac, av))
SV_DEFERRED(d_anything, statevault_anything(x, s, ac, av))
SV_DEFERRED(d_dump, (void)s; (void)ac; (void)av; statevault_dump(x))
SV_DEFERRED(d_grab, (void)s; (void)ac; (void)av; statevault_grab(x))
SV_DEFERRED(d_locate, statevault_locate(x, s, ac, av))
SV_DEFERRED(d_getpriority, statevault_getpriority(x, s, ac, av))
SV_DEFERRED(d_interp, statevault_interp(x, s, ac, av))
SV_DEFERRED(d_getinterp, statevault_getinterp(x, s, ac, av))
SV_DEFERRED(d_active, statevault_active(x, s, ac, av))
SV_DEFERRED(d_getactive, statevault_getactive(x, s, ac, av))
SV_DEFERRED(d_getalias, statevault_getalias(x, s, ac, av))
SV_DEFERRED(d_resolvealias, statevault_resolvealias(x, s, ac, av))
SV_DEFERRED(d_getsubscriptionlist, (void)s; (void)ac; (void)av; statevault_getsubscriptionlist(x))

void m_int(t_statevault *x, t_atom_long n) {
  // A one-atom list recalls a whole slot: 5 recalls slot 5, and -1 ends in statevault_recall_gimme
  // without effect.
  t_atom a;
  atom_setlong(&a, n);
  d_recall(x, gensym("int"), 1, &a);
}

void m_float(t_statevault *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  // A fraction blends neighbouring slots: 2.25 mixes slots 2 and 3 at 0.25, while 2.0 recalls slot
  // 2 alone.
  d_recall(x, gensym("float"), 1, &a);
}

t_zek_err m_setvalueof(t_statevault *x, long ac, t_atom *av) {
  // An empty or null list is dropped and still reports success.
  if (ac > 0 && av) d_recall(x, gensym("setvalueof"), ac, av);
  return 0;
}

}  // namespace

void sv_messages_register(t_class *c) {
  class_addmethod(c, (method)d_recall, "recall", ATOM_VARIABLE, 0);
  // fade runs the same code as recall, because statevault_recall_gimme ignores the selector it is
  // given.
  class_addmethod(c, (method)d_recall, "fade", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)m_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)m_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)d_recallmulti, "recallmulti", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_anything, "anything", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_dump, "dump", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_grab, "grab", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_locate, "locate", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_getpriority, "getpriority", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_interp, "interp", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_getinterp, "getinterp", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_active, "active", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_getactive, "getactive", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)statevault_alias, "alias", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_getalias, "getalias", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_resolvealias, "resolvealias", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)d_getsubscriptionlist, "getsubscriptionlist", ATOM_VARIABLE, 0);
  sv_files_register(c);
}
