/* The shell's kernel start-up, cut to the layers up to ZEK_LAYER_TOP.  A
   step that spans layers runs the parts the linked ones hold, in the
   shell's order within it. */
#include "tests/layers/alone/steps.h"

#include "builtins/newobj_hooks.h"
#include "kernel/objects/class_pending.h"
#include "zek/zek.h"
#include "zek/zek_defaults.h"
#include "zek/zek_jpatcher_helpers.h"
#include "zek/zek_multigraph.h"
#include "zek/zek_sketch.h"

#ifndef ZEK_LAYER_TOP
#error "ZEK_LAYER_TOP names the highest layer linked"
#endif

#define AT(layer) (ZEK_LAYER_TOP >= ZEK_LAYER_##layer)

extern "C" void obfile_initclass(void);
extern "C" void prototype_init5(void); /* patcher/jpatcher_private.h */

namespace {
void critical() {
  critical_new(&g_critical_timer);
  critical_new(&g_critical_clock);
}
void objects() {
  obex_init();
  atomarray_init();
  attr_init();
  string_initclass();
  dictionary_initclass();
#if AT(GRAPHICS)
  sketch_init();
#endif
}
#if AT(FILES)
void files_of_patcher_api() {
#if AT(PATCHER)
  jpatcher_api_init();
#endif
  dependencylist_initclass();
  dependency_initclass();
  zek::class_pending_add(gensym("nobox"), gensym("obfile"), obfile_initclass);
  multigraph_init();
}
#endif
#if AT(SCHEDULING)
void keys_and_transports() {
#if AT(BUILTINS)
  key_initclass();
  keyup_initclass();
#endif
  itm_initclass();
}
#endif
}  // namespace

#define STEP(name, fn) {name, fn}
#if AT(SCHEDULING)
#define IF_SCHEDULING(fn) fn
#else
#define IF_SCHEDULING(fn) nullptr
#endif
#if AT(FILES)
#define IF_FILES(fn) fn
#else
#define IF_FILES(fn) nullptr
#endif
#if AT(BUILTINS)
#define IF_BUILTINS(fn) fn
#else
#define IF_BUILTINS(fn) nullptr
#endif
#if AT(PATCHER)
#define IF_PATCHER(fn) fn
#else
#define IF_PATCHER(fn) nullptr
#endif

const AloneStep kAloneSteps[] = {
    STEP("machoglue_init", nullptr),
    STEP("systhread_init", systhread_init),
    STEP("critical_new", critical),
    STEP("mess_init", mess_init),
    STEP("utils_init", utils_init),
    STEP("obex_init", objects),
    STEP("m_obj_init", IF_BUILTINS(zek::creator_init)),
    STEP("msg_stack_init", msg_stack_init),
    STEP("obj2_init", IF_BUILTINS(obj2_init)),
    STEP("fileformat_init", IF_FILES(fileformat_init)),
    STEP("path_init", IF_FILES(path_init)),
    STEP("xpcoll_init", IF_FILES(xpcoll_init)),
    STEP("fontinfo_init", fontinfo_init),
    STEP("fontmap_init", nullptr),
    STEP("proxy_init", proxy_init),
    STEP("sched_init", IF_SCHEDULING(sched_init)),
    STEP("fileutils_init", IF_FILES(fileutils_init)),
    STEP("boxcolor_init", nullptr),
    STEP("charset_init", charset_init),
    STEP("xmltree_init", IF_FILES(xmltree_init)),
    STEP("jpatcher_api_init", IF_FILES(files_of_patcher_api)),
    STEP("onecopy_init", nullptr),
    STEP("key_initclass", IF_SCHEDULING(keys_and_transports)),
    STEP("path_buildcache", IF_FILES(path_buildcache)),
    STEP("defaults_startup", IF_PATCHER(defaults_startup)),
    STEP("defer_init", IF_SCHEDULING(defer_init)),
    STEP("prototype_init5", IF_PATCHER(prototype_init5)),
    STEP("post_init", post_init),
    STEP("globalsymbol_initclass", globalsymbol_initclass),
    STEP("sysexception_set", sysexception_set),
};
const size_t kAloneStepCount = sizeof kAloneSteps / sizeof kAloneSteps[0];
