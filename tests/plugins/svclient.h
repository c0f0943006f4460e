/* A client box class bound through the binding record ("svclient"): a
   value of up to eight atoms; "set" changes it and reports "modified".
   Shared by the statevault tests and benchmark (no test framework). */
#ifndef ZEK_TESTS_PLUGINS_SVCLIENT_H
#define ZEK_TESTS_PLUGINS_SVCLIENT_H

#include "plugins/binding/pattr_common.h"
#include "zek/zek.h"

namespace svtest {

struct Client {
  t_jbox box;
  long count;
  t_atom value[8];
};

inline t_zek_err client_getvalueof(Client *x, long *ac, t_atom **av) {
  char alloc = 0;
  if (atom_alloc_array(x->count ? x->count : 1, ac, av, &alloc)) return -1;
  for (long i = 0; i < x->count; i++) (*av)[i] = x->value[i];
  *ac = x->count;
  return 0;
}

inline t_zek_err client_setvalueof(Client *x, long ac, t_atom *av) {
  x->count = ac < 8 ? ac : 8;
  for (long i = 0; i < x->count; i++) x->value[i] = av[i];
  return 0;
}

inline void client_set(Client *x, t_symbol *, long ac, t_atom *av) {
  client_setvalueof(x, ac, av);
  object_notify(x, gensym("modified"), nullptr);
}

/* A client follows its box's new scripting name, as a well-behaved one does. */
inline void client_notify(Client *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  pattr_obex_notify((t_object *)x, sender, msg);
  if (msg == gensym("attr_modified") && sender == (void *)x && data &&
      object_method(data, gensym("getname")) == (void *)gensym("varname"))
    pattr_obex_setn((t_object *)x, jbox_get_varname((t_object *)x));
}

inline void *client_new(t_symbol *, long argc, t_atom *argv);
inline void client_free(Client *x) { jbox_free(&x->box); }

inline t_class *client_class() {
  static t_class *c = [] {
    zek_kernel_init();
    pattr_common_init();
    t_class *k = class_new("svclient", (method)client_new, (method)client_free, (long)sizeof(Client), nullptr,
                           ATOM_VARIABLE, 0);
    jbox_initclass(k, 0);
    class_addmethod(k, (method)client_getvalueof, "getvalueof", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)client_setvalueof, "setvalueof", ATOM_UNTYPED, 0);
    class_addmethod(k, (method)client_set, "set", ATOM_VARIABLE, 0);
    class_addmethod(k, (method)client_notify, "notify", ATOM_UNTYPED, 0);
    pattr_obex_init(k);
    class_register(gensym("box"), k);
    return k;
  }();
  return c;
}

inline void *client_new(t_symbol *, long argc, t_atom *argv) {
  Client *x = (Client *)object_alloc(client_class());
  if (!x) return nullptr;
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (d) attr_dictionary_process(x, d);
  x->count = 1;
  atom_setlong(x->value, 0);
  jbox_ready(&x->box);
  pattr_obex_setup((t_object *)x, jbox_get_varname((t_object *)x));
  return x;
}

/* A client box named name holding value. */
inline Client *client(t_object *p, const char *name, long value = 0) {
  client_class();
  Client *c = (Client *)newobject_sprintf(p, "@zekclass svclient @varname %s @patching_rect 0 0 20 20", name);
  if (c) atom_setlong(c->value, value);
  return c;
}

}  // namespace svtest

#endif
