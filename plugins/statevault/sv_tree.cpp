/* statevault's client tree: items for every patcher level and client
   below the store, claimed from announcements, named by "::" paths and
   kept sorted (stably) by priority; the mirror of each client's value;
   forgetting, purging and rebuilding.  An unbound item (no box) keeps its
   place, settings and slots until "purge".  No lock: the sending thread. */
#include <cstring>
#include <string>

#include "plugins/statevault/statevault.h"

namespace {

// Builds and maintains the tree of items that mirrors the patcher levels and clients a store can
// see. A harvest makes clients announce themselves; each announcement walks its chain of levels
// from the outside in, finds or creates an item per level, and binds it to a box. Binding enters
// the item in two tables, one by path and one by box or attribute object, and attaches the store
// so that later notices come back. Those notices refresh mirrors, add or forget items, or queue a
// new harvest. Entries must leave the tables before an item is unbound or freed.
t_symbol *S(const char *s) { return gensym(s); }
bool no_name(t_symbol *s) { return !s || !*s->s_name; }

// Set by statevault_classes_init, which has to run before any item, lookup or slot record is
// created.
t_class *s_item_class, *s_lookup_class, *s_slot_class;

// The outermost level has no box, so the top symbol itself stands in as its object.
bool is_top(void *o) { return o == (void *)pattr_sym.top; }

t_object *box_of(t_pattritem *it) { return it->object && !is_top(it->object) ? (t_object *)it->object : nullptr; }

t_symbol *class_of_box(t_object *box) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  return o ? object_classname(o) : nullptr;
}

void free_mirror(t_pattritem *it) {
  if (it->mirror) sysmem_freeptr(it->mirror);
  it->mirror = nullptr;
  it->mirror_count = 0;
}

/* ---- companion classes ---- */

void *item_new(t_symbol *name, t_statevault *owner) {
  t_pattritem *it = (t_pattritem *)object_alloc(s_item_class);
  if (!it) return nullptr;
  it->name = name ? name : pattr_sym.empty;
  it->path = pattr_sym.empty;
  it->interp = 1;
  it->tablename = pattr_sym.empty;
  it->active = 1;
  it->owner = owner;
  it->slottable = hashtab_new(0);
  // The table only refers to slot records. Without this flag, clearing it would free records that
  // the item's list still owns.
  if (it->slottable) hashtab_flags(it->slottable, OBJ_FLAG_REF);
  return it;
}

// The slots go before the table, because freeing them also clears it. Freeing the child list frees
// the whole branch below.
void item_free(t_pattritem *it) {
  free_mirror(it);
  sv_item_free_slots(it);
  if (it->slottable) object_free(it->slottable);
  if (it->children) object_free(it->children);
}

// A small wrapper, so that deleting an entry from the lookups table frees the wrapper and leaves
// the item alive.
void *lookup_new(t_pattritem *item) {
  t_pattrlookup *l = (t_pattrlookup *)object_alloc(s_lookup_class);
  if (l) l->item = item;
  return l;
}

void *slot_new(long number) {
  if (number < 0) return nullptr;
  t_pattrslot *s = (t_pattrslot *)object_alloc(s_slot_class);
  if (s) s->number = (int32_t)number;
  return s;
}

void slot_free(t_pattrslot *s) {
  if (s->atoms) sysmem_freeptr(s->atoms);
}

/* ---- tables ---- */

t_pattritem *lookup_item(t_statevault *x, void *key) {
  t_object *l = nullptr;
  if (!key || hashtab_lookup(x->lookups, (t_symbol *)key, &l) || !l) return nullptr;
  return ((t_pattrlookup *)l)->item;
}

// Removes an entry only while it still points to this item. Another item may have taken over the
// same path or key since, and its entry must stay.
void leave_tables(t_statevault *x, t_pattritem *it) {
  t_object *held = nullptr;
  if (it->path && hashtab_lookup(x->paths, it->path, &held) == 0 && held == (t_object *)it)
    hashtab_chuckkey(x->paths, it->path);
  if (it->lookupkey && lookup_item(x, it->lookupkey) == it) hashtab_delete(x->lookups, (t_symbol *)it->lookupkey);
  it->lookupkey = nullptr;
}

void detach_box(t_statevault *x, t_pattritem *it) {
  if (t_object *b = box_of(it)) object_detach_byptr(x, b);
}

/* The item leaves the tables and its box; a bound leaf reports it. */
void unbind(t_statevault *x, t_pattritem *it) {
  leave_tables(x, it);
  if (it->name != pattr_sym.top) detach_box(x, it);
  if (x->notifymode && !it->children && it->object) {
    t_atom a;
    atom_setsym(&a, it->path);
    sv_out(x, sv_sym.client_remove, 1, &a);
  }
}

// Children go first, then the item itself. It stays in its parent's list, where a later
// announcement finds it again by name.
void forget(t_statevault *x, t_pattritem *it) {
  sv_each<t_pattritem>(it->children, [&](t_pattritem *c) {
    forget(x, c);
    return false;
  });
  sv_windows_delete_row(x, it);
  unbind(x, it);
  it->object = nullptr;
  free_mirror(it);
}

// Also takes aliases out of the store's table, since the items are about to be freed and cannot
// come back by name.
void unbind_for_free(t_statevault *x, t_linklist *list) {
  sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    unbind_for_free(x, it->children);
    if (it->alias) hashtab_chuckkey(x->aliases, it->alias);
    unbind(x, it);
    return false;
  });
}

t_pattritem *named(t_linklist *list, t_symbol *name) {
  t_pattritem *found = nullptr;
  // Names are interned symbols, so comparing pointers is enough. The assignment happens only on a
  // match, so found stays null otherwise.
  sv_each<t_pattritem>(list, [&](t_pattritem *it) { return it->name == name && (found = it); });
  return found;
}

// An item that could not be appended has no owner, so it is freed here.
t_pattritem *append_item(t_statevault *x, t_linklist *list, t_symbol *name) {
  t_pattritem *it = pattritem_new(name, x);
  if (it && linklist_append(list, it) < 0) {
    object_free(it);
    return nullptr;
  }
  return it;
}

/* ---- mirrors and registration ---- */

bool read_value(t_pattritem *it, long *ac, t_atom **av) {
  t_object *b = box_of(it);
  t_object *o = b ? jbox_get_object(b) : nullptr;
  *ac = 0;
  *av = nullptr;
  if (!o) return false;
  t_zek_err err = it->attribute ? object_attr_getvalueof(o, it->attribute, ac, av) : object_getvalueof(o, ac, av);
  if (err) {
    if (*av) sysmem_freeptr(*av);
    *ac = 0;
    *av = nullptr;
    return false;
  }
  return true;
}

// Drops the old mirror first, so a failed read leaves the item without a value. item_data_get
// instead keeps the old mirror when reading fails.
void take_mirror(t_pattritem *it) {
  free_mirror(it);
  long ac = 0;
  t_atom *av = nullptr;
  if (read_value(it, &ac, &av)) {
    it->mirror_count = ac;
    it->mirror = av;
  }
}

/* Refreshes the mirror from the client; true when the value went out. */
bool item_data_get(t_statevault *x, t_pattritem *it) {
  long ac = 0;
  t_atom *av = nullptr;
  if (!read_value(it, &ac, &av)) return false;
  bool send = false;
  // Modes 1 and 3 send each time, 2 and 4 only when the value changed, any other mode never. The
  // comparison needs the old mirror and so has to come before it is freed.
  switch (x->outputmode) {
    case 1: case 3: send = true; break;
    case 2: case 4: send = !statevault_compare_atoms(x, ac, av, it->mirror_count, it->mirror, false); break;
    default: break;
  }
  free_mirror(it);
  // The mirror takes over the block that was just read; no copy is made, so av must not be freed
  // here.
  it->mirror_count = ac;
  it->mirror = av;
  if (send) sv_out(x, it->path, ac, av);
  return send;
}

// Registers an item whose object and path are already set. A path that is empty or does not
// resolve ends it early, so the top level made by statevault_pattr_new never enters the tables.
void addnew(t_statevault *x, t_pattritem *it, bool readvalue) {
  t_symbol *attr = nullptr;
  t_object *box = no_name(it->path) ? nullptr : jpatcher_resolvebox(x->patcher, it->path, &attr);
  if (!box) return;
  it->attribute = attr;
  // A client bound to an attribute is keyed by the attribute object, so two attributes of one box
  // can be told apart.
  t_object *key = attr ? object_attr_get(jbox_get_object(box), attr) : box;
  if (readvalue) take_mirror(it);
  t_object *l = (t_object *)object_new(pattr_sym.nobox, S("pattrlookup"), it);
  if (!l) {
    object_error((t_object *)x, "could not create quick-lookup object for this item %s", it->path->s_name);
    return;
  }
  // The item may have been bound elsewhere before. Its old key is dropped, unless another item
  // holds it by now.
  if (it->lookupkey && it->lookupkey != key && lookup_item(x, it->lookupkey) == it)
    hashtab_delete(x->lookups, (t_symbol *)it->lookupkey);
  it->lookupkey = key;
  hashtab_store(x->lookups, (t_symbol *)key, l);
  hashtab_store(x->paths, it->path, (t_object *)it);
  // A first value goes out in any output mode other than 0, but not while loading.
  if (readvalue && x->outputmode && !x->loading) sv_out(x, it->path, it->mirror_count, it->mirror);
  if (it->name != pattr_sym.top) pattr_common_attach_byptr((t_object *)x, box);
  if (x->notifymode) {
    t_atom a;
    atom_setsym(&a, it->path);
    sv_out(x, sv_sym.client_add, 1, &a);
  }
}

/* ---- harvest ---- */

void harvest(t_statevault *x, t_object *patcher) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    // The store must not ask itself to announce.
    if (!o || o == (t_object *)x) continue;
    t_symbol *cls = object_classname(o);
    if (pattr_common_validate_method(o, pattr_sym.ispattr) || cls == pattr_sym.statevault || cls == pattr_sym.autobinder)
      object_method(o, pattr_sym.bubble_now);
  }
  // Greedy 2 keeps to the store's own patcher, matching the test in admitted.
  if (x->greedy == 2) return;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
    t_object *o = jbox_get_object(b);
    if (!o) continue;
    long index = 0;
    while (t_object *sub = (t_object *)object_subpatcher(o, &index, nullptr)) {
      // A box that reports the patcher being searched would otherwise recurse without end.
      if (sub == patcher) break;
      harvest(x, sub);
    }
  }
}

/* True when a store above this one wants the announcement. */
long greedy_search(t_statevault *x) {
  for (t_object *p = pattr_common_parentpatcher(x->patcher); p; p = pattr_common_parentpatcher(p))
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
      t_object *o = jbox_get_object(b);
      // Only a store whose box has a scripting name is asked.
      if (!o || object_classname(o) != pattr_sym.statevault || !pattr_common_jbox_get_varname(b)) continue;
      if (object_method(o, sv_sym.isgreedy)) return 1;
    }
  return 0;
}

// Counts down because names run from the innermost level at 0 to the outermost. With "vol" at 0
// and "mix" at 1, from 1 to 0 gives "mix::vol".
std::string join_path(t_symbol **names, long from, long to) {
  std::string path;
  for (long k = from; k >= to; k--) {
    if (!path.empty()) path += "::";
    path += names[k]->s_name;
  }
  return path;
}

// Tries exact matches first, then subscriptions to a level that contains the path.
bool path_matches(t_statevault *x, const std::string &path) {
  for (long i = 0, n = linklist_getsize(x->subscriptions); i < n; i++) {
    t_symbol *sub = (t_symbol *)linklist_getindex(x->subscriptions, i);
    if (path == sub->s_name) return true;
  }
  t_pattritem *top = x->items ? (t_pattritem *)linklist_getindex(x->items, 0) : nullptr;
  for (long i = 0, n = linklist_getsize(x->subscriptions); i < n; i++) {
    t_symbol *sub = (t_symbol *)linklist_getindex(x->subscriptions, i);
    size_t len = strlen(sub->s_name);
    if (!len) continue;
    /* the leading levels of the path: an inner level, even before the
       tree holds it */
    if (path.compare(0, len, sub->s_name) == 0 && path.compare(len, 2, "::") == 0) return true;
    if (!top || !top->children) continue;
    for (size_t at = path.find(sub->s_name); at != std::string::npos; at = path.find(sub->s_name, at + 1)) {
      char next = at + len < path.size() ? path[at + len] : 0;
      // The name has to end at a level border; otherwise the search goes on to its next
      // occurrence.
      if (next && next != ':') continue;
      t_pattritem *it = statevault_resolve_path_long(top->children, sub->s_name);
      if (it && it->children) return true;
      // The lookup depends only on the subscription, so a further occurrence would give the same
      // result.
      break;
    }
  }
  return false;
}

// Starts at depth - 2 because the last name is the outermost level, which is not part of any path.
bool matches_subscription(t_statevault *x, t_symbol **names, long depth) {
  return path_matches(x, join_path(names, depth - 2, 0));
}

bool admitted(t_statevault *x, void **patchers, long secondary) {
  if ((secondary && x->greedy != 1) || (x->greedy == 2 && patchers[0] != (void *)x->patcher)) return false;
  return true;
}

// The outermost patcher of the chain has to be the one around the store's own patcher, or the top
// symbol if there is none. Otherwise the names would not line up with this tree.
bool level_matches(t_statevault *x, void **patchers, long depth) {
  t_object *parent = pattr_common_parentpatcher(x->patcher);
  void *want = parent ? (void *)parent : (void *)pattr_sym.top;
  return x->items && depth > 0 && patchers[depth - 1] == want;
}

void *resolve_level(void *patcher, t_symbol *name) {
  if (is_top(patcher)) return pattr_sym.top;
  t_symbol *attr = nullptr;
  return jpatcher_resolvebox((t_object *)patcher, name, &attr);
}

// Each value is read into a fresh pointer and freed at once. An active default other than 0 and a
// priority of 0 change nothing, so the item keeps what it has.
void apply_client_defaults(t_statevault *x, t_pattritem *it, t_object *client) {
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(client, sv_sym.default_active, &ac, &av) == 0 && ac > 0 && !atom_getlong(av))
    statevault_item_set_active(it, 0);
  if (av) sysmem_freeptr(av);
  ac = 0;
  av = nullptr;
  if (object_attr_getvalueof(client, sv_sym.default_priority, &ac, &av) == 0 && ac > 0 && atom_getlong(av))
    statevault_item_set_priority(x, it, (long)atom_getlong(av));
  if (av) sysmem_freeptr(av);
  ac = 0;
  av = nullptr;
  if (object_attr_getvalueof(client, sv_sym.default_interp, &ac, &av) == 0 && ac > 0) statevault_item_set_interp(it, ac, av);
  if (av) sysmem_freeptr(av);
}

// Nonzero when a may stand before b: lower numbers come first, so 1 goes before 3. Equal
// priorities also count as in order and are not swapped.
long compare_priority(void *a, void *b) {
  return ((t_pattritem *)b)->priority >= ((t_pattritem *)a)->priority;
}

/* ---- listing ---- */

void list_clients(t_statevault *x, t_linklist *list) {
  statevault_sort(list);
  sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    if (!it->object) return false;
    // Tested before the name, so an autobinder without a name still lists its members.
    if (it->group && it->children) {
      list_clients(x, it->children);
      return false;
    }
    if (no_name(it->name)) return false;
    if (it->children) {
      list_clients(x, it->children);
      return false;
    }
    t_atom a;
    atom_setsym(&a, it->path);
    sv_out(x, sv_sym.clientlist, 1, &a);
    return false;
  });
}

// Searches depth first by object. outer is null when the match sits in the outermost list.
bool find_with_parent(t_linklist *list, t_pattritem *parent, void *object, t_pattritem **found, t_pattritem **outer) {
  return sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    if (it->object == object) {
      *found = it;
      *outer = parent;
      return true;
    }
    return find_with_parent(it->children, it, object, found, outer);
  });
}

bool all_unbound(t_linklist *list) {
  return !sv_each<t_pattritem>(list, [](t_pattritem *it) { return it->object != nullptr; });
}

// Runs backwards, since deleting an index shifts the ones after it. Deleting an unbound item frees
// its whole branch and its slots.
void purge_list(t_linklist *list) {
  for (long i = linklist_getsize(list) - 1; i >= 0; i--) {
    t_pattritem *it = (t_pattritem *)linklist_getindex(list, i);
    if (!it->object) {
      linklist_deleteindex(list, i);
      continue;
    }
    if (it->children) {
      purge_list(it->children);
      // A level that lost its last child gives up the list too, because the rest of the code takes
      // a null list as the sign of a leaf.
      if (!linklist_getsize(it->children)) {
        object_free(it->children);
        it->children = nullptr;
      }
    }
  }
}

}  // namespace

/* ---- the companion classes, registered in "nobox" ---- */

t_sv_syms sv_sym;

void sv_syms_init(void) {
  const char *names[] = {"dumpout", "modified", "slot_modified", "clientlist", "done", "client_add",
                         "client_remove", "attr_modified", "setvalueof", "getname", "newobj", "parameter_enable",
                         "default_active", "default_priority", "default_interp", "getattachtab", "isgreedy",
                         "isusedslot", "slotname_get", "getitemlist", "slotname", "slotlist", "lockedslots",
                         "current", "edited", "delete", "priority", "subscriptionlist", "store", ""};
  // Treats the struct as a plain array of symbol pointers. The strings must follow the order and
  // number of its fields exactly, or symbols land in the wrong field.
  t_symbol **slots = (t_symbol **)&sv_sym;
  for (size_t i = 0; i < sizeof names / sizeof *names; i++) slots[i] = S(names[i]);
}

void statevault_classes_init(void) {
  s_item_class = class_new("pattritem", (method)item_new, (method)item_free, (long)sizeof(t_pattritem), nullptr,
                           ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_item_class);
  s_lookup_class = class_new("pattrlookup", (method)lookup_new, nullptr, (long)sizeof(t_pattrlookup), nullptr,
                             ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_lookup_class);
  s_slot_class = class_new("pattrslot", (method)slot_new, (method)slot_free, (long)sizeof(t_pattrslot), nullptr,
                           ATOM_LONG, 0);
  class_register(S("nobox"), s_slot_class);
}

t_pattritem *pattritem_new(t_symbol *name, t_statevault *owner) {
  return (t_pattritem *)object_new(S("nobox"), S("pattritem"), name, owner);
}

t_pattrslot *pattrslot_new(int32_t number) {
  if (number < 0) return nullptr;
  return (t_pattrslot *)object_new(S("nobox"), S("pattrslot"), (t_atom_long)number);
}

long statevault_pattritem_sort(void *a, void *b) { return compare_priority(a, b); }

void statevault_sort(t_linklist *list) {
  if (list && linklist_getsize(list) > 1) linklist_sort(list, compare_priority);
}

// Unbinding needs the items alive, so the whole tree leaves the tables and boxes before the list
// is freed.
void statevault_tree_free(t_statevault *x) {
  if (!x->items) return;
  unbind_for_free(x, x->items);
  object_free(x->items);
  x->items = nullptr;
}

// Without rebuild the items are only unbound, and clients that announce themselves again get back
// their slots and settings. With it, or on the first run, the tree is thrown away and starts
// empty.
void statevault_harvest_start(t_statevault *x, long rebuild) {
  if (!rebuild && x->items) {
    sv_each<t_pattritem>(x->items, [&](t_pattritem *it) {
      forget(x, it);
      return false;
    });
  } else {
    statevault_tree_free(x);
    x->items = linklist_new();
  }
  if (!x->items || !x->patcher) return;
  // The earlier flag is put back at the end, so a harvest started inside another does not switch
  // off the outer one's guard.
  char guard = x->harvesting;
  x->harvesting = 1;
  x->norefresh = 1;
  harvest(x, x->patcher);
  x->norefresh = 0;
  x->harvesting = guard;
  // Queued, so the work behind it does not run in the middle of the harvest.
  qelem_set(x->flatq);
}

void statevault_harvest_q(t_statevault *x) { statevault_harvest_start(x, 0); }

// Null means bad arguments or a refused client. In subscribe mode the answer is nonzero even for a
// client that was not taken. Otherwise it tells whether a store further out wants the announcement
// too.
void *statevault_pattr_new(t_statevault *x, void **patchers, t_symbol **names, long depth, long secondary) {
  if (!patchers || !names || depth < 1) return nullptr;
  if (x->subscribemode) {
    if (!matches_subscription(x, names, depth)) return (void *)1;
  } else if (!admitted(x, patchers, secondary)) {
    return nullptr;
  }
  if (level_matches(x, patchers, depth)) {
    std::string path;
    t_linklist *list = x->items;
    for (long k = depth - 1; k >= 0; k--) {
      void *box = resolve_level(patchers[k], names[k]);
      if (!box) break;
      // The outermost level adds nothing to the path. For top, "mix" and "vol" the three items get
      // an empty path, "mix" and "mix::vol".
      if (k < depth - 1) {
        if (!path.empty()) path += "::";
        path += names[k]->s_name;
      }
      // An existing item is reused by name, which is how a forgotten client gets its slots back.
      t_pattritem *it = named(list, names[k]);
      bool made = false;
      if (!it) {
        it = append_item(x, list, names[k]);
        if (!it) {
          object_error((t_object *)x, "could not allocate internal patcher storage item");
          return nullptr;
        }
        made = true;
      }
      it->object = box;
      it->path = gensym(path.c_str());
      // Only the innermost level is the client, so only its value is read; the levels around it
      // just get registered.
      addnew(x, it, k == 0);
      if (k > 0) {
        if (!it->children && !(it->children = linklist_new())) {
          object_error((t_object *)x, "could not iterate patcher tree.");
          break;
        }
        list = it->children;
        continue;
      }
      t_symbol *cls = class_of_box((t_object *)box);
      if (cls == pattr_sym.statevault) {
        it->nested = 1;
        // A nested store calls for a new look at the tree, but during a harvest that would restart
        // the harvest from within.
        if (!x->harvesting) statevault_harvest_start(x, 0);
      } else if (made && cls == pattr_sym.pattr) {
        apply_client_defaults(x, it, jbox_get_object((t_object *)box));
      }
    }
  }
  sv_windows_refresh(x);
  return (void *)(intptr_t)(x->subscribemode || greedy_search(x));
}

// Walks the levels like statevault_pattr_new, then adds a child for each object the autobinder
// holds. In subscribe mode the filter applies to each member and not to the autobinder itself.
void *statevault_autobinder_new(t_statevault *x, void **patchers, t_symbol **names, long depth, long secondary) {
  if (!patchers || !names || depth < 1) return nullptr;
  if (!x->subscribemode && !admitted(x, patchers, secondary)) return nullptr;
  if (level_matches(x, patchers, depth)) {
    std::string path, above;
    t_linklist *list = x->items;
    for (long k = depth - 1; k >= 0; k--) {
      void *box = resolve_level(patchers[k], names[k]);
      if (!box) break;
      if (k == depth - 1) {
        path = names[k]->s_name;
      } else {
        path = join_path(names, depth - 2, k);
      }
      t_pattritem *it = named(list, names[k]);
      if (!it && !(it = append_item(x, list, names[k]))) {
        object_error((t_object *)x, "could not allocate internal patcher storage item");
        return nullptr;
      }
      it->object = box;
      it->path = gensym(path.c_str());
      addnew(x, it, false);
      if (!it->children && !(it->children = linklist_new())) {
        object_error((t_object *)x, "could not iterate patcher tree.");
        break;
      }
      if (k > 0) {
        // The prefix for members leaves out the autobinder's own name: with the group at
        // "mix::auto", a member "vol" gets the path "mix::vol".
        if (k < depth - 1) above += std::string(names[k]->s_name) + "::";
        list = it->children;
        continue;
      }
      it->group = 1;
      t_hashtab *tab = nullptr;
      t_object *ab = jbox_get_object((t_object *)box);
      void *unused = nullptr;
      if (ab) object_method(ab, sv_sym.getattachtab, &tab, &unused);
      if (!tab) break;
      long count = 0;
      t_symbol **keys = nullptr;
      hashtab_getkeys(tab, &count, &keys);
      // Sorting makes the order of new members independent of the hash table.
      if (keys && count > 1) symbolarray_sort(count, keys);
      for (long i = 0; i < count; i++) {
        std::string child = above + keys[i]->s_name;
        if (x->subscribemode && !path_matches(x, child)) continue;
        t_pattritem *c = named(it->children, keys[i]);
        if (!c && !(c = append_item(x, it->children, keys[i]))) {
          object_error((t_object *)x, "statevault: error allocating autobinder contents");
          if (keys) sysmem_freeptr(keys);
          return nullptr;
        }
        t_object *bound = nullptr;
        // A name with no object behind it gets an item but stays unbound.
        if (hashtab_lookup(tab, keys[i], &bound) == 0 && bound) {
          c->path = gensym(child.c_str());
          c->object = bound;
          c->autobinder_member = 1;
          addnew(x, c, true);
        }
      }
      // The key array belongs to this call, so the error return inside the loop frees it as well.
      if (keys) sysmem_freeptr(keys);
    }
  }
  sv_windows_refresh(x);
  return (void *)(intptr_t)(x->subscribemode || greedy_search(x));
}

// Handles three kinds of notice: a client's value changed, an autobinder gained or lost a member,
// or a watched object or window went away.
void statevault_client_notify(t_statevault *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == sv_sym.attr_modified || msg == sv_sym.modified || msg == sv_sym.setvalueof) {
    bool attrmsg = msg == sv_sym.attr_modified;
    // The attribute object is tried first, since an item bound to an attribute is not keyed by its
    // box. The sender's box is the fallback.
    t_pattritem *it = attrmsg && data ? lookup_item(x, data) : nullptr;
    if (!it) it = lookup_item(x, sender);
    if (!it) return;
    t_symbol *attrname = attrmsg && data ? (t_symbol *)object_method(data, sv_sym.getname) : nullptr;
    t_object *senderobj = sender ? jbox_get_object((t_object *)sender) : nullptr;
    bool pattrbox = senderobj && object_classname(senderobj) == pattr_sym.pattr;
    // During a recall the store causes the changes itself, so only the mirror is refreshed and the
    // state is not marked as edited.
    if (x->recalling) {
      if (data && !(attrname == it->attribute || (pattrbox && attrname == it->name))) return;
      item_data_get(x, it);
      return;
    }
    // Counts a plain value notice, a change of the bound attribute, or, for a pattr typed into an
    // object box, the attribute that carries the item's name.
    bool counts = !attrmsg || (attrname && attrname == it->attribute) ||
                  (pattrbox && object_classname((t_object *)sender) == sv_sym.newobj && attrname == it->name);
    if (counts) {
      item_data_get(x, it);
      sv_windows_item(x, it);
      // Only the first change after a store needs the wider refresh; later ones just update their
      // own item above.
      if (!x->edited) {
        x->edited = 1;
        if (!x->norefresh) sv_windows_refresh(x);
      }
    } else if (attrname == pattr_sym.varname) {
      qelem_set(x->harvestq);
    }
    return;
  }
  if (msg == pattr_sym.autobinder_notify_new || msg == pattr_sym.autobinder_notify_free) {
    t_pattritem *group = lookup_item(x, sender);
    t_symbol *name = (t_symbol *)data;
    if (!group || !group->group || !group->children || !name) return;
    if (msg == pattr_sym.autobinder_notify_free) {
      if (t_pattritem *c = named(group->children, name)) forget(x, c);
      return;
    }
    std::string path = group->path->s_name;
    size_t colon = path.rfind(':');
    // Swaps the group's last level for the member's name: in "mix::auto" the last colon is at 4,
    // so the first five characters, "mix::", stay. Without a colon the name alone is the path.
    path = (colon == std::string::npos ? std::string() : path.substr(0, colon + 1)) + name->s_name;
    t_object *ab = jbox_get_object((t_object *)sender);
    t_object *box = ab ? (t_object *)object_method(ab, pattr_sym.resolvename, name) : nullptr;
    if (!box || (x->subscribemode && !path_matches(x, path))) return;
    t_pattritem *c = named(group->children, name);
    if (!c && !(c = append_item(x, group->children, name))) {
      object_error((t_object *)x, "error allocating autobinder contents");
      return;
    }
    // Already bound to this box, so it must not be attached and announced a second time.
    if (c->object == (void *)box) return;
    c->object = box;
    c->path = gensym(path.c_str());
    c->autobinder_member = 1;
    addnew(x, c, true);
    qelem_set(x->flatq);
    return;
  }
  if (msg == pattr_sym.free_ || msg == pattr_sym.invisible) {
    if (sender && sender == (void *)x->clientwin) {
      x->clientwin = nullptr;
      return;
    }
    if (sender && sender == (void *)x->storagewin) {
      x->storagewin = nullptr;
      return;
    }
    t_pattritem *found = nullptr, *parent = nullptr;
    if (!find_with_parent(x->items, nullptr, sender, &found, &parent)) {
      // Nothing in the tree stands for the sender, so the store only stops listening to it.
      object_detach_byptr(x, sender);
      return;
    }
    t_pattritem *target = found;
    if (found->children && data) {
      // The notice may name one child; then only that child is forgotten and the rest of the
      // branch stays bound.
      if (t_pattritem *c = named(found->children, (t_symbol *)data)) target = c;
    }
    // Has to come before the checks below, because all_unbound should see this item as gone.
    forget(x, target);
    t_object *s = (t_object *)sender;
    if (s) { /* the sender is still alive while it reports "free" */
      t_object *o = jbox_get_object(s);
      long index = 0;
      bool rebuild = object_classname(s) == pattr_sym.bpatcher || (o && object_subpatcher(o, &index, nullptr)) ||
                     (o && object_classname(o) == pattr_sym.statevault) || (parent && parent->group) ||
                     (parent && all_unbound(parent->children));
      // The new harvest is queued because the sender is still in the patcher now and would simply
      // be found again.
      if (rebuild) qelem_set(x->harvestq);
    }
    sv_windows_refresh(x);
  }
}

bool statevault_item_refresh(t_statevault *x, t_pattritem *item) { return item_data_get(x, item); }

void statevault_purge(t_statevault *x) {
  if (x->items) purge_list(x->items);
}

// Tries the name as a path, then as an alias for one. Forgotten items have left the path table, so
// they are not found here.
t_pattritem *statevault_find(t_statevault *x, t_symbol *name) {
  if (!name || !x->items) return nullptr;
  t_object *it = nullptr;
  if (hashtab_lookup(x->paths, name, &it) == 0 && it) return (t_pattritem *)it;
  if (no_name(name)) return nullptr;
  t_object *path = nullptr;
  if (hashtab_lookup(x->aliases, name, &path) || !path) return nullptr;
  if (hashtab_lookup(x->paths, (t_symbol *)path, &it) == 0 && it) return (t_pattritem *)it;
  return nullptr;
}

// Walks the tree instead of the table, so unbound items are found too.
t_pattritem *statevault_resolve_path_long(t_linklist *list, const char *text) {
  if (!list || !text) return nullptr;
  const char *colon = strchr(text, ':');
  std::string head = colon ? std::string(text, (size_t)(colon - text)) : std::string(text);
  t_pattritem *it = named(list, gensym(head.c_str()));
  if (it) {
    if (!colon) return it;
    const char *rest = colon;
    while (*rest == ':') rest++;
    // A miss below does not end the search; the groups on this level still get a try.
    if (t_pattritem *below = statevault_resolve_path_long(it->children, rest)) return below;
  }
  t_pattritem *found = nullptr;
  // Members' paths leave out their autobinder, so the unchanged text is searched inside each
  // group. This is how "mix::vol" reaches a "vol" that hangs below a group in "mix".
  sv_each<t_pattritem>(list, [&](t_pattritem *g) {
    return g->group && g->children && (found = statevault_resolve_path_long(g->children, text));
  });
  return found;
}

// Returns 1 for equal. Two empty values never count as equal, and neither does any pair while
// forcediff is set and honour_force asks for it.
long statevault_compare_atoms(t_statevault *x, long ac1, t_atom *av1, long ac2, t_atom *av2, bool honour_force) {
  if ((honour_force && x->forcediff) || !ac1 || ac1 != ac2 || !av1 || !av2) return 0;
  for (long i = 0; i < ac1; i++) {
    t_atom *a = av1 + i, *b = av2 + i;
    long ta = atom_gettype(a), tb = atom_gettype(b);
    bool na = ta == ATOM_LONG || ta == ATOM_FLOAT, nb = tb == ATOM_LONG || tb == ATOM_FLOAT;
    if (ta == ATOM_LONG && tb == ATOM_LONG) {
      if (atom_getlong(a) != atom_getlong(b)) return 0;
    } else if (na && nb) {
      // Mixed numbers are compared as floats, so 1 equals 1.0. Large integers get rounded:
      // 16777217 equals 16777216.0 here, while two integers are compared exactly.
      float fa = ta == ATOM_LONG ? (float)atom_getlong(a) : (float)atom_getfloat(a);
      float fb = tb == ATOM_LONG ? (float)atom_getlong(b) : (float)atom_getfloat(b);
      // Written this way round so that NaN counts as a difference.
      if (!(fa == fb)) return 0;
    } else if (ta == ATOM_SYMBOL && tb == ATOM_SYMBOL) {
      if (atom_getsym(a) != atom_getsym(b)) return 0;
    } else if ((ta == ATOM_SYMBOL && nb) || (na && tb == ATOM_SYMBOL)) {
      return 0;
    }
  }
  return 1;
}

void statevault_getclientlist(t_statevault *x) {
  if (x->items) list_clients(x, x->items);
  t_atom a;
  atom_setsym(&a, sv_sym.done);
  sv_out(x, sv_sym.clientlist, 1, &a);
}

void statevault_subscribe(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  for (long i = 0; i < ac; i++) {
    if (atom_gettype(av + i) != ATOM_SYMBOL) continue;
    t_symbol *s = atom_getsym(av + i);
    bool have = false;
    // A subscription already in the list is not added twice.
    for (long j = 0, n = linklist_getsize(x->subscriptions); j < n && !have; j++)
      have = linklist_getindex(x->subscriptions, j) == (void *)s;
    if (!have) linklist_append(x->subscriptions, s);
  }
  // While loading, no harvest is started for each message.
  if (!x->loading) statevault_harvest_start(x, 0);
}

void statevault_unsubscribe(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  for (long i = 0; i < ac; i++) {
    if (atom_gettype(av + i) != ATOM_SYMBOL) continue;
    void *s = atom_getsym(av + i);
    // Runs backwards because removal shifts later entries. The entries are symbols, which the list
    // must not free.
    for (long j = linklist_getsize(x->subscriptions) - 1; j >= 0; j--)
      if (linklist_getindex(x->subscriptions, j) == s) linklist_chuckindex(x->subscriptions, j);
  }
  if (!x->loading) statevault_harvest_start(x, 0);
}

// Does not reorder anything itself; the new place takes effect when statevault_sort next runs on
// the list, as in storing and listing.
void statevault_item_set_priority(t_statevault *x, t_pattritem *item, long priority) {
  item->priority = (int32_t)priority;
  if (x->dirty && x->patcher) jpatcher_set_dirty(x->patcher, 1);
}

// Passes the state down the branch, overwriting what each child had set.
void statevault_item_set_active(t_pattritem *item, long active) {
  item->active = active != 0;
  sv_each<t_pattritem>(item->children, [&](t_pattritem *c) {
    statevault_item_set_active(c, active);
    return false;
  });
}

// Applies to leaves only. The kind is held between 0 and 6, so 9 is kept as 6 and -2 as 0.
void statevault_item_set_interp(t_pattritem *item, long ac, t_atom *av) {
  if (ac < 1 || item->children) return;
  long kind = atom_gettype(av) == ATOM_SYMBOL ? pattr_common_sym2interp(atom_getsym(av)) : (long)atom_getlong(av);
  item->interp = (char)(kind < 1 ? 0 : kind > 6 ? 6 : kind);
  // -1 stands for no usable number, so a negative argument falls back to the defaults below.
  double arg = ac > 1 && atom_gettype(av + 1) != ATOM_SYMBOL ? atom_getfloat(av + 1) : -1.0;
  // NaN fails the first comparison and is let through by the second, so it is stored as given.
  if (arg >= 0 || arg != arg) {
    item->interp_arg = (float)arg;
  } else if (kind == 6) {
    if (ac > 1 && atom_gettype(av + 1) == ATOM_SYMBOL) item->tablename = atom_getsym(av + 1);
  } else if (kind == 2 || kind == 3) {
    item->interp_arg = 0.5f;
  } else if (kind == 4 || kind == 5) {
    item->interp_arg = 1.0f;
  }
}

void statevault_priority(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || atom_gettype(av) != ATOM_SYMBOL) return;
  t_pattritem *it = statevault_find(x, atom_getsym(av));
  if (!it) return;
  statevault_item_set_priority(x, it, (long)atom_getlong(av + 1));
  sv_windows_refresh(x);
}
