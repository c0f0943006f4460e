/* Interface state and editing-setting messages of the zek object: the
   menu bar, the cursor, pointer moves and the process-wide switches that
   editing, file creation, searching, loading and posting read. */
#include "app/preferences_private.h"
#include "app/zek_handlers.h"

#include "app/keys.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "graphics/desktop/jdesktop_calls.h"

extern "C" {
/* the platform's cursor calls come with the windows */
}

// These settings are process-wide and start at the values given here. The handlers below write
// them with no lock, and a change holds for every zek object, since none of it is kept in the
// t_zek passed in.
char g_zek_nostatusitem = 0, g_zek_notypeinfo = 0, g_zek_use_slow_but_complete_searching = 0,
     g_zek_enablepathcache = 1, g_zek_paranoid = 0;
double g_zek_importfontscale = 1.0;
short g_zek_defaultpatcherwidth = 600, g_zek_defaultpatcherheight = 400;
int32_t g_zek_nocfmload = 1;

namespace {
// 1 while the cursor is shown, 0 after a hide. It starts at 1, so a show message before the first
// hide does nothing.
short s_zek_cursor = 1;

// Puts x in the high 16 bits and y in the low 16: (2, 3) gives 0x00020003. Casting y to uint16_t
// stops a negative y from sign-extending over x, and shifting as uint32_t keeps a negative x clear
// of signed overflow.
long packed_point(long x, long y) { return (long)(int32_t)(((uint32_t)(uint16_t)x << 16) | (uint16_t)y); }
}  // namespace

extern "C" {

void zek_msg_hidemenubar(t_zek *) { ToggleMenuBar(0); }
void zek_msg_showmenubar(t_zek *) { ToggleMenuBar(1); }

/* hiding is not counted: one show undoes any number of hides */
void zek_msg_hidecursor(t_zek *) {
  // Acts only on a change of state, so two hides and then a show make one HideCursor call and one
  // ShowCursor call.
  if (s_zek_cursor != 1) return;
  s_zek_cursor = 0;
  HideCursor();
}
void zek_msg_showcursor(t_zek *) {
  if (s_zek_cursor != 0) return;
  s_zek_cursor = 1;
  ShowCursor();
}

void zek_msg_movecursor(t_zek *, long x, long y) { movecursor(packed_point(x, y)); }
void zek_msg_pupdate(t_zek *, long x, long y) {
  // Point names the vertical part v and the horizontal part h, so y goes to v and x to h, each cut
  // to a short.
  Point p;
  p.v = (short)y;
  p.h = (short)x;
  MoveMouseTo(&p);
}

// The stored flag is the inverse of the message: 0 sets g_zek_nostatusitem to 1, and any other
// value clears it.
void zek_msg_zekinwmenu(t_zek *, long flag) { g_zek_nostatusitem = flag == 0 ? 1 : 0; }

// Shares one flag with the _patching form, which forwards here; presentation mode has its own
// flag.
void zek_msg_autoboxedit(t_zek *, long flag) { g_zek_autoboxedit_patching = (char)flag; }
void zek_msg_autoboxedit_patching(t_zek *x, long flag) { zek_msg_autoboxedit(x, flag); }
void zek_msg_autoboxedit_presentation(t_zek *, long flag) { g_zek_autoboxedit_presentation = (char)flag; }
void zek_msg_selecttextonclick_patching(t_zek *, long flag) { g_zek_selecttextonclick_patching = (char)flag; }
void zek_msg_selecttextonclick_presentation(t_zek *, long flag) {
  g_zek_selecttextonclick_presentation = (char)flag;
}
// The signed char cast fixes the sign whatever the platform's plain char is, so a flag sent as 255
// reads back as -1. No reply is sent when name has no valid object bound to it.
void zek_msg_getautoboxedit(t_zek *, t_symbol *name) { zek::reply_int(name, (signed char)g_zek_autoboxedit_patching); }
void zek_msg_getautoboxedit_patching(t_zek *x, t_symbol *name) { zek_msg_getautoboxedit(x, name); }
void zek_msg_getautoboxedit_presentation(t_zek *, t_symbol *name) {
  zek::reply_int(name, (signed char)g_zek_autoboxedit_presentation);
}
void zek_msg_getselecttextonclick_patching(t_zek *, t_symbol *name) {
  zek::reply_int(name, (signed char)g_zek_selecttextonclick_patching);
}
void zek_msg_getselecttextonclick_presentation(t_zek *, t_symbol *name) {
  zek::reply_int(name, (signed char)g_zek_selecttextonclick_presentation);
}

void zek_msg_fixwidthratio(t_zek *, double ratio) { g_zek_fixwidthratio = ratio; }
void zek_msg_getfixwidthratio(t_zek *, t_symbol *name) { zek::reply_float(name, g_zek_fixwidthratio); }
// The argument is dropped, so sending 2.0 leaves the value the getter reports as it was.
void zek_msg_importfontscale(t_zek *, double) {}
void zek_msg_getimportfontscale(t_zek *, t_symbol *name) { zek::reply_float(name, g_zek_importfontscale); }

// Sizes of 100 or less are ignored and the earlier width stays: 100 changes nothing, 101 is taken.
void zek_msg_setdefaultpatcherwidth(t_zek *, long size) {
  if (size > 100) g_zek_defaultpatcherwidth = (short)size;
}
void zek_msg_setdefaultpatcherheight(t_zek *, long size) {
  if (size > 100) g_zek_defaultpatcherheight = (short)size;
}
void zek_msg_getdefaultpatcherwidth(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_defaultpatcherwidth); }
void zek_msg_getdefaultpatcherheight(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_defaultpatcherheight); }

void zek_msg_setmirrortoconsole(t_zek *, long flag) { g_zek_mirrortoconsole = (char)flag; }
void zek_msg_getmirrortoconsole(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_mirrortoconsole); }

// Any nonzero flag is stored as 1, unlike the neighbouring setters, which keep the low byte as
// sent.
void zek_msg_notypeinfo(t_zek *, long flag) { g_zek_notypeinfo = flag ? 1 : 0; }
void zek_msg_useslowbutcompletesearching(t_zek *, long flag) { g_zek_use_slow_but_complete_searching = (char)flag; }
void zek_msg_enablepathcache(t_zek *, long) {}
void zek_msg_getenablepathcache(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_enablepathcache); }
void zek_msg_setdlgtofilepath(t_zek *, long flag) { g_zek_setdlgtofilepath = (char)flag; }
void zek_msg_getsetdlgtofilepath(t_zek *, t_symbol *name) { zek::reply_int(name, g_zek_setdlgtofilepath); }
void zek_msg_disablecfmobjects(t_zek *, long flag) {
  // Replaces only the low byte and keeps the upper three: from 1, a flag of 0 gives 0. The
  // unsigned casts keep the masking free of sign extension.
  g_zek_nocfmload = (int32_t)(((uint32_t)g_zek_nocfmload & ~0xFFu) | ((uint32_t)flag & 0xFFu));
}

void zek_setparanoid(t_object *, long flag) { g_zek_paranoid = (char)flag; }
// Returns the value straight to a C caller instead of messaging a named receiver.
long zek_getparanoid(t_object *) { return g_zek_paranoid; }

/* accepted for old preference files; no effect here */
void zek_msg_setfloatzekwindow(t_zek *, long) {}
// Sends no reply, so the named receiver hears nothing.
void zek_msg_getfloatzekwindow(t_zek *, t_symbol *) {}
void zek_msg_setzekwindowsize(t_zek *, long, long, long, long) {}
void zek_msg_setfinderwindowsize(t_zek *, long, long, long, long) {}
void zek_msg_setcollwindowsize(t_zek *, long, long, long, long) {}
void zek_msg_setencrypt(t_zek *, t_symbol *, t_symbol *) {}
void zek_msg_userprefcfminstall(t_zek *, long) {}
void zek_msg_macsmartquotes(t_zek *, long) {}
void zek_msg_modifiers(t_zek *, long) {}
void zek_msg_bpatcher(t_zek *, long) {}
void zek_msg_lowprioritycollectives(t_zek *, long) {}
void zek_msg_sortpatcherdictonsave(t_zek *, long) {}

}  // extern "C"
