/* Private to the file layer: native paths, the lookup's collective hook
   and the folder lists that the lookup walks. */
#ifndef ZEK_FILES_PATHNAME_PRIVATE_H
#define ZEK_FILES_PATHNAME_PRIVATE_H

#include <string>
#include <utility>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_path.h"

/* The native (Linux) path of a path name in any of its forms; false when
   the name cannot be converted. */
bool pathname_tonative(const char *name, std::string *native);
/* The kind-1 slash form of a native absolute path. */
std::string pathname_fromnative(const std::string &native);

/* Stands in for the application and support folders (kind-1 names, null:
   the real folder) so that name conversion can be shown on fixed roots. */
void pathname_setroots(const char *app, const char *support);

/* Searching open collectives: 0 and the entry when found, its entry flags
   in *flags (0x20: low priority).  Until collectives are installed every
   name is "not found". */
typedef short (*t_collective_search)(const char *name, short *id, t_fourcc *type, const t_fourcc *types,
                                     short count, long *flags);
void locate_setcollectivesearch(t_collective_search search);
/* Something a bare-name lookup depends on changed (the search folders or
   their cache, the open collectives, the formats, the options): names
   remembered as found nowhere are looked for again. */
void locate_forget(void);

/* One component taken from a document: no separator, ".", ".." or NUL. */
bool pathname_componentok(const char *name, size_t len);

/* What a search folder's watcher runs on the main thread when the folder
   changed: the subtree in the search list and the cache follow the disk. */
void pathlist_rescan(short id);
/* The start-up lists built from an application folder: the default list,
   the support folder ("Quorlan" inside it, else the folder itself) with
   its subfolders but none named "images", then the folder itself. */
void pathlist_startup(short app);
/* Takes a folder and its subfolders out of the search list. */
void pathlist_removesubtree(short id);
/* The search list's root links: (id, recursive flag) in list order. */
void pathlist_roots(std::vector<std::pair<short, short>> *roots);
/* The remote path mirror: its class, and a notice to the current mirror's
   peer (selector "addpath" or "removepath", folder id, flag). */
void pathsync_initclass();
void pathsync_notify(t_symbol *sel, short id, long flag);

#endif
