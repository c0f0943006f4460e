/* Loading patchers and files, and the host's start-up hooks that plug-ins
   may call: a file named with its folder path id, a patcher text already
   in memory, the running main-loop serial.
   Defined in libzekhost. */
#ifndef ZEK_LOADER_H
#define ZEK_LOADER_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void *fileload(const char *name, short path);
ZEK_API void *fileload_extended(const char *name, short path, t_fourcc type, short ac, t_atom *av, long *err);
ZEK_API void *onecopy_fileload(const char *name, short path);
ZEK_API void *intload(const char *name, short path, long ignored, short ac, t_atom *av, long edit);
ZEK_API void *stringload(const char *name);
ZEK_API void *nameload(const char *name, short ac, t_atom *av, long front, long *err);
ZEK_API void *nameload_unique(const char *name, short ac, t_atom *av, long front, long reuse, long *err);
ZEK_API void *lowload_jpatcher_frombuffer(const char *text, long length);
ZEK_API void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_object *prototype);
ZEK_API void loader_setpath(long type, short path);
ZEK_API void crosshatch(t_atom *out);
ZEK_API void *resource_install(const char *name);
ZEK_API void *force_install(void);
ZEK_API void collective_load(void);
/* raised at every tick of the main timer */
ZEK_API long serialno(void);
ZEK_API void zyqf_init(void);
ZEK_API void zyqf_idle(void);

ZEK_EXTERN_C_END

#endif
