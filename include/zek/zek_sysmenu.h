/* The system menu layer: native menus, their items, the menu bar, pop-ups,
   command ids on items and reference words.  Linux has no system menu
   manager, so a "native menu" is our own in-memory menu that the toolkit
   shows.  Items are numbered from 1.  Main thread only.
   Defined in libzekhost. */
#ifndef ZEK_SYSMENU_H
#define ZEK_SYSMENU_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

typedef struct _sysmenu t_sysmenu;
typedef struct _sysmenubar t_sysmenubar;

enum {
  SYSMENU_TEXT_MAX = 256,
  SYSMENU_MOD_SHIFT = 1,
  SYSMENU_MOD_OPTION = 2,
  SYSMENU_MOD_CONTROL = 4,
  SYSMENU_MOD_MASK = 7,
  SYSMENU_CHECKMARK = 0x12, /* the mark a checked item carries */
  SYSMENU_SUBMENU_CMD = 27  /* command character of an old-style submenu item */
};

/* the command ids of the application menu's own items */
#define SYSMENU_CMD_ABOUT ZEK_FOURCC('a', 'b', 'o', 'u')
#define SYSMENU_CMD_PREFERENCES ZEK_FOURCC('p', 'r', 'e', 'f')
#define SYSMENU_CMD_QUIT ZEK_FOURCC('q', 'u', 'i', 't')
#define SYSMENU_CMD_MINIMIZEALL ZEK_FOURCC('m', 'i', 'n', 'a')

/* items */
ZEK_API t_sysmenu *sysmenu_new(short id, const char *title);
ZEK_API void sysmenu_appenditem(t_sysmenu *menu, const char *text);
ZEK_API void sysmenu_appendrawitem(t_sysmenu *menu, const char *text);
ZEK_API void sysmenu_appendseparator(t_sysmenu *menu);
ZEK_API void sysmenu_insertitem(t_sysmenu *menu, long after, const char *text);
ZEK_API long sysmenu_itemcount(t_sysmenu *menu);
ZEK_API void sysmenu_setitem(t_sysmenu *menu, long item, long enable);
ZEK_API void sysmenu_checkitem(t_sysmenu *menu, long item, long check);
ZEK_API void sysmenu_setmark(t_sysmenu *menu, long item, long mark);
ZEK_API void sysmenu_getmark(t_sysmenu *menu, long item, short *mark);
ZEK_API void sysmenu_getcheck(t_sysmenu *menu, long item, short *mark);
ZEK_API void sysmenu_setcmd(t_sysmenu *menu, long item, long key);
ZEK_API void sysmenu_getcmd(t_sysmenu *menu, long item, short *key);
ZEK_API void sysmenu_setcmdmod(t_sysmenu *menu, long item, long modifiers);
ZEK_API void sysmenu_setshortcut(t_sysmenu *menu, long item, long hasshortcut, long key, long modifiers,
                                 long ignored, long glyph);
ZEK_API void sysmenu_seticon(t_sysmenu *menu, long item, long icon);
ZEK_API void sysmenu_settext(t_sysmenu *menu, long item, const char *text);
ZEK_API void sysmenu_setrawtext(t_sysmenu *menu, long item, const char *text);
/* buffer holds SYSMENU_TEXT_MAX + 1 bytes */
ZEK_API void sysmenu_gettext(t_sysmenu *menu, long item, char *buffer);
ZEK_API void sysmenu_gettitle(t_sysmenu *menu, char *buffer);
ZEK_API void sysmenu_deleteitem(t_sysmenu *menu, long item);
ZEK_API void sysmenu_deleteallitems(t_sysmenu *menu);
ZEK_API void sysmenu_deleteitemsfrom(t_sysmenu *menu, long first);
ZEK_API void sysmenu_copyitems(t_sysmenu *source, long first, long count, t_sysmenu *destination, long after);
ZEK_API short sysmenu_setfont(t_sysmenu *menu, short *font, short *size);

/* menus, the menu bar and submenus */
ZEK_API void sysmenu_insert(t_sysmenu *menu, short beforeid);
ZEK_API void sysmenu_insertsubmenu(t_sysmenu *menu);
ZEK_API void sysmenu_assignsubmenu(t_sysmenu *menu, long item, t_sysmenu *submenu);
ZEK_API long sysmenu_getsubmenu(t_sysmenu *menu, long item, t_sysmenu **submenu);
ZEK_API long sysmenu_itemsubcount(t_sysmenu *menu);
ZEK_API void sysmenu_delete(short id);
ZEK_API void sysmenu_deletemh(t_sysmenu *menu);
ZEK_API short sysmenu_getid(t_sysmenu *menu);
ZEK_API t_sysmenu *sysmenu_menufromid(short id);
ZEK_API void sysmenu_dispose(t_sysmenu *menu);
ZEK_API void sysmenu_clearbar(void);
ZEK_API void sysmenu_setbar(t_sysmenubar *bar);
ZEK_API t_sysmenubar *sysmenu_getbar(void);
ZEK_API void sysmenu_drawbar(void);
ZEK_API void sysmenu_destroybar(t_sysmenubar *bar);
ZEK_API t_sysmenubar *sysmenu_getnewbar(short resid);
ZEK_API t_sysmenu *sysmenu_getnew(short resid);
ZEK_API void sysmenu_hilite(short id);
ZEK_API long sysmenu_gethelp(t_sysmenu **menu);
/* the reference word is pointer-sized here: it carries object addresses */
ZEK_API void sysmenu_setreference(t_sysmenu *menu, t_fourcc tag, t_ptr_int value);
ZEK_API t_ptr_int sysmenu_getreference(t_sysmenu *menu, t_fourcc tag);

/* command ids: the first item in any menu that carries the id */
ZEK_API void sysmenu_cmdid_set(t_sysmenu *menu, long item, long id);
ZEK_API void sysmenu_cmdid_enable(long id, long enable);
ZEK_API void sysmenu_cmdid_settext(long id, const char *text);
ZEK_API void sysmenu_cmdid_gettext(long id, char *buffer);
ZEK_API void sysmenu_cmdid_setcmd(long id, long key);
ZEK_API void sysmenu_cmdid_check(long id, long check);
ZEK_API void sysmenu_cmdid_getcheck(long id, short *mark);
ZEK_API void sysmenu_cmdid_delete(long id);
ZEK_API void sysmenu_cmdid_seticonindex(long id, long icon);

/* pop-ups and tracking */
ZEK_API long sysmenu_popup(t_sysmenu *menu, long top, long left, long item);
ZEK_API long sysmenu_cmdid_popup(t_sysmenu *menu, long top, long left, long item);
ZEK_API void sysmenu_track(t_sysmenu *menu, method fn);
ZEK_API void sysmenu_keeptracking(void);
ZEK_API long sysmenu_gettrackitem(void);
ZEK_API long sysmenu_popupitem(void);

/* stubs and the help text */
ZEK_API void sysmenu_init(void);
ZEK_API void sysmenu_accessory(void);
ZEK_API void sysmenu_restorehook(void);
ZEK_API long sysmenu_systemedit(void);
ZEK_API long sysmenu_sethook(void);
ZEK_API void sysmenu_appendaccessories(t_sysmenu *menu);
ZEK_API void sysmenu_sethelptext(const char *text);

ZEK_EXTERN_C_END

#endif
