/* Finding a file by name: as a path name, in the open collectives, in the
   default folder, then in the search folders through the file-name cache
   (or folder by folder when complete searching is on). */
#include "zek/zek.h"
#include "zek/zek_path.h"
#include "files/paths/pathcache_private.h"
#include "files/paths/pathname_private.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {
bool g_complete_search = false;    /* "useslowbutcompletesearching" */
bool g_search_missing = true;      /* "searchformissingfiles" */
t_collective_search g_collective = nullptr;
constexpr long MAX_SUFFIXES = 64;

struct Hit {
  bool found = false;
  short id = 0;
  t_fourcc type = 0;
  std::string name;
};

/* Tries name plus each appendable suffix of each wanted type, in list
   order, unless the name already carries a wanted suffix. */
template <class Try> bool with_suffixes(char *name, const t_fourcc *types, short count, Try attempt) {
  if (!types || count <= 0) return false;
  char have[ZEK_FILENAME_CHARS];
  fileformat_typesuffix(name, have, types, count);
  if (have[0]) return false;
  for (short i = 0; i < count; i++) {
    long n = 0;
    fileformat_typetosuffix(types[i], nullptr, &n);
    if (n <= 0) continue;
    std::vector<t_symbol *> suffixes((size_t)n);
    fileformat_typetosuffix(types[i], suffixes.data(), &n);
    if (n > MAX_SUFFIXES) n = MAX_SUFFIXES;
    for (long k = 0; k < n; k++) {
      if (!fileformat_subok(suffixes[(size_t)k])) continue;
      std::string candidate = std::string(name) + suffixes[(size_t)k]->s_name;
      if (candidate.size() >= ZEK_FILENAME_CHARS) continue;
      char buf[ZEK_FILENAME_CHARS];
      std::strcpy(buf, candidate.c_str());
      if (attempt(buf)) {
        std::strcpy(name, buf);
        return true;
      }
    }
  }
  return false;
}

t_pathlink *list(long which) { return *path_listhead(which); }

bool search_list(t_pathlink *l, char *name, short *id, t_fourcc *type, const t_fourcc *types, short count,
                 short follow, bool suffixes) {
  if (path_searchfilelist(l, name, id, type, types, count, follow, 0) == 0) return true;
  return suffixes && with_suffixes(name, types, count, [&](char *candidate) {
           return path_searchfilelist(l, candidate, id, type, types, count, follow, 0) == 0;
         });
}

/* 0 found (not low priority), 1 low priority remembered, -1 not found */
int collectives(char *name, const t_fourcc *types, short count, Hit *low, short *id, t_fourcc *type) {
  if (!g_collective) return -1;
  short cid = 0;
  t_fourcc ctype = 0;
  long flags = 0;
  if (g_collective(name, &cid, &ctype, types, count, &flags)) return -1;
  if (!(flags & 0x20)) {
    *id = cid;
    if (type) *type = ctype;
    return 0;
  }
  if (!low->found) {
    low->found = true;
    low->id = cid;
    low->type = ctype;
    low->name = name;
  }
  return 1;
}

short answer_low(const Hit &low, char *name, short *id, t_fourcc *type) {
  std::strcpy(name, low.name.c_str());
  *id = low.id;
  if (type) *type = low.type;
  return 0;
}
/* A name with separators names its file directly: found there (and of an
   accepted type), the name becomes the file's own. */
bool resolve_path_name(char *name, short *id, t_fourcc *type, const t_fourcc *types, short count) {
  char buf[ZEK_PATH_CHARS];
  std::snprintf(buf, sizeof buf, "%s", name);
  short rid;
  t_fileinfo info;
  if (path_resolvefile(buf, 0, &rid) == 0 && buf[0] &&
      path_extendedfileinfo(buf, rid, &info, types, count, 1) == 0 &&
      typelist_included(info.type, types, count)) {
    std::strcpy(name, buf);
    *id = rid;
    if (type) *type = info.type;
    return true;
  }
  return false;
}

/* Every box of an unknown class asks for its name several times while it
   is made, and every document holding one asks again: a bare name found
   nowhere is remembered until what the search read may have changed.
   The search folders, their cache, the collectives and the formats say
   so themselves (the generation); the default folders are not watched,
   so their identity and change times are kept and compared.  A miss is
   kept only when no file of any candidate name exists in a default
   folder or the cache: a file whose type comes from its contents could
   become one of the wanted types with no folder noticing. */
constexpr size_t MISS_SLOTS = 128;
constexpr size_t MAX_MARKS = 4;
/* keys live in the slots themselves: a table that allocates as it fills
   would look like a leak to the fuzzers' per-input accounting */
constexpr size_t KEY_CHARS = ZEK_PATH_CHARS + 64;
/* a folder whose entries changed this recently may change again within
   its clock's step, leaving the time as it was */
constexpr time_t SETTLED_SECONDS = 2;

struct FolderMark {
  short id;
  dev_t dev;
  ino_t ino;
  timespec mtime, ctime;
};

struct Miss {
  unsigned long generation; /* 0: unused */
  size_t keylen;
  char key[KEY_CHARS];
  FolderMark marks[MAX_MARKS];
  size_t nmarks;
  bool checked; /* else only seen once: a name asked for once is not worth the checks */
  bool holds(const std::string &k) const { return keylen == k.size() && std::memcmp(key, k.data(), keylen) == 0; }
};

unsigned long g_generation = 1;
Miss g_misses[MISS_SLOTS];

bool same_time(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool folder_mark(short id, FolderMark *m) {
  char where[ZEK_PATH_CHARS];
  struct stat st;
  if (path_folderpath(id, where, sizeof where) || stat(where, &st) || !S_ISDIR(st.st_mode)) return false;
  *m = {id, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
  return true;
}

/* the default folders are part of the key: a document's boxes and a
   pasted text ask for one name from different folders in turn */
std::string miss_key(const char *name, const t_fourcc *types, short count) {
  std::string k = name;
  k.push_back('\0');
  if (types && count > 0) k.append((const char *)types, sizeof(t_fourcc) * (size_t)count);
  k.push_back('\0');
  for (short id = 0; path_getnext(list(2), &id) == 0;) k.append((const char *)&id, sizeof id);
  return k;
}

Miss &miss_slot(const std::string &key) { return g_misses[std::hash<std::string>()(key) % MISS_SLOTS]; }

bool remembered_miss(const std::string &key) {
  const Miss &m = miss_slot(key);
  if (m.generation != g_generation || !m.checked || !m.holds(key)) return false;
  size_t n = 0;
  for (short id = 0; path_getnext(list(2), &id) == 0;) {
    if (n >= m.nmarks || m.marks[n].id != id) return false;
    FolderMark now;
    if (!folder_mark(id, &now)) return false;
    const FolderMark &was = m.marks[n++];
    if (now.dev != was.dev || now.ino != was.ino || !same_time(now.mtime, was.mtime) ||
        !same_time(now.ctime, was.ctime))
      return false;
  }
  return n == m.nmarks;
}

/* the names the search tried: the name, then with each wanted suffix */
std::vector<std::string> candidates(const char *name, const t_fourcc *types, short count) {
  std::vector<std::string> out{name};
  char buf[ZEK_FILENAME_CHARS];
  if (std::strlen(name) >= sizeof buf) return out;
  std::strcpy(buf, name);
  with_suffixes(buf, types, count, [&](char *candidate) {
    out.emplace_back(candidate);
    return false;
  });
  return out;
}

void remember_miss(const std::string &key, const char *name, const t_fourcc *types, short count) {
  if (key.size() > KEY_CHARS) return;
  Miss &slot = miss_slot(key);
  if (slot.generation != g_generation || !slot.holds(key)) {
    slot.generation = g_generation;
    slot.keylen = key.size();
    std::memcpy(slot.key, key.data(), key.size());
    slot.checked = false;
    return;
  }
  std::vector<std::string> names = candidates(name, types, count);
  t_pathcache_fast *cache = path_getcache();
  for (const std::string &n : names)
    if (pathcache_fast_knows(cache, n.c_str(), types, count)) return;
  FolderMark marks[MAX_MARKS];
  size_t nmarks = 0;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  for (short id = 0; path_getnext(list(2), &id) == 0;) {
    if (nmarks == MAX_MARKS || !folder_mark(id, &marks[nmarks])) return;
    const FolderMark &m = marks[nmarks++];
    if (now.tv_sec - m.mtime.tv_sec < SETTLED_SECONDS) return;
    char where[ZEK_PATH_CHARS];
    if (path_folderpath(id, where, sizeof where)) return;
    struct stat st;
    for (const std::string &n : names)
      if (lstat((std::string(where) + "/" + n).c_str(), &st) == 0) return;
  }
  for (size_t i = 0; i < nmarks; i++) slot.marks[i] = marks[i];
  slot.nmarks = nmarks;
  slot.checked = true;
}

}  // namespace

void locate_forget(void) { g_generation++; }

void locate_setcollectivesearch(t_collective_search search) {
  g_collective = search;
  locate_forget();
}

extern "C" void locatefile_setoptions(long complete_search, long search_missing_in_collectives) {
  g_complete_search = complete_search != 0;
  g_search_missing = search_missing_in_collectives != 0;
  locate_forget();
}

extern "C" short locatefile_extended_flags(char *name, short *id, t_fourcc *type, const t_fourcc *types,
                                           short count, long flags) {
  if (!name || !id || !*name) return 1;
  bool exclusive = !g_search_missing || (flags & 2);
  /* the lookups that plug-ins, the loader and boxes make for bare names
     (exclusive mode posts its miss; a full search reads folders uncached) */
  std::string miss;
  if (flags == 0 && !exclusive && !g_complete_search && !path_namehasseparators(name)) {
    miss = miss_key(name, types, count);
    if (remembered_miss(miss)) return 1;
  }
  std::string original = name;
  bool was_path = false;
  if (path_namehasseparators(name)) {
    if (resolve_path_name(name, id, type, types, count)) return 0;
    if (!path_nameisrelative(name, nullptr)) {
      char last[ZEK_PATH_CHARS];
      path_lastname(name, last);
      std::strcpy(name, last);
      was_path = true;
    }
  }
  Hit low;
  if (!(flags & 1) && collectives(name, types, count, &low, id, type) == 0) return 0;
  if (!was_path) {
    if (!(flags & 1)) {
      short cid = 0;
      t_fourcc ctype = 0;
      bool strong = with_suffixes(name, types, count, [&](char *candidate) {
        return collectives(candidate, types, count, &low, &cid, &ctype) == 0;
      });
      if (strong) {
        *id = cid;
        if (type) *type = ctype;
        return 0;
      }
    }
    if (!exclusive) {
      if (search_list(list(2), name, id, type, types, count, 1, true)) return 0;
      if (t_pathcache_fast *cache = path_getcache())
        if (pathcache_fast_locatefile(cache, name, id, type, types, count) == 0) return 0;
      if (g_complete_search && search_list(list(1), name, id, type, types, count, 1, true)) return 0;
    }
    if (low.found) return answer_low(low, name, id, type);
    if (exclusive) {
      if (search_list(list(4), name, id, type, types, count, 1, true)) return 0;
      error("%s: no such file in collective", name);
    }
  }
  std::strcpy(name, original.c_str());
  if (!miss.empty()) remember_miss(miss, name, types, count);
  return 1;
}

extern "C" short locatefile_extended(char *name, short *id, t_fourcc *type, const t_fourcc *types, short count) {
  return locatefile_extended_flags(name, id, type, types, count, 0);
}

extern "C" short locatefilelist(char *name, short *id, t_fourcc *type, const t_fourcc *types, short count) {
  if (!name || !id) return 1;
  if (path_searchfilelist(list(2), name, id, type, types, count, 0, 0) == 0) return 0;
  return path_searchfilelist(list(1), name, id, type, types, count, 0, 0) == 0 ? 0 : 1;
}

extern "C" short locatefile(char *name, short *id, short *binary) {
  if (!name || !id) return 1;
  bool exclusive = !g_search_missing;
  short cid = 0;
  t_fourcc ctype = 0;
  long flags = 0;
  if (g_collective && g_collective(name, &cid, &ctype, nullptr, 0, &flags) == 0) {
    *id = cid;
    if (binary) *binary = ctype == ZEK_FOURCC('z', 'e', 'k', 'b');
    return 0;
  }
  if (exclusive) {
    error("%s: can't find in collective", name);
    return 1;
  }
  const t_fourcc types[2] = {ZEK_FOURCC('z', 'e', 'k', 'b'), ZEK_FOURCC('T', 'E', 'X', 'T')};
  t_fourcc type = 0;
  if (path_searchfilelist(list(2), name, id, &type, types, 2, 0, 0) &&
      path_searchfilelist(list(1), name, id, &type, types, 2, 0, 0))
    return 1;
  if (binary) *binary = type == types[0];
  return 0;
}

extern "C" short locatefiletype(char *name, short *id, t_fourcc type, t_fourcc creator) {
  if (!name || !id) return 1;
  Hit low;
  t_fourcc got = 0;
  short count = type ? 1 : 0;
  if (collectives(name, type ? &type : nullptr, count, &low, id, &got) == 0) return 0;
  if (g_search_missing) {
    if (path_searchfilelist(list(2), name, id, &got, &type, count, 0, creator) == 0) return 0;
    if (path_searchfilelist(list(1), name, id, &got, &type, count, 0, creator) == 0) return 0;
  }
  if (low.found) return answer_low(low, name, id, &got);
  return 1;
}

extern "C" short locatefile_pathlist(t_pathlink *paths, char *name, short *id, t_fourcc *type,
                                     const t_fourcc *types, short count) {
  if (!name || !id) return 1;
  std::string original = name;
  if (path_namehasseparators(name)) {
    if (resolve_path_name(name, id, type, types, count)) return 0;
  }
  Hit low;
  if (collectives(name, types, count, &low, id, type) == 0) return 0;
  if (g_search_missing) {
    if (path_searchfilelist(paths, name, id, type, types, count, 1, 0) == 0) return 0;
  }
  if (low.found) return answer_low(low, name, id, type);
  if (!g_search_missing) error("%s: no such file in collective", name);
  std::strcpy(name, original.c_str());
  return 1;
}
