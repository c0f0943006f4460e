/* Private: what the file-watch sources show of their records. */
#ifndef ZEK_PATCHER_JPATCHER_FILEWATCH_H
#define ZEK_PATCHER_JPATCHER_FILEWATCH_H

#include "zek/zek.h"

namespace zek_patcher {
/* the manager a client belongs to, or null */
t_object *filewatch_manager(t_object *client);
/* the key under which a manager is stored */
t_symbol *filewatch_key(t_object *manager);
/* the watcher object of a manager */
t_object *filewatch_watcher(t_object *manager);
/* the number of managers alive */
long filewatch_managercount();
}  // namespace zek_patcher

#endif
