/* Whole default values for the dictionary code that fills new boxes: a
   colour default is four atoms, which the first-atom call would cut. */
#ifndef ZEK_PATCHER_DEFAULTS_VALUES_H
#define ZEK_PATCHER_DEFAULTS_VALUES_H

#include "zek/zek.h"

namespace zek {
/* Every atom of the default for the class's attribute in that defaults
   object, as a new array the caller frees; -1 when there is none. */
t_zek_err defaults_getatoms(t_object *defaults, t_symbol *classname, t_symbol *attrname, long *ac, t_atom **av);
}

#endif
