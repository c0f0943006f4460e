/* The embedded picture of a saved imgbox: the "data" entry's three atoms
   (byte count, format, 6-bit text), checked before they are decoded. */
#ifndef ZEK_PLUGINS_IMGBOX_DATA_H
#define ZEK_PLUGINS_IMGBOX_DATA_H

#include "zek/zek.h"

namespace imgbox {

/* the largest picture a patcher may carry */
constexpr long IMGBOX_DATA_MAX = 64L * 1024 * 1024;

/* Decodes the entry into a new block (the caller frees it with
   sysmem_freeptr).  0 on success; -1 when the entry is malformed, its
   count disagrees with the length of its text, or it is too large. */
long imgbox_data_decode(t_object *data, void **bytes, long *count, t_symbol **format);

}  // namespace imgbox

#endif
