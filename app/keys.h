/* Keyboard state through a 16-byte key map (virtual key code k is bit
   k mod 8 of byte k / 8), the unique tick count, pointer moves and the
   legacy cursor and drawing calls.  Any thread. */
#ifndef ZEK_APP_KEYS_H
#define ZEK_APP_KEYS_H

#include "zek/zek.h"
#include "zek/zek_bitwrap.h"
#include "zek/zek_qd.h"

ZEK_EXTERN_C_BEGIN

/* Fills the map; a test may install its own source (null: the display). */
typedef void (*zek_keymap_source)(unsigned char map[16]);
ZEK_API void zek_keymap_setsource(zek_keymap_source fn);
ZEK_API void InterruptGetKeys(unsigned char map[16]);

ZEK_API short IsKeyDown(short code);
ZEK_API long CmdKeyDown(void);
ZEK_API long ShiftKeyDown(void);
ZEK_API long AlphaLockDown(void);
ZEK_API long OptionKeyDown(void);
ZEK_API long CtrlKeyDown(void);
ZEK_API short CurrentOptionKeysDown(void);
ZEK_API long AnyKeyDown(void);
ZEK_API long CmdPeriodDown(void);

/* The 1/60 s tick source (null: the system's), for tests. */
ZEK_API void zek_ticksource_set(long (*fn)(void));
ZEK_API uint32_t UniqueTickCount(void);

ZEK_API void movecursor(long packed);
ZEK_API void MoveMouseTo(const Point *p);
ZEK_API void MoveToCenter(const Rect *r);
/* The menu bar's own show and hide, installed by the menus. */
ZEK_API void zek_menubar_sethook(void (*show)(long));
ZEK_API long zek_menubar_isvisible(void);
ZEK_API void ToggleMenuBar(short show);

ZEK_API void wind_setcursor(short shape);
ZEK_API void arrowcursor(void);
ZEK_API void waitcursor(void);
ZEK_API void editcursor(void);
ZEK_API void handcursor(void);
ZEK_API void crosscursor(void);
ZEK_API void pencilcursor(void);
ZEK_API void blankcursor(void);
ZEK_API void fourgrowcursor(void);
ZEK_API void twogrowcursor(void);
ZEK_API void diaggrowcursor(void);
ZEK_API void nocursor(void);
ZEK_API void plug_setloopfun(void);
ZEK_API void drawstr(void);
ZEK_API void inspector_open(t_object *x);
ZEK_API void GWorldFromPict(void);
ZEK_API void hilite_clearall(void);
ZEK_API void hilite_settarget(void);
ZEK_API void notify_free(t_object *x);
ZEK_API void StartCursorCheckTask(void);
ZEK_API void StopCursorCheckTask(void);
ZEK_API void CursorVBL(void);
ZEK_API void CallCrsr(void);
ZEK_API t_bitwrap_pixmap *CopyFromGWorld(t_bitwrap_gworld *world, void *port);

ZEK_EXTERN_C_END

#endif
