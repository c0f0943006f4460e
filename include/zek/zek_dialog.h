/* File dialogs: open, save and choose-folder, the one-shot settings a
   caller makes before one, and the remembered dialog folders.
   Defined in libzekhost. */
#ifndef ZEK_DIALOG_H
#define ZEK_DIALOG_H

#include "zek_types.h"
#include "zek_path.h"

ZEK_EXTERN_C_BEGIN

/* 0 and the chosen file; -1 when cancelled.  A count of 0 shows every file. */
ZEK_API short open_dialog(char *name, short *id, t_fourcc *type, t_fourcc *types, short count);
/* 0 and the chosen name (in: suggested), folder and type; 1 when cancelled. */
ZEK_API short saveasdialog_extended(char *name, short *id, t_fourcc *type, t_fourcc *types, short count);
/* 'TEXT' only, or with a flag pointer 'zekb' and 'TEXT' (the flag comes back
   2 when 'zekb' was chosen, else 0); 0 or 1 as above. */
ZEK_API short saveas_dialog(char *name, short *id, short *binary);
/* 0 and the chosen folder's id, or -1 when cancelled. */
ZEK_API short getfolder(short *id);

ZEK_API void dialog_setkey(t_fourcc key);
ZEK_API void opendialog_pathset(short id, long force);
ZEK_API void saveasdialog_pathset(short id, long force);
ZEK_API void open_promptset(const char *s);
ZEK_API void open_messageset(const char *s);
ZEK_API void saveas_promptset(const char *s);
ZEK_API void saveas_messageset(const char *s);
ZEK_API void saveas_autoextension(char on);
ZEK_API void saveas_setselectedtype(t_fourcc type);

/* The remembered dialog folders: "setdialogpath" key path-name, and
   reading and writing "zekdialogpaths.txt" in a folder. */
ZEK_API void fileutils_setdialogpath(t_symbol *key, t_symbol *pathname);
ZEK_API short fileutils_getdialogpath(t_fourcc key);
ZEK_API void fileutils_init(void);
ZEK_API void fileutils_saveprefs(void);

ZEK_EXTERN_C_END

#endif
