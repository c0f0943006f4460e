/* The interface start-up, localisation and the hooks between the native
   menus, the application's commands and the command objects.  Main thread. */
#ifndef ZEK_APP_INTERFACE_H
#define ZEK_APP_INTERFACE_H

#include "zek/zek.h"
#include "zek/zek_sysmenu.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void interface_init(void);
ZEK_API void localize_init(void);
ZEK_API long localize_lookupstring(t_symbol *classname, const char *text, const char **result);
ZEK_API long interface_process(long id, t_object *window);
ZEK_API t_object *interface_gettopwindow(void);
ZEK_API void interface_setmenus_forwindow(t_object *window, t_sysmenu *native);
ZEK_API void interface_setmenus_default(void);
ZEK_API void interface_menubar_process(long id);
ZEK_API void zek_refreshall(void);
ZEK_API void SendCommandProcessEvent(long cmdid);
/* the update hook's way in while no zek object answers "updatemenu" */
ZEK_API void interface_updatemenu(t_sysmenu *native);

ZEK_API void zek_overdrive(t_object *ignored, long state);
ZEK_API void probe_enable(long state);

extern long g_zek_snaptogrid;
extern char g_zek_optionsdirty;
extern char g_zek_usefinder;
extern char g_zek_trace;

ZEK_EXTERN_C_END

#endif
