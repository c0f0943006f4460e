/* autobinder: the box class that binds its patcher's named boxes as clients
   of the state system.  Each bound name is a dynamic attribute reading or
   writing its box's value; the values are kept in the patcher document
   and applied again after the queued load step, once the patcher has made
   every box.  Main thread. */
#include "plugins/autobinder/autobinder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "plugins/common/ext_common.h"

namespace {

// Exposes the values of a patcher's named boxes as attributes of one object, saves them with the
// patcher and puts them back on loading. Construction builds the tables, copies saved values to
// the pending list and queues load_step. That step settles the object's own name, attaches to the
// box, the patcher and the shared exclusion table, runs the binding rules and applies the pending
// values last, since a value can only be set on a bound name. Later reads and writes go through
// autobinder_getvalue and autobinder_setvalue, which start from the bindings table. Notifications
// other than the freeing of the own box are passed to the rules.
t_symbol *S(const char *s) { return gensym(s); }
bool no_name(t_symbol *s) { return !s || !*s->s_name; }
t_class *s_class;

// The dirty attribute decides whether a change of the box's name counts as an edit of the patcher.
void mark_dirty(t_autobinder *x) {
  if (x->dirty && x->patcher) jpatcher_set_dirty(x->patcher, 1);
}

void dumpout(t_autobinder *x, t_symbol *s, long ac, t_atom *av) { object_obex_dumpout(x, s, ac, av); }

// Copies the keys, frees the host's array and sorts by byte order, so output and saved data do not
// depend on hash order; "Zoom" comes before "gain". The result is a copy, so bindings may change
// while a caller walks it. It is empty when the table gives no keys.
std::vector<t_symbol *> sorted_names(t_autobinder *x) {
  long n = 0;
  t_symbol **keys = nullptr;
  std::vector<t_symbol *> out;
  if (hashtab_getkeys(x->bindings, &n, &keys) == 0 && keys) out.assign(keys, keys + n);
  if (keys) sysmem_freeptr(keys);
  std::sort(out.begin(), out.end(), [](t_symbol *a, t_symbol *b) { return strcmp(a->s_name, b->s_name) < 0; });
  return out;
}

// A key stored with a null box counts as not bound.
bool bound(t_autobinder *x, t_symbol *name) {
  t_object *b = nullptr;
  return name && hashtab_lookup(x->bindings, name, &b) == 0 && b;
}

/* ---- naming ---- */

/* gives the box a name as the name setter does; false when refused */
bool give_box_name(t_autobinder *x, t_symbol *want) {
  // An empty wish is replaced by a unique symbol, so callers must read the box's name back instead
  // of assuming they got what they asked for.
  if (no_name(want)) want = symbol_unique();
  if (object_attr_setsym(x->box, pattr_sym.varname, want)) return false;
  mark_dirty(x);
  return true;
}

// Silent while loading: load_step sends the same message itself once the bindings are made.
void announce(t_autobinder *x) {
  if (!x->loading) pattr_common_bubble((t_object *)x, pattr_sym.autobinder_new);
}

// Setter of the name attribute. Without a box it only records the wish; with one, the box's name
// is what counts, and x->name follows it.
t_zek_err set_name(t_autobinder *x, void *, long ac, t_atom *av) {
  t_symbol *want = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
  if (!x->box) {
    x->name = want;
    return 0;
  }
  t_symbol *cur = pattr_common_jbox_get_varname(x->box);
  // A box name that already derives from the wanted one is kept, so the box is not renamed
  // needlessly.
  if (!cur || !pattr_common_derivative_name(want, cur)) {
    if (!give_box_name(x, want)) {
      object_error((t_object *)x, "could not change name");
      return -1;
    }
  }
  // Read back from the box, since an empty wish has become a unique symbol by now. The attachment
  // is renewed only when the name really changed.
  t_symbol *now = pattr_common_jbox_get_varname(x->box);
  if (now && now != x->name) {
    pattr_common_attach_byptr((t_object *)x, x->box);
    x->name = now;
  }
  announce(x);
  return 0;
}

// Clock callback started by m_notify. Symbols are unique, so comparing pointers compares names. A
// box that has lost its name passes an empty symbol to set_name, which then gives it a unique one.
void name_check(t_autobinder *x) {
  if (!x->box) return;
  t_symbol *boxname = pattr_common_jbox_get_varname(x->box);
  if (boxname != x->name) {
    t_atom a;
    atom_setsym(&a, boxname ? boxname : S(""));
    object_attr_setvalueof(x, pattr_sym.name, 1, &a);
  }
}

/* ---- the load step ---- */

void apply_pending(t_autobinder *x) {
  // The values go out in list order, and the result of each set is ignored, so a name that is not
  // bound is skipped. With autorestore off the values are discarded, yet "restore" is still sent;
  // with nothing pending, nothing is sent.
  if (!x->pending || x->pending->empty()) return;
  if (x->autorestore)
    for (t_ab_pending &p : *x->pending) autobinder_setvalue(x, p.name, (long)p.atoms.size(), p.atoms.data());
  x->pending->clear();
  dumpout(x, S("restore"), 0, nullptr);
}

// Runs from loadq. The loading flag is cleared further down, so a second run does nothing.
void load_step(t_autobinder *x) {
  if (!x->loading || !x->box || !x->patcher) return;
  t_symbol *boxname = pattr_common_jbox_get_varname(x->box);
  if (boxname && pattr_common_derivative_name(x->name, boxname)) {
    x->name = boxname;
  } else if (!give_box_name(x, x->name)) {
    object_error((t_object *)x, "error instantiating object");
  } else if (t_symbol *now = pattr_common_jbox_get_varname(x->box)) {
    x->name = now;
  }
  pattr_common_attach_byptr((t_object *)x, x->box);
  // The patcher attachment brings the varname_set and varname_unset messages that keep bindings in
  // step with names.
  pattr_common_attach_byptr((t_object *)x, x->patcher);
  x->excltab = pattr_common_exclude_table(x->patcher, 1);
  x->exclname = pattr_common_exclude_name(x->patcher);
  // Attached so that names taken or released by other autobinders of the patcher reach
  // autobinder_rules_notify.
  if (x->excltab) object_attach_byptr(x, x->excltab);
  // The typed attributes are applied while loading is still set: their setters then neither
  // announce a name nor queue an include pass, and the binding below already sees the final greedy
  // value.
  if (x->args) {
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(x->args, &ac, &av);
    attr_args_process(x, (short)ac, av);
  }
  // Exclusions come first, so the local table is filled before boxes are bound below.
  if (autobinder_has_cords(x, 1)) {
    x->exclmode = 1;
    autobinder_exclude(x);
  }
  x->loading = 0;
  if (autobinder_has_cords(x, 0)) {
    x->includemode = 1;
    autobinder_include(x);
  } else {
    autobinder_attach(x);
  }
  pattr_common_bubble((t_object *)x, pattr_sym.autobinder_new);
  // Must come after the binding above: autobinder_setvalue returns -1 for a name that is not in
  // the table.
  apply_pending(x);
}

/* ---- attributes ---- */

t_zek_err set_autoname(t_autobinder *x, void *, long ac, t_atom *av) {
  // No argument means on. Only boxes present at this moment are named, and turning the attribute
  // off takes no name away.
  x->autoname = ac > 0 && av ? atom_getlong(av) != 0 : 1;
  if (!x->autoname || !x->patcher) return 0;
  for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    // Only unnamed boxes whose object has a value of its own are named; one that merely has
    // attributes is left alone.
    if (!o || !(autobinder_isvalid(o) & AB_VALUE) || pattr_common_jbox_get_varname(b)) continue;
    t_symbol *cls = object_classname(o);
    // cls goes in as the class name and comes back as a name unique in the patcher.
    if (jpatcher_uniqueboxname((t_jpatcher *)x->patcher, &cls)) jbox_set_varname(b, cls);
    if (!pattr_common_jbox_get_varname(b)) object_error((t_object *)x, "autobinder: could not name box");
  }
  return 0;
}

t_zek_err set_greedy(t_autobinder *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  // Reduced to 0 or 1 before comparing, so sending 5 while greedy is already on causes no new
  // pass.
  char g = atom_getlong(av) != 0;
  if (g == (x->greedy != 0)) return 0;
  x->greedy = g;
  // Attributes of included boxes are bound during the include pass, so a change of mode needs the
  // pass again. While loading, load_step runs it anyway.
  if (!x->loading) qelem_set(x->includeq);
  return 0;
}

/* ---- messages ---- */

void m_bang(t_autobinder *x) { outlet_bang((t_outlet *)x->pass); }
void m_int(t_autobinder *x, t_atom_long n) { outlet_int((t_outlet *)x->pass, n); }
void m_float(t_autobinder *x, double f) { outlet_float((t_outlet *)x->pass, f); }
void m_list(t_autobinder *x, t_symbol *s, long ac, t_atom *av) { outlet_list((t_outlet *)x->pass, s, (short)ac, av); }

// The array belongs to this function once the host has filled it, and it is freed whether or not
// the read succeeded. A failed read sends nothing.
void send_value(t_autobinder *x, t_symbol *name) {
  long ac = 0;
  t_atom *av = nullptr;
  if (autobinder_getvalue(x, name, &ac, &av) == 0) dumpout(x, name, ac, av);
  if (av) sysmem_freeptr(av);
}

// The "get" form is tried first, then a bound name, then the pass outlet. With "gain" bound,
// "getgain" reports it and "gain 3" sets it; "getfoo" with no "foo" bound is looked up as a name
// itself and otherwise passed on. A bare "get" never counts as the prefix.
void m_anything(t_autobinder *x, t_symbol *s, long ac, t_atom *av) {
  if (!s) return;
  if (!strncmp(s->s_name, "get", 3) && s->s_name[3] && bound(x, S(s->s_name + 3))) {
    send_value(x, S(s->s_name + 3));
    return;
  }
  if (bound(x, s)) {
    autobinder_setvalue(x, s, ac, av);
    return;
  }
  outlet_anything((t_outlet *)x->pass, s, (short)ac, av);
}

void m_getattributes(t_autobinder *x) {
  std::vector<t_symbol *> names = sorted_names(x);
  std::vector<t_atom> out(names.size());
  for (size_t i = 0; i < names.size(); i++) atom_setsym(&out[i], names[i]);
  dumpout(x, S("attributes"), (long)out.size(), out.data());
}

void m_getstate(t_autobinder *x) {
  for (t_symbol *n : sorted_names(x)) send_value(x, n);
}

// Finds the record for a name or appends an empty one. The pointer is good only until the list
// grows again.
t_ab_pending *pending_for(t_autobinder *x, t_symbol *name) {
  for (t_ab_pending &p : *x->pending)
    if (p.name == name) return &p;
  x->pending->push_back({name, {}, 0});
  return &x->pending->back();
}

/* Legacy value chunks: a chunk past its record is dropped whole. */
void m_prestore(t_autobinder *x, t_symbol *, long ac, t_atom *av) {
  // The arguments are name, total, offset and then at least one atom, so fewer than four carry no
  // data.
  if (ac < 4 || atom_gettype(av) != ATOM_SYMBOL) return;
  t_symbol *name = atom_getsym(av);
  long total = (long)atom_getlong(av + 1), offset = (long)atom_getlong(av + 2);
  t_ab_pending *p = pending_for(x, name);
  // The first chunk fixes the size, at most 1048576 atoms; later totals are not used. Filling with
  // integer 0 leaves a defined value where a chunk never arrives.
  if (p->atoms.empty() && total > 0 && total <= 1 << 20) {
    p->atoms.assign((size_t)total, t_atom());
    for (t_atom &a : p->atoms) atom_setlong(&a, 0);
    p->total = total;
  }
  // For "gain 4 2 7 8" ac is 5, so n is 2 and slots 2 and 3 of 4 are written. With offset 3 the
  // end would be 5, past 4, and neither atom is stored.
  long n = ac - 3;
  if (offset < 0 || offset + n > (long)p->atoms.size()) {
    object_error((t_object *)x, "prestore chunk for %s does not fit its value: dropped", name->s_name);
    return;
  }
  for (long i = 0; i < n; i++) p->atoms[(size_t)(offset + i)] = av[3 + i];
}

t_zek_err m_ap_setvalueof(t_autobinder *x, t_symbol *name, long ac, t_atom *av) {
  return autobinder_setvalue(x, name, ac, av);
}
t_zek_err m_ap_getvalueof(t_autobinder *x, t_symbol *name, long *ac, t_atom **av) {
  return autobinder_getvalue(x, name, ac, av);
}
void *m_true(t_autobinder *) { return (void *)1; }
void *m_getp(t_autobinder *x) { return x->patcher; }
void *m_getn(t_autobinder *x) { return x->name; }
void m_bubble_now(t_autobinder *x) { announce(x); }
// Hands out the live table, not a copy: it changes as names are bound and is freed with this
// object.
void m_getattachtab(t_autobinder *x, t_hashtab **tab, void *) {
  if (tab) *tab = x->bindings;
}
void *m_resolvename(t_autobinder *x, t_symbol *name) {
  t_object *b = nullptr;
  return name && hashtab_lookup(x->bindings, name, &b) == 0 ? b : nullptr;
}

// Queued instead of run at once; setting a queue element that is already set adds no second run,
// so several cords drawn in a row share one pass.
void m_userconnect(t_autobinder *x, void *outlet) {
  if (outlet == x->include_out) qelem_set(x->includeq);
  else if (outlet == x->exclude_out) qelem_set(x->excludeq);
}

void m_notify(t_autobinder *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The name is compared 250 milliseconds later, not inside the notification.
  if (sender && sender == (void *)x->box && msg == pattr_sym.free_) {
    clock_fdelay(x->nameclock, 250.);
    return;
  }
  autobinder_rules_notify(x, msg, sender, data);
}

// Without bindings no "restore" entry is written, and names that give no atoms are left out.
void m_appendtodictionary(t_autobinder *x, t_dictionary *d) {
  if (!d || !hashtab_getsize(x->bindings)) return;
  t_dictionary *restore = dictionary_new();
  for (t_symbol *n : sorted_names(x)) {
    long ac = 0;
    t_atom *av = nullptr;
    if (autobinder_getvalue(x, n, &ac, &av) == 0 && ac > 0) dictionary_appendatoms(restore, n, ac, av);
    if (av) sysmem_freeptr(av);
  }
  // The parent dictionary owns the nested one from here on, so it is not freed here.
  dictionary_appenddictionary(d, S("restore"), (t_object *)restore);
}

void m_assist(t_autobinder *, void *, long io, long index, char *text) {
  static const char *const kOut[] = {"include connection", "exclude connection", "passout", "dumpout"};
  strcpy(text, io == 1 ? "messages or data in" : index >= 0 && index < 4 ? kOut[index] : "");
}

void restore_from(t_autobinder *x, t_dictionary *d) {
  t_dictionary *restore = nullptr;
  if (!d || dictionary_getdictionary(d, S("restore"), (t_object **)&restore) || !restore) return;
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(restore, &n, &keys);
  std::vector<t_symbol *> names(keys, keys + n);
  if (keys) dictionary_freekeys(restore, n, keys);
  // Descending, the reverse of sorted_names: the pending list keeps this order, so "b" is applied
  // before "a".
  std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) { return strcmp(a->s_name, b->s_name) > 0; });
  for (t_symbol *k : names) {
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(restore, k, &ac, &av)) continue;
    // The atoms are copied because the list is used only at the load step, while the array stays
    // with the dictionary.
    x->pending->push_back({k, std::vector<t_atom>(av, av + ac), 0});
  }
}

// A first argument such as "long" is read as a type word and not as the object's name.
bool type_word(t_symbol *s) {
  for (const char *w : {"char", "long", "float32", "float64", "symbol", "object", "pointer", "atom"})
    if (s == S(w)) return true;
  return false;
}

void *autobinder_new(t_symbol *, long ac, t_atom *av) {
  auto *x = (t_autobinder *)object_alloc(s_class);
  if (!x) return nullptr;
  // Counts the arguments before the first attribute: "state @greedy 1" gives 1 and the name
  // "state", while "@greedy 1" gives 0 and an empty name.
  long plain = attr_args_offset((short)ac, av);
  t_symbol *name = plain > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
  x->name = type_word(name) ? S("") : name;
  // The host sets these symbols only around the making of a box, so they are read here and kept.
  x->patcher = pattr_sym.pound_p->s_thing;
  x->box = pattr_sym.pound_b->s_thing;
  x->pending = new std::vector<t_ab_pending>();
  restore_from(x, (t_dictionary *)S("#D")->s_thing);
  // Outlets are created from right to left: dumpout ends up rightmost, include_out is outlet 0 and
  // exclude_out outlet 1. The cord rules and m_assist rely on those numbers.
  object_obex_store(x, S("dumpout"), (t_object *)outlet_new(x, nullptr));
  x->pass = outlet_new(x, nullptr);
  x->exclude_out = outlet_new(x, nullptr);
  x->include_out = outlet_new(x, nullptr);
  x->bindings = hashtab_new(0);
  // By reference, so freeing or clearing the tables leaves the boxes alone; the patcher owns them.
  hashtab_flags(x->bindings, OBJ_FLAG_REF);
  x->local = hashtab_new(0);
  hashtab_flags(x->local, OBJ_FLAG_REF);
  x->loading = 1;
  x->autorestore = 1;
  x->args = atomarray_new(ac, av);
  x->loadq = qelem_new(x, (method)load_step);
  x->includeq = qelem_new(x, (method)autobinder_include);
  x->excludeq = qelem_new(x, (method)autobinder_exclude);
  x->nameclock = clock_new(x, (method)name_check);
  pattr_sym.pound_x->s_thing = (t_object *)x;
  // Outside a patcher no load step is queued, so loading stays set and nothing gets bound.
  if (x->patcher && x->box) qelem_set(x->loadq);
  return x;
}

void free_q(t_qelem *&q) {
  if (!q) return;
  qelem_unset(q);
  qelem_free(q);
  q = nullptr;
}

// The queue elements go first so that no queued pass can run on a half-freed object. Names are
// released next, while the bindings, the attributes and the shared table can still be reached; the
// tables are freed after that.
void autobinder_free(t_autobinder *x) {
  if (x->args) object_free(x->args);
  free_q(x->loadq);
  free_q(x->includeq);
  free_q(x->excludeq);
  autobinder_notify_free(x);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  if (x->box) object_detach_byptr(x, x->box);
  if (x->excltab) object_detach_byptr(x, x->excltab);
  object_free(x->bindings);
  object_free(x->local);
  if (x->nameclock) freeobject((t_object *)x->nameclock);
  delete x->pending;
}

// The type must match the one-byte flags in the record: a wider one would write over the
// neighbouring flags.
t_object *char_attr(const char *name, long offset, method setter = nullptr) {
  return attr_offset_new(name, S("char"), 0, nullptr, setter, offset);
}

}  // namespace

// The name itself tells what is read: "gain::color" resolves to a box and an attribute, plain
// "gain" to the object's own value. The caller frees the returned array.
t_zek_err autobinder_getvalue(t_autobinder *x, t_symbol *name, long *ac, t_atom **av) {
  t_object *box = nullptr;
  if (!name || hashtab_lookup(x->bindings, name, &box) || !box) return -1;
  t_object *o = jbox_get_object(box);
  if (!o) return -1;
  t_symbol *attr = nullptr;
  if (x->patcher && jpatcher_resolvebox(x->patcher, name, &attr) && attr) return object_attr_getvalueof(o, attr, ac, av);
  return object_getvalueof(o, ac, av);
}

// Chooses between attribute and value as autobinder_getvalue does, so a value read under a name
// can be written back under it.
t_zek_err autobinder_setvalue(t_autobinder *x, t_symbol *name, long ac, t_atom *av) {
  t_object *box = nullptr;
  if (!name || hashtab_lookup(x->bindings, name, &box) || !box) return -1;
  t_object *o = jbox_get_object(box);
  if (!o) return -1;
  t_symbol *attr = nullptr;
  if (x->patcher && jpatcher_resolvebox(x->patcher, name, &attr) && attr) return object_attr_setvalueof(o, attr, ac, av);
  return object_setvalueof(o, ac, av);
}

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  pattr_common_init();
  t_class *c = class_new("autobinder", (method)autobinder_new, (method)autobinder_free, (long)sizeof(t_autobinder),
                         nullptr, ATOM_VARIABLE, 0);
  // Tells the host where the obex pointer lies in the record; the stored dumpout outlet is found
  // through it.
  class_obexoffset_set(c, (long)offsetof(t_autobinder, obex));
  class_addattr(c, char_attr("autorestore", offsetof(t_autobinder, autorestore)));
  class_addattr(c, char_attr("autoname", offsetof(t_autobinder, autoname), (method)set_autoname));
  class_addattr(c, char_attr("dirty", offsetof(t_autobinder, dirty)));
  class_addattr(c, attr_offset_new("name", S("symbol"), 0, nullptr, (method)set_name, offsetof(t_autobinder, name)));
  class_addattr(c, char_attr("greedy", offsetof(t_autobinder, greedy), (method)set_greedy));
  class_addmethod(c, (method)m_bang, "bang", 0);
  class_addmethod(c, (method)m_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)m_float, "float", ATOM_FLOAT, 0);
  class_addmethod(c, (method)m_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_anything, "anything", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_prestore, "prestore", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)m_getattributes, "getattributes", 0);
  class_addmethod(c, (method)m_getstate, "getstate", 0);
  // Registered untyped from here on: several of these take raw C pointers, which a message's atoms
  // could not carry.
  class_addmethod(c, (method)m_ap_setvalueof, "ap_setvalueof", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_ap_getvalueof, "ap_getvalueof", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_true, "isautobinder", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getp, "getp", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getn, "getn", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_bubble_now, "bubble_now", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_getattachtab, "getattachtab", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_resolvename, "resolvename", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_userconnect, "userconnect", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_notify, "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_appendtodictionary, "appendtodictionary", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)m_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)object_obex_dumpout, "dumpout", ATOM_UNTYPED, 0);
  class_register(pattr_sym.box, c);
  s_class = c;
  return 0;
}
