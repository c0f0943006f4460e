/* The zek object's messages that serve as menu commands, as C functions
   the zek object registers: V messages take (x, s, ac, av), L messages
   (x, n), untyped ones their pointers, typed results add the result atom. */
#ifndef ZEK_APP_ZEK_INTERFACE_HANDLERS_H
#define ZEK_APP_ZEK_INTERFACE_HANDLERS_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN

#define ZEK_V_HANDLER(sel) ZEK_API void zek_msg_##sel(t_object *x, t_symbol *s, long ac, t_atom *av);
#define ZEK_R_HANDLER(sel) \
  ZEK_API t_zek_err zek_msg_##sel(t_object *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
#define ZEK_L_HANDLER(sel) ZEK_API void zek_msg_##sel(t_object *x, long n);
#define ZEK_U_HANDLER(sel) ZEK_API void *zek_msg_##sel(t_object *x, void *a, void *b);

ZEK_V_HANDLER(about) ZEK_V_HANDLER(newtext) ZEK_V_HANDLER(runtime_newtext) ZEK_V_HANDLER(newpatcher)
ZEK_V_HANDLER(newjpatcher) ZEK_V_HANDLER(newtable) ZEK_V_HANDLER(newtimeline) ZEK_V_HANDLER(template)
ZEK_V_HANDLER(newfromclipboard) ZEK_V_HANDLER(open) ZEK_V_HANDLER(jopen) ZEK_V_HANDLER(openastext)
ZEK_V_HANDLER(openrecent) ZEK_V_HANDLER(midisetup) ZEK_V_HANDLER(install) ZEK_V_HANDLER(resume)
ZEK_V_HANDLER(editor) ZEK_V_HANDLER(zekwindow) ZEK_V_HANDLER(hidesubs) ZEK_V_HANDLER(closeall)
ZEK_V_HANDLER(minimizeall) ZEK_V_HANDLER(bringalltofront) ZEK_V_HANDLER(showclue) ZEK_V_HANDLER(cascade)
ZEK_V_HANDLER(tilehorizontally) ZEK_V_HANDLER(tilevertically) ZEK_V_HANDLER(restoreall)
ZEK_V_HANDLER(traceenable) ZEK_V_HANDLER(tracedisable) ZEK_V_HANDLER(tracestep) ZEK_V_HANDLER(tracecontinue)
ZEK_V_HANDLER(traceabort) ZEK_V_HANDLER(tracepause) ZEK_V_HANDLER(debugpanel) ZEK_V_HANDLER(filepreferences)
ZEK_V_HANDLER(defaults) ZEK_V_HANDLER(preferences) ZEK_V_HANDLER(showdoc) ZEK_V_HANDLER(opendoc)
ZEK_V_HANDLER(openweb) ZEK_V_HANDLER(docintro) ZEK_V_HANDLER(docnew) ZEK_V_HANDLER(dockyvo)
ZEK_V_HANDLER(shortcuts) ZEK_V_HANDLER(keycommands) ZEK_V_HANDLER(zekindex) ZEK_V_HANDLER(plxindex)
ZEK_V_HANDLER(vdrindex) ZEK_V_HANDLER(doctesting) ZEK_V_HANDLER(definecommand)
ZEK_R_HANDLER(extra) ZEK_R_HANDLER(window) ZEK_R_HANDLER(lookupcommand)
ZEK_L_HANDLER(newobjectlist) ZEK_L_HANDLER(snaptogrid) ZEK_L_HANDLER(traceautostep)
ZEK_U_HANDLER(listrecent) ZEK_U_HANDLER(listtemplates) ZEK_U_HANDLER(listcolors) ZEK_U_HANDLER(listfonts)
ZEK_U_HANDLER(listeditors) ZEK_U_HANDLER(listextras) ZEK_U_HANDLER(listclippings) ZEK_U_HANDLER(listwindows)
ZEK_U_HANDLER(updatecommand) ZEK_U_HANDLER(updatemenu)
ZEK_API void zek_msg_optionsdirty(t_object *x);

ZEK_EXTERN_C_END

#endif
