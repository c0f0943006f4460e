/* Prototypes and templates: the "object-prototypes" folder holds one
   subfolder per class name; its files are read as dictionaries
   (".zekproto" JSON) or as message lists (older files).  For each name a
   ".zekproto" file wins over other suffixes.  The folder leaves the search
   path so its files are never found as ordinary ones.  Main thread. */
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "patcher/patcher_upcalls.h"
#include "files/paths/pathname_private.h"
#include "zek/zek.h"
#include "zek/zek_json.h"
#include "zek/zek_jmenu.h"
#include "patcher/jpatcher_private.h"

extern "C" {
/* the shell's menus: reached once they are built */
}

namespace {

// Start-up finds the prototype folder, registers two classes and hands the folder to
// prototype_load, which runs gather on each subfolder to turn its files into records. The records
// sit in one shared state, grouped by class name, and the prototype queries answer from that table
// without rescanning the disk; a file's contents are read when a dictionary or binbuf is asked
// for. Start-up must come first, because records are allocated from a class it registers and files
// are matched against a type list it fills. The templates menu shares the state but finds its own
// folder on first use.
t_symbol *S(const char *s) { return gensym(s); }

struct t_protorec {
  t_object ob;
  t_symbol *filename;
  t_symbol *name;
  short path;
};

struct ClassRecord {
  std::vector<t_protorec *> list;
  short path = 0;
};

struct State {
  short folder = 0;
  t_fourcc types[16] = {};
  short ntypes = 0;
  bool table_made = false;
  // find_record with a null class takes the first match in this order, so the order decides which
  // class answers for a shared name.
  std::vector<std::pair<t_symbol *, ClassRecord>> table;  // in the order found
  bool started = false;
  short templates = 0;
  bool templates_started = false;
  t_hashtab *menutable = nullptr;
};

State &state() {
  static State s;
  return s;
}

t_class *s_protorec, *s_protoxxx;

// A record holds only symbols and a path number, so there is nothing of its own to release.
void protorec_free(t_protorec *) {}
void protoxxx_anything(t_object *, t_symbol *, long, t_atom *) {}

bool is_proto_file(t_symbol *filename) { return strstr(filename->s_name, ".zekproto") != nullptr; }

ClassRecord *find_class(t_symbol *cls) {
  for (auto &e : state().table)
    if (e.first == cls) return &e.second;
  return nullptr;
}

void free_list(ClassRecord &r) {
  for (t_protorec *p : r.list) object_free(p);
  r.list.clear();
}

// Fills one class's list from its folder. A class already in the table has its records freed
// first, so a second run replaces them instead of adding to them.
void gather(t_symbol *cls, short path) {
  State &st = state();
  ClassRecord *rec = find_class(cls);
  if (rec) free_list(*rec);
  else {
    st.table.push_back({cls, ClassRecord{}});
    rec = &st.table.back().second;
    rec->path = path;
  }
  t_folderstate *fs = path_openfolder(path);
  if (!fs) return;
  char name[2048];
  t_fourcc type = 0;
  while (path_foldernextfile(fs, &type, name, 0)) {
    bool proto = false;
    for (short i = 0; i < st.ntypes; i++) proto = proto || st.types[i] == type;
    if (!proto) continue;
    char base[2048];
    strncpy(base, name, sizeof base - 1);
    // strncpy leaves no terminator when the name fills the buffer.
    base[sizeof base - 1] = 0;
    fileformat_stripsuffix(base, st.types, st.ntypes);
    t_symbol *fname = gensym(name), *pname = gensym(base);
    t_protorec *same = nullptr;
    for (t_protorec *p : rec->list)
      if (p->name == pname) same = p;
    // Files that differ only in suffix share one record. If "dark.zekproto" turns up after another
    // "dark" file, the record switches to it; in the reverse order it stays. Between two other
    // suffixes the first one found is kept.
    if (!same) {
      t_protorec *p = (t_protorec *)object_alloc(s_protorec);
      if (!p) continue;
      p->filename = fname;
      p->name = pname;
      p->path = path;
      rec->list.push_back(p);
    } else if (is_proto_file(fname) && !is_proto_file(same->filename)) {
      same->filename = fname;
    }
  }
  path_closefolder(fs);
}

// A null cls searches the whole table; otherwise the search ends with that class's entry. owner,
// when given, is written only on a match.
t_protorec *find_record(t_symbol *cls, t_symbol *name, ClassRecord **owner) {
  for (auto &e : state().table) {
    if (cls && e.first != cls) continue;
    for (t_protorec *p : e.second.list)
      if (p->name == name) {
        if (owner) *owner = &e.second;
        return p;
      }
    if (cls) return nullptr;
  }
  return nullptr;
}

}  // namespace

void prototype_load(short folder);

extern "C" void prototype_init5(void) {
  State &st = state();
  if (st.started) return;
  short folder = 0;
  if (path_sysnameinpath("object-prototypes", &folder)) folder = 0;
  st.folder = folder;
  t_class *c = class_new("protorec", nullptr, (method)protorec_free, (long)sizeof(t_protorec), nullptr, 0);
  class_register(S("nobox"), c);
  s_protorec = c;
  c = class_new("protoxxx", nullptr, nullptr, (long)sizeof(t_object), nullptr, 0);
  class_addmethod(c, (method)protoxxx_anything, "anything", ATOM_VARIABLE, 0);
  class_register(S("nobox"), c);
  s_protoxxx = c;
  // Messages sent to the symbol #XXX reach this object, whose "anything" method ignores them.
  S("#XXX")->s_thing = (t_object *)object_alloc(c);
  st.started = true;
  /* prototype files are JSON: the registry must know their suffix */
  if (fileformat_suffixtotype(S(".zekproto")) == 0)
    fileformat_add(S(".zekproto"), S("JSON"), 0, S("Zek 5 prototype"), S("prototype"));
  // Must precede prototype_load: with an empty type list gather would match no file.
  if (!st.ntypes) typelist_make(st.types, TYPELIST_PATCHERS, &st.ntypes);
  prototype_load(folder);
}

/* the table from a prototype folder (0: none), replacing what was read */
void prototype_load(short folder) {
  State &st = state();
  // The table holds plain pointers, so clearing it alone would leak the records.
  for (auto &e : st.table) free_list(e.second);
  st.table.clear();
  st.folder = folder;
  st.table_made = folder != 0;
  if (!folder) return;
  t_folderstate *fs = path_openfolder(folder);
  if (fs) {
    char name[2048];
    t_fourcc type = 0;
    // Names are collected first, so this folder is closed before gather opens a subfolder.
    std::vector<std::string> classes;
    while (path_foldernextfile(fs, &type, name, 1))
      if (type == ZEK_FOURCC('f', 'o', 'l', 'd')) classes.push_back(name);
    path_closefolder(fs);
    for (const std::string &cls : classes) {
      short sub = 0;
      if (path_getpath(folder, cls.c_str(), &sub) == 0 && sub) gather(gensym(cls.c_str()), sub);
    }
  }
  pathlist_removesubtree(folder);
}

// Fails for an unknown class and for one with an empty list, where prototype_count answers 0. path
// may be null; count and av may not.
extern "C" t_zek_err prototype_getlist(t_symbol *cls, short *path, long *count, t_atom **av) {
  ClassRecord *r = cls ? find_class(cls) : nullptr;
  if (!r || r->list.empty() || !count || !av) return -1;
  char alloc;
  if (atom_alloc_array((long)r->list.size(), count, av, &alloc)) return -1;
  for (size_t i = 0; i < r->list.size(); i++) atom_setsym(*av + i, r->list[i]->name);
  *count = (long)r->list.size();
  if (path) *path = r->path;
  return 0;
}

extern "C" long prototype_count(t_symbol *cls) {
  ClassRecord *r = cls ? find_class(cls) : nullptr;
  return r ? (long)r->list.size() : 0;
}

extern "C" long prototype_contains(t_symbol *cls, t_symbol *name) {
  return cls && name && find_record(cls, name, nullptr) != nullptr;
}

// cls may be null, which searches all classes. A record whose file is not a ".zekproto" is refused
// here; prototype_getbinbuf reads those.
extern "C" t_zek_err prototype_getdictionary(t_symbol *cls, t_symbol *name, t_dictionary **out) {
  if (!out) return -1;
  *out = nullptr;
  if (!name) return -1;
  ClassRecord *owner = nullptr;
  t_protorec *p = find_record(cls, name, &owner);
  if (!p || !is_proto_file(p->filename)) return -1;
  return dictionary_read(p->filename->s_name, p->path, out);
}

// Unlike prototype_getdictionary this needs a class. On success the caller owns the new binbuf; if
// reading fails it is freed here, the read's error is returned and *out stays null.
extern "C" t_zek_err prototype_getbinbuf(t_symbol *cls, t_symbol *name, t_binbuf **out) {
  if (!out) return -1;
  *out = nullptr;
  ClassRecord *r = cls ? find_class(cls) : nullptr;
  if (!r || !name) return -1;
  t_protorec *p = find_record(cls, name, nullptr);
  if (!p) return -1;
  t_binbuf *b = binbuf_new();
  if (!b) return -1;
  short err = binbuf_read(b, p->filename->s_name, r->path, 0);
  if (err) {
    object_free(b);
    return err;
  }
  *out = b;
  return 0;
}

extern "C" void templates_enumerate(t_object *menu, t_object *command) {
  State &st = state();
  bool first = !st.templates_started;
  // Looked up on the first call only; a folder not found is remembered as 0, and later calls then
  // add nothing.
  if (first && path_sysnameinpath("templates", &st.templates)) st.templates = 0;
  if (st.templates) {
    // Each call fills a fresh table, so the one from the previous call is released first.
    if (st.menutable) object_free(st.menutable);
    st.menutable = hashtab_new(0);
    zek::patcher_up::jmenu_enumerate_path((t_jmenu *)menu, (t_jcommand *)command, st.templates, 3, nullptr, 1,
                                          st.menutable);
    // Once is enough, since the folder does not change after the first call.
    if (first) zek::patcher_up::jcommand_watchpath((t_jcommand *)command, st.templates, 0);
  }
  st.templates_started = true;
}
