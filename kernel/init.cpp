/* Kernel start-up without the application shell: the shell's start-up
   order, as far as the services built so far reach.  Each module adds its
   step at its place in that order. */
#include "zek/zek.h"
#include "zek/zek_keyboard.h"
#include "zek/zek_sketch.h"

#include <mutex>

short g_zek_debug;

extern "C" void prototype_init5(void);

extern "C" void zek_kernel_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    systhread_init();
    critical_new(&g_critical_timer);
    critical_new(&g_critical_clock);
    mess_init();
    utils_init();
    obex_init();
    /* the value classes of the object model, made with it */
    atomarray_init();
    attr_init();
    string_initclass();
    dictionary_initclass();
    /* the sketch classes close the object model's start-up */
    sketch_init();
    m_obj_init();
    msg_stack_init();
    obj2_init();
    proxy_init();
    fileformat_init();
    /* the path table, the application folder and the search lists */
    path_init();
    xpcoll_init();
    fontinfo_init();
    sched_init();
    charset_init();
    xmltree_init();
    /* the patcher library's classes, before the preferences */
    jpatcher_api_init();
    dependencylist_initclass();
    dependency_initclass();
    fileutils_init();
    obfile_initclass();
    multigraph_init();
    /* the preferences */
    key_initclass();
    keyup_initclass();
    itm_initclass();
    /* the "extensions" and "init" folders, then the path cache, come first */
    path_buildcache();
    defaults_startup();
    /* sched_midiinit and sched_start are the shell's (they start MIDI and
       the timer thread) */
    defer_init();
    prototype_init5();
    post_init();
    globalsymbol_initclass();
    sysexception_set();
  });
}
