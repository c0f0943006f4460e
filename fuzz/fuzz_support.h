/* What a fuzz target needs once before its first input: the kernel, with
   console lines dropped so that millions of runs print nothing.  The
   system console (cpost) writes to standard output itself, past the
   capture: that goes to nowhere too (libFuzzer reports on standard error). */
#ifndef ZEK_FUZZ_SUPPORT_H
#define ZEK_FUZZ_SUPPORT_H

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <unordered_set>
#include <vector>

#include "kernel/text/console_sink.h"
#include "zek/zek.h"

/* Boxes are registered under names from symbol_unique, which lends
   released names again only once its pool is full: until then each input
   that makes a box keeps a new name, its pool entry and its registry slot,
   and libFuzzer, seeing memory kept by input after input, stops checking
   for leaks.  The pool is filled once, through the registry as boxes
   fill it; then objects at many places are registered once, so that the
   registry's table by object (its slots made on first use) has them all. */
inline void zek_fuzz_fill_unique_names() {
  t_object *o = (t_object *)linklist_new();
  if (!o) return;
  std::unordered_set<t_symbol *> seen;
  for (;;) {
    t_symbol *s = symbol_unique();
    bool lent = !seen.insert(s).second;
    object_register(gensym("box"), s, o);
    object_unregister(o);
    if (lent) break;
  }
  object_free(o);
  std::vector<t_object *> many;
  for (int i = 0; i < 40000; i++)
    if (t_object *m = (t_object *)linklist_new()) many.push_back(m);
  /* boxes register in "box", patchers in "nobox" */
  for (const char *ns : {"box", "nobox"})
    for (t_object *m : many) {
      object_register(gensym(ns), symbol_unique(), m);
      object_unregister(m);
    }
  for (t_object *m : many) object_free(m);
}

/* Every patcher enters its id in the patcher-id table and asks the
   live-object table for its serial when freed: both tables make a slot
   list or a shard table on the first use of each slot and keep it, a few
   hundred in all.  Until they are all made, an input that opens a
   document keeps a few blocks, as if it leaked.  The patchers made here
   make them all; what stays per patcher after that is its "pat-" id,
   a symbol, as every name is kept (records taken 160 at a time).  For
   the targets that open documents, after zek_fuzz_ready. */
inline void zek_fuzz_warm_patchers() {
  for (int i = 0; i < 2000; i++)
    if (t_object *p = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr)) object_free(p);
}

/* The font library reads its configuration once and keeps it for the
   life of the process, losing a few blocks of it on the way: the leak
   checker blamed them on the first input that named a family no font
   file is named after.  The configuration is read here first, the
   checker looking away; every later call into the library is checked.
   The library is opened as the text engine opens it, by name, so both
   hold one copy. */
extern "C" void __lsan_disable(void) __attribute__((weak));
extern "C" void __lsan_enable(void) __attribute__((weak));
inline void zek_fuzz_font_configuration() {
  void *lib = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_GLOBAL);
  auto init = lib ? (int (*)())dlsym(lib, "FcInit") : nullptr;
  if (!init) return;
  if (__lsan_disable) __lsan_disable();
  init();
  if (__lsan_enable) __lsan_enable();
}

inline void zek_fuzz_ready() {
  static bool ready = [] {
    zek_kernel_init();
    zek_console_setcapture([](void *, t_object *, long, const char *) {}, nullptr);
    zek_fuzz_fill_unique_names();
    zek_fuzz_font_configuration();
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 1);
      close(null);
    }
    return true;
  }();
  (void)ready;
}

/* libFuzzer times every input from its start, the first one's start-up
   (the kernel, the names filled above, the bundles) included: on a busy
   machine that alone ran past the timeout.  A target that says
   ZEK_FUZZ_START_EARLY runs once on an empty input from its
   initialisation, before the first input and its clock. */
#define ZEK_FUZZ_START_EARLY                                               \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t);          \
  extern "C" int LLVMFuzzerInitialize(int *, char ***) { return LLVMFuzzerTestOneInput(nullptr, 0); }

/* The plug-in bundles of the tree on the search path, as a user's own
   bundles are: a document's class words load them.  Nothing where the
   target is built without them. */
inline void zek_fuzz_plugins() {
#ifdef ZEK_FUZZ_PLUGIN_DIR
  static bool added = [] {
    t_pathobject *p = pathobject_newfromstring(ZEK_FUZZ_PLUGIN_DIR);
    short id = p ? pathobject_genpath(p) : 0;
    pathobject_free(p);
    if (id) path_addpath(id, 1, 0);
    return true;
  }();
  (void)added;
#endif
}

#endif
