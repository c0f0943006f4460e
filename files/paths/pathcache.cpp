/* The file-name cache of the search folders: base name (lower case, the
   type's suffix removed) to every file of that base name in the order the
   folders were added, and lower-case full name to the first such file.
   Main-thread state, like the search list it mirrors. */
#include "zek/zek.h"
#include "zek/zek_path.h"
#include "files/paths/pathcache_private.h"
#include "files/paths/pathname_private.h"
#include "kernel/text/ascii_lower.h"

#include <cctype>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace {
struct FileEntry {
  t_fourcc type;
  std::string name;  /* in its own case */
  std::string lower; /* the full-name key */
  short id;
  bool stale;
  uint32_t flags; /* 1: more than one file of this name in the search path */
  uint32_t info;  /* the file-information flags of the last read */
};
}  // namespace

struct t_pathcache_fast {
  std::unordered_map<std::string, std::list<FileEntry>> bases;
  std::unordered_map<std::string, FileEntry *> full;
  t_pathcache_fast() {
    bases.reserve(101);
    full.reserve(101);
  }
};

namespace {
t_pathcache_fast *g_cache;

std::string base_of(const char *name, const t_fourcc *types, long count) {
  char suffix[ZEK_FILENAME_CHARS];
  fileformat_typesuffix(name, suffix, types, count);
  std::string s = name;
  s.resize(s.size() - std::strlen(suffix));
  return zek::ascii_lower(s);
}

/* Drops an entry's full-name key only when the entry owns it; another
   entry of the same name then takes the key over, so that file stays
   findable. */
void drop_key(t_pathcache_fast *c, const std::string &base, const FileEntry *e) {
  auto at = c->full.find(e->lower);
  if (at == c->full.end() || at->second != e) return;
  c->full.erase(at);
  auto list = c->bases.find(base);
  if (list == c->bases.end()) return;
  for (FileEntry &other : list->second)
    if (&other != e && !other.stale && other.lower == e->lower) {
      c->full[e->lower] = &other;
      return;
    }
}

/* Marks first, then erases, so that no key moves to an entry that goes
   in the same sweep. */
void erase_where(t_pathcache_fast *c, bool (*pred)(const FileEntry &, short), short id) {
  for (auto &b : c->bases)
    for (FileEntry &e : b.second)
      if (pred(e, id)) e.stale = true;
  for (auto b = c->bases.begin(); b != c->bases.end();) {
    for (auto e = b->second.begin(); e != b->second.end();) {
      if (e->stale) {
        drop_key(c, b->first, &*e);
        e = b->second.erase(e);
      } else {
        ++e;
      }
    }
    b = b->second.empty() ? c->bases.erase(b) : std::next(b);
  }
}

void add_file(t_pathcache_fast *c, const char *name, short id, t_fourcc type) {
  if (name[0] == '.') return;
  std::string base = base_of(name, &type, type ? 1 : 0);
  FileEntry e{type, name, zek::ascii_lower(name), id, false, 0, 0};
  std::list<FileEntry> &list = c->bases[std::move(base)];
  list.push_back(std::move(e));
  FileEntry *stored = &list.back();
  auto at = c->full.find(stored->lower);
  if (at == c->full.end()) c->full[stored->lower] = stored;
  else at->second->flags |= 1;
}

long type_rank(t_fourcc type, const t_fourcc *types, short count) {
  for (short i = 0; i < count; i++)
    if (types[i] == type) return i;
  return count;
}

long answer(const FileEntry &e, char *name, short *id, t_fourcc *type) {
  if (e.flags & 1) {
    char full[ZEK_PATH_CHARS];
    post("Warning: you have multiple files in your search path with the name %s", e.name.c_str());
    if (path_topathname(e.id, e.name.c_str(), full) == 0) post("  using this file: %s", full);
  }
  std::strcpy(name, e.name.c_str());
  if (type) *type = e.type;
  /* the read that took the entry already tells an alias */
  if (e.info & PATH_FILEINFO_ALIAS) return path_resolvefile(name, e.id, id);
  *id = e.id;
  return 0;
}
}  // namespace

extern "C" t_pathcache_fast *path_getcache(void) { return g_cache; }

extern "C" void path_freecache(void) {
  locate_forget();
  delete g_cache;
  g_cache = nullptr;
}

extern "C" void path_buildcache(void) {
  if (g_cache) {
    std::printf("error: s_pathcache_fast is already allocated!\n");
    path_freecache();
  }
  g_cache = new t_pathcache_fast;
  locate_forget();
  short id = 0;
  t_pathlink *search = *path_listhead(1);
  while (path_getnext(search, &id) == 0) pathcache_fast_addfolder(g_cache, id);
}

extern "C" long pathcache_fast_addfolder(t_pathcache_fast *c, short id) {
  if (!c) return -1;
  locate_forget();
  t_folderstate *s = path_openfolder(id);
  if (!s) return -1;
  char name[ZEK_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(s, &type, name, 2)) {
    if (!charset_isvalidutf8(name, (long)std::strlen(name), nullptr)) {
      post("warning: skipping a file whose name is not UTF-8");
      continue;
    }
    add_file(c, name, id, type);
  }
  path_closefolder(s);
  return 0;
}

extern "C" void pathcache_fast_removefolder(t_pathcache_fast *c, short id) {
  if (!c) return;
  locate_forget();
  erase_where(c, [](const FileEntry &e, short i) { return e.id == i; }, id);
}

extern "C" long pathcache_fast_locatefile(t_pathcache_fast *c, char *name, short *id, t_fourcc *type,
                                          const t_fourcc *types, short count) {
  if (!c || !name || !id || !*name) return -1;
  std::string full = zek::ascii_lower(name);
  std::string base = base_of(name, types, count);
  if (base == full && types && count > 0) {
    auto b = c->bases.find(base);
    if (b == c->bases.end()) return -1;
    FileEntry *taken = nullptr;
    bool stale = false;
    for (FileEntry &e : b->second) {
      t_fileinfo info;
      if (path_extendedfileinfo(e.name.c_str(), e.id, &info, types, count, 1)) {
        e.stale = stale = true;
        continue;
      }
      e.type = info.type;
      e.info = info.flags;
      if (!typelist_included(e.type, types, count)) continue;
      if (e.lower == full) {
        taken = &e;
        break;
      }
      if (!taken || type_rank(e.type, types, count) < type_rank(taken->type, types, count)) taken = &e;
    }
    FileEntry kept{};
    bool have = taken != nullptr;
    if (have) kept = *taken;
    if (stale) erase_where(c, [](const FileEntry &e, short) { return e.stale; }, 0);
    return have ? answer(kept, name, id, type) : -1;
  }
  /* a vanished owner hands the key on: try whoever holds it next */
  for (auto at = c->full.find(full); at != c->full.end(); at = c->full.find(full)) {
    FileEntry *e = at->second;
    t_fileinfo info;
    if (path_extendedfileinfo(e->name.c_str(), e->id, &info, types, count, 1)) {
      e->stale = true;
      erase_where(c, [](const FileEntry &x, short) { return x.stale; }, 0);
      continue;
    }
    e->type = info.type;
    e->info = info.flags;
    return answer(*e, name, id, type);
  }
  return -1;
}

extern "C" bool pathcache_fast_knows(t_pathcache_fast *c, const char *name, const t_fourcc *types, short count) {
  if (!c || !name) return false;
  return c->full.count(zek::ascii_lower(name)) || c->bases.count(base_of(name, types, count));
}

extern "C" long pathcache_fast_getsize(t_pathcache_fast *c) { return c ? (long)c->full.size() : 0; }

extern "C" void pathcache_fast_clear(t_pathcache_fast *c) {
  if (!c) return;
  locate_forget();
  c->full.clear();
  c->bases.clear();
}
