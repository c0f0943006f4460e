/* Attribute lookup: an object's attribute by name (its own, then its
   class's), the accessors typed dispatch calls for "name" and "getname",
   reading and writing values on behalf of other code, the value-of
   protocol, and the quick-reference lines of an object. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/attributes/attr_internal.h"
#include "kernel/objects/obex_private.h"
#include "zek/zek.h"
#include "kernel/objects/upcalls.h"

using namespace zek;

namespace {

// An all-ones pointer, distinct from null, so a class record can tell a hook that was looked for
// and is absent (NONE) from one not looked for yet (null). It is only a marker and must not be
// called; class_hook turns it back into null.
const method NONE = (method)(t_ptr_int)-1;

/* A class hook ("attr_get" ...), looked up once and cached in the class
   record; threads reading a class for the first time at once may both
   look it up and store the same value, so the cache is read and written
   atomically. */
method class_hook(t_class *c, method *cache, const char *name) {
  if (!c) return nullptr;
  method m = __atomic_load_n(cache, __ATOMIC_RELAXED);
  if (!m) {
    m = class_method(c, gensym(name));
    // Absence can come back as null or as method_false. Both are stored as NONE, so later calls on
    // a class without the hook skip class_method.
    if (!m || m == (method)method_false) m = NONE;
    __atomic_store_n(cache, m, __ATOMIC_RELAXED);
  }
  return m == NONE ? nullptr : m;
}

t_hashtab *own_attributes(void *x) {
  t_object *table = nullptr;
  // A nonzero result means nothing is stored under that symbol, so an object without attributes of
  // its own gives null here. The table stays the object's: callers read it and do not free it.
  if (object_obex_lookup(x, attr_syms().attributes, &table) || !table) return nullptr;
  return (t_hashtab *)table;
}

/* For x already found valid. */
t_object *own_attribute_live(void *x, t_symbol *name) {
  t_object *table = nullptr, *a = nullptr;
  if (obex_lookup_live(x, attr_syms().attributes, &table) || !table) return nullptr;
  if (hashtab_lookup((t_hashtab *)table, name, &a)) return nullptr;
  return a;
}

// Takes an x whose validity the caller has not tested, unlike own_attribute_live.
t_object *own_attribute(void *x, t_symbol *name) {
  t_hashtab *t = own_attributes(x);
  t_object *a = nullptr;
  if (!t || hashtab_lookup(t, name, &a)) return nullptr;
  return a;
}

// A null class counts as having no attributes, so callers can pass on object_class's answer
// untested.
bool no_attributes(t_class *c) { return !c || (c->c_flags & CLASS_FLAG_NOATTRIBUTES); }

/* The attribute named by a selector: "getfoo" asks foo's getter. */
t_symbol *attr_name_of(t_symbol *sel, long *get) {
  const char *n = sel->s_name;
  // "getsize" gives "size" with *get 1; "size" gives itself with *get 0. The tests stop at the
  // first mismatch, so a name shorter than three letters is not read past its terminator.
  if (n[0] == 'g' && n[1] == 'e' && n[2] == 't') {
    *get = 1;
    return gensym(n + 3);
  }
  *get = 0;
  return sel;
}

method accessor_of(t_object *attr, long get) {
  // Null passes through, so callers can hand over a failed lookup and test only the accessor they
  // get back.
  if (!attr) return nullptr;
  /* every attribute is asked this on every get and set: the kernel's own
     kinds answer it from the record, so it is read there */
  if (attr_class_keeps_getmethod(class_of(attr))) return attr_accessor((t_attr *)attr, get != 0);
  // Other kinds of attribute are asked by message, with the symbol for the direction wanted.
  return (method)object_method(attr, attr_syms().getmethod, get ? attr_syms().get : attr_syms().set);
}

/* Where a value lives: the object itself, or the object inside a classic
   box when only that one has the attribute. */
struct Found {
  t_object *attr = nullptr;
  void *holder = nullptr;   /* the object the attribute belongs to */
  void *notified = nullptr; /* who hears "attr_modified" */
};

Found find_value(void *x, t_symbol *name) {
  Found f;
  // An empty Found has no attribute, so accessor_of gives null and the callers return -1 before
  // they use the holder.
  if (!x || !name) return f;
  f.attr = object_attr_get(x, name);
  f.holder = f.notified = x;
  // The box comes first: the inner object is asked only when the box lacks the attribute, so a
  // name that both have is the box's.
  if (!f.attr && isnewex((t_object *)x)) {
    void *inner = zek::up::jbox_get_object((t_object *)x);
    if (inner && inner != x) {
      f.attr = object_attr_get(inner, name);
      // Only the holder moves. The setter will run on the inner object, while "attr_modified"
      // still goes out from the box, where its listeners are attached.
      f.holder = inner;
    }
  }
  return f;
}

long attr_long(t_object *attr, const char *meta) { return attr ? object_attr_getlong(attr, gensym(meta)) : 0; }

// method_false is a non-null answer that stands for no method, so a plain null test would not be
// enough.
bool object_answers(void *x, t_symbol *s) {
  method m = object_getmethod(x, s);
  return m && m != (method)method_false;
}

}  // namespace

extern "C" method class_attr_method(t_class *c, t_symbol *sel, t_object **attr, long *get) {
  // Cleared before any test, so *attr is null whenever no attribute was found. *get is written
  // only once one has been found.
  if (attr) *attr = nullptr;
  if (!c || !sel || !c->c_attributes) return nullptr;
  long g = 0;
  t_symbol *name = attr_name_of(sel, &g);
  t_object *a = class_attr_get(c, name);
  if (!a) return nullptr;
  if (attr) *attr = a;
  if (get) *get = g;
  return accessor_of(a, g);
}

extern "C" method object_attr_method(void *x, t_symbol *sel, t_object **attr, long *get) {
  if (attr) *attr = nullptr;
  if (!x || !sel) return nullptr;
  t_class *c = object_class(x);
  // This flag shuts out the object's own attributes too, not just the class's.
  if (no_attributes(c)) return nullptr;
  // Here the class's attribute is tried first and the object's own only when that gives no
  // accessor; object_attr_get searches in the opposite order.
  method m = class_attr_method(c, sel, attr, get);
  if (m) return m;
  long g = 0;
  t_object *a = own_attribute(x, attr_name_of(sel, &g));
  if (!a) return nullptr;
  if (attr) *attr = a;
  if (get) *get = g;
  return accessor_of(a, g);
}

extern "C" t_object *object_attr_get(void *x, t_symbol *name) {
  // Validity is tested once here; the two lookups that follow rely on it and use the forms for a
  // live object.
  if (!x || !name || !valid(x)) return nullptr;
  // The object's own attribute hides the class's one of the same name. This is what makes a local
  // copy from object_attr_enforcelocal take effect.
  if (t_object *a = own_attribute_live(x, name)) return a;
  t_class *c = class_of_live(x);
  if (!c) return nullptr;
  if (t_object *a = class_attr_get(c, name)) return a;
  // Last resort: a class can supply attributes that are in neither table through its "attr_get"
  // hook.
  if (method hook = class_hook(c, &c->c_attr_get, "attr_get")) return (t_object *)hook(x, name);
  return nullptr;
}

namespace {
void *gettarget_of(void *x, t_class *c, t_symbol *name) {
  // The accessor runs on whatever the class's hook names, or on x itself without a hook. The
  // conditional keeps a null class from being used to form a field address; class_hook then
  // returns null at once.
  if (method hook = class_hook(c, c ? &c->c_attr_gettarget : nullptr, "attr_gettarget")) return hook(x, name);
  return x;
}
}  // namespace

extern "C" void *object_attr_gettarget(void *x, t_symbol *name) { return gettarget_of(x, object_class(x), name); }

extern "C" t_zek_err object_attr_getnames(void *x, long *count, t_symbol ***names) {
  if (!x || !count || !names) return -2;
  t_class *c = object_class(x);
  // Success without touching *count or *names, so callers must set both to zero and null
  // beforehand, as object_obex_quickref_extended does.
  if (no_attributes(c)) return 0;
  if (method hook = class_hook(c, &c->c_attr_getnames, "attr_getnames")) {
    hook(x, count, names);
    return 0;
  }
  std::vector<t_symbol *> all;
  auto collect = [&](t_hashtab *t, t_hashtab *skip) {
    long kc = 0;
    t_symbol **kv = nullptr;
    if (!t || hashtab_getkeys(t, &kc, &kv) || !kv) return;
    for (long i = 0; i < kc; i++) {
      t_object *dummy = nullptr;
      // A local copy of a class attribute sits in both tables; skipping names the class already
      // has lists it once. With class names a, b and own names b, c the result holds a, b and c.
      if (skip && hashtab_lookup(skip, kv[i], &dummy) == 0) continue;
      all.push_back(kv[i]);
    }
    // The key array was allocated for this call; the symbols in it are copied by now.
    sysmem_freeptr(kv);
  };
  collect(c->c_attributes, nullptr);
  collect(own_attributes(x), c->c_attributes);
  *count = (long)all.size();
  *names = nullptr;
  // No names is a success with count 0 and a null array.
  if (all.empty()) return 0;
  *names = (t_symbol **)sysmem_newptr(*count * (long)sizeof(t_symbol *));
  if (!*names) {
    *count = 0;
    // The count is back at zero, so a caller that ignores the error does not walk a null array.
    return -4;
  }
  // The new array passes to the caller, who frees it with sysmem_freeptr.
  memcpy(*names, all.data(), all.size() * sizeof(t_symbol *));
  return 0;
}

extern "C" long object_attr_usercanget(void *x, t_symbol *name) {
  t_object *a = object_attr_get(x, name);
  return a ? (long)(t_ptr_int)object_method(a, attr_syms().usercanget) : 0;
}

extern "C" long object_attr_usercanset(void *x, t_symbol *name) {
  t_object *a = object_attr_get(x, name);
  return a ? (long)(t_ptr_int)object_method(a, attr_syms().usercanset) : 0;
}

extern "C" long attr_symcompare(void *attr, t_symbol *name) {
  // Symbols are unique per text, so comparing pointers compares names. A null attribute matches
  // nothing.
  return attr && (t_symbol *)object_method(attr, attr_syms().getname) == name;
}

extern "C" t_zek_err object_attr_setvalueof(void *x, t_symbol *name, long ac, t_atom *av) {
  Found f = find_value(x, name);
  method setter = accessor_of(f.attr, 0);
  // Covers a missing attribute and one without a setter; neither sends a notification.
  if (!setter) return -1;
  void *target = gettarget_of(f.holder, class_of_live(f.holder), name); /* found live with its attribute */
  // A method pointer is untyped, so it is cast to the setter's real signature before the call. The
  // attribute goes along because one setter can serve many attributes.
  t_zek_err err = ((t_attr_setter)(void (*)(void))setter)(target, f.attr, ac, av);
  // Sent after the setter has run, so a listener that reads the attribute sees the new value. The
  // setter's error is returned but does not hold the notification back.
  object_notify(f.notified, attr_syms().attr_modified, f.attr);
  return err;
}

// Callers in these files start from a zero count and a null array, and free the array themselves
// afterwards.
extern "C" t_zek_err object_attr_getvalueof(void *x, t_symbol *name, long *ac, t_atom **av) {
  if (!ac || !av) return -2;
  Found f = find_value(x, name);
  method getter = accessor_of(f.attr, 1);
  if (!getter) return -1;
  void *target = gettarget_of(f.holder, class_of_live(f.holder), name); /* found live with its attribute */
  return ((t_attr_getter)(void (*)(void))getter)(target, f.attr, ac, av);
}

extern "C" t_zek_err object_attr_getdump(void *x, t_symbol *sel, long, t_atom *) {
  if (!x || !sel) return 0;
  method dump = object_getmethod(x, gensym("dumpout"));
  if (!dump || dump == (method)method_false) return 0;
  long g = 0;
  t_symbol *name = attr_name_of(sel, &g);
  long ac = 0;
  t_atom *av = nullptr;
  // If there is no such attribute, the count stays 0 and "dumpout" still runs, with the name
  // alone.
  object_attr_getvalueof(x, name, &ac, &av);
  dump(x, name, ac, av);
  sysmem_freeptr(av);
  return 0;
}

extern "C" t_zek_err object_attr_dumpout(void *x, t_symbol *sel, long, t_atom *) {
  // Needs "get" and at least one letter more. Unlike object_attr_getdump, a plain attribute name
  // is refused and a failed read sends nothing.
  if (!x || !sel || strncmp(sel->s_name, "get", 3) || !sel->s_name[3]) return -1;
  t_symbol *name = gensym(sel->s_name + 3);
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, name, &ac, &av)) return -1;
  object_method(x, gensym("dumpout"), name, ac, av);
  sysmem_freeptr(av);
  return 0;
}

extern "C" t_zek_err class_dumpout_wrap(t_class *c) {
  if (!c || !c->c_attributes) return -1;
  long kc = 0;
  t_symbol **kv = nullptr;
  hashtab_getkeys(c->c_attributes, &kc, &kv);
  // Runs over the attributes present now; one added to the class later gets no "get" message from
  // this call.
  for (long i = 0; i < kc; i++) {
    t_object *a = class_attr_get(c, kv[i]);
    if (!a || !object_method(a, attr_syms().usercanget)) continue;
    std::string sel = std::string("get") + kv[i]->s_name;
    // Every "getfoo" message shares one function, which tells them apart by the selector.
    // ATOM_VARIABLE is the type whose methods receive that selector.
    class_addmethod(c, (method)(void (*)(void))object_attr_dumpout, sel.c_str(), ATOM_VARIABLE, 0);
  }
  sysmem_freeptr(kv);
  return 0;
}

extern "C" t_zek_err object_getvalueof(void *x, long *ac, t_atom **av) {
  if (!ac || !av) return -2;
  return (t_zek_err)object_method(x, gensym("getvalueof"), ac, av);
}

extern "C" t_zek_err object_setvalueof(void *x, long ac, t_atom *av) {
  // An empty value is refused before the object sees it, and nobody is notified.
  if (!ac || !av) return -2;
  t_zek_err err = (t_zek_err)object_method(x, gensym("setvalueof"), ac, av);
  object_notify(x, gensym("setvalueof"), nullptr);
  return err;
}

extern "C" t_zek_err object_getvalueof_ext(void *x, long *ac, t_atom **av, long flags) {
  if (!ac || !av) return -2;
  t_symbol *ext = gensym("getvalueof_ext");
  // The flags reach only objects that have the extended method; the plain one below is called
  // without them.
  if (object_answers(x, ext)) return (t_zek_err)object_method(x, ext, ac, av, flags);
  return (t_zek_err)object_method(x, gensym("getvalueof"), ac, av);
}

extern "C" t_zek_err object_setvalueof_ext(void *x, long ac, t_atom *av, long flags) {
  if (!ac || !av) return -2;
  t_symbol *ext = gensym("setvalueof_ext");
  t_zek_err err = object_answers(x, ext) ? (t_zek_err)object_method(x, ext, ac, av, flags)
                                         : (t_zek_err)object_method(x, gensym("setvalueof"), ac, av);
  // Listeners hear "setvalueof" whichever method stored the value, so they need to watch for one
  // name only.
  object_notify(x, gensym("setvalueof"), nullptr);
  return err;
}

extern "C" t_zek_err object_getvalueof_default(void *x, long *ac, t_atom **av) {
  if (!ac || !av) return -2;
  // A caller's array is reused when both count and pointer are set; otherwise one atom is
  // allocated, which the caller must free. For a class named foo the value is the symbol "object
  // (foo)".
  if (!*ac || !*av) {
    *av = (t_atom *)sysmem_newptr((long)sizeof(t_atom));
    if (!*av) {
      *ac = 0;
      return -4;
    }
  }
  *ac = 1;
  std::string text = std::string("object (") + object_classname(x)->s_name + ")";
  atom_setsym(*av, gensym(text.c_str()));
  return 0;
}

/* ---- quick reference ---- */

extern "C" const char *obex_messlist_argstring(const char *types) {
  // The returned pointer is good until the next call on the same thread; copy the text to keep it,
  // as the quick reference does.
  static thread_local std::string text;
  text.clear();
  // No types gives an empty text, not "[]".
  if (!types || !*types) return text.c_str();
  std::vector<std::string> items;
  for (const char *t = types; *t; t++) {
    switch (*t) {
      case ATOM_LONG: items.push_back("int"); break;
      case ATOM_FLOAT: items.push_back("float"); break;
      case ATOM_SYMBOL:
      case ATOM_SYMBOL_DEFAULT: items.push_back("symbol"); break;
      case ATOM_LONG_DEFAULT: items.push_back("int [0]"); break;
      case ATOM_FLOAT_DEFAULT: items.push_back("float [0.0]"); break;
      case ATOM_VARIABLE: items.push_back("variable"); break;
      default: break;
    }
  }
  text = "[";
  // ATOM_LONG followed by ATOM_FLOAT_DEFAULT gives "[int, float [0.0]]".
  for (size_t i = 0; i < items.size(); i++) text += (i ? ", " : "") + items[i];
  text += "]";
  return text.c_str();
}

extern "C" t_symbol *attr2zektype(t_symbol *type) {
  const AttrSyms &y = attr_syms();
  if (type == y.ty_char || type == y.ty_long) return gensym("int");
  if (type == y.ty_float32 || type == y.ty_float64) return gensym("float");
  // Other types, null included, come back unchanged.
  return type;
}

namespace {

std::string value_text(t_object *attr, void *x, long textflags) {
  long size = 0;
  char *text = nullptr;
  object_method(attr, attr_syms().gettext, x, &size, &text, (long)16, (long)0, textflags);
  // A null text becomes an empty string, since std::string cannot be built from null.
  std::string s = text ? text : "";
  sysmem_freeptr(text);
  return s;
}

/* "[item]" of an enumerated attribute, from its "enumvals" at the value. */
std::string enum_item(t_object *attr, void *x) {
  t_symbol *style = object_attr_getsym(attr, gensym("style"));
  if (!style || strcmp(style->s_name, "enumindex")) return "";
  long index = object_attr_getlong(x, (t_symbol *)object_method(attr, attr_syms().getname));
  long ac = 0;
  t_atom *av = nullptr;
  std::string s;
  // An index outside the list adds nothing to the line. With the items Off and On, the value 1
  // gives " [On]".
  if (object_attr_getvalueof(attr, gensym("enumvals"), &ac, &av) == 0 && index >= 0 && index < ac) {
    long size = 0;
    char *text = nullptr;
    atom_gettext(1, av + index, &size, &text, ATOM_GETTEXT_NOQUOTE);
    if (text) s = std::string(" [") + text + "]";
    sysmem_freeptr(text);
  }
  sysmem_freeptr(av);
  return s;
}

}  // namespace

extern "C" void object_obex_quickref(void *x, long *count, t_symbol **lines) {
  object_obex_quickref_extended(x, QUICKREF_UNSETTABLE | QUICKREF_BLANKLINES, count, lines);
}

// The lines array must have room for QUICKREF_MAXLINES symbols; lines past that are dropped by
// add.
extern "C" void object_obex_quickref_extended(void *x, long flags, long *count, t_symbol **lines) {
  if (!count || !lines) return;
  *count = 0;
  if (!x) return;
  const AttrSyms &y = attr_syms();
  auto add = [&](const std::string &s) {
    if (*count < QUICKREF_MAXLINES) lines[(*count)++] = gensym(s.c_str());
  };
  long nc = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &nc, &names);
  if (nc > 0 && names) {
    symbolarray_sort(nc, names);
    if (flags & QUICKREF_BLANKLINES) add("");
    add("Attributes:");
    for (long i = 0; i < nc; i++) {
      t_object *a = object_attr_get(x, names[i]);
      if (!a) continue;
      // Both the attribute's own permission and the user's must allow it.
      bool canset = object_method(a, y.canset) && object_method(a, y.usercanset);
      bool canget = object_method(a, y.canget) && object_method(a, y.usercanget);
      if (!canset && !(flags & QUICKREF_UNSETTABLE)) continue;
      if (attr_long(a, "invisible") || attr_long(a, "hidefromquickref")) continue;
      if (attr_long(a, "jboxattr") && !(flags & QUICKREF_BOXATTRS)) continue;
      t_symbol *type = attr2zektype((t_symbol *)object_method(a, y.gettype));
      // An attribute pos of four floats starts its line as "pos [float array[4]]"; one with a size
      // below 2 has just "[float]".
      std::string line = std::string("    ") + names[i]->s_name + " [" + (type ? type->s_name : "");
      long size = (long)(t_ptr_int)object_method(a, y.getsize);
      if (size < 2) line += "]";
      else line += " array[" + std::to_string(size) + "]]";
      if (canget) {
        line += " (val = " + value_text(a, x, flags & QUICKREF_VALUEFLAG);
        // The raw type is asked for again because type above is already the display name, where
        // char and long have both become "int".
        t_symbol *t = (t_symbol *)object_method(a, y.gettype);
        if (t == y.ty_long || t == y.ty_char) line += enum_item(a, x);
        line += ")";
      } else if (canset) {
        line += " (set)";
      }
      if (!canset) line += " (get)";
      add(line);
    }
  }
  sysmem_freeptr(names);
  // With at most one line free, the heading would stand without any message under it.
  if (*count >= QUICKREF_MAXLINES - 1) return;
  t_class *c = object_class(x);
  std::vector<std::pair<std::string, std::string>> messages;
  if (c) {
    t_linklist *list = zek::up::refpage_messages(c, (t_object *)x);
    for (long i = 0, n = linklist_getsize(list); i < n; i++) {
      t_messlist *m = (t_messlist *)linklist_getindex(list, i);
      // Names and types are copied into strings here because the list is freed before the lines
      // are written.
      if (m && m->m_sym) messages.emplace_back(m->m_sym->s_name, obex_messlist_argstring(m->m_type));
    }
    if (list) object_free(list);
  }
  if (flags & QUICKREF_BLANKLINES) add("");
  add("Messages:");
  for (auto &m : messages) add("    " + m.first + " " + m.second);
}

/* ---- debug listings to standard output ---- */

namespace {
long print_one(t_hashtab_entry *e, void *) {
  if (e && e->value) object_print_attr(e->value);
  return 0;
}
}  // namespace

extern "C" void object_print_attr(void *attr) {
  if (!attr) return;
  t_symbol *name = (t_symbol *)object_method(attr, attr_syms().getname);
  t_symbol *type = (t_symbol *)object_method(attr, attr_syms().gettype);
  printf("          %s [%s]\n", name ? name->s_name : "", type ? type->s_name : "");
  // An attribute is an object too, so its metadata is in a table of its own. Only the names are
  // printed, one level deep.
  if (t_hashtab *own = own_attributes(attr)) {
    long kc = 0;
    t_symbol **kv = nullptr;
    hashtab_getkeys(own, &kc, &kv);
    for (long i = 0; i < kc; i++) printf("               %s\n", kv[i]->s_name);
    sysmem_freeptr(kv);
  }
}

extern "C" void class_print_attrs(t_class *c) {
  // A null class prints as "undefined", so object_print_attrs need not test what object_class
  // gave.
  printf("CLASS: %s\n", c && c->c_sym ? c->c_sym->s_name : "undefined");
  if (c && c->c_attributes) hashtab_funall(c->c_attributes, (t_llfn)print_one, nullptr);
}

extern "C" void object_print_attrs(void *x) {
  if (!x) return;
  printf("OBJECT: ptr=%p class=%s\n", x, object_classname(x)->s_name);
  printf("     OBJECT LOCAL ATTRIBUTES:\n");
  if (t_hashtab *own = own_attributes(x)) hashtab_funall(own, (t_llfn)print_one, nullptr);
  printf("     CLASS ATTRIBUTES:\n");
  class_print_attrs(object_class(x));
}
