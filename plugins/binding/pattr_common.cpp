/* Binding support: names of bound boxes and patcher levels, the
   announcement walk, exclusion tables, interpolation names and small
   helpers.  The path arrays hold PATTR_PATH_ENTRIES entries; a walk that
   would pass them stops with one line.  Main thread. */
#include "plugins/binding/pattr_common.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

// Filled by pattr_common_init, which must run before anything else here. Names are compared by
// pointer throughout, which works because gensym gives the same symbol for the same text.
t_pattr_syms pattr_sym;

namespace {

// The position in this list is the interpolation code that pattr_common_sym2interp and
// pattr_common_interp2sym exchange, so a change of order changes the meaning of existing codes.
const char *const kInterpNames[7] = {"off", "linear", "thresh", "ithresh", "pow", "exp", "table"};
const char *const kSuffixes[] = {".qzb", ".pat", ".help", ".txt", ".qzt", ".js", ".java", ".xml"};

/* The host's always-false method, which it answers for a null object. */
method s_method_false;

bool no_name(t_symbol *s) { return !s || s == pattr_sym.empty || !*s->s_name; }

// Asks a patcher which object holds it, as with the voices of a poly~. The answer comes back
// through the pointer argument and stays null when the patcher has no getassoc method.
t_object *voice_owner(t_object *p) {
  t_object *owner = nullptr;
  if (p && zgetfn(p, pattr_sym.getassoc)) object_method(p, pattr_sym.getassoc, &owner);
  return owner;
}

t_object *owner_parent(t_object *owner) {
  t_object *parent = nullptr;
  if (pattr_common_validate_method(owner, pattr_sym.parentpatcher))
    object_method(owner, pattr_sym.parentpatcher, &parent);
  return parent;
}

/* Gives box the name and reads back what it took; null when refused. */
t_symbol *rename_box(t_object *box, t_symbol *name) {
  // The name is read back because the box may hold something other than what was asked for;
  // callers go on with the name actually stored.
  if (object_attr_setsym(box, pattr_sym.varname, name)) return nullptr;
  return pattr_common_jbox_get_varname(box);
}

}  // namespace

extern "C" void pattr_common_init(void) {
  t_pattr_syms &s = pattr_sym;
  s.pattr_obex = gensym("pattr_obex");
  s.pound_x = gensym("#X");
  s.top = gensym("<<top>>");
  s.pattr = gensym("pattr");
  s.ispattr = gensym("ispattr");
  s.statevault = gensym("statevault");
  s.isstatevault = gensym("isstatevault");
  s.autobinder = gensym("autobinder");
  s.isautobinder = gensym("isautobinder");
  s.pattr_new = gensym("pattr_new");
  s.autobinder_new = gensym("autobinder_new");
  s.autobinder_notify_free = gensym("autobinder_notify_free");
  s.autobinder_notify_new = gensym("autobinder_notify_new");
  s.patcher = gensym("patcher");
  s.bpatcher = gensym("bpatcher");
  s.poly = gensym("poly~");
  s.pname = gensym("pname");
  s.subpatcher = gensym("subpatcher");
  s.parentpatcher = gensym("parentpatcher");
  s.getp = gensym("getp");
  s.getn = gensym("getn");
  s.resolvename = gensym("resolvename");
  s.invisible = gensym("invisible");
  s.empty = gensym("");
  s.getassoc = gensym("getassoc");
  s.getindex = gensym("getindex");
  s.title = gensym("title");
  s.name = gensym("name");
  s.getb = gensym("getb");
  s.bubble_now = gensym("bubble_now");
  s.pound_b = gensym("#B");
  s.pound_p = gensym("#P");
  s.box = gensym("box");
  s.nobox = gensym("nobox");
  s.free_ = gensym("free");
  s.varname = gensym("varname");
  for (int i = 0; i < 7; i++) s.interp[i] = gensym(kInterpNames[i]);
  // pattr_common_validate_method compares against this pointer, so it has to be fetched before any
  // call that relies on that check. It uses s.empty, which must already be set.
  s_method_false = object_getmethod(nullptr, s.empty);
  pattr_obex_register_class();
}

/* ---- naming ---- */

extern "C" t_symbol *pattr_common_jbox_get_varname(t_object *box) {
  t_symbol *s = box ? jbox_get_varname(box) : nullptr;
  return no_name(s) ? nullptr : s;
}

// Replaces the caller's symbol with a numbered one: "synth" with index 3 becomes "synth.3". The
// original symbol is not altered, and a null name is left alone.
extern "C" void pattr_common_adorn_name(t_symbol **name, long index) {
  if (!name || !*name) return;
  char text[1024];
  snprintf(text, sizeof text, "%s.%ld", (*name)->s_name, index);
  *name = gensym(text);
}

// Tells whether two names share the same stem before a '['. "osc" matches "osc[2]", and "osc[1]"
// matches "osc[2]" because both reach '[' at the same place; "osc" and "oscar" do not match.
// Identical symbols match at once, with or without a bracket.
extern "C" long pattr_common_derivative_name(t_symbol *a, t_symbol *b) {
  if (a == b) return 1;
  if (!a || !b) return 0;
  const char *x = a->s_name, *y = b->s_name;
  size_t lx = strlen(x), ly = strlen(y), n = lx < ly ? lx : ly;
  for (size_t i = 0; i < n; i++) {
    if (x[i] == '[') return y[i] == '[';
    if (x[i] != y[i]) return 0;
  }
  // One name ran out first, so the other must go on with '[' to be its numbered sibling.
  if (lx > n) return x[n] == '[';
  if (ly > n) return y[n] == '[';
  return 0;
}

// The suffix includes its dot and starts at the last one: "a.b.txt" gives ".txt". Null text or
// text without a dot gives an empty string.
extern "C" void pattr_suffix(const char *text, char *out) {
  const char *dot = text ? strrchr(text, '.') : nullptr;
  if (!dot) {
    *out = 0;
    return;
  }
  strcpy(out, dot);
}

extern "C" void pattr_stripsuffix(char *text) {
  char *dot = text ? strrchr(text, '.') : nullptr;
  if (!dot) return;
  // Suffixes outside the list stay, so "seq.2" is kept whole. One suffix at most is cut:
  // "a.pat.txt" becomes "a.pat".
  for (const char *s : kSuffixes)
    if (strcmp(dot, s) == 0) {
      *dot = 0;
      return;
    }
}

// Goes up one level. A patcher without a direct parent may be held by an owner object, and then
// the owner's patcher counts as the parent; null means the top has been reached.
extern "C" t_object *pattr_common_parentpatcher(t_object *p) {
  if (!p) return nullptr;
  if (t_object *parent = jpatcher_get_parentpatcher(p)) return parent;
  if (t_object *owner = voice_owner(p)) return owner_parent(owner);
  return nullptr;
}

// Finds the name a patcher goes by in its parent. The box's own name wins; failing that one is
// derived, and with rename set it is also written to the box, which marks the parent patcher
// dirty. Callers that must not alter the document pass 0.
extern "C" t_symbol *pattr_common_patchername(t_object *object, t_object *patcher, long rename) {
  (void)object;
  if (t_object *box = jpatcher_get_box(patcher)) {
    if (t_symbol *n = pattr_common_jbox_get_varname(box)) return n;
    t_symbol *n = jpatcher_get_name(patcher);
    if (no_name(n)) n = pattr_sym.patcher;
    if (rename) {
      if (t_symbol *stored = rename_box(box, n)) n = stored;
      jpatcher_set_dirty(jbox_get_patcher(box), 1);
    }
    return n;
  }
  t_object *owner = voice_owner(patcher);
  t_object *parent = owner ? owner_parent(owner) : nullptr;
  t_object *box = nullptr;
  // A patcher held by an owner has no box of its own, so the parent's boxes are searched for the
  // one that contains the owner.
  for (t_object *b = parent ? jpatcher_get_firstobject(parent) : nullptr; b; b = jbox_get_nextobject(b))
    if (jbox_get_object(b) == owner) {
      box = b;
      break;
    }
  if (!box) return pattr_sym.top;
  long index = 0;
  if (pattr_common_validate_method(owner, pattr_sym.getindex))
    index = (long)(intptr_t)object_method(owner, pattr_sym.getindex, patcher);
  t_symbol *n = pattr_common_jbox_get_varname(box);
  if (n) {
    if (index) pattr_common_adorn_name(&n, index);
    return n;
  }
  t_object *sub = nullptr;
  if (pattr_common_validate_method(owner, pattr_sym.subpatcher))
    sub = (t_object *)object_method(owner, pattr_sym.subpatcher, nullptr, nullptr);
  t_symbol *title = sub ? object_attr_getsym(sub, pattr_sym.title) : nullptr;
  if (no_name(title)) {
    n = pattr_sym.poly;
  } else {
    // The suffix is cut in place, so it works on a copy; symbol text is shared by everyone who
    // holds the symbol. c_str() then reads up to the new terminator.
    std::string text = title->s_name;
    pattr_stripsuffix(text.data());
    n = gensym(text.c_str());
  }
  if (rename) {
    if (t_symbol *stored = rename_box(box, n)) n = stored;
    jpatcher_set_dirty(parent, 1);
  }
  // The number is added after the box has been named, since the box stands for all its voices. For
  // voice 3 of a patcher titled "synth.pat" the box is offered "synth" and, if it takes that, the
  // result is "synth.3".
  pattr_common_adorn_name(&n, index);
  return n;
}

/* ---- the announcement walk ---- */

extern "C" void pattr_common_bubble(t_object *object, t_symbol *message) {
  if (!object) return;
  if (!message) message = pattr_sym.pattr_new;
  void *patchers[PATTR_PATH_ENTRIES];
  t_symbol *names[PATTR_PATH_ENTRIES];
  // Entry 0 describes the object itself: the patcher it sits in and its own name. The walk adds
  // the outer levels from entry 1 on.
  patchers[0] = object_method(object, pattr_sym.getp);
  names[0] = (t_symbol *)object_method(object, pattr_sym.getn);
  if (!patchers[0]) return;
  pattr_common_bubbleup(object, (t_object *)patchers[0], patchers, names, 1, message);
}

// Climbs from patcher to the top, adding one entry per level and telling the statevault objects
// found there. Entries below index must already be filled. For "osc" inside "synth" in a top
// patcher, the names become "osc", "synth", "<<top>>".
extern "C" void pattr_common_bubbleup(t_object *object, t_object *patcher, void **patchers, t_symbol **names,
                                      long index, t_symbol *message) {
  long k = index;
  for (t_object *p = patcher; p; p = pattr_common_parentpatcher(p), k++) {
    if (k >= PATTR_PATH_ENTRIES) {
      object_error(object, "nested more than %d patcher levels deep: not announced further up",
                   PATTR_PATH_ENTRIES - 1);
      return;
    }
    t_object *parent = pattr_common_parentpatcher(p);
    // The last entry is the top symbol and not a patcher, so a receiver must compare it with
    // pattr_sym.top before using it as an object.
    patchers[k] = parent ? (void *)parent : (void *)pattr_sym.top;
    // Passing 1 for rename gives unnamed boxes on the way up a name, so the announced path can be
    // found again later.
    names[k] = pattr_common_patchername(object, p, 1);
    long secondary = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      t_object *o = jbox_get_object(b);
      /* the box class is its object's: asking the object skips an attribute call */
      if (!o || o == object || object_classname(o) != pattr_sym.statevault) continue;
      // The receiver gets the number of valid entries, k + 1. The first one asked at a level sees
      // secondary as 0 and the others see 1; a null answer from the first ends the whole walk,
      // while later answers are ignored.
      void *answer = object_method(o, message, patchers, names, (void *)(intptr_t)(k + 1), (void *)(intptr_t)secondary);
      if (!secondary && !answer) return;
      secondary = 1;
    }
  }
}

/* ---- exclusion tables ---- */

extern "C" t_symbol *pattr_common_exclude_name(t_object *patcher) {
  char text[64];
  snprintf(text, sizeof text, "__exclude_%" PRIXPTR, (uintptr_t)patcher);
  return gensym(text);
}

static t_hashtab *table_named(t_symbol *name) {
  t_object *t = name ? (t_object *)object_findregistered(pattr_sym.nobox, name) : nullptr;
  // The class check keeps some other object registered under the same name from being used as a
  // table.
  return t && object_classname(t) == gensym("hashtab") ? (t_hashtab *)t : nullptr;
}

// With make at 0 this is a plain lookup that may answer null. Otherwise a missing table is
// created, registered and tied to the patcher.
extern "C" t_hashtab *pattr_common_exclude_table(t_object *patcher, long make) {
  if (!patcher) return nullptr;
  t_symbol *name = pattr_common_exclude_name(patcher);
  t_hashtab *t = table_named(name);
  if (t || !make) return t;
  t = hashtab_new(0);
  if (!t) return nullptr;
  /* the values are owners, never the table's */
  hashtab_flags(t, OBJ_FLAG_REF);
  object_register(pattr_sym.nobox, name, t);
  /* the patcher's extension table frees it with the patcher, which also
     unregisters the name before another patcher can take the address */
  object_obex_store(patcher, name, (t_object *)t);
  quittask_install((method)pattr_common_quittask_exclude, patcher);
  return t;
}

extern "C" long pattr_common_exclude(t_symbol *table, t_symbol *key, t_object *owner) {
  t_hashtab *t = table_named(table);
  if (!t) return -1;
  hashtab_storeflags(t, key, owner, OBJ_FLAG_REF);
  return 0;
}

extern "C" long pattr_common_include(t_symbol *table, t_symbol *key, t_object *owner) {
  t_hashtab *t = table_named(table);
  if (!t) return -1;
  t_object *held = nullptr;
  if (hashtab_lookup(t, key, &held)) return -1;
  // An exclusion can be lifted by the owner that set it; another owner gets -1 and the entry
  // stays. An entry held by null may be removed by anyone.
  if (held && held != owner) return -1;
  hashtab_chuckkey(t, key);
  return 0;
}

// Answers the owner that excluded the key, or null when there is no table or no entry. A key
// stored with a null owner therefore reads as not excluded.
extern "C" t_object *pattr_common_isexcluded(t_symbol *table, t_symbol *key) {
  t_hashtab *t = table_named(table);
  t_object *held = nullptr;
  if (!t || hashtab_lookup(t, key, &held)) return nullptr;
  return held;
}

extern "C" void pattr_common_quittask(t_symbol *name) {
  t_hashtab *t = table_named(name);
  if (!t) return;
  // Once unregistered, the table can no longer be found by name, so later exclude and include
  // calls answer -1. The table object is emptied here but not freed.
  object_unregister(t);
  hashtab_clear(t);
}

extern "C" void pattr_common_quittask_exclude(t_object *patcher) {
  pattr_common_quittask(pattr_common_exclude_name(patcher));
}

/* ---- interpolation names ---- */

extern "C" long pattr_common_sym2interp(t_symbol *s) {
  for (long i = 0; i < 7; i++)
    if (s && s == pattr_sym.interp[i]) return i;
  // Null and unknown names fall back to 1, "linear"; pattr_common_interp2sym does the same for
  // codes outside 0 to 6.
  return 1;
}

extern "C" t_symbol *pattr_common_interp2sym(long code) {
  return pattr_sym.interp[code >= 0 && code <= 6 ? code : 1];
}

/* ---- utilities ---- */

extern "C" t_zek_err pattr_common_disconnect_box(t_object *patcher, t_object *frombox, long outlet,
                                                 t_object *tobox, long inlet) {
  t_atom av[4];
  atom_setobj(av, frombox);
  atom_setlong(av + 1, outlet);
  atom_setobj(av + 2, tobox);
  atom_setlong(av + 3, inlet);
  return object_method_typed(patcher, gensym("disconnect"), 4, av, nullptr);
}

// Answers null for a missing method, where object_getmethod may answer the host's always-false
// one. Comparing with that pointer lets callers test the result as a plain yes or no.
extern "C" method pattr_common_validate_method(t_object *object, t_symbol *selector) {
  method m = object ? (method)object_getmethod(object, selector) : nullptr;
  return m == s_method_false ? nullptr : m;
}

extern "C" t_zek_err pattr_common_attach_byptr(t_object *client, t_object *object) {
  t_symbol *ns = nullptr, *name = nullptr;
  // The object needs a registration before the client attaches. One that already has it keeps its
  // name; otherwise it gets a unique name under "box", and a failed registration returns -1
  // without attaching.
  if (object_findregisteredbyptr(&ns, &name, object) != 0 && !object_register(pattr_sym.box, symbol_unique(), object))
    return -1;
  return object_attach_byptr(client, object);
}
