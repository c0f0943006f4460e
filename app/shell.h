/* What the shell's own files share: the steps of the start-up and
   shutdown tables that the shell itself provides, the tick, the
   application object's timer and the key entry points. */
#ifndef ZEK_APP_SHELL_H
#define ZEK_APP_SHELL_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN

/* system information and names */
ZEK_API void sysinfo_acquire(void);
ZEK_API t_symbol *sysinfo_getappname(void);
ZEK_API void sysinfo_shutdown(void);
ZEK_API const char *sysinfo_appfilename(void);
ZEK_API void sysabout_show(void);
ZEK_API void sysabout_post(void);
ZEK_API t_object *sysabout_patcher(void);

/* steps of the life cycle */
ZEK_API void plug_setoptions(long a, long b, long c);
ZEK_API void plug_getoptions(long *a, long *b, long *c);
ZEK_API void plug_init(void);
ZEK_API void plug_free(void);
ZEK_API void kernel_init(void);
ZEK_API void internals_initclass(void);
ZEK_API void app_setup(void);
ZEK_API void app_quit(void);
ZEK_API void EventStartHack(void);
ZEK_API long zekdebug_setformat(void *x, const char *fmt, ...);
ZEK_API long zekdebug_setparse(void *x, const char *text);
ZEK_API long zekdebug_isenabled(void);

/* the main loop */
ZEK_API extern long g_zek_serialno;
ZEK_API long serialno(void);
ZEK_API void zek_tick(void);
ZEK_API void zyqf_idle(void);
ZEK_API void zyqf_init(void);

/* window list and quitting */
ZEK_API extern char g_zek_quitflag;
/* "debugipc": the remote-control server traces its traffic on the console */
ZEK_API extern char g_zekremote_cpost_enable;
/* set once quitting has begun: late posts go to the terminal only */
ZEK_API extern char g_app_quitting;
ZEK_API void wind_quit(void);
ZEK_API void zek_quitlow(void);
ZEK_API void wind_clean(t_object *window);
ZEK_API void wind_allclean(void);
ZEK_API void windowlist_traverse(method fn, void *arg);
ZEK_API void windowlist_hidesubwindows(void);
ZEK_API t_object *windowitem_new(t_object *window, long data);
ZEK_API void windowitem_setdata(t_object *item, long data);
ZEK_API long windowitem_matchdata(t_object *item, long data);
/* Copies the menu title into buffer (size bytes, cut at a character
   boundary); answers the bytes written, terminator excluded. */
ZEK_API long windowitem_makemenutitle(t_object *item, char *buffer, long size);
ZEK_API long windowitem_comparetitles(t_object *a, t_object *b);

/* keys */
ZEK_API long zek_unicodekeydown(long key, long code, long modifiers, long portable);
ZEK_API long zek_unicodekeyup(long key, long code, long modifiers, long portable);
ZEK_API long plug_dokey(long key, long ignored, long modifiers);
/* Legacy key-state word for host modifier bits (mouse bits dropped). */
ZEK_API long zek_keymodifiers(long hostbits);

ZEK_EXTERN_C_END

#endif
