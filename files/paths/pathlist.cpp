/* The folder lists (search, default, help, start-up, support), their
   numbered search slots and the start-up of the path system.  The lists
   are main-thread state: start-up, zek messages and the watchers'
   "filechanged" (always delivered on the main thread) change them. */
#include "zek/zek.h"
#include "zek/zek_path.h"
#include "files/paths/pathcache_private.h"
#include "files/paths/pathname_private.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>


// Holds the folder lists as singly linked lists of folder ids and keeps the search list in step
// with its watchers and the file-name cache. Folders enter through build, which appends the folder
// itself and, when recursive, every subfolder that walk and its WalkGuard let in. They leave
// through free_list and unlink_where, which also clear the cache and free the link. A change on
// disk arrives at watch_filechanged, which compares a subtree with the list. The preference slots
// hold names only and are separate from the lists. path_init must run before search folders can
// get watchers.
struct _pathlink {
  short id;
  // Id of the folder whose adding brought this link in; a folder added by build itself has its own
  // id here. path_removepath removes by this field.
  short root;
  // Scratch for watch_filechanged: nonzero means listed, but not yet met on disk in the current
  // rescan.
  short mark;
  t_pathlink *next;
  // Id of the containing folder, 0 for a folder that build was asked to add. The subtree functions
  // find children through it, since the list itself is flat.
  short parent;
  short recursive;
  // Owned by the link and freed with it; null outside the search list.
  t_object *watcher;
};

namespace {
t_pathlink *g_search, *g_default, *g_help, *g_startup, *g_support, *g_action;
short g_supportid;
// Entry name that walks with use_skip pass over; set only while pathlist_startup walks the support
// folder. It points at a literal and is not owned.
const char *g_skipname;
// Receives "filechanged" from every search folder's watcher. While it is null, append adds search
// folders without a watcher.
t_object *g_watch;
t_class *g_watch_class;

struct Slot {
  t_symbol *name, *label;
  long flags;
};
// Slot n sits at index n - 1; the vector stays empty until the first type 1 name is set.
std::vector<Slot> g_slots;
t_symbol *g_helpname;

// Callers compare with this by pointer, which relies on gensym giving one symbol for one text.
t_symbol *none() { return gensym("<none>"); }

t_pathlink *find(t_pathlink *list, short id) {
  for (t_pathlink *l = list; l; l = l->next)
    if (l->id == id) return l;
  return nullptr;
}

void free_link(t_pathlink *l) {
  if (l->watcher) object_free(l->watcher);
  sysmem_freeptr(l);
}

/* Appends unless the id is there; a search folder gets its watcher and
   enters the cache. */
t_pathlink *append(t_pathlink **list, short id, short root, short parent, short recursive) {
  if (t_pathlink *had = find(*list, id)) return had;
  // The cleared memory matters: next must be null for the tail, watcher null when none is made,
  // and mark 0 so that a rescan under way keeps the new link.
  auto *l = (t_pathlink *)sysmem_newptrclear((long)sizeof(t_pathlink));
  if (!l) return nullptr;
  l->id = id;
  l->root = root;
  l->parent = parent;
  l->recursive = recursive;
  if (list == &g_search) {
    if (g_watch) {
      l->watcher = filewatcher_new(g_watch, id, "");
      if (l->watcher) filewatcher_start(l->watcher);
    }
    // Before the cache exists nothing is lost: path_buildcache goes through the whole search list
    // when it runs.
    if (path_getcache()) pathcache_fast_addfolder(path_getcache(), id);
    // Only a folder added in its own right is announced, with its recursive flag; subfolders from
    // its walk are not.
    if (root == id) pathsync_notify(gensym("addpath"), id, recursive);
  }
  // New links go to the end because order is precedence: path_searchfilelist takes the first
  // match. Walking the next pointers themselves lets an empty list need no case of its own.
  t_pathlink **tail = list;
  while (*tail) tail = &(*tail)->next;
  *tail = l;
  return l;
}

/* What one recursive walk has entered: each real folder once (by device
   and inode), never through a link that leads back into the walk or to a
   folder above the one holding it, and never into the kernel's own trees,
   whose links (/proc/self/root, /proc/self/cwd ...) lead everywhere. */
struct WalkGuard {
  std::set<std::pair<dev_t, ino_t>> seen;
  // Folders refused because of where they lead or because they were seen before; one that cannot
  // be resolved is not counted.
  long cut = 0;

  // Resolves every link in the folder's path and stats the result. False when the id has no path
  // or the folder is gone; *real is then left untouched.
  static bool real_of(short id, std::string *real, struct stat *st) {
    char where[ZEK_PATH_CHARS];
    char full[PATH_MAX];
    if (path_folderpath(id, where, sizeof where) || !realpath(where, full) || stat(full, st)) return false;
    *real = full;
    return true;
  }
  // True for top itself and for what lies below it. The test on the next character keeps whole
  // components apart: with top "/dev", "/dev/shm" is inside but "/device" is not, as its character
  // at index 4 is 'i'.
  static bool within(const std::string &path, const char *top) {
    size_t n = std::strlen(top);
    return path.compare(0, n, top) == 0 && (path.size() == n || path[n] == '/');
  }
  // Real path of the folder the walk started from, set by start.
  std::string root;
  /* into one of the kernel's trees from outside it (a walk that starts
     inside one, in /dev/shm say, stays free to walk it) */
  bool into_system_tree(const std::string &real) const {
    for (const char *top : {"/proc", "/sys", "/dev"})
      if (within(real, top) && !within(root, top)) return true;
    return false;
  }
  /* the folder the walk starts from; false when it is no folder to walk */
  bool start(short id) {
    std::string real;
    struct stat st;
    if (!real_of(id, &real, &st)) return false;
    seen.insert({st.st_dev, st.st_ino});
    root = real;
    return true;
  }
  /* whether sub, found in the folder whose real path is container, is entered */
  bool enter(const std::string &container, short sub) {
    std::string real;
    struct stat st;
    if (!real_of(sub, &real, &st)) return false;
    // A link in /a/b that leads to /a is caught because /a/b lies within /a. "/" needs its own
    // test: within("/a/b", "/") looks at index 1, finds 'a' instead of '/', and answers false.
    bool above = real == "/" || within(container, real.c_str());
    // The insert comes last, so a folder is recorded as seen only once the other tests have let it
    // through.
    if (above || into_system_tree(real) || !seen.insert({st.st_dev, st.st_ino}).second) {
      cut++;
      return false;
    }
    return true;
  }
  /* one line for the whole walk */
  void report(short id) const {
    if (!cut) return;
    char where[ZEK_PATH_CHARS] = "";
    path_folderpath(id, where, sizeof where);
    post("%s: %ld folder%s not searched: a link leads back into the search path, above it, or into /proc, /sys "
         "or /dev",
         where, cut, cut == 1 ? "" : "s");
  }
};

/* Calls fn(subfolder id, containing id) for every subfolder not beginning
   with '.', packages counted as files, that the guard lets in; descends
   when fn answers true.  Names that are not UTF-8 cannot be shown or
   written back as path names: they are skipped with a warning. */
template <class Fn> void walk(short id, bool use_skip, WalkGuard &guard, Fn fn) {
  // The real path of the folder being read, which enter needs to tell whether a link leads upward.
  std::string here;
  struct stat st;
  if (!WalkGuard::real_of(id, &here, &st)) return;
  t_folderstate *s = path_openfolder(id);
  if (!s) return;
  char name[ZEK_FILENAME_CHARS];
  t_fourcc type;
  while (path_foldernextfile(s, &type, name, 0)) {
    // These flags belong to the entry path_foldernextfile has just read; plain files and packages
    // are passed over.
    if (!(s->f_ref.fr_flags & FILEREF_FOLDER) || (s->f_ref.fr_flags & FILEREF_PACKAGE)) continue;
    if (name[0] == '.') continue;
    if (!charset_isvalidutf8(name, (long)std::strlen(name), nullptr)) {
      post("warning: skipping folder with a name that is not UTF-8");
      continue;
    }
    if (use_skip && g_skipname && !std::strcmp(g_skipname, name)) continue;
    short sub;
    if (path_getpath(id, name, &sub)) continue;
    // Asked before fn, so fn never sees a refused folder. In a rescan such a folder keeps its mark
    // and is unlinked if it was listed below the changed one.
    if (!guard.enter(here, sub)) continue;
    // Depth first, with the same guard at every level, so fn meets a folder before its subfolders.
    // The folder being read stays open meanwhile, one for each level of depth.
    if (fn(sub, id)) walk(sub, use_skip, guard, fn);
  }
  path_closefolder(s);
}

/* A folder that is the root, also through a link. */
bool is_root(short id) {
  // path_isroot answers -1 for a volume root and also for an id it cannot resolve, so a recursive
  // build is refused in both cases.
  if (path_isroot(id) == -1) return true;
  std::string real;
  struct stat st;
  return WalkGuard::real_of(id, &real, &st) && real == "/";
}

void build(t_pathlink **list, short id, short recursive) {
  if (!id) return;
  if (recursive && is_root(id)) {
    error("cannot build search path from root directory");
    return;
  }
  // Appended before the walk, so the folder comes ahead of its subfolders and is listed even if
  // the walk cannot start.
  append(list, id, id, 0, recursive);
  if (!recursive) return;
  WalkGuard guard;
  if (!guard.start(id)) return;
  /* a subfolder already in the list is not entered again: the support
     tree walked without "images" is not walked again from the
     application folder */
  walk(id, true, guard, [&](short sub, short in) {
    if (find(*list, sub)) return false;
    append(list, sub, id, in, 1);
    return true;
  });
  guard.report(id);
}

void free_list(t_pathlink **list) {
  while (t_pathlink *l = *list) {
    *list = l->next;
    // The cache entries go before the link does, since the id is read from the link.
    if (list == &g_search && path_getcache()) pathcache_fast_removefolder(path_getcache(), l->id);
    free_link(l);
  }
}

// Unlinks every link for which pred answers true. at points at the pointer that leads to the
// current link, so removing the head works like removing any other; after a removal it stays put,
// because *at is already the next link.
void unlink_where(t_pathlink **list, bool (*pred)(const t_pathlink *, short), short id) {
  for (t_pathlink **at = list; *at;) {
    t_pathlink *l = *at;
    if (pred(l, id)) {
      *at = l->next;
      if (list == &g_search && path_getcache()) pathcache_fast_removefolder(path_getcache(), l->id);
      free_link(l);
    } else {
      at = &l->next;
    }
  }
}

/* removes the id's link and, by parent, everything below it */
void remove_subtree(t_pathlink **list, short id) {
  // The children's ids are copied first: the recursion frees links, and a loop still standing on
  // one would read freed memory.
  std::vector<short> below;
  for (t_pathlink *l = *list; l; l = l->next)
    if (l->parent == id && l->id != id) below.push_back(l->id);
  for (short b : below) remove_subtree(list, b);
  unlink_where(list, [](const t_pathlink *l, short i) { return l->id == i; }, id);
}

// Marks every link below id, following parent. The test on mark keeps a link from being entered
// twice, so the caller must clear all marks first.
void mark_subtree(short id) {
  for (t_pathlink *l = g_search; l; l = l->next)
    if (l->parent == id && l->id != id && !l->mark) {
      l->mark = 1;
      mark_subtree(l->id);
    }
}

/* A watched search folder changed: follow its subtree on disk. */
void watch_filechanged(t_object *, const char *, short id) {
  // A notice for a folder that has since left the list is ignored.
  t_pathlink *link = find(g_search, id);
  if (!link) return;
  char where[ZEK_PATH_CHARS];
  struct stat st;
  if (path_folderpath(id, where, sizeof where) || stat(where, &st) || !S_ISDIR(st.st_mode)) {
    remove_subtree(&g_search, id);
    return;
  }
  if (link->recursive) {
    // Say A holds B and C, then C is deleted and D is made. A, B and C are marked; the walk
    // unmarks B and appends D; A is unmarked by hand, as the walk does not report its starting
    // folder; only C is still marked and gets unlinked.
    for (t_pathlink *l = g_search; l; l = l->next) l->mark = 0;
    link->mark = 1;
    mark_subtree(id);
    short root = link->root;
    WalkGuard guard;
    if (guard.start(id))
      walk(id, false, guard, [&](short sub, short in) {
        // Answering true for a known folder too makes the walk go on below it, where build would
        // stop; a change deeper down is found this way.
        if (t_pathlink *had = find(g_search, sub)) had->mark = 0;
        else append(&g_search, sub, root, in, 1);
        return true;
      });
    link->mark = 0;
    unlink_where(&g_search, [](const t_pathlink *l, short) { return l->mark != 0; }, 0);
  }
  // Reads the folder's own files anew, also when it is not recursive. New subfolders were already
  // cached by append.
  if (t_pathcache_fast *c = path_getcache()) {
    pathcache_fast_removefolder(c, id);
    pathcache_fast_addfolder(c, id);
  }
}

// The lists that can be filled by name; null for other types, which callers must check.
t_pathlink **named_list(long type) {
  switch (type) {
    case 0: return &g_startup;
    case 1: return &g_search;
    case 3: return &g_help;
    default: return nullptr;
  }
}

// Empty when the name cannot be had, so such a folder matches no non-empty name.
std::string last_component(short id) {
  char name[ZEK_FILENAME_CHARS];
  if (path_getname(id, name, nullptr)) return "";
  return name;
}
}  // namespace

void pathlist_rescan(short id) { watch_filechanged(nullptr, "", id); }
void pathlist_removesubtree(short id) { remove_subtree(&g_search, id); }

void pathlist_roots(std::vector<std::pair<short, short>> *roots) {
  for (t_pathlink *l = g_search; l; l = l->next)
    if (l->root == l->id) roots->push_back({l->id, l->recursive});
}

extern "C" t_pathlink **path_listhead(long which) {
  switch (which) {
    case 0: return &g_startup;
    case 1: return &g_search;
    case 2: return &g_default;
    case 3: return &g_help;
    case 4: return &g_support;
    case 5: return &g_action;
    default: return nullptr;
  }
}

// Steps through a list by id: *id of 0 asks for the first folder, which works because 0 is never
// put in a list. An id no longer in the list ends the iteration with -1.
extern "C" short path_getnext(t_pathlink *list, short *id) {
  if (!id) return -1;
  if (*id == 0) {
    if (!list) return -1;
    *id = list->id;
    return 0;
  }
  t_pathlink *l = find(list, *id);
  if (!l || !l->next) return -1;
  *id = l->next->id;
  return 0;
}

extern "C" long path_listcount(t_pathlink *list) {
  long n = 0;
  for (; list; list = list->next) n++;
  return n;
}

extern "C" short path_getdefault(void) { return g_default ? g_default->id : 0; }

extern "C" void path_setdefault(short id, short recursive) {
  if (id >= 0) return; /* 0 and collective ids leave the list as it is */
  // The old list goes first, so that the new folder becomes the head, which is what
  // path_getdefault answers.
  free_list(&g_default);
  build(&g_default, id, recursive);
}

extern "C" void path_restoredefault(short id) { path_setdefault(id, 0); }

extern "C" short path_getsupportpath(void) { return g_supportid; }

extern "C" void path_addpath(short id, short recursive, long slot) {
  build(&g_search, id, recursive);
  // Slot 0 adds the folder without recording it; a negative slot lets path_setprefstring choose a
  // free one.
  if (slot) {
    char name[ZEK_PATH_CHARS];
    if (path_topotentialname(id, "", name, 0) == 0)
      path_setprefstring(1, slot, gensym(name), recursive ? 1 : 0, none());
  }
}

extern "C" void path_addnamed(long type, const char *name, short recursive) {
  t_pathlink **list = named_list(type);
  char file[ZEK_FILENAME_CHARS];
  short id;
  if (!list || !name || path_frompathname(name, &id, file)) return;
  build(list, id, recursive);
}

extern "C" short path_makefromsymbol(long type, t_symbol *name, short recursive) {
  std::string native;
  if (!name || !pathname_tonative(name->s_name, &native)) return -1;
  // Must start zeroed: pathobject_genpath returns a nonzero p_id as it stands, without looking at
  // the reference.
  t_pathobject p{};
  if (fsref_frompath(native.c_str(), &p.p_ref) || !fsref_isfolder(&p.p_ref)) return -1;
  short id = pathobject_genpath(&p);
  if (!id) return -1;
  // Type 2 goes to the start-up list. For a type without a list the folder still gets its id, and
  // the answer is 0.
  if (t_pathlink **list = named_list(type == 2 ? 0 : type)) build(list, id, recursive);
  return 0;
}

// Adds one folder without walking it; 1 when it was new to the list, 0 when the id is 0 or already
// listed. Unless the list is empty, it takes the first folder's id as root, so path_removepath on
// that id removes it too.
extern "C" short path_addsearchpath(short id, short parent) {
  if (!id || find(g_search, id)) return 0;
  append(&g_search, id, g_search ? g_search->id : id, parent, 0);
  return 1;
}

extern "C" void path_removepath(short id) {
  // Announced before unlinking, while the link can still be read.
  for (t_pathlink *l = g_search; l; l = l->next)
    if (l->root == id && l->id == l->root) pathsync_notify(gensym("removepath"), l->id, 0);
  unlink_where(&g_search, [](const t_pathlink *l, short i) { return l->root == i; }, id);
}

extern "C" short nameinpath(const char *name, short *id) {
  if (!name || !id) return -1;
  for (t_pathlink *l = g_search; l; l = l->next)
    if (last_component(l->id) == name) {
      *id = l->id;
      return 0;
    }
  return -1;
}

// Looks only at the folder in itself and the links directly below it, not deeper.
extern "C" short path_nameinpath(const char *name, short in, short *id) {
  if (!name || !id) return -1;
  for (t_pathlink *l = g_search; l; l = l->next)
    if ((l->id == in || l->parent == in) && last_component(l->id) == name) {
      *id = l->id;
      return 0;
    }
  return -1;
}

// Tries the narrowest places first: the application folder, "support" in the contents folder, the
// support folder, then the whole search list.
extern "C" short path_sysnameinpath(const char *name, short *id) {
  if (!name || !id) return -1;
  short app = path_getapppath();
  if (app && path_nameinpath(name, app, id) == 0) return 0;
  short contents = path_contentspath(), support;
  // Asks the disk, not the list, so a folder found here need not be a search folder.
  if (contents && path_getpath(contents, "support", &support) == 0 && path_getpath(support, name, id) == 0)
    return 0;
  if (g_supportid && path_nameinpath(name, g_supportid, id) == 0) return 0;
  return nameinpath(name, id);
}

// Answers 0 for the first file that passes every test and 1 when there is none. name, *id and
// *type change only on success.
extern "C" short path_searchfilelist(t_pathlink *list, char *name, short *id, t_fourcc *type,
                                     const t_fourcc *types, short count, short follow, t_fourcc creator) {
  if (!name || !id) return 1;
  for (t_pathlink *l = list; l; l = l->next) {
    t_fileinfo info;
    if (path_extendedfileinfo(name, l->id, &info, types, count, 1)) continue;
    short where = l->id;
    char target[ZEK_FILENAME_CHARS];
    // Resolving works on a copy: if this folder's file is rejected, the next folder must still be
    // searched for the name asked for.
    std::snprintf(target, sizeof target, "%s", name);
    if (info.flags & PATH_FILEINFO_ALIAS) {
      if (!follow || path_resolvefile(target, l->id, &where)) continue;
      // Read again after resolving, so the creator and type tests below judge the target and not
      // the alias.
      if (path_extendedfileinfo(target, where, &info, types, count, 1)) continue;
    }
    if (creator && info.creator != creator) continue;
    if (count > 0 && !typelist_included(info.type, types, count)) continue;
    std::strcpy(name, target);
    *id = where;
    if (type) *type = info.type;
    return 0;
  }
  return 1;
}

/* Slots are numbered from 1; type 1 slots, 3 the help name, 0 start-up. */
extern "C" void path_setprefstring(long type, long slot, t_symbol *name, long flags, t_symbol *label) {
  t_symbol *stored = none();
  if (name && name != none()) {
    char buf[ZEK_PATH_CHARS];
    if (path_nameconform(name->s_name, buf, 0, 0) == 0) stored = gensym(buf);
  }
  if (type == 3) {
    g_helpname = stored;
    return;
  }
  if (type != 1) return;
  Slot empty{none(), none(), 0};
  // The first use makes at least 16 slots; asking for slot 20 at once makes 20.
  if (g_slots.empty()) g_slots.assign((size_t)(slot > 16 ? slot : 16), empty);
  size_t at;
  if (slot > 0) {
    if ((size_t)slot > g_slots.size()) g_slots.resize((size_t)slot, empty);
    at = (size_t)slot - 1;
  } else {
    // Without a slot number the first unnamed slot is taken. With all 16 in use the table grows to
    // 26 and the name goes to index 25, slot 26; later calls then fill slots 17 to 25.
    at = g_slots.size();
    for (size_t i = 0; i < g_slots.size(); i++)
      if (g_slots[i].name == none()) {
        at = i;
        break;
      }
    if (at == g_slots.size()) {
      g_slots.resize(g_slots.size() + 10, empty);
      at = g_slots.size() - 1; /* the last of the new slots */
    }
  }
  g_slots[at] = {stored, label ? label : none(), flags};
}

extern "C" short path_getprefstring(long type, long slot, t_symbol **out) {
  if (!out) return 1;
  t_symbol *s = none();
  if (type == 1 && !g_slots.empty()) {
    // Slot numbers are clamped, not refused: with 16 slots, 0 reads slot 1 and 40 reads slot 16.
    if (slot <= 0) slot = 1;
    if ((size_t)slot > g_slots.size()) slot = (long)g_slots.size();
    s = g_slots[(size_t)slot - 1].name;
  } else if (type == 3 && g_helpname) {
    s = g_helpname;
  } else if (type == 0) {
    s = gensym("zek-startup");
  }
  if (s != none()) {
    char buf[ZEK_PATH_CHARS];
    if (path_nameconform(s->s_name, buf, 0, 0)) error("path_getprefstring: path_nameconform");
    else s = gensym(buf);
  }
  *out = s;
  return s == none() ? 1 : 0;
}

extern "C" long path_getprefsize(long type) {
  if (type != 1) return 1;
  // The highest slot with a name or a label, gaps included: slots 1 and 5 in use give 5. It is at
  // least 1, even with no slots.
  long last = 1;
  for (size_t i = 0; i < g_slots.size(); i++)
    if (g_slots[i].name != none() || g_slots[i].label != none()) last = (long)i + 1;
  return last;
}

/* "setsearchpath" [slot] [path name [label]] */
extern "C" void path_setsearchpath_message(long ac, t_atom *av, long recursive) {
  long slot = 0;
  if (ac && (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT)) {
    slot = atom_getlong(av);
    av++, ac--;
    // A number alone empties that slot; the search list itself does not change.
    if (!ac) {
      path_setprefstring(1, slot, none(), 0, none());
      return;
    }
  }
  if (!ac || atom_gettype(av) != ATOM_SYMBOL) return;
  t_symbol *name = atom_getsym(av);
  t_symbol *label = ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : none();
  // Stored whether or not the folder can be found, so a name whose folder is absent keeps its
  // slot.
  path_setprefstring(1, slot, name, recursive, label);
  path_addnamed(1, name->s_name, (short)recursive);
}

/* "sethelppath" path name */
extern "C" void path_sethelppath_message(t_symbol *name) {
  if (!name) return;
  path_addnamed(3, name->s_name, 1);
  path_setprefstring(3, 0, name, 1, none());
}

extern "C" void path_printlist(t_pathlink *list) {
  char name[ZEK_PATH_CHARS];
  for (; list; list = list->next)
    if (path_topotentialname(list->id, "", name, 0) == 0) post(" %s", name);
}

extern "C" void path_saveprefpaths(void) {}

void pathlist_startup(short app) {
  build(&g_default, app, 0);
  short support;
  // Without a "Quorlan" folder beside the application, the application folder itself is the
  // support folder.
  g_supportid = app && path_getpath(app, "Quorlan", &support) == 0 ? support : app;
  g_skipname = "images";
  build(&g_search, g_supportid, 1);
  g_skipname = nullptr;
  // A volume root is passed over here without the error build would post. app is tested first
  // because path_isroot would take 0 for the default folder.
  if (app && path_isroot(app) != -1) build(&g_search, app, 1);
}

extern "C" void path_init(void) {
  // Made once and kept over later calls. It has to come before pathlist_startup, whose search
  // folders take their watchers from g_watch.
  if (!g_watch_class) {
    g_watch_class = class_new("path_watch", (method) nullptr, (method) nullptr, (long)sizeof(t_object), (method) nullptr, 0);
    class_addmethod(g_watch_class, (method)watch_filechanged, "filechanged", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), g_watch_class);
    g_watch = (t_object *)object_alloc(g_watch_class);
    pathsync_initclass();
  }
  gensym("addpath");
  gensym("removepath");
  none();
  g_supportid = 0;
  path_setexistingfile("", 0);
  path_table_init();
  pathlist_startup(path_getapppath());
  // The symbols hold the address of each head pointer, not of the first link, so they stay right
  // when a list is emptied or rebuilt.
  gensym("__pathlist_search__")->s_thing = (t_object *)(void *)&g_search;
  gensym("__pathlist_default__")->s_thing = (t_object *)(void *)&g_default;
  gensym("__pathlist_help__")->s_thing = (t_object *)(void *)&g_help;
  gensym("__pathlist_startup__")->s_thing = (t_object *)(void *)&g_startup;
  gensym("__pref_resfile__");
}

/* Empties every list (tests, and the program's end). */
extern "C" void path_freelists(void) {
  // free_list knows the search list by its address and clears its cache entries too. The watch
  // object and its class stay, so path_init can run again.
  t_pathlink **lists[] = {&g_search, &g_default, &g_help, &g_startup, &g_support, &g_action};
  for (t_pathlink **l : lists) free_list(l);
  g_slots.clear();
  g_helpname = nullptr;
}
