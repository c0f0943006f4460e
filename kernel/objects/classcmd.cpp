/* Class commands: named operations of a class found and run by name, with
   an optional enabler, kept in the class's "commandtab" and "enablertab". */
#include "kernel/objects/obex_private.h"

using namespace zek;

namespace {
t_hashtab *command_table(t_class *c, const char *key, bool make) {
  t_symbol *k = gensym(key);
  t_hashtab *t = (t_hashtab *)class_extra_lookup(c, k);
  if (!t && make) {
    t = hashtab_new(0);
    if (!t) return nullptr;
    hashtab_flags(t, OBJ_FLAG_DATA);
    hashtab_readonly(t, 1);
    class_extra_store(c, k, (t_object *)t);
  }
  return t;
}

t_zek_err lookup(t_object *x, const char *key, t_symbol *name, method *out) {
  if (out) *out = nullptr;
  t_class *c = class_of(x);
  t_hashtab *t = c ? command_table(c, key, false) : nullptr;
  if (!t) return -1;
  t_object *v = nullptr;
  t_zek_err err = hashtab_lookup(t, name, &v);
  if (out) *out = (method)v;
  return err;
}
}  // namespace

extern "C" t_zek_err class_addcommand(t_class *c, method cmd, method enabler, method handler, t_symbol *name) {
  if (!c || !cmd || !name) return -2;
  t_hashtab *commands = command_table(c, "commandtab", true);
  t_hashtab *enablers = command_table(c, "enablertab", true);
  if (!commands || !enablers) return -1;
  class_addmethod(c, handler ? handler : cmd, name->s_name, ATOM_VARIABLE_RESULT, 0);
  hashtab_store(commands, name, (t_object *)cmd);
  if (enabler) hashtab_store(enablers, name, (t_object *)enabler);
  return 0;
}

extern "C" t_zek_err object_getcommand(t_object *x, t_symbol *name, method *out) {
  return lookup(x, "commandtab", name, out);
}
extern "C" t_zek_err object_getenabler(t_object *x, t_symbol *name, method *out) {
  return lookup(x, "enablertab", name, out);
}

extern "C" long object_commandenabled(t_object *x, t_symbol *name) {
  method en = nullptr;
  if (lookup(x, "enablertab", name, &en) || !en) return 0;
  return (long)((t_ptr_int(*)(t_object *, t_symbol *))en)(x, name);
}

extern "C" long object_handlecommand(t_object *x, t_symbol *name, long ac, t_atom *av, t_atom *rv) {
  method cmd = nullptr;
  if (lookup(x, "commandtab", name, &cmd) || !cmd) return 0;
  return (long)((t_ptr_int(*)(t_object *, t_symbol *, long, t_atom *, t_atom *))cmd)(x, name, ac, av, rv);
}
