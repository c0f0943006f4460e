/* What the tool-window modules share with each other and with their
   tests, and nothing else.  Main thread. */
#ifndef ZEK_DIALOGS_DIALOGS_PRIVATE_H
#define ZEK_DIALOGS_DIALOGS_PRIVATE_H

#include "zek/zek.h"
#include "zek/zek_dialogs.h"

extern "C" {
/* room for n atoms in an attribute getter's output (kept when big enough) */
t_zek_err dialogs_outatoms(long n, long *ac, t_atom **av);
/* the clue file's classes, replacing those read before; 0 on success */
long jclue_readfile(const char *name, short path);
/* drops every class read so far */
void jclue_forgetclasses(void);
/* the last texts written, shown again when the window opens */
void jclue_lasttext(const char **head, const char **text, long *usertext);
/* the open window's patcher and its two boxes (null when closed) */
t_object *jclue_getpatcher(void);
t_object *jclue_getbox(long head);
/* writes so far and the flag of the last one */
long jclue_writecount(void);
long jclue_lastflag(void);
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
