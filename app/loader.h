/* Private: the patcher and object loader. */
#ifndef ZEK_APP_LOADER_H
#define ZEK_APP_LOADER_H

#include "zek/zek.h"
#include "zek/zek_loader.h"
#include "patcher/jpatcher_loading.h"

ZEK_EXTERN_C_BEGIN
/* the creator's answer for a class name it does not know (when no other
   loader is installed) */
ZEK_API void *newload_unknown(t_symbol *classname, long ac, t_atom *av);
ZEK_API void loader_setpath(long type, short path);
ZEK_API long loader_setdisablesetoldreadatom(long value);
ZEK_API long loader_loadunderway(void);
/* patcher texts parsed so far (the dictionary cache saves the others) */
ZEK_API long loader_parsecount(void);
ZEK_API long loader_nounlock(void);
ZEK_API void newobject_reset(void);
ZEK_API void crosshatch(t_atom *out);
ZEK_API void *extload(const char *name, short path, t_symbol *classname, long ac, t_atom *av);
ZEK_API void *lowload_type(const char *name, short path, t_fourcc type, short ac, t_atom *av, long edit);
ZEK_API t_object *jpatcher_load(const char *name, short path, long ac, t_atom *av);
ZEK_API void *intload(const char *name, short path, long ignored, short ac, t_atom *av, long edit);
ZEK_API void *intload_type(const char *name, short path, t_fourcc type, t_symbol *classname, short ac,
                           t_atom *av, long edit);
ZEK_API void *fileload(const char *name, short path);
ZEK_API void *fileload_type(const char *name, short path, t_fourcc type);
ZEK_API void *fileload_unique(const char *name, short path, t_fourcc type, long reuse);
ZEK_API void *fileload_extended(const char *name, short path, t_fourcc type, short ac, t_atom *av, long *err);
ZEK_API void *primload(const char *name, short path);
ZEK_API void *primload_type(const char *name, short path, t_fourcc type);
ZEK_API long startupfile(const char *name, short path, t_fourcc type);
ZEK_API void *nameload_unique(const char *name, short ac, t_atom *av, long front, long reuse, long *err);
ZEK_API void *nameload(const char *name, short ac, t_atom *av, long front, long *err);
ZEK_API void *stringload(const char *name);
ZEK_API void *stringload_unique(const char *name, long reuse);
ZEK_API long dropload(const char *name, short path);
/* dropload, whose answer stays "taken" (1) when loading gave nothing; with
   *opened 1 only when something came out: a patcher, an open collective,
   an installed bundle */
ZEK_API long dropload_opened(const char *name, short path, long *opened);
ZEK_API void menuload(void);
ZEK_API void *lowload_jpatcher_frombuffer(const char *text, long length);
ZEK_API void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_object *prototype);
ZEK_API void loader_resume_hook(void);
ZEK_EXTERN_C_END

#endif
