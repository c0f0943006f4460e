/* Private to the file layer: the file-name cache of the search folders. */
#ifndef ZEK_FILES_PATHCACHE_PRIVATE_H
#define ZEK_FILES_PATHCACHE_PRIVATE_H

#include "zek/zek.h"
#include "zek/zek_path.h"

struct t_pathcache_fast;

extern "C" {
ZEK_API t_pathcache_fast *path_getcache(void);
ZEK_API void path_buildcache(void);
/* Frees the cache (the program's end, and tests). */
ZEK_API void path_freecache(void);
ZEK_API long pathcache_fast_addfolder(t_pathcache_fast *cache, short id);
ZEK_API void pathcache_fast_removefolder(t_pathcache_fast *cache, short id);
ZEK_API long pathcache_fast_locatefile(t_pathcache_fast *cache, char *name, short *id, t_fourcc *type,
                                       const t_fourcc *types, short count);
ZEK_API long pathcache_fast_getsize(t_pathcache_fast *cache);
/* Whether the cache holds any file of this name, of whatever type, even
   one gone from the disk since. */
ZEK_API bool pathcache_fast_knows(t_pathcache_fast *cache, const char *name, const t_fourcc *types, short count);
ZEK_API void pathcache_fast_clear(t_pathcache_fast *cache);
}

#endif
