/* The one conversion of a float to an atom's 32-bit integer: toward zero,
   held to the range, nothing for a value that is not a number. */
#pragma once
#include "zek/zek_atom.h"

namespace zek {
t_atom_long float_to_long(double f);
}
