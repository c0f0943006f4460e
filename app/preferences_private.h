/* Shared inside the preference modules: the zek object, replies, and the
   writer every preference file goes through. */
#ifndef ZEK_APP_PREFERENCES_PRIVATE_H
#define ZEK_APP_PREFERENCES_PRIVATE_H

#include <string>

#include "zek/zek.h"
#include "zek/zek_preferences.h"

namespace zek {

/* The object bound to "zek", or null. */
t_object *zek_object();

/* Replies of the query messages: to the object bound to the name, when
   there is one. */
void reply_int(t_symbol *name, long v);
void reply_float(t_symbol *name, double v);
void reply_list(t_symbol *name, long ac, t_atom *av);

/* Replaces a file of a folder by the bytes, never truncating the old
   one first; 0 or a file-layer code. */
short prefs_replacefile(short path, const char *name, const char *bytes, long n);

/* preferences_path for a write: made when missing; the first that cannot
   be made posts one line saying nothing is saved. */
short prefs_writefolder(short *path);

}  // namespace zek

#endif
