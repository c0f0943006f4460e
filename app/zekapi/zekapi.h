/* Private: the host's side of the plug-in API shim. */
#ifndef ZEK_APP_ZEKAPI_H
#define ZEK_APP_ZEKAPI_H

#include "zek/zek_types.h"

#define ZEKAPI_SONAME "libzekapi.so.1"

ZEK_EXTERN_C_BEGIN
/* the names the host publishes, by group, in the generated table */
struct zekapi_hostentry {
  const char *name;
  void (*fn)(void);
  int group;
  unsigned setter_hash; /* the loader's hash of "fset_" and the name */
};
extern const struct zekapi_hostentry zekapi_hosttable[];
extern const int zekapi_hostcount;

/* finds the shim (the program's ../lib/zekruntime first, then the system
   path), loads it into the global scope and publishes every name */
ZEK_API void machoglue_init(void);
ZEK_API void machoglue_close(void);
ZEK_API void *machoglue_shim(void);
/* a library by name: privatefolder first, then the system path; loaded
   RTLD_NOW | RTLD_GLOBAL.  null when neither loads. */
ZEK_API void *machoglue_get_from(const char *privatefolder, const char *name);
ZEK_API void *machoglue_get(const char *name);
/* abi_set(1), then every setter the shim has, groups 1 to 28 in order;
   answers how many names were published */
ZEK_API long zekapi_publish(void *shim);
/* a system library, loaded with its own scope: 0, or -4960 */
ZEK_API long LoadFrameworkBundle(const char *name, void **bundle);
ZEK_EXTERN_C_END

#endif
