/* The published API of the host, one header for plug-ins and embedders.
   Plain C; usable from C99 and C++.
   Defined in libzekhost. */
#ifndef ZEK_H
#define ZEK_H

#include "zek_types.h"
#include "zek_symbol.h"
#include "zek_atom.h"
#include "zek_post.h"
#include "zek_sysmem.h"
#include "zek_systhread.h"
#include "zek_clock.h"
#include "zek_sched.h"
#include "zek_qelem.h"
#include "zek_takeover.h"
#include "zek_systimer.h"
#include "zek_midiport.h"
#include "zek_sysmidi.h"
#include "zek_msgstack.h"
#include "zek_strings.h"
#include "zek_charset.h"
#include "zek_commsym.h"
#include "zek_class.h"
#include "zek_object.h"
#include "zek_linklist.h"
#include "zek_hashtab.h"
#include "zek_connection.h"
#include "zek_olddict.h"
#include "zek_heap.h"
#include "zek_legacy.h"
#include "zek_classic.h"
#include "zek_inlet.h"
#include "zek_outlet.h"
#include "zek_setclock.h"
#include "zek_proxy.h"
#include "zek_globalsymbol.h"
#include "zek_finder.h"
#include "zek_builtins.h"
#include "zek_strings.h"
#include "zek_charset.h"
#include "zek_commsym.h"
#include "zek_expr.h"
#include "zek_binbuf.h"
#include "zek_atombuf.h"
#include "zek_atomutils.h"
#include "zek_alert.h"
#include "zek_fontinfo.h"
#include "zek_systime.h"
#include "zek_sysparallel.h"
#include "zek_itm.h"
#include "zek_time.h"
#include "zek_plugsync.h"
#include "zek_atomformat.h"
#include "zek_typedcall.h"
#include "zek_atomarray.h"
#include "zek_dictionary.h"
#include "zek_attr.h"
#include "zek_json.h"
#include "zek_sndfile.h"
#include "zek_xmltree.h"
#include "zek_sysfile.h"
#include "zek_path.h"
#include "zek_filewatch.h"
#include "zek_fileformat.h"
#include "zek_toolfile.h"
#include "zek_binfile.h"
#include "zek_jgraphics.h"
#include "zek_jdesktop.h"
#include "zek_mgraphics.h"
#include "zek_bitwrap.h"
#include "zek_rectplace.h"
#include "zek_dialog.h"
#include "zek_asyncfile.h"
#include "zek_obfile.h"
#include "zek_compression.h"
#include "zek_geometry.h"
#include "zek_jpatcher_helpers.h"
#include "zek_defaults.h"
#include "zek_jbox.h"
#include "zek_loadbang.h"
#include "zek_jpatchline.h"
#include "zek_jpatcher_api.h"
#include "zek_jpatcher_query.h"
#include "zek_jpatchercontroller.h"
#include "zek_jundo.h"
#include "zek_loader.h"
#include "zek_keyboard.h"
#include "zek_xpcoll.h"
#include "zek_dependency.h"
#include "zek_multigraph.h"
#include "zek_remote.h"
#include "zek_parameter.h"
#include "zek_paramcolor.h"
#include "zek_paramhub.h"

ZEK_EXTERN_C_BEGIN

/* Starts the kernel services built so far, in start-up order, once; later
   calls do nothing.  Lets tests and embedders run without the shell. */
ZEK_API void zek_kernel_init(void);

/* The debug setting (the zek object's "debug" message): while non-zero the
   kernel posts extra trace lines. */
ZEK_API extern short g_zek_debug;

ZEK_EXTERN_C_END

/* A plug-in's entry point.  The loader looks the bundle's "main" up and
   calls it once with the bundle; C++ forbids a function of that name and
   signature, so the entry carries another name and the symbol "main":
     ZEK_EXT_MAIN(bundle) { ... class_register(...); return 0; } */
#define ZEK_EXT_MAIN(arg)                                                              \
  ZEK_EXTERN_C_BEGIN                                                                   \
  __attribute__((visibility("default"))) int zek_ext_main(void *arg) __asm__("main"); \
  ZEK_EXTERN_C_END                                                                     \
  int zek_ext_main(void *arg)

#endif
