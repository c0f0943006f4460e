/* Files a patcher needs: the file-usage calls that objects answer
   "fileusage" with, the dependency list that collects them, and building
   a collective from it.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_DEPENDENCY_H
#define ZEK_DEPENDENCY_H

#include "zek_types.h"
#include "zek_binbuf.h"
#include "zek_linklist.h"
#include "zek_path.h"
#include "zek_xpcoll.h"

ZEK_EXTERN_C_BEGIN

enum { DEPENDENCY_FLAG_EXPLICIT = 1, DEPENDENCY_FLAG_FROMONLYFOLDER = 2 };

typedef struct _dependency {
  t_object d_ob;
  t_symbol *d_name;
  t_atom_long d_type;              /* 'fold' for a folder, 0 when not found */
  t_atom_long d_flags;
  t_atom_long d_path;              /* 0 when not found */
  t_atom_long d_diskfilemodtime;
  t_atom_long d_diskfilesize;
  long d_sourcecount;
  t_symbol **d_sources;            /* each once, in order of discovery */
  long d_foundcount;
  t_symbol **d_foundin;            /* the patchers whose walk met it */
} t_dependency;

typedef struct _dependencylist {
  t_object l_ob;
  t_object *l_patcher;
  t_linklist *l_dependencies;
  t_symbol *l_source;
  char l_foldermode;
  t_linklist *l_previous;
  t_symbol *l_patchersource;       /* the patcher being walked */
} t_dependencylist;

/* What the list needs of the patcher model to walk a patcher.  The model
   installs its own; until then boxes are walked through the published
   accessors that exist and a patcher has no folder. */
typedef struct _dependency_patcherwalk {
  t_object *(*firstbox)(t_object *patcher);
  t_object *(*nextbox)(t_object *box);
  t_object *(*boxobject)(t_object *box);
  short (*path)(t_object *patcher);
  long (*numdependencies)(t_object *patcher);
  t_zek_err (*dependencyat)(t_object *patcher, long index, t_symbol **name, t_fourcc *type);
  /* loads a patcher file by name and folder (null when it does not load) */
  t_object *(*load)(const char *name, short path);
  /* the file name recorded in a patcher without a "filename" attribute */
  t_symbol *(*recordedname)(t_object *patcher);
} t_dependency_patcherwalk;

/* null restores the defaults. */
ZEK_API void dependencylist_setpatcherwalk(const t_dependency_patcherwalk *walk);

/* File-usage calls: each appends one message to "#CX". */
ZEK_API void fileusage_addfile(t_binbuf *list, long flags, const char *name, short path);
ZEK_API void fileusage_addfilename(t_binbuf *list, long flags, const char *name);
ZEK_API void fileusage_addpathname(t_binbuf *list, long flags, const char *pathname);
ZEK_API void fileusage_copyfolder(t_binbuf *list, const char *name, long flags);
ZEK_API void fileusage_makefolder(t_binbuf *list, const char *name);

ZEK_API void dependencylist_initclass(void);
ZEK_API void dependency_initclass(void);
ZEK_API t_dependency *dependency_new(t_symbol *name, t_fourcc type);
ZEK_API t_dependencylist *dependencylist_new(t_object *patcher);
ZEK_API void dependencylist_refresh(t_dependencylist *x);
ZEK_API long dependencylist_getsize(t_dependencylist *x);
ZEK_API long dependencylist_getfilteredsize(t_dependencylist *x, long flags);
ZEK_API t_dependency *dependencylist_getindex(t_dependencylist *x, long n);
ZEK_API t_dependency *dependencylist_getnamed(t_dependencylist *x, t_symbol *name, const t_fourcc *types,
                                              short count);
ZEK_API void dependencylist_funall(t_dependencylist *x, method fn, void *arg);
ZEK_API long dependencylist_buildcollective(t_dependencylist *x, t_xpcoll *coll, long flags);
ZEK_API void dependencylist_appendpatcher(t_dependencylist *x, t_object *patcher, t_symbol *source);
ZEK_API void dependencylist_appendbox(t_dependencylist *x, t_object *box);

ZEK_EXTERN_C_END

#endif
