/* Class registration: flat name tables per namespace ("box", "nobox"),
   aliases, lookup with plug-in loading for box names the creator does
   not answer, and where each class came from. */
#include "kernel/objects/obex_private.h"
#include "kernel/objects/upcalls.h"
#include "kernel/text/ascii_lower.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "kernel/objects/class_pending.h"

using namespace zek;

namespace {
t_hashtab *s_classnamespaces;
t_symbol *ps_box, *ps_nobox, *ps_namespace, *ps_filevolume, *ps_methods, *ps_sendbox, *ps_p,
    *ps_patcher;

constexpr uint32_t TYPE_PLUGIN = ZEK_FOURCC('i', 'L', 'a', 'X');
constexpr uint32_t TYPE_PLUGIN_FAT = ZEK_FOURCC('i', 'L', 'a', 'F');

t_hashtab *class_names(t_symbol *ns, bool make) {
  if (!s_classnamespaces) return nullptr;
  return hashtab_subtable(s_classnamespaces, ns, 0, make);
}

t_class *lookup(t_symbol *ns, t_symbol *name) {
  t_hashtab *names = class_names(ns ? ns : ps_nobox, false);
  t_object *c = nullptr;
  if (names) hashtab_lookup(names, name, &c);
  /* classes named at start-up are built on their first look-up */
  if (!c && zek::class_pending_build(ns, name) && (names = class_names(ns ? ns : ps_nobox, false)))
    hashtab_lookup(names, name, &c);
  return (t_class *)c;
}

/* Names folded as strcasecmp folds them, per namespace: most case-free
   look-ups are of names no class has (a document's unknown boxes), and
   those are answered without a walk over every class.  Classes are never
   unregistered, so the sets only grow. */
struct FoldedNames {
  std::unordered_set<std::string> names;
  size_t longest = 0; /* folding keeps lengths: a longer name matches none */
};
/* classes named at start-up may be built on any thread's first look-up */
std::mutex s_folded_lock;
std::unordered_map<t_symbol *, FoldedNames> &folded_sets() {
  static auto *sets = new std::unordered_map<t_symbol *, FoldedNames>;
  return *sets;
}
void add_folded(t_symbol *ns, t_symbol *name) {
  std::string key = zek::ascii_lower(name->s_name);
  std::lock_guard<std::mutex> hold(s_folded_lock);
  FoldedNames &f = folded_sets()[ns];
  if (key.size() > f.longest) f.longest = key.size();
  f.names.insert(std::move(key));
}
bool has_folded(t_symbol *ns, t_symbol *name) {
  std::lock_guard<std::mutex> hold(s_folded_lock);
  auto it = folded_sets().find(ns);
  if (it == folded_sets().end() || strnlen(name->s_name, it->second.longest + 1) > it->second.longest)
    return false;
  return it->second.names.count(zek::ascii_lower(name->s_name)) != 0;
}

t_class *lookup_casefree(t_symbol *ns, t_symbol *name) {
  zek::class_pending_build_all(ns ? ns : ps_nobox);
  t_hashtab *names = class_names(ns ? ns : ps_nobox, false);
  if (!names) return nullptr;
  if (!has_folded(ns ? ns : ps_nobox, name)) return nullptr;
  void *found = nullptr;
  hashtab_findfirst(names, &found, [](void *c, void *n) -> long {
    return class_symcompare_casefree((t_class *)c, (t_symbol *)n);
  }, name);
  return (t_class *)found;
}

t_symbol *stripped(t_symbol *name) {
  char buf[2048];
  /* cut as a formatted copy would cut it, without the formatter's cost on
     a document's very long words */
  size_t n = strnlen(name->s_name, sizeof buf - 1);
  memcpy(buf, name->s_name, n);
  buf[n] = 0;
  uint32_t types[2] = {TYPE_PLUGIN, TYPE_PLUGIN_FAT};
  zek::up::fileformat_stripsuffix(buf, types, 2);
  return gensym(buf);
}

/* Names from document text become file look-ups: no path in them. */
bool safe_classname(const char *s) {
  return *s && !strchr(s, '/') && !strchr(s, '\\') && !strstr(s, "..");
}

long class_load(t_symbol *name) {
  if (!safe_classname(name->s_name)) return -1;
  char file[ZEK_PATH_CHARS];
  /* a name too long for any file names none */
  if (zek::up::nametab_filename_sized(file, sizeof file, name) < 0 || !safe_classname(file)) return -1;
  static const uint32_t types[] = {TYPE_PLUGIN, TYPE_PLUGIN_FAT, ZEK_FOURCC('J', 'S', 'O', 'N'),
                                   ZEK_FOURCC('z', 'e', 'k', 'b'), ZEK_FOURCC('T', 'E', 'X', 'T')};
  short path = 0;
  uint32_t type = 0;
  if (zek::up::locatefile_extended(file, &path, &type, types, 5)) return -1;
  t_symbol *objectname = name;
  zek::up::nametab_objectname(file, &objectname);
  if (type != TYPE_PLUGIN && type != TYPE_PLUGIN_FAT) return -1;
  return (zek::up::external_load(file, path, objectname) ? -1 : 0);
}

t_class *findbyname(t_symbol *ns, t_symbol *name, bool casefree) {
  if (!name) return nullptr;
  t_class *c = casefree ? class_getifloaded_casefree(ns, name) : class_getifloaded(ns, name);
  if (c) return c;
  if (!ns || ns == ps_box) {
    if (name == ps_p || name == ps_patcher) return nullptr;
    if (zek::valid(&g_zek_qnewobj) && zgetfn(&g_zek_qnewobj, name)) return nullptr;
  }
  if (class_load(name) != 0) return nullptr;
  return casefree ? class_getifloaded_casefree(ns, name) : class_getifloaded(ns, name);
}
}  // namespace

void zek::classreg_init() {
  ps_box = gensym("box");
  ps_nobox = gensym("nobox");
  ps_namespace = gensym("namespace");
  ps_filevolume = gensym("filevolume");
  ps_methods = gensym("methods");
  ps_sendbox = gensym("sendbox");
  ps_p = gensym("p");
  ps_patcher = gensym("patcher");
  s_classnamespaces = hashtab_new(0);
  if (!s_classnamespaces) error("couldn't make class namespace");
  else hashtab_flags(s_classnamespaces, OBJ_FLAG_SILENT);
}

/* A class's own tables are made read-only when they are made; a table
   read-only already made every slot list of its own read-only. */
static void make_readonly(t_hashtab *t) {
  if (!t->readonly) hashtab_readonly(t, 1);
}

extern "C" t_zek_err class_register(t_symbol *ns, t_class *c) {
  if (!c) return -2;
  if (!obex_started() || !s_classnamespaces) return -1;
  if (!ns) ns = ps_nobox;
  if (c->c_attributes) {
    class_buildprototype(c);
    make_readonly(c->c_attributes);
  }
  if (c->c_extra) {
    make_readonly(c->c_extra);
    t_object *methods = nullptr;
    hashtab_lookup(c->c_extra, ps_methods, &methods);
    if (methods) {
      make_readonly((t_hashtab *)methods);
      c->c_methods = (t_hashtab *)methods;
    }
  }
  if (!(c->c_flags & CLASS_FLAG_BOX) && ns != ps_box) return class_doregister(ns, c);
  c->c_flags |= CLASS_FLAG_BOX;
  class_addmethod(c, (method)object_sendbox, "sendbox", ATOM_VARIABLE, 0);
  box_class_register(c);
  return 0;
}

extern "C" t_zek_err class_doregister(t_symbol *ns, t_class *c) {
  if (!c) return -2;
  if (!ns) ns = ps_nobox;
  if (debug_on()) {
    post("registering class %s in %s", c->c_sym->s_name, ns->s_name);
    if (c->c_attributes) hashtab_print(c->c_attributes);
  }
  t_hashtab *names = class_names(ns, true);
  if (!names) return -1;
  t_object *had = nullptr;
  if (hashtab_lookup(names, c->c_sym, &had) == 0) return -3;
  hashtab_storeflags(names, c->c_sym, (t_object *)c, OBJ_FLAG_DATA);
  add_folded(ns, c->c_sym);
  if (!(c->c_flags & CLASS_FLAG_ALIAS)) {
    t_symbol *old = (t_symbol *)class_extra_lookup(c, ps_namespace);
    if (old) {
      post("warning duplicate class registration for %s (was %s, registering %s)", c->c_sym->s_name,
           old->s_name, ns->s_name);
      bool ro = c->c_extra->readonly;
      hashtab_delete(c->c_extra, ps_namespace);
      if (ro) hashtab_readonly(c->c_extra, 1);
    }
    class_extra_storeflags(c, ps_namespace, (t_object *)ns, OBJ_FLAG_DATA);
    if (short path = install_loadingpath()) class_setpath(c, path);
  }
  return 0;
}

extern "C" t_zek_err class_alias(t_class *c, t_symbol *aliasname) {
  if (!c || !aliasname) return -2;
  t_class *a = (t_class *)sysmem_newptr(sizeof(t_class));
  if (!a) return -1;
  *a = *c;
  a->c_sym = aliasname;
  a->c_flags |= CLASS_FLAG_ALIAS;
  t_zek_err err = class_doregister((c->c_flags & CLASS_FLAG_BOX) ? ps_box : ps_nobox, a);
  /* refused (the name is taken): nothing holds the copy */
  if (err) sysmem_freeptr(a);
  return err;
}

extern "C" t_class *class_getifloaded(t_symbol *ns, t_symbol *name) {
  if (!name) return nullptr;
  if (t_class *c = lookup(ns, name)) return c;
  t_symbol *bare = stripped(name);
  return bare != name ? lookup(ns, bare) : nullptr;
}

extern "C" t_class *class_getifloaded_casefree(t_symbol *ns, t_symbol *name) {
  if (!name) return nullptr;
  if (t_class *c = class_getifloaded(ns, name)) return c;
  if (t_class *c = lookup_casefree(ns, name)) return c;
  t_symbol *bare = stripped(name);
  return bare != name ? lookup_casefree(ns, bare) : nullptr;
}

extern "C" t_class *class_findbyname(t_symbol *ns, t_symbol *name) { return findbyname(ns, name, false); }
extern "C" t_class *class_findbyname_casefree(t_symbol *ns, t_symbol *name) {
  return findbyname(ns, name, true);
}

extern "C" t_zek_err class_namespace_getclassnames(t_symbol *ns, long *kc, t_symbol ***kv) {
  zek::class_pending_build_all(ns ? ns : ps_nobox);
  t_hashtab *names = class_names(ns ? ns : ps_nobox, false);
  if (!names) {
    if (kc) *kc = 0;
    if (kv) *kv = nullptr;
    return -1;
  }
  return hashtab_getkeys(names, kc, kv);
}

extern "C" t_symbol *class_namespace(t_class *c) {
  t_symbol *ns = c ? (t_symbol *)class_extra_lookup(c, ps_namespace) : nullptr;
  return ns ? ns : ps_nothing;
}

extern "C" t_symbol *object_namespace(t_object *x) { return x ? class_namespace(class_of(x)) : ps_nothing; }

extern "C" t_zek_err class_setpath(t_class *c, short path) {
  if (!c) return -1;
  bool ro = c->c_extra && c->c_extra->readonly;
  class_extra_storeflags(c, ps_filevolume, (t_object *)(t_ptr_int)path, OBJ_FLAG_DATA);
  if (ro) hashtab_readonly(c->c_extra, 1);
  return 0;
}

extern "C" short class_getpath(t_class *c) {
  return c ? (short)(t_ptr_int)class_extra_lookup(c, ps_filevolume) : 0;
}
extern "C" long class_isexternal(t_class *c) { return class_getpath(c) != 0; }
extern "C" long classname_isexternal(t_symbol *name) { return class_isexternal(class_getifloaded(ps_box, name)); }
extern "C" short classname_getpath(t_symbol *name) { return class_getpath(class_getifloaded(ps_box, name)); }
