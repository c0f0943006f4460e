/* Fixture plug-in: defines the preference "plugpref" from its main, with
   a setter that posts each value it is given and a getter answering 42. */
#include "zek/zek.h"
#include "zek/zek_preferences.h"

static t_zek_err plugpref_set(t_object *x, t_object *attr, long ac, t_atom *av) {
  (void)x;
  (void)attr;
  post("prefplug set %ld", ac > 0 ? (long)atom_getlong(av) : -1L);
  return 0;
}

static t_zek_err plugpref_get(t_object *x, t_object *attr, long *ac, t_atom **av) {
  (void)x;
  (void)attr;
  if (!*ac || !*av) *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
  *ac = 1;
  atom_setlong(*av, 42);
  return 0;
}

void main(void *shim) {
  (void)shim;
  preferences_define("plugpref", "long", "Plug Preference", NULL, "Plug-ins", 0, (method)plugpref_get,
                     (method)plugpref_set, 0);
}
