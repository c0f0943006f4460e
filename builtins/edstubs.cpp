/* The old editor and offscreen entry points: each says it is gone.  The
   unpublished ones keep C linkage so that old code still links. */
#include "zek/zek.h"
#include "zek/zek_edstubs.h"

extern "C" {
void *ed_new(t_object *) {
  error("ed_new: no longer supported");
  return nullptr;
}
void ed_settext(void *, char **, long) { error("ed_settext: no longer supported"); }
void ed_vis(void *) { error("ed_vis: no longer supported"); }
void off_tooff(void *, void *, void *) { bug("off_tooff: not supported"); }

ZEK_API void ed_open(void *) { bug("ed_open: need to implement"); }
ZEK_API void ed_openfile(void *) { bug("ed_openfile: need to implement"); }
ZEK_API void ed_binbuf(void *) { bug("ed_binbuf: need to implement"); }
ZEK_API void *off_new(void *) {
  bug("off_new: not supported");
  return nullptr;
}
ZEK_API void off_free(void *) { bug("off_free: not supported"); }
ZEK_API void off_copy(void *) { bug("off_copy: not supported"); }
ZEK_API void off_copyrect(void *) { bug("off_copyrect: not supported"); }
ZEK_API void off_maxrect(void *) { bug("off_maxrect: not supported"); }
ZEK_API void off_size(void *) { bug("off_size: not supported"); }
}
