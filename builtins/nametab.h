/* Private: the class-name table's file-name lookup into a caller's sized
   buffer, for callers whose buffer is not the published file-name size. */
#ifndef ZEK_BUILTINS_NAMETAB_H
#define ZEK_BUILTINS_NAMETAB_H

#include <cstddef>

#include "zek/zek.h"

/* 1 and the mapped file name, or 0 and the class name's own text, as the
   published lookup; -1 and an empty text when the name does not fit in
   size bytes (nothing is cut: a cut name would name another file). */
long nametab_filename_sized(char *dst, size_t size, t_symbol *classname);

#endif
