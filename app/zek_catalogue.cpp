/* The zek object's message catalogue: its 256 messages in one table, in
   the catalogue's order.  Handlers of the families other modules build are
   weak here; zek_initclass registers a do-nothing stub for any that is not
   linked, so the class always answers all 256. */
#include "app/zek_handlers.h"

/* Every handler outside the application family belongs to another module. */
#pragma weak zek_msg_set
#pragma weak zek_msg_goto
#pragma weak zek_msg_interval
#pragma weak zek_msg_sendinterval
#pragma weak zek_msg_setsleep
#pragma weak zek_msg_getsleep
#pragma weak zek_msg_seteventinterval
#pragma weak zek_msg_geteventinterval
#pragma weak zek_msg_setslop
#pragma weak zek_msg_getslop
#pragma weak zek_msg_setpollthrottle
#pragma weak zek_msg_getpollthrottle
#pragma weak zek_msg_setqueuethrottle
#pragma weak zek_msg_getqueuethrottle
#pragma weak zek_msg_setsysqelemthrottle
#pragma weak zek_msg_getsysqelemthrottle
#pragma weak zek_msg_preempt
#pragma weak zek_msg_lockoverdrive
#pragma weak zek_msg_unlockoverdrive
#pragma weak zek_msg_checkpreempt
#pragma weak zek_msg_takedump
#pragma weak zek_msg_printqueue
#pragma weak zek_msg_printthreads
#pragma weak zek_msg_refreshrate
#pragma weak zek_msg_getrefreshrate
#pragma weak zek_msg_enablerefresh
#pragma weak zek_msg_getenablerefresh
#pragma weak zek_msg_loadbangsuspend
#pragma weak zek_msg_loadbangresume
#pragma weak zek_msg_int
#pragma weak zek_msg_stop
#pragma weak zek_msg_start
#pragma weak zek_msg_write
#pragma weak zek_msg_granularity
#pragma weak zek_msg_v2
#pragma weak zek_msg_hidemenubar
#pragma weak zek_msg_showmenubar
#pragma weak zek_msg_hidecursor
#pragma weak zek_msg_showcursor
#pragma weak zek_msg_movecursor
#pragma weak zek_msg_pupdate
#pragma weak zek_msg_zekinwmenu
#pragma weak zek_msg_boxcolor
#pragma weak zek_msg_getboxcolor
#pragma weak zek_msg_autoboxedit
#pragma weak zek_msg_autoboxedit_presentation
#pragma weak zek_msg_selecttextonclick_patching
#pragma weak zek_msg_selecttextonclick_presentation
#pragma weak zek_msg_getautoboxedit
#pragma weak zek_msg_getautoboxedit_presentation
#pragma weak zek_msg_getselecttextonclick_patching
#pragma weak zek_msg_getselecttextonclick_presentation
#pragma weak zek_msg_fixwidthratio
#pragma weak zek_msg_getfixwidthratio
#pragma weak zek_msg_importfontscale
#pragma weak zek_msg_getimportfontscale
#pragma weak zek_msg_setdefaultpatcherwidth
#pragma weak zek_msg_getdefaultpatcherwidth
#pragma weak zek_msg_setdefaultpatcherheight
#pragma weak zek_msg_getdefaultpatcherheight
#pragma weak zek_msg_setmirrortoconsole
#pragma weak zek_msg_getmirrortoconsole
#pragma weak zek_msg_setfloatzekwindow
#pragma weak zek_msg_getfloatzekwindow
#pragma weak zek_msg_setzekwindowsize
#pragma weak zek_msg_setfinderwindowsize
#pragma weak zek_msg_setcollwindowsize
#pragma weak zek_msg_notypeinfo
#pragma weak zek_msg_useslowbutcompletesearching
#pragma weak zek_msg_enablepathcache
#pragma weak zek_msg_getenablepathcache
#pragma weak zek_msg_setdlgtofilepath
#pragma weak zek_msg_getsetdlgtofilepath
#pragma weak zek_msg_disablecfmobjects
#pragma weak zek_msg_userprefcfminstall
#pragma weak zek_msg_macsmartquotes
#pragma weak zek_msg_modifiers
#pragma weak zek_msg_bpatcher
#pragma weak zek_msg_lowprioritycollectives
#pragma weak zek_msg_sortpatcherdictonsave
#pragma weak zek_msg_setencrypt
#pragma weak zek_msg_openfile
#pragma weak zek_msg_openfilefront
#pragma weak zek_msg_tinge
#pragma weak zek_msg_notify
#pragma weak zek_msg_closefile
#pragma weak zek_msg_exportimage
#pragma weak zek_msg_objectfile
#pragma weak zek_msg_fileformat
#pragma weak zek_msg_definesniffer
#pragma weak zek_msg_setsearchpath
#pragma weak zek_msg_sethelppath
#pragma weak zek_msg_setactionpath
#pragma weak zek_msg_pathtest
#pragma weak zek_msg_sendapppath
#pragma weak zek_msg_updatepath
#pragma weak zek_msg_setdialogpath
#pragma weak zek_msg_dumpxpcolls
#pragma weak zek_msg_buildcollective
#pragma weak zek_msg_makeaqzd
#pragma weak zek_msg_favoritefont
#pragma weak zek_msg_fontinfo
#pragma weak zek_msg_fontinfomake
#pragma weak zek_msg_fontinfomakecode
#pragma weak zek_msg_oblist
#pragma weak zek_msg_findertest
#pragma weak zek_msg_definekind
#pragma weak zek_msg_dumpkinds
#pragma weak zek_msg_shortcut
#pragma weak zek_msg_launchbrowser
#pragma weak zek_msg_htmlref
#pragma weak zek_msg_jargon
#pragma weak zek_msg_definejargon
#pragma weak zek_msg_killjargon
#pragma weak zek_msg_startzekserver
#pragma weak zek_msg_stopzekserver
#pragma weak zek_msg_handleremotesend
#pragma weak zek_msg_getpattr_separator
#pragma weak zek_msg_refgen
#pragma weak zek_msg_newfilebrowser
#pragma weak zek_msg_showdebugger
#pragma weak zek_msg_showwiretaps
#pragma weak zek_msg_showmatrixprobe
#pragma weak zek_msg_removeallwiretaps
#pragma weak zek_msg_listskinfiles
#pragma weak zek_msg_db_filter
#pragma weak zek_msg_db_flushorphans
#pragma weak zek_msg_db_reset
#pragma weak zek_msg_db_object_addinternal
#pragma weak zek_msg_db_addvirtual
#pragma weak zek_msg_db_object_typed
#pragma weak zek_msg_db_addobjectmetadata
#pragma weak zek_msg_db_addmetadata
#pragma weak zek_msg_db_updatemetadata
#pragma weak zek_msg_db_exportmetadata
#pragma weak zek_msg_db_importmetadata
#pragma weak zek_msg_db_disable
#pragma weak zek_msg_db_log
#pragma weak zek_msg_db_dump
#pragma weak zek_msg_db_getprogress
#pragma weak zek_msg_setoption
#pragma weak zek_msg_fontmap
#pragma weak zek_msg_genericfontmap
#pragma weak zek_msg_savefontmap
#pragma weak zek_msg_genericsavefontmap
#pragma weak zek_msg_recentfile
#pragma weak zek_msg_newpatcher
#pragma weak zek_msg_newjpatcher
#pragma weak zek_msg_newtable
#pragma weak zek_msg_newtimeline
#pragma weak zek_msg_template
#pragma weak zek_msg_runtime_newtext
#pragma weak zek_msg_about
#pragma weak zek_msg_newfromclipboard
#pragma weak zek_msg_open
#pragma weak zek_msg_openastext
#pragma weak zek_msg_jopen
#pragma weak zek_msg_openrecent
#pragma weak zek_msg_midisetup
#pragma weak zek_msg_install
#pragma weak zek_msg_resume
#pragma weak zek_msg_optionsdirty
#pragma weak zek_msg_newobjectlist
#pragma weak zek_msg_editor
#pragma weak zek_msg_traceenable
#pragma weak zek_msg_tracedisable
#pragma weak zek_msg_tracestep
#pragma weak zek_msg_tracecontinue
#pragma weak zek_msg_traceabort
#pragma weak zek_msg_tracepause
#pragma weak zek_msg_traceautostep
#pragma weak zek_msg_extra
#pragma weak zek_msg_hidesubs
#pragma weak zek_msg_zekwindow
#pragma weak zek_msg_window
#pragma weak zek_msg_closeall
#pragma weak zek_msg_cascade
#pragma weak zek_msg_tilehorizontally
#pragma weak zek_msg_tilevertically
#pragma weak zek_msg_minimizeall
#pragma weak zek_msg_restoreall
#pragma weak zek_msg_bringalltofront
#pragma weak zek_msg_listrecent
#pragma weak zek_msg_listtemplates
#pragma weak zek_msg_listcolors
#pragma weak zek_msg_listfonts
#pragma weak zek_msg_listeditors
#pragma weak zek_msg_listwindows
#pragma weak zek_msg_listextras
#pragma weak zek_msg_listclippings
#pragma weak zek_msg_updatecommand
#pragma weak zek_msg_updatemenu
#pragma weak zek_msg_snaptogrid
#pragma weak zek_msg_preferences
#pragma weak zek_msg_debugpanel
#pragma weak zek_msg_filepreferences
#pragma weak zek_msg_defaults
#pragma weak zek_msg_showclue
#pragma weak zek_msg_showdoc
#pragma weak zek_msg_openweb
#pragma weak zek_msg_docintro
#pragma weak zek_msg_docnew
#pragma weak zek_msg_doctesting
#pragma weak zek_msg_dockyvo
#pragma weak zek_msg_shortcuts
#pragma weak zek_msg_keycommands
#pragma weak zek_msg_zekindex
#pragma weak zek_msg_plxindex
#pragma weak zek_msg_vdrindex
#pragma weak zek_msg_definecommand
#pragma weak zek_msg_lookupcommand

namespace {

// Each row pairs a message name with its argument types, handler and family. The cast to method
// drops the handler's signature, so the compiler can't check it against the type list: {} goes
// with a handler taking just the object, as zek_msg_killjargon does, {ATOM_LONG} adds a long, as
// in zek_msg_db_updatemetadata, and {ATOM_VARIABLE} passes symbol, count and atoms, as in
// zek_msg_jargon. Change both sides together. A weak handler that no module defines leaves a null
// pointer in its row, while an application-family handler has no weak mark and must be present at
// link time. Two names may share one handler, as launchbrowser and launch_browser do.
const t_zek_message kCatalogue[] = {
    {"set", {ATOM_FLOAT}, (method)zek_msg_set, ZEK_FAMILY_SCHEDULER, 0},
    {"goto", {ATOM_LONG, ATOM_LONG, ATOM_LONG}, (method)zek_msg_goto, ZEK_FAMILY_SCHEDULER, 0},
    {"interval", {ATOM_FLOAT}, (method)zek_msg_interval, ZEK_FAMILY_SCHEDULER, 1},
    {"sendinterval", {ATOM_SYMBOL}, (method)zek_msg_sendinterval, ZEK_FAMILY_SCHEDULER, 1},
    {"setsleep", {ATOM_LONG}, (method)zek_msg_setsleep, ZEK_FAMILY_SCHEDULER, 1},
    {"getsleep", {ATOM_SYMBOL}, (method)zek_msg_getsleep, ZEK_FAMILY_SCHEDULER, 1},
    {"seteventinterval", {ATOM_LONG}, (method)zek_msg_seteventinterval, ZEK_FAMILY_SCHEDULER, 1},
    {"geteventinterval", {ATOM_SYMBOL}, (method)zek_msg_geteventinterval, ZEK_FAMILY_SCHEDULER, 1},
    {"setslop", {ATOM_FLOAT}, (method)zek_msg_setslop, ZEK_FAMILY_SCHEDULER, 1},
    {"getslop", {ATOM_SYMBOL}, (method)zek_msg_getslop, ZEK_FAMILY_SCHEDULER, 1},
    {"setpollthrottle", {ATOM_LONG}, (method)zek_msg_setpollthrottle, ZEK_FAMILY_SCHEDULER, 1},
    {"getpollthrottle", {ATOM_SYMBOL}, (method)zek_msg_getpollthrottle, ZEK_FAMILY_SCHEDULER, 1},
    {"setqueuethrottle", {ATOM_LONG}, (method)zek_msg_setqueuethrottle, ZEK_FAMILY_SCHEDULER, 1},
    {"getqueuethrottle", {ATOM_SYMBOL}, (method)zek_msg_getqueuethrottle, ZEK_FAMILY_SCHEDULER, 1},
    {"setsysqelemthrottle", {ATOM_LONG}, (method)zek_msg_setsysqelemthrottle, ZEK_FAMILY_SCHEDULER, 1},
    {"getsysqelemthrottle", {ATOM_SYMBOL}, (method)zek_msg_getsysqelemthrottle, ZEK_FAMILY_SCHEDULER, 1},
    {"preempt", {ATOM_LONG}, (method)zek_msg_preempt, ZEK_FAMILY_SCHEDULER, 1},
    {"lockoverdrive", {ATOM_UNTYPED}, (method)zek_msg_lockoverdrive, ZEK_FAMILY_SCHEDULER, 0},
    {"unlockoverdrive", {ATOM_UNTYPED}, (method)zek_msg_unlockoverdrive, ZEK_FAMILY_SCHEDULER, 0},
    {"checkpreempt", {ATOM_SYMBOL}, (method)zek_msg_checkpreempt, ZEK_FAMILY_SCHEDULER, 1},
    {"takedump", {}, (method)zek_msg_takedump, ZEK_FAMILY_SCHEDULER, 0},
    {"printqueue", {}, (method)zek_msg_printqueue, ZEK_FAMILY_SCHEDULER, 0},
    {"printthreads", {}, (method)zek_msg_printthreads, ZEK_FAMILY_SCHEDULER, 0},
    {"refreshrate", {ATOM_FLOAT}, (method)zek_msg_refreshrate, ZEK_FAMILY_SCHEDULER, 1},
    {"getrefreshrate", {ATOM_SYMBOL}, (method)zek_msg_getrefreshrate, ZEK_FAMILY_SCHEDULER, 1},
    {"enablerefresh", {ATOM_LONG}, (method)zek_msg_enablerefresh, ZEK_FAMILY_SCHEDULER, 1},
    {"getenablerefresh", {ATOM_SYMBOL}, (method)zek_msg_getenablerefresh, ZEK_FAMILY_SCHEDULER, 1},
    {"loadbangsuspend", {ATOM_VARIABLE_RESULT}, (method)zek_msg_loadbangsuspend, ZEK_FAMILY_SCHEDULER, 0},
    {"loadbangresume", {ATOM_VARIABLE_RESULT}, (method)zek_msg_loadbangresume, ZEK_FAMILY_SCHEDULER, 0},
    {"int", {ATOM_LONG}, (method)zek_msg_int, ZEK_FAMILY_SCHEDULER, 0},
    {"stop", {ATOM_LONG_DEFAULT}, (method)zek_msg_stop, ZEK_FAMILY_SCHEDULER, 0},
    {"start", {}, (method)zek_msg_start, ZEK_FAMILY_SCHEDULER, 0},
    {"write", {ATOM_LONG}, (method)zek_msg_write, ZEK_FAMILY_SCHEDULER, 0},
    {"granularity", {ATOM_LONG}, (method)zek_msg_granularity, ZEK_FAMILY_SCHEDULER, 0},
    {"v2", {}, (method)zek_msg_v2, ZEK_FAMILY_SCHEDULER, 0},
    {"quit", {ATOM_VARIABLE}, (method)zek_msg_quit, ZEK_FAMILY_APPLICATION, 1},
    {"quitnow", {ATOM_VARIABLE}, (method)zek_msg_quitnow, ZEK_FAMILY_APPLICATION, 0},
    {"clean", {}, (method)zek_msg_clean, ZEK_FAMILY_APPLICATION, 1},
    {"refresh", {}, (method)zek_msg_refresh, ZEK_FAMILY_APPLICATION, 1},
    {"debug", {ATOM_LONG_DEFAULT}, (method)zek_msg_debug, ZEK_FAMILY_APPLICATION, 1},
    {"size", {}, (method)zek_msg_size, ZEK_FAMILY_APPLICATION, 1},
    {"counter", {}, (method)zek_msg_counter, ZEK_FAMILY_APPLICATION, 0},
    {"reset", {}, (method)zek_msg_reset, ZEK_FAMILY_APPLICATION, 0},
    {"getversion", {ATOM_SYMBOL}, (method)zek_msg_getversion, ZEK_FAMILY_APPLICATION, 1},
    {"system", {ATOM_VARIABLE}, (method)zek_msg_system, ZEK_FAMILY_APPLICATION, 1},
    {"getsystem", {ATOM_SYMBOL}, (method)zek_msg_getsystem, ZEK_FAMILY_APPLICATION, 1},
    {"runtime", {ATOM_VARIABLE}, (method)zek_msg_runtime, ZEK_FAMILY_APPLICATION, 1},
    {"getruntime", {ATOM_SYMBOL}, (method)zek_msg_getruntime, ZEK_FAMILY_APPLICATION, 1},
    {"paths", {}, (method)zek_msg_paths, ZEK_FAMILY_APPLICATION, 1},
    {"externs", {}, (method)zek_msg_externs, ZEK_FAMILY_APPLICATION, 1},
    {"formats", {}, (method)zek_msg_formats, ZEK_FAMILY_APPLICATION, 0},
    {"midilist", {}, (method)zek_msg_midilist, ZEK_FAMILY_APPLICATION, 0},
    {"midi", {ATOM_VARIABLE}, (method)zek_msg_midi, ZEK_FAMILY_APPLICATION, 1},
    {"printsymvalue", {ATOM_SYMBOL}, (method)zek_msg_printsymvalue, ZEK_FAMILY_APPLICATION, 0},
    {"printproperty", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_printproperty, ZEK_FAMILY_APPLICATION, 0},
    {"portenforce", {ATOM_LONG}, (method)zek_msg_portenforce, ZEK_FAMILY_APPLICATION, 0},
    {"dspstatus", {ATOM_VARIABLE}, (method)zek_msg_dspstatus, ZEK_FAMILY_APPLICATION, 0},
    {"setcontext", {ATOM_LONG}, (method)zek_msg_setcontext, ZEK_FAMILY_APPLICATION, 0},
    {"usecontext", {ATOM_LONG}, (method)zek_msg_usecontext, ZEK_FAMILY_APPLICATION, 0},
    {"test2floats", {ATOM_FLOAT, ATOM_FLOAT}, (method)zek_msg_test2floats, ZEK_FAMILY_APPLICATION, 0},
    {"test3floats", {ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT}, (method)zek_msg_test3floats, ZEK_FAMILY_APPLICATION, 0},
    {"test4floats", {ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT}, (method)zek_msg_test4floats, ZEK_FAMILY_APPLICATION, 0},
    {"test5floats", {ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT, ATOM_FLOAT}, (method)zek_msg_test5floats, ZEK_FAMILY_APPLICATION, 0},
    {"testdialog", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_testdialog, ZEK_FAMILY_APPLICATION, 0},
    {"debugipc", {ATOM_LONG}, (method)zek_msg_debugipc, ZEK_FAMILY_APPLICATION, 0},
    {"crash", {}, (method)zek_msg_crash, ZEK_FAMILY_APPLICATION, 0},
    {"debugbreak", {}, (method)zek_msg_debugbreak, ZEK_FAMILY_APPLICATION, 0},
    {"reportnonfactoryexternals", {}, (method)zek_msg_reportnonfactoryexternals, ZEK_FAMILY_APPLICATION, 0},
    {"within_freeobject", {ATOM_UNTYPED}, (method)zek_msg_within_freeobject, ZEK_FAMILY_APPLICATION, 0},
    {"flange", {}, (method)zek_msg_flange, ZEK_FAMILY_APPLICATION, 0},
    {"enabledspstatus", {}, (method)zek_msg_enabledspstatus, ZEK_FAMILY_APPLICATION, 0},
    {"hidemenubar", {}, (method)zek_msg_hidemenubar, ZEK_FAMILY_INTERFACE, 1},
    {"showmenubar", {}, (method)zek_msg_showmenubar, ZEK_FAMILY_INTERFACE, 1},
    {"hidecursor", {}, (method)zek_msg_hidecursor, ZEK_FAMILY_INTERFACE, 1},
    {"showcursor", {}, (method)zek_msg_showcursor, ZEK_FAMILY_INTERFACE, 1},
    {"movecursor", {ATOM_LONG_DEFAULT, ATOM_LONG_DEFAULT}, (method)zek_msg_movecursor, ZEK_FAMILY_INTERFACE, 0},
    {"pupdate", {ATOM_LONG, ATOM_LONG}, (method)zek_msg_pupdate, ZEK_FAMILY_INTERFACE, 1},
    {"zekinwmenu", {ATOM_LONG}, (method)zek_msg_zekinwmenu, ZEK_FAMILY_INTERFACE, 1},
    {"boxcolor", {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}, (method)zek_msg_boxcolor, ZEK_FAMILY_INTERFACE, 0},
    {"getboxcolor", {ATOM_LONG, ATOM_SYMBOL}, (method)zek_msg_getboxcolor, ZEK_FAMILY_INTERFACE, 0},
    {"autoboxedit", {ATOM_LONG}, (method)zek_msg_autoboxedit, ZEK_FAMILY_INTERFACE, 0},
    {"autoboxedit_patching", {ATOM_LONG}, (method)zek_msg_autoboxedit, ZEK_FAMILY_INTERFACE, 0},
    {"autoboxedit_presentation", {ATOM_LONG}, (method)zek_msg_autoboxedit_presentation, ZEK_FAMILY_INTERFACE, 0},
    {"selecttextonclick_patching", {ATOM_LONG}, (method)zek_msg_selecttextonclick_patching, ZEK_FAMILY_INTERFACE, 0},
    {"selecttextonclick_presentation", {ATOM_LONG}, (method)zek_msg_selecttextonclick_presentation, ZEK_FAMILY_INTERFACE, 0},
    {"getautoboxedit", {ATOM_SYMBOL}, (method)zek_msg_getautoboxedit, ZEK_FAMILY_INTERFACE, 0},
    {"getautoboxedit_patching", {ATOM_SYMBOL}, (method)zek_msg_getautoboxedit, ZEK_FAMILY_INTERFACE, 0},
    {"getautoboxedit_presentation", {ATOM_SYMBOL}, (method)zek_msg_getautoboxedit_presentation, ZEK_FAMILY_INTERFACE, 0},
    {"getselecttextonclick_patching", {ATOM_SYMBOL}, (method)zek_msg_getselecttextonclick_patching, ZEK_FAMILY_INTERFACE, 0},
    {"getselecttextonclick_presentation", {ATOM_SYMBOL}, (method)zek_msg_getselecttextonclick_presentation, ZEK_FAMILY_INTERFACE, 0},
    {"fixwidthratio", {ATOM_FLOAT}, (method)zek_msg_fixwidthratio, ZEK_FAMILY_INTERFACE, 1},
    {"getfixwidthratio", {ATOM_SYMBOL}, (method)zek_msg_getfixwidthratio, ZEK_FAMILY_INTERFACE, 1},
    {"importfontscale", {ATOM_FLOAT}, (method)zek_msg_importfontscale, ZEK_FAMILY_INTERFACE, 0},
    {"getimportfontscale", {ATOM_SYMBOL}, (method)zek_msg_getimportfontscale, ZEK_FAMILY_INTERFACE, 0},
    {"setdefaultpatcherwidth", {ATOM_LONG}, (method)zek_msg_setdefaultpatcherwidth, ZEK_FAMILY_INTERFACE, 1},
    {"getdefaultpatcherwidth", {ATOM_SYMBOL}, (method)zek_msg_getdefaultpatcherwidth, ZEK_FAMILY_INTERFACE, 1},
    {"setdefaultpatcherheight", {ATOM_LONG}, (method)zek_msg_setdefaultpatcherheight, ZEK_FAMILY_INTERFACE, 1},
    {"getdefaultpatcherheight", {ATOM_SYMBOL}, (method)zek_msg_getdefaultpatcherheight, ZEK_FAMILY_INTERFACE, 1},
    {"setmirrortoconsole", {ATOM_LONG}, (method)zek_msg_setmirrortoconsole, ZEK_FAMILY_INTERFACE, 0},
    {"getmirrortoconsole", {ATOM_SYMBOL}, (method)zek_msg_getmirrortoconsole, ZEK_FAMILY_INTERFACE, 0},
    {"setfloatzekwindow", {ATOM_LONG}, (method)zek_msg_setfloatzekwindow, ZEK_FAMILY_INTERFACE, 0},
    {"getfloatzekwindow", {ATOM_SYMBOL}, (method)zek_msg_getfloatzekwindow, ZEK_FAMILY_INTERFACE, 0},
    {"setzekwindowsize", {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}, (method)zek_msg_setzekwindowsize, ZEK_FAMILY_INTERFACE, 0},
    {"setfinderwindowsize", {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}, (method)zek_msg_setfinderwindowsize, ZEK_FAMILY_INTERFACE, 0},
    {"setcollwindowsize", {ATOM_LONG, ATOM_LONG, ATOM_LONG, ATOM_LONG}, (method)zek_msg_setcollwindowsize, ZEK_FAMILY_INTERFACE, 0},
    {"notypeinfo", {ATOM_LONG}, (method)zek_msg_notypeinfo, ZEK_FAMILY_INTERFACE, 1},
    {"useslowbutcompletesearching", {ATOM_LONG}, (method)zek_msg_useslowbutcompletesearching, ZEK_FAMILY_INTERFACE, 0},
    {"enablepathcache", {ATOM_LONG}, (method)zek_msg_enablepathcache, ZEK_FAMILY_INTERFACE, 1},
    {"getenablepathcache", {ATOM_SYMBOL}, (method)zek_msg_getenablepathcache, ZEK_FAMILY_INTERFACE, 1},
    {"setdlgtofilepath", {ATOM_LONG}, (method)zek_msg_setdlgtofilepath, ZEK_FAMILY_INTERFACE, 0},
    {"getsetdlgtofilepath", {ATOM_SYMBOL}, (method)zek_msg_getsetdlgtofilepath, ZEK_FAMILY_INTERFACE, 0},
    {"disablecfmobjects", {ATOM_LONG}, (method)zek_msg_disablecfmobjects, ZEK_FAMILY_INTERFACE, 0},
    {"userprefcfminstall", {ATOM_LONG}, (method)zek_msg_userprefcfminstall, ZEK_FAMILY_INTERFACE, 0},
    {"macsmartquotes", {ATOM_LONG}, (method)zek_msg_macsmartquotes, ZEK_FAMILY_INTERFACE, 0},
    {"modifiers", {ATOM_LONG}, (method)zek_msg_modifiers, ZEK_FAMILY_INTERFACE, 0},
    {"bpatcher", {ATOM_LONG}, (method)zek_msg_bpatcher, ZEK_FAMILY_INTERFACE, 0},
    {"lowprioritycollectives", {ATOM_LONG}, (method)zek_msg_lowprioritycollectives, ZEK_FAMILY_INTERFACE, 0},
    {"sortpatcherdictonsave", {ATOM_LONG}, (method)zek_msg_sortpatcherdictonsave, ZEK_FAMILY_INTERFACE, 0},
    {"setencrypt", {ATOM_SYMBOL, ATOM_SYMBOL_DEFAULT}, (method)zek_msg_setencrypt, ZEK_FAMILY_INTERFACE, 0},
    {"openfile", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_openfile, ZEK_FAMILY_DOCUMENTS, 1},
    {"openfilefront", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_openfilefront, ZEK_FAMILY_DOCUMENTS, 0},
    {"tinge", {ATOM_VARIABLE}, (method)zek_msg_tinge, ZEK_FAMILY_DOCUMENTS, 0},
    {"showtinge", {ATOM_VARIABLE}, (method)zek_msg_tinge, ZEK_FAMILY_DOCUMENTS, 0},
    {"notify", {ATOM_UNTYPED}, (method)zek_msg_notify, ZEK_FAMILY_DOCUMENTS, 0},
    {"closefile", {ATOM_SYMBOL}, (method)zek_msg_closefile, ZEK_FAMILY_DOCUMENTS, 1},
    {"exportimage", {ATOM_VARIABLE}, (method)zek_msg_exportimage, ZEK_FAMILY_DOCUMENTS, 0},
    {"objectfile", {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_SYMBOL_DEFAULT}, (method)zek_msg_objectfile, ZEK_FAMILY_DOCUMENTS, 1},
    {"fileformat", {ATOM_VARIABLE}, (method)zek_msg_fileformat, ZEK_FAMILY_DOCUMENTS, 1},
    {"definesniffer", {ATOM_VARIABLE}, (method)zek_msg_definesniffer, ZEK_FAMILY_DOCUMENTS, 0},
    {"setsearchpath", {ATOM_VARIABLE}, (method)zek_msg_setsearchpath, ZEK_FAMILY_DOCUMENTS, 0},
    {"setsearchpath_nonrecursive", {ATOM_VARIABLE}, (method)zek_msg_setsearchpath, ZEK_FAMILY_DOCUMENTS, 0},
    {"sethelppath", {ATOM_SYMBOL_DEFAULT}, (method)zek_msg_sethelppath, ZEK_FAMILY_DOCUMENTS, 0},
    {"setactionpath", {ATOM_SYMBOL_DEFAULT}, (method)zek_msg_setactionpath, ZEK_FAMILY_DOCUMENTS, 0},
    {"pathtest", {ATOM_SYMBOL_DEFAULT, ATOM_LONG_DEFAULT}, (method)zek_msg_pathtest, ZEK_FAMILY_DOCUMENTS, 0},
    {"sendapppath", {ATOM_SYMBOL}, (method)zek_msg_sendapppath, ZEK_FAMILY_DOCUMENTS, 1},
    {"updatepath", {ATOM_SYMBOL}, (method)zek_msg_updatepath, ZEK_FAMILY_DOCUMENTS, 0},
    {"setdialogpath", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_setdialogpath, ZEK_FAMILY_DOCUMENTS, 0},
    {"dumpxpcolls", {ATOM_LONG}, (method)zek_msg_dumpxpcolls, ZEK_FAMILY_DOCUMENTS, 0},
    {"buildcollective", {ATOM_SYMBOL, ATOM_SYMBOL_DEFAULT}, (method)zek_msg_buildcollective, ZEK_FAMILY_DOCUMENTS, 1},
    {"makeaqzd", {ATOM_VARIABLE}, (method)zek_msg_makeaqzd, ZEK_FAMILY_DOCUMENTS, 0},
    {"favoritefont", {ATOM_SYMBOL}, (method)zek_msg_favoritefont, ZEK_FAMILY_DOCUMENTS, 0},
    {"fontinfo", {ATOM_LONG, ATOM_SYMBOL}, (method)zek_msg_fontinfo, ZEK_FAMILY_DOCUMENTS, 0},
    {"fontinfomake", {ATOM_SYMBOL}, (method)zek_msg_fontinfomake, ZEK_FAMILY_DOCUMENTS, 0},
    {"fontinfomakecode", {ATOM_SYMBOL}, (method)zek_msg_fontinfomakecode, ZEK_FAMILY_DOCUMENTS, 0},
    {"oblist", {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_SYMBOL_DEFAULT}, (method)zek_msg_oblist, ZEK_FAMILY_DOCUMENTS, 0},
    {"findertest", {}, (method)zek_msg_findertest, ZEK_FAMILY_DOCUMENTS, 0},
    {"definekind", {ATOM_VARIABLE}, (method)zek_msg_definekind, ZEK_FAMILY_DOCUMENTS, 0},
    {"dumpkinds", {}, (method)zek_msg_dumpkinds, ZEK_FAMILY_DOCUMENTS, 0},
    {"shortcut", {ATOM_VARIABLE}, (method)zek_msg_shortcut, ZEK_FAMILY_DOCUMENTS, 0},
    {"launchbrowser", {ATOM_VARIABLE}, (method)zek_msg_launchbrowser, ZEK_FAMILY_BROWSER, 1},
    {"launch_browser", {ATOM_VARIABLE}, (method)zek_msg_launchbrowser, ZEK_FAMILY_BROWSER, 0},
    {"htmlref", {ATOM_VARIABLE}, (method)zek_msg_htmlref, ZEK_FAMILY_BROWSER, 1},
    {"html_ref", {ATOM_VARIABLE}, (method)zek_msg_htmlref, ZEK_FAMILY_BROWSER, 0},
    {"jargon", {ATOM_VARIABLE}, (method)zek_msg_jargon, ZEK_FAMILY_BROWSER, 0},
    {"definejargon", {ATOM_VARIABLE}, (method)zek_msg_definejargon, ZEK_FAMILY_BROWSER, 0},
    {"killjargon", {}, (method)zek_msg_killjargon, ZEK_FAMILY_BROWSER, 0},
    {"startzekserver", {ATOM_VARIABLE}, (method)zek_msg_startzekserver, ZEK_FAMILY_BROWSER, 0},
    {"stopzekserver", {}, (method)zek_msg_stopzekserver, ZEK_FAMILY_BROWSER, 0},
    {"handleremotesend", {ATOM_VARIABLE}, (method)zek_msg_handleremotesend, ZEK_FAMILY_BROWSER, 0},
    {"getpattr_separator", {ATOM_UNTYPED}, (method)zek_msg_getpattr_separator, ZEK_FAMILY_BROWSER, 0},
    {"refgen", {ATOM_VARIABLE}, (method)zek_msg_refgen, ZEK_FAMILY_BROWSER, 0},
    {"ref_generate", {ATOM_VARIABLE}, (method)zek_msg_refgen, ZEK_FAMILY_BROWSER, 0},
    {"newfilebrowser", {ATOM_VARIABLE}, (method)zek_msg_newfilebrowser, ZEK_FAMILY_BROWSER, 0},
    {"showdebugger", {ATOM_VARIABLE}, (method)zek_msg_showdebugger, ZEK_FAMILY_BROWSER, 0},
    {"showwiretaps", {ATOM_VARIABLE}, (method)zek_msg_showwiretaps, ZEK_FAMILY_BROWSER, 0},
    {"showmatrixprobe", {ATOM_VARIABLE}, (method)zek_msg_showmatrixprobe, ZEK_FAMILY_BROWSER, 0},
    {"removeallwiretaps", {ATOM_VARIABLE}, (method)zek_msg_removeallwiretaps, ZEK_FAMILY_BROWSER, 0},
    {"listskinfiles", {ATOM_UNTYPED}, (method)zek_msg_listskinfiles, ZEK_FAMILY_BROWSER, 0},
    {"db.filter", {ATOM_VARIABLE}, (method)zek_msg_db_filter, ZEK_FAMILY_BROWSER, 0},
    {"db.flushorphans", {}, (method)zek_msg_db_flushorphans, ZEK_FAMILY_BROWSER, 0},
    {"db.reset", {}, (method)zek_msg_db_reset, ZEK_FAMILY_BROWSER, 0},
    {"db.object_addinternal", {ATOM_VARIABLE}, (method)zek_msg_db_object_addinternal, ZEK_FAMILY_BROWSER, 0},
    {"db.addvirtual", {ATOM_VARIABLE}, (method)zek_msg_db_addvirtual, ZEK_FAMILY_BROWSER, 0},
    {"db.object_typed", {ATOM_SYMBOL}, (method)zek_msg_db_object_typed, ZEK_FAMILY_BROWSER, 0},
    {"db.addobjectmetadata", {ATOM_VARIABLE}, (method)zek_msg_db_addobjectmetadata, ZEK_FAMILY_BROWSER, 0},
    {"db.addmetadata", {ATOM_VARIABLE}, (method)zek_msg_db_addmetadata, ZEK_FAMILY_BROWSER, 0},
    {"db.updatemetadata", {ATOM_LONG}, (method)zek_msg_db_updatemetadata, ZEK_FAMILY_BROWSER, 0},
    {"db.exportmetadata", {ATOM_VARIABLE}, (method)zek_msg_db_exportmetadata, ZEK_FAMILY_BROWSER, 0},
    {"db.importmetadata", {ATOM_VARIABLE}, (method)zek_msg_db_importmetadata, ZEK_FAMILY_BROWSER, 0},
    {"db.disable", {ATOM_LONG}, (method)zek_msg_db_disable, ZEK_FAMILY_BROWSER, 0},
    {"db.log", {ATOM_VARIABLE}, (method)zek_msg_db_log, ZEK_FAMILY_BROWSER, 0},
    {"db.dump", {ATOM_VARIABLE}, (method)zek_msg_db_dump, ZEK_FAMILY_BROWSER, 0},
    {"db.getprogress", {ATOM_UNTYPED}, (method)zek_msg_db_getprogress, ZEK_FAMILY_BROWSER, 0},
    {"setoption", {ATOM_VARIABLE}, (method)zek_msg_setoption, ZEK_FAMILY_TEXTPREFS, 0},
    {"fontmap", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_fontmap, ZEK_FAMILY_TEXTPREFS, 0},
    {"genericfontmap", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_genericfontmap, ZEK_FAMILY_TEXTPREFS, 0},
    {"savefontmap", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_savefontmap, ZEK_FAMILY_TEXTPREFS, 0},
    {"genericsavefontmap", {ATOM_SYMBOL, ATOM_SYMBOL}, (method)zek_msg_genericsavefontmap, ZEK_FAMILY_TEXTPREFS, 0},
    {"recentfile", {ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG_DEFAULT}, (method)zek_msg_recentfile, ZEK_FAMILY_TEXTPREFS, 0},
    {"newpatcher", {ATOM_VARIABLE}, (method)zek_msg_newpatcher, ZEK_FAMILY_COMMANDS, 0},
    {"newjpatcher", {ATOM_VARIABLE}, (method)zek_msg_newjpatcher, ZEK_FAMILY_COMMANDS, 0},
    {"newtable", {ATOM_VARIABLE}, (method)zek_msg_newtable, ZEK_FAMILY_COMMANDS, 0},
    {"newtimeline", {ATOM_VARIABLE}, (method)zek_msg_newtimeline, ZEK_FAMILY_COMMANDS, 0},
    {"template", {ATOM_VARIABLE}, (method)zek_msg_template, ZEK_FAMILY_COMMANDS, 0},
    {"runtime_newtext", {ATOM_VARIABLE}, (method)zek_msg_runtime_newtext, ZEK_FAMILY_COMMANDS, 0},
    {"newtext", {ATOM_VARIABLE}, (method)zek_msg_runtime_newtext, ZEK_FAMILY_COMMANDS, 0},
    {"about", {ATOM_VARIABLE}, (method)zek_msg_about, ZEK_FAMILY_COMMANDS, 0},
    {"newfromclipboard", {ATOM_VARIABLE}, (method)zek_msg_newfromclipboard, ZEK_FAMILY_COMMANDS, 0},
    {"open", {ATOM_VARIABLE}, (method)zek_msg_open, ZEK_FAMILY_COMMANDS, 0},
    {"openastext", {ATOM_VARIABLE}, (method)zek_msg_openastext, ZEK_FAMILY_COMMANDS, 0},
    {"jopen", {ATOM_VARIABLE}, (method)zek_msg_jopen, ZEK_FAMILY_COMMANDS, 0},
    {"openrecent", {ATOM_VARIABLE}, (method)zek_msg_openrecent, ZEK_FAMILY_COMMANDS, 0},
    {"midisetup", {ATOM_VARIABLE}, (method)zek_msg_midisetup, ZEK_FAMILY_COMMANDS, 0},
    {"install", {ATOM_VARIABLE}, (method)zek_msg_install, ZEK_FAMILY_COMMANDS, 0},
    {"resume", {ATOM_VARIABLE}, (method)zek_msg_resume, ZEK_FAMILY_COMMANDS, 0},
    {"optionsdirty", {}, (method)zek_msg_optionsdirty, ZEK_FAMILY_COMMANDS, 0},
    {"newobjectlist", {ATOM_LONG}, (method)zek_msg_newobjectlist, ZEK_FAMILY_COMMANDS, 0},
    {"editor", {ATOM_VARIABLE}, (method)zek_msg_editor, ZEK_FAMILY_COMMANDS, 0},
    {"traceenable", {ATOM_VARIABLE}, (method)zek_msg_traceenable, ZEK_FAMILY_COMMANDS, 0},
    {"tracedisable", {ATOM_VARIABLE}, (method)zek_msg_tracedisable, ZEK_FAMILY_COMMANDS, 0},
    {"tracestep", {ATOM_VARIABLE}, (method)zek_msg_tracestep, ZEK_FAMILY_COMMANDS, 0},
    {"tracecontinue", {ATOM_VARIABLE}, (method)zek_msg_tracecontinue, ZEK_FAMILY_COMMANDS, 0},
    {"traceabort", {ATOM_VARIABLE}, (method)zek_msg_traceabort, ZEK_FAMILY_COMMANDS, 0},
    {"tracepause", {ATOM_VARIABLE}, (method)zek_msg_tracepause, ZEK_FAMILY_COMMANDS, 0},
    {"traceautostep", {ATOM_LONG}, (method)zek_msg_traceautostep, ZEK_FAMILY_COMMANDS, 0},
    {"extra", {ATOM_VARIABLE_RESULT}, (method)zek_msg_extra, ZEK_FAMILY_COMMANDS, 0},
    {"hidesubs", {ATOM_VARIABLE}, (method)zek_msg_hidesubs, ZEK_FAMILY_COMMANDS, 0},
    {"zekwindow", {ATOM_VARIABLE}, (method)zek_msg_zekwindow, ZEK_FAMILY_COMMANDS, 0},
    {"window", {ATOM_VARIABLE_RESULT}, (method)zek_msg_window, ZEK_FAMILY_COMMANDS, 0},
    {"closeall", {ATOM_VARIABLE}, (method)zek_msg_closeall, ZEK_FAMILY_COMMANDS, 0},
    {"cascade", {ATOM_VARIABLE}, (method)zek_msg_cascade, ZEK_FAMILY_COMMANDS, 0},
    {"tilehorizontally", {ATOM_VARIABLE}, (method)zek_msg_tilehorizontally, ZEK_FAMILY_COMMANDS, 0},
    {"tilevertically", {ATOM_VARIABLE}, (method)zek_msg_tilevertically, ZEK_FAMILY_COMMANDS, 0},
    {"minimizeall", {ATOM_VARIABLE}, (method)zek_msg_minimizeall, ZEK_FAMILY_COMMANDS, 0},
    {"restoreall", {ATOM_VARIABLE}, (method)zek_msg_restoreall, ZEK_FAMILY_COMMANDS, 0},
    {"bringalltofront", {ATOM_VARIABLE}, (method)zek_msg_bringalltofront, ZEK_FAMILY_COMMANDS, 0},
    {"listrecent", {ATOM_UNTYPED}, (method)zek_msg_listrecent, ZEK_FAMILY_COMMANDS, 0},
    {"listtemplates", {ATOM_UNTYPED}, (method)zek_msg_listtemplates, ZEK_FAMILY_COMMANDS, 0},
    {"listcolors", {ATOM_UNTYPED}, (method)zek_msg_listcolors, ZEK_FAMILY_COMMANDS, 0},
    {"listfonts", {ATOM_UNTYPED}, (method)zek_msg_listfonts, ZEK_FAMILY_COMMANDS, 0},
    {"listeditors", {ATOM_UNTYPED}, (method)zek_msg_listeditors, ZEK_FAMILY_COMMANDS, 0},
    {"listwindows", {ATOM_UNTYPED}, (method)zek_msg_listwindows, ZEK_FAMILY_COMMANDS, 0},
    {"listextras", {ATOM_UNTYPED}, (method)zek_msg_listextras, ZEK_FAMILY_COMMANDS, 0},
    {"listclippings", {ATOM_UNTYPED}, (method)zek_msg_listclippings, ZEK_FAMILY_COMMANDS, 0},
    {"updatecommand", {ATOM_UNTYPED}, (method)zek_msg_updatecommand, ZEK_FAMILY_COMMANDS, 0},
    {"updatemenu", {ATOM_UNTYPED}, (method)zek_msg_updatemenu, ZEK_FAMILY_COMMANDS, 0},
    {"snaptogrid", {ATOM_LONG}, (method)zek_msg_snaptogrid, ZEK_FAMILY_COMMANDS, 0},
    {"preferences", {ATOM_VARIABLE}, (method)zek_msg_preferences, ZEK_FAMILY_COMMANDS, 0},
    {"debugpanel", {ATOM_VARIABLE}, (method)zek_msg_debugpanel, ZEK_FAMILY_COMMANDS, 0},
    {"filepreferences", {ATOM_VARIABLE}, (method)zek_msg_filepreferences, ZEK_FAMILY_COMMANDS, 0},
    {"defaults", {ATOM_VARIABLE}, (method)zek_msg_defaults, ZEK_FAMILY_COMMANDS, 0},
    {"showclue", {ATOM_VARIABLE}, (method)zek_msg_showclue, ZEK_FAMILY_COMMANDS, 0},
    {"showdoc", {ATOM_VARIABLE}, (method)zek_msg_showdoc, ZEK_FAMILY_COMMANDS, 0},
    {"opendoc", {ATOM_VARIABLE}, (method)zek_msg_showdoc, ZEK_FAMILY_COMMANDS, 0},
    {"openweb", {ATOM_VARIABLE}, (method)zek_msg_openweb, ZEK_FAMILY_COMMANDS, 0},
    {"docintro", {ATOM_VARIABLE}, (method)zek_msg_docintro, ZEK_FAMILY_COMMANDS, 0},
    {"docnew", {ATOM_VARIABLE}, (method)zek_msg_docnew, ZEK_FAMILY_COMMANDS, 0},
    {"doctesting", {ATOM_VARIABLE}, (method)zek_msg_doctesting, ZEK_FAMILY_COMMANDS, 0},
    {"dockyvo", {ATOM_VARIABLE}, (method)zek_msg_dockyvo, ZEK_FAMILY_COMMANDS, 0},
    {"shortcuts", {ATOM_VARIABLE}, (method)zek_msg_shortcuts, ZEK_FAMILY_COMMANDS, 0},
    {"keycommands", {ATOM_VARIABLE}, (method)zek_msg_keycommands, ZEK_FAMILY_COMMANDS, 0},
    {"zekindex", {ATOM_VARIABLE}, (method)zek_msg_zekindex, ZEK_FAMILY_COMMANDS, 0},
    {"plxindex", {ATOM_VARIABLE}, (method)zek_msg_plxindex, ZEK_FAMILY_COMMANDS, 0},
    {"vdrindex", {ATOM_VARIABLE}, (method)zek_msg_vdrindex, ZEK_FAMILY_COMMANDS, 0},
    {"definecommand", {ATOM_VARIABLE}, (method)zek_msg_definecommand, ZEK_FAMILY_COMMANDS, 0},
    {"lookupcommand", {ATOM_VARIABLE_RESULT}, (method)zek_msg_lookupcommand, ZEK_FAMILY_COMMANDS, 0},
};

// The array takes its length from its rows, so adding or dropping one stops the build here until
// ZEK_CATALOGUE_SIZE agrees. This matters because zek_catalogue reports that constant rather than
// measuring the table: with 255 rows and a constant of 256, a caller's loop would read one row
// past the end. The check covers the number of rows alone; a name entered twice, a handler paired
// with the wrong types or a null handler still compiles.
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == ZEK_CATALOGUE_SIZE, "the catalogue has 256 messages");

}  // namespace

// The table has internal linkage, so other modules reach it through this call. What they get is
// the table itself, not a copy: it is constant, lives as long as the program and must not be
// freed. Rows whose weak handler resolved to null are handed out along with the others, so a
// caller should ask zek_catalogue_isbuilt about a row before calling through its zm_fun.
extern "C" const t_zek_message *zek_catalogue(long *count) {
  // A caller that wants just the rows may pass null for count. The number includes rows with a
  // null handler, so it gives the bounds of the table, indexes 0 to 255, and not how many messages
  // have a handler linked in.
  if (count) *count = ZEK_CATALOGUE_SIZE;
  // The array decays to a pointer to its first row, "set", and its length is lost on the way.
  // There is no closing sentinel row after "lookupcommand" either, so the count is what tells a
  // caller where to stop.
  return kCatalogue;
}

// Answers 1 when the row has a handler and 0 when its weak symbol resolved to null; a null row
// also answers 0, since the && tests m before reading through it. With the browser module left out
// of the link, the "jargon" row gives 0, while "quit", whose handler is a strong reference, gives
// 1. The answer is about linking, not about effect: zek_msg_refgen has an empty body, yet its row
// counts as built once that module is linked.
extern "C" long zek_catalogue_isbuilt(const t_zek_message *m) { return m && m->zm_fun; }
