/* Private: what the loader and the patcher share while a document is
   read into a patcher.  Main thread. */
#ifndef ZEK_PATCHER_JPATCHER_LOADING_H
#define ZEK_PATCHER_JPATCHER_LOADING_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN
/* nonzero while a patcher document is being read into a patcher */
extern long g_jpatcher_loaddepth;
/* the patcher dictionary being loaded when nothing reads it after the
   load: each box's and cord's dictionary is freed once that box or cord
   is made (or, for the outermost document, read from its text only then),
   so the whole document never lives beside the whole patcher */
extern t_dictionary *g_jpatcher_disposable;
ZEK_EXTERN_C_END

#include <vector>

namespace zek_patcher {
/* Drops from candidates the objects that have an owner: a box holds it, or
   it is a patcher a box holds or that shows a window (the user closes
   that one, so what made it must not). */
void drop_placed(std::vector<void *> &candidates);
}  // namespace zek_patcher

#endif
