/* Path ids and file operations: every file is a (path id, file name) pair.
   A negative id names a folder of the path table, 0 the default folder at
   the moment of use, a positive id an open collective.  Ids are never
   freed or reused during a run.  The table may be used from any thread.
   Defined in libzekhost. */
#ifndef ZEK_PATH_H
#define ZEK_PATH_H

#include "zek_types.h"
#include "zek_sysfile.h"

ZEK_EXTERN_C_BEGIN

enum { ZEK_FILENAME_CHARS = 512, ZEK_PATH_CHARS = 2048 };

typedef uint32_t t_fourcc;

/* The platform's reference to an existing file or folder: its identity
   (device and inode, so a symlinked or "a/../a" folder is one folder) and
   its resolved absolute path. */
typedef struct _zek_fsref {
  uint64_t fr_dev;
  uint64_t fr_ino;
  char fr_path[ZEK_PATH_CHARS];
} t_fsref;

/* A folder: its id (0 while it has none) and its reference. */
typedef struct _pathobject {
  short p_id;
  t_fsref p_ref;
} t_pathobject;

/* A file or folder seen inside a known folder. */
enum { FILEREF_FOLDER = 1, FILEREF_PACKAGE = 2, FILEREF_TYPEKNOWN = 4 };
typedef struct _fileref {
  uint32_t fr_flags;
  short fr_parentid;  /* 0 until first asked for */
  t_fsref fr_ref;
  t_symbol *fr_name;  /* null until first asked for */
  t_fourcc fr_type;
  t_fourcc fr_creator;
  uint32_t fr_pkgstate; /* 0 folder not known as a package, 1 package, 2 plain file */
} t_fileref;

/* File information. */
enum { PATH_FILEINFO_ALIAS = 1, PATH_FILEINFO_FOLDER = 2, PATH_FILEINFO_PACKAGE = 4 };
typedef struct _fileinfo {
  t_fourcc type;
  t_fourcc creator;
  uint32_t unused;
  uint32_t flags;
} t_fileinfo;

/* The older file record: on this platform the folder's path id
   stands in the parent field and the volume is 0. */
typedef struct _zek_fsspec {
  short vRefNum;
  int32_t parID;
  unsigned char name[256]; /* length-prefixed */
} t_fsspec;

/* A folder iteration, owned by the caller from path_openfolder to
   path_closefolder. */
typedef struct _folderstate {
  t_fileref f_ref;     /* the entry returned last */
  t_pathobject f_path; /* the folder */
  long f_folders;      /* folders returned so far */
  long f_visited;      /* entries visited, from 1 */
  void *f_iterator;    /* the directory stream, opened on the first request */
} t_folderstate;

enum { PATH_READ_PERM = 1, PATH_WRITE_PERM = 2, PATH_RW_PERM = 3 };

/* Path records and ids (internal to the file subsystem). */
ZEK_API short pathobject_genpath(t_pathobject *p);
ZEK_API long pathobject_frompath(t_pathobject *p, short id);
ZEK_API t_pathobject *pathobject_newfrompath(short id);
ZEK_API t_pathobject *pathobject_newfromspec(const t_fsspec *spec);
ZEK_API t_pathobject *pathobject_newfromstring(const char *text);
ZEK_API void pathobject_free(t_pathobject *p);
ZEK_API long pathobject_fromfsref(t_pathobject *p, const t_fsref *ref);
ZEK_API long pathobject_getparent(const t_pathobject *p, t_pathobject *parent);
ZEK_API long pathobject_getparent_inplace(t_pathobject *p);
ZEK_API long pathobject_subfolder(const t_pathobject *p, const char *name, t_pathobject *child);
ZEK_API long pathobject_subfolder_inplace(t_pathobject *p, const char *name);
ZEK_API long pathobject_isroot(const t_pathobject *p);
ZEK_API long pathobject_equal(const t_pathobject *a, const t_pathobject *b);
ZEK_API short path_isroot(short id);

/* Platform references (0, or -1 when the object does not exist). */
ZEK_API long fsref_frompath(const char *text, t_fsref *ref);
ZEK_API long fsref_child(const t_fsref *folder, const char *name, t_fsref *child);
ZEK_API long fsref_isfolder(const t_fsref *ref);
ZEK_API long fileref_fromfsref(t_fileref *f, const t_fsref *ref, const char *name, t_pathobject *parent);

/* Published path functions. */
ZEK_API short path_getapppath(void);
ZEK_API short path_desktopfolder(void);
ZEK_API short path_getpath(short id, const char *name, short *outid);
ZEK_API short path_getname(short id, char *name, short *parentid);
ZEK_API short path_tofsref(short id, const char *name, t_fsref *ref);
ZEK_API short path_fromfsref(const t_fsref *ref);
ZEK_API short pathname_fromfsref(short *id, char *name, const t_fsref *ref);
ZEK_API short path_infoforopensysfile(t_filehandle f, char *name, short *id);
ZEK_API short path_fileisresource(const char *name, short id);
ZEK_API short path_tospec_obsolete(short id, const char *name, t_fsspec *spec);
ZEK_API short path_translate_obsolete(const t_fsspec *spec, char *name, short *id, short resolve);
ZEK_API short path_tempfolder(void);
ZEK_API short path_contentspath(void);
ZEK_API short path_getappresourcespath(short *id);
ZEK_API void path_getappfileref(void);
/* Makes the path table and its special folders; start-up calls it once. */
ZEK_API void path_table_init(void);
/* The id that 0 stands for now (0 when the default list is empty). */
ZEK_API short path_resolvedefault(short id);
/* The absolute path text of a folder id, or -1. */
ZEK_API short path_folderpath(short id, char *text, long size);

/* File operations on (name, path id). */
ZEK_API short path_fileinfo(const char *name, short id, t_fileinfo *info);
ZEK_API short path_extendedfileinfo(const char *name, short id, t_fileinfo *info, const t_fourcc *types,
                                    short count, short sniff);
ZEK_API short path_setfileinfo(const char *name, short id, const t_fileinfo *info);
ZEK_API short path_getfilemoddate(const char *name, short id, uint32_t *date);
ZEK_API short path_getfilecreationdate(const char *name, short id, uint32_t *date);
ZEK_API short path_getmoddate(short id, uint32_t *date);
ZEK_API short path_setfilemoddate(const char *name, short id, uint32_t date);
ZEK_API short path_getfilesize(const char *name, short id, long *size);
ZEK_API short path_opensysfile(const char *name, short id, t_filehandle *f, short perm);
ZEK_API short path_createsysfile(const char *name, short id, t_fourcc type, t_filehandle *f);
ZEK_API short path_openressysfile(const char *name, short id, t_filehandle *f, short perm);
ZEK_API short path_createressysfile(const char *name, short id, t_fourcc type, t_filehandle *f);
ZEK_API short path_openresfile(const char *name, short id, short *forkref, short perm);
ZEK_API short path_deletefile(const char *name, short id);
ZEK_API short path_renamefile(const char *name, short id, const char *newname);
ZEK_API short path_copyfile(short srcid, const char *srcname, short dstid, const char *dstname);
ZEK_API short path_createfolder(short id, const char *name, short *newid);
ZEK_API short path_createnewfolder(short id, const char *name, short *newid);
ZEK_API short path_deletefolder(short id, const char *name);
ZEK_API short path_copyfolder(short srcid, short dstid, const char *name, long recurse, short *newid);
ZEK_API t_folderstate *path_openfolder(short id);
ZEK_API short path_foldernextfile(t_folderstate *s, t_fourcc *type, char *name, short flags);
ZEK_API void path_closefolder(t_folderstate *s);
ZEK_API short path_overwritefile(const char *name, short id, const char *target, t_fourcc type);
ZEK_API short path_getzekfiletype(const char *name, short id, t_fourcc *type);
ZEK_API short path_exists(short id, const char *name);
ZEK_API short path_namesfolder(short id, const char *name, short package);

/* Type lists: a count of 0 or less means any type. */
enum { TYPELIST_PATCHERS = 1, TYPELIST_EXTERNS = 2, TYPELIST_COLLECTIVES = 4 };
ZEK_API void typelist_make(t_fourcc *types, long flags, short *count);
ZEK_API short typelist_included(t_fourcc type, const t_fourcc *types, short count);
ZEK_API short getfiletype(const char *name, short id, t_fourcc *type);

/* Path names.  Styles: 2 colon, 3 slash, 4 backslash (others: slash).
   Kinds: 0 the style only, 1 "Vol:/a/b", 2 "./a" (application folder),
   3 and 5 "/a/b" (other volumes "/Volumes/V/..."), 4 "Qrl:/a" (support
   folder). */
ZEK_API short path_nameconform(const char *src, char *dst, long style, long kind);
ZEK_API short path_getstyle(const char *name);
ZEK_API char path_getseparator(const char *name);
ZEK_API short path_nameisrelative(const char *name, long *form);
ZEK_API void path_splitnames(const char *name, char *folder, char *last);
ZEK_API void path_lastname(const char *name, char *last);
ZEK_API void path_namefrompathname(const char *name, char *out);
ZEK_API short path_namehasseparators(const char *name);
ZEK_API void path_finalseparator(char *name, long style);
ZEK_API void path_concat(char *first, const char *second);
ZEK_API short path_topathname(short id, const char *name, char *out);
ZEK_API short path_topotentialname(short id, const char *name, char *out, short check);
ZEK_API short path_frompathname(const char *name, short *id, char *filename);
ZEK_API short path_frompotentialpathname(const char *name, short *id, char *filename);
ZEK_API short path_fromunicodepathname(const unsigned short *name, short *id, char *filename, long mustexist);
ZEK_API short path_resolvefile(char *name, short id, short *outid);
/* "file://" URL of a located file; url holds ZEK_PATH_CHARS bytes. */
ZEK_API short path_tourl(const char *name, char *url);

/* Finding files: 0 when found, 1 when not (the name then restored). */
ZEK_API short locatefile_extended(char *name, short *id, t_fourcc *type, const t_fourcc *types, short count);
ZEK_API short locatefile_extended_flags(char *name, short *id, t_fourcc *type, const t_fourcc *types,
                                        short count, long flags);
ZEK_API short locatefilelist(char *name, short *id, t_fourcc *type, const t_fourcc *types, short count);
ZEK_API short locatefile(char *name, short *id, short *binary);
ZEK_API short locatefiletype(char *name, short *id, t_fourcc type, t_fourcc creator);
/* Lookup options set by zek messages. */
ZEK_API void locatefile_setoptions(long complete_search, long search_missing_in_collectives);

/* Folder lists. */
typedef struct _pathlink t_pathlink;
enum { PATHLIST_STARTUP = 0, PATHLIST_SEARCH = 1, PATHLIST_HELP = 3 };
ZEK_API t_pathlink **path_listhead(long which);
ZEK_API short locatefile_pathlist(t_pathlink *paths, char *name, short *id, t_fourcc *type, const t_fourcc *types,
                                  short count);
ZEK_API short path_getnext(t_pathlink *list, short *id);
ZEK_API long path_listcount(t_pathlink *list);
ZEK_API short path_getdefault(void);
ZEK_API void path_setdefault(short id, short recursive);
ZEK_API void path_restoredefault(short id);
ZEK_API void path_addpath(short id, short recursive, long slot);
ZEK_API void path_addnamed(long type, const char *name, short recursive);
ZEK_API short path_addsearchpath(short id, short parent);
ZEK_API void path_removepath(short id);
ZEK_API short path_getsupportpath(void);
ZEK_API short nameinpath(const char *name, short *id);
ZEK_API short path_nameinpath(const char *name, short id, short *outid);
ZEK_API short path_sysnameinpath(const char *name, short *id);
/* Searches one list: 0 and the folder and type, 1 when not found. */
ZEK_API short path_searchfilelist(t_pathlink *list, char *name, short *id, t_fourcc *type, const t_fourcc *types,
                                  short count, short follow, t_fourcc creator);
ZEK_API short path_makefromsymbol(long type, t_symbol *name, short recursive);
ZEK_API void path_setprefstring(long type, long slot, t_symbol *name, long flags, t_symbol *label);
ZEK_API short path_getprefstring(long type, long slot, t_symbol **out);
ZEK_API long path_getprefsize(long type);
/* The zek messages "setsearchpath" (recursive 1) and
   "setsearchpath_nonrecursive" (0), and "sethelppath". */
ZEK_API void path_setsearchpath_message(long ac, t_atom *av, long recursive);
ZEK_API void path_sethelppath_message(t_symbol *name);
ZEK_API void path_printlist(t_pathlink *list);
ZEK_API void path_saveprefpaths(void);
/* Empties every list (the program's end, and tests). */
ZEK_API void path_freelists(void);
ZEK_API void path_init(void);
/* Builds the file-name cache of the search list (start-up, after the
   start-up folders have run). */
ZEK_API void path_buildcache(void);

ZEK_EXTERN_C_END

#endif
