/* The preset protocol: while a preset box stores a slot, the message
   list being filled is bound to "_preset", and a box answering "preset"
   appends its state to it with these calls.  Outside a store each call
   does nothing.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_PRESET_H
#define ZEK_PRESET_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* One message from typed arguments: 'l' long, 'f' float (passed as a
   double), 's' symbol, 'o' object; other letters are skipped.  At most 25
   arguments. */
ZEK_API void preset_store(const char *fmt, ...);
/* (object, its class name, "set", value) */
ZEK_API void preset_set(t_object *obj, t_atom_long value);
/* (object, its class name, "int", value) */
ZEK_API void preset_int(t_object *obj, t_atom_long value);

ZEK_EXTERN_C_END

#endif
