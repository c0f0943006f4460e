/* File watchers, file kinds, code bundles, temporary copies and the
   legacy string-list resources.
   Defined in libzekhost. */
#ifndef ZEK_FILEWATCH_H
#define ZEK_FILEWATCH_H

#include "zek_types.h"
#include "zek_path.h"

ZEK_EXTERN_C_BEGIN

/* ---- file watchers ----
   A watcher tells its owner "filechanged" (file name as text, path id),
   always on the main thread, when the file's modification date has moved
   forward (whole seconds).  An empty name, or the name of a folder inside
   the id's folder, watches that folder itself. */
ZEK_API t_object *filewatcher_new(t_object *owner, short id, const char *name);
ZEK_API void filewatcher_start(t_object *watcher);
ZEK_API void filewatcher_stop(t_object *watcher);
/* Forgets the recorded date: the owner hears of the present file at once. */
ZEK_API void filewatcher_forceupdate(t_object *watcher);

/* ---- file kinds ---- */
ZEK_API long filekind_add(t_symbol *kind, t_symbol *suffix, t_fourcc type, t_symbol *desc);
/* The zek messages "definekind" name [@parent k] [@showextension 0/1]
   [@folder name] and "dumpkinds". */
ZEK_API void filekind_define(long ac, t_atom *av);
ZEK_API void filekind_dump(void);
/* 0 and the kind's name; -1 and "folder" or "file" when it has none. */
ZEK_API long filekind_getname(const char *name, short id, t_symbol **kind);
/* The kind of a file, refined by the folders above it, or null. */
ZEK_API t_object *filekind_getobj(const char *name, short id);
/* -1 without such a kind; else 0, the count and (when not 0) a new block
   of type codes the caller frees with sysmem_freeptr, *made set to 1. */
ZEK_API long filekind_getfiletypes(t_symbol *kind, long *count, t_fourcc **types, char *made);
ZEK_API long filekind_getproperty(t_symbol *kind, t_symbol *attr, long *ac, t_atom **av);

/* ---- code bundles ----
   A bundle is a folder "Name.ext/" holding "Contents/Info.plist" (an XML
   property list), its executable and "Contents/Resources/". */
typedef struct _zekbundle t_zekbundle;
/* Opens the bundle folder at a native path; null when it is not one. */
ZEK_API t_zekbundle *zekbundle_create(const char *folder);
ZEK_API void zekbundle_release(t_zekbundle *b);
/* The bundle's native folder path. */
ZEK_API const char *zekbundle_path(t_zekbundle *b);
/* The information dictionary (owned by the bundle), or null. */
ZEK_API t_dictionary *zekbundle_getinfodictionary(t_zekbundle *b);
/* Native paths of the executable and the resources folder; 0, or -1
   when the bundle has none. */
ZEK_API short zekbundle_executablepath(t_zekbundle *b, char *out, long size);
ZEK_API short zekbundle_resourcespath(t_zekbundle *b, char *out, long size);
/* Reads a property-list text into a new dictionary (null when it is not
   one). */
ZEK_API t_dictionary *zekbundle_parseplist(const char *text, long length);
/* The bundle whose executable holds the code at the address (a new
   bundle the caller releases), or null. */
ZEK_API t_zekbundle *GetCurrentlyExecutingBundleOfFunction(const void *address);
ZEK_API t_zekbundle *GetCurrentlyExecutingBundle(void);

/* Bundle parts as (name, path id) pairs. */
ZEK_API short path_getbundleplist(const char *bundle, short id, char *name, short *outid);
ZEK_API short path_getbundleexecutable(const char *bundle, short id, char *name, short *outid);
ZEK_API short path_getbundleresfile(const char *bundle, short id, char *name, short *outid);
ZEK_API short path_getbundlenamedresfiles(const char *bundle, short id, t_symbol ***names, long *count,
                                          short *outid);

/* Object properties a plug-in bundle declares ("QrlObjectProperties"). */
ZEK_API t_symbol *classfilename_getproperty(t_symbol *filename, t_symbol *property);
ZEK_API t_symbol *class_getproperty(t_class *c, t_symbol *property);
ZEK_API t_symbol *object_getproperty(t_object *x, t_symbol *property);

/* ---- temporary files ---- */
ZEK_API short path_copytotempfile(short id, const char *name, short *tempid, char *tempname);
ZEK_API short path_tempfilename(const char *text, char *name, short *id);
ZEK_API void path_deletetempfiles(void);
ZEK_API void path_setexistingfile(const char *name, short id);
/* The recorded existing file (empty name when none). */
ZEK_API void path_getexistingfile(char *name, short *id);

/* ---- legacy resources ---- */
ZEK_API void *rescopy(t_fourcc type, short number);
ZEK_API void *resnamecopy(t_fourcc type, const char *name);
ZEK_API void *residcopy(t_fourcc type, short number, short newnumber);
/* list: a 16-bit count (native order) then that many length-prefixed
   strings; the table keeps its own copy. */
ZEK_API void sysres_addstring(const void *list, short number);
ZEK_API short sysres_getstring(short number, short index, char *text);
ZEK_API void appbuilder_register(t_symbol *keyword, method fn);
ZEK_API void appbuilder_keyword(t_symbol *keyword);

/* ---- the zek object's path messages ---- */
ZEK_API void path_setsearchpath(t_symbol *selector, long ac, t_atom *av);
ZEK_API void path_sethelppath(t_symbol *folder);
ZEK_API void path_setactionpath(void);
ZEK_API void path_printnamed(const char *name);
ZEK_API void path_test(const char *name);
ZEK_API void path_sendapppath(t_symbol *receiver);
/* The folder paths, one a line, ending with one 0 byte (a new handle). */
ZEK_API t_handle path_tobuffer(t_pathlink *list);

ZEK_EXTERN_C_END

#endif
