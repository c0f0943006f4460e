/* The desktop as boxes and windows see it: the mouse and its cursors,
   the keyboard modifiers, the displays and their work areas, and pop-up
   menus.  Main thread only.  Without a display every query answers
   nothing (a count of 0, empty rectangles, the point 0, 0).
   Defined in libzekhost. */
#ifndef ZEK_JDESKTOP_H
#define ZEK_JDESKTOP_H

#include "zek_geometry.h"
#include "zek_jgraphics.h"
#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

/* Modifier bits of the drawing and event layer (not the key boxes'). */
enum {
  eCommandKey = 1,
  eShiftKey = 2,
  eControlKey = 4,
  eAltKey = 8,
  eLeftButton = 16,
  eRightButton = 32,
  eMiddleButton = 64,
  ePopupMenu = 128,
  eCapsLock = 256,
  eAutoRepeat = 512
};

/* Special keys: letters are their lower-case character, every other
   key not listed here keeps the toolkit's own code. */
enum {
  JKEY_SPACEBAR = -2,
  JKEY_ESC = -3,
  JKEY_RETURN = -4,
  JKEY_TAB = -5,
  JKEY_DELETE = -6,
  JKEY_BACKSPACE = -7,
  JKEY_INSERT = -8,
  JKEY_UPARROW = -9,
  JKEY_DOWNARROW = -10,
  JKEY_LEFTARROW = -11,
  JKEY_RIGHTARROW = -12,
  JKEY_PAGEUP = -13,
  JKEY_PAGEDOWN = -14,
  JKEY_HOME = -15,
  JKEY_END = -16,
  JKEY_F1 = -17, /* F1 .. F16 are -17 .. -32 */
  JKEY_F16 = -32,
  JKEY_NUMPAD0 = -33, /* 0 .. 9 are -33 .. -42 */
  JKEY_NUMPADADD = -43,
  JKEY_NUMPADSUBTRACT = -44,
  JKEY_NUMPADMULTIPLY = -45,
  JKEY_NUMPADDIVIDE = -46,
  JKEY_NUMPADSEPARATOR = -47,
  JKEY_NUMPADDECIMALPOINT = -48,
  JKEY_NUMPADEQUALS = -49,
  JKEY_NUMPADDELETE = -50,
  JKEY_PLAY = -51,
  JKEY_STOP = -52,
  JKEY_FASTFORWARD = -53,
  JKEY_REWIND = -54
};

typedef enum _jmouse_cursortype {
  JMOUSE_CURSOR_NONE,
  JMOUSE_CURSOR_ARROW,
  JMOUSE_CURSOR_WAIT,
  JMOUSE_CURSOR_IBEAM,
  JMOUSE_CURSOR_CROSSHAIR,
  JMOUSE_CURSOR_COPYING,
  JMOUSE_CURSOR_POINTINGHAND,
  JMOUSE_CURSOR_DRAGGINGHAND,
  JMOUSE_CURSOR_RESIZE_LEFTRIGHT,
  JMOUSE_CURSOR_RESIZE_UPDOWN,
  JMOUSE_CURSOR_RESIZE_FOURWAY,
  JMOUSE_CURSOR_RESIZE_TOPEDGE,
  JMOUSE_CURSOR_RESIZE_BOTTOMEDGE,
  JMOUSE_CURSOR_RESIZE_LEFTEDGE,
  JMOUSE_CURSOR_RESIZE_RIGHTEDGE,
  JMOUSE_CURSOR_RESIZE_TOPLEFTCORNER,
  JMOUSE_CURSOR_RESIZE_TOPRIGHTCORNER,
  JMOUSE_CURSOR_RESIZE_BOTTOMLEFTCORNER,
  JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER
} t_jmouse_cursortype;

/* mouse */
ZEK_API void jmouse_getposition_global(long *x, long *y);
ZEK_API void jmouse_setposition_global(long x, long y);
ZEK_API void jmouse_setposition_view(t_object *view, double x, double y);
ZEK_API void jmouse_setposition_box(t_object *view, t_object *box, double x, double y);
ZEK_API void jmouse_setcursor(t_object *view, t_object *box, long type);
ZEK_API void jmouse_setcursor_surface(t_object *view, t_object *box, t_jsurface *s, long xhot, long yhot);
/* the box under the mouse, else the patcher whose content is under it */
ZEK_API t_object *jmouse_getobject(void);

/* displays */
ZEK_API long jmonitor_getnumdisplays(void);
ZEK_API void jmonitor_getdisplayrect(long workarea, long index, t_rect *r);
ZEK_API void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *r);
ZEK_API void jmonitor_getdisplayrect_forpoint(long workarea, t_pt p, t_rect *r);

/* keyboard */
ZEK_API long jkeyboard_getcurrentmodifiers(void);
ZEK_API long jkeyboard_getcurrentmodifiers_realtime(void);

/* pop-up menus */
typedef struct _jpopupmenu t_jpopupmenu;
/* the item under the mouse while a menu is open: id 0 and "" for none */
typedef void (*t_jpopupmenu_itemcallback)(void *user_data, const char *utf8, long id, long active, long ticked,
                                          long separator);

ZEK_API t_jpopupmenu *jpopupmenu_create(void);
ZEK_API void jpopupmenu_destroy(t_jpopupmenu *m);
ZEK_API void jpopupmenu_clear(t_jpopupmenu *m);
/* one callback for whichever menu is open */
ZEK_API void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback callback, void *user_data);
ZEK_API void jpopupmenu_setcolors(t_jpopupmenu *m, t_jrgba text, t_jrgba background, t_jrgba highlightedtext,
                                  t_jrgba highlightedbackground);
ZEK_API void jpopupmenu_setheadercolor(t_jpopupmenu *m, const t_jrgba *c);
ZEK_API void jpopupmenu_setfont(t_jpopupmenu *m, t_jfont *f);
ZEK_API void jpopupmenu_additem(t_jpopupmenu *m, long id, const char *utf8, const t_jrgba *textcolor, long checked,
                                long disabled, t_jsurface *icon);
ZEK_API void jpopupmenu_addsubmenu(t_jpopupmenu *m, const char *utf8, t_jpopupmenu *submenu, long disabled);
ZEK_API void jpopupmenu_addseperator(t_jpopupmenu *m);
ZEK_API void jpopupmenu_addheader(t_jpopupmenu *m, const char *utf8);
ZEK_API void jpopupmenu_addownerdrawitem(t_jpopupmenu *m, long id, t_object *owner);
ZEK_API long jpopupmenu_popup(t_jpopupmenu *m, t_pt screen, long defitemid);
ZEK_API long jpopupmenu_popup_nearbox(t_jpopupmenu *m, t_object *box, t_object *view, long defitemid);
/* offset moves the menu left or right of the box (applied in canvas and
   again in screen units) */
ZEK_API long jpopupmenu_popup_abovebox(t_jpopupmenu *m, t_object *box, t_object *view, long offset, long defitemid);
ZEK_API void jpopupmenu_closeall(void);

ZEK_EXTERN_C_END

#endif
