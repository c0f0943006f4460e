/* Private: the clue texts, the model behind the clue window.  Boxes,
   views and windows write what the mouse points at; the window (in the
   dialogs) shows the last texts, and is told of each write through the
   patcher's upcall "clue_changed".  The clue file's classes are read
   when a clue is first asked for.  Main thread. */
#ifndef ZEK_PATCHER_CLUES_H
#define ZEK_PATCHER_CLUES_H

#include "zek/zek.h"
#include "zek/zek_dialogs.h"

extern "C" {
/* the clue file's classes, replacing those read before; 0 on success */
long jclue_readfile(const char *name, short path);
/* drops every class read so far */
void jclue_forgetclasses(void);
/* the last texts written, shown again when the window opens */
void jclue_lasttext(const char **head, const char **text, long *usertext);
/* writes so far and the flag of the last one */
long jclue_writecount(void);
long jclue_lastflag(void);
}

namespace zek {
/* the clue item class, and the installed clue file noted for its first
   reading; once, from the window's class set-up */
void clues_init();
}  // namespace zek

#endif
