/* File kinds: named categories of files, one "filekind" object per name,
   made by the format registry's registrations and "definekind", never
   freed.  A kind with children is refined by the folders above a file. */
#include "zek/zek.h"
#include "zek/zek_filewatch.h"
#include "kernel/objects/method_cast.h"
#include "kernel/text/ascii_lower.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// Keeps named kinds of files and finds the kind a given file belongs to. Registrations map a key
// built from suffix and type to a kind, and the first mapping of a key stands; definitions give a
// kind its parent, its folder name and its extension flag. A look-up gets the file's type from the
// format registry, builds the same key and, if the kind has children, compares the folders above
// the file with the children's folder names. The tables are shared and changed without a lock.
struct Pair {
  t_symbol *suffix;
  t_symbol *type;
};

struct t_filekind {
  t_object k_ob;
  t_symbol *k_name;
  // Changed together with the parent's k_children, in set_parent; the two must agree, and the
  // chain upwards must never form a loop.
  t_filekind *k_parent;
  char k_showextension;
  // Compared with one path component at a time, so a value that contains a slash never matches in
  // filekind_getobj.
  t_symbol *k_folder;
  std::vector<t_filekind *> *k_children;
  std::vector<Pair> *k_pairs;
};

t_class *s_class;
struct Tables {
  // Keyed by the symbol's address, which works because gensym gives equal texts the same symbol.
  std::unordered_map<t_symbol *, t_filekind *> by_name;
  std::unordered_map<t_symbol *, t_filekind *> by_key;
  std::vector<t_symbol *> keys; /* in the order they were mapped */
};
// Made at first use and never deleted, so it can be reached during static initialisation and at
// exit.
Tables &tables() {
  static auto *t = new Tables;
  return *t;
}

t_symbol *empty() { return gensym(""); }

// Uses the caller's atom when both count and pointer are set; otherwise it allocates one with
// sysmem_newptr, which the caller then has to free.
t_zek_err one_atom(long *ac, t_atom **av) {
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -4;
  }
  *ac = 1;
  return 0;
}

t_zek_err get_parent(t_filekind *x, void *, long *ac, t_atom **av) {
  if (t_zek_err err = one_atom(ac, av)) return err;
  atom_setsym(*av, x->k_parent ? x->k_parent->k_name : empty());
  return 0;
}

// Looks the folder name up at each call, so the answer follows the present state of the paths. No
// folder, or one not found, gives 0.
t_zek_err get_definedpath(t_filekind *x, void *, long *ac, t_atom **av) {
  if (t_zek_err err = one_atom(ac, av)) return err;
  short id = 0;
  if (x->k_folder && x->k_folder != empty() && path_sysnameinpath(x->k_folder->s_name, &id)) id = 0;
  atom_setlong(*av, id);
  return 0;
}

void initclass() {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("filekind", nullptr, nullptr, (long)sizeof(t_filekind), nullptr, 0);
    t_symbol *sym = gensym("symbol");
    class_addattr(c, attr_offset_new("name", sym, 0, nullptr, nullptr, offsetof(t_filekind, k_name)));
    // The field holds a pointer to a kind, not a symbol, so it needs its own getter. The parent is
    // changed through set_parent, which keeps out loops.
    class_addattr(c, attr_offset_new("parent", sym, ATTR_NOSET, as_method(get_parent), nullptr,
                                     offsetof(t_filekind, k_parent)));
    class_addattr(c, attr_offset_new("showextension", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_filekind, k_showextension)));
    class_addattr(c, attr_offset_new("definedfoldername", sym, 0, nullptr, nullptr, offsetof(t_filekind, k_folder)));
    class_addattr(c, attr_offset_new("definedpath", gensym("long"), ATTR_NOSET, as_method(get_definedpath), nullptr,
                                     offsetof(t_filekind, k_folder)));
    class_register(gensym("nobox"), c);
    s_class = c;
  });
}

t_filekind *find(t_symbol *name) {
  auto at = tables().by_name.find(name);
  return at == tables().by_name.end() ? nullptr : at->second;
}

t_filekind *find_or_make(t_symbol *name) {
  initclass();
  if (t_filekind *k = find(name)) return k;
  auto *k = (t_filekind *)object_alloc(s_class);
  if (!k) return nullptr;
  k->k_name = name;
  k->k_folder = empty();
  k->k_children = new std::vector<t_filekind *>;
  k->k_pairs = new std::vector<Pair>;
  tables().by_name[name] = k;
  return k;
}

// Type 0 becomes an empty text, so the key of an untyped file ends in "/type_".
std::string type_text(t_fourcc type) {
  char buf[8] = {0};
  if (type) fileformat_typetostring(type, buf);
  return buf;
}

// Registration and look-up must both build keys here, or they would not meet: "PAT" and ".pat"
// with type zekb both give "suff_.pat/type_zekb".
t_symbol *mapping_key(const char *suffix, t_fourcc type) {
  std::string s = zek::ascii_lower(suffix);
  if (!s.empty() && s[0] != '.') s = "." + s;
  std::string key = "suff_" + s + "/type_" + type_text(type);
  return gensym(key.c_str());
}

void set_parent(t_filekind *k, t_filekind *parent) {
  if (!parent || parent == k || k->k_parent == parent) return;
  // Climbs from the new parent: if B already stands below A, putting A below B meets A on the way
  // up and is refused. The climb ends because no loop was ever let in.
  for (t_filekind *up = parent; up; up = up->k_parent)
    if (up == k) return; /* a kind cannot stand below itself */
  if (t_filekind *old = k->k_parent) {
    auto &c = *old->k_children;
    for (auto at = c.begin(); at != c.end(); ++at)
      if (*at == k) {
        c.erase(at);
        break;
      }
  }
  k->k_parent = parent;
  parent->k_children->push_back(k);
}
}  // namespace

extern "C" long filekind_add(t_symbol *kind, t_symbol *suffix, t_fourcc type, t_symbol *) {
  if (!kind || kind == empty() || !suffix) return -1;
  t_symbol *key = mapping_key(suffix->s_name, type);
  // Tested before the kind is made, so a repeated key creates nothing. It answers 0 even when the
  // new call names another kind, and the first kind keeps the key.
  if (tables().by_key.count(key)) return 0;
  t_filekind *k = find_or_make(kind);
  if (!k) return -1;
  tables().by_key[key] = k;
  tables().keys.push_back(key);
  std::string s = zek::ascii_lower(suffix->s_name);
  if (!s.empty() && s[0] != '.') s = "." + s;
  k->k_pairs->push_back({gensym(s.c_str()), gensym(type_text(type).c_str())});
  return 0;
}

extern "C" void filekind_define(long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL || atom_getsym(av) == empty()) return;
  t_filekind *k = find_or_make(atom_getsym(av));
  if (!k) return;
  // Each step needs an attribute name and a value after it, so a name at the very end is ignored.
  // The extra i++ in the branches steps over the value used.
  for (long i = 1; i + 1 < ac; i++) {
    if (atom_gettype(av + i) != ATOM_SYMBOL) continue;
    t_symbol *attr = atom_getsym(av + i);
    t_atom *v = av + i + 1;
    if (attr == gensym("@parent") && atom_gettype(v) == ATOM_SYMBOL) {
      // The parent must have been defined or registered before; an unknown name gives null, which
      // set_parent ignores.
      set_parent(k, find(atom_getsym(v)));
      i++;
    } else if (attr == gensym("@showextension")) {
      k->k_showextension = atom_getlong(v) ? 1 : 0;
      i++;
    } else if (attr == gensym("@folder") && atom_gettype(v) == ATOM_SYMBOL) {
      k->k_folder = atom_getsym(v);
      i++;
    }
  }
}

extern "C" void filekind_dump(void) {
  post("current kind mappings:");
  for (t_symbol *key : tables().keys) post(" %s -> %s", key->s_name, tables().by_key[key]->k_name->s_name);
}

extern "C" t_object *filekind_getobj(const char *name, short id) {
  if (!name || !*name) return nullptr;
  t_fourcc type = 0;
  if (!fileformat_filetype(name, id, &type, nullptr, 0, 1)) type = 0;
  char suffix[ZEK_FILENAME_CHARS] = "";
  // Knowing the type lets a registered two-part suffix be found; if that gives nothing, the plain
  // last suffix is used for the key.
  if (type) fileformat_typesuffix(name, suffix, &type, 1);
  if (!suffix[0]) fileformat_suffix(name, suffix);
  auto at = tables().by_key.find(mapping_key(suffix, type));
  if (at == tables().by_key.end()) return nullptr;
  t_filekind *k = at->second;
  /* the application folder's files take the kind as it stands */
  if (k->k_children->empty() || id == -1) return (t_object *)k;
  char folder[ZEK_PATH_CHARS];
  if (path_topotentialname(id, "", folder, 0)) return (t_object *)k;
  std::string where = folder;
  while (where.size() > 1 && where.back() == '/') where.pop_back();
  // Looks at the four nearest folders: for "/a/b/c/d/e" these are e, d, c and b. The nearest match
  // wins, then the child attached first; only direct children are compared, with case.
  for (int level = 0; level < 4; level++) {
    size_t slash = where.rfind('/');
    if (slash == std::string::npos) break;
    std::string last = where.substr(slash + 1);
    for (t_filekind *child : *k->k_children)
      if (child->k_folder && child->k_folder != empty() && last == child->k_folder->s_name) return (t_object *)child;
    where.resize(slash);
  }
  return (t_object *)k;
}

// An answer of -1 with a non-null kind pointer still fills in a name, "folder" or "file", so
// callers can show it either way.
extern "C" long filekind_getname(const char *name, short id, t_symbol **kind) {
  if (!kind) return -1;
  if (t_object *k = filekind_getobj(name, id)) {
    *kind = ((t_filekind *)k)->k_name;
    return 0;
  }
  *kind = gensym(name && path_namesfolder(id, name, 1) ? "folder" : "file");
  return -1;
}

// Gives one type for each registered pair, so a type can repeat: "patcher" has zekb from both
// ".pat" and ".qzb". The array comes from sysmem_newptr and passes to the caller, with made set to
// 1; for a kind without pairs, types and made are left untouched.
extern "C" long filekind_getfiletypes(t_symbol *kind, long *count, t_fourcc **types, char *made) {
  t_filekind *k = kind ? find(kind) : nullptr;
  if (!k) return -1;
  long n = (long)k->k_pairs->size();
  if (count) *count = n;
  if (types && n) {
    *types = (t_fourcc *)sysmem_newptr(n * (long)sizeof(t_fourcc));
    if (!*types) return -1;
    for (long i = 0; i < n; i++) {
      t_fourcc t = 0;
      fileformat_symtofiletype((*k->k_pairs)[(size_t)i].type, &t);
      (*types)[i] = t;
    }
    if (made) *made = 1;
  }
  return 0;
}

extern "C" long filekind_getproperty(t_symbol *kind, t_symbol *attr, long *ac, t_atom **av) {
  t_filekind *k = kind ? find(kind) : nullptr;
  if (!k || !attr) return -1;
  return object_attr_getvalueof(k, attr, ac, av);
}
