/* The web view box "jweb", its history and the documentation window
   ("docwindow", with the search field "searchentry" and the database
   object "sqlite").  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_JWEB_H
#define ZEK_JWEB_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void jweb_initclass(void);
ZEK_API void jweb_history_init(void);
/* the folder history files go to ("Quorlan" in the user's data folder),
   or 0 after posting an error */
ZEK_API short jweb_history_getpath(void);

ZEK_API void docwindow_initclass(void);
ZEK_API void *docwindow_new(t_symbol *location, t_symbol *kind, long newwindow);
ZEK_API void docwindow_cleanup(void);
ZEK_API void searchentry_initclass(void);

ZEK_EXTERN_C_END

#endif
