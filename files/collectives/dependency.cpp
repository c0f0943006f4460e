/* Dependency lists: the files a patcher needs (object bundles, sub-patchers,
   files its objects report through "fileusage", its own dependency list),
   each with its disk facts and the names that need it, and a collective
   built from them.  Objects reply by messages to "#CX", bound to the list
   while their message list is evaluated.  Main thread. */
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "files/collectives/collective_private.h"
#include "zek/zek_dependency.h"
#include "zek/zek_systime.h"
#include "kernel/objects/upcalls.h"

using namespace zek;

extern "C" {
}

namespace {

// Collects the files a patcher needs and can pack them into a collective. dependencylist_refresh
// walks the patcher with dependencylist_appendpatcher and dependencylist_appendbox; both hand
// names to add, which records a file once and lets investigate look inside folders and patchers,
// so the walk recurses. The list itself carries the walk's state: l_source, l_patchersource and
// l_foldermode are changed for a nested step and must be put back afterwards. During a refresh the
// former list stays at hand so that unchanged patchers need not be loaded again.
// dependencylist_buildcollective reads the finished list.
t_class *s_list_class, *s_dep_class;
const t_fourcc BUNDLE_TYPES[2] = {FOURCC_ILAX, FOURCC_ILAF};
const t_fourcc PATCHER_TYPES[3] = {FOURCC_JSON, FOURCC_ZEKB, FOURCC_TEXT};
constexpr t_fourcc APPL = ZEK_FOURCC('A', 'P', 'P', 'L');
constexpr t_fourcc BJAM = ZEK_FOURCC('b', 'J', 'A', 'M');

t_object *default_firstbox(t_object *p) { return zek::up::jpatcher_get_firstobject(p); }
t_object *default_nextbox(t_object *box) { return zek::up::jbox_get_nextobject(box); }
t_object *default_boxobject(t_object *box) { return zek::up::jbox_get_object(box); }
// Returning 0 means no known folder, so with the default walk appendpatcher leaves the default
// path alone and keeps the source it was given.
short default_path(t_object *) { return 0; }
long default_numdeps(t_object *p) { return zek::up::patcher_numdependencies(p); }
t_zek_err default_depat(t_object *p, long i, t_symbol **name, t_fourcc *type) {
  return zek::up::patcher_dependencyat(p, i, name, type);
}
t_object *default_load(const char *name, short path) { return (t_object *)zek::up::primload(name, path); }
t_symbol *default_recorded(t_object *) { return nullptr; }

const t_dependency_patcherwalk DEFAULT_WALK = {default_firstbox, default_nextbox, default_boxobject,
                                               default_path, default_numdeps, default_depat,
                                               default_load, default_recorded};
// Every step that reads a patcher goes through this table, and dependencylist_setpatcherwalk can
// replace it. Entries may be null, since each is tested before it is called.
t_dependency_patcherwalk g_walk = DEFAULT_WALK;

t_symbol *ps_empty() { return gensym(""); }

bool is_patcher(t_fourcc t) { return t == FOURCC_JSON || t == FOURCC_ZEKB || t == FOURCC_TEXT; }
bool is_bundle(t_fourcc t) { return t == FOURCC_ILAX || t == FOURCC_ILAF; }

// Compares pointers, which is enough because gensym gives one symbol per text.
bool in_symbols(t_symbol **list, long count, t_symbol *s) {
  for (long i = 0; i < count; i++)
    if (list[i] == s) return true;
  return false;
}

bool has_source(t_dependency *d, t_symbol *s) { return in_symbols(d->d_sources, d->d_sourcecount, s); }

// Keeps the array a set in order of arrival: null and repeated symbols are ignored. It grows by
// one slot at a time, and if memory runs out the old array and count stay valid.
void add_symbol(t_symbol ***list, long *count, t_symbol *s) {
  if (!s || in_symbols(*list, *count, s)) return;
  long bytes = (*count + 1) * (long)sizeof(t_symbol *);
  auto *grown = (t_symbol **)(*list ? sysmem_resizeptr(*list, bytes) : sysmem_newptr(bytes));
  if (!grown) return;
  *list = grown;
  (*list)[(*count)++] = s;
}

void add_source(t_dependency *d, t_symbol *s) { add_symbol(&d->d_sources, &d->d_sourcecount, s); }

// True only for a bundle whose class property says "yes"; such bundles can be left out of the
// filtered size and of a collective.
bool factory_bundle(t_dependency *d) {
  if (!is_bundle((t_fourcc)d->d_type)) return false;
  t_symbol *v = classfilename_getproperty(d->d_name, gensym("qrlfactoryexternal"));
  return v == gensym("yes");
}

// An exact name wins over any suffix. Only then is each suffix of each given type tried: if a type
// has ".json" among its suffixes, "foo" finds an entry listed as "foo.json". Without types only
// the exact name counts.
t_dependency *named_in(t_linklist *l, t_symbol *name, const t_fourcc *types, short count) {
  if (!l || !name) return nullptr;
  for (long i = 0, n = linklist_getsize(l); i < n; i++) {
    auto *d = (t_dependency *)linklist_getindex(l, i);
    if (d->d_name == name) return d;
  }
  for (short t = 0; types && t < count; t++) {
    long n = 0;
    // The first call, without an array, asks only how many suffixes there are; the second fills
    // the array.
    fileformat_typetosuffix(types[t], nullptr, &n);
    if (n <= 0) continue;
    std::vector<t_symbol *> suffixes((size_t)n);
    fileformat_typetosuffix(types[t], suffixes.data(), &n);
    for (long k = 0; k < n && k < (long)suffixes.size(); k++) {
      t_symbol *with = gensym((std::string(name->s_name) + suffixes[(size_t)k]->s_name).c_str());
      for (long i = 0, size = linklist_getsize(l); i < size; i++) {
        auto *d = (t_dependency *)linklist_getindex(l, i);
        if (d->d_name == with) return d;
      }
    }
  }
  return nullptr;
}

// Declared early because add and investigate call each other.
void investigate(t_dependencylist *x, t_dependency *d);

// Returns the one record for a name, new or already listed, or null for an empty name. The flags,
// the source and the patcher being walked are added in both cases, so a file needed by three
// patchers is one dependency with three sources.
t_dependency *add(t_dependencylist *x, const char *name, short path, const t_fourcc *types, short count, long flags,
                  t_symbol *source, bool noinvestigate) {
  if (!name || !*name) return nullptr;
  t_dependency *d = named_in(x->l_dependencies, gensym(name), types, count);
  if (!d) {
    char found[ZEK_PATH_CHARS];
    strncpy_zero(found, name, sizeof found);
    t_fourcc type = 0;
    bool wants_folder = false;
    for (short i = 0; types && i < count; i++) wants_folder |= types[i] == FOURCC_FOLD;
    // A given path is trusted as the file's folder and only the type is read from disk; if that
    // fails, the path stays and the type is 0.
    if (path) {
      t_fileinfo info;
      if (path_extendedfileinfo(found, path, &info, types, count, 1) == 0) type = info.type;
    } else if (wants_folder) {
      // A folder without a path is not searched for; it is listed with path 0.
      type = FOURCC_FOLD;
    } else {
      short id = 0;
      t_fourcc got = 0;
      if (locatefile_extended(found, &id, &got, types, count) == 0) {
        path = id;
        type = got;
      } else {
        // The search works in this buffer, so the asked name is put back when nothing was found.
        // The file is still listed, with path 0 marking it as missing.
        strncpy_zero(found, name, sizeof found);
      }
    }
    uint32_t date = 0;
    long size = 0;
    if (path && type != FOURCC_FOLD) {
      path_getfilemoddate(found, path, &date);
      path_getfilesize(found, path, &size);
    }
    d = dependency_new(gensym(found), type);
    if (!d) return nullptr;
    d->d_path = path;
    d->d_diskfilemodtime = (t_atom_long)date;
    d->d_diskfilesize = (t_atom_long)size;
    if (x->l_foldermode) d->d_flags = DEPENDENCY_FLAG_FROMONLYFOLDER;
    // Appended before it is investigated: if patcher A uses B and B uses A, the second request for
    // A finds this record and the recursion ends.
    linklist_append(x->l_dependencies, d);
    if (!noinvestigate) investigate(x, d);
  }
  d->d_flags |= flags;
  // The flag holds only as long as a file was met through a folder alone; one mention outside
  // folder mode clears it for good, whichever came first.
  if (!x->l_foldermode) d->d_flags &= ~DEPENDENCY_FLAG_FROMONLYFOLDER;
  add_source(d, source);
  add_symbol(&d->d_foundin, &d->d_foundcount, x->l_patchersource);
  return d;
}

void list_folder(t_dependencylist *x, t_dependency *d) {
  short folder = 0;
  if (nameinpath(d->d_name->s_name, &folder)) return;
  t_folderstate *s = path_openfolder(folder);
  if (!s) return;
  char was = x->l_foldermode;
  x->l_foldermode = 1;
  t_fourcc type = 0;
  char name[ZEK_FILENAME_CHARS];
  // Names are gathered first and the folder is closed before any of them is added, because add may
  // load patchers and open further folders.
  std::vector<std::pair<std::string, t_fourcc>> files;
  while (path_foldernextfile(s, &type, name, 0)) {
    // Subfolders, applications and names starting with a dot are left out, so a folder is listed
    // one level deep.
    if (type == FOURCC_FOLD || type == APPL || name[0] == '.') continue;
    files.emplace_back(name, type);
  }
  path_closefolder(s);
  // The folder's own name is the source of each file in it.
  for (auto &f : files) add(x, f.first.c_str(), folder, f.second ? &f.second : nullptr, f.second ? 1 : 0, 0, d->d_name, false);
  // Put back rather than cleared, since a patcher inside the folder may itself lead to another
  // folder.
  x->l_foldermode = was;
}

/* What an unchanged patcher gave last time is taken again.  Files its
   objects reported carry the objects' class names as sources, so the
   patchers whose walk met a dependency are kept apart from its sources:
   keyed on the sources alone, those files would be lost by a refresh. */
void copy_sources(t_dependencylist *x, t_symbol *patcher, std::unordered_set<t_symbol *> &done) {
  // Each patcher is copied once per run, which also ends the recursion when patchers refer to each
  // other.
  if (!done.insert(patcher).second) return;
  std::vector<t_dependency *> old;
  for (long i = 0, n = linklist_getsize(x->l_previous); i < n; i++) {
    auto *p = (t_dependency *)linklist_getindex(x->l_previous, i);
    if (in_symbols(p->d_foundin, p->d_foundcount, patcher)) old.push_back(p);
  }
  t_symbol *walking = x->l_patchersource;
  // Makes add record this patcher in d_foundin again; without it the next refresh would find
  // nothing to copy for the patcher.
  x->l_patchersource = patcher;
  for (t_dependency *p : old) {
    uint32_t date = 0;
    path_getfilemoddate(p->d_name->s_name, (short)p->d_path, &date);
    t_fourcc type = (t_fourcc)p->d_type;
    // An unchanged file is added without being investigated. If the date was 500 and is now 600,
    // same is false and add looks into the file afresh.
    bool same = (t_atom_long)date == p->d_diskfilemodtime;
    std::vector<t_symbol *> sources(p->d_sources, p->d_sources + p->d_sourcecount);
    // A record without sources would otherwise skip the loop below and vanish from the new list.
    if (sources.empty()) sources.push_back(patcher);
    for (t_symbol *source : sources)
      add(x, p->d_name->s_name, (short)p->d_path, type ? &type : nullptr, type ? 1 : 0, 0, source, same);
    // Since add did not look inside an unchanged patcher, its own files are brought over here from
    // the previous list.
    if (same && type == FOURCC_JSON) copy_sources(x, p->d_name, done);
  }
  x->l_patchersource = walking;
}

void investigate(t_dependencylist *x, t_dependency *d) {
  if (d->d_type == (t_atom_long)FOURCC_FOLD) {
    list_folder(x, d);
    return;
  }
  if (!is_patcher((t_fourcc)d->d_type)) return;
  // Present only during a refresh. A patcher with the same name and date as last time is not
  // loaded; its files are copied from the previous list.
  if (x->l_previous) {
    t_dependency *p = named_in(x->l_previous, d->d_name, nullptr, 0);
    if (p && p->d_diskfilemodtime == d->d_diskfilemodtime) {
      std::unordered_set<t_symbol *> done;
      copy_sources(x, d->d_name, done);
      return;
    }
  }
  // A patcher that was not found has path 0 and cannot be loaded, so it stays in the list without
  // its contents.
  if (!d->d_path || !g_walk.load) return;
  t_object *loaded = g_walk.load(d->d_name->s_name, (short)d->d_path);
  if (!loaded) return;
  dependencylist_appendpatcher(x, loaded, d->d_name);
  // The patcher was loaded only to be walked; the list keeps names and symbols from it, not the
  // object.
  object_free(loaded);
}

t_symbol *nonempty_attr(t_object *o, const char *name) {
  t_symbol *s = object_attr_getsym(o, gensym(name));
  return s && *s->s_name ? s : nullptr;
}

/* Replies to the file-usage calls. */
void reply_addfile(t_dependencylist *x, long flags, t_symbol *name, long path) {
  if ((flags & 1) || !name) return;
  add(x, name->s_name, (short)path, nullptr, 0, 0, x->l_source, false);
}
// Serves both "addfilename" and "addpathname"; path 0 makes add search for the file.
void reply_addname(t_dependencylist *x, long flags, t_symbol *name) {
  if ((flags & 1) || !name) return;
  add(x, name->s_name, 0, nullptr, 0, 0, x->l_source, false);
}
// This and the next reply accept their messages but add nothing to the list.
void reply_copyfolder(t_dependencylist *, t_symbol *, long) {}
void reply_makefolder(t_dependencylist *, t_symbol *) {}

t_zek_err sources_get(t_dependency *d, void *, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  // When the caller brings its own atoms, *ac must hold their number: with 3 sources and room for
  // 2 the call fails and writes nothing. Without atoms an array is allocated and passed to the
  // caller.
  if (*av && *ac < d->d_sourcecount) return -1;
  if (!*av && d->d_sourcecount) {
    *av = (t_atom *)sysmem_newptr(d->d_sourcecount * (long)sizeof(t_atom));
    if (!*av) return -1;
  }
  for (long i = 0; i < d->d_sourcecount; i++) atom_setsym(*av + i, d->d_sources[i]);
  *ac = d->d_sourcecount;
  return 0;
}

// Frees the two arrays but not the symbols in them, which the dependency does not own.
void dep_free(t_dependency *d) {
  sysmem_freeptr(d->d_sources);
  sysmem_freeptr(d->d_foundin);
  d->d_sources = nullptr;
  d->d_foundin = nullptr;
}

void list_free(t_dependencylist *x) {
  if (x->l_dependencies) object_free(x->l_dependencies);
  if (x->l_previous) object_free(x->l_previous);
}

}  // namespace

// The table is copied, so the caller's need not outlive the call; null brings back the default
// walk.
extern "C" void dependencylist_setpatcherwalk(const t_dependency_patcherwalk *walk) {
  g_walk = walk ? *walk : DEFAULT_WALK;
}

/* File-usage calls. */

extern "C" void fileusage_addfile(t_binbuf *list, long flags, const char *name, short path) {
  if (!list || !name) return;
  char found[ZEK_PATH_CHARS];
  if (!path) {
    strncpy_zero(found, name, ZEK_FILENAME_CHARS < 512 ? ZEK_FILENAME_CHARS : 512);
    short id = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &id, &type, nullptr, 0)) {
      // Not found: the name goes out as it was given, with path 0, and add will search once more.
      strncpy_zero(found, name, 512);
      id = 0;
    }
    path = id;
  } else {
    const char *last = name;
    // With a folder given, just the last component is kept: "vol:dir/a.json" becomes "a.json".
    for (const char *p = name; *p; p++)
      if (*p == ':' || *p == '/' || *p == '\\') last = p + 1;
    strncpy_zero(found, last, sizeof found);
  }
  binbuf_vinsert(list, "sslsl", gensym("#CX"), gensym("addfile"), flags, gensym(found), (long)path);
}

extern "C" void fileusage_addfilename(t_binbuf *list, long flags, const char *name) {
  if (list && name) binbuf_vinsert(list, "ssls", gensym("#CX"), gensym("addfilename"), flags, gensym(name));
}

extern "C" void fileusage_addpathname(t_binbuf *list, long flags, const char *pathname) {
  if (list && pathname) binbuf_vinsert(list, "ssls", gensym("#CX"), gensym("addpathname"), flags, gensym(pathname));
}

// Name comes before flags here and in the message, the reverse of the calls above; the typed
// "copyfolder" method expects that order.
extern "C" void fileusage_copyfolder(t_binbuf *list, const char *name, long flags) {
  if (list && name) binbuf_vinsert(list, "sssl", gensym("#CX"), gensym("copyfolder"), gensym(name), flags);
}

extern "C" void fileusage_makefolder(t_binbuf *list, const char *name) {
  if (list && name) binbuf_vinsert(list, "sss", gensym("#CX"), gensym("makefolder"), gensym(name));
}

/* Classes. */

extern "C" void dependency_initclass(void) {
  if (s_dep_class) return;
  t_class *c = class_new("dependency", (method) nullptr, (method)dep_free, (long)sizeof(t_dependency), (method) nullptr, 0);
  t_symbol *sym = gensym("symbol"), *lng = gensym("long");
  class_addattr(c, attr_offset_new("name", sym, 0, nullptr, nullptr, offsetof(t_dependency, d_name)));
  class_addattr(c, attr_offset_new("type", lng, 0, nullptr, nullptr, offsetof(t_dependency, d_type)));
  class_addattr(c, attr_offset_new("flags", lng, 0, nullptr, nullptr, offsetof(t_dependency, d_flags)));
  class_addattr(c, attr_offset_new("path", lng, 0, nullptr, nullptr, offsetof(t_dependency, d_path)));
  class_addattr(c, attr_offset_new("diskfilemodtime", lng, 0, nullptr, nullptr, offsetof(t_dependency, d_diskfilemodtime)));
  class_addattr(c, attr_offset_new("diskfilesize", lng, 0, nullptr, nullptr, offsetof(t_dependency, d_diskfilesize)));
  // The field is a counted array of symbols, not one symbol, so reading needs its own getter and
  // setting is barred.
  class_addattr(c, attr_offset_new("sources", sym, ATTR_NOSET, (method)sources_get, nullptr,
                                   offsetof(t_dependency, d_sources)));
  class_register(gensym("nobox"), c);
  s_dep_class = c;
}

extern "C" void dependencylist_initclass(void) {
  if (s_list_class) return;
  t_class *c = class_new("dependencylist", (method) nullptr, (method)list_free, (long)sizeof(t_dependencylist),
                         (method) nullptr, 0);
  class_addmethod(c, (method)dependencylist_refresh, "refresh", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)dependencylist_getsize, "getsize", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)dependencylist_getfilteredsize, "getfilteredsize", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)dependencylist_getindex, "getindex", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)dependencylist_getnamed, "getnamed", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)dependencylist_funall, "funall", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)dependencylist_buildcollective, "buildcollective", ATOM_UNTYPED, 0);
  // The replies are typed because they arrive as atoms from an evaluated message list. The types
  // must match what the file-usage calls insert: flags, name and path for "addfile".
  class_addmethod(c, (method)reply_addfile, "addfile", ATOM_LONG, ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, (method)reply_addname, "addfilename", ATOM_LONG, ATOM_SYMBOL, 0);
  class_addmethod(c, (method)reply_addname, "addpathname", ATOM_LONG, ATOM_SYMBOL, 0);
  class_addmethod(c, (method)reply_copyfolder, "copyfolder", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, (method)reply_makefolder, "makefolder", ATOM_SYMBOL, 0);
  class_register(gensym("nobox"), c);
  s_list_class = c;
  for (const char *s : {"makecollective", "fileusage", "qrlfactoryexternal", "yes"}) gensym(s);
}

// Registers the class when needed, so it can be called before any list exists. The record belongs
// to no list until it is appended, and a null name becomes the empty symbol.
extern "C" t_dependency *dependency_new(t_symbol *name, t_fourcc type) {
  dependency_initclass();
  auto *d = (t_dependency *)object_alloc(s_dep_class);
  if (!d) return nullptr;
  d->d_name = name ? name : ps_empty();
  d->d_type = (t_atom_long)type;
  return d;
}

extern "C" t_dependencylist *dependencylist_new(t_object *patcher) {
  dependencylist_initclass();
  auto *x = (t_dependencylist *)object_alloc(s_list_class);
  if (!x) return nullptr;
  x->l_patcher = patcher;
  x->l_source = ps_empty();
  x->l_patchersource = ps_empty();
  x->l_dependencies = linklist_new();
  // The walk takes place at once, so the caller gets a filled list. The empty list made above
  // becomes the previous one, so every patcher counts as new.
  dependencylist_refresh(x);
  return x;
}

// Rebuilds from l_patcher alone: anything appended by hand from another patcher or box is gone
// afterwards. The old list is freed at the end, so dependency pointers must not be kept across a
// refresh.
extern "C" void dependencylist_refresh(t_dependencylist *x) {
  if (!x) return;
  x->l_previous = x->l_dependencies;
  x->l_dependencies = linklist_new();
  if (x->l_patcher) dependencylist_appendpatcher(x, x->l_patcher, ps_empty());
  if (x->l_previous) object_free(x->l_previous);
  x->l_previous = nullptr;
}

extern "C" long dependencylist_getsize(t_dependencylist *x) {
  return x && x->l_dependencies ? linklist_getsize(x->l_dependencies) : 0;
}

// Applies the same tests as dependencylist_buildcollective, so with the same bit 1 the result is
// the number of listed files that call will try to add. A folder with path 0 is counted, as that
// call reports it as one it cannot add.
extern "C" long dependencylist_getfilteredsize(t_dependencylist *x, long flags) {
  long n = 0;
  for (long i = 0, size = dependencylist_getsize(x); i < size; i++) {
    auto *d = (t_dependency *)linklist_getindex(x->l_dependencies, i);
    if ((flags & 1) && factory_bundle(d)) continue;
    if (d->d_type == (t_atom_long)FOURCC_FOLD && d->d_path) continue;
    n++;
  }
  return n;
}

extern "C" t_dependency *dependencylist_getindex(t_dependencylist *x, long n) {
  if (!x || n < 0 || n >= dependencylist_getsize(x)) return nullptr;
  return (t_dependency *)linklist_getindex(x->l_dependencies, n);
}

extern "C" t_dependency *dependencylist_getnamed(t_dependencylist *x, t_symbol *name, const t_fourcc *types,
                                                 short count) {
  return x ? named_in(x->l_dependencies, name, types, count) : nullptr;
}

extern "C" void dependencylist_funall(t_dependencylist *x, method fn, void *arg) {
  if (!x || !fn) return;
  // The size is read once before the loop, so fn must not add or remove dependencies.
  for (long i = 0, n = dependencylist_getsize(x); i < n; i++) fn(linklist_getindex(x->l_dependencies, i), arg);
}

extern "C" void dependencylist_appendpatcher(t_dependencylist *x, t_object *patcher, t_symbol *source) {
  if (!x || !patcher) return;
  short olddefault = path_getdefault();
  short folder = g_walk.path ? g_walk.path(patcher) : 0;
  if (!source) source = ps_empty();
  if (folder) {
    // The patcher's own filename beats the source passed in, and the enclosing source is used only
    // when both are empty.
    if (t_symbol *f = nonempty_attr(patcher, "filename")) source = f;
    else if (!*source->s_name) source = x->l_source;
    // Lets names without a path be found next to the patcher. The former default is restored at
    // the end, so leave no early return between the two.
    path_setdefault(folder, 0);
  }
  t_symbol *saved = x->l_source, *saved_patcher = x->l_patchersource;
  // Both start out equal, but appendbox changes only l_source while an object replies, and
  // l_patchersource goes on naming the patcher.
  x->l_source = source;
  x->l_patchersource = source;
  long own = g_walk.numdependencies ? g_walk.numdependencies(patcher) : 0;
  for (long i = 0; i < own; i++) {
    t_symbol *name = nullptr;
    t_fourcc type = 0;
    if (!g_walk.dependencyat || g_walk.dependencyat(patcher, i, &name, &type) || !name) continue;
    // An entry without a type gets one from its name, which narrows the search add makes.
    if (!type) fileformat_type(name->s_name, &type);
    add(x, name->s_name, 0, type ? &type : nullptr, type ? 1 : 0,
        patcher == x->l_patcher ? DEPENDENCY_FLAG_EXPLICIT : 0, x->l_source, false);
  }
  if (g_walk.firstbox && g_walk.nextbox)
    for (t_object *b = g_walk.firstbox(patcher); b; b = g_walk.nextbox(b)) dependencylist_appendbox(x, b);
  x->l_source = saved;
  x->l_patchersource = saved_patcher;
  if (folder) path_setdefault(olddefault, 0);
}

extern "C" void dependencylist_appendbox(t_dependencylist *x, t_object *box) {
  if (!x || !box) return;
  t_object *obj = g_walk.boxobject ? g_walk.boxobject(box) : nullptr;
  if (!obj) return;
  t_symbol *cls = object_classname(obj);
  char file[ZEK_PATH_CHARS];
  file[0] = 0;
  bool hasfile = cls && zek::up::nametab_filename_sized(file, sizeof file, cls) == 1 && file[0];
  // A class that is not external adds no bundle, even when it has a file name.
  if (cls && classname_isexternal(cls) && hasfile) add(x, file, 0, BUNDLE_TYPES, 2, 0, x->l_source, false);
  t_symbol *ps_make = gensym("makecollective"), *ps_usage = gensym("fileusage");
  if (zgetfn(obj, ps_make)) object_method(obj, ps_make);
  if (zgetfn(obj, ps_usage)) {
    t_binbuf *list = binbuf_new();
    if (list) {
      object_method(obj, ps_usage, list);
      t_symbol *saved = x->l_source;
      t_symbol *own = hasfile ? gensym(file) : (cls ? cls : ps_empty());
      // If the object's bundle is already listed, its listed name, perhaps with a suffix, is used
      // as the source, so that sources and dependency names agree.
      if (t_dependency *d = named_in(x->l_dependencies, own, BUNDLE_TYPES, 2)) own = d->d_name;
      x->l_source = own;
      t_symbol *cx = gensym("#CX");
      // Evaluating a reply may add a patcher, which is loaded and walked and so comes back to this
      // function. The outer binding of "#CX" and the outer l_source are therefore saved and
      // restored.
      t_object *was = cx->s_thing;
      cx->s_thing = (t_object *)x;
      binbuf_eval(list, 0, nullptr, nullptr);
      cx->s_thing = was;
      x->l_source = saved;
      freeobject((t_object *)list);
    }
  }
  long index = 0;
  while (t_object *sub = (t_object *)object_subpatcher(obj, &index, nullptr)) {
    t_symbol *name = nonempty_attr(sub, "filename");
    if (!name && g_walk.recordedname) name = g_walk.recordedname(sub);
    // Added without investigation because the subpatcher is already in memory and is walked on the
    // next line; investigating would load its file a second time.
    if (name && *name->s_name) add(x, name->s_name, 0, PATCHER_TYPES, 3, 0, x->l_source, true);
    // A subpatcher without a name of its own passes the current source on to its files.
    dependencylist_appendpatcher(x, sub, name && *name->s_name ? name : x->l_source);
  }
}

// Adds the patcher itself first, then the listed files. Bit 1 of the flags leaves out factory
// bundles and bit 2 marks the files as low priority. A file that fails is reported and the rest go
// on; the result is 0 either way.
extern "C" long dependencylist_buildcollective(t_dependencylist *x, t_xpcoll *coll, long flags) {
  if (!x || !coll) return 0;
  t_symbol *ps_save = gensym("savetohandle");
  if (x->l_patcher && zgetfn(x->l_patcher, ps_save)) {
    t_handle h = nullptr;
    // The patcher is saved from memory, so the entry holds its present state and not that of its
    // file.
    object_method(x->l_patcher, ps_save, &h);
    if (h) {
      t_symbol *name = nonempty_attr(x->l_patcher, "filename");
      if (!name) name = nonempty_attr(x->l_patcher, "name");
      if (!name) name = nonempty_attr(x->l_patcher, "title");
      xpcoll_addhandle(coll, h, name ? name->s_name : "", FOURCC_JSON, 0, 0,
                       XPCENTRY_FLAG_MAINPATCHER | XPCENTRY_FLAG_LOAD, systime_seconds());
      sysmem_freehandle(h);
    }
  }
  for (long i = 0, n = dependencylist_getsize(x); i < n; i++) {
    auto *d = (t_dependency *)linklist_getindex(x->l_dependencies, i);
    if ((flags & 1) && factory_bundle(d)) continue;
    if (d->d_path) {
      // The files inside were listed one by one by list_folder, so the folder needs no entry of
      // its own.
      if (d->d_type == (t_atom_long)FOURCC_FOLD) continue;
      post("Adding file %s", d->d_name->s_name);
      // Success goes on to the next file; a failure falls through to the same message as a file
      // with path 0.
      if (xpcoll_addfile(coll, d->d_name->s_name, d->d_name->s_name, (short)d->d_path, (t_fourcc)d->d_type,
                         (uint32_t)d->d_diskfilemodtime, (flags & 2) ? XPCENTRY_FLAG_LOWPRIORITY : 0) == 0)
        continue;
    }
    post("Unable to add %s!", d->d_name->s_name);
  }
  // The marker entry is added only when the collective does not already report low-priority
  // content, so building twice into one collective need not repeat it.
  if ((flags & 2) && !object_method(coll, gensym("haslowpriority"))) {
    cpost("adding the fake data thingie\n");
    static t_handle marker = sysmem_newhandleclear(16); /* kept for the life of the program */
    xpcoll_addhandle(coll, marker, "fff888aaakkkeee", BJAM, 0, 0, XPCENTRY_FLAG_LOWPRIORITY, systime_seconds());
  }
  return 0;
}
