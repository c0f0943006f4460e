/* Attribute convenience API: values built from text, message lists,
   other attributes, objects and format letters; attributes of
   attributes (metadata); object-local copies of class attributes; and
   disabling, hiding and freezing. */
#include <cstdarg>
#include <cstring>

#include "kernel/attributes/attr_internal.h"
#include "zek/zek_objectlist.h"

using namespace zek;

namespace {

/* Every builder hands over an allocated array (or none); it is freed once
   the value has been used. */
struct Built {
  // A Built must not be copied, or two destructors would free the same array.
  long ac = 0;
  t_atom *av = nullptr;
  // Runs on every way out of a function, after the return expression has been evaluated, so
  // whatever received the atoms must have copied what it keeps by then.
  ~Built() {
    if (ac && av) sysmem_freeptr(av);
  }
};

t_object *meta_of(t_object *attr, t_symbol *metaname) {
  // Attributes are objects, so their metadata is found by the same lookup as any object's
  // attributes.
  return attr && metaname ? object_attr_get(attr, metaname) : nullptr;
}

// Settles ownership for the make-and-add calls: on success the target has the attribute, on an
// error it is freed here. A null attribute, from a failed build, gives -1 without calling the
// adder.
t_zek_err add_made(t_object *attr, t_zek_err (*adder)(void *, t_object *), void *target) {
  if (!attr) return -1;
  t_zek_err err = adder(target, attr);
  if (err) object_free(attr);
  return err;
}

// These two give the class and object adders the one signature add_made takes.
t_zek_err class_adder(void *c, t_object *attr) { return class_addattr((t_class *)c, attr); }
t_zek_err object_adder(void *x, t_object *attr) { return object_addattr(x, attr); }

// Packs what meta_adder needs behind add_made's single pointer. It lives on add_meta's stack and
// is used only during that call.
struct MetaTarget {
  void *owner;
  t_symbol *attrname;
  bool isclass;
};

t_zek_err meta_adder(void *p, t_object *meta) {
  MetaTarget *t = (MetaTarget *)p;
  if (t->isclass) return class_attr_addattr((t_class *)t->owner, t->attrname, meta);
  return object_attr_addattr(t->owner, t->attrname, meta);
}

/* Whether the object holds its own copy of the attribute. */
bool has_own_attr(void *x, t_symbol *attrname) {
  t_object *table = nullptr, *own = nullptr;
  // The object can have a table that lacks this attribute, so both the table and the entry in it
  // are tested.
  return object_obex_lookup(x, attr_syms().attributes, &table) == 0 && table &&
         hashtab_lookup((t_hashtab *)table, attrname, &own) == 0 && own;
}

t_zek_err set_flag_meta(void *x, t_symbol *attrname, const char *metaname, const char *note, long state) {
  t_object *attr = object_attr_get(x, attrname);
  if (!attr) return -1;
  t_symbol *meta = gensym(metaname);
  t_atom a;
  atom_setlong(&a, (t_atom_long)state);
  t_object *was = meta_of(attr, meta);
  /* a state the class's attribute already gives (an absent flag reads 0)
     makes no copy of it: a copy with all its attribute-attributes is the
     larger part of a box */
  if (has_own_attr(x, attrname) || (was ? object_attr_attr_getlong(x, attrname, meta) : 0) != state) {
    if (was) {
      object_attr_attr_setvalueof(x, attrname, meta, 1, &a);
    } else {
      // With no such flag yet, one is made with the state as its value. object_attr_addattr gives
      // x its own copy of the attribute first, so the class's one is not marked.
      t_object *m = attribute_new_atoms(metaname, attr_syms().ty_char, 0, 1, &a);
      // On failure the flag was not taken over and is still ours to free.
      if (m && object_attr_addattr(x, attrname, m)) object_free(m);
    }
  }
  // Listeners are told even when the state already matched and nothing was written.
  object_notify(x, gensym(note), attr);
  return 0;
}

}  // namespace

/* ---- setting an attribute's value ---- */

extern "C" t_zek_err object_attr_setparse(void *x, t_symbol *name, const char *text) {
  Built b;
  // The text "1 2 3" arrives at the setter as three atoms. If nothing is built, the setter still
  // runs, with a count of 0.
  atom_setparse(&b.ac, &b.av, text);
  return object_attr_setvalueof(x, name, b.ac, b.av);
}
extern "C" t_zek_err object_attr_setbinbuf(void *x, t_symbol *name, t_binbuf *binbuf) {
  Built b;
  atom_setbinbuf(&b.ac, &b.av, binbuf);
  return object_attr_setvalueof(x, name, b.ac, b.av);
}
extern "C" t_zek_err object_attr_setattrval(void *x, t_symbol *name, t_symbol *attrname, void *obj) {
  Built b;
  atom_setattrval(&b.ac, &b.av, attrname, obj);
  return object_attr_setvalueof(x, name, b.ac, b.av);
}
extern "C" t_zek_err object_attr_setobjval(void *x, t_symbol *name, void *obj) {
  Built b;
  atom_setobjval(&b.ac, &b.av, obj);
  return object_attr_setvalueof(x, name, b.ac, b.av);
}
extern "C" t_zek_err object_attr_setformat(void *x, t_symbol *name, const char *fmt, ...) {
  Built b;
  va_list va;
  va_start(va, fmt);
  atom_setformat_va(&b.ac, &b.av, fmt, va);
  // The arguments can be closed here because their values are already atoms in b.
  va_end(va);
  return object_attr_setvalueof(x, name, b.ac, b.av);
}

/* ---- value-holding attributes ---- */

extern "C" t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long ac, t_atom *av) {
  t_atom empty;
  // A symbol attribute made without a value starts with the empty symbol instead of no atoms at
  // all; other types are passed on as given. The atom is a local, which works because the
  // attribute keeps a copy of its value.
  if (type == attr_syms().ty_symbol && (ac <= 0 || !av)) {
    atom_setsym(&empty, ps_nothing);
    ac = 1;
    av = &empty;
  }
  return attribute_new_valued(name, type, flags, ac, av);
}
namespace {
// Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 0x61. The neighbours stay
// outside: '@' becomes 0x60, just below 'a', and '[' becomes 0x7b, just above 'z'. Bytes from 0x80
// up are not letters.
inline bool is_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

/* The symbol a text reads as under both tokenising rules, when it plainly
   is one: a word that starts with a letter and holds only letters, digits,
   '_', '-' and '.' (never a number nor a dollar form), or printable words
   in double quotes with a space among them and none of the quote, the
   backslash, ';' or ','.  The labels and names of class metadata are such
   texts.  Null for anything else, which the tokeniser reads. */
t_symbol *plain_symbol(const char *text) {
  // Read as unsigned, so bytes above 0x7e fail the range tests below instead of turning negative.
  const unsigned char *t = (const unsigned char *)text;
  if (is_letter(t[0])) {
    size_t n = 1;
    for (; t[n]; n++)
      if (!is_letter(t[n]) && !is_digit(t[n]) && t[n] != '_' && t[n] != '-' && t[n] != '.') return nullptr;
    // n is the length here; a word of 256 letters or more is left to the tokeniser.
    return n < 256 ? gensym(text) : nullptr;
  }
  if (t[0] != '"') return nullptr;
  size_t n = 1;
  bool space = false;
  // Stops at the first quote or at the end of the text; the test after the loop tells the two
  // apart.
  for (; t[n] && t[n] != '"'; n++) {
    if (t[n] < 0x20 || t[n] > 0x7e || t[n] == '\\' || t[n] == ';' || t[n] == ',') return nullptr;
    // A quoted text without a space is not decided here but goes to the tokeniser.
    space = space || t[n] == ' ';
  }
  /* the closing quote ends the text */
  if (t[n] != '"' || t[n + 1] || !space || n > 256) return nullptr;
  // n is at most 256, so at most 255 letters and the terminator are stored. For "Font Size" in its
  // quotes the closing quote is at n = 10, and the nine letters between are copied.
  char inner[257];
  std::memcpy(inner, text + 1, n - 1);
  inner[n - 1] = 0;
  return gensym(inner);
}
}  // namespace

extern "C" t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text) {
  /* "0" and "1" (most metadata of every class: save, invisible, paint ...)
     read as one integer under every rule: made here instead of parsed */
  if (text && (text[0] == '0' || text[0] == '1') && !text[1]) {
    t_atom one;
    atom_setlong(&one, text[0] - '0');
    return attribute_new_atoms(name, type, flags, 1, &one);
  }
  // plain_symbol reads the first letter at once, so a null text must not reach it; it goes to
  // atom_setparse below, as do texts such as "10", "-1" and "0.5".
  if (t_symbol *word = text ? plain_symbol(text) : nullptr) {
    t_atom one;
    atom_setsym(&one, word);
    return attribute_new_atoms(name, type, flags, 1, &one);
  }
  Built b;
  atom_setparse(&b.ac, &b.av, text);
  // Goes through attribute_new_atoms, so a symbol attribute whose text yields no atoms still gets
  // the empty symbol.
  return attribute_new_atoms(name, type, flags, b.ac, b.av);
}
extern "C" t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, t_binbuf *binbuf) {
  Built b;
  atom_setbinbuf(&b.ac, &b.av, binbuf);
  return attribute_new_atoms(name, type, flags, b.ac, b.av);
}
extern "C" t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname,
                                           void *obj) {
  Built b;
  atom_setattrval(&b.ac, &b.av, attrname, obj);
  return attribute_new_atoms(name, type, flags, b.ac, b.av);
}
extern "C" t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, void *obj) {
  Built b;
  atom_setobjval(&b.ac, &b.av, obj);
  return attribute_new_atoms(name, type, flags, b.ac, b.av);
}
// The format letters decide how the variable arguments are read, so the arguments must match them
// in number and type.
extern "C" t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *fmt, ...) {
  Built b;
  va_list va;
  va_start(va, fmt);
  atom_setformat_va(&b.ac, &b.av, fmt, va);
  va_end(va);
  return attribute_new_atoms(name, type, flags, b.ac, b.av);
}

/* ---- instances from built arguments ---- */

extern "C" void *object_new_parse(t_symbol *ns, t_symbol *classname, const char *text) {
  Built b;
  atom_setparse(&b.ac, &b.av, text);
  // The new object is made before b frees the arguments, so it must copy any it keeps.
  return object_new_typed(ns, classname, b.ac, b.av);
}
extern "C" void *object_new_binbuf(t_symbol *ns, t_symbol *classname, t_binbuf *binbuf) {
  Built b;
  atom_setbinbuf(&b.ac, &b.av, binbuf);
  return object_new_typed(ns, classname, b.ac, b.av);
}
extern "C" void *object_new_attrval(t_symbol *ns, t_symbol *classname, t_symbol *attrname, void *obj) {
  Built b;
  atom_setattrval(&b.ac, &b.av, attrname, obj);
  return object_new_typed(ns, classname, b.ac, b.av);
}
extern "C" void *object_new_objval(t_symbol *ns, t_symbol *classname, void *obj) {
  Built b;
  atom_setobjval(&b.ac, &b.av, obj);
  return object_new_typed(ns, classname, b.ac, b.av);
}
extern "C" void *object_new_format(t_symbol *ns, t_symbol *classname, const char *fmt, ...) {
  Built b;
  va_list va;
  va_start(va, fmt);
  atom_setformat_va(&b.ac, &b.av, fmt, va);
  va_end(va);
  return object_new_typed(ns, classname, b.ac, b.av);
}

/* ---- attributes of attributes ---- */

extern "C" t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *metaname) {
  // An attribute that is not found gives null here too, as meta_of accepts null.
  return meta_of(object_attr_get(x, attrname), metaname);
}
/* the attribute's value may be kept as a named default */
extern "C" long object_attr_hasdefault(t_object *x, t_symbol *name) {
  return object_attr_get(x, name) && object_attr_attr_get(x, name, gensym("defaultname"));
}
extern "C" t_zek_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *metaname, long ac,
                                                 t_atom *av) {
  t_object *attr = object_attr_get(x, attrname);
  // The write lands in whichever attribute object_attr_get finds, x's own or the class's; no local
  // copy is made here.
  return attr ? object_attr_setvalueof(attr, metaname, ac, av) : -1;
}
extern "C" t_zek_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *metaname, long *ac,
                                                 t_atom **av) {
  t_object *attr = object_attr_get(x, attrname);
  return attr ? object_attr_getvalueof(attr, metaname, ac, av) : -1;
}
extern "C" long object_attr_attr_getlong(void *x, t_symbol *attrname, t_symbol *metaname) {
  t_object *attr = object_attr_get(x, attrname);
  // A missing attribute reads as 0, the same as a flag that is off.
  return attr ? object_attr_getlong(attr, metaname) : 0;
}
extern "C" t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *metaname) {
  // Looks only at the class's table, so metadata on one object's local copy is not seen from here.
  return c ? meta_of(class_attr_get(c, attrname), metaname) : nullptr;
}
extern "C" t_zek_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *metaname, long ac,
                                                t_atom *av) {
  t_object *attr = c ? class_attr_get(c, attrname) : nullptr;
  return attr ? object_attr_setvalueof(attr, metaname, ac, av) : -1;
}
extern "C" t_zek_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *metaname, long *ac,
                                                t_atom **av) {
  t_object *attr = c ? class_attr_get(c, attrname) : nullptr;
  return attr ? object_attr_getvalueof(attr, metaname, ac, av) : -1;
}

// When this returns an error, meta has not been taken over and is still the caller's; add_made
// relies on that to free it.
extern "C" t_zek_err class_attr_addattr(t_class *c, t_symbol *attrname, void *meta) {
  t_object *attr = c ? class_attr_get(c, attrname) : nullptr;
  if (!attr || !meta) return -1;
  return object_addattr(attr, (t_object *)meta);
}

extern "C" t_zek_err object_attr_enforcelocal(void *x, t_symbol *attrname) {
  if (!x || !attrname) return -1;
  t_object *table = nullptr;
  t_object *own = nullptr;
  // An existing own copy is kept with its metadata, so calling this again changes nothing.
  if (object_obex_lookup(x, attr_syms().attributes, &table) == 0 && table &&
      hashtab_lookup((t_hashtab *)table, attrname, &own) == 0 && own)
    return 0;
  t_object *attr = object_attr_get(x, attrname);
  // A missing attribute and a failed clone both leave a null clone and share the error below.
  t_object *clone = attr ? (t_object *)object_clone(attr) : nullptr;
  if (!clone) {
    error("object_attr_enforcelocal: could not enforce %s in %s", attrname->s_name, object_classname(x)->s_name);
    return -1;
  }
  // From here on object_attr_get finds the copy before the class's attribute, and changes to its
  // metadata stay with x.
  t_zek_err err = object_addattr(x, clone);
  if (err) object_free(clone);
  return err;
}

extern "C" t_zek_err object_attr_addattr(void *x, t_symbol *attrname, void *meta) {
  if (!meta || !x || !attrname) return -1;
  /* an attribute of the object's own (a preference, a named default) is
     found once, where making it local would look it up twice */
  t_object *table = nullptr, *own = nullptr;
  if (object_obex_lookup(x, attr_syms().attributes, &table) == 0 && table &&
      hashtab_lookup((t_hashtab *)table, attrname, &own) == 0 && own)
    return object_addattr(own, (t_object *)meta);
  // The class's attribute is copied to x before meta goes on, so metadata meant for one object
  // does not appear on the others of its class.
  if (object_attr_enforcelocal(x, attrname)) return -1;
  // This lookup now returns the copy, since an object's own attributes are searched first.
  t_object *local = object_attr_get(x, attrname);
  return local ? object_addattr(local, (t_object *)meta) : -1;
}

/* ---- make and add in one call ---- */

/* A format adder's value is built here once; the attribute keeps a copy. */
static t_object *attribute_new_format_va(const char *name, t_symbol *type, long flags, const char *fmt, va_list va) {
  Built b;
  atom_setformat_va(&b.ac, &b.av, fmt, va);
  return attribute_new_atoms(name, type, flags, b.ac, b.av);
}

/* A meta attribute onto the named attribute of a class or of an object. */
static t_zek_err add_meta(void *owner, bool isclass, const char *attrname, t_object *meta) {
  // The name is turned into a symbol once here, and t needs to last only for the add_made call
  // below.
  MetaTarget t = {owner, gensym(attrname), isclass};
  return add_made(meta, meta_adder, &t);
}

extern "C" t_zek_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long ac,
                                         t_atom *av) {
  // The attribute belongs to the class if this succeeds and is freed if not, so the caller has
  // nothing to clean up either way. The other calls in this group work the same.
  return add_made(attribute_new_atoms(name, type, flags, ac, av), class_adder, c);
}
extern "C" t_zek_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags,
                                         const char *text) {
  return add_made(attribute_new_parse(name, type, flags, text), class_adder, c);
}
extern "C" t_zek_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags,
                                          const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  // The attribute holds its value by the time this returns, so va_end can come before the adding.
  t_object *attr = attribute_new_format_va(name, type, flags, fmt, va);
  va_end(va);
  return add_made(attr, class_adder, c);
}
extern "C" t_zek_err object_addattr_atoms(void *x, const char *name, t_symbol *type, long flags, long ac,
                                          t_atom *av) {
  // Goes into x's own table, where object_attr_get finds it ahead of a class attribute of the same
  // name.
  return add_made(attribute_new_atoms(name, type, flags, ac, av), object_adder, x);
}
extern "C" t_zek_err object_addattr_parse(void *x, const char *name, t_symbol *type, long flags,
                                          const char *text) {
  return add_made(attribute_new_parse(name, type, flags, text), object_adder, x);
}
extern "C" t_zek_err object_addattr_format(void *x, const char *name, t_symbol *type, long flags,
                                           const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  t_object *attr = attribute_new_format_va(name, type, flags, fmt, va);
  va_end(va);
  return add_made(attr, object_adder, x);
}

extern "C" t_zek_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *metaname,
                                              t_symbol *type, long flags, long ac, t_atom *av) {
  // Reaches each object that uses the class's attribute; one that already has a local copy keeps
  // its copy's metadata.
  return add_meta(c, true, attrname, attribute_new_atoms(metaname, type, flags, ac, av));
}
extern "C" t_zek_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *metaname,
                                              t_symbol *type, long flags, const char *text) {
  return add_meta(c, true, attrname, attribute_new_parse(metaname, type, flags, text));
}
extern "C" t_zek_err class_attr_addattr_format(t_class *c, const char *attrname, const char *metaname,
                                               t_symbol *type, long flags, const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  t_object *meta = attribute_new_format_va(metaname, type, flags, fmt, va);
  va_end(va);
  return add_meta(c, true, attrname, meta);
}
extern "C" t_zek_err object_attr_addattr_atoms(void *x, const char *attrname, const char *metaname,
                                               t_symbol *type, long flags, long ac, t_atom *av) {
  // The false flag sends meta through object_attr_addattr, which makes the attribute local to x
  // first if it is not.
  return add_meta(x, false, attrname, attribute_new_atoms(metaname, type, flags, ac, av));
}
extern "C" t_zek_err object_attr_addattr_parse(void *x, const char *attrname, const char *metaname,
                                               t_symbol *type, long flags, const char *text) {
  return add_meta(x, false, attrname, attribute_new_parse(metaname, type, flags, text));
}
extern "C" t_zek_err object_attr_addattr_format(void *x, const char *attrname, const char *metaname,
                                                t_symbol *type, long flags, const char *fmt, ...) {
  va_list va;
  va_start(va, fmt);
  t_object *meta = attribute_new_format_va(metaname, type, flags, fmt, va);
  va_end(va);
  return add_meta(x, false, attrname, meta);
}

/* ---- disabling, hiding and freezing ---- */

extern "C" t_zek_err object_attr_setdisabled(void *x, t_symbol *attrname, long state) {
  return set_flag_meta(x, attrname, "disabled", "attr_setdisabled", state);
}
extern "C" t_zek_err object_attr_setinvisible(void *x, t_symbol *attrname, long state) {
  return set_flag_meta(x, attrname, "invisible", "attr_setinvisible", state);
}

extern "C" t_zek_err object_attr_freeze(void *x, t_symbol *attrname, long state) {
  t_object *attr = object_attr_get(x, attrname);
  if (!attr) return -1;
  Built value;
  // Read before anything is written; this is the value that gets frozen.
  object_attr_getvalueof(x, attrname, &value.ac, &value.av);
  t_symbol *frozen = gensym("frozen"), *freezevalue = gensym("freezevalue");
  // The flag exists once the attribute has been frozen before, and stays after it is released, so
  // from then on both pieces of metadata are updated in place.
  if (meta_of(attr, frozen)) {
    t_atom a;
    atom_setlong(&a, (t_atom_long)state);
    object_attr_attr_setvalueof(x, attrname, frozen, 1, &a);
    // Releasing only clears the flag: the last frozen value is kept, but
    // object_attr_getvalueof_frozen no longer returns it.
    if (state) object_attr_attr_setvalueof(x, attrname, freezevalue, value.ac, value.av);
  } else {
    // Releasing an attribute that was never frozen is an error, and no notification is sent.
    if (!state) return -1;
    t_atom one;
    atom_setlong(&one, 1);
    // The value goes on before the flag, so on a first freeze the flag never stands without the
    // step that stores its value. The first call also makes the local copy that the second then
    // finds directly. The type ty_atom lets the metadata hold whatever kind of value the attribute
    // has.
    object_attr_addattr_atoms(x, attrname->s_name, "freezevalue", attr_syms().ty_atom, 0, value.ac, value.av);
    object_attr_addattr_atoms(x, attrname->s_name, "frozen", attr_syms().ty_char, 0, 1, &one);
  }
  object_notify(x, gensym("attr_freeze"), attr);
  return 0;
}

extern "C" t_zek_err object_attr_getvalueof_frozen(void *x, t_symbol *attrname, long frozenonly, long *ac,
                                                   t_atom **av) {
  // The flag must both exist and be nonzero, since a released attribute still carries it with the
  // value 0.
  if (object_attr_attr_get(x, attrname, gensym("frozen")) && object_attr_attr_getlong(x, attrname, gensym("frozen")))
    return object_attr_attr_getvalueof(x, attrname, gensym("freezevalue"), ac, av);
  // With frozenonly set, -1 tells the caller that nothing is frozen; without it the current value
  // is returned instead.
  if (frozenonly) return -1;
  return object_attr_getvalueof(x, attrname, ac, av);
}

extern "C" t_zek_err object_attr_copyfrozenvalue(void *x, t_symbol *attrname) {
  Built b;
  // Asks for the frozen value only. Falling back to the current one would just write the
  // attribute's value onto itself.
  t_zek_err err = object_attr_getvalueof_frozen(x, attrname, 1, &b.ac, &b.av);
  if (err) return err;
  // Goes through the normal setter, so "attr_modified" is sent. An empty frozen value leaves the
  // attribute as it is, and the attribute stays frozen afterwards.
  if (b.ac && b.av) object_attr_setvalueof(x, attrname, b.ac, b.av);
  return 0;
}
