/* Quick map, symbol objects and global symbols.  A global-symbol record
   lives while it has references or a bound object; records are keyed
   "<name>_<class>", so each class has its own name space. */
#include <cstdio>
#include <string>

#include "kernel/cords/cords.h"
#include "zek/zek.h"

struct _quickmap {
  t_object ob;
  t_hashtab *k1;
  t_hashtab *k2;
};

namespace {
enum { TABLE_SLOTS = 59, ENTRY_REFERENCE = 1, TABLE_NOFREE = 2 };

struct GlobalSymbol {
  t_object ob;
  t_symbol *name;
  t_symbol *classname;
  int32_t refcount;
  t_ptr_int reserved;
  t_object *thing;
};

t_class *s_quickmap_class, *s_symobject_class, *s_globalsymbol_class;
t_hashtab *s_globalsymbol_table;
t_symbol *s_binding, *s_unbinding;

t_symbol *nobox() { return gensym("nobox"); }

void quickmap_free(t_quickmap *x) {
  object_free(x->k1);
  object_free(x->k2);
}

t_symbol *table_key(t_symbol *name, t_symbol *classname) {
  std::string k = std::string(name->s_name) + "_" + classname->s_name;
  return gensym(k.c_str());
}

void globalsymbol_free(GlobalSymbol *x) {
  if (s_globalsymbol_table && x->name && x->classname)
    hashtab_chuckkey(s_globalsymbol_table, table_key(x->name, x->classname));
}

t_symbol *globalsymbol_getname(GlobalSymbol *x) { return x->name; }

GlobalSymbol *find_record(t_symbol *key) {
  t_object *v = nullptr;
  if (!s_globalsymbol_table || hashtab_lookup(s_globalsymbol_table, key, &v) != 0) return nullptr;
  return (GlobalSymbol *)v;
}

GlobalSymbol *make_record(t_symbol *key, t_symbol *name, t_symbol *classname) {
  if (!s_globalsymbol_class) globalsymbol_initclass();
  if (!s_globalsymbol_class) return nullptr;
  GlobalSymbol *r = (GlobalSymbol *)object_alloc(s_globalsymbol_class);
  if (!r) return nullptr;
  r->name = name;
  r->classname = classname;
  r->refcount = 0;
  r->reserved = 0;
  r->thing = nullptr;
  object_register(nobox(), symbol_unique(), r);
  hashtab_storeflags(s_globalsymbol_table, key, (t_object *)r, ENTRY_REFERENCE);
  return r;
}

void format_atom(std::string &out, const t_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case ATOM_LONG: snprintf(buf, sizeof buf, "%ld", (long)a.a_w.w_long); out += buf; break;
    case ATOM_FLOAT: snprintf(buf, sizeof buf, "%g", (double)a.a_w.w_float); out += buf; break;
    case ATOM_SYMBOL: out += a.a_w.w_sym ? a.a_w.w_sym->s_name : ""; break;
    case ATOM_OBJECT: snprintf(buf, sizeof buf, "<object %p>", (void *)a.a_w.w_obj); out += buf; break;
    default: return;
  }
  out += ' ';
}
}  // namespace

/* Quick map. */

extern "C" void quickmap_initclass(void) {
  if (s_quickmap_class) return;
  t_class *c = class_new("quickmap", (method)quickmap_new, (method)quickmap_free,
                         sizeof(t_quickmap), nullptr, 0);
  if (!c) return;
  class_addmethod(c, (method)quickmap_add, "add", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)quickmap_drop, "drop", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)quickmap_lookup_key1, "lookup_key1", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)quickmap_lookup_key2, "lookup_key2", ATOM_UNTYPED, 0);
  class_register(nobox(), c);
  s_quickmap_class = c;
}

extern "C" t_quickmap *quickmap_new(void) {
  quickmap_initclass();
  if (!s_quickmap_class) return nullptr;
  t_quickmap *x = (t_quickmap *)object_alloc(s_quickmap_class);
  if (!x) return nullptr;
  x->k1 = hashtab_new(TABLE_SLOTS);
  x->k2 = hashtab_new(TABLE_SLOTS);
  if (x->k1) hashtab_flags(x->k1, TABLE_NOFREE);
  if (x->k2) hashtab_flags(x->k2, TABLE_NOFREE);
  return x;
}

extern "C" void quickmap_add(t_quickmap *x, void *p1, void *p2) {
  if (!x) return;
  hashtab_store(x->k1, (t_symbol *)p1, (t_object *)p2);
  hashtab_store(x->k2, (t_symbol *)p2, (t_object *)p1);
}

extern "C" void quickmap_drop(t_quickmap *x, void *p1, void *p2) {
  if (!x) return;
  hashtab_chuckkey(x->k1, (t_symbol *)p1);
  hashtab_chuckkey(x->k2, (t_symbol *)p2);
}

static long quickmap_lookup(t_hashtab *t, void *key, void **out) {
  t_object *v = nullptr;
  long err = (t && hashtab_lookup(t, (t_symbol *)key, &v) == 0) ? 0 : -1;
  if (out) *out = err ? nullptr : (void *)v;
  return err;
}

extern "C" long quickmap_lookup_key1(t_quickmap *x, void *p1, void **p2) {
  return quickmap_lookup(x ? x->k1 : nullptr, p1, p2);
}

extern "C" long quickmap_lookup_key2(t_quickmap *x, void *p2, void **p1) {
  return quickmap_lookup(x ? x->k2 : nullptr, p2, p1);
}

extern "C" void quickmap_readonly(t_quickmap *x, long state) {
  if (!x) return;
  hashtab_readonly(x->k1, state);
  hashtab_readonly(x->k2, state);
}

/* Symbol objects. */

extern "C" void symobject_initclass(void) {
  if (s_symobject_class) return;
  t_class *c = class_new("symobject", (method)symobject_new, nullptr, sizeof(t_symobject), nullptr,
                         ATOM_SYMBOL_DEFAULT, 0);
  if (!c) return;
  class_register(nobox(), c);
  s_symobject_class = c;
}

extern "C" t_symobject *symobject_new(t_symbol *sym) {
  symobject_initclass();
  if (!s_symobject_class) return nullptr;
  t_symobject *x = (t_symobject *)object_alloc(s_symobject_class);
  if (!x) return nullptr;
  x->sym = sym ? sym : ps_nothing;
  x->thing = nullptr;
  x->flags = 0;
  return x;
}

extern "C" long symobject_linklist_match(void *a, void *b) {
  return a && ((t_symobject *)a)->sym == (t_symbol *)b;
}

/* Global symbols. */

extern "C" void globalsymbol_initclass(void) {
  if (s_globalsymbol_class) return;
  t_class *c = class_new("globalsymbol", nullptr, (method)globalsymbol_free, sizeof(GlobalSymbol),
                         nullptr, 0);
  if (!c) return;
  class_addmethod(c, (method)globalsymbol_getname, "getname", ATOM_UNTYPED, 0);
  class_register(nobox(), c);
  s_globalsymbol_table = hashtab_new(TABLE_SLOTS);
  s_binding = gensym("globalsymbol_binding");
  s_unbinding = gensym("globalsymbol_unbinding");
  s_globalsymbol_class = c;
}

extern "C" void *globalsymbol_reference(t_object *client, const char *name, const char *classname) {
  if (!name || !*name || !classname) return nullptr;
  t_symbol *n = gensym(name), *c = gensym(classname), *key = table_key(n, c);
  GlobalSymbol *r = find_record(key);
  if (r && r->classname != c) return nullptr; /* another class owns this key */
  if (!r) r = make_record(key, n, c);
  if (!r) return nullptr;
  r->refcount++;
  if (client) object_attach_byptr(client, r);
  return r->thing;
}

extern "C" void globalsymbol_dereference(t_object *client, const char *name, const char *classname) {
  if (!name || !*name || !classname) return;
  t_symbol *n = gensym(name), *c = gensym(classname);
  GlobalSymbol *r = find_record(table_key(n, c));
  if (!r || r->classname != c) return;
  if (client) object_detach_byptr(client, r);
  r->refcount--;
  if (r->refcount <= 0 && !r->thing) object_free(r);
}

extern "C" t_zek_err globalsymbol_bind(t_object *x, const char *name) {
  if (!x || !name || !*name) return -1;
  t_symbol *n = gensym(name), *c = object_classname(x), *key = table_key(n, c);
  GlobalSymbol *r = find_record(key);
  if (!r) {
    r = make_record(key, n, c);
    if (!r) return -1;
    r->thing = x;
    return 0;
  }
  if (r->classname != c) {
    object_error(x, "%s: already bound to a %s", name, r->classname->s_name);
    return -1;
  }
  r->thing = x;
  object_notify(r, s_binding, x);
  return 0;
}

extern "C" void globalsymbol_unbind(t_object *x, const char *name) {
  if (!x || !name || !*name) return;
  t_symbol *n = gensym(name), *c = object_classname(x);
  GlobalSymbol *r = find_record(table_key(n, c));
  if (!r || r->classname != c) return;
  object_notify(r, s_unbinding, x);
  r->thing = nullptr;
  if (r->refcount <= 0) object_free(r);
}

extern "C" void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data) {
  if (!x || !name || !*name || !msg) return;
  t_symbol *c = object_classname(x);
  GlobalSymbol *r = find_record(table_key(gensym(name), c));
  if (r && r->classname == c) object_notify(r, msg, data);
}

/* Host utilities. */

extern "C" void atom_copy(long argc1, t_atom *argv1, t_atom *argv2) {
  short n = (short)argc1;
  if (n > 0 && argv1 && argv2) sysmem_copyptr(argv1, argv2, (long)n * (long)sizeof(t_atom));
}

extern "C" t_object *atom_getobjclass(t_atom *av, t_symbol *classname) {
  if (!av || av->a_type != ATOM_OBJECT) return nullptr;
  t_object *o = av->a_w.w_obj;
  return (object_valid(o) && object_classname(o) == classname) ? o : nullptr;
}

extern "C" t_zek_err atom_arg_getobjclass(t_object **x, long idx, long argc, t_atom *argv,
                                          t_symbol *classname) {
  if (!x || !argv || argc <= 0 || idx < 0 || idx >= argc) return -1;
  *x = atom_getobjclass(argv + idx, classname);
  return *x ? 0 : -1;
}

extern "C" method my_object_getmethod(void *obj, t_symbol *s) {
  method m = object_getmethod(obj, s);
  return m == object_getmethod(nullptr, s) ? nullptr : m;
}

extern "C" void postargs(long argc, t_atom *argv) {
  std::string text = " ";
  for (long i = 0; argv && i < argc; i++) format_atom(text, argv[i]);
  post("%s", text.c_str());
}

extern "C" void postdictionary(t_object *d) {
  if (!d) return;
  t_object *w = jsonwriter_new();
  if (!w) return;
  t_handle text = nullptr;
  if (jsonwriter_writedictionary(w, (t_dictionary *)d) == 0 && jsonwriter_getoutput(w, &text) == 0 && text)
    post("%s", *text);
  object_free(w);
}
