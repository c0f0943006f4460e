/* Private: installing externals (plug-in bundles). */
#ifndef ZEK_APP_BUNDLE_INSTALL_H
#define ZEK_APP_BUNDLE_INSTALL_H

#include "zek/zek.h"

ZEK_EXTERN_C_BEGIN
/* 0 when the external (an open collective's, or a ".qzo" / 'iLaX' bundle)
   was installed; another package gives -1 silently */
ZEK_API short external_load(char *name, short path, t_symbol *classname);
/* a bundle by name and path id; a failure is remembered (and not tried
   again, silently) until the main thread's next low-priority pass */
ZEK_API short external_bundleload(void *image, const char *name, t_symbol *classname, short path);
/* legacy code fragments: only the refusal */
ZEK_API void *external_fragload(char *image, const char *name, t_symbol *classname, short path, long offset);
ZEK_API void external_setcfmdisabled(long disabled);
ZEK_API long external_getcfmdisabled(void);
ZEK_API short GetFragmentOffsetAndSize(const char *file, const char *member, long *offset, long *length);
ZEK_API void *resource_install(const char *name);
ZEK_API void *force_install(void);
ZEK_API void external_close(short resfile);
ZEK_API void Install(void);
ZEK_API void external_forgetfailures(void);
ZEK_EXTERN_C_END

#endif
