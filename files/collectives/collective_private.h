/* Shared by the collective files: the records' constructors, the list of
   open collectives and the byte helpers.  Main thread. */
#ifndef ZEK_FILES_COLLECTIVE_PRIVATE_H
#define ZEK_FILES_COLLECTIVE_PRIVATE_H

#include <string>

#include "zek/zek.h"
#include "zek/zek_xpcoll.h"

namespace zek {

constexpr t_fourcc FOURCC_COLL = ZEK_FOURCC('q', 'z', '@', 'c');
constexpr t_fourcc FOURCC_JSON = ZEK_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc FOURCC_TEXT = ZEK_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc FOURCC_ZEKB = ZEK_FOURCC('z', 'e', 'k', 'b');
constexpr t_fourcc FOURCC_ILAX = ZEK_FOURCC('i', 'L', 'a', 'X');
constexpr t_fourcc FOURCC_ILAF = ZEK_FOURCC('i', 'L', 'a', 'F');
constexpr t_fourcc FOURCC_RSRC = ZEK_FOURCC('r', 's', 'r', 'c');
constexpr t_fourcc FOURCC_FOLD = ZEK_FOURCC('f', 'o', 'l', 'd');
/* strings are read into 512-byte buffers */
constexpr long XPCOLL_STRING_MAX = 511;

/* A new collective record (not in the list of open collectives). */
t_xpcoll *xpcoll_newrecord(t_symbol *name);
/* Frees a record whatever its count: entries, then the open file. */
void xpcoll_freerecord(t_xpcoll *x);
t_xpcentry *xpcentry_newrecord(t_xpcoll *owner);
bool xpcoll_debug();
/* A collective freed while being written: its unfinished file is dropped. */
void xpcoll_forgetwrite(t_xpcoll *x);

/* The name in lower case, or false when it does not fit 512 bytes. */
bool xpcoll_lowername(const char *name, char *out);
std::string fourcc_text(t_fourcc code);

/* The temporary folder's name made from an application identifier (null:
   the built-in name). */
std::string xpcoll_tempfoldername(const char *identifier);
/* The unpack folder's path id (made at start-up). */
short xpcoll_tempfolder();

/* One name inside a folder: no separator of any style, not "." or "..". */
bool collective_nameok(const char *name);
/* The entry's bytes into a new file of its type in the folder, with its
   date when asked; the name must be one component. */
short collective_writeentry(t_xpcentry *e, short folder, const char *name, bool setdate);

/* Tests: the next volume id to hand out (ids only grow in a real run). */
void xpcoll_setnextvolid(short id);

/* Merge record lifetime: cleared when a collective is freed. */
void xpcoll_merge_initclass(t_class *c);

}  // namespace zek

/* Who loads a collective's patchers and installs its bundles (null: the
   loader's fileload_type and external_bundleload); tests watch them so. */
typedef t_object *(*t_xpcoll_fileloadfn)(const char *name, short path, t_fourcc type);
typedef short (*t_xpcoll_bundleloadfn)(void *image, const char *bundle, t_symbol *classname, short path);
extern "C" ZEK_API void xpcoll_setloaders(t_xpcoll_fileloadfn fileload, t_xpcoll_bundleloadfn bundleload);

#endif
