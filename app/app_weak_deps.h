/* Calls from the shell into modules still to come (the text editor, the clue window, the font and colour panels, the MIDI
   set-up and preferences windows): declared weak so the library links
   without them; callers test the address and do nothing meanwhile. */
#ifndef ZEK_APP_APP_WEAK_DEPS_H
#define ZEK_APP_APP_WEAK_DEPS_H

#include "zek/zek.h"

extern "C" {
void menubar_initclass(void) __attribute__((weak));
/* text editor */
void *jed_new(long unused, long flags) __attribute__((weak));
void jed_open(void) __attribute__((weak));
void jed_binbuf(t_binbuf *b) __attribute__((weak));
void jed_openfile(const char *name, short path) __attribute__((weak));
/* clue window */
extern char g_jclue_startupflag __attribute__((weak));
void jclue_show(void) __attribute__((weak));
t_zek_err jclue_getmessage(t_symbol *table, t_symbol *element, t_symbol **head, t_symbol **text) __attribute__((weak));
void jclue_writetext(long usertext, const char *head, const char *text) __attribute__((weak));
/* dialogs, panels and windows */
char *jdialog_showtext(const char *prompt, const char *text, long flags, char **out) __attribute__((weak));
void fontpanel_addfavorite(t_symbol *font) __attribute__((weak));
void fontpanel_shutdown(void) __attribute__((weak));
void swatches_shutdown(void) __attribute__((weak));
void midisetup_show(void) __attribute__((weak));
void preferences_openwindow(void) __attribute__((weak));
/* cord taps, the cursor */
long wiretap_count(void) __attribute__((weak));
void HideCursor(void) __attribute__((weak));
void ShowCursor(void) __attribute__((weak));
}

#endif
