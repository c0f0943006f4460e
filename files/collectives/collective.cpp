/* Open collectives: read-only folders with positive path ids.  Opening,
   the list in order of opening, lookups by name and type, opening entries
   as windows of the collective's file, loading their patchers and object
   classes.  A collective lives while references are held (open entry
   files, patchers loaded from it, a load in progress); the last
   dereference frees it.  Main thread. */
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/collectives/collective_private.h"
#include "files/paths/pathname_private.h"
#include "kernel/objects/upcalls.h"
#include "files/paths/pathnames.h"

using namespace zek;

extern "C" {
}

namespace {
/* the loader's calls, replaceable so that tests can watch them */
t_xpcoll_fileloadfn s_fileload;
// While either pointer is null the built-in loader is used: load_entry falls back to
// fileload_object, and xpcoll_extload to external_bundleload.
t_xpcoll_bundleloadfn s_bundleload;
}  // namespace

// Both pointers are replaced together, so passing null for one puts that one back to its default.
extern "C" void xpcoll_setloaders(t_xpcoll_fileloadfn fileload, t_xpcoll_bundleloadfn bundleload) {
  s_fileload = fileload;
  s_bundleload = bundleload;
}

extern "C" {
}

namespace {

t_class *s_coll_class;
t_class *s_entry_class;
// open_record appends and coll_free removes. The order matters: xpcoll_fromname returns the first
// match, so the collective opened earliest wins when two hold the same name.
std::vector<t_xpcoll *> g_open;           /* in order of opening */
std::vector<t_symbol *> g_decryptors;     /* classes an entry may name */
// The counter only climbs between resets, so the id of a freed collective is not handed out again
// and a stale id finds nothing. xpcoll_init and xpcoll_setnextvolid are what set it back.
short g_next_volid = 10;
// Stays 0 until xpcoll_init has made the folder; bundles are unpacked into it before they are
// loaded.
short g_tempfolder;
/* the last id below the one that marks a caller's open file */
constexpr short LAST_VOLID = XPCOLL_PATH_OPENFILE - 1;
constexpr const char *BUILTIN_IDENTIFIER = "zekruntime";

// Fails once the counter has passed LAST_VOLID, because the next value would be
// XPCOLL_PATH_OPENFILE, which marks a caller's open file and must not name a collective.
bool take_volid(short *id) {
  if (g_next_volid > LAST_VOLID) {
    error("collective: too many collectives opened");
    return false;
  }
  *id = g_next_volid++;
  return true;
}

// Nothing to release: an entry's names are symbols, and its owner pointer holds no reference on
// the collective.
void entry_free(t_xpcentry *) {}

// Runs from object_free for opened collectives and for records being written. The latter were
// never put in g_open, so not finding the record there is normal.
void coll_free(t_xpcoll *x) {
  auto at = std::find(g_open.begin(), g_open.end(), x);
  if (at != g_open.end()) g_open.erase(at);
  locate_forget();
  if (x->c_entries) object_free(x->c_entries);
  x->c_entries = nullptr;
  // Must come before the close below: for a file owned by a replacement this call clears c_file,
  // and closing it here as well would be a second close.
  xpcoll_forgetwrite(x);
  if (x->c_file) sysfile_close(x->c_file);
  x->c_file = nullptr;
}

// Gives back the reference that xpcentry_open took when it attached the collective to an entry's
// file. It may free the collective.
void coll_fclose(t_xpcoll *x) { xpcoll_dereference(x); }

// One low-priority entry is enough to make the whole collective answer 1.
long coll_haslowpriority(t_xpcoll *x) {
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++)
    if (((t_xpcentry *)linklist_getindex(x->c_entries, i))->e_flags & XPCENTRY_FLAG_LOWPRIORITY) return 1;
  return 0;
}

bool is_patcher_type(t_fourcc t) { return t == FOURCC_TEXT || t == FOURCC_ZEKB || t == FOURCC_JSON; }

// Gives fileload_type the signature of a replaceable loader, so that load_entry can call either in
// the same way.
t_object *fileload_object(const char *name, short path, t_fourcc type) {
  return (t_object *)zek::up::fileload_type(name, path, type);
}

// The loader gets the entry's name and the collective's id, not its bytes, so it has to come back
// through the path layer to open the entry. An entry without a name therefore cannot be loaded and
// is skipped.
void load_entry(t_xpcoll *x, t_xpcentry *e) {
  t_xpcoll_fileloadfn load = s_fileload ? s_fileload : fileload_object;
  if (!load || !e->e_name) return;
  t_object *loaded = load(e->e_name->s_name, x->c_volid, e->e_type);
  // A client callback takes over the result completely: it is called even when loading gave null,
  // and the object is then not sent "frontcoll".
  if (x->c_clientfn && x->c_clientarg) {
    x->c_clientfn(x->c_clientarg, x, loaded);
    return;
  }
  if (loaded && x->c_loading) {
    /* the flag stands for single-application mode's no-close option, which
       no setting of this edition turns on */
    long flag = 0;
    object_method(loaded, gensym("frontcoll"), x, (void *)flag);
  }
}

// The decryptor's class name is read from the collective's directory, so decrypt creates an object
// only for classes that xpcoll_registerdecryptor has been given.
bool is_decryptor(t_symbol *s) {
  return std::find(g_decryptors.begin(), g_decryptors.end(), s) != g_decryptors.end();
}

// Swaps the entry's file for one over its decrypted bytes. The file passed in is closed on every
// path, so the caller must not close it again after an error. An unregistered class leaves d and
// plain null and ends in the error below.
short decrypt(t_xpcentry *e, t_filehandle *f) {
  t_symbol *cls = e->e_decryptor;
  t_object *d = is_decryptor(cls) ? (t_object *)object_new(gensym("nobox"), cls) : nullptr;
  t_handle plain = nullptr;
  if (d) object_method(d, gensym("decrypt"), *f, &plain);
  sysfile_close(*f);
  *f = nullptr;
  if (d) object_free(d);
  // With SYSFILE_OWNHANDLE the new file takes over the memory, so plain is freed here only when
  // opening that file failed.
  if (!plain || sysfile_openhandle(plain, SYSFILE_OWNHANDLE, f)) {
    if (plain) sysmem_freehandle(plain);
    error("Unable to open entry %s", e->e_name ? e->e_name->s_name : "");
    return -1;
  }
  return 0;
}

/* The search hook the lookup calls. */
short search_hook(const char *name, short *id, t_fourcc *type, const t_fourcc *types, short count, long *flags) {
  long low = 0;
  // Id 0 searches the open collectives in order of opening instead of one chosen collective.
  short err = xpcoll_filesearch(name, 0, id, type, types, count, &low);
  // Written on failure too, so the caller never sees an old value in flags.
  if (flags) *flags = low ? XPCENTRY_FLAG_LOWPRIORITY : 0;
  return err;
}

// The one lookup behind all searches by name. A null name asks for the main patcher, type 0
// accepts any type, and among duplicates the first in the directory wins. Resource entries are
// passed over unless resources is set; a search for the main patcher does not look at that flag.
t_xpcentry *find_entry(t_xpcoll *x, const char *name, t_fourcc type, bool resources) {
  if (!x || !x->c_entries) return nullptr;
  char lower[XPCOLL_STRING_MAX + 1];
  // A name too long for the buffer cannot match an entry, since entry keys obey the same limit.
  if (name && !xpcoll_lowername(name, lower)) return nullptr;
  t_symbol *key = name ? gensym(lower) : nullptr;
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    if (type && e->e_type != type) continue;
    if (!name) {
      if (e->e_flags & XPCENTRY_FLAG_MAINPATCHER) return e;
      continue;
    }
    if (!resources && (e->e_flags & XPCENTRY_FLAG_RESOURCE)) continue;
    // Both sides are lower-cased symbols, and gensym gives one symbol per text, so comparing
    // pointers compares names: "Main.TXT" finds an entry stored as "main.txt".
    if (e->e_key == key) return e;
  }
  return nullptr;
}

// On success the record owns f and coll_free closes it; on null f still belongs to the caller,
// which must close it. An id taken before a failed allocation is simply used up.
t_xpcoll *open_record(t_symbol *name, short path, t_filehandle f) {
  short volid;
  if (!take_volid(&volid)) return nullptr;
  t_xpcoll *x = xpcoll_newrecord(name);
  if (!x) return nullptr;
  x->c_volid = volid;
  x->c_path = path;
  x->c_file = f;
  g_open.push_back(x);
  locate_forget();
  return x;
}

/* Opened, and loaded when asked: null when the directory failed or when
   the load kept no reference and so freed the record. */
t_xpcoll *finish_open(t_xpcoll *x, bool read_directory, long load, short loadarg, t_atom *av) {
  if (read_directory) {
    if (short err = xpcoll_loaddirectory(x)) {
      error("%s: error %d making directory", x->c_name->s_name, (int)err);
      // Freeing the record also takes it out of g_open and closes the file, so a failed open
      // leaves nothing behind.
      xpcoll_freerecord(x);
      return nullptr;
    }
  }
  locate_forget();
  /* without a load the opener holds a reference: closing an entry file
     must not free a collective that is meant to stay open */
  xpcoll_reference(x);
  // The opener's reference is not given back here, so the collective stays open until someone
  // calls xpcoll_dereference.
  if (!load) return x;
  xpcoll_load(x, loadarg, av);
  // Counts from 0: the opener's reference makes 1, and xpcoll_load adds one and drops it again. If
  // the count is still 1, nothing that was loaded kept the collective, and it is freed. If a
  // patcher kept one, the count is 2 and the decrement below leaves 1, the patcher's own.
  if (x->c_refcount <= 1) {
    xpcoll_dereference(x);
    return nullptr;
  }
  x->c_refcount--;
  return x;
}

}  // namespace

namespace zek {

// Makes a record that no lookup can see: it has no id, and open_record is what adds it to g_open.
// The first call sets up the classes through xpcoll_init. The name is never null, so callers may
// read c_name->s_name directly.
t_xpcoll *xpcoll_newrecord(t_symbol *name) {
  if (!s_coll_class) xpcoll_init();
  auto *x = (t_xpcoll *)object_alloc(s_coll_class);
  if (!x) return nullptr;
  x->c_name = name ? name : gensym("");
  x->c_entries = linklist_new();
  x->c_countsstale = 1;
  return x;
}

// Ignores the reference count, so it is only for a record that nobody else holds yet.
void xpcoll_freerecord(t_xpcoll *x) {
  if (x) object_free(x);
}

// The entry is not in any list yet; the caller appends it to the owner's c_entries. The entry
// class must exist, which holds for an owner that came from xpcoll_newrecord.
t_xpcentry *xpcentry_newrecord(t_xpcoll *owner) {
  auto *e = (t_xpcentry *)object_alloc(s_entry_class);
  if (!e) return nullptr;
  e->e_owner = owner;
  e->e_decryptor = gensym("");
  return e;
}

// out must hold XPCOLL_STRING_MAX + 1 bytes. A longer name is refused, not cut, because two long
// names could otherwise end up with the same key.
bool xpcoll_lowername(const char *name, char *out) {
  size_t n = std::strlen(name);
  if (n > (size_t)XPCOLL_STRING_MAX) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, name, n + 1);
  lower_string(out);
  return true;
}

// The highest byte comes first, so 0x54455854 gives "TEXT" whatever the machine's byte order.
std::string fourcc_text(t_fourcc c) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; i++) s[(size_t)i] = (char)(c >> (24 - 8 * i));
  return s;
}

// Keeps what follows the last dot: "com.example.tool" becomes "com.example.tool-qzt" and then
// "tool-qzt". A null or empty identifier gives "zekruntime-qzt". A result of up to 20 characters
// stays whole; a longer one is cut to 19.
std::string xpcoll_tempfoldername(const char *identifier) {
  std::string s = std::string(identifier && *identifier ? identifier : BUILTIN_IDENTIFIER) + "-qzt";
  size_t dot = s.rfind('.');
  if (dot != std::string::npos) s = s.substr(dot + 1);
  if (s.size() > 20) s.resize(19);
  return s;
}

short xpcoll_tempfolder() { return g_tempfolder; }

// The next collective opened gets exactly this id, and later ones count up from it.
void xpcoll_setnextvolid(short id) { g_next_volid = id; }

}  // namespace zek

// Registering a class twice has no further effect.
extern "C" void xpcoll_registerdecryptor(t_symbol *classname) {
  if (classname && !is_decryptor(classname)) g_decryptors.push_back(classname);
}

// The classes are made once, but the id counter, the search hook and the temporary folder are set
// up again on each call.
extern "C" void xpcoll_init(void) {
  if (!s_coll_class) {
    s_coll_class = class_new("xpcoll", (method) nullptr, (method)coll_free, (long)sizeof(t_xpcoll), (method) nullptr, 0);
    class_addmethod(s_coll_class, (method)coll_fclose, "fclose", ATOM_UNTYPED, 0);
    class_addmethod(s_coll_class, (method)coll_haslowpriority, "haslowpriority", ATOM_UNTYPED, 0);
    xpcoll_merge_initclass(s_coll_class);
    class_register(gensym("nobox"), s_coll_class);
    s_entry_class =
        class_new("xpcentry", (method) nullptr, (method)entry_free, (long)sizeof(t_xpcentry), (method) nullptr, 0);
    class_register(gensym("nobox"), s_entry_class);
  }
  g_next_volid = 10;
  locate_setcollectivesearch(search_hook);
  std::string name = xpcoll_tempfoldername(nullptr);
  short temp = path_tempfolder();
  short id = 0;
  // Failure here is not fatal: the classes and the hook are already in place, and only the
  // unpacking of bundles depends on the folder.
  if (short err = path_createnewfolder(temp, name.c_str(), &id)) {
    char where[ZEK_PATH_CHARS] = "";
    /* the folder may be unnameable too (no temporary folder at all) */
    if (path_topathname(temp, name.c_str(), where)) snprintf(where, sizeof where, "%s", name.c_str());
    cpost("error %d creating folder %s\n", (int)err, where);
    return;
  }
  g_tempfolder = id;
  char native[ZEK_PATH_CHARS];
  /* unpacked plug-in code: nobody else may put anything here */
  if (path_folderpath(id, native, sizeof native) == 0) chmod(native, 0700);
  t_filehandle f = nullptr;
  if (path_createsysfile("oobo", id, 0, &f) == 0 && f) {
    long one = 1;
    sysfile_write(f, &one, "o");
    sysfile_close(f);
  }
}

extern "C" void xpcoll_close(void) {}

// Returns null on failure, and also when a requested load left nobody holding the collective. Name
// and path are kept in the record because xpcentry_open opens the file again by them.
extern "C" t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, long load, short loadarg,
                                 t_atom *av) {
  if (!name || !*name) return nullptr;
  if (type != FOURCC_COLL) {
    /* legacy resource-file collectives need resource forks, which these files lack */
    error("%s: error opening file", name);
    return nullptr;
  }
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, PATH_READ_PERM) || !f) {
    error("%s: error opening file", name);
    return nullptr;
  }
  t_xpcoll *x = open_record(gensym(name), path, f);
  // Without a record nobody owns the file yet, so it is closed here; from finish_open on, freeing
  // the record does it.
  if (!x) {
    sysfile_close(f);
    return nullptr;
  }
  return finish_open(x, true, load, loadarg, av);
}

// Takes over f: it is closed on failure too. The path XPCOLL_PATH_OPENFILE tells xpcentry_open to
// cut entries out of this open file, since there is no name to open it by again.
extern "C" t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle f, long load, short loadarg,
                                        t_atom *av) {
  if (!f) return nullptr;
  t_xpcoll *x = open_record(gensym(name ? name : ""), XPCOLL_PATH_OPENFILE, f);
  if (!x) {
    sysfile_close(f);
    return nullptr;
  }
  // These three types carry a directory. A file of another type becomes a collective with one
  // entry covering the whole file, flagged for loading so that xpcoll_load picks it up if it is a
  // patcher type.
  bool directory = type == FOURCC_COLL || type == ZEK_FOURCC('z', 'e', 'k', 'c') || type == ZEK_FOURCC('q', 'z', 'f', 'r');
  if (!directory) {
    long length = 0;
    sysfile_geteof(f, &length);
    t_xpcentry *e = xpcentry_newrecord(x);
    if (e) {
      char lower[XPCOLL_STRING_MAX + 1];
      if (name && *name) {
        e->e_name = gensym(name);
        // A name over the limit leaves the key null: the entry exists, but no lookup by name finds
        // it.
        e->e_key = xpcoll_lowername(name, lower) ? gensym(lower) : nullptr;
      }
      e->e_type = type;
      e->e_size = (int32_t)length;
      e->e_flags = XPCENTRY_FLAG_LOAD;
      linklist_append(x->c_entries, e);
    }
  }
  return finish_open(x, directory, load, loadarg, av);
}

// The extra reference keeps x alive while loaders open and close entry files, each of which takes
// and drops a reference of its own.
extern "C" void xpcoll_load(t_xpcoll *x, short loadarg, t_atom *av) {
  if (!x) return;
  xpcoll_reference(x);
  /* resource entries would go to a temporary resource file: none here */
  x->c_loadarg = loadarg;
  x->c_loadcount = av ? loadarg : 0;
  x->c_loadatoms = av;
  x->c_loading = 1;
  // Entries are collected first and loaded afterwards, so the walk over the list is finished
  // before any loader runs, and the "init*" texts come before the patchers.
  std::vector<t_xpcentry *> init, patchers;
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    // The asterisk is an ordinary character here, not a wildcard. The key is lower-cased, so
    // "Init*setup" matches too.
    if (e->e_type == FOURCC_TEXT && e->e_key && !std::strncmp(e->e_key->s_name, "init*", 5)) init.push_back(e);
    if ((e->e_flags & XPCENTRY_FLAG_LOAD) && is_patcher_type(e->e_type)) patchers.push_back(e);
  }
  for (t_xpcentry *e : init) load_entry(x, e);
  for (t_xpcentry *e : patchers) load_entry(x, e);
  x->c_loading = 0;
  // May free x, so nothing may touch it after this line.
  xpcoll_dereference(x);
}

// load_entry uses the callback only when both fn and arg are set. It has to be in place before the
// load, so a client opens with load 0, sets it and then calls xpcoll_load.
extern "C" void xpcoll_setclientcallback(t_xpcoll *x, void *arg, t_xpcoll_clientfn fn) {
  if (!x) return;
  x->c_clientarg = arg;
  x->c_clientfn = fn;
}

// Gives a file that shows only the entry's bytes and holds a reference on the collective. On error
// no reference has been taken.
extern "C" short xpcentry_open(t_xpcentry *e, t_filehandle *f) {
  if (!f) return -1;
  *f = nullptr;
  t_xpcoll *x = e ? e->e_owner : nullptr;
  if (!x || x->c_resfile) return -1;
  if (x->c_path == XPCOLL_PATH_OPENFILE) {
    t_filehandle held = x->c_file;
    // A caller's file serves entries only when its contents are held in memory.
    if (!held || !held->fs_memory) return -1;
    long length = held->fs_length;
    // The sum is made in 64 bits: an offset and a size of 2,000,000,000 each would overflow 32
    // bits and could slip past the comparison.
    if (e->e_offset < 0 || e->e_size < 0 || (int64_t)e->e_offset + e->e_size > length) return -1;
    // The window points into the held file's memory without copying it, so the reference taken
    // below is what keeps those bytes valid. fs_winstart is added because the held file may itself
    // be a window.
    if (sysfile_openptrsize(*held->fs_memory + held->fs_winstart + e->e_offset, e->e_size, 0, f)) return -1;
  } else {
    // Each open gets its own handle on the collective's file, so entries read at the same time do
    // not move each other's position.
    if (short err = path_opensysfile(x->c_name->s_name, x->c_path, f, PATH_READ_PERM)) return err;
    if (sysfile_subfile(*f, e->e_offset, e->e_size)) {
      sysfile_close(*f);
      *f = nullptr;
      return -1;
    }
  }
  if (e->e_decryptor && *e->e_decryptor->s_name)
    if (short err = decrypt(e, f)) return err;
  // Taken last, after every step that can fail, and after decryption has replaced the file, so
  // that the handle the caller closes is the one that gives the reference back.
  xpcoll_reference(x);
  sysfile_setobject(*f, (t_object *)x);
  return 0;
}

// With the id of an open collective only that collective is asked, with no fallback to the search
// path. With any other id the name is searched for and volid is not used.
extern "C" short xpcoll_openfile(const char *name, short volid, t_filehandle *f, short perm) {
  if (!f) return -1;
  *f = nullptr;
  if (!name) return -1;
  if (t_xpcoll *x = xpcoll_fromvolid(volid)) {
    t_xpcentry *e = xpcoll_getnamedentry(x, name);
    return e ? xpcentry_open(e, f) : -1;
  }
  // The search works on a copy, because it may change the name it is given.
  char found[ZEK_PATH_CHARS];
  strncpy_zero(found, name, sizeof found);
  short id = 0;
  t_fourcc type = 0;
  if (locatefile_extended(found, &id, &type, nullptr, 0)) return -1;
  // A positive id means the file was found in a collective. The check that it is open makes the
  // recursive call take the first branch, so it goes one level deep.
  if (id > 0) return xpcoll_fromvolid(id) ? xpcoll_openfile(found, id, f, perm) : -1;
  return path_opensysfile(found, id, f, perm) ? -1 : 0;
}

extern "C" short xpcoll_getvol(t_xpcoll *x) { return x ? x->c_volid : 0; }

extern "C" void xpcoll_reference(t_xpcoll *x) {
  if (x) x->c_refcount++;
}

// At zero the record is freed at once, so a caller must not use x after giving up its reference.
extern "C" void xpcoll_dereference(t_xpcoll *x) {
  if (!x) return;
  if (--x->c_refcount <= 0) object_free(x);
}

// Positive ids belong to collectives, so zero and negative ones are turned away without a search.
extern "C" t_xpcoll *xpcoll_fromvolid(short volid) {
  if (volid <= 0) return nullptr;
  for (t_xpcoll *x : g_open)
    if (x->c_volid == volid) return x;
  return nullptr;
}

// Hidden collectives are skipped here but can still be reached through their id.
extern "C" t_xpcoll *xpcoll_fromname(const char *name) {
  for (t_xpcoll *x : g_open)
    if (!(x->c_flags & XPCOLL_FLAG_HIDDEN) && find_entry(x, name, 0, false)) return x;
  return nullptr;
}

extern "C" t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, const char *name) { return find_entry(x, name, 0, false); }

extern "C" t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, const char *name, t_fourcc type) {
  return find_entry(x, name, type, false);
}

extern "C" long xpcoll_hasname(t_xpcoll *x, const char *name, t_fourcc type) {
  return find_entry(x, name, type, false) != nullptr;
}

// The caller frees the array with sysmem_freeptr; the entries in it still belong to the
// collective. Text is compared with lower-cased keys as it stands, so it has to be lower case to
// match letters. No match gives a null array and a count of 0.
extern "C" void xpcoll_getmatchingentries(t_xpcoll *x, const char *text, t_xpcentry ***out, long *count) {
  if (out) *out = nullptr;
  if (count) *count = 0;
  if (!x || !text || !out || !count) return;
  std::vector<t_xpcentry *> hits;
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    if (e->e_key && std::strstr(e->e_key->s_name, text)) hits.push_back(e);
  }
  if (hits.empty()) return;
  *out = (t_xpcentry **)sysmem_newptr((long)(hits.size() * sizeof(t_xpcentry *)));
  if (!*out) return;
  std::copy(hits.begin(), hits.end(), *out);
  *count = (long)hits.size();
}

extern "C" short xpcoll_filesearch(const char *name, short volid, short *outpath, t_fourcc *outtype,
                                   const t_fourcc *types, short count, long *lowpriority) {
  // An empty name is treated like a null one and asks for the main patcher.
  if (name && !*name) name = nullptr;
  t_xpcoll *x = volid ? xpcoll_fromvolid(volid) : xpcoll_fromname(name);
  if (!x || !x->c_volid) return -1;
  t_xpcentry *e = xpcoll_getnamedentry(x, name);
  // The type is checked after the name has chosen an entry, so a wrong type ends the search
  // without trying later collectives.
  if (!e || !typelist_included(e->e_type, types, count)) return -1;
  if (outpath) *outpath = x->c_volid;
  if (outtype) *outtype = e->e_type;
  if (lowpriority) *lowpriority = (e->e_flags & XPCENTRY_FLAG_LOWPRIORITY) != 0;
  return 0;
}

extern "C" short xpcoll_gettype(const char *name, short volid, const t_fourcc *types, short count, t_fourcc *out) {
  t_fourcc type = 0;
  if (xpcoll_filesearch(name, volid, nullptr, &type, types, count, nullptr)) return -1;
  if (out) *out = type;
  return 0;
}

// Looks with resources included, as the ordinary lookups skip such entries and would never report
// one.
extern "C" short xpcoll_fileisresource(const char *name, short volid) {
  t_xpcoll *x = xpcoll_fromvolid(volid);
  t_xpcentry *e = x ? find_entry(x, name, 0, true) : nullptr;
  return e && (e->e_flags & XPCENTRY_FLAG_RESOURCE) ? 1 : 0;
}

extern "C" t_xpcoll *xpcoll_resfile(short resfile) {
  if (!resfile) return nullptr;
  for (t_xpcoll *x : g_open)
    if (x->c_resfile == resfile) return x;
  return nullptr;
}

extern "C" long xpcoll_sourcetype(const char *, short volid) {
  t_xpcoll *x = xpcoll_fromvolid(volid);
  return x && x->c_resfile ? 1 : 0;
}

// Code stored as one entry is loaded straight from memory. A bundle has to become a folder on disk
// first, so it is unpacked into the temporary folder and loaded from there.
extern "C" short xpcoll_extload(const char *filename, t_symbol *classname, short path) {
  if (!filename || path <= 0) return -1;
  t_xpcoll *x = xpcoll_fromvolid(path);
  if (!x) return -1;
  if (t_xpcentry *e = xpcoll_gettypenamedentry(x, filename, FOURCC_ILAF)) {
    if (x->c_resfile) return -1;
    t_filehandle f = nullptr;
    if (short err = xpcentry_open(e, &f)) return err;
    char *code = nullptr;
    short err = sysfile_readtoptr(f, &code);
    sysfile_close(f);
    if (err || !code) return err ? err : -1;
    /* code in a collective is trusted as a plug-in folder is */
    void *loaded = zek::up::external_fragload(code, filename, classname, 0, 0);
    // The buffer is freed whether or not the load worked.
    sysmem_freeptr(code);
    return loaded ? 0 : -1;
  }
  if (xpcoll_gettypenamedentry(x, filename, FOURCC_ILAX)) {
    std::string out = filename;
    size_t dot = out.rfind('.');
    // "foo.qzo" becomes "foo" and the bundle is then looked for as "foo.qzo" again. A dot at the
    // very start is not taken for an extension.
    if (dot != std::string::npos && dot > 0) out.resize(dot);
    if (short err = xpcoll_unpackbundle(x, filename, out.c_str(), g_tempfolder, 0)) return err;
    std::string bundle = out + ".qzo";
    t_xpcoll_bundleloadfn install = s_bundleload ? s_bundleload : zek::up::external_bundleload;
    if (!install) return -1;
    return install(nullptr, bundle.c_str(), classname, g_tempfolder) ? -1 : 0;
  }
  return -1;
}

/* What the path layer calls for a collective id. */
extern "C" short xpcoll_entryopen(const char *name, short volid, t_filehandle *f) {
  if (f) *f = nullptr;
  t_xpcoll *x = xpcoll_fromvolid(volid);
  // A null name is refused here, because the lookup would take it as a request for the main
  // patcher.
  t_xpcentry *e = x && name ? xpcoll_getnamedentry(x, name) : nullptr;
  return e ? xpcentry_open(e, f) : -1;
}

extern "C" short xpcoll_entrytype(const char *name, short volid, t_fourcc *type) {
  t_xpcoll *x = xpcoll_fromvolid(volid);
  t_xpcentry *e = x && name ? xpcoll_getnamedentry(x, name) : nullptr;
  if (!e) return -1;
  if (type) *type = e->e_type;
  return 0;
}
