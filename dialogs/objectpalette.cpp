/* The object palette's background colour, the one preference the palette
   module keeps in this build (the palette window itself is not built).
   Main thread. */
#include "zek/zek_jdialog.h"

#include "zek/zek.h"
#include "zek/zek_atomutils.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_preferences.h"

namespace {
t_jrgba s_bgcolor = {0., 0., 0., 0.6};
}

extern "C" t_zek_err objectpalette_attr_getbgcolor(t_object *, t_object *, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  char alloc = 0;
  if (atom_alloc_array(4, ac, av, &alloc) != 0 || !*av || *ac < 4) return 0;
  jrgba_to_atoms(&s_bgcolor, *av);
  *ac = 4;
  return 0;
}

extern "C" t_zek_err objectpalette_attr_setbgcolor(t_object *, t_object *, long ac, t_atom *av) {
  if (ac >= 3 && av) atoms_to_jrgba(ac, av, &s_bgcolor);
  return 0;
}

extern "C" void objectpalette_definepreferences(void) {
  preferences_define("objectpalette_bgcolor", "atom", "Object Palette Background Color", "rgba", "Patching", 0,
                     (method)objectpalette_attr_getbgcolor, (method)objectpalette_attr_setbgcolor, 0);
}
