/* Classic class definition: a stack of install records, each building one
   class through setup/addmess until c_install turns it into a class record
   and method array.  Main thread only. */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/objects/classic.h"
#include "kernel/objects/obex_private.h"
#include "kernel/cords/cords.h"
#include "zek/zek.h"
#include "kernel/objects/upcalls.h"

extern "C" {
}

namespace {
enum { GROW_BY = 10, CTOR_TYPES = 6 };
constexpr int32_t CLASSIC_FLAGS = CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES;

struct AliasName {
  t_symbol *name;
  AliasName *next;
};

/* One definition in progress (field order as the classic record). */
struct Install {
  t_messlist *entries;
  t_ptr_int reserved;
  t_class cls;              /* the class being defined */
  long capacity;
  long count;
  AliasName *aliases;       /* newest first */
  t_messlist *area;         /* the loader's constructor area */
  long result;
  short path;
  t_messlist **classvar;
  Install *prev;
  t_messlist ctor;          /* copy of the constructor and its types */
  char refused;
};

Install *s_util_zek_install;

void debug_out(const char *text) { fprintf(stderr, "%s\n", text); }

Install *install_new(t_messlist *area, t_symbol *classname, short path, t_symbol *filename) {
  Install *r = (Install *)sysmem_newptrclear(sizeof(Install));
  if (!r) return nullptr;
  r->entries = (t_messlist *)sysmem_newptrclear(GROW_BY * (long)sizeof(t_messlist));
  r->capacity = r->entries ? GROW_BY : 0;
  r->cls.c_sym = classname;
  r->cls.c_filename = filename;
  r->area = area;
  r->path = path;
  return r;
}

void alias_install(Install *r) {
  for (AliasName *a = r->aliases; a;) {
    AliasName *n = a->next;
    sysmem_freeptr(a);
    a = n;
  }
  r->aliases = nullptr;
}

void install_free(Install *r) {
  alias_install(r);
  sysmem_freeptr(r->entries);
  sysmem_freeptr(r);
}

t_messlist *install_add(Install *r) {
  if (r->count >= r->capacity) {
    t_messlist *grown =
        (t_messlist *)sysmem_newptrclear((r->capacity + GROW_BY) * (long)sizeof(t_messlist));
    if (!grown) {
      debug_out("out of memory while creating a class");
      return nullptr;
    }
    if (r->entries) memcpy(grown, r->entries, (size_t)r->count * sizeof(t_messlist));
    sysmem_freeptr(r->entries);
    r->entries = grown;
    r->capacity += GROW_BY;
  }
  t_messlist *m = &r->entries[r->count++];
  memset(m, 0, sizeof *m);
  return m;
}

void add_entry(t_symbol *name, method fn, const char *types) {
  Install *r = s_util_zek_install;
  if (!r) return;
  t_messlist *m = install_add(r);
  if (!m) return;
  m->m_sym = name;
  m->m_fun = fn;
  for (int i = 0; i < MESSLIST_MAXARGS && types[i]; i++) m->m_type[i] = types[i];
  zek::class_methods_changed(); /* answers kept about a class's list */
}

void collect_types(char *out, int max, int first, va_list ap) {
  int n = 0;
  for (int t = first; t && n < max; t = va_arg(ap, int)) out[n++] = (char)t;
  out[n] = 0;
}

t_symbol *strip_plugin_suffix(t_symbol *filename) {
  static const char SUFFIX[] = ".qzo";
  size_t len = strlen(filename->s_name), sl = sizeof SUFFIX - 1;
  if (len <= sl || strcmp(filename->s_name + len - sl, SUFFIX) != 0) return filename;
  char buf[256];
  snprintf(buf, sizeof buf, "%.*s", (int)(len - sl), filename->s_name);
  return gensym(buf);
}

void pop_and_free(Install *r) {
  s_util_zek_install = r->prev;
  install_free(r);
}

t_messlist *creator_entry(t_symbol *name) {
  if (!g_zek_qnewobj.o_messlist || !name) return nullptr;
  return getml(&g_zek_qnewobj, name);
}
}  // namespace

extern "C" void c_setup(t_messlist *area, t_symbol *classname, short path, t_symbol *filename) {
  Install *r = install_new(area, classname, path, filename);
  if (!r) {
    debug_out("out of memory while creating a class");
    g_zek_memislow = 1;
    return;
  }
  r->prev = s_util_zek_install;
  s_util_zek_install = r;
}

extern "C" short install_loadingpath(void) {
  return s_util_zek_install ? s_util_zek_install->path : 0;
}

extern "C" void c_new(t_symbol *name, method freefn, short size, char smallheader, char noinlet) {
  Install *r = s_util_zek_install;
  if (!r) return;
  t_class *c = &r->cls;
  c->c_sym = name;
  c->c_freefun = freefn;
  c->c_size = size;
  c->c_tiny = smallheader;
  c->c_noinlet = noinlet;
  c->c_flags = 0;
  c->c_menufun = nullptr;
  c->c_messcount = 0;
  c->c_attributes = nullptr;
  c->c_extra = nullptr;
  c->c_methods = nullptr;
  c->c_filename = name;
  if (name) zek::up::refpage_class_info(name);
}

extern "C" void setup(t_messlist **classvar, method newfn, method freefn, short size,
                      method menufn, int type, ...) {
  Install *r = s_util_zek_install;
  if (!r) {
    bug("extern class install: no newmess defined");
    return;
  }
  if (menufn) {
    error("%s: old user interface objects not supported",
          r->cls.c_sym ? r->cls.c_sym->s_name : "");
    r->refused = 1;
    return;
  }
  if (!r->area) {
    bug("extern class install: no newmess defined");
    return;
  }
  r->area->m_fun = newfn;
  va_list ap;
  va_start(ap, type);
  memset(r->area->m_type, 0, sizeof r->area->m_type);
  collect_types(r->area->m_type, CTOR_TYPES, type, ap);
  va_end(ap);
  if (!r->area->m_sym) r->area->m_sym = r->cls.c_sym;
  c_new(r->cls.c_sym, freefn, size, 0, 0);
  r->cls.c_flags = CLASSIC_FLAGS;
  r->classvar = classvar;
  r->ctor = *r->area;
  r->cls.c_newmess = &r->ctor;
}

extern "C" void c_addmess(method fn, t_symbol *name, int type, ...) {
  char types[MESSLIST_MAXARGS + 1];
  va_list ap;
  va_start(ap, type);
  collect_types(types, MESSLIST_MAXARGS, type, ap);
  va_end(ap);
  if (name) add_entry(name, fn, types);
}

extern "C" void addmess(method fn, const char *name, int type, ...) {
  char types[MESSLIST_MAXARGS + 1];
  va_list ap;
  va_start(ap, type);
  collect_types(types, MESSLIST_MAXARGS, type, ap);
  va_end(ap);
  if (name) add_entry(gensym(name), fn, types);
}

static const char NO_TYPES[1] = {0};
static const char LONG_TYPE[2] = {ATOM_LONG, 0};
static const char FLOAT_TYPE[2] = {ATOM_FLOAT, 0};
static const char VARIABLE_TYPE[2] = {ATOM_VARIABLE, 0};

extern "C" void addbang(method fn) { add_entry(gensym("bang"), fn, NO_TYPES); }
extern "C" void addint(method fn) { add_entry(gensym("int"), fn, LONG_TYPE); }
extern "C" void addfloat(method fn) { add_entry(gensym("float"), fn, FLOAT_TYPE); }
extern "C" void addlist(method fn) { add_entry(gensym("list"), fn, VARIABLE_TYPE); }
extern "C" void addanything(method fn) { add_entry(gensym("anything"), fn, VARIABLE_TYPE); }

static void add_numbered(method fn, short n, const char *prefix, const char *types) {
  if (n < 1 || n > 9) {
    error("inlet method out of range");
    n = 1;
  }
  /* written out: operator classes add these by the dozen at start-up */
  const char name[4] = {prefix[0], prefix[1], (char)('0' + n), 0};
  add_entry(gensym(name), fn, types);
}
extern "C" void addinx(method fn, short n) { add_numbered(fn, n, "in", LONG_TYPE); }
extern "C" void addftx(method fn, short n) { add_numbered(fn, n, "ft", FLOAT_TYPE); }

extern "C" void alias(const char *name) {
  Install *r = s_util_zek_install;
  if (!r || !name || !*name) return;
  t_symbol *s = gensym(name);
  for (AliasName *a = r->aliases; a; a = a->next)
    if (a->name == s) return; /* registering it twice could only fail */
  AliasName *a = (AliasName *)sysmem_newptr(sizeof(AliasName));
  if (!a) return;
  a->name = s;
  a->next = r->aliases;
  r->aliases = a;
}

extern "C" void class_setname(const char *classname, const char *filename) {
  Install *r = s_util_zek_install;
  if (!r) return;
  if (classname) r->cls.c_sym = gensym(classname);
  if (filename) r->cls.c_filename = gensym(filename);
}

extern "C" void class_noinlet(t_messlist *header) {
  if (header && header->m_sym) ((t_class *)header->m_sym)->c_noinlet = 1;
}

extern "C" void check_alias(t_symbol *filename, t_symbol *classname) {
  if (!filename || !classname || filename == classname) return;
  if (filename == ps_nothing || classname == ps_nothing) return;
  t_symbol *stripped = strip_plugin_suffix(filename);
  if (stripped != classname) alias(stripped->s_name);
}

extern "C" void box_class_register(t_class *c) {
  if (!c) return;
  Install *r = s_util_zek_install;
  if (r) {
    if (r->cls.c_filename) c->c_filename = strip_plugin_suffix(r->cls.c_filename);
    class_setpath(c, r->path);
  }
  class_doregister(gensym("box"), c);
}

extern "C" long c_install(t_messlist **classvar) {
  Install *r = s_util_zek_install;
  if (!r) return 0;
  if (r->refused) {
    pop_and_free(r);
    return 0;
  }
  if (!classvar) classvar = r->classvar;
  t_class *c = nullptr;
  if (classvar) {
    c = (t_class *)sysmem_newptrclear(sizeof(t_class));
    t_messlist *ctor = r->cls.c_newmess ? (t_messlist *)sysmem_newptr(sizeof(t_messlist)) : nullptr;
    if (!c || (r->cls.c_newmess && !ctor)) {
      debug_out("out of memory while creating a class");
      g_zek_memislow = 1;
      sysmem_freeptr(c);
      sysmem_freeptr(ctor);
      pop_and_free(r);
      return 0;
    }
    *c = r->cls;
    if (ctor) {
      *ctor = *r->cls.c_newmess;
      c->c_newmess = ctor;
    }
    t_symbol *sendbox = gensym("sendbox");
    if ((c->c_flags & CLASS_FLAG_BOX) || r->path) {
      if (c->c_messlist) class_addmethod(c, (method)object_sendbox, "sendbox", ATOM_VARIABLE, 0);
      else add_entry(sendbox, (method)object_sendbox, VARIABLE_TYPE);
    }
    long n = r->count + 2;
    t_messlist *ml = (t_messlist *)sysmem_newptrclear(n * (long)sizeof(t_messlist));
    if (!ml) {
      debug_out("out of memory while creating a class");
      g_zek_memislow = 1;
      sysmem_freeptr(ctor);
      sysmem_freeptr(c);
      pop_and_free(r);
      return 0;
    }
    ml[0].m_sym = (t_symbol *)c;
    if (r->count) memcpy(ml + 1, r->entries, (size_t)r->count * sizeof(t_messlist));
    *classvar = ml;
    if (c->c_messlist) {
      /* a class made by class_new stays the class */
      t_class *own = (t_class *)c->c_messlist[0].m_sym;
      ml[0] = c->c_messlist[0];
      sysmem_freeptr(ctor);
      sysmem_freeptr(c);
      c = own;
    } else {
      c->c_messlist = ml;
      c->c_messcount = (int32_t)n;
      if (!c->c_newmess) c->c_newmess = &ml[0];
    }
    class_setpath(c, r->path);
    if (r->path) {
      c->c_flags |= CLASS_FLAG_BOX;
      check_alias(c->c_filename, c->c_sym);
    } else if (t_messlist *e = creator_entry(c->c_sym)) {
      c->c_flags |= CLASS_FLAG_BOX;
      c->c_newmess = e;
    }
    class_doregister(gensym((c->c_flags & CLASS_FLAG_BOX) ? "box" : "nobox"), c);
  } else {
    t_symbol *file = r->cls.c_filename ? strip_plugin_suffix(r->cls.c_filename) : nullptr;
    c = file ? class_getifloaded(gensym("box"), file) : nullptr;
    if (!c) {
      pop_and_free(r);
      return 0;
    }
  }
  if (r->cls.c_filename) zek::up::nametab_makealiases(r->cls.c_filename);
  for (AliasName *a = r->aliases; a; a = a->next) class_alias(c, a->name);
  r->result = 0;
  pop_and_free(r);
  return 0;
}

static void *define_and_make(t_messlist **classvar, classic_definer definer, bool box) {
  if (!classvar) return nullptr;
  if (!*classvar) {
    c_setup(nullptr, nullptr, 0, nullptr);
    if (!s_util_zek_install) return nullptr;
    if (definer) definer(nullptr);
    if (box && s_util_zek_install) s_util_zek_install->cls.c_flags |= CLASS_FLAG_BOX;
    c_install(classvar);
    if (!*classvar) return nullptr;
  }
  return c_newobject(*classvar);
}

extern "C" void *obj_new(t_messlist **classvar, classic_definer definer) {
  return define_and_make(classvar, definer, false);
}
extern "C" void *box_obj_new(t_messlist **classvar, classic_definer definer) {
  return define_and_make(classvar, definer, true);
}

extern "C" int classic_definition_open(void) { return s_util_zek_install != nullptr; }
