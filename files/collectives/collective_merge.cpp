/* Merging a collective into disk files: "initmerge" compares each entry
   with the disk file of its name and proposes an action, "merge" carries
   the actions out and keeps what it replaces in a dated folder of
   discarded files.  Nothing is written outside the folders a merge was
   given or found, and no file in the discarded folder is replaced (two
   merges in one second share it).  Main thread. */
#include <cstring>
#include <string>

#include "files/collectives/collective_private.h"
#include "files/paths/pathname_private.h"
#include "kernel/objects/upcalls.h"
#include "zek/zek_systime.h"
#include "files/paths/pathnames.h"

using namespace zek;

namespace {

// Settles, entry by entry, whether the collective's copy or the disk's copy of a file wins.
// coll_initmerge looks each entry up on disk and proposes an action, xpcentry_setmergeaction can
// override it, and coll_merge then passes the entries it does not skip to merge_entry, which
// carries the action out. MergeData holds the state of one merge, and its folders are made only
// when an entry first needs them. Conflict counts are lazy: initmerge and setmergeaction mark them
// stale, and the next query recounts.
struct MergeData {
  t_xpcoll *coll;
  t_object *patcher;
  long flags;
  std::string device;     /* empty: files go straight into the device-files folder */
  short parent;
  std::string folder;     /* the device-files folder's name; empty: none */
  short devfiles = 0, devicefolder = 0, discarded = 0;
  // Each is set before its folder is attempted, so a folder that could not be made stays 0 and
  // later entries do not try again.
  bool tried_devfiles = false, tried_device = false, tried_discarded = false;
};

// Matches on the key, not the name, and anywhere in it. Pieces of a bundle are skipped by
// coll_merge because the bundle's own entry is unpacked whole; an entry without a key counts as an
// ordinary one.
bool is_bundle_part(const t_xpcentry *e) {
  if (!e->e_key) return false;
  const char *k = e->e_key->s_name;
  for (const char *part : {"/plist", "/resfile", "/resource", "/executable"})
    if (std::strstr(k, part)) return true;
  return false;
}

bool is_main(const t_xpcentry *e) { return e->e_flags & XPCENTRY_FLAG_MAINPATCHER; }

// Used for messages and for the search path. When the id and name cannot be joined, the bare name
// comes back, so callers need no error branch.
std::string pathname(short id, const char *name) {
  char out[ZEK_PATH_CHARS];
  if (path_topotentialname(id, name ? name : "", out, 0)) return name ? name : "";
  return out;
}

/* made at most once per merge */
short devfiles_folder(MergeData &m) {
  if (!m.tried_devfiles) {
    m.tried_devfiles = true;
    if (!m.folder.empty() && collective_nameok(m.folder.c_str()))
      path_createfolder(m.parent, m.folder.c_str(), &m.devfiles);
  }
  return m.devfiles;
}

short device_folder(MergeData &m) {
  if (!m.tried_device) {
    m.tried_device = true;
    short files = devfiles_folder(m);
    if (files) {
      // With no device name the device folder and the device-files folder are one and the same id.
      if (m.device.empty()) m.devicefolder = files;
      else path_createfolder(files, m.device.c_str(), &m.devicefolder);
    }
  }
  return m.devicefolder;
}

// Asking for this folder may create up to three levels: device-files, device, then the dated one.
// It is therefore called only once something has to be kept, and a merge that replaces nothing
// leaves no empty dated folder.
short discarded_folder(MergeData &m) {
  if (!m.tried_discarded) {
    m.tried_discarded = true;
    if (short device = device_folder(m)) {
      t_datetime d;
      systime_datetime(&d);
      char name[64];
      std::snprintf(name, sizeof name, "discarded_%.4ld-%.2ld-%.2ld_%.2ld-%.2ld-%.2ld", d.datetime_year,
                    d.datetime_month, d.datetime_day, d.datetime_hour, d.datetime_minute, d.datetime_second);
      path_createfolder(device, name, &m.discarded);
    }
  }
  return m.discarded;
}

/* A name not yet taken in the folder: "a.json", then "a 2.json", ... */
std::string free_name(short folder, const char *name) {
  if (!path_exists(folder, name)) return name;
  std::string s = name;
  size_t dot = s.rfind('.');
  // Only the last dot splits the name, and a leading dot does not count: "a.b.json" gives "a.b
  // 2.json", while ".x" gives ".x 2".
  std::string stem = dot == std::string::npos || dot == 0 ? s : s.substr(0, dot);
  std::string suffix = dot == std::string::npos || dot == 0 ? "" : s.substr(dot);
  for (int n = 2; n < 10000; n++) {
    std::string candidate = stem + " " + std::to_string(n) + suffix;
    if (!path_exists(folder, candidate.c_str())) return candidate;
  }
  // Numbers 2 to 9999 are tried; an empty string means none was free, and callers must test for it
  // before writing.
  return std::string();
}

// Drops the last suffix but keeps a leading dot: "my.ext.bundle" becomes "my.ext", ".x" stays as
// it is.
std::string bundle_out(const char *name) {
  std::string out = name;
  size_t dot = out.rfind('.');
  if (dot != std::string::npos && dot > 0) out.resize(dot);
  return out;
}

/* The entry into the folder under the name; 0 when written. */
short write_entry(t_xpcoll *x, t_xpcentry *e, short folder, const std::string &name) {
  // A bundle is a folder on disk, so it is unpacked by its entry name instead of being written as
  // one file; the target name is passed without its suffix.
  if (e->e_type == FOURCC_ILAX) return xpcoll_unpackbundle(x, e->e_name->s_name, bundle_out(name.c_str()).c_str(), folder, 1);
  return collective_writeentry(e, folder, name.c_str(), true);
}

// Must run before write_entry, which puts the new version under the same name in the same folder.
void save_disk_version(MergeData &m, t_xpcentry *e, const char *name) {
  short discarded = discarded_folder(m);
  if (!discarded) return;
  std::string to = free_name(discarded, name);
  if (to.empty()) return;
  std::string from_path = pathname(e->e_diskpath, name), to_path = pathname(discarded, to.c_str());
  short err;
  // A bundle needs its own folder id first, and then the whole folder is copied; other types are a
  // single file copy.
  if (e->e_type == FOURCC_ILAX) {
    short src = 0;
    err = path_getpath(e->e_diskpath, name, &src);
    if (!err) err = path_copyfolder(src, discarded, to.c_str(), 1, nullptr);
  } else {
    err = path_copyfile(e->e_diskpath, name, discarded, to.c_str());
  }
  if (err) post("error copying original disk file from %s to %s", from_path.c_str(), to_path.c_str());
  else post("copied original disk file from %s to %s", from_path.c_str(), to_path.c_str());
}

void use_collective(MergeData &m, t_xpcentry *e, const char *name) {
  if (e->e_diskpath) save_disk_version(m, e, name);
  /* without a disk file the entry goes only into a folder the merge was given */
  short target = e->e_diskpath ? e->e_diskpath : device_folder(m);
  if (!target) {
    post("error writing file to %s", name);
    return;
  }
  std::string where = pathname(target, name);
  if (write_entry(m.coll, e, target, name)) {
    post("error writing file to %s", where.c_str());
    return;
  }
  post("file written to %s", where.c_str());
  // Comes after the write, so that patchers refreshed from this name meet the new file.
  if (e->e_type == FOURCC_JSON) zek::up::jpatcher_dopupdate(e->e_name);
}

// The disk file is left untouched here. The patcher is told to update to it, and the collective's
// losing version is written to the discarded folder.
void use_disk(MergeData &m, t_xpcentry *e, const char *name) {
  if (e->e_type == FOURCC_JSON && m.patcher) {
    uint32_t was = m.coll->c_flags;
    // The flag is on only while "classupdate" runs, and locate_forget follows both the setting and
    // the restoring; keep these steps in this order.
    m.coll->c_flags |= XPCOLL_FLAG_HIDDEN;
    locate_forget();
    object_method(m.patcher, gensym("classupdate"), e->e_name);
    m.coll->c_flags = was;
    locate_forget();
  }
  short discarded = discarded_folder(m);
  if (!discarded) return;
  std::string to = free_name(discarded, name);
  // If no free name was found, the message still shows the original name, and the test below then
  // reports the error without writing.
  std::string where = pathname(discarded, to.empty() ? name : to.c_str());
  post("backing up file: %s", where.c_str());
  if (to.empty() || write_entry(m.coll, e, discarded, to)) error("unable to open file for writing: %s", where.c_str());
}

void merge_entry(MergeData &m, t_xpcentry *e) {
  const char *name = e->e_name ? e->e_name->s_name : "";
  t_filehandle f = nullptr;
  // Opened only to prove that the entry can be read before anything on disk is replaced; the
  // handle is closed once the action is done.
  if (xpcentry_open(e, &f)) {
    error("xpcentry_merge: can't open entry %s", name);
    return;
  }
  /* an entry name with separators names no file of its own */
  bool nameok = collective_nameok(name);
  switch (e->e_mergeaction) {
    case XPCENTRY_MERGE_UNDECIDED:
      bug("xpcentry_merge: mergeaction is unknown");
      break;
    case XPCENTRY_MERGE_USECOLLECTIVE:
      if (nameok) use_collective(m, e, name);
      else post("error writing file to %s", name);
      break;
    case XPCENTRY_MERGE_USEDISK:
      if (nameok) use_disk(m, e, name);
      else error("unable to open file for writing: %s", name);
      break;
    default:
      break;
  }
  sysfile_close(f);
}

// An empty attribute counts as absent, which lets coll_merge fall through to its next choice of
// name.
t_symbol *attr_text(t_object *patcher, const char *attr) {
  if (!patcher) return nullptr;
  t_symbol *s = object_attr_getsym(patcher, gensym(attr));
  return s && *s->s_name ? s : nullptr;
}

void count(t_xpcoll *x) {
  if (!x->c_countsstale) return;
  long conflicts = 0, unresolved = 0;
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    conflicts += xpcentry_isconflict(e);
    unresolved += xpcentry_isunresolvedconflict(e);
  }
  x->c_conflicts = (int32_t)conflicts;
  x->c_unresolved = (int32_t)unresolved;
  x->c_countsstale = 0;
}

// The result has two bits: 1 when there are low-priority entries, 2 when at least one of those is
// not on disk. So 3 is possible but 2 alone is not.
long coll_initmerge(t_xpcoll *x, long flags) {
  x->c_countsstale = 1;
  bool low = false, missing = false;
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    if (is_main(e) && !(flags & 1)) {
      // Without bit 1 in the flags the main patcher takes no part in the merge; coll_merge applies
      // the same test.
      e->e_mergeaction = XPCENTRY_MERGE_NOTHING;
      continue;
    }
    bool lowentry = e->e_flags & XPCENTRY_FLAG_LOWPRIORITY;
    if (lowentry) low = true;
    char name[ZEK_PATH_CHARS];
    strncpy_zero(name, e->e_name ? e->e_name->s_name : "", sizeof name);
    short id = 0;
    t_fourcc type = 0;
    t_fourcc want = e->e_type;
    // The search is limited to the entry's own type when it has one, and a hit with a positive id
    // is not accepted as a disk file.
    bool found = name[0] && collective_nameok(name) &&
                 locatefile_extended_flags(name, &id, &type, want ? &want : nullptr, want ? 1 : 0, 1) == 0 && id <= 0;
    if (!found) {
      e->e_diskpath = 0;
      e->e_diskmoddate = 0;
      // For an ordinary entry this does not last: the zero date makes the state 1 below, which
      // turns the action into USECOLLECTIVE.
      e->e_mergeaction = lowentry ? XPCENTRY_MERGE_USECOLLECTIVE : XPCENTRY_MERGE_UNDECIDED;
      if (lowentry) missing = true;
    } else {
      e->e_diskpath = id;
      uint32_t date = 0;
      long size = 0;
      path_getfilemoddate(name, id, &date);
      path_getfilesize(name, id, &size);
      // Only a changed date or size resets the action, so a choice made earlier survives another
      // initmerge as long as the disk file stays the same.
      if (date != e->e_diskmoddate || (int32_t)size != e->e_disksize) {
        e->e_diskmoddate = date;
        e->e_disksize = (int32_t)size;
        e->e_mergeaction = lowentry ? XPCENTRY_MERGE_NOTHING : XPCENTRY_MERGE_UNDECIDED;
      }
    }
    long state = xpcentry_mergestate(e);
    // Identical copies need no work and absent ones must come from the collective, so these two
    // states overrule whatever was chosen above.
    if (state == 5) e->e_mergeaction = XPCENTRY_MERGE_NOTHING;
    else if (state == 1) e->e_mergeaction = XPCENTRY_MERGE_USECOLLECTIVE;
  }
  return (low ? 1 : 0) + (missing ? 2 : 0);
}

long coll_numconflicts(t_xpcoll *x) {
  count(x);
  return x->c_conflicts;
}

long coll_numunresolved(t_xpcoll *x) {
  count(x);
  return x->c_unresolved;
}

long coll_nummergeaction(t_xpcoll *x, long action) {
  long n = 0;
  for (long i = 0, size = linklist_getsize(x->c_entries); i < size; i++)
    n += ((t_xpcentry *)linklist_getindex(x->c_entries, i))->e_mergeaction == action;
  return n;
}

long coll_usedisk(t_xpcoll *x) { return coll_nummergeaction(x, XPCENTRY_MERGE_USEDISK); }
long coll_usecollective(t_xpcoll *x) { return coll_nummergeaction(x, XPCENTRY_MERGE_USECOLLECTIVE); }

long coll_merge(t_xpcoll *x, t_object *patcher, long path, t_symbol *folder, long flags) {
  MergeData m;
  m.coll = x;
  m.patcher = patcher;
  m.flags = flags;
  m.parent = (short)path;
  m.folder = folder ? folder->s_name : "";
  t_xpcentry *main = nullptr;
  // Stops at the first main entry; its name is the first choice for the device folder, before the
  // patcher's filename, name and title, and last a unique symbol.
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n && !main; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    if (is_main(e)) main = e;
  }
  t_symbol *device = main && main->e_name && *main->e_name->s_name ? main->e_name : nullptr;
  if (!device) device = attr_text(patcher, "filename");
  if (!device) device = attr_text(patcher, "name");
  if (!device) device = attr_text(patcher, "title");
  if (!device) device = symbol_unique();
  /* a device name that is not one file name puts files in the device-files folder itself */
  m.device = collective_nameok(device->s_name) ? device->s_name : "";
  // Merging sends messages to patchers, so the record is held until the loop and the folder
  // registration are over.
  xpcoll_reference(x);
  for (long i = 0, n = linklist_getsize(x->c_entries); i < n; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    if ((is_main(e) && !(flags & 1)) || is_bundle_part(e)) continue;
    merge_entry(m, e);
  }
  // Stays 0 when no entry needed a folder, and then nothing is added to the search path.
  if (m.devfiles) {
    std::string where = pathname(device_folder(m), "");
    path_addnamed(1, where.c_str(), 0);
  }
  xpcoll_dereference(x);
  return 0;
}

}  // namespace

namespace zek {
void xpcoll_merge_initclass(t_class *c) {
  class_addmethod(c, (method)coll_initmerge, "initmerge", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)coll_numconflicts, "numconflicts", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)coll_numunresolved, "numunresolvedconflicts", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)coll_nummergeaction, "nummergeaction", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)coll_usedisk, "nummergeactionusedisk", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)coll_usecollective, "nummergeactionusecollective", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)coll_merge, "merge", ATOM_UNTYPED, 0);
}
}  // namespace zek

// States: 1 no disk file, 2 disk older, 3 disk newer, 4 same date but another size, 5 same. With a
// disk date of 100 and an entry date of 200 the state is 2. Bundles with equal dates are 5 without
// a look at the size.
extern "C" long xpcentry_mergestate(t_xpcentry *e) {
  if (!e || !e->e_diskmoddate) return 1;
  if (e->e_diskmoddate < e->e_moddate) return 2;
  if (e->e_diskmoddate > e->e_moddate) return 3;
  if (e->e_type == FOURCC_ILAX) return 5;
  return e->e_disksize != e->e_size ? 4 : 5;
}

extern "C" long xpcentry_mergeaction(t_xpcentry *e) { return e ? e->e_mergeaction : 0; }

// Go through this call to change an action: a direct write to the field would leave the owner's
// cached conflict counts out of date.
extern "C" void xpcentry_setmergeaction(t_xpcentry *e, long action) {
  if (!e) return;
  e->e_mergeaction = (int32_t)action;
  if (e->e_owner) e->e_owner->c_countsstale = 1;
}

extern "C" long xpcentry_isconflict(t_xpcentry *e) {
  long s = xpcentry_mergestate(e);
  return s == 2 || s == 3 || s == 4;
}

// A conflict counts as unresolved while its action is 0; setting any other action resolves it,
// though xpcentry_isconflict still reports it.
extern "C" long xpcentry_isunresolvedconflict(t_xpcentry *e) {
  return e && !e->e_mergeaction && xpcentry_isconflict(e);
}
