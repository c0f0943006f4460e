/* Collectives: one file carrying many named entries and a directory of
   them.  An open collective is a read-only folder with a positive path id
   (its volume id).  Every number in the file is big-endian.  Main thread.
   Defined in libzekhost. */
#ifndef ZEK_XPCOLL_H
#define ZEK_XPCOLL_H

#include "zek_types.h"
#include "zek_sysfile.h"
#include "zek_path.h"
#include "zek_linklist.h"

ZEK_EXTERN_C_BEGIN

/* Entry flags. */
enum {
  XPCENTRY_FLAG_LOAD = 0x01,        /* opened as a patcher when the collective loads */
  XPCENTRY_FLAG_RESOURCE = 0x02,    /* a resource: never found by name */
  XPCENTRY_FLAG_RESFILE = 0x04,     /* entry of a legacy resource-file collective */
  XPCENTRY_FLAG_MAINPATCHER = 0x10, /* what a lookup with no name finds */
  XPCENTRY_FLAG_LOWPRIORITY = 0x20  /* a disk file of the same name wins */
};

/* Collective flags. */
enum { XPCOLL_FLAG_HIDDEN = 0x01 };

/* The path id of a collective held in a caller's open file. */
enum { XPCOLL_PATH_OPENFILE = 0x7fff };

/* Merge actions. */
enum {
  XPCENTRY_MERGE_UNDECIDED = 0,
  XPCENTRY_MERGE_NOTHING = 1,
  XPCENTRY_MERGE_USECOLLECTIVE = 2,
  XPCENTRY_MERGE_USEDISK = 3
};

struct _xpcoll;

typedef struct _xpcentry {
  t_object e_ob;
  struct _xpcoll *e_owner;
  t_symbol *e_key;         /* the name in lower case: the lookup key */
  int32_t e_offset;
  t_fourcc e_type;
  int32_t e_size;
  t_fourcc e_restype;
  t_symbol *e_resname;
  int32_t e_flags;
  int32_t e_resid;
  int32_t e_version;
  t_symbol *e_author;
  t_fourcc e_creator;
  int32_t e_creatorversion;
  int32_t e_compression;
  int32_t e_checksum;
  t_symbol *e_decryptor;   /* the empty symbol when none */
  t_symbol *e_name;        /* case kept */
  uint32_t e_moddate;      /* seconds since 1904 */
  int16_t e_diskpath;      /* merge: folder of the disk file, 0 when none */
  uint32_t e_diskmoddate;
  int32_t e_disksize;
  int32_t e_mergeaction;
} t_xpcentry;

typedef void (*t_xpcoll_clientfn)(void *arg, struct _xpcoll *coll, t_object *loaded);

typedef struct _xpcoll {
  t_object c_ob;
  t_symbol *c_name;
  t_linklist *c_entries;   /* of t_xpcentry, in file order */
  int16_t c_volid;         /* 0 while being written */
  int16_t c_path;          /* XPCOLL_PATH_OPENFILE: held in a caller's open file */
  t_filehandle c_file;     /* owned */
  int16_t c_loadarg;
  short c_loadcount;        /* the load argument read as the atoms' count */
  t_atom *c_loadatoms;     /* the caller's, kept as given */
  int16_t c_resfile;
  char c_loading;
  int32_t c_refcount;
  void *c_clientarg;
  t_xpcoll_clientfn c_clientfn;
  uint32_t c_flags;        /* XPCOLL_FLAG_* */
  int32_t c_conflicts;
  int32_t c_unresolved;
  char c_countsstale;
} t_xpcoll;

/* One chunk while reading: a chunk read from the file owns a copy of its
   content, a sub-chunk points into its parent's copy. */
typedef struct _xpcoll_chunk {
  struct _xpcoll_chunk *k_parent;
  char *k_data;
  int32_t k_size;       /* the whole chunk, header included */
  t_fourcc k_type;
  int32_t k_filepos;    /* file position of the content */
  int32_t k_readpos;    /* read position inside the content */
} t_xpcoll_chunk;

/* Writing. */
ZEK_API short xpcoll_beginwrite(const char *name, short path, t_xpcoll **out);
ZEK_API short xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **out);
ZEK_API t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type,
                                     t_fourcc restype, long resid, long flags, uint32_t moddate);
ZEK_API t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle f, t_fourcc type,
                                         uint32_t moddate, long flags);
ZEK_API short xpcoll_addfile(t_xpcoll *x, const char *filename, const char *entryname, short path,
                             t_fourcc type, uint32_t moddate, long flags);
ZEK_API short xpcoll_endwrite(t_xpcoll *x);
ZEK_API void xpcoll_writechunkheader(t_xpcoll *x, t_fourcc type, long size);
ZEK_API void xpcoll_write64bit(t_xpcoll *x, int64_t value);
ZEK_API void xpcoll_writeheader(t_xpcoll *x, long offset);
ZEK_API void xpcoll_writechunk(t_xpcoll *x, t_fourcc type, void (*content)(t_xpcoll *, void *), void *arg);
ZEK_API void xpcoll_write32bitchunk(t_xpcoll *x, t_fourcc type, int32_t value);
ZEK_API void xpcoll_writeu32bitchunk(t_xpcoll *x, t_fourcc type, uint32_t value);
ZEK_API void xpcoll_writechunkstring(t_xpcoll *x, t_fourcc type, const char *text);
ZEK_API void xpcoll_writedirentry(t_xpcoll *x, t_xpcentry *e);
ZEK_API void xpcoll_writedirectory(t_xpcoll *x);

/* Reading. */
ZEK_API short xpcoll_readheader(t_xpcoll *x, long *offset);
ZEK_API short xpcoll_getchunk(t_xpcoll *x, t_xpcoll_chunk *parent, t_xpcoll_chunk **out);
ZEK_API short xpcoll_getchunk32bit(t_xpcoll_chunk *c, int32_t *out);
ZEK_API short xpcoll_getchunk64bit(t_xpcoll_chunk *c, int64_t *out);
/* text holds at least 512 bytes; a string of more than 511 characters is refused */
ZEK_API short xpcoll_getchunkstring(t_xpcoll_chunk *c, char *text);
ZEK_API short xpcoll_get32bit(t_xpcoll *x, t_xpcoll_chunk *c, int32_t *out);
ZEK_API void xpcoll_freechunk(t_xpcoll_chunk *c);
ZEK_API short xpcoll_loaddirectory(t_xpcoll *x);
ZEK_API void xpcoll_setdebug(long on);

/* Open collectives. */
/* The load argument is the number of atoms (kept with them, no other effect). */
ZEK_API t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, long load, short loadarg, t_atom *av);
ZEK_API t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle f, long load, short loadarg,
                                     t_atom *av);
ZEK_API void xpcoll_load(t_xpcoll *x, short loadarg, t_atom *av);
ZEK_API void xpcoll_setclientcallback(t_xpcoll *x, void *arg, t_xpcoll_clientfn fn);
ZEK_API short xpcoll_openfile(const char *name, short volid, t_filehandle *f, short perm);
ZEK_API short xpcoll_getvol(t_xpcoll *x);
ZEK_API void xpcoll_reference(t_xpcoll *x);
ZEK_API void xpcoll_dereference(t_xpcoll *x);
ZEK_API t_xpcoll *xpcoll_fromvolid(short volid);
ZEK_API t_xpcoll *xpcoll_fromname(const char *name);
ZEK_API t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, const char *name);
ZEK_API t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, const char *name, t_fourcc type);
ZEK_API long xpcoll_hasname(t_xpcoll *x, const char *name, t_fourcc type);
/* entries whose key contains the text; *out is a new sysmem block the caller frees */
ZEK_API void xpcoll_getmatchingentries(t_xpcoll *x, const char *text, t_xpcentry ***out, long *count);
ZEK_API short xpcoll_filesearch(const char *name, short volid, short *outpath, t_fourcc *outtype,
                                const t_fourcc *types, short count, long *lowpriority);
ZEK_API short xpcoll_gettype(const char *name, short volid, const t_fourcc *types, short count, t_fourcc *out);
ZEK_API short xpcoll_extload(const char *filename, t_symbol *classname, short path);
ZEK_API t_xpcoll *xpcoll_resfile(short resfile);
ZEK_API long xpcoll_sourcetype(const char *name, short volid);
ZEK_API short xpcoll_fileisresource(const char *name, short volid);
/* The entry's open file: a window of the collective's file or a memory file. */
ZEK_API short xpcentry_open(t_xpcentry *e, t_filehandle *f);
/* The path layer's opening and typing of a name in a collective id. */
ZEK_API short xpcoll_entryopen(const char *name, short volid, t_filehandle *f);
ZEK_API short xpcoll_entrytype(const char *name, short volid, t_fourcc *type);
ZEK_API void xpcoll_init(void);
ZEK_API void xpcoll_close(void);
/* Unpacks a bundle's entries into a folder: the bundle folder "<outname>.qzo". */
ZEK_API short xpcoll_unpackbundle(t_xpcoll *x, const char *base, const char *outname, short dest, long setdate);
/* Decryptor classes must be registered before an entry may name them. */
ZEK_API void xpcoll_registerdecryptor(t_symbol *classname);

/* Merging. */
ZEK_API long xpcentry_mergestate(t_xpcentry *e);
ZEK_API long xpcentry_mergeaction(t_xpcentry *e);
ZEK_API void xpcentry_setmergeaction(t_xpcentry *e, long action);
ZEK_API long xpcentry_isconflict(t_xpcentry *e);
ZEK_API long xpcentry_isunresolvedconflict(t_xpcentry *e);

ZEK_EXTERN_C_END

#endif
