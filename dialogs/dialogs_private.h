/* What the tool-window modules share with each other and with their
   tests, and nothing else.  Main thread. */
#ifndef ZEK_DIALOGS_DIALOGS_PRIVATE_H
#define ZEK_DIALOGS_DIALOGS_PRIVATE_H

#include "zek/zek.h"
#include "patcher/clues.h"
#include "zek/zek_dialogs.h"

extern "C" {
/* room for n atoms in an attribute getter's output (kept when big enough) */
t_zek_err dialogs_outatoms(long n, long *ac, t_atom **av);
/* the open window shows the clue texts written last */
void jclue_shownew(void);
/* the open window's patcher and its two boxes (null when closed) */
t_object *jclue_getpatcher(void);
t_object *jclue_getbox(long head);
/* the patcher background the window would take now */
void jclue_currentbgcolor(t_jrgba *c);
/* the palette back to the built-in colours, clean and unread */
void swatches_reset(void);
long swatches_isdirty(void);
/* the editors alive and the one made last */
long jed_livecount(void);
t_object *jed_last(void);
/* the font lists as read, for a fresh start in tests */
void fontpanel_reset(void);
/* a client window going away */
void fontpanel_clientwindow_forget(t_object *client);
}

#endif
