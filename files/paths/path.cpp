/* The path table: slot n holds the folder whose id is -n.  Records are
   never freed and ids never reused, so an id stays valid for the run.
   g_table.mutex guards every slot, the size, the highest slot and the
   identity index; callers get copies, never pointers into the table. */
#include "zek/zek.h"
#include "zek/zek_path.h"
#include "platform/fileio.h"
#include "files/paths/pathname_private.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>


namespace {
constexpr long PATH_TABLE_START = 1024;
constexpr long PATH_TABLE_GROW = 512;
/* ids are 16-bit: -32767 is the last one */
constexpr long PATH_TABLE_MAX = 32768;

struct PathTable {
  std::mutex mutex;
  std::vector<t_pathobject *> slots; /* slots.size() is the table size */
  long highest = 0;
  /* identity index in place of the walk over every slot */
  std::map<std::pair<uint64_t, uint64_t>, long> index;
  bool full_reported = false;
};

PathTable &table() {
  static PathTable *t = [] {
    auto *p = new PathTable;
    p->slots.assign(PATH_TABLE_START, nullptr);
    return p;
  }();
  return *t;
}

/* special folders made at start-up */
struct Specials {
  std::once_flag once;
  short app = 0, contents = 0, resources = 0, temp = 0;
  t_fsref appfile{};
  bool have_appfile = false;
};
Specials g_specials;

/* Caller holds the mutex.  Grows by 512 slots up to the id limit; false
   when the table is full or memory runs out (the table stays as it was). */
bool grow_locked(PathTable &t) {
  long size = (long)t.slots.size();
  if (size >= PATH_TABLE_MAX) return false;
  long grown = size + PATH_TABLE_GROW;
  if (grown > PATH_TABLE_MAX) grown = PATH_TABLE_MAX;
  try {
    t.slots.resize((size_t)grown, nullptr);
  } catch (...) {
    return false;
  }
  return true;
}

/* A folder that was removed may leave its inode to a new folder: an old
   record then names a path that is gone, and the new folder gets an id of
   its own. */
bool still_names(const t_pathobject &rec) {
  struct stat st;
  return stat(rec.p_ref.fr_path, &st) == 0 && (uint64_t)st.st_dev == rec.p_ref.fr_dev &&
         (uint64_t)st.st_ino == rec.p_ref.fr_ino;
}

t_pathobject *lookup_locked(PathTable &t, short id) {
  if (id >= 0) return nullptr;
  long slot = -(long)id;
  if (slot >= (long)t.slots.size()) return nullptr;
  t_pathobject *p = t.slots[(size_t)slot];
  if (!p) cpost("path_indexlookup: NULL pointer at %ld\n", slot);
  return p;
}

bool parent_path(const char *path, std::string *out) {
  std::string s = path;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  size_t cut = s.rfind('/');
  if (cut == std::string::npos) return false;
  *out = cut == 0 ? "/" : s.substr(0, cut);
  return true;
}

short id_for_path(const std::string &path) {
  t_pathobject p{};
  if (fsref_frompath(path.c_str(), &p.p_ref) || !fsref_isfolder(&p.p_ref)) return 0;
  return pathobject_genpath(&p);
}

short make_private_temp() {
  const char *bases[] = {getenv("XDG_RUNTIME_DIR"), getenv("TMPDIR"), "/tmp"};
  for (const char *base : bases) {
    if (!base || !*base) continue;
    std::string templ = std::string(base) + "/zekruntime-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back(0);
    /* mkdtemp makes a fresh folder of mode 0700: no shared name to race for */
    if (mkdtemp(buf.data())) return id_for_path(buf.data());
  }
  return 0;
}

void make_specials() {
  std::call_once(g_specials.once, [] {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = 0;
    if (fsref_frompath(exe, &g_specials.appfile) == 0) g_specials.have_appfile = true;
    std::string folder, contents;
    if (!parent_path(exe, &folder)) return;
    g_specials.app = id_for_path(folder);
    if (parent_path(folder.c_str(), &contents)) {
      g_specials.contents = id_for_path(contents);
      g_specials.resources = id_for_path(contents + "/Resources");
    }
  });
}
}  // namespace

extern "C" short path_resolvedefault(short id) {
  if (id != 0) return id;
  return path_getdefault();
}

extern "C" void path_table_init(void) {
  table();
  /* the special folders take their ids when first asked for */
  /* other code reaches the temporary folder by name */
  gensym("##temppath##")->s_thing = (t_object *)(void *)&path_tempfolder;
}

extern "C" long pathobject_equal(const t_pathobject *a, const t_pathobject *b) {
  if (!a || !b) return 0;
  if (a->p_id && b->p_id) return a->p_id == b->p_id;
  return a->p_ref.fr_dev == b->p_ref.fr_dev && a->p_ref.fr_ino == b->p_ref.fr_ino;
}

extern "C" short pathobject_genpath(t_pathobject *p) {
  if (!p) return 0;
  if (p->p_id) return p->p_id;
  PathTable &t = table();
  auto key = std::make_pair(p->p_ref.fr_dev, p->p_ref.fr_ino);
  /* looking up and inserting under one hold: two threads asking for one
     folder can never give it two ids */
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.index.find(key);
  if (found != t.index.end() && still_names(*t.slots[(size_t)found->second]))
    return p->p_id = (short)-found->second;
  auto *copy = (t_pathobject *)sysmem_newptr((long)sizeof(t_pathobject));
  if (!copy) return 0;
  *copy = *p;
  long slot = t.highest + 1; /* slots are never freed: the first empty one */
  if (slot >= (long)t.slots.size() && !grow_locked(t)) {
    if (!t.full_reported) {
      t.full_reported = true;
      error("path: too many folders, no more path ids");
    }
    sysmem_freeptr(copy);
    return 0;
  }
  try {
    t.index[key] = slot;
  } catch (...) {
    sysmem_freeptr(copy);
    return 0;
  }
  copy->p_id = (short)-slot;
  t.slots[(size_t)slot] = copy;
  t.highest = slot;
  return p->p_id = copy->p_id;
}

extern "C" long pathobject_frompath(t_pathobject *p, short id) {
  if (!p) return -1;
  id = path_resolvedefault(id);
  if (id >= 0) return -1;
  PathTable &t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t_pathobject *rec = lookup_locked(t, id);
  if (!rec) return -1;
  *p = *rec;
  return 0;
}

namespace {
/* The folder's path alone, copied under the table's lock: most callers
   want only the text, not the whole record. */
bool path_text(short id, char *out, size_t size) {
  id = path_resolvedefault(id);
  if (id >= 0) return false;
  PathTable &t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t_pathobject *rec = lookup_locked(t, id);
  if (!rec) return false;
  size_t n = std::strlen(rec->p_ref.fr_path);
  if (n >= size) return false;
  std::memcpy(out, rec->p_ref.fr_path, n + 1);
  return true;
}
}  // namespace

extern "C" t_pathobject *pathobject_newfrompath(short id) {
  t_pathobject tmp;
  if (pathobject_frompath(&tmp, id)) return nullptr;
  auto *p = (t_pathobject *)sysmem_newptr((long)sizeof(t_pathobject));
  if (p) *p = tmp;
  return p;
}

extern "C" t_pathobject *pathobject_newfromspec(const t_fsspec *spec) {
  if (!spec) return nullptr;
  return pathobject_newfrompath((short)spec->parID);
}

extern "C" t_pathobject *pathobject_newfromstring(const char *text) {
  t_fsref ref;
  if (fsref_frompath(text, &ref)) return nullptr;
  auto *p = (t_pathobject *)sysmem_newptrclear((long)sizeof(t_pathobject));
  if (p && pathobject_fromfsref(p, &ref)) {
    sysmem_freeptr(p);
    return nullptr;
  }
  return p;
}

extern "C" void pathobject_free(t_pathobject *p) {
  if (p) sysmem_freeptr(p);
}

extern "C" long pathobject_fromfsref(t_pathobject *p, const t_fsref *ref) {
  if (!p || !ref || !fsref_isfolder(ref)) return -1;
  p->p_id = 0;
  p->p_ref = *ref;
  return 0;
}

extern "C" long pathobject_getparent(const t_pathobject *p, t_pathobject *parent) {
  if (!p || !parent) return -1;
  std::string up;
  t_fsref ref;
  if (!parent_path(p->p_ref.fr_path, &up) || fsref_frompath(up.c_str(), &ref)) return -1;
  return pathobject_fromfsref(parent, &ref);
}

extern "C" long pathobject_getparent_inplace(t_pathobject *p) {
  t_pathobject up;
  if (pathobject_getparent(p, &up)) return -1;
  *p = up;
  return 0;
}

extern "C" long pathobject_subfolder(const t_pathobject *p, const char *name, t_pathobject *child) {
  t_fsref ref;
  /* names from documents: one component, never a way up or across */
  if (!p || !child || !name || !pathname_componentok(name, std::strlen(name)) || fsref_child(&p->p_ref, name, &ref))
    return -1;
  return pathobject_fromfsref(child, &ref);
}

extern "C" long pathobject_subfolder_inplace(t_pathobject *p, const char *name) {
  t_pathobject child;
  if (pathobject_subfolder(p, name, &child)) return -1;
  *p = child;
  return 0;
}

extern "C" long pathobject_isroot(const t_pathobject *p) {
  if (!p) return -1;
  struct stat st, up;
  std::string parent = std::string(p->p_ref.fr_path) + "/..";
  if (stat(p->p_ref.fr_path, &st) || stat(parent.c_str(), &up)) return -1;
  /* a volume root: its parent lies on another device, or is itself */
  return (st.st_dev != up.st_dev || st.st_ino == up.st_ino) ? -1 : 0;
}

extern "C" short path_isroot(short id) {
  t_pathobject p;
  if (pathobject_frompath(&p, id)) return -1;
  return (short)pathobject_isroot(&p);
}

extern "C" short path_folderpath(short id, char *text, long size) {
  if (!text || size <= 0 || !path_text(id, text, (size_t)size)) return -1;
  return 0;
}

extern "C" short path_getapppath(void) {
  make_specials();
  return g_specials.app;
}

extern "C" short path_contentspath(void) {
  make_specials();
  return g_specials.contents;
}

extern "C" short path_getappresourcespath(short *id) {
  make_specials();
  if (!id || !g_specials.resources) return -1;
  *id = g_specials.resources;
  return 0;
}

extern "C" void path_getappfileref(void) { make_specials(); }

extern "C" short path_tempfolder(void) {
  static std::once_flag once;
  static short id;
  std::call_once(once, [] { id = make_private_temp(); });
  return id;
}

extern "C" short path_desktopfolder(void) {
  const char *home = getenv("HOME");
  if (!home || !*home) return 0;
  std::string desk = std::string(home) + "/Desktop";
  mkdir(desk.c_str(), 0755); /* made when missing; an existing one is kept */
  return id_for_path(desk);
}

extern "C" short path_getpath(short id, const char *name, short *outid) {
  t_pathobject p, child;
  if (!outid || pathobject_frompath(&p, id) || pathobject_subfolder(&p, name, &child)) return -1;
  short got = pathobject_genpath(&child);
  if (!got) return -1;
  *outid = got;
  return 0;
}

extern "C" short path_getname(short id, char *name, short *parentid) {
  t_pathobject p, up;
  char text[sizeof p.p_ref.fr_path];
  if (!name) return -1;
  if (parentid ? pathobject_frompath(&p, id) != 0 : !path_text(id, text, sizeof text)) return -1;
  std::string s = parentid ? p.p_ref.fr_path : text;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  size_t cut = s.rfind('/');
  std::string last = cut == std::string::npos ? s : s.substr(cut + 1);
  if (last.empty()) last = "/";
  if (last.size() >= ZEK_FILENAME_CHARS) return -1;
  if (parentid) {
    if (pathobject_getparent(&p, &up)) return -1;
    short pid = pathobject_genpath(&up);
    if (!pid) return -1;
    *parentid = pid;
  }
  std::strcpy(name, last.c_str());
  return 0;
}

extern "C" short path_tofsref(short id, const char *name, t_fsref *ref) {
  t_pathobject p;
  if (!ref || pathobject_frompath(&p, id)) return -1;
  if (!name) {
    *ref = p.p_ref;
    return 0;
  }
  return fsref_child(&p.p_ref, name, ref) ? -1 : 0;
}

extern "C" short path_fromfsref(const t_fsref *ref) {
  t_pathobject p;
  if (pathobject_fromfsref(&p, ref)) return 0;
  return pathobject_genpath(&p);
}

extern "C" short pathname_fromfsref(short *id, char *name, const t_fsref *ref) {
  if (!id || !name || !ref) return -1;
  struct stat st;
  if (stat(ref->fr_path, &st)) return -43;
  t_fileref f;
  t_pathobject p;
  if (S_ISDIR(st.st_mode) && fileref_fromfsref(&f, ref, nullptr, nullptr) == 0 && f.fr_pkgstate != 1) {
    if (pathobject_fromfsref(&p, ref)) return -1;
    short got = pathobject_genpath(&p);
    if (!got) return -1;
    *id = got;
    name[0] = 0;
    return 0;
  }
  std::string up;
  t_fsref parent;
  if (!parent_path(ref->fr_path, &up) || fsref_frompath(up.c_str(), &parent) || pathobject_fromfsref(&p, &parent))
    return -1;
  const char *slash = std::strrchr(ref->fr_path, '/');
  const char *last = slash ? slash + 1 : ref->fr_path;
  if (std::strlen(last) >= ZEK_FILENAME_CHARS) return -1;
  short got = pathobject_genpath(&p);
  if (!got) return -1;
  *id = got;
  std::strcpy(name, last);
  return 0;
}

extern "C" short path_infoforopensysfile(t_filehandle f, char *name, short *id) {
  if (!f || !name || !id || f->fs_memory || (f->fs_flags & SYSFILE_COLLPLACE)) return -1;
  int fd = fileio_fd(f->fs_refnum);
  if (fd < 0) return -1;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return -1;
  target[n] = 0;
  t_fsref ref;
  if (fsref_frompath(target, &ref)) return -1;
  return pathname_fromfsref(id, name, &ref) ? -1 : 0;
}

extern "C" short path_fileisresource(const char *name, short id) {
  if (id < 0) return 0;
  return xpcoll_fileisresource(name, id);
}

extern "C" short path_tospec_obsolete(short id, const char *name, t_fsspec *spec) {
  t_pathobject p;
  t_fsref ref;
  if (!spec || !name || pathobject_frompath(&p, id)) return -1;
  size_t n = std::strlen(name);
  if (n > 255) return -1;
  if (fsref_child(&p.p_ref, name, &ref)) return -1;
  spec->vRefNum = 0;
  spec->parID = p.p_id;
  spec->name[0] = (unsigned char)n;
  std::memcpy(spec->name + 1, name, n);
  return 0;
}

extern "C" short path_translate_obsolete(const t_fsspec *spec, char *name, short *id, short resolve) {
  (void)resolve; /* references follow symlinks already */
  if (!spec || !name || !id) return -1;
  name[0] = 0;
  t_pathobject p;
  if (pathobject_frompath(&p, (short)spec->parID)) return -1;
  char plain[256];
  std::memcpy(plain, spec->name + 1, spec->name[0]);
  plain[spec->name[0]] = 0;
  t_fsref ref;
  if (plain[0] && fsref_child(&p.p_ref, plain, &ref) == 0) return pathname_fromfsref(id, name, &ref) ? -1 : 0;
  *id = p.p_id;
  std::strcpy(name, plain);
  return 0;
}
