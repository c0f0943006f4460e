/* Files into and out of collectives: adding a named file (an object
   bundle as its several entries), unpacking a bundle's entries into a
   folder, and writing one entry to a disk file.  Names from a collective
   never leave the folder they are written into: each is one component.
   Linux bundles keep their code at "<name>.qzo/<name>.so"; the property
   list and resources go under "Contents" as the entries name them. */
#include <cstring>
#include <string>
#include <vector>

#include "files/collectives/collective_private.h"
#include "files/io/fileops_private.h"
#include "files/io/replace.h"

using namespace zek;


namespace {

constexpr t_fourcc XDLL = ZEK_FOURCC('x', 'd', 'l', 'l');

// The suffix is matched in any case: "Foo.QZO" gives "Foo". A name that is only ".qzo" stays as it
// is, so the base is never emptied by this.
std::string bundle_base(const char *name) {
  std::string base = name;
  const char suffix[] = ".qzo";
  size_t n = sizeof suffix - 1;
  if (base.size() > n && !strcasecmp(base.c_str() + base.size() - n, suffix)) base.resize(base.size() - n);
  return base;
}

// xpcoll_addfilehandle copies the bytes, so the source can be closed whether or not an entry was
// made.
short add_named(t_xpcoll *x, const char *file, short path, const std::string &entry, t_fourcc type, uint32_t date,
                long flags) {
  t_filehandle f = nullptr;
  if (short err = path_opensysfile(file, path, &f, PATH_READ_PERM)) return err;
  t_xpcentry *e = xpcoll_addfilehandle(x, entry.c_str(), f, type, date, flags);
  sysfile_close(f);
  return e ? 0 : -1;
}

typedef short (*t_part)(const char *, short, char *, short *);

// A part the bundle lacks is left out without an error; xpcoll_unpackbundle copes with missing
// parts other than the code.
void add_part(t_xpcoll *x, t_part part, const char *bundle, short path, const std::string &entry, uint32_t date,
              long flags) {
  char name[ZEK_PATH_CHARS];
  short id = 0;
  if (part && part(bundle, path, name, &id) == 0) add_named(x, name, id, entry, 0, date, flags);
}

// For "foo.qzo" this makes the entries "foo.qzo", "foo/executable", "foo/plist", "foo/resource",
// "foo/resfile/<name>" for each named resource file, and perhaps "foo.qze". xpcoll_unpackbundle
// rebuilds the same names, so the two must change together.
short add_bundle(t_xpcoll *x, const char *file, const char *entryname, short path, uint32_t date, long flags) {
  std::string base = bundle_base(entryname);
  t_handle placeholder = sysmem_newhandleclear(4);
  if (!placeholder) return -108;
  // This entry holds just four zero bytes. It gives the bundle a name and the type FOURCC_ILAX,
  // which is what xpcoll_extload and xpcoll_unpackbundle look for.
  t_xpcentry *e = xpcoll_addhandle(x, placeholder, entryname, FOURCC_ILAX, 0, 0, flags, date);
  sysmem_freehandle(placeholder);
  if (!e) return -1;
  add_part(x, path_getbundleexecutable, file, path, base + "/executable", date, flags);
  add_part(x, path_getbundleplist, file, path, base + "/plist", date, flags);
  add_part(x, path_getbundleresfile, file, path, base + "/resource", date, flags);
  {
    t_symbol **names = nullptr;
    long count = 0;
    short folder = 0;
    if (path_getbundlenamedresfiles(file, path, &names, &count, &folder) == 0) {
      for (long i = 0; i < count; i++)
        add_named(x, names[i]->s_name, folder, base + "/resfile/" + names[i]->s_name, 0, date, flags);
      // Only the array is ours to free; the names in it are symbols.
      if (names) sysmem_freeptr(names);
    }
  }
  /* the other platform's build rides along when the search path has it */
  char other[ZEK_PATH_CHARS];
  std::snprintf(other, sizeof other, "%s.qze", base.c_str());
  short id = 0;
  t_fourcc type = 0;
  // An id of 0 or below means a file on disk; a copy found inside an open collective is not taken.
  if (locatefile_extended(other, &id, &type, nullptr, 0) == 0 && id <= 0) {
    // This file is not part of the bundle, so it carries its own modification date instead of the
    // bundle's.
    uint32_t own = 0;
    path_getfilemoddate(other, id, &own);
    add_named(x, other, id, base + ".qze", XDLL, own, flags);
  }
  return 0;
}

// Sets err to 1 for an absent entry, so that callers can test for a negative value and report only
// entries that exist but fail to open.
t_filehandle open_named(t_xpcoll *x, const std::string &key, short *err) {
  t_xpcentry *e = xpcoll_getnamedentry(x, key.c_str());
  t_filehandle f = nullptr;
  *err = e ? xpcentry_open(e, &f) : 1; /* 1: not present */
  return f;
}

/* The entry's bytes replace the file whole: a failed read or write leaves
   what was there before. */
short copy_to(t_filehandle src, short folder, const char *name, t_fourcc) {
  std::string target;
  if (!path_createpath(name, folder, &target)) return -1;
  FileReplacement out;
  if (short err = out.begin(target)) return err;
  long length = 0;
  // Errors go into the replacement instead of returning at once; the loop then does not run, and
  // commit gives the error back.
  if (short err = (short)sysfile_geteof(src, &length)) out.fail(err);
  if (short err = (short)sysfile_setpos(src, SYSFILE_FROMSTART, 0)) out.fail(err);
  char block[65536];
  // A source of 150,000 bytes is copied as 65,536, 65,536 and 18,928. A block that comes back
  // short counts as a failure even without an error code, so a truncated copy never replaces the
  // target.
  for (long done = 0; !out.error() && done < length;) {
    long n = length - done < (long)sizeof block ? length - done : (long)sizeof block;
    long got = n;
    short err = (short)sysfile_read(src, &got, block);
    if (got > 0) out.write(block, got);
    done += got > 0 ? got : 0;
    if (got < n) out.fail(err ? err : (short)-1);
  }
  return out.commit();
}

}  // namespace

namespace zek {

// Accepts a single path component only. The colon and the backslash are refused along with the
// slash, since a name holding one could be read as a path.
bool collective_nameok(const char *name) {
  if (!name || !*name || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return false;
  return !std::strpbrk(name, "/:\\");
}

// The name is checked before anything is opened, because copy_to joins it to the folder as it is.
short collective_writeentry(t_xpcentry *e, short folder, const char *name, bool setdate) {
  if (!e || !collective_nameok(name)) return -1;
  t_filehandle src = nullptr;
  if (short err = xpcentry_open(e, &src)) return err;
  short err = copy_to(src, folder, name, e->e_type);
  sysfile_close(src);
  // The date comes after the copy, since writing the file would change it again. A date of 0 means
  // none is known, and a failure to set it does not fail the call.
  if (!err && setdate && e->e_moddate) path_setfilemoddate(name, folder, e->e_moddate);
  return err;
}

}  // namespace zek

// x must be a collective that is being written. Without an entry name the file's own name is used.
extern "C" short xpcoll_addfile(t_xpcoll *x, const char *filename, const char *entryname, short path, t_fourcc type,
                                uint32_t moddate, long flags) {
  if (!x || !filename) return -1;
  if (!entryname) entryname = filename;
  if (type == FOURCC_ILAX) return add_bundle(x, filename, entryname, path, moddate, flags);
  if (type == FOURCC_RSRC) {
    /* resource maps live in resource forks, which these files lack */
    error("can't open %s", filename);
    return -1;
  }
  return add_named(x, filename, path, entryname, type, moddate, flags);
}

extern "C" short xpcoll_unpackbundle(t_xpcoll *x, const char *bundle, const char *outname, short dest, long setdate) {
  if (!x || !bundle || !outname) return -1;
  std::string out = outname;
  // The 4 leaves room for the ".qzo" added to the folder's name below.
  if (!collective_nameok(out.c_str()) || out.size() + 4 > XPCOLL_STRING_MAX) {
    error("%s: not a file name", outname);
    return -1;
  }
  t_xpcentry *place = xpcoll_gettypenamedentry(x, bundle, FOURCC_ILAX);
  if (!place) return -1;
  t_filehandle f = nullptr;
  if (short err = xpcentry_open(place, &f)) return err;
  // The placeholder's bytes are not used, but the entry has to open for the unpacking to go on.
  char discard[4];
  long n = sizeof discard;
  sysfile_read(f, &n, discard);
  sysfile_close(f);

  // The base is lower-cased because the resource files below are found by comparing a prefix with
  // the entries' lower-cased keys.
  char lowerbase[XPCOLL_STRING_MAX + 1];
  if (!xpcoll_lowername(bundle_base(bundle).c_str(), lowerbase)) return -1;
  std::string base = lowerbase;
  short err = 0;
  t_filehandle plist = open_named(x, base + "/plist", &err);
  if (err < 0) error("%s: error opening Info.plist in collective", outname);
  t_filehandle exec = open_named(x, base + "/executable", &err);
  t_filehandle res = nullptr;
  // Closes whatever is open on every return below. It holds pointers to the variables, so res,
  // which is opened later, is covered as well; null ones are skipped.
  struct Closer {
    std::vector<t_filehandle *> files;
    ~Closer() {
      for (t_filehandle *f : files)
        if (*f) sysfile_close(*f);
    }
  } closer{{&plist, &exec, &res}};
  /* a bundle without code cannot load: nothing is made from it */
  if (!exec) return -1;
  res = open_named(x, base + "/resource", &err);
  if (err < 0) error("%s: error opening Resource file in collective", outname);

  /* only entries that begin with the prefix, each one name in the folder */
  std::string prefix = base + "/resfile/";
  std::vector<std::pair<t_xpcentry *, std::string>> resfiles;
  for (long i = 0, count = linklist_getsize(x->c_entries); i < count; i++) {
    t_xpcentry *e = (t_xpcentry *)linklist_getindex(x->c_entries, i);
    if (!e->e_key || std::strncmp(e->e_key->s_name, prefix.c_str(), prefix.size())) continue;
    // The prefix was matched on the key, but the file name is cut from e_name to keep its
    // capitals. Lower-casing does not change the length, so the same offset fits both.
    std::string rest = e->e_name->s_name + prefix.size();
    if (collective_nameok(rest.c_str())) resfiles.emplace_back(e, rest);
    else error("%s: entry name %s is not a file name", outname, e->e_name->s_name);
  }

  std::string folder = out + ".qzo";
  short bundleid = 0, contents = 0, resources = 0;
  // All checks on names and on the code come before this point, so a refused bundle leaves no
  // folder behind.
  if ((err = path_createnewfolder(dest, folder.c_str(), &bundleid))) return err;
  if ((err = path_createfolder(bundleid, "Contents", &contents))) return err;
  // "Resources" is made only when something will go into it.
  if ((res || !resfiles.empty()) && (err = path_createfolder(contents, "Resources", &resources))) return err;
  // Only the copy of the code decides the result; errors from copying the property list and the
  // resources are not returned.
  if ((err = copy_to(exec, bundleid, (out + ".so").c_str(), 0))) return err;
  if (plist) {
    copy_to(plist, contents, "Info.plist", 0);
    t_filehandle pkg = nullptr;
    if (path_createsysfile("PkgInfo", contents, 0, &pkg) == 0) {
      long eight = 8;
      sysfile_write(pkg, &eight, "iLaX????");
      sysfile_close(pkg);
    }
  }
  if (res) copy_to(res, resources, (out + ".rsrc").c_str(), 0);
  for (auto &r : resfiles) collective_writeentry(r.first, resources, r.second.c_str(), false);
  // Set last, because creating files inside the folder changes its modification date.
  if (setdate && place->e_moddate) path_setfilemoddate(folder.c_str(), dest, place->e_moddate);
  return 0;
}
