/* The life cycle's fixed orders: the 52 start-up steps and the 18
   shutdown steps, each calling one function of the module that owns it.
   Main thread. */
#include "app/startup.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "app/shell.h"
#include "app/zek_object.h"
#include "kernel/objects/class_pending.h"
#include "zek/zek_bitwrap.h"
#include "zek/zek_keyboard.h"
#include "zek/zek_multigraph.h"
#include "zek/zek_parameter.h"
#include "zek/zek_sketch.h"
#include "app/interface.h"
#include "app/startupfolders.h"
#include "app/zekapi/zekapi.h"
#include "zek/zek_preferences.h"
#include "zek/zek_sysmenu.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "kernel/text/console_sink.h"
#include "zek/zek_jwind.h"
#include "patcher/jpatcher_private.h"

namespace {

zek_step_observer s_observer;
void *s_observer_arg;

/* Carbon-only steps keep their place in the order and do nothing here:
   Gestalt, the current resource file, the scrap. */
void nothing() {}
const char kShellStep = 0;

void step_plug_setoptions() { plug_setoptions(1, 1, 0); }
void step_critical_new() {
  critical_new(&g_critical_timer);
  critical_new(&g_critical_clock);
}
void step_getappname() { sysinfo_getappname(); }
/* the value classes and the sketch classes are made with the object system */
void step_obex_init() {
  obex_init();
  atomarray_init();
  attr_init();
  string_initclass();
  dictionary_initclass();
  sketch_init();
  parameter_init();
}
void step_machoglue_init() { machoglue_init(); }
void step_get_zekversion() { get_zekversion(); }
void step_fontmap_init() { fontmap_init(); }
void step_boxcolor_init() { boxcolor_init(); }
/* the patcher library's helpers that later modules made with it */
void step_jpatcher_api_init() {
  jpatcher_api_init();
  dependencylist_initclass();
  dependency_initclass();
  /* the file object waits for its first look-up: most runs make none */
  zek::class_pending_add(gensym("nobox"), gensym("obfile"), obfile_initclass);
  multigraph_init();
}
/* the console opens at start-up when it was open at the last quit */
void step_preferences_startup() {
  preferences_startup();
  if (g_zek_startupwind) post_shownew();
}
void step_onecopy_init() { onecopy_init(); }
void step_keys_and_transports() {
  key_initclass();
  keyup_initclass();
  itm_initclass();
}
void step_startup_load() {
  startup_load("extensions");
  startup_load("init");
}
void step_midi_and_scheduler() {
  sched_midiinit();
  sched_start();
}
void step_sysmenu_init() { sysmenu_init(); }
void step_interface_init() { interface_init(); }
void step_prototype_init5() { prototype_init5(); }
void step_single_open() { single_open(); }
void step_path_setdefault() { path_setdefault(path_getapppath(), 0); }
void step_setsleep() {
  if (t_object *z = gensym("zek")->s_thing) object_method_long(z, gensym("setsleep"), 2, nullptr);
}
void step_showclue() {
  if (!g_clue_startupwind) return;
  if (t_object *z = gensym("zek")->s_thing) object_method_typed(z, gensym("showclue"), 0, nullptr, nullptr);
}

void step_preferences_shutdown() { preferences_shutdown(); }
void step_swatches_shutdown() { swatches_shutdown(); }
void step_fontpanel_shutdown() { fontpanel_shutdown(); }
void step_recent_save() { recent_save(); }
void step_jwind_close_temporaries() { jwind_close_temporaries(); }
void step_machoglue_close() { machoglue_close(); }

/* The toolkit's own teardown never runs: whatever is queued for the
   console and the standard streams goes out, then the process ends. */
int s_exit_status = 0; /* main thread */

void step_exit() {
  console_flush();
  fflush(stdout);
  fflush(stderr);
  _exit(s_exit_status);
}

#define SELF(fn) (const void *)&fn
#define STEP(n, name, run, kernel, target) {n, name, run, kernel, (const void *)(target)}

const t_zek_step kStartup[] = {
    STEP(1, "path_getappfileref", path_getappfileref, 0, SELF(path_getappfileref)),
    STEP(2, "Gestalt", nothing, 0, SELF(kShellStep)),
    STEP(3, "CurResFile", nothing, 0, SELF(kShellStep)),
    STEP(4, "machoglue_init", step_machoglue_init, 1, machoglue_init),
    STEP(5, "plug_setoptions", step_plug_setoptions, 0, SELF(plug_setoptions)),
    STEP(6, "sysinfo_acquire", sysinfo_acquire, 0, SELF(sysinfo_acquire)),
    STEP(7, "systhread_init", systhread_init, 1, SELF(systhread_init)),
    STEP(8, "critical_new", step_critical_new, 1, SELF(critical_new)),
    STEP(9, "mess_init", mess_init, 1, SELF(mess_init)),
    STEP(10, "utils_init", utils_init, 1, SELF(utils_init)),
    STEP(11, "obex_init", step_obex_init, 1, SELF(obex_init)),
    STEP(12, "m_obj_init", m_obj_init, 1, SELF(m_obj_init)),
    STEP(13, "msg_stack_init", msg_stack_init, 1, SELF(msg_stack_init)),
    STEP(14, "obj2_init", obj2_init, 1, SELF(obj2_init)),
    STEP(15, "sysinfo_getappname", step_getappname, 0, SELF(sysinfo_getappname)),
    STEP(16, "fileformat_init", fileformat_init, 1, SELF(fileformat_init)),
    STEP(17, "path_init", path_init, 1, SELF(path_init)),
    STEP(18, "get_zekversion", step_get_zekversion, 0, get_zekversion),
    STEP(19, "xpcoll_init", xpcoll_init, 1, SELF(xpcoll_init)),
    STEP(20, "fontinfo_init", fontinfo_init, 1, SELF(fontinfo_init)),
    STEP(21, "fontmap_init", step_fontmap_init, 1, fontmap_init),
    STEP(22, "proxy_init", proxy_init, 1, SELF(proxy_init)),
    STEP(23, "sched_init", sched_init, 1, SELF(sched_init)),
    STEP(24, "fileutils_init", fileutils_init, 1, SELF(fileutils_init)),
    STEP(25, "boxcolor_init", step_boxcolor_init, 1, boxcolor_init),
    STEP(26, "charset_init", charset_init, 1, SELF(charset_init)),
    STEP(27, "xmltree_init", xmltree_init, 1, SELF(xmltree_init)),
    STEP(28, "jpatcher_api_init", step_jpatcher_api_init, 1, SELF(jpatcher_api_init)),
    STEP(29, "preferences_startup", step_preferences_startup, 0, preferences_startup),
    STEP(30, "onecopy_init", step_onecopy_init, 1, onecopy_init),
    STEP(31, "key_initclass", step_keys_and_transports, 1, SELF(key_initclass)),
    STEP(32, "startup_load", step_startup_load, 0, startup_load),
    STEP(33, "path_buildcache", path_buildcache, 1, SELF(path_buildcache)),
    STEP(34, "defaults_startup", defaults_startup, 1, SELF(defaults_startup)),
    STEP(35, "sched_midiinit", step_midi_and_scheduler, 0, SELF(sched_midiinit)),
    STEP(36, "defer_init", defer_init, 1, SELF(defer_init)),
    STEP(37, "sysmenu_init", step_sysmenu_init, 0, sysmenu_init),
    STEP(38, "interface_init", step_interface_init, 0, interface_init),
    STEP(39, "prototype_init5", step_prototype_init5, 1, prototype_init5),
    STEP(40, "post_init", post_init, 1, SELF(post_init)),
    STEP(41, "bitwrap_init", bitwrap_init, 0, SELF(bitwrap_init)),
    STEP(42, "internals_initclass", internals_initclass, 0, SELF(internals_initclass)),
    STEP(43, "globalsymbol_initclass", globalsymbol_initclass, 1, SELF(globalsymbol_initclass)),
    STEP(44, "sysexception_set", sysexception_set, 1, SELF(sysexception_set)),
    STEP(45, "single_open", step_single_open, 0, single_open),
    STEP(46, "path_setdefault", step_path_setdefault, 0, SELF(path_setdefault)),
    STEP(47, "EventStartHack", EventStartHack, 0, SELF(EventStartHack)),
    STEP(48, "kernel_init", kernel_init, 0, SELF(kernel_init)),
    STEP(49, "setsleep", step_setsleep, 0, SELF(kShellStep)),
    STEP(50, "showclue", step_showclue, 0, SELF(kShellStep)),
    STEP(51, "app_setup", app_setup, 0, SELF(app_setup)),
    STEP(52, "return", nothing, 0, SELF(kShellStep)),
};

const t_zek_step kShutdown[] = {
    STEP(1, "obex_shutdown", obex_shutdown, 0, SELF(obex_shutdown)),
    STEP(2, "preferences_shutdown", step_preferences_shutdown, 0, preferences_shutdown),
    STEP(3, "defaults_shutdown", defaults_shutdown, 0, SELF(defaults_shutdown)),
    STEP(4, "swatches_shutdown", step_swatches_shutdown, 0, SELF(swatches_shutdown)),
    STEP(5, "fontpanel_shutdown", step_fontpanel_shutdown, 0, SELF(fontpanel_shutdown)),
    STEP(6, "fileutils_saveprefs", fileutils_saveprefs, 0, SELF(fileutils_saveprefs)),
    STEP(7, "path_saveprefpaths", path_saveprefpaths, 0, SELF(path_saveprefpaths)),
    STEP(8, "recent_save", step_recent_save, 0, recent_save),
    STEP(9, "sched_close", sched_close, 0, SELF(sched_close)),
    STEP(10, "jwind_close_temporaries", step_jwind_close_temporaries, 0, SELF(jwind_close_temporaries)),
    STEP(11, "path_deletetempfiles", path_deletetempfiles, 0, SELF(path_deletetempfiles)),
    STEP(12, "quittask_exec", quittask_exec, 0, SELF(quittask_exec)),
    STEP(13, "sysinfo_shutdown", sysinfo_shutdown, 0, SELF(sysinfo_shutdown)),
    STEP(14, "xpcoll_close", xpcoll_close, 0, SELF(xpcoll_close)),
    STEP(15, "bitwrap_quit", bitwrap_quit, 0, SELF(bitwrap_quit)),
    STEP(16, "ClearCurrentScrap", nothing, 0, SELF(kShellStep)),
    STEP(17, "machoglue_close", step_machoglue_close, 0, machoglue_close),
    STEP(18, "ExitToShell", step_exit, 0, SELF(kShellStep)),
};

static_assert(sizeof kStartup / sizeof kStartup[0] == ZEK_STARTUP_STEPS, "52 start-up steps");
static_assert(sizeof kShutdown / sizeof kShutdown[0] == ZEK_SHUTDOWN_STEPS, "18 shutdown steps");

void run_steps(const char *phase, const t_zek_step *steps, long n, bool kernel_only) {
  for (long i = 0; i < n; i++) {
    const t_zek_step &s = steps[i];
    if (kernel_only && !s.zs_kernel) continue;
    if (s_observer) s_observer(phase, &s, s_observer_arg);
    if (s.zs_target) s.zs_run();
  }
}

std::once_flag s_kernel_once;
bool s_started;

}  // namespace

extern "C" const t_zek_step *zek_startup_steps(long *count) {
  if (count) *count = ZEK_STARTUP_STEPS;
  return kStartup;
}

extern "C" const t_zek_step *zek_shutdown_steps(long *count) {
  if (count) *count = ZEK_SHUTDOWN_STEPS;
  return kShutdown;
}

extern "C" void zek_steps_setobserver(zek_step_observer fn, void *arg) {
  s_observer = fn;
  s_observer_arg = arg;
}

/* The kernel's steps alone, once: what tests and tools start with. */
extern "C" void zek_kernel_init(void) {
  std::call_once(s_kernel_once, [] { run_steps("startup", kStartup, ZEK_STARTUP_STEPS, true); });
}

extern "C" long zek_startup(void) {
  if (s_started) return 0;
  s_started = true;
  bool whole = false;
  std::call_once(s_kernel_once, [&] {
    whole = true;
    run_steps("startup", kStartup, ZEK_STARTUP_STEPS, false);
  });
  /* after zek_kernel_init only the shell's own steps are left */
  if (!whole)
    for (const t_zek_step &s : kStartup)
      if (!s.zs_kernel) {
        if (s_observer) s_observer("startup", &s, s_observer_arg);
        if (s.zs_target) s.zs_run();
      }
  return 0;
}

extern "C" void zek_shutdown(void) {
  run_steps("shutdown", kShutdown, ZEK_SHUTDOWN_STEPS, false);
  _exit(s_exit_status);
}

extern "C" void zek_setexitstatus(int status) { s_exit_status = status; }
