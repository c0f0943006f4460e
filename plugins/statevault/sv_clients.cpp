/* statevault client settings and queries: values read and set by path,
   the dump and grab walks, priority, interpolation, activity, aliases and
   subscriptions.  The alias table maps alias to path; an item's alias and
   its table entry change together.  Runs in the sending thread. */
#include <cstring>
#include <string>

#include "plugins/statevault/statevault.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
// A null symbol counts as no name, just as the empty one does, so an unset alias or name needs no
// separate null test.
bool no_name(t_symbol *s) { return !s || !*s->s_name; }

void mark_dirty(t_statevault *x) {
  if (x->dirty && x->patcher) jpatcher_set_dirty(x->patcher, 1);
}

t_symbol *alias_path(t_statevault *x, t_symbol *alias) {
  t_object *p = nullptr;
  // hashtab_lookup returns zero when the key is there, so a nonzero result means no such alias.
  // The table holds the path symbol itself, cast to t_object; it is cast back here and must not be
  // used as an object.
  if (no_name(alias) || hashtab_lookup(x->aliases, alias, &p) || !p) return nullptr;
  return (t_symbol *)p;
}

/* The object a path names and the attribute it ends with (null for the
   object's own value); an alias of that text stands for its path. */
t_object *resolve_value(t_statevault *x, t_symbol *path, t_symbol **attr) {
  *attr = nullptr;
  if (!x->patcher || no_name(path)) return nullptr;
  t_object *box = jpatcher_resolvebox(x->patcher, path, attr);
  if (!box) {
    t_symbol *p = alias_path(x, path);
    if (p) box = jpatcher_resolvebox(x->patcher, p, attr);
  }
  t_object *o = box ? jbox_get_object(box) : nullptr;
  // When the object found lacks the attribute the path ends with, the object inside it, if there
  // is one, takes its place. That inner object is not tested for the attribute.
  if (o && *attr && !object_attr_get(o, *attr)) {
    if (t_object *inner = jbox_get_object(o)) o = inner;
  }
  return o;
}

void output_value(t_statevault *x, t_symbol *selector, t_symbol *path) {
  t_symbol *attr = nullptr;
  t_object *o = resolve_value(x, path, &attr);
  if (!o) return;
  long ac = 0;
  t_atom *av = nullptr;
  // ac and av start as zero and null, so the getter allocates the atoms and we own them. They are
  // freed even after an error, when nothing is sent.
  t_zek_err err = attr ? object_attr_getvalueof(o, attr, &ac, &av) : object_getvalueof(o, &ac, &av);
  if (!err) sv_out(x, selector, ac, av);
  if (av) sysmem_freeptr(av);
}

/* The listing walk: boxless items and their subtrees are skipped, groups
   and levels entered, unnamed leaves skipped. */
template <class F>
void each_client(t_linklist *list, F &&fn) {
  statevault_sort(list);
  sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    if (!it->object) return false;
    // A group is entered whatever its name, so this test must come before the name test. An
    // unnamed level that is not a group is skipped with everything below it.
    if (it->group && it->children) each_client(it->children, fn);
    else if (no_name(it->name)) return false;
    else if (it->children) each_client(it->children, fn);
    else fn(it);
    return false;
  });
}

void out_done(t_statevault *x, t_symbol *selector) {
  t_atom a;
  atom_setsym(&a, sv_sym.done);
  sv_out(x, selector, 1, &a);
}

t_pattritem *item_arg(t_statevault *x, long ac, t_atom *av, long need) {
  // need counts the name itself: 2 asks for a name and at least one argument after it. Callers
  // treat null as nothing to do and send no answer.
  if (!x->items || ac < need || atom_gettype(av) != ATOM_SYMBOL) return nullptr;
  return statevault_find(x, atom_getsym(av));
}

/* answers selector with the name as sent and one value */
void answer(t_statevault *x, const char *selector, t_atom *as_sent, t_atom value) {
  t_atom out[2] = {*as_sent, value};
  sv_out(x, S(selector), 2, out);
}

t_atom long_atom(long n) {
  t_atom a;
  atom_setlong(&a, n);
  return a;
}

void remove_alias(t_statevault *x, t_pattritem *it) {
  if (no_name(it->alias)) return;
  // The alias is the table key, so the entry goes while the item still holds it. Clearing the
  // field first would leave an entry answering for the old alias.
  hashtab_chuckkey(x->aliases, it->alias);
  it->alias = nullptr;
}

}  // namespace

void statevault_anything(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  if (!s || !x->items) return;
  const char *name = s->s_name;
  // The text after get is both the path and the selector of the reply: getfoo::bar sends the value
  // of foo::bar under foo::bar. A bare get fails the second test and is taken as a path to set.
  if (!strncmp(name, "get", 3) && name[3]) {
    t_symbol *path = S(name + 3);
    output_value(x, path, path);
    return;
  }
  t_symbol *attr = nullptr;
  t_object *o = resolve_value(x, s, &attr);
  if (!o) return;
  /* a set by path is the sender's own change: outputmode 3 and 4 stay quiet */
  char mode = x->outputmode;
  if (mode == 3 || mode == 4) x->outputmode = 0;
  if (attr) object_attr_setvalueof(o, attr, ac, av);
  else object_setvalueof(o, ac, av);
  x->outputmode = mode;
}

void statevault_dump(t_statevault *x) {
  if (x->items) each_client(x->items, [&](t_pattritem *it) { output_value(x, it->path, it->path); });
  // The closing done goes out even when there are no items, so a receiver can rely on it as the
  // end of the list.
  out_done(x, S("dump"));
}

void statevault_grab(t_statevault *x) {
  if (!x->items) return;
  each_client(x->items, [&](t_pattritem *it) { statevault_item_refresh(x, it); });
  sv_windows_refresh(x);
}

void statevault_locate(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL || !x->patcher) return;
  t_symbol *path = atom_getsym(av), *attr = nullptr;
  t_object *holder = nullptr;
  t_object *box = jpatcher_resolvebox_ex(x->patcher, path, &attr, &holder);
  if (!box || !holder) {
    // The first lookup may have filled in holder without finding a box. It is cleared so that the
    // test below sees what the alias lookup found and nothing older.
    holder = nullptr;
    if (t_symbol *p = alias_path(x, path)) box = jpatcher_resolvebox_ex(x->patcher, p, &attr, &holder);
  }
  if (box && holder) object_method(holder, S("front"));
  else object_post((t_object *)x, "no parent patcher found");
}

void statevault_getpriority(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  t_pattritem *it = item_arg(x, ac, av, 1);
  if (!it) return;
  answer(x, "priority", av, long_atom(it->priority));
}

void statevault_interp(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  t_pattritem *it = item_arg(x, ac, av, 2);
  // Only leaves take an interpolation setting. What follows the name is passed on whole, hence ac
  // - 1 and av + 1.
  if (!it || it->children) return;
  statevault_item_set_interp(it, ac - 1, av + 1);
  mark_dirty(x);
  sv_windows_item(x, it);
}

void statevault_getinterp(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  t_pattritem *it = item_arg(x, ac, av, 1);
  if (!it) return;
  t_atom out[3];
  out[0] = av[0];
  atom_setsym(out + 1, pattr_common_interp2sym(it->interp));
  long n = 2;
  // Modes 2 to 5 carry a number and mode 6 a table name: mode 3 with 0.5 answers name, mode, 0.5,
  // while mode 1 answers just name and mode.
  if (it->interp >= 2 && it->interp <= 5) atom_setfloat(out + n++, it->interp_arg);
  else if (it->interp == 6) atom_setsym(out + n++, it->tablename ? it->tablename : pattr_sym.empty);
  sv_out(x, S("interp"), n, out);
}

void statevault_active(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  t_pattritem *it = item_arg(x, ac, av, 2);
  if (!it) return;
  statevault_item_set_active(it, (long)atom_getlong(av + 1));
  mark_dirty(x);
  // With activewritemode at 0 a change of activity concerns the patcher alone; otherwise the store
  // counts as changed too.
  if (x->activewritemode) statevault_store_dirty(x, 1);
  sv_windows_item(x, it);
}

void statevault_getactive(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  t_pattritem *it = item_arg(x, ac, av, 1);
  if (!it) return;
  answer(x, "active", av, long_atom(it->active ? 1 : 0));
}

void statevault_alias(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL || no_name(atom_getsym(av))) return;
  t_symbol *path = atom_getsym(av);
  t_symbol *alias = ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL ? atom_getsym(av + 1) : pattr_sym.empty;
  if (x->loading) {
    if (!no_name(alias)) x->pending_aliases->push_back({alias, path});
    return;
  }
  t_object *found = nullptr;
  if (!x->items || hashtab_lookup(x->paths, path, &found) || !found) return;
  t_pattritem *it = (t_pattritem *)found;
  t_symbol *old = no_name(it->alias) ? pattr_sym.empty : it->alias;
  // Symbols from gensym are unique per text, so comparing pointers compares names. Repeating the
  // alias an item already has ends here; the uniqueness test below would refuse it.
  if (alias == old) return;
  if (no_name(alias)) {
    remove_alias(x, it);
  } else if (strchr(alias->s_name, ':')) {
    object_error((t_object *)x, "alias cannot contain separator ('%s')", "::");
    return;
  } else if (alias_path(x, alias)) {
    object_error((t_object *)x, "alias must be unique");
    return;
  } else {
    // Both refusals have returned by now, so the old alias is dropped only once the new one is
    // accepted. The table gets the item's own path symbol.
    remove_alias(x, it);
    hashtab_store(x->aliases, alias, (t_object *)it->path);
    it->alias = alias;
  }
  mark_dirty(x);
  sv_windows_refresh(x);
}

// Applies the pairs queued by statevault_alias during loading, in order and without messages. A
// pair is dropped when its path is unknown, its item already has an alias, or its alias is taken
// or holds a colon, so the first pair for an item or an alias wins. The queue is then emptied and
// dropped pairs are not tried again.
void statevault_alias_attach(t_statevault *x) {
  if (!x->pending_aliases) return;
  for (auto &pa : *x->pending_aliases) {
    t_object *found = nullptr;
    if (hashtab_lookup(x->paths, pa.second, &found) || !found) continue;
    t_pattritem *it = (t_pattritem *)found;
    if (!no_name(it->alias) || alias_path(x, pa.first) || strchr(pa.first->s_name, ':')) continue;
    hashtab_store(x->aliases, pa.first, (t_object *)it->path);
    it->alias = pa.first;
  }
  x->pending_aliases->clear();
}

void statevault_getalias(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  t_pattritem *it = item_arg(x, ac, av, 1);
  if (!it) return;
  t_atom out[2];
  // Unlike the other queries this one replies with the item's stored path, not the name as sent.
  // An item without an alias answers with the empty symbol.
  atom_setsym(out, it->path);
  atom_setsym(out + 1, no_name(it->alias) ? pattr_sym.empty : it->alias);
  sv_out(x, S("alias"), 2, out);
}

void statevault_resolvealias(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  t_symbol *p = alias_path(x, atom_getsym(av));
  t_atom path;
  // An unknown alias is answered too, with the empty symbol in place of a path.
  atom_setsym(&path, p ? p : pattr_sym.empty);
  answer(x, "resolvealias", av, path);
}

t_symbol *statevault_alias_lookup(t_statevault *x, t_symbol *path) {
  t_object *found = nullptr;
  if (!x->items || !path || hashtab_lookup(x->paths, path, &found) || !found) return nullptr;
  t_symbol *a = ((t_pattritem *)found)->alias;
  return no_name(a) ? nullptr : a;
}

void statevault_getsubscriptionlist(t_statevault *x) {
  sv_each<t_symbol>(x->subscriptions, [&](t_symbol *s) {
    t_atom a;
    atom_setsym(&a, s);
    sv_out(x, sv_sym.subscriptionlist, 1, &a);
    return false;
  });
  out_done(x, sv_sym.subscriptionlist);
}
