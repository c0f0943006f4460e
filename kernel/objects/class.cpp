/* Classes: the class record and its method array (header entry, methods,
   terminator), method lookup, the extra table, method objects, and the
   start-up of the object model. */
#include "kernel/objects/obex_private.h"
#include "kernel/attributes/attr_internal.h"

#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>
#include "kernel/objects/upcalls.h"

namespace zek {
t_messlist g_mess_nonmethod;
t_messlist g_mess_free;
t_messlist g_mess_attr_getdump;
t_messlist g_mess_attr_setvalueof;
t_class *g_method_object_class;
static t_class *g_object_reference_class;
std::atomic<bool> g_obex_started;

/* Bumped after any class's methods or attributes change through the
   kernel, and when a class is made or freed. */
std::atomic<uint64_t> g_class_method_changes{0};
void class_methods_changed() { g_class_method_changes.fetch_add(1, std::memory_order_release); }
/* Bumped when a class's attributes table changes (and with every method
   change): the answers kept about attributes.  Adding an attribute leaves
   the answers about methods standing, which a class's set-up asks for
   every attribute it adds (the name of each attribute kind). */
static std::atomic<uint64_t> g_class_attr_changes{0};
static inline uint64_t class_attr_changes() {
  return g_class_attr_changes.load(std::memory_order_acquire) + class_method_changes();
}
void obex_set_started() { g_obex_started.store(true, std::memory_order_release); }

void messlist_fill(t_messlist *m, t_symbol *s, method fn, va_list types) {
  std::memset(m, 0, sizeof *m);
  m->m_sym = s;
  m->m_fun = fn;
  for (int i = 0; i < MESSLIST_MAXARGS; i++) {
    int t = va_arg(types, int);
    if (!t) break;
    m->m_type[i] = (char)t;
  }
}
}  // namespace zek

using namespace zek;

namespace {
t_symbol *sym_methods, *sym_sticky_method, *sym_sticky_attr, *sym_typedwrapper, *sym_adornments,
    *sym_classname, *sym_object_clone, *sym_free, *sym_all;

void intern_symbols() {
  if (sym_methods) return;
  sym_methods = gensym("methods");
  sym_sticky_method = gensym("sticky_method");
  sym_sticky_attr = gensym("sticky_attr");
  sym_typedwrapper = gensym("typedwrapper");
  sym_adornments = gensym("adornments");
  sym_classname = gensym("classname");
  sym_object_clone = gensym("object_clone");
  sym_free = gensym("free");
  sym_all = gensym("all");
}

/* A class's own tables are read-only from the start, as registration
   leaves them: nobody else can reach them before the class is
   registered, and a read-only table's slot lists take no locks. */
t_hashtab *class_table_new() {
  t_hashtab *t = hashtab_new(0);
  if (t) t->readonly = 1; /* no slot list yet to tell */
  return t;
}

t_hashtab *extra_table(t_class *c, bool make) {
  if (!c->c_extra && make) c->c_extra = class_table_new();
  return c->c_extra;
}

void header_entry(t_class *c) {
  t_messlist *h = &c->c_messlist[0];
  std::memset(h, 0, sizeof *h);
  h->m_sym = (t_symbol *)c;
  uint32_t code = CLASS_CODE_OBEX;
  std::memcpy(h->m_type, &code, 4);
}

t_symbol *attr_name(t_object *attr) { return attr_name_get(attr); }
}  // namespace

extern "C" void *method_true(void *) { return (void *)1; }
extern "C" void *method_false(void *) { return nullptr; }

extern "C" t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu,
                              int type, ...) {
  intern_symbols();
  t_class *c = (t_class *)sysmem_newptrclear(sizeof(t_class));
  if (!c) return nullptr;
  c->c_sym = gensym(name);
  c->c_filename = c->c_sym;
  c->c_freefun = mfree;
  c->c_size = (short)size;
  c->c_menufun = mmenu;
  c->c_newmess = (t_messlist *)sysmem_newptrclear(sizeof(t_messlist));
  if (c->c_newmess) {
    c->c_newmess->m_sym = c->c_sym;
    c->c_newmess->m_fun = mnew;
    c->c_newmess->m_type[0] = (char)type;
    if (type) {
      va_list ap;
      va_start(ap, type);
      for (int i = 1; i < 6; i++) {
        int t = va_arg(ap, int);
        if (!t) break;
        c->c_newmess->m_type[i] = (char)t;
      }
      va_end(ap);
    }
  }
  c->c_messlist = (t_messlist *)sysmem_newptrclear(3 * sizeof(t_messlist));
  if (!c->c_messlist || !c->c_newmess) {
    post("class_new: could not allocate messlist handle");
    sysmem_freeptr(c->c_newmess);
    sysmem_freeptr(c->c_messlist);
    sysmem_freeptr(c);
    return nullptr;
  }
  header_entry(c);
  c->c_messlist[1].m_sym = sym_classname;
  c->c_messlist[1].m_fun = (method)object_classname;
  c->c_messlist[1].m_type[0] = ATOM_UNTYPED;
  c->c_messcount = 3;
  class_methods_changed();
  return c;
}

namespace {
/* A class adds its methods one after another: the thread keeps the two
   tables it found in the extra table until a sticky or extra change. */
struct AddTables {
  t_class *c;
  t_hashtab *extra;
  uint64_t generation;
  t_hashtab *methods;
  t_hashtab *sticky;
};
thread_local AddTables t_add_tables __attribute__((tls_model("initial-exec")));
}  // namespace

namespace {
/* Method lists a class has outgrown.  An instance points into the list it
   was made with and finds its class through the entry before, so a list
   stays, unchanged, until its class goes: an instance made before a late
   method was added must not read its class from a freed block.  Growth
   is rare; the lock is held only to note a list. */
std::mutex s_retired_lock;
/* One list for all classes: a class's set-up outgrows its list a few
   times, and a class is freed rarely, so noting is a push and the free a
   scan. */
struct Retired {
  const t_class *c;
  t_messlist *list;
};
std::vector<Retired> &retired_lists() {
  static auto *lists = new std::vector<Retired>;
  return *lists;
}

t_messlist *grow_messlist(t_class *c, long size) {
  t_messlist *grown = (t_messlist *)sysmem_newptr(size);
  if (!grown) return nullptr;
  long had = sysmem_ptrsize(c->c_messlist);
  long kept = had > 0 ? (had < size ? had : size) : 0;
  /* the old entries copied, only the room after them cleared */
  if (kept) std::memcpy(grown, c->c_messlist, (size_t)kept);
  std::memset((char *)grown + kept, 0, (size_t)(size - kept));
  std::lock_guard<std::mutex> hold(s_retired_lock);
  retired_lists().push_back({c, c->c_messlist});
  return grown;
}

void free_retired_lists(const t_class *c) {
  std::vector<t_messlist *> lists;
  {
    std::lock_guard<std::mutex> hold(s_retired_lock);
    auto &all = retired_lists();
    size_t kept = 0;
    for (const Retired &r : all) {
      if (r.c == c) lists.push_back(r.list);
      else all[kept++] = r;
    }
    all.resize(kept);
  }
  for (t_messlist *l : lists) sysmem_freeptr(l);
}
}  // namespace

/* Room in the method list for one more entry, made before the method
   object is stored so that the list can always take what the table has. */
static bool messlist_room(t_class *c) {
  long need = (long)(c->c_messcount + 1) * (long)sizeof(t_messlist);
  long have = sysmem_ptrsize(c->c_messlist);
  if (have >= need) return true;
  /* doubled, so a class of n methods is copied about log n times */
  long size = have * 2 > need ? have * 2 : need;
  t_messlist *grown = grow_messlist(c, size);
  if (!grown) return false;
  c->c_messlist = grown;
  return true;
}

static t_zek_err add_entry(t_class *c, const t_messlist &m) {
  t_hashtab *extra = extra_table(c, true);
  uint64_t generation = sticky_generation();
  AddTables &k = t_add_tables;
  if (k.c != c || k.extra != extra || k.generation != generation) {
    k = {c, extra, generation, extra ? hashtab_subtable(extra, sym_methods, 0, false) : nullptr,
         extra ? hashtab_subtable(extra, sym_sticky_method, 0, false) : nullptr};
  }
  t_hashtab *methods = k.methods;
  const bool listed = !(c->c_flags & CLASS_FLAG_METHODTABLE);
  if (listed && !messlist_room(c)) return -1;
  /* the store says whether the name was there: no look-up of its own */
  int found = -1;
  if (g_method_object_class && extra)
    if (t_method_object *mo = method_object_new_messlist(const_cast<t_messlist *>(&m))) {
      /* given on the method object's first read: few are ever asked */
      if (k.sticky) sticky_defer((t_object *)mo, k.sticky);
      /* the table was looked up above; a "sticky_method" attribute cannot make it */
      if (!methods) {
        /* the "methods" entry of the extra table, as class_sticky makes it */
        t_object *had = nullptr;
        if (hashtab_lookup(extra, sym_methods, &had) == 0 && had) methods = (t_hashtab *)had;
        else if ((methods = class_table_new())) hashtab_store(extra, sym_methods, (t_object *)methods);
        sticky_changed();
      }
      if (methods) found = hashtab_store_found(methods, m.m_sym, (t_object *)mo);
      if (found < 0) object_free(mo);
    }
  if (listed) {
    t_object *had = nullptr;
    bool replaced = false;
    if (found == 1 || (found < 0 && methods && hashtab_lookup(methods, m.m_sym, &had) == 0)) {
      for (t_messlist *e = c->c_messlist + 1; e->m_sym; e++)
        if (e->m_sym == m.m_sym) {
          *e = m;
          replaced = true;
          break;
        }
    }
    if (!replaced) {
      c->c_messlist[c->c_messcount - 1] = m;
      std::memset(&c->c_messlist[c->c_messcount], 0, sizeof(t_messlist));
      c->c_messcount++;
    }
  }
  class_methods_changed();
  return 0;
}

extern "C" t_zek_err class_addmethod(t_class *c, method m, const char *name, ...) {
  if (!c) return -2;
  t_messlist e;
  va_list ap;
  va_start(ap, name);
  messlist_fill(&e, gensym(name), m, ap);
  va_end(ap);
  return add_entry(c, e);
}

extern "C" t_zek_err class_addattr(t_class *c, t_object *attr) {
  if (!c || !attr) return -2;
  t_symbol *name = attr_name(attr);
  if (!name) return -2;
  if (!c->c_attributes) c->c_attributes = class_table_new();
  if (!c->c_attributes) return -1;
  if (c->c_extra)
    if (t_hashtab *sticky = hashtab_subtable(c->c_extra, sym_sticky_attr, 0, false))
      object_attrhash_apply(attr, sticky);
  hashtab_store(c->c_attributes, name, attr);
  g_class_attr_changes.fetch_add(1, std::memory_order_release);
  return 0;
}

extern "C" t_zek_err class_addtypedwrapper(t_class *c, method m, const char *name, ...) {
  if (!c) return -2;
  t_hashtab *extra = extra_table(c, true);
  t_hashtab *table = extra ? hashtab_subtable(extra, sym_typedwrapper, 0, true) : nullptr;
  if (!table) return -2;
  t_messlist *e = (t_messlist *)sysmem_newptrclear(sizeof(t_messlist));
  if (!e) return -1;
  va_list ap;
  va_start(ap, name);
  messlist_fill(e, gensym(name), m, ap);
  va_end(ap);
  hashtab_storeflags(table, e->m_sym, (t_object *)e, OBJ_FLAG_MEMORY);
  return 0;
}

extern "C" t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s) {
  if (!c || !c->c_extra) return nullptr;
  t_hashtab *table = (t_hashtab *)class_extra_lookup(c, sym_typedwrapper);
  t_object *v = nullptr;
  if (table) hashtab_lookup(table, s, &v);
  return (t_messlist *)v;
}

extern "C" t_zek_err class_obexoffset_set(t_class *c, long offset) {
  if (!c) return -2;
  c->c_obexoffset = (int32_t)offset;
  return 0;
}
extern "C" long class_obexoffset_get(t_class *c) { return c ? c->c_obexoffset : 0; }

extern "C" t_zek_err class_free(t_class *c) {
  if (!c) return -2;
  class_methods_changed();
  sticky_changed();
  sysmem_freeptr(c->c_messlist);
  c->c_messlist = nullptr;
  free_retired_lists(c);
  if (c->c_attributes) object_free(c->c_attributes);
  c->c_attributes = nullptr;
  c->c_methods = nullptr; /* owned by the extra table */
  if (c->c_extra) object_free(c->c_extra);
  c->c_extra = nullptr;
  if (!(c->c_flags & CLASS_FLAG_ALIAS)) sysmem_freeptr(c->c_newmess);
  sysmem_freeptr(c);
  return 0;
}

namespace {
/* Look-ups in a class's own tables (its methods, its attributes) are asked
   many times of a few classes: each thread keeps its last answers with the
   table they came from and the kernel's count of class changes, which
   every change through the kernel bumps. */
struct TableAnswer {
  t_class *c;
  t_symbol *key;
  t_hashtab *table;
  uint64_t changes;
  void *answer;
};
constexpr size_t TABLE_ANSWERS = 256;
thread_local TableAnswer t_table_answers[2][TABLE_ANSWERS] __attribute__((tls_model("initial-exec")));

inline TableAnswer &table_answer(int which, t_class *c, t_symbol *key) {
  return t_table_answers[which][(((uintptr_t)c >> 4) ^ ((uintptr_t)key >> 3)) & (TABLE_ANSWERS - 1)];
}

/* Out of line, so that a kept answer costs no saved registers. */
__attribute__((noinline)) void *class_table_ask(TableAnswer &k, t_class *c, t_hashtab *table, t_symbol *key,
                                                uint64_t changes) {
  t_object *value = nullptr;
  if (hashtab_lookup(table, key, &value)) value = nullptr;
  k = {c, key, table, changes, value};
  return value;
}

enum { METHODS_TABLE = 0, ATTRIBUTES_TABLE = 1 };

/* The value stored under key in the class's table, or null. */
inline void *class_table_lookup(int which, t_class *c, t_hashtab *table, t_symbol *key) {
  uint64_t changes = which == ATTRIBUTES_TABLE ? class_attr_changes() : class_method_changes();
  TableAnswer &k = table_answer(which, c, key);
  if (k.c == c && k.key == key && k.table == table && k.changes == changes) return k.answer;
  return class_table_ask(k, c, table, key, changes);
}
}  // namespace

namespace {
/* Out of line, as class_table_ask: a small class's method list scanned,
   the answer kept with the list it came from. */
__attribute__((noinline)) t_messlist *class_scan_ask(TableAnswer &k, t_class *c, t_symbol *s, uint64_t changes) {
  t_messlist *found = nullptr;
  if (c->c_messlist)
    for (t_messlist *e = c->c_messlist + 1; e->m_sym; e++)
      if (e->m_sym == s) {
        found = e;
        break;
      }
  k = {c, s, (t_hashtab *)c->c_messlist, changes, found};
  return found;
}
}  // namespace

t_messlist *zek::class_fastmess_kept(t_class *c, t_symbol *s) {
  if (!c) return nullptr;
  if (c->c_methods && c->c_messcount > 20) return class_fastmess(c, s);
  uint64_t changes = class_method_changes();
  TableAnswer &k = table_answer(METHODS_TABLE, c, s);
  if (k.c == c && k.key == s && k.table == (t_hashtab *)c->c_messlist && k.changes == changes)
    return (t_messlist *)k.answer;
  return class_scan_ask(k, c, s, changes);
}

extern "C" t_messlist *class_fastmess(t_class *c, t_symbol *s) {
  if (!c) return nullptr;
  if (c->c_methods && c->c_messcount > 20) {
    t_object *mo = (t_object *)class_table_lookup(METHODS_TABLE, c, c->c_methods, s);
    return mo ? &((t_method_object *)mo)->mo_messlist : nullptr;
  }
  if (!c->c_messlist) return nullptr;
  for (t_messlist *e = c->c_messlist + 1; e->m_sym; e++)
    if (e->m_sym == s) return e;
  return nullptr;
}

extern "C" method class_method(t_class *c, t_symbol *s) {
  if (!c || !c->c_messlist) return (method)method_false;
  intern_symbols();
  if (s == sym_free) return (method)object_free;
  t_messlist *e = class_fastmess(c, s);
  return e ? e->m_fun : (method)method_false;
}

extern "C" t_messlist *class_mess(t_class *c, t_symbol *s) {
  if (!c || !c->c_messlist) return &g_mess_nonmethod;
  intern_symbols();
  if (s == sym_free) return &g_mess_free;
  return class_fastmess(c, s);
}

extern "C" t_method_object *class_getmethod_object(t_class *c, t_symbol *s) {
  if (!c || !c->c_methods) return nullptr;
  t_object *mo = nullptr;
  hashtab_lookup(c->c_methods, s, &mo);
  return (t_method_object *)mo;
}

extern "C" t_object *class_attr_get(t_class *c, t_symbol *attrname) {
  if (!c || !c->c_attributes) return nullptr;
  return (t_object *)class_table_lookup(ATTRIBUTES_TABLE, c, c->c_attributes, attrname);
}

extern "C" long class_clonable(t_class *c) {
  intern_symbols();
  method m = class_method(c, sym_object_clone);
  return m && m != (method)method_false;
}
extern "C" long object_clonable(t_object *x) { return class_clonable(class_of(x)); }

extern "C" void *class_extra_lookup(t_class *c, t_symbol *key) {
  if (!c || !c->c_extra) return nullptr;
  t_object *v = nullptr;
  hashtab_lookup(c->c_extra, key, &v);
  return v;
}

extern "C" t_zek_err class_extra_store(t_class *c, t_symbol *key, t_object *value) {
  return class_extra_storeflags(c, key, value, 0);
}

extern "C" t_zek_err class_extra_storeflags(t_class *c, t_symbol *key, t_object *value, long flags) {
  if (!c || !key || !value) return -2;
  t_hashtab *extra = extra_table(c, true);
  if (!extra) return -1;
  hashtab_storeflags(extra, key, value, flags);
  class_methods_changed();
  sticky_changed();
  return 0;
}

extern "C" t_zek_err class_sticky(t_class *c, t_symbol *key, t_symbol *name, t_object *value) {
  if (!c || !key || !name || !value) return -2;
  t_hashtab *extra = extra_table(c, true);
  t_hashtab *table = extra ? hashtab_subtable(extra, key, 0, true) : nullptr;
  if (!table) return -1;
  hashtab_store(table, name, value);
  class_methods_changed();
  sticky_changed();
  return 0;
}

extern "C" t_zek_err class_sticky_clear(t_class *c, t_symbol *key, t_symbol *name) {
  if (!c || !key || !c->c_extra) return -1;
  intern_symbols();
  t_zek_err err;
  if (!name || name == sym_all) err = hashtab_delete(c->c_extra, key);
  else {
    t_hashtab *table = hashtab_subtable(c->c_extra, key, 0, false);
    err = table ? hashtab_delete(table, name) : -1;
  }
  class_methods_changed();
  sticky_changed();
  return err;
}

extern "C" t_zek_err class_addadornment(t_class *c, t_object *adornment) {
  if (!c || !adornment) return -2;
  intern_symbols();
  return class_sticky(c, sym_adornments, object_classname(adornment), adornment);
}

extern "C" void *class_adornment_get(t_class *c, t_symbol *classname) {
  intern_symbols();
  t_hashtab *table = (t_hashtab *)class_extra_lookup(c, sym_adornments);
  t_object *v = nullptr;
  if (table) hashtab_lookup(table, classname, &v);
  return v;
}

extern "C" void object_attrhash_apply(t_object *x, t_hashtab *attrs) {
  if (!x || !attrs || !hashtab_has_entries(attrs)) return;
  hashtab_funall(attrs, [](void *e, void *target) -> long {
    t_object *attr = ((t_hashtab_entry *)e)->value;
    if (t_object *copy = (t_object *)object_clone(attr)) object_addattr(target, copy);
    return 0;
  }, x);
}

extern "C" void class_buildprototype(t_class *c) {
  if (!c || !c->c_attributes) return;
  t_dictionary *proto = dictionary_prototypefromclass(c);
  if (!proto) return;
  struct Ctx { t_class *c; t_dictionary *proto; } ctx = {c, proto};
  hashtab_funall(c->c_attributes, [](void *p, void *cp) -> long {
    Ctx *k = (Ctx *)cp;
    t_hashtab_entry *e = (t_hashtab_entry *)p;
    t_object *attr = e->value;
    t_object *named = nullptr;
    static t_symbol *const ps_attributes = gensym("attributes"), *const ps_defaultname = gensym("defaultname"),
                           *const ps_default = gensym("default");
    t_hashtab *own = object_obex_get(attr);
    t_object *attrs = nullptr;
    if (own) object_obex_lookup(attr, ps_attributes, &attrs);
    if (attrs) hashtab_lookup((t_hashtab *)attrs, ps_defaultname, &named);
    t_object *def = nullptr;
    if (attrs) hashtab_lookup((t_hashtab *)attrs, ps_default, &def);
    /* a named default's factory value is its "defaultname" text */
    if (def || named) dictionary_appendattribute(k->proto, e->key, def ? ps_default : ps_defaultname, attr);
    if (named) zek::up::defaults_register(k->c, attr);
    return 0;
  }, &ctx);
}

extern "C" t_object *class_cloneprototype(t_class *c) {
  t_object *proto = c ? (t_object *)dictionary_prototypefromclass(c) : nullptr;
  t_object *copy = proto ? (t_object *)object_clone(proto) : ((t_object *)dictionary_new());
  if (copy) dictionary_readonly((t_dictionary *)copy, 1);
  return copy;
}

extern "C" t_symbol *class_nameget(t_class *c) { return c ? c->c_sym : ps_nothing; }
extern "C" method class_menufun_get(t_class *c) { return c ? c->c_menufun : nullptr; }
extern "C" long class_is_box(t_class *c) { return c && (c->c_flags & CLASS_FLAG_BOX) ? 1 : 0; }
extern "C" long class_is_ui(t_class *c) { return c && (c->c_flags & CLASS_FLAG_UIOBJECT) ? 1 : 0; }
extern "C" void class_set_ui(t_class *c) {
  if (c) c->c_flags |= CLASS_FLAG_UIOBJECT;
}
extern "C" long class_symcompare(t_class *c, t_symbol *name) { return c && c->c_sym == name; }
extern "C" long class_symcompare_casefree(t_class *c, t_symbol *name) {
  if (!c || !name) return 0;
  return strcasecmp(c->c_sym->s_name, name->s_name) == 0;
}

/* Method objects. */
extern "C" t_method_object *method_object_new_messlist(t_messlist *m) {
  if (!g_method_object_class) return nullptr;
  t_method_object *x = (t_method_object *)object_alloc(g_method_object_class);
  if (x && m) x->mo_messlist = *m;
  return x;
}

extern "C" t_method_object *method_object_new(method m, const char *name, ...) {
  t_messlist e;
  va_list ap;
  va_start(ap, name);
  messlist_fill(&e, gensym(name), m, ap);
  va_end(ap);
  return method_object_new_messlist(&e);
}

extern "C" void method_object_free(t_method_object *) {}
extern "C" t_symbol *method_object_getname(t_method_object *x) { return x ? x->mo_messlist.m_sym : nullptr; }
extern "C" void method_object_setname(t_method_object *x, t_symbol *s) {
  if (x) x->mo_messlist.m_sym = s;
}
extern "C" method method_object_getmethod(t_method_object *x) { return x ? x->mo_messlist.m_fun : nullptr; }
extern "C" void method_object_setmethod(t_method_object *x, method m) {
  if (x) x->mo_messlist.m_fun = m;
}
extern "C" t_messlist *method_object_getmesslist(t_method_object *x) { return x ? &x->mo_messlist : nullptr; }
extern "C" void method_object_setmesslist(t_method_object *x, t_messlist *m) {
  if (x && m) x->mo_messlist = *m;
}

static void reserve_methods(t_class *c, long entries) {
  if (c && sysmem_ptrsize(c->c_messlist) < entries * (long)sizeof(t_messlist))
    if (t_messlist *m = grow_messlist(c, entries * (long)sizeof(t_messlist))) c->c_messlist = m;
}

static void method_object_initclass_reserve() {
  g_method_object_class = class_new("method_object", (method)method_object_new, (method)method_object_free,
                                    sizeof(t_method_object), nullptr, ATOM_UNTYPED, 0);
  reserve_methods(g_method_object_class, 16);
  reserve_methods(g_linklist_class, 48);
  reserve_methods(g_hashtab_class, 40);
  reserve_methods(g_hashtab_entry_class, 8);
}

void zek::method_object_initclass() {
  t_class *c = g_method_object_class;
  class_addmethod(c, (method)object_clone_generic, "object_clone", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)method_object_getname, "getname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)method_object_setname, "setname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)method_object_getmesslist, "getmesslist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)method_object_setmesslist, "setmesslist", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
}

/* Object references. */
static void *object_reference_decorator(t_object_reference *x) { return x->or_obj; }
static void object_reference_free(t_object_reference *) {}

extern "C" t_object_reference *object_reference_new(t_object *obj) {
  if (!g_object_reference_class) return nullptr;
  t_object_reference *x = (t_object_reference *)object_alloc(g_object_reference_class);
  if (x) x->or_obj = obj;
  return x;
}

void zek::object_reference_initclass() {
  t_class *c = class_new("object_reference", (method)object_reference_new,
                         (method)object_reference_free, sizeof(t_object_reference), nullptr,
                         ATOM_UNTYPED, 0);
  g_object_reference_class = c;
  class_addmethod(c, (method)object_reference_decorator, "decorator", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)object_clone_generic, "object_clone", ATOM_UNTYPED, 0);
  class_register(gensym("nobox"), c);
}

/* Start-up of the object model.  The container classes come first: every
   class keeps its method objects in a hash table. */
extern "C" long obex_init(void) {
  static std::atomic<bool> once;
  if (once.exchange(true)) return 0;
  {
    rand_setseed(0);
    rerand();
  }
  intern_symbols();
  g_mess_nonmethod = {gensym("nonmethod"), (method)method_false, {0}};
  g_mess_free = {sym_free, (method)object_free, {0}};
  g_mess_attr_getdump = {gensym("g_mess_attr_getdump"), (method)object_attr_getdump, {ATOM_VARIABLE}};
  g_mess_attr_setvalueof = {gensym("g_mess_attr_setvalueof"), (method)object_attr_setvalueof,
                            {ATOM_VARIABLE}};
  for (const char *s : {"runtime_architecture", "CFM", "default", "object_clone", "methods",
                        "stdargs", "all", "time"})
    gensym(s);
  obex_set_started();
  linklist_init();
  hashtab_init();
  /* the namespace table before any class registers, method_object included */
  classreg_init();
  /* these classes have instances before their methods are added: their
     method arrays must not move */
  method_object_initclass_reserve();
  method_object_initclass();
  linklist_addmethods();
  hashtab_addmethods();
  class_register(gensym("nobox"), g_linklist_class);
  class_register(gensym("nobox"), g_hashtab_class);
  class_register(gensym("nobox"), g_hashtab_entry_class);
  registry_init();
  object_reference_initclass();
  dll_initclass();
  zek::up::refpage_init();
  return 0;
}

extern "C" void obex_shutdown(void) { zek::up::refpage_free(); }
