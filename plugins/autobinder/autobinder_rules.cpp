/* autobinder binding rules: which boxes of the patcher are bound, binding
   and releasing a name, the include and exclude cords, and how bindings
   follow the patcher's names and move between the autobinders of one
   patcher through their shared exclusion table.  Busy is set around this
   autobinder's own changes to the table, so it ignores their echoes.
   Main thread. */
#include <cstring>
#include <string>

#include "plugins/autobinder/autobinder.h"

namespace {

// Decides which boxes are bound and keeps that choice current. A full pass releases all bindings,
// then binds the boxes at the include cords or, when no cord yields one, the eligible named boxes
// that nobody has taken. An exclude pass fills the local table first and always ends in such a
// full pass. Between passes, autobinder_rules_notify adds or drops single names as the patcher's
// names or the shared exclusion table change. Taking a name means both a binding here and an entry
// in that table, and the two are undone separately.
t_symbol *S(const char *s) { return gensym(s); }
bool no_name(t_symbol *s) { return !s || !*s->s_name; }

/* set while the include step names a box, so its echo is ignored */
bool g_naming = false;

// Puts back the earlier value instead of 0, so an inner scope that ends does not end an outer one.
struct Busy {
  t_autobinder *x;
  char was;
  explicit Busy(t_autobinder *a) : x(a), was(a->busy) { x->busy = 1; }
  ~Busy() { x->busy = was; }
};

// One getter serves all dynamic attributes: the attribute's own name is the key into the bindings,
// so the two must be spelled alike.
t_zek_err dyn_get(t_autobinder *x, t_object *attr, long *ac, t_atom **av) {
  return autobinder_getvalue(x, (t_symbol *)object_method(attr, S("getname")), ac, av);
}

t_zek_err dyn_set(t_autobinder *x, t_object *attr, long ac, t_atom *av) {
  return autobinder_setvalue(x, (t_symbol *)object_method(attr, S("getname")), ac, av);
}

// Deferred to the low-priority queue, so listeners hear of the name after the current change is
// finished. The notices for released names are sent at once.
void queue_new(t_autobinder *x, t_symbol *name) {
  t_atom a;
  atom_setsym(&a, name);
  defer_low(x, (method)+[](t_autobinder *ab, t_symbol *, short ac, t_atom *av) {
    if (ac > 0) object_notify(ab, pattr_sym.autobinder_notify_new, atom_getsym(av));
  }, nullptr, 1, &a);
}

bool locally_excluded(t_autobinder *x, t_symbol *name) {
  t_object *b = nullptr;
  return x->exclmode && hashtab_lookup(x->local, name, &b) == 0;
}

bool is_bound(t_autobinder *x, t_symbol *name) {
  t_object *b = nullptr;
  return hashtab_lookup(x->bindings, name, &b) == 0 && b;
}

// Entries made by autobinders hold a null owner, so the lookup's result code, not the pointer it
// finds, tells whether a name is taken.
bool in_table(t_autobinder *x, t_symbol *name) {
  t_object *held = nullptr;
  return x->excltab && hashtab_lookup(x->excltab, name, &held) == 0;
}

// Null for a name that leads to an attribute, such as "gain::color": only whole boxes count here.
t_object *box_named(t_autobinder *x, t_symbol *name) {
  t_symbol *attr = nullptr;
  t_object *b = x->patcher && !no_name(name) ? jpatcher_resolvebox(x->patcher, name, &attr) : nullptr;
  return attr ? nullptr : b;
}

/* the box's name, a default one given when it has none */
t_symbol *name_of(t_autobinder *x, t_object *box) {
  t_symbol *name = pattr_common_jbox_get_varname(box);
  if (name) return name;
  t_object *o = jbox_get_object(box);
  t_symbol *cls = o ? object_classname(o) : S("box");
  // Naming the box sends varname_set back to the notification handler, which would bind it before
  // the caller has finished its own checks.
  g_naming = true;
  if (jpatcher_uniqueboxname((t_jpatcher *)x->patcher, &cls)) {
    jbox_set_varname(box, cls);
    jpatcher_set_dirty(x->patcher, 1);
  }
  g_naming = false;
  name = pattr_common_jbox_get_varname(box);
  if (!name) object_error((t_object *)x, "autobinder: could not name box");
  return name;
}

/* an attribute-attribute's first atom, or an empty atom */
t_atom meta(t_object *o, t_symbol *attr, const char *name) {
  // The default is integer 0, so a missing entry reads as "not set" in the tests of
  // greedy_attributes.
  t_atom out;
  atom_setlong(&out, 0);
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_attr_getvalueof(o, attr, S(name), &ac, &av) == 0 && ac > 0) out = av[0];
  if (av) sysmem_freeptr(av);
  return out;
}

void greedy_attributes(t_autobinder *x, t_symbol *boxname, t_object *o) {
  long n = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(o, &n, &names) || !names) return;
  t_object *box = box_named(x, boxname);
  for (long i = 0; i < n; i++) {
    t_symbol *an = names[i];
    t_object *a = (t_object *)object_attr_get(o, an);
    if (!a) continue;
    t_atom inv = meta(o, an, "invisible"), jb = meta(o, an, "jboxattr"), al = meta(o, an, "alias");
    // Hidden attributes, those of the box itself, aliases of others and those a user can neither
    // read nor write are skipped.
    if (atom_gettype(&inv) == ATOM_LONG && atom_getlong(&inv)) continue;
    if (atom_gettype(&jb) == ATOM_LONG && atom_getlong(&jb)) continue;
    if (atom_gettype(&al) == ATOM_SYMBOL && !no_name(atom_getsym(&al))) continue;
    if (!object_attr_usercanget(o, an) && !object_attr_usercanset(o, an)) continue;
    // Box "gain" with attribute "color" is bound as "gain::color", which the value functions later
    // split again through the patcher.
    std::string full = std::string(boxname->s_name) + "::" + an->s_name;
    t_symbol *bound = S(full.c_str());
    t_symbol *type = (t_symbol *)object_method(a, S("gettype"));
    t_object *dyn = attribute_new(bound->s_name, type ? type : S("atom"), 0, (method)dyn_get, (method)dyn_set);
    if (!dyn || object_addattr(x, dyn)) continue;
    // The key maps to the box, not to the attribute; the attribute is worked out from the name at
    // each access.
    hashtab_store(x->bindings, bound, box);
    {
      Busy busy(x);
      pattr_common_exclude(x->exclname, bound, nullptr);
    }
    queue_new(x, bound);
  }
  sysmem_freeptr(names);
}

/* the include cords' destinations, with the inlet each reaches */
template <class F>
void each_cord(t_autobinder *x, long outlet, F &&fn) {
  if (!x->patcher || !x->box) return;
  // The cords are collected before any is handled, because the callbacks may disconnect them and
  // so change the list being walked.
  std::vector<std::pair<t_object *, long>> cords;
  for (t_object *l = jpatcher_get_firstline(x->patcher); l; l = jpatchline_get_nextline(l))
    if (jpatchline_get_box1(l) == x->box && jpatchline_get_outletnum(l) == outlet)
      cords.push_back({jpatchline_get_box2(l), jpatchline_get_inletnum(l)});
  for (auto &c : cords) fn(c.first, c.second);
}

/* a cord to an inlet but the left one goes, with the error for its kind */
bool refuse_inlet(t_autobinder *x, long outlet, t_object *box, long inlet, const char *outlet_word) {
  // True tells the caller to skip this box.
  if (inlet == 0) return false;
  t_object *o = jbox_get_object(box);
  if (o && object_classname(o) == S("outlet")) {
    object_error((t_object *)x, "%s", outlet_word);
    pattr_common_disconnect_box(x->patcher, x->box, outlet, box, 0);
  } else {
    object_error((t_object *)x, "can only connect to a left inlet");
    pattr_common_disconnect_box(x->patcher, x->box, outlet, box, inlet);
  }
  return true;
}

bool include_destination(t_autobinder *x, t_object *box) {
  bool found = false;
  each_cord(x, 0, [&](t_object *b, long inlet) { found |= b == box && inlet == 0; });
  return found;
}

}  // namespace

// The bits add up: an object with a value and attributes gives 17, a pattr with attributes only
// 16. So a nonzero result does not by itself mean there is a value to bind.
long autobinder_isvalid(t_object *o) {
  if (!o) return 0;
  long bits = 0;
  t_symbol *cls = object_classname(o);
  if (pattr_common_validate_method(o, S("getvalueof")) && cls != pattr_sym.pattr && cls != pattr_sym.statevault)
    bits |= AB_VALUE;
  t_class *c = object_class(o);
  if (c && !(c->c_flags & CLASS_FLAG_NOATTRIBUTES)) bits |= AB_GREEDY;
  return bits;
}

// Cords to any inlet count here; unsuitable ones are refused later, in the pass itself.
bool autobinder_has_cords(t_autobinder *x, long outlet) {
  bool any = false;
  each_cord(x, outlet, [&](t_object *, long) { any = true; });
  return any;
}

void autobinder_store(t_autobinder *x, t_symbol *name, t_object *box, long bits, bool include, t_object *o) {
  if (bits & AB_VALUE) {
    // A name already bound has its attribute, so only the box behind it is replaced. For a new
    // name the binding is stored only if the attribute could be added, which keeps the two
    // together.
    if (!is_bound(x, name)) {
      t_object *dyn = attribute_new(name->s_name, S("atom"), 0, (method)dyn_get, (method)dyn_set);
      if (dyn && object_addattr(x, dyn) == 0) hashtab_store(x->bindings, name, box);
    } else {
      hashtab_store(x->bindings, name, box);
    }
  }
  {
    // The new table entry makes other autobinders of the patcher drop the name. Busy keeps this
    // one from reacting in the same way and losing the binding just made.
    Busy busy(x);
    pattr_common_exclude(x->exclname, name, nullptr);
  }
  queue_new(x, name);
  if (include && x->greedy && (bits & AB_GREEDY) && o) greedy_attributes(x, name, o);
}

// Leaves the shared table alone: callers that give the name up release it there themselves, while
// a name lost to another autobinder must keep its entry.
void autobinder_chuck(t_autobinder *x, t_symbol *name) {
  if (!is_bound(x, name)) return;
  hashtab_chuckkey(x->bindings, name);
  object_deleteattr(x, name);
}

void autobinder_notify_free(t_autobinder *x) {
  long n = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(x->bindings, &n, &keys) || !keys) return;
  // All notices go out before the first binding is removed, so a listener can still look the names
  // up.
  for (long i = 0; i < n; i++) object_notify(x, pattr_sym.autobinder_notify_free, keys[i]);
  // Releasing a name triggers hashtab_entry_free; without Busy this autobinder could take the name
  // straight back.
  Busy busy(x);
  for (long i = 0; i < n; i++) {
    autobinder_chuck(x, keys[i]);
    pattr_common_include(x->exclname, keys[i], nullptr);
  }
  sysmem_freeptr(keys);
}

void autobinder_attach(t_autobinder *x) {
  if (x->includemode || !x->patcher) return;
  long n = 0;
  t_symbol **names = nullptr;
  object_method(x->patcher, S("getboxnames"), &n, &names);
  for (long i = 0; i < n; i++) {
    t_symbol *name = names[i];
    t_object *box = box_named(x, name);
    if (!box || box == x->box) continue;
    t_object *o = jbox_get_object(box);
    long bits = autobinder_isvalid(o);
    if (!o || !bits) continue;
    // A name in the shared table is left to its holder, even when that is this autobinder, so a
    // repeated call adds nothing twice.
    if (locally_excluded(x, name) || in_table(x, name)) continue;
    autobinder_store(x, name, box, bits, false, o);
  }
  if (names) sysmem_freeptr(names);
}

void autobinder_include(t_autobinder *x) {
  x->includemode = 1;
  // Starts from nothing, so boxes whose cord has been removed drop out.
  autobinder_notify_free(x);
  long count = 0;
  each_cord(x, 0, [&](t_object *box, long inlet) {
    if (refuse_inlet(x, 0, box, inlet, "does not support the outlet object")) return;
    t_object *o = jbox_get_object(box);
    long bits = autobinder_isvalid(o);
    if (!bits) {
      object_error((t_object *)x, "does not support this object");
      pattr_common_disconnect_box(x->patcher, x->box, 0, box, 0);
      return;
    }
    t_symbol *name = name_of(x, box);
    if (!name) return;
    t_object *owner = pattr_common_isexcluded(x->exclname, name);
    // An entry without an owner does not block, so a cord can claim a name that another autobinder
    // holds; a foreign owner does, and the cord is removed.
    if (locally_excluded(x, name) || (owner && owner != (t_object *)x)) {
      pattr_common_disconnect_box(x->patcher, x->box, 0, box, 0);
      return;
    }
    autobinder_store(x, name, box, bits, true, o);
    count++;
  });
  // Only boxes really stored are counted. If each cord was refused, the object goes back to
  // binding the patcher's named boxes.
  if (!count) {
    x->includemode = 0;
    autobinder_attach(x);
  }
}

void autobinder_exclude(t_autobinder *x) {
  // Rebuilt from the present cords, so a box whose exclude cord is gone can be bound again by the
  // pass at the end.
  hashtab_clear(x->local);
  x->exclmode = 1;
  long count = 0;
  each_cord(x, 1, [&](t_object *box, long inlet) {
    if (refuse_inlet(x, 1, box, inlet, "autobinder: does not support the outlet object")) return;
    t_object *o = jbox_get_object(box);
    if (!autobinder_isvalid(o)) {
      object_error((t_object *)x, "does not support this object");
      pattr_common_disconnect_box(x->patcher, x->box, 1, box, 0);
      return;
    }
    t_symbol *name = name_of(x, box);
    if (!name) return;
    {
      Busy busy(x);
      // Released in the shared table as well, so another autobinder may take the excluded name.
      pattr_common_include(x->exclname, name, nullptr);
      hashtab_store(x->local, name, box);
      autobinder_chuck(x, name);
    }
    object_notify(x, pattr_sym.autobinder_notify_free, name);
    count++;
  });
  if (!count) x->exclmode = 0;
  autobinder_include(x);
}

void autobinder_rules_notify(t_autobinder *x, t_symbol *msg, void *sender, void *data) {
  t_symbol *name = (t_symbol *)data;
  if (x->excltab && sender == (void *)x->excltab) {
    if (x->busy || !name) return;
    if (msg == S("hashtab_entry_new")) {
      // Somebody else has taken the name, so the binding here gives way.
      if (is_bound(x, name)) {
        autobinder_chuck(x, name);
        object_notify(x, pattr_sym.autobinder_notify_free, name);
      }
    } else if (msg == S("hashtab_entry_free")) {
      // A released name is picked up only when binding freely; in include mode the cords alone
      // decide.
      if (locally_excluded(x, name) || x->includemode) return;
      // The name may have been released because its box lost it; then no box is found and nothing
      // is bound.
      if (t_object *box = box_named(x, name))
        if (box != x->box) autobinder_store(x, name, box, AB_VALUE, false, jbox_get_object(box));
    }
    return;
  }
  if (!x->patcher || sender != (void *)x->patcher || !name) return;
  if (msg == S("varname_set")) {
    if (g_naming || x->loading) return;
    t_object *box = box_named(x, name);
    t_object *o = box && box != x->box ? jbox_get_object(box) : nullptr;
    if (!o) return;
    long bits = autobinder_isvalid(o);
    // A newly named box counts in include mode only if an include cord reaches its left inlet.
    if (x->includemode && !include_destination(x, box)) return;
    if (!bits || locally_excluded(x, name)) return;
    t_object *owner = pattr_common_isexcluded(x->exclname, name);
    if (owner && owner != (t_object *)x) return;
    autobinder_store(x, name, box, bits, x->includemode, o);
  } else if (msg == S("varname_unset")) {
    autobinder_chuck(x, name);
    {
      Busy busy(x);
      // The name is given back to the shared table even if it was not bound here, so the entry
      // does not outlive the box's name.
      pattr_common_include(x->exclname, name, nullptr);
    }
    object_notify(x, pattr_sym.autobinder_notify_free, name);
  }
}
