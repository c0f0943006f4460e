/* What a fuzz target needs once before its first input: the kernel, with
   console lines dropped so that millions of runs print nothing.  The
   system console (cpost) writes to standard output itself, past the
   capture: that goes to nowhere too (libFuzzer reports on standard error). */
#ifndef ZEK_FUZZ_SUPPORT_H
#define ZEK_FUZZ_SUPPORT_H

#include <fcntl.h>
#include <unistd.h>

#include "kernel/text/console_sink.h"
#include "zek/zek.h"

inline void zek_fuzz_ready() {
  static bool ready = [] {
    zek_kernel_init();
    zek_console_setcapture([](void *, t_object *, long, const char *) {}, nullptr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, 1);
      close(null);
    }
    return true;
  }();
  (void)ready;
}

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
