/* The zek object's message handlers, one C function per catalogue entry,
   named zek_msg_<selector> ('.' becomes '_'), with the signature the
   entry's argument types give: L and L? a long, F and F? a double, S and
   S? a symbol, V (selector, count, atoms), VR the same plus a result atom
   and an error code, U the arguments its caller passes.  Names sharing one
   handler reach the first name's function: launch_browser, html_ref,
   showtinge, autoboxedit_patching, getautoboxedit_patching, ref_generate,
   setsearchpath_nonrecursive, newtext and opendoc.  Each family's module
   defines its own; the catalogue takes those it finds. */
#ifndef ZEK_APP_ZEK_HANDLERS_H
#define ZEK_APP_ZEK_HANDLERS_H

#include "app/zek_object.h"

ZEK_EXTERN_C_BEGIN

/* Scheduler, timing and overdrive (the preferences code). */
ZEK_API void zek_msg_set(t_zek *x, double);
ZEK_API void zek_msg_goto(t_zek *x, long, long, long);
ZEK_API void zek_msg_interval(t_zek *x, double);
ZEK_API void zek_msg_sendinterval(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setsleep(t_zek *x, long);
ZEK_API void zek_msg_getsleep(t_zek *x, t_symbol *);
ZEK_API void zek_msg_seteventinterval(t_zek *x, long);
ZEK_API void zek_msg_geteventinterval(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setslop(t_zek *x, double);
ZEK_API void zek_msg_getslop(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setpollthrottle(t_zek *x, long);
ZEK_API void zek_msg_getpollthrottle(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setqueuethrottle(t_zek *x, long);
ZEK_API void zek_msg_getqueuethrottle(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setsysqelemthrottle(t_zek *x, long);
ZEK_API void zek_msg_getsysqelemthrottle(t_zek *x, t_symbol *);
ZEK_API void zek_msg_preempt(t_zek *x, long);
ZEK_API void zek_msg_lockoverdrive(t_zek *x, long on);
ZEK_API void zek_msg_unlockoverdrive(t_zek *x, long flag);
ZEK_API void zek_msg_checkpreempt(t_zek *x, t_symbol *);
ZEK_API void zek_msg_takedump(t_zek *x);
ZEK_API void zek_msg_printqueue(t_zek *x);
ZEK_API void zek_msg_printthreads(t_zek *x);
ZEK_API void zek_msg_refreshrate(t_zek *x, double);
ZEK_API void zek_msg_getrefreshrate(t_zek *x, t_symbol *);
ZEK_API void zek_msg_enablerefresh(t_zek *x, long);
ZEK_API void zek_msg_getenablerefresh(t_zek *x, t_symbol *);
ZEK_API t_zek_err zek_msg_loadbangsuspend(t_zek *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API t_zek_err zek_msg_loadbangresume(t_zek *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API void zek_msg_int(t_zek *x, long);
ZEK_API void zek_msg_stop(t_zek *x, long);
ZEK_API void zek_msg_start(t_zek *x);
ZEK_API void zek_msg_write(t_zek *x, long);
ZEK_API void zek_msg_granularity(t_zek *x, long);
ZEK_API void zek_msg_v2(t_zek *x);

/* Application, queries and diagnostics (the shell). */
ZEK_API void zek_msg_quit(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_quitnow(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_clean(t_zek *x);
ZEK_API void zek_msg_refresh(t_zek *x);
ZEK_API void zek_msg_debug(t_zek *x, long);
ZEK_API void zek_msg_size(t_zek *x);
ZEK_API void zek_msg_counter(t_zek *x);
ZEK_API void zek_msg_reset(t_zek *x);
ZEK_API void zek_msg_getversion(t_zek *x, t_symbol *);
ZEK_API void zek_msg_system(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_getsystem(t_zek *x, t_symbol *);
ZEK_API void zek_msg_runtime(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_getruntime(t_zek *x, t_symbol *);
ZEK_API void zek_msg_paths(t_zek *x);
ZEK_API void zek_msg_externs(t_zek *x);
ZEK_API void zek_msg_formats(t_zek *x);
ZEK_API void zek_msg_midilist(t_zek *x);
ZEK_API void zek_msg_midi(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_printsymvalue(t_zek *x, t_symbol *);
ZEK_API void zek_msg_printproperty(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_portenforce(t_zek *x, long);
ZEK_API void zek_msg_dspstatus(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_setcontext(t_zek *x, long);
ZEK_API void zek_msg_usecontext(t_zek *x, long);
ZEK_API void zek_msg_test2floats(t_zek *x, double, double);
ZEK_API void zek_msg_test3floats(t_zek *x, double, double, double);
ZEK_API void zek_msg_test4floats(t_zek *x, double, double, double, double);
ZEK_API void zek_msg_test5floats(t_zek *x, double, double, double, double, double);
ZEK_API void zek_msg_testdialog(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_debugipc(t_zek *x, long);
ZEK_API void zek_msg_crash(t_zek *x);
ZEK_API void zek_msg_debugbreak(t_zek *x);
ZEK_API void zek_msg_reportnonfactoryexternals(t_zek *x);
ZEK_API long zek_msg_within_freeobject(t_zek *x);
ZEK_API void zek_msg_flange(t_zek *x);
ZEK_API void zek_msg_enabledspstatus(t_zek *x);

/* Interface state and editing settings (the preferences code). */
ZEK_API void zek_msg_hidemenubar(t_zek *x);
ZEK_API void zek_msg_showmenubar(t_zek *x);
ZEK_API void zek_msg_hidecursor(t_zek *x);
ZEK_API void zek_msg_showcursor(t_zek *x);
ZEK_API void zek_msg_movecursor(t_zek *x, long, long);
ZEK_API void zek_msg_pupdate(t_zek *x, long, long);
ZEK_API void zek_msg_zekinwmenu(t_zek *x, long);
ZEK_API void zek_msg_boxcolor(t_zek *x, long, long, long, long, long);
ZEK_API void zek_msg_getboxcolor(t_zek *x, long, t_symbol *);
ZEK_API void zek_msg_autoboxedit(t_zek *x, long);
ZEK_API void zek_msg_autoboxedit_presentation(t_zek *x, long);
ZEK_API void zek_msg_selecttextonclick_patching(t_zek *x, long);
ZEK_API void zek_msg_selecttextonclick_presentation(t_zek *x, long);
ZEK_API void zek_msg_getautoboxedit(t_zek *x, t_symbol *);
ZEK_API void zek_msg_getautoboxedit_presentation(t_zek *x, t_symbol *);
ZEK_API void zek_msg_getselecttextonclick_patching(t_zek *x, t_symbol *);
ZEK_API void zek_msg_getselecttextonclick_presentation(t_zek *x, t_symbol *);
ZEK_API void zek_msg_fixwidthratio(t_zek *x, double);
ZEK_API void zek_msg_getfixwidthratio(t_zek *x, t_symbol *);
ZEK_API void zek_msg_importfontscale(t_zek *x, double);
ZEK_API void zek_msg_getimportfontscale(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setdefaultpatcherwidth(t_zek *x, long);
ZEK_API void zek_msg_getdefaultpatcherwidth(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setdefaultpatcherheight(t_zek *x, long);
ZEK_API void zek_msg_getdefaultpatcherheight(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setmirrortoconsole(t_zek *x, long);
ZEK_API void zek_msg_getmirrortoconsole(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setfloatzekwindow(t_zek *x, long);
ZEK_API void zek_msg_getfloatzekwindow(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setzekwindowsize(t_zek *x, long, long, long, long);
ZEK_API void zek_msg_setfinderwindowsize(t_zek *x, long, long, long, long);
ZEK_API void zek_msg_setcollwindowsize(t_zek *x, long, long, long, long);
ZEK_API void zek_msg_notypeinfo(t_zek *x, long);
ZEK_API void zek_msg_useslowbutcompletesearching(t_zek *x, long);
ZEK_API void zek_msg_enablepathcache(t_zek *x, long);
ZEK_API void zek_msg_getenablepathcache(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setdlgtofilepath(t_zek *x, long);
ZEK_API void zek_msg_getsetdlgtofilepath(t_zek *x, t_symbol *);
ZEK_API void zek_msg_disablecfmobjects(t_zek *x, long);
ZEK_API void zek_msg_userprefcfminstall(t_zek *x, long);
ZEK_API void zek_msg_macsmartquotes(t_zek *x, long);
ZEK_API void zek_msg_modifiers(t_zek *x, long);
ZEK_API void zek_msg_bpatcher(t_zek *x, long);
ZEK_API void zek_msg_lowprioritycollectives(t_zek *x, long);
ZEK_API void zek_msg_sortpatcherdictonsave(t_zek *x, long);
ZEK_API void zek_msg_setencrypt(t_zek *x, t_symbol *, t_symbol *);

/* Documents, files and formats. */
ZEK_API void zek_msg_openfile(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_openfilefront(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_tinge(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_EXTERN_C_END
/* Tests: sees the boxes "tinge" and "showtinge" collect instead of the
   console's highlighting (null: the highlighting). */
ZEK_API extern void (*g_zek_tinge_observer)(bool show, long n, t_object **boxes);
ZEK_EXTERN_C_BEGIN
ZEK_API t_zek_err zek_msg_notify(t_zek *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
ZEK_API void zek_msg_closefile(t_zek *x, t_symbol *);
ZEK_API void zek_msg_exportimage(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_objectfile(t_zek *x, t_symbol *, t_symbol *, t_symbol *);
ZEK_API void zek_msg_fileformat(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_definesniffer(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_setsearchpath(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_sethelppath(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setactionpath(t_zek *x, t_symbol *);
ZEK_API void zek_msg_pathtest(t_zek *x, t_symbol *, long);
ZEK_API void zek_msg_sendapppath(t_zek *x, t_symbol *);
ZEK_API void zek_msg_updatepath(t_zek *x, t_symbol *);
ZEK_API void zek_msg_setdialogpath(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_dumpxpcolls(t_zek *x, long);
ZEK_API void zek_msg_buildcollective(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_makeaqzd(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_favoritefont(t_zek *x, t_symbol *);
ZEK_API void zek_msg_fontinfo(t_zek *x, long, t_symbol *);
ZEK_API void zek_msg_fontinfomake(t_zek *x, t_symbol *);
ZEK_API void zek_msg_fontinfomakecode(t_zek *x, t_symbol *);
ZEK_API void zek_msg_oblist(t_zek *x, t_symbol *, t_symbol *, t_symbol *);
ZEK_API void zek_msg_findertest(t_zek *x);
ZEK_API void zek_msg_definekind(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_dumpkinds(t_zek *x);
ZEK_API void zek_msg_shortcut(t_zek *x, t_symbol *s, long ac, t_atom *av);

/* Browser, jargon, remote server and stubs. */
ZEK_API void zek_msg_launchbrowser(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_htmlref(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_jargon(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_definejargon(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_killjargon(t_zek *x);
ZEK_API void zek_msg_startzekserver(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_stopzekserver(t_zek *x);
ZEK_API void zek_msg_handleremotesend(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API const char *zek_msg_getpattr_separator(t_zek *x);
ZEK_API void zek_msg_refgen(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_newfilebrowser(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_showdebugger(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_showwiretaps(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_showmatrixprobe(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_removeallwiretaps(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_listskinfiles(t_zek *x);
ZEK_API void zek_msg_db_filter(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_flushorphans(t_zek *x);
ZEK_API void zek_msg_db_reset(t_zek *x);
ZEK_API void zek_msg_db_object_addinternal(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_addvirtual(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_object_typed(t_zek *x, t_symbol *);
ZEK_API void zek_msg_db_addobjectmetadata(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_addmetadata(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_updatemetadata(t_zek *x, long);
ZEK_API void zek_msg_db_exportmetadata(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_importmetadata(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_disable(t_zek *x, long);
ZEK_API void zek_msg_db_log(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_db_dump(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API double zek_msg_db_getprogress(t_zek *x);

/* Interface commands and menus (the command code; the text-preference ones are the preferences code's). */
ZEK_API void zek_msg_setoption(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_fontmap(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_genericfontmap(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_savefontmap(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_genericsavefontmap(t_zek *x, t_symbol *, t_symbol *);
ZEK_API void zek_msg_recentfile(t_zek *x, t_symbol *, t_symbol *, long);
ZEK_API void zek_msg_newpatcher(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_newjpatcher(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_newtable(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_newtimeline(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_template(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_runtime_newtext(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_about(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_newfromclipboard(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_open(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_openastext(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_jopen(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_openrecent(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_midisetup(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_install(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_resume(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_optionsdirty(t_zek *x);
ZEK_API void zek_msg_newobjectlist(t_zek *x, long);
ZEK_API void zek_msg_editor(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_traceenable(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_tracedisable(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_tracestep(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_tracecontinue(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_traceabort(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_tracepause(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_traceautostep(t_zek *x, long);
ZEK_API t_zek_err zek_msg_extra(t_zek *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API void zek_msg_hidesubs(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_zekwindow(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err zek_msg_window(t_zek *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
ZEK_API void zek_msg_closeall(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_cascade(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_tilehorizontally(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_tilevertically(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_minimizeall(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_restoreall(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_bringalltofront(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_listrecent(t_zek *x, void *menu, void *command);
ZEK_API void zek_msg_listtemplates(t_zek *x, void *menu, void *command);
ZEK_API void zek_msg_listcolors(t_zek *x, void *menu, void *command);
ZEK_API void zek_msg_listfonts(t_zek *x, void *menu, void *command);
ZEK_API void zek_msg_listeditors(t_zek *x, void *menu, void *command);
ZEK_API void zek_msg_listwindows(t_zek *x, void *menu, void *command);
ZEK_API void zek_msg_listextras(t_zek *x, void *menu, void *command);
ZEK_API void zek_msg_listclippings(t_zek *x, void *menu, void *command);
ZEK_API long zek_msg_updatecommand(t_zek *x, t_symbol *command);
ZEK_API void zek_msg_updatemenu(t_zek *x, void *nativemenu);
ZEK_API void zek_msg_snaptogrid(t_zek *x, long);
ZEK_API void zek_msg_preferences(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_debugpanel(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_filepreferences(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_defaults(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_showclue(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_showdoc(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_openweb(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_docintro(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_docnew(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_doctesting(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_dockyvo(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_shortcuts(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_keycommands(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_zekindex(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_plxindex(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_vdrindex(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API void zek_msg_definecommand(t_zek *x, t_symbol *s, long ac, t_atom *av);
ZEK_API t_zek_err zek_msg_lookupcommand(t_zek *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);

ZEK_EXTERN_C_END

#endif
