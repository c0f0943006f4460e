/* The documentation query object ("ezquery" in "box"): statements over
   the documentation database, values bound as parameters.  The
   documentation module names the database file.
   Defined in libzekhost. */
#ifndef ZEK_EZQUERY_H
#define ZEK_EZQUERY_H

#include "zek_types.h"

ZEK_EXTERN_C_BEGIN

ZEK_API void ezquery_initclass(void);
/* the database file (opened read-only by each query object); empty or
   null: queries answer nothing.  Until it is called, both query classes
   open EZQUERY_DEFAULT_DATABASE beside the support folder.  Also makes
   the "sqlite" class of the documentation window. */
ZEK_API void ezquery_setdatabase(const char *path);
#define EZQUERY_DEFAULT_DATABASE "zekdocs.db"
/* the name "sqlite" objects give the documentation database */
#define EZQUERY_DOCUMENTATION_DB "__zek5db__"
/* "db.updatemetadata": nothing to do */
ZEK_API void pathcache_update_metadata_summary(void);

/* The object box's autocompletion: class names that begin with text.
   *count 0 and *list untouched when nothing matches; otherwise *list is
   a new array the caller frees with sysmem_freeptr. */
ZEK_API void jnewobj_autocompletion_query(t_object *box, const char *text, long *count, t_symbol ***list);

ZEK_EXTERN_C_END

#endif
