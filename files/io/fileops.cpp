/* File operations on (file name, path id) pairs.  Positive ids (open
   collectives) open entries and give their types through the collective
   services; the other operations refuse them.
   Linux files carry no type codes: types come from the format registry by
   suffix and contents; aliases are symlinks. */
#include "zek/zek.h"
#include "zek/zek_fileformat.h"
#include "zek/zek_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/io/fileops_private.h"
#include "files/io/replace.h"
#include "platform/fileio.h"

/* collective ids (positive) answer through the open collectives */

namespace {
// Turns a file name and a folder id into a full path and runs file system calls on it. Nearly
// every operation starts in path_fullname, which refuses positive ids, so those that serve
// collectives branch off before it. Opened descriptors are wrapped in sysfile handles, copies go
// through a FileReplacement that is committed at the end, and folder walks keep their state in a
// t_folderstate between path_openfolder and path_closefolder. Most functions return 0 for success
// and an error code otherwise, but path_exists, path_namesfolder, typelist_included and
// path_foldernextfile answer 1 for yes and 0 for no.
constexpr uint32_t EPOCH_1904 = 2082844800u; /* seconds from 1904 to 1970 */

bool file_path(const char *name, short id, std::string *out) { return path_fullname(name, id, out); }

}  // namespace

// Builds the full path and leaves out untouched on failure. Folder "/a/b" with name "c.txt" gives
// "/a/b/c.txt".
bool path_fullname(const char *name, short id, std::string *out) {
  if (!name || !*name || !out) return false;
  short real = path_resolvedefault(id);
  if (real > 0) return false;
  // An id that still resolves to 0 names no folder, so only an absolute name will do.
  if (real == 0) {
    if (name[0] != '/') return false;
    *out = name;
    return true;
  }
  char folder[ZEK_PATH_CHARS];
  if (path_folderpath(real, folder, sizeof folder)) return false;
  *out = folder;
  // A folder path that already ends in a slash, such as "/", gets no second one.
  if (out->empty() || out->back() != '/') *out += '/';
  *out += name;
  return true;
}

namespace {
// The sum is formed in 64 bits and then cut to the 32-bit date; 60 seconds into 1970 becomes
// 2082844860.
uint32_t to_1904(time_t t) { return (uint32_t)((uint64_t)t + EPOCH_1904); }

// Opens the file and hands its descriptor over to a sysfile handle. f is written only on success.
short open_path(const std::string &path, short perm, int create, t_filehandle *f) {
  short ref = 0;
  short err = fileio_open(path.c_str(), perm, create, &ref);
  if (err) return err;
  t_filehandle rec = sysfile_fromrefnum(ref, 0);
  // Without a handle nobody would own the descriptor, so it is closed here.
  if (!rec) {
    fileio_close(ref);
    return -1;
  }
  *f = rec;
  return 0;
}

// Callback for nftw: a nonzero answer stops the walk and becomes nftw's own result, which is how
// errno reaches remove_tree.
int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
  return remove(path) ? errno : 0;
}

// Removes a file, a link or a folder with all it holds. FTW_DEPTH visits a folder after its
// contents, because a folder must be empty before remove can take it away.
short remove_tree(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st)) return fileio_errcode(errno);
  /* FTW_PHYS: a symlink inside is removed, never followed */
  int rc = nftw(path.c_str(), remove_entry, 32, FTW_DEPTH | FTW_PHYS);
  // A negative result means that nftw itself failed and errno tells why; a positive one is the
  // errno passed back by remove_entry.
  if (rc < 0) return fileio_errcode(errno);
  return rc ? fileio_errcode(rc) : 0;
}

/* Copies an open source into a replacement, every read and write checked. */
short spool_into(short in, zek::FileReplacement &out) {
  char block[65536];
  for (;;) {
    long n = sizeof block;
    short rerr = fileio_read(in, &n, block, 0);
    // Bytes are written before the read's status is looked at, since the last block can arrive
    // together with the end-of-file code.
    if (n > 0 && out.write(block, n)) return out.error();
    if (rerr == FILEIO_EOF || n == 0) return 0;
    if (rerr) {
      out.fail(rerr);
      return rerr;
    }
  }
}

// Copies a file's contents and permission bits; 0644 stands in if the source's status can't be
// read.
short copy_contents(const std::string &from, const std::string &to) {
  short in = 0;
  if (short err = fileio_open(from.c_str(), FILEIO_PERM_READ, 0, &in)) return err;
  struct stat st;
  mode_t mode = fstat(fileio_fd(in), &st) == 0 ? (st.st_mode & 07777) : 0644;
  zek::FileReplacement out;
  /* the copy replaces the target only once it is whole */
  if (!out.begin(to, mode)) spool_into(in, out);
  fileio_close(in);
  // A replacement that never began has no file to commit, so its stored error is returned instead.
  return out.file() ? out.commit() : out.error();
}

// Copies a file, or a folder with its contents by calling itself for each entry. stat follows a
// link given as the source, so what it points to is copied, while links met inside a folder are
// left out. The first failure ends the copy and leaves what was already made.
short copy_object(const std::string &from, const std::string &to) {
  struct stat st;
  if (stat(from.c_str(), &st)) return fileio_errcode(errno);
  if (!S_ISDIR(st.st_mode)) return copy_contents(from, to);
  /* a whole folder object: replace it by a copy of the tree */
  struct stat old;
  // lstat also sees a dangling link at the target, which would otherwise make mkdir fail.
  if (lstat(to.c_str(), &old) == 0)
    if (short err = remove_tree(to)) return err;
  if (mkdir(to.c_str(), st.st_mode & 07777)) return fileio_errcode(errno);
  DIR *d = opendir(from.c_str());
  if (!d) return fileio_errcode(errno);
  short result = 0;
  while (dirent *e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    std::string a = from + "/" + e->d_name, b = to + "/" + e->d_name;
    struct stat est;
    if (lstat(a.c_str(), &est) == 0 && S_ISLNK(est.st_mode)) continue; /* never follow links out of the tree */
    if ((result = copy_object(a, b))) break;
  }
  closedir(d);
  return result;
}

// Gives the id for a full path, or 0 when the path can't be resolved.
short folder_id_of(const std::string &path) {
  t_fsref ref;
  t_pathobject p;
  if (fsref_frompath(path.c_str(), &ref) || pathobject_fromfsref(&p, &ref)) return 0;
  return pathobject_genpath(&p);
}

// Shared by both create calls. Without replace, an existing folder is kept and its id returned,
// while anything else of that name is an error; with replace, whatever is there is removed first,
// contents included. The name must be a single component, without a slash.
short make_folder(short id, const char *name, short *newid, bool replace) {
  std::string path;
  if (!name || std::strchr(name, '/') || !file_path(name, id, &path)) return -1;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    if (replace || !S_ISDIR(st.st_mode)) {
      if (!replace) return FILEIO_EXISTS;
      if (short err = remove_tree(path)) return err;
    }
  }
  // EEXIST is accepted because a folder that was kept above is still there.
  if (mkdir(path.c_str(), 0777) && errno != EEXIST) return fileio_errcode(errno);
  short got = folder_id_of(path);
  if (!got) return -1;
  if (newid) *newid = got;
  return 0;
}
}  // namespace

namespace {
/* Every field but the path's room, which a walk rewrites only as far as
   each entry's path reaches. */
void fileref_clear_fields(t_fileref *f) {
  // The long path buffer is left alone, as the walk in path_foldernextfile runs this for every
  // entry.
  f->fr_flags = 0;
  f->fr_parentid = 0;
  f->fr_ref.fr_dev = 0;
  f->fr_ref.fr_ino = 0;
  f->fr_name = nullptr;
  f->fr_type = 0;
  f->fr_creator = 0;
  f->fr_pkgstate = 0;
}

/* Everything but the reference's path, from what the entry's status says. */
void fileref_fill(t_fileref *f, const t_fsref *ref, const char *name, t_pathobject *parent, const struct stat &st) {
  fileref_clear_fields(f);
  f->fr_ref.fr_dev = ref->fr_dev;
  f->fr_ref.fr_ino = ref->fr_ino;
  // fr_pkgstate ends as 0 for a plain folder, 1 for a package and 2 for anything that is no
  // folder. A package also has its own type in place of the folder type.
  if (S_ISDIR(st.st_mode)) {
    f->fr_flags = FILEREF_FOLDER | FILEREF_TYPEKNOWN;
    f->fr_type = FILETYPE_FOLDER;
    t_fourcc pkgtype = 0;
    if (fileformat_folderispackage(ref, nullptr, &pkgtype)) {
      f->fr_pkgstate = 1;
      f->fr_type = pkgtype;
    }
  } else {
    f->fr_pkgstate = 2;
  }
  if (name) f->fr_name = gensym(name);
  // Without a parent fr_parentid stays 0 and no id is made, which is what a folder walk asks for.
  if (parent) f->fr_parentid = pathobject_genpath(parent);
}
}  // namespace

// Starts from a cleared record and copies the whole reference, path included. stat follows links,
// so a dangling one gives -1.
extern "C" long fileref_fromfsref(t_fileref *f, const t_fsref *ref, const char *name, t_pathobject *parent) {
  if (!f || !ref) return -1;
  std::memset(f, 0, sizeof *f);
  f->fr_ref = *ref;
  struct stat st;
  if (stat(ref->fr_path, &st)) return -1;
  fileref_fill(f, ref, name, parent, st);
  return 0;
}

// Fills in type and flags. An entry no format claims still succeeds, with type 0, so callers that
// need a type must test for it. types and count are passed on to the registry, as is sniff.
extern "C" short path_extendedfileinfo(const char *name, short id, t_fileinfo *info, const t_fourcc *types,
                                       short count, short sniff) {
  std::string path;
  // Collective entries have no path on disk: their type comes from the collective, and the flags
  // stay 0.
  if (info && id > 0) {
    info->type = info->creator = 0;
    info->flags = 0;
    return xpcoll_entrytype(name, id, &info->type);
  }
  if (!info || !file_path(name, id, &path)) return -1;
  struct stat lst, st;
  // Both calls are needed: lstat shows whether the entry itself is a link, stat what it leads to.
  // A dangling link fails here.
  if (lstat(path.c_str(), &lst) || stat(path.c_str(), &st)) return -1;
  t_fsref ref;
  if (fsref_frompath(path.c_str(), &ref)) return -1;
  info->type = 0;
  info->creator = 0;
  info->flags = 0;
  /* no stored type codes: the registry answers by name, package and contents */
  t_fourcc type = 0;
  if (fileformat_filetype(name, id, &type, types, count, sniff)) info->type = type;
  // The folder test comes first, so a link to a folder is reported as a folder and not as an
  // alias.
  if (S_ISDIR(st.st_mode)) {
    info->flags = PATH_FILEINFO_FOLDER;
    if (fileformat_ispackage(&ref, nullptr, nullptr)) info->flags |= PATH_FILEINFO_PACKAGE;
  } else if (S_ISLNK(lst.st_mode)) {
    info->flags = PATH_FILEINFO_ALIAS;
  }
  return 0;
}

extern "C" short path_fileinfo(const char *name, short id, t_fileinfo *info) {
  return path_extendedfileinfo(name, id, info, nullptr, 0, 0);
}

// Stores nothing and only reports whether the entry is there. lstat lets a dangling link count as
// present.
extern "C" short path_setfileinfo(const char *name, short id, const t_fileinfo *info) {
  /* type and creator have nowhere to live on this platform; the file must exist */
  std::string path;
  struct stat st;
  if (!info || !file_path(name, id, &path) || lstat(path.c_str(), &st)) return -1;
  return 0;
}

// The date is set to 0 before anything can fail, so a failed call doesn't leave an old value
// behind.
extern "C" short path_getfilemoddate(const char *name, short id, uint32_t *date) {
  std::string path;
  struct stat st;
  if (!date) return -1;
  *date = 0;
  if (!file_path(name, id, &path) || stat(path.c_str(), &st)) return -1;
  *date = to_1904(st.st_mtime);
  return 0;
}

extern "C" short path_getfilecreationdate(const char *name, short id, uint32_t *date) {
  std::string path;
  if (!date) return -1;
  *date = 0;
  if (!file_path(name, id, &path)) return -1;
  struct statx sx;
  // statx reports in stx_mask which times it could deliver, so the birth time is used only if its
  // bit is set.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx)) return -1;
  /* file systems without a birth time answer the modification time */
  *date = to_1904((time_t)((sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec));
  return 0;
}

// Dates the folder itself, which on Linux changes when entries are added, removed or renamed, not
// when a file inside is rewritten.
extern "C" short path_getmoddate(short id, uint32_t *date) {
  char folder[ZEK_PATH_CHARS];
  struct stat st;
  if (!date) return -1;
  *date = 0;
  if (path_folderpath(path_resolvedefault(id), folder, sizeof folder) || stat(folder, &st)) return -1;
  *date = to_1904(st.st_mtime);
  return 0;
}

// Takes seconds since 1904, the form the date getters return: 2082844860 is set as second 60 of
// 1970.
extern "C" short path_setfilemoddate(const char *name, short id, uint32_t date) {
  std::string path;
  if (!file_path(name, id, &path)) return -1;
  struct timespec times[2];
  // Leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  // The subtraction is done in signed 64 bits, so dates before 1970 become negative times instead
  // of wrapping.
  times[1].tv_sec = (time_t)((int64_t)date - EPOCH_1904);
  times[1].tv_nsec = 0;
  return utimensat(AT_FDCWD, path.c_str(), times, 0) ? -1 : 0;
}

extern "C" short path_getfilesize(const char *name, short id, long *size) {
  std::string path;
  struct stat st;
  if (!size) return -1;
  if (!file_path(name, id, &path) || stat(path.c_str(), &st)) {
    *size = 0;
    return -1;
  }
  // A size above 4294967295 bytes is refused, not cut down to 32 bits.
  if (st.st_size > (off_t)UINT32_MAX) return -1;
  *size = (long)st.st_size;
  return 0;
}

// A positive id opens an entry of a collective, for which perm plays no part. The handle is
// cleared first, so it is null after any failure.
extern "C" short path_opensysfile(const char *name, short id, t_filehandle *f, short perm) {
  if (!f) return -1;
  *f = nullptr;
  if (id > 0) return name ? xpcoll_entryopen(name, id, f) : -1;
  std::string path;
  if (!file_path(name, id, &path)) return -1;
  return open_path(path, perm, 0, f);
}

// Takes the same route as path_opensysfile but opens through fileio_open_regular and has no perm
// to choose.
short path_openregularfile(const char *name, short id, t_filehandle *f) {
  if (!f) return -1;
  *f = nullptr;
  if (id > 0) return name ? xpcoll_entryopen(name, id, f) : -1;
  std::string path;
  if (!file_path(name, id, &path)) return -1;
  short ref = 0;
  if (short err = fileio_open_regular(path.c_str(), &ref)) return err;
  t_filehandle rec = sysfile_fromrefnum(ref, 0);
  if (!rec) {
    fileio_close(ref);
    return -1;
  }
  *f = rec;
  return 0;
}

// Works out where a new file goes. With id 0, a name containing a slash is split into a folder and
// a last part; if that fails, the whole name is handed on with folder 0.
bool path_createpath(const char *name, short id, std::string *out) {
  if (!name || !*name || !out) return false;
  // The default folder's own id is treated like 0, so a name with folders in it is split for both.
  if (id != 0 && id == path_resolvedefault(0)) id = 0;
  char last[ZEK_FILENAME_CHARS];
  short folder = id;
  const char *leaf = name;
  if (id == 0 && std::strchr(name, '/')) {
    if (path_frompotentialpathname(name, &folder, last) == 0 && last[0]) leaf = last;
    else folder = 0;
  }
  return file_path(leaf, folder, out);
}

extern "C" short path_createsysfile(const char *name, short id, t_fourcc type, t_filehandle *f) {
  (void)type; /* the registry types files by name and contents */
  if (!f || !name || !*name) return -1;
  *f = nullptr;
  std::string path;
  if (!path_createpath(name, id, &path)) return -1;
  return open_path(path, PATH_RW_PERM, 1, f);
}

extern "C" short path_openressysfile(const char *name, short id, t_filehandle *f, short perm) {
  (void)name;
  (void)perm;
  if (!f) return -1;
  *f = nullptr;
  // For a collective the id itself is the reference number, and the name is not used.
  if (id > 0) {
    *f = sysfile_fromrefnum(id, SYSFILE_COLLPLACE);
    return *f ? 0 : -1;
  }
  return -1; /* no resource forks on this platform */
}

extern "C" short path_createressysfile(const char *name, short id, t_fourcc type, t_filehandle *f) {
  (void)name, (void)id, (void)type;
  if (f) *f = nullptr;
  return -1;
}

extern "C" short path_openresfile(const char *name, short id, short *forkref, short perm) {
  (void)name, (void)id, (void)perm;
  if (forkref) *forkref = 0;
  return -1;
}

// lstat makes a link count as itself, so the link goes and its target stays. rmdir takes only an
// empty folder; path_deletefolder is the call that removes one with its contents.
extern "C" short path_deletefile(const char *name, short id) {
  std::string path;
  if (!file_path(name, id, &path)) return -1;
  struct stat st;
  if (lstat(path.c_str(), &st)) return fileio_errcode(errno);
  int rc = S_ISDIR(st.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
  return rc ? fileio_errcode(errno) : 0;
}

// Renames within one folder: both names are joined to the same id, and a slash in the new name is
// refused because it would move the file.
extern "C" short path_renamefile(const char *name, short id, const char *newname) {
  std::string from, to;
  if (!newname || std::strchr(newname, '/') || !file_path(name, id, &from) || !file_path(newname, id, &to)) return -1;
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return FILEIO_EXISTS; /* in place, never over another file */
  return rename(from.c_str(), to.c_str()) ? fileio_errcode(errno) : 0;
}

extern "C" short path_copyfile(short srcid, const char *srcname, short dstid, const char *dstname) {
  std::string from, to;
  if (!dstname || std::strchr(dstname, '/') || !file_path(srcname, srcid, &from) || !file_path(dstname, dstid, &to))
    return -1;
  return copy_object(from, to);
}

extern "C" short path_createfolder(short id, const char *name, short *newid) {
  return make_folder(id, name, newid, false);
}

extern "C" short path_createnewfolder(short id, const char *name, short *newid) {
  return make_folder(id, name, newid, true);
}

// With no name, or an empty one, the folder that id stands for is itself removed, with everything
// in it.
extern "C" short path_deletefolder(short id, const char *name) {
  char folder[ZEK_PATH_CHARS];
  if (path_folderpath(path_resolvedefault(id), folder, sizeof folder)) return -1;
  std::string path = folder;
  if (name && *name) path += std::string("/") + name;
  return remove_tree(path);
}

// Replaces any folder of that name at the destination, then copies entry by entry and stops at the
// first error. newid is written only when everything was copied.
extern "C" short path_copyfolder(short srcid, short dstid, const char *name, long recurse, short *newid) {
  short made = 0;
  if (short err = path_createnewfolder(dstid, name, &made)) return err;
  t_folderstate *s = path_openfolder(srcid);
  if (!s) return -1;
  t_fourcc type;
  char entry[ZEK_FILENAME_CHARS];
  short result = 0;
  // Flag 1 makes the walk report packages as plain folders, so they are copied by recursion too.
  while (!result && path_foldernextfile(s, &type, entry, 1)) {
    if (type == FILETYPE_FOLDER && recurse) {
      short sub = 0;
      result = path_getpath(srcid, entry, &sub);
      if (!result) result = path_copyfolder(sub, made, entry, recurse, nullptr);
    } else {
      result = path_copyfile(srcid, entry, made, entry);
    }
  }
  path_closefolder(s);
  if (!result && newid) *newid = made;
  return result;
}

// Prepares a walk without opening the directory yet; path_foldernextfile does that on its first
// call. The state belongs to the caller until path_closefolder frees it.
extern "C" t_folderstate *path_openfolder(short id) {
  /* the folder's record is read straight into the state, and of the
     (empty) last entry only the fields are cleared, not its path's room */
  auto *s = (t_folderstate *)sysmem_newptr((long)sizeof(t_folderstate));
  if (!s) return nullptr;
  if (pathobject_frompath(&s->f_path, id)) {
    sysmem_freeptr(s);
    return nullptr;
  }
  fileref_clear_fields(&s->f_ref);
  s->f_ref.fr_ref.fr_path[0] = 0;
  s->f_folders = 0;
  s->f_visited = 1;
  s->f_iterator = nullptr;
  return s;
}

// Steps to the next entry and returns 1, or 0 at the end or if the directory can't be opened. Bit
// 1 of flags reports packages as folders, bit 2 lets the registry look into file contents. A file
// that no format claims is still returned, with type 0.
extern "C" short path_foldernextfile(t_folderstate *s, t_fourcc *type, char *name, short flags) {
  if (!s) return 0;
  if (!s->f_iterator) {
    s->f_iterator = opendir(s->f_path.p_ref.fr_path);
    if (!s->f_iterator) return 0;
  }
  while (dirent *e = readdir((DIR *)s->f_iterator)) {
    s->f_visited++;
    const char *n = e->d_name;
    if (!std::strcmp(n, ".DS_Store") || !std::strcmp(n, ".") || !std::strcmp(n, "..")) continue;
    // Longer names are skipped because name is filled by strcpy below; the caller's buffer must
    // hold ZEK_FILENAME_CHARS.
    if (std::strlen(n) >= ZEK_FILENAME_CHARS) continue;
    /* the entry's status, learnt once, says what it is; the entry is
       written in place, its path copied only as far as it reaches */
    struct stat st;
    t_fsref &ref = s->f_ref.fr_ref;
    if (fsref_child_stat(&s->f_path.p_ref, n, &ref, &st)) continue; /* a dangling symlink */
    t_fileref &f = s->f_ref;
    fileref_fill(&f, &ref, n, nullptr, st);
    t_fourcc t = 0;
    if (f.fr_flags & FILEREF_FOLDER) {
      // Only what is reported as a folder is counted. A package seen without bit 1 is flagged
      // instead and returned with its package type.
      if ((flags & 1) || f.fr_pkgstate != 1) s->f_folders++;
      else f.fr_flags |= FILEREF_PACKAGE;
      t = (flags & 1) ? FILETYPE_FOLDER : f.fr_type;
    } else {
      t_fourcc got = 0;
      short folderid = s->f_path.p_id ? s->f_path.p_id : pathobject_genpath(&s->f_path);
      /* already known to be no folder: the registry's folder and package
         tests, which resolve the path twice more, could only say no */
      if (fileformat_filetype_foldertest(n, folderid, &got, nullptr, 0, (flags & 2) ? 1 : 0, 0)) t = got;
    }
    if (type) *type = t;
    if (name) std::strcpy(name, n);
    return 1;
  }
  return 0;
}

// Accepts null and a walk that never read an entry, whose directory was never opened.
extern "C" void path_closefolder(t_folderstate *s) {
  if (!s) return;
  if (s->f_iterator) closedir((DIR *)s->f_iterator);
  sysmem_freeptr(s);
}

// Puts the contents of name in place of target within one folder; name itself stays where it is.
// Two equal names need no work and return 0 without looking at the disk.
extern "C" short path_overwritefile(const char *name, short id, const char *target, t_fourcc type) {
  if (!name || !target) return -1;
  if (!std::strcmp(name, target)) return 0;
  std::string from, to;
  if (!file_path(name, id, &from) || !file_path(target, id, &to)) return -1;
  short in = 0;
  short err = fileio_open(from.c_str(), FILEIO_PERM_READ, 0, &in);
  if (err) {
    error("%s: error %d renaming file", name, err);
    return err;
  }
  /* the target keeps its old contents until the copy is whole */
  zek::FileReplacement out;
  if ((err = out.begin(to))) {
    fileio_close(in);
    if (err == SYSFILE_READONLY)
      error("%s: file is read-only", target);
    else
      error("%s: error %d creating file", target, err);
    return err;
  }
  spool_into(in, out);
  fileio_close(in);
  // The old target is given up only at this commit.
  if ((err = out.commit())) {
    error("%s: error %d renaming file", name, err);
    return err;
  }
  t_fileinfo info;
  err = path_fileinfo(target, id, &info);
  if (!err) {
    info.type = type;
    path_setfileinfo(target, id, &info);
  }
  return err;
}

// Looks only for the two listed types, with the check of contents switched on. On failure the type
// is set to 0.
extern "C" short path_getzekfiletype(const char *name, short id, t_fourcc *type) {
  static const t_fourcc types[] = {FILETYPE_ZEKB, FILETYPE_TEXT};
  t_fileinfo info;
  short err = path_extendedfileinfo(name, id, &info, types, 2, 1);
  if (type) *type = err ? 0 : info.type;
  return err;
}

extern "C" short path_exists(short id, const char *name) {
  std::string path;
  t_fsref ref;
  if (!file_path(name, id, &path)) return 0;
  return fsref_frompath(path.c_str(), &ref) == 0;
}

// Answers 0 for anything that isn't an existing folder. A nonzero package argument also rules out
// packages, which are folders on disk but stand for one document.
extern "C" short path_namesfolder(short id, const char *name, short package) {
  std::string path;
  t_fsref ref;
  if (!file_path(name, id, &path) || fsref_frompath(path.c_str(), &ref) || !fsref_isfolder(&ref)) return 0;
  if (package && fileformat_ispackage(&ref, nullptr, nullptr)) return 0;
  return 1;
}

// Fills types in a fixed order: externs, patchers, collectives. With all flags set that is 2 + 3 +
// 1 = 6 entries, so the array needs room for 6. A null array gives count 0.
extern "C" void typelist_make(t_fourcc *types, long flags, short *count) {
  short n = 0;
  if (types) {
    if (flags & TYPELIST_EXTERNS) {
      types[n++] = FILETYPE_EXTERN;
      types[n++] = FILETYPE_EXTERN_FAT;
    }
    if (flags & TYPELIST_PATCHERS) {
      types[n++] = FILETYPE_JSON;
      types[n++] = FILETYPE_ZEKB;
      types[n++] = FILETYPE_TEXT;
    }
    if (flags & TYPELIST_COLLECTIVES) types[n++] = FILETYPE_COLLECTIVE;
  }
  if (count) *count = n;
}

// An empty or missing list accepts every type, so "no list" means no restriction.
extern "C" short typelist_included(t_fourcc type, const t_fourcc *types, short count) {
  if (count <= 0 || !types) return 1;
  for (short i = 0; i < count; i++)
    if (types[i] == type) return 1;
  return 0;
}

// Stricter than path_fileinfo: a file that exists but has no known type gives -1 here, with type
// set to 0.
extern "C" short getfiletype(const char *name, short id, t_fourcc *type) {
  if (!type) return -1;
  t_fileinfo info;
  if (path_extendedfileinfo(name, id, &info, nullptr, 0, 0)) return -1;
  *type = info.type;
  return info.type ? 0 : -1;
}
