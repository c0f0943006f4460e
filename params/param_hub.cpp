/* The parameter hub of a top-level patcher: its life cycle, the gathering
   of the parameter table into a sorted list with a dense index that stays
   stable while boxes come and go, the swap that publishes a gathered set,
   the notifications from the table, the records and the owner, focus and
   selection, and the start-up registration of the parameter classes.
   Sets are built apart and published by one atomic store; the host may
   go on reading the previous set and the records pruned since, so both
   are retired and freed only at the following swap.  Main thread; the
   bridge lock orders it against the host's calls. */
#include <cstring>
#include <vector>

#include "kernel/objects/class_pending.h"
#include "params/hub_private.h"
#include "params/window/param_window.h"

using namespace zek_params;

namespace {

// Turns a patcher's table of named records into sets: a list of records, an array whose position
// is the host's index, and the remotes and file references collected with them. Table
// notifications edit the current set in place, while hub_gather builds the next set apart and
// hub_swap makes it current; a swap without a gather before it publishes an empty set. The hub
// attaches to the records of the current set to hear of their changes and their end. Functions
// here call each other with the bridge lock held, so the lock must nest.
t_symbol *S(const char *s) { return gensym(s); }

t_object *obex_entry(t_object *p, const char *key) {
  t_object *v = nullptr;
  if (!p || !object_obex_get(p) || object_obex_lookup(p, S(key), &v)) return nullptr;
  return v;
}

t_object *record_patcher(t_param_object *r) {
  return r && r->owner ? obex_entry(r->owner, "#P") : nullptr;
}

/* the sort rule: order, then the byte order of long names; equal records keep their order */
bool before(t_param_object *a, t_param_object *b) {
  if (a->parameter_order != b->parameter_order) return a->parameter_order < b->parameter_order;
  return strcmp(a->parameter_longname->s_name, b->parameter_longname->s_name) < 0;
}
// Answers 1 unless b must come first. Orders 3 and 1 give 0; two equal records give 1 either way
// round, which leaves them in place.
long sort_byorder(void *a, void *b) { return !before((t_param_object *)b, (t_param_object *)a); }

// Both passes of hub_gather ask this and must get the same answer. The test reads parameter_index,
// so the second pass rewrites a record's index only after testing it. With flag set, a top-level
// box still at -1 waits for a gathering with flag 0.
bool eligible(t_param_hub *x, t_param_object *r, long flag) {
  if (!is_numeric(r) || r->parameter_bogus != PARAM_BOGUS_ACTIVE || r->parameter_invisible != PARAM_VIS_AUTOMATED)
    return false;
  /* after a patcher update only boxes below the top level get new indexes */
  if (flag && r->parameter_index == -1 && record_patcher(r) == x->owner) return false;
  return true;
}

t_param_object *in_list(t_linklist *l, t_symbol *longname) {
  for (long i = 0, n = linklist_getsize(l); i < n; i++) {
    t_param_object *r = (t_param_object *)linklist_getindex(l, i);
    if (r && r->parameter_longname == longname) return r;
  }
  return nullptr;
}

/* ---- creation and the single-hub check ---- */

/* The records of a patcher's names table; each loses its registry name. */
std::vector<t_param_object *> release_records(t_object *patcher) {
  // The pointers are handed out while the table still lists them; both callers go on to
  // free_tables, which drops the table without touching the records.
  std::vector<t_param_object *> out;
  t_hashtab *names =
      (t_hashtab *)object_findregistered(syms().parameter, param_object_patcher_to_hashtab_name(patcher));
  long n = 0;
  t_symbol **keys = nullptr;
  if (!names || hashtab_getkeys(names, &n, &keys) || !keys) return out;
  for (long i = 0; i < n; i++) {
    t_object *r = nullptr;
    if (hashtab_lookup(names, keys[i], &r) || !r) continue;
    ((t_param_object *)r)->registry_name = syms().empty;
    out.push_back((t_param_object *)r);
  }
  sysmem_freeptr(keys);
  return out;
}

/* Unregisters and frees a patcher's two tables, never their records. */
void free_tables(t_object *patcher, t_object *hub) {
  t_symbol *name = param_object_patcher_to_hashtab_name(patcher);
  if (t_hashtab *names = (t_hashtab *)object_findregistered(syms().parameter, name)) {
    object_detach(syms().parameter, name, hub);
    hashtab_flags(names, OBJ_FLAG_REF | OBJ_FLAG_SILENT);
    object_unregister(names);
    // Chuck removes the patcher's entry without freeing the table, which the next call does;
    // otherwise the patcher would keep a dead pointer.
    object_obex_chuck(patcher, syms().parameter_hash);
    object_free(names);
  }
  if (t_object *records = (t_object *)name->s_thing) {
    name->s_thing = nullptr;
    if (object_valid(records)) object_free(records);
  }
}

// Strips a subpatcher of its hub and tables but keeps its owned records. They are collected before
// the tables go, and freeing the hub leaves them alone because freeing_with_owner is not set on
// this path.
short delete_sub_hub(t_jpatcher *p, void *arg) {
  t_param_hub *keep = (t_param_hub *)arg;
  t_object *po = (t_object *)p;
  if (jpatcher_get_toppatcher(po) == po) return 0;
  t_object *hub = parameter_get_hub_for_patcher(po, 0);
  if (!hub || hub == (t_object *)keep) return 0;
  std::vector<t_param_object *> records = release_records(po);
  free_tables(po, hub);
  object_obex_chuck(po, syms().parameter_hub);
  ((t_param_hub *)hub)->owner = nullptr;
  object_free(hub);
  /* the boxes register again with the top-level hub; placeholders have nobody to go back to */
  for (t_param_object *r : records) {
    if (!r->owner) {
      object_free(r);
      continue;
    }
    r->initialized = 0;
    if (r->load_task) qelem_set(r->load_task);
  }
  return 0;
}

// Acts for the hub of a top-level patcher only; a subpatcher's own hub returns here and waits to
// be removed by that one.
void highlander(t_param_hub *x) {
  if (!x->owner || jpatcher_get_toppatcher(x->owner) != x->owner) return;
  short result = 0;
  jpatcher_traverse((t_jpatcher *)x->owner, delete_sub_hub, x, &result);
}

void highlander_later(t_param_hub *x, t_symbol *, short, t_atom *) { highlander(x); }

void *param_hub_new(t_object *patcher) {
  t_param_hub *x = (t_param_hub *)object_alloc(param_hub_class());
  if (!x) return nullptr;
  x->owner = patcher;
  // object_alloc runs no C++ constructor, so the atomic gets its first value here.
  x->current.store(nullptr);
  if (patcher) object_attach_byptr_register(x, patcher, syms().nobox);
  if (patcher) {
    x->plug_interface = obex_entry(patcher, "##pluginterface##");
    x->plug_device = obex_entry(patcher, "##plugdevice##");
    t_symbol *name = param_object_patcher_to_hashtab_name(patcher);
    if (object_findregistered(syms().parameter, name)) object_attach(syms().parameter, name, x);
    defer_low(x, (method)highlander_later, nullptr, 0, nullptr);
  }
  return x;
}

void free_retired(t_param_hub *x) {
  free_set(x->retired);
  x->retired = nullptr;
  // This list carries no reference flag, so clearing it frees the pruned records; the list itself
  // stays for reuse.
  if (x->retired_records) {
    linklist_clear(x->retired_records);
  }
}

void param_hub_free(t_param_hub *x) {
  BridgeLock guard;
  if (x->window) object_free(x->window);
  x->window = nullptr;
  if (x->owner) object_detach_byptr(x, x->owner);
  x->owner = nullptr;
  // Taken out of the atomic first, so a reader that loads current from here on finds null instead
  // of a set being freed.
  t_param_hub_objectdata *cur = x->current.exchange(nullptr);
  if (cur) {
    // Detached before the clear below, so freeing the records does not notify the hub that is
    // going away.
    for (long i = 0, n = linklist_getsize(cur->params); i < n; i++)
      if (void *r = linklist_getindex(cur->params, i)) object_detach_byptr(x, r);
    /* with the patcher go the records the list still holds */
    if (x->freeing_with_owner && cur->params) {
      // Dropping the reference flag turns the list into the owner, and clearing it then frees the
      // records. On other paths free_set leaves them alive.
      linklist_flags(cur->params, 0);
      linklist_clear(cur->params);
    }
    free_set(cur);
  }
  free_set(x->building);
  x->building = nullptr;
  free_retired(x);
  if (x->retired_records) object_free(x->retired_records);
  x->retired_records = nullptr;
  hub_free_save_state(x);
  hub_drop_automation_state(x);
}

/* The patcher goes: its tables go with it, and the records they held go
   with the current list. */
void shutdown(t_param_hub *x) {
  // object_free at the end runs param_hub_free, which takes the same lock again on this thread.
  BridgeLock guard;
  t_object *owner = x->owner;
  /* top-level or not, nothing else holds the records once the table goes */
  x->freeing_with_owner = 1;
  object_detach_byptr(x, owner);
  object_obex_chuck(owner, syms().parameter_hub);
  t_param_hub_objectdata *cur = x->current.load();
  // A set is made even if nothing was gathered: its list is the way by which param_hub_free frees
  // the table's records.
  if (!cur) x->current.store(cur = new_set());
  if (!cur->params) cur->params = linklist_new(), linklist_flags(cur->params, OBJ_FLAG_REF);
  /* what the list misses (never gathered, or added since) joins it: the table owned them */
  for (t_param_object *r : release_records(owner))
    if (linklist_objptr2index(cur->params, r) < 0) linklist_append(cur->params, r);
  // Comes after the list is complete, since release_records reads the names table.
  free_tables(owner, (t_object *)x);
  x->owner = nullptr;
  object_free(x);
}

/* ---- adding, removing, substituting ---- */

void attach_to(t_param_hub *x, t_param_object *r) { object_attach_byptr(x, r); }

// Edits the published set in place, so a new box is listed before the next gathering. It gets an
// index here only by taking over a replaced record's slot; otherwise indexing waits for
// hub_gather.
void add_parameter(t_param_hub *x, t_param_object *r) {
  BridgeLock guard;
  t_param_hub_objectdata *cur = x->current.load();
  // A set made here has indexed_count -1, so param_hub_has_gathered still answers 0.
  if (!cur) {
    cur = new_set();
    x->current.store(cur);
  }
  if (!cur->params) {
    cur->params = linklist_new();
    linklist_flags(cur->params, OBJ_FLAG_REF);
  }
  t_param_object *same = in_list(cur->params, r->parameter_longname);
  if (same && !is_placeholder(same)) {
    if (same == r) {
      attach_to(x, r);
      return;
    }
    object_error(nullptr, "attempting to replace a non-bogus object in param_hub_add_parameter!");
  }
  if (same) {
    linklist_substitute(cur->params, same, r);
    // r inherits the slot: a placeholder at index 3 makes r index 3, so the host's numbering does
    // not move.
    for (long i = 0; i < cur->indexed_count && cur->indexed; i++)
      if (cur->indexed[i] == same) {
        cur->indexed[i] = r;
        r->parameter_index = (int32_t)i;
      }
  } else {
    // Finds the first entry whose order is not lower. With orders 1, 3, 3, 5 and a new 3 it is
    // position 1, ahead of its equals; long names do not count until the list is sorted.
    long at = -1;
    for (long i = 0, n = linklist_getsize(cur->params); i < n; i++) {
      t_param_object *o = (t_param_object *)linklist_getindex(cur->params, i);
      if (o && o->parameter_order >= r->parameter_order) {
        at = i;
        break;
      }
    }
    if (at >= 0) {
      linklist_insertindex(cur->params, r, at);
    } else {
      t_param_object *first = (t_param_object *)linklist_getindex(cur->params, 0);
      if (first && r->parameter_order < first->parameter_order) linklist_insertindex(cur->params, r, 0);
      else linklist_append(cur->params, r);
    }
  }
  attach_to(x, r);
}

t_param_object *table_record(t_hashtab *t, t_symbol *key) {
  t_object *r = nullptr;
  if (!t || !key || hashtab_lookup(t, key, &r) || !r) return nullptr;
  return object_class(r) == param_object_class() ? (t_param_object *)r : nullptr;
}

// Rebuilds the list from the names table, so new_r must be in the table already; the index array
// is only patched, which keeps positions.
void substitute_curdata(t_param_hub *x, t_param_object *old_r, t_param_object *new_r) {
  BridgeLock guard;
  t_param_hub_objectdata *cur = x->current.load();
  if (!cur) return;
  t_hashtab *t = hub_table(x);
  if (cur->params) {
    /* the host may be walking the old list: it is retired, not freed */
    t_linklist *fresh = linklist_new();
    linklist_flags(fresh, OBJ_FLAG_REF);
    if (t) object_method(t, S("tolinklist"), fresh);
    t_linklist *old = cur->params;
    cur->params = fresh;
    if (!x->retired) x->retired = new_set();
    if (x->retired->params) linklist_chuck(x->retired->params);
    x->retired->params = old;
  }
  for (long i = 0; i < cur->indexed_count && cur->indexed; i++)
    if (cur->indexed[i] == old_r) {
      cur->indexed[i] = new_r;
      break;
    }
}

/* ---- focus ---- */

void clear_focus(t_param_hub *x) {
  // focused is a bare pointer, so the record is checked for life before its flag is touched.
  if (x->focused && object_valid(x->focused) && ((t_param_object *)x->focused)->parameter_focus)
    ((t_param_object *)x->focused)->parameter_focus = 0;
  x->focused = nullptr;
}

// The old focus is cleared first so that one record at most carries the flag; a null r ends there
// and tells the device nothing.
void wants_focus(t_param_hub *x, t_param_object *r) {
  clear_focus(x);
  if (!r) return;
  r->parameter_focus = 1;
  x->focused = (t_object *)r;
  if (x->plug_device) {
    // Index -1 means the host cannot address the parameter by number, so the device as a whole is
    // reported selected.
    if (r->parameter_index == -1) object_method(x->plug_device, hs().deviceselected);
    else object_method(x->plug_device, hs().focus, (long)r->parameter_index);
  }
}

void unselect_device(t_param_hub *x) { clear_focus(x); }

void box_clicked(t_param_hub *x, t_object *box) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  bool focusable = o && zgetfn(o, S("focusgained"));
  if (o && class_is_ui(object_class(o)) && focusable && object_parameter_is_parameter(o)) return;
  clear_focus(x);
  if (o && !focusable) {
    t_object *p = obex_entry(o, "#P");
    if (t_object *view = p ? jpatcher_get_firstview(p) : nullptr) object_method(view, S("select"));
  }
  object_method(x->plug_device, hs().deviceselected);
}

/* ---- notifications ---- */

void attr_modified(t_param_hub *x, t_param_object *r, t_object *attr) {
  t_symbol *name = attr ? (t_symbol *)object_method(attr, hs().getname) : nullptr;
  t_param_hub_objectdata *cur = x->current.load();
  // An order change sorts the list at once but leaves the index array alone, so host indexes stay
  // until the next gathering.
  if (name == hs().parameter_order && cur && cur->params) {
    BridgeLock guard;
    linklist_sort(cur->params, sort_byorder);
  }
  if (name == hs().parameter_lval && !r->in_output) hub_create_param_automation(x, r);
  bool stored = is_stored_only(r);
  // Stored-only values are reported to the device as a general change, and this is held back while
  // a state is being restored or applied.
  if (!x->restore_table && !x->applying && stored && r->report_change &&
      (name == hs().parameter_lval || name == hs().valueof)) {
    t_object *d = nullptr;
    object_parameter_getplugdevice((t_object *)r, &d);
    // The deferred call is object_method itself with the device as first argument, so when it runs
    // it sends blob_changed to d.
    if (d) defer(d, (method)object_method, hs().blob_changed, 0, nullptr);
  }
  // Lives on the stack: a listener has to read the record, name and attribute during the
  // notification.
  void *record[3] = {r, name, attr};
  object_notify(x, hs().param_modify, record);
}

void param_hub_notify(t_param_hub *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (msg == hs().free) {
    if (!sender) return;
    if (sender == x->owner) {
      /* a patcher also says "free" of each box it lets go, with the box as data */
      if (!data) shutdown(x);
      return;
    }
    if (sender == x->window) {
      object_detach_byptr(x, sender);
      x->window = nullptr;
      return;
    }
    t_symbol *cls = object_classname(sender);
    if (object_class(sender) == param_object_class()) {
      BridgeLock guard;
      object_detach_byptr(x, sender);
      /* no set the host reads keeps a freed record */
      if (t_param_hub_objectdata *cur = x->current.load()) {
        if (cur->params) linklist_chuckobject(cur->params, sender);
        // The slot becomes a hole and the array is not closed up, so the indexes after it still
        // mean the same parameters. Readers must expect null entries.
        for (long i = 0; cur->indexed && i < cur->indexed_count; i++)
          if (cur->indexed[i] == (t_param_object *)sender) cur->indexed[i] = nullptr;
      }
      object_notify(x, hs().param_remove, sender);
    } else if (cls == hs().remote_class) {
      BridgeLock guard;
      object_detach_byptr(x, sender);
      if (t_param_hub_objectdata *cur = x->current.load())
        for (long i = 0; i < cur->remote_count && cur->remotes; i++)
          if (cur->remotes[i] == sender) cur->remotes[i] = nullptr;
    }
    return;
  }
  if (msg == syms().attr_modified && sender && object_class(sender) == param_object_class()) {
    attr_modified(x, (t_param_object *)sender, (t_object *)data);
    return;
  }
  if (msg == hs().hashtab_entry_new) {
    if (t_param_object *r = table_record((t_hashtab *)sender, (t_symbol *)data)) {
      add_parameter(x, r);
      object_notify(x, hs().param_add, r);
    }
    return;
  }
  if (msg == hs().hashtab_entry_free) {
    if (t_param_object *r = table_record((t_hashtab *)sender, (t_symbol *)data)) {
      // The record has left the table, not the current set: the list and index array keep it until
      // its free, or a later gathering or swap, drops it.
      object_detach_byptr(x, r);
      object_notify(x, hs().param_remove, r);
    }
    return;
  }
  if (msg == hs().pupdate && sender == x->owner) {
    // Flag 1 keeps new top-level boxes without an index. With a plug device the built set waits
    // for a separate swap; without one it is published at once.
    hub_gather(x, 1);
    if (!x->plug_device) hub_swap(x);
  }
}

/* ---- messages ---- */

void *m_gather(t_param_hub *x, long flag) {
  hub_gather(x, flag);
  return nullptr;
}
void *m_swap(t_param_hub *x) {
  hub_swap(x);
  return nullptr;
}
void *m_has_gathered(t_param_hub *x) { return (void *)(t_ptr_int)param_hub_has_gathered((t_object *)x); }
// Searches the index array, so a parameter without an index is not found and *out stays null.
// Symbols are interned and compare by pointer.
void *m_getnamedparameter(t_param_hub *x, t_symbol *name, t_param_object **out) {
  if (!out) return nullptr;
  *out = nullptr;
  BridgeLock guard;
  t_param_hub_objectdata *cur = x->current.load();
  for (long i = 0; cur && cur->indexed && i < cur->indexed_count; i++)
    if (cur->indexed[i] && cur->indexed[i]->parameter_longname == name) {
      *out = cur->indexed[i];
      break;
    }
  return nullptr;
}
void *m_substitute(t_param_hub *x, t_param_object *o, t_param_object *n) {
  substitute_curdata(x, o, n);
  return nullptr;
}
void *m_wantsfocus(t_param_hub *x, t_param_object *r) {
  wants_focus(x, r);
  return nullptr;
}
void *m_boxclicked(t_param_hub *x, t_object *box) {
  box_clicked(x, box);
  return nullptr;
}
void *m_unselectdevice(t_param_hub *x) {
  unselect_device(x);
  return nullptr;
}

}  // namespace

namespace zek_params {

// The braces fill Hs by position, so this order has to follow its fields. The symbols are made
// once, on the first call.
const Hs &hs() {
  static const Hs h = {S("getname"),
                       S("parameter_order"),
                       S("parameter_lval"),
                       S("valueof"),
                       S("blob_changed"),
                       S("param_add"),
                       S("param_remove"),
                       S("param_modify"),
                       S("hashtab_entry_new"),
                       S("hashtab_entry_free"),
                       S("pupdate"),
                       S("free"),
                       S("#P"),
                       S("deviceselected"),
                       S("focus"),
                       S("index"),
                       S("relink"),
                       S("lastindex"),
                       S("_remote_hash"),
                       S("kyvo.remote~"),
                       S("getparameterstate"),
                       S("devicestatechanged"),
                       S("param_automate"),
                       S("param_modulate")};
  return h;
}

void add_untyped(t_class *c, std::initializer_list<Untyped> methods) {
  for (const Untyped &m : methods) class_addmethod(c, m.m, m.name, ATOM_UNTYPED, 0);
}

bool hub_is(t_object *x) { return x && object_valid(x) && object_class(x) == param_hub_class(); }

bool is_placeholder(t_param_object *r) {
  return r->parameter_bogus == PARAM_BOGUS_FREED || r->parameter_bogus == PARAM_BOGUS_REPLACED;
}

// A blob counts unless hidden, whatever other visibility it has; a numeric one counts only when
// marked stored.
bool is_stored_only(t_param_object *r) {
  return (is_numeric(r) && r->parameter_invisible == PARAM_VIS_STORED) ||
         (r->parameter_type == PARAM_TYPE_BLOB && r->parameter_invisible != PARAM_VIS_HIDDEN);
}

t_hashtab *hub_table(t_param_hub *x) {
  if (!x->owner) return nullptr;
  return (t_hashtab *)object_findregistered(syms().parameter, param_object_patcher_to_hashtab_name(x->owner));
}

t_param_hub_objectdata *new_set() {
  t_param_hub_objectdata *d = (t_param_hub_objectdata *)sysmem_newptrclear(sizeof(t_param_hub_objectdata));
  // -1 means not gathered yet and 0 means gathered but empty; param_hub_has_gathered tells them
  // apart by this.
  if (d) d->indexed_count = d->remote_count = d->fileref_count = -1;
  return d;
}

// Chuck drops the containers without freeing what they list, so records outlive their sets. Works
// on a partly filled set and on null.
void free_set(t_param_hub_objectdata *d) {
  if (!d) return;
  if (d->params) linklist_chuck(d->params);
  if (d->indexed) sysmem_freeptr(d->indexed);
  if (d->remotes) sysmem_freeptr(d->remotes);
  if (d->filerefs_by_name) hashtab_chuck(d->filerefs_by_name);
  if (d->filerefs) linklist_chuck(d->filerefs);
  sysmem_freeptr(d);
}

// With a count of 3, index 3 gives null; so does any index at count -1. A hole left by a freed
// record also reads as null.
t_param_object *indexed_at(t_param_hub_objectdata *d, long i) {
  if (!d || i < 0 || !d->indexed || i >= d->indexed_count) return nullptr;
  return d->indexed[i];
}

// An existing set is enough, including one add_parameter made that has not been gathered, so the
// count can still be -1.
t_param_hub_objectdata *current_or_gather(t_param_hub *x) {
  t_param_hub_objectdata *cur = x->current.load();
  if (!cur) {
    hub_gather(x, 0);
    hub_swap(x);
    cur = x->current.load();
  }
  return cur;
}

/* placeholders leave the table before every gathering; the host may still
   hold them, so they are retired rather than freed */
static void prune(t_param_hub *x) {
  t_hashtab *t = hub_table(x);
  if (!t) return;
  long n = 0;
  t_symbol **keys = nullptr;
  // The keys are a separate array, so entries can be chucked from the table during the walk; the
  // array is freed at the end.
  if (hashtab_getkeys(t, &n, &keys) || !keys) return;
  t_param_hub_objectdata *cur = x->current.load();
  t_symbol *rname = param_object_patcher_to_hashtab_name(x->owner);
  t_hashtab *records = rname->s_thing && object_valid(rname->s_thing) ? (t_hashtab *)rname->s_thing : nullptr;
  for (long i = 0; i < n; i++) {
    t_param_object *r = table_record(t, keys[i]);
    if (!r || !is_placeholder(r)) continue;
    if (cur && cur->params) linklist_chuckobject(cur->params, r);
    // The stored index may be out of date, so the slot is emptied only if it really holds r.
    if (cur && cur->indexed && r->parameter_index >= 0 && r->parameter_index < cur->indexed_count &&
        cur->indexed[r->parameter_index] == r)
      cur->indexed[r->parameter_index] = nullptr;
    hashtab_chuckkey(t, keys[i]);
    if (records) hashtab_chuckkey(records, (t_symbol *)r);
    r->registry_name = syms().empty;
    // Detached now, so the hub is not notified when free_retired frees the record later.
    object_detach_byptr(x, r);
    if (!x->retired_records) x->retired_records = linklist_new();
    linklist_append(x->retired_records, r);
  }
  sysmem_freeptr(keys);
}

// Builds the next set from the names table without publishing it. The records' parameter_index is
// rewritten now, while the array that matches it goes live at the swap.
void hub_gather(t_param_hub *x, long flag) {
  BridgeLock guard;
  prune(x);
  /* the spare set: nobody reads it, so whatever it holds goes */
  free_set(x->building);
  t_param_hub_objectdata *target = x->building = new_set();
  if (!target) return;
  t_hashtab *t = hub_table(x);
  // Without a table the set stays empty but its count becomes 0, so it still passes as gathered.
  if (t) {
    target->params = linklist_new();
    linklist_flags(target->params, OBJ_FLAG_REF);
    object_method(t, S("tolinklist"), target->params);
    linklist_sort(target->params, sort_byorder);
  }
  long n = 0, size = target->params ? linklist_getsize(target->params) : 0;
  for (long i = 0; i < size; i++)
    if (eligible(x, (t_param_object *)linklist_getindex(target->params, i), flag)) n++;
  if (n > 0) target->indexed = (t_param_object **)sysmem_newptrclear(n * (long)sizeof(t_param_object *));
  long next = 0;
  // Numbers follow list order and skip the ineligible: automated, stored, automated gives 0, -1,
  // 1. If the array could not be allocated, all get -1.
  for (long i = 0; i < size; i++) {
    t_param_object *r = (t_param_object *)linklist_getindex(target->params, i);
    if (eligible(x, r, flag) && target->indexed) {
      r->parameter_index = (int32_t)next;
      target->indexed[next++] = r;
    } else if (r) {
      r->parameter_index = -1;
    }
  }
  target->indexed_count = (int32_t)next;
  hub_gather_remotes(x, target, flag);
  hub_gather_filerefs(target);
}

// The old set's attachments are dropped before the new ones are made. A record can sit in both
// sets, so the other order would detach the hub from records it has just attached to.
void hub_swap(t_param_hub *x) {
  BridgeLock guard;
  t_param_hub_objectdata *old = x->current.load();
  if (old) {
    for (long i = 0, n = linklist_getsize(old->params); i < n; i++)
      if (void *r = linklist_getindex(old->params, i)) object_detach_byptr(x, r);
    for (long i = 0; i < old->remote_count && old->remotes; i++)
      if (old->remotes[i]) object_detach_byptr(x, old->remotes[i]);
  }
  t_param_hub_objectdata *next = x->building ? x->building : new_set();
  x->building = nullptr;
  x->current.store(next);
  for (long i = 0, n = linklist_getsize(next->params); i < n; i++)
    if (void *r = linklist_getindex(next->params, i)) object_attach_byptr(x, r);
  for (long i = 0; i < next->remote_count && next->remotes; i++)
    if (t_object *o = next->remotes[i]) {
      object_attach_byptr_register(x, o, syms().nobox);
      // Each remote is told its position in the remotes array.
      object_method(o, hs().index, i);
    }
  // Frees what the previous swap retired before old takes its place. Publishing sets A, B and C in
  // turn, the swap to C frees A and retires B.
  free_retired(x);
  x->retired = old;
  if (x->plug_device) hub_queue_automation_state(x);
}

}  // namespace zek_params

extern "C" t_class *param_hub_class(void) {
  static t_class *c = [] {
    t_class *k = class_new("param_hub", (method)param_hub_new, (method)param_hub_free, (long)sizeof(t_param_hub),
                           nullptr, ATOM_UNTYPED, 0);
    add_untyped(k, {{(method)param_hub_notify, "notify"},
                    {(method)m_gather, "gather"},
                    {(method)m_swap, "swap"},
                    {(method)m_substitute, "substitute_curdata"},
                    {(method)m_has_gathered, "has_gathered"},
                    {(method)m_getnamedparameter, "getnamedparameter"},
                    {(method)m_wantsfocus, "wantsfocus"},
                    {(method)m_boxclicked, "boxclicked"},
                    {(method)m_unselectdevice, "unselectdevice"}});
    class_addmethod(k, (method)param_hub_show_window, "show_window", 0);
    hub_add_host_methods(k);
    hub_add_save_methods(k);
    class_register(S("nobox"), k);
    return k;
  }();
  return c;
}

extern "C" long param_hub_is_restoring(t_object *hub) {
  return hub_is(hub) && ((t_param_hub *)hub)->restore_table != nullptr;
}

extern "C" t_object *param_hub_owner_get(t_object *hub) { return hub_is(hub) ? ((t_param_hub *)hub)->owner : nullptr; }

extern "C" long param_hub_has_gathered(t_object *hub) {
  if (!hub_is(hub)) return 0;
  t_param_hub_objectdata *cur = ((t_param_hub *)hub)->current.load();
  return cur && cur->indexed_count >= 0;
}

static const char *status_of(t_param_object *r) {
  if (is_placeholder(r)) return "bogus";
  return r->parameter_bogus == PARAM_BOGUS_OFF ? "inactive" : "";
}

extern "C" void param_hub_print(t_object *hubobj) {
  if (!hub_is(hubobj)) return;
  t_param_hub *x = (t_param_hub *)hubobj;
  BridgeLock guard;
  t_param_hub_objectdata *cur = x->current.load();
  if (!cur) return;
  post("==================Zek List");
  for (long i = 0, n = linklist_getsize(cur->params); i < n; i++)
    if (t_param_object *r = (t_param_object *)linklist_getindex(cur->params, i))
      post("%ld: %s (%ld) %s", i, r->parameter_longname->s_name, (long)r->parameter_order, status_of(r));
  post("==================Zyq Table");
  for (long i = 0; i < cur->indexed_count; i++) {
    t_param_object *r = cur->indexed ? cur->indexed[i] : nullptr;
    // Holes left by freed records end up here; object_valid keeps the names of dead records from
    // being read.
    if (!r || !object_valid(r)) post("%ld: MISSING or NOGOOD!", i);
    else post("%ld: %s (%ld) %s", i, r->parameter_longname->s_name, (long)r->parameter_order, status_of(r));
  }
}

extern "C" void parameter_init(void) {
  /* the parameter and hub classes wait for their first use or look-up: a
     document without parameters makes neither */
  zek::class_pending_add(gensym("nobox"), gensym("param_object"), +[] { param_object_class(); });
  // Called for their static tables, so the symbols exist before a class or hub asks for them.
  syms();
  hs();
  param_global_initclass();
  zek::class_pending_add(gensym("nobox"), gensym("param_hub"), +[] { param_hub_class(); });
  /* a box only tests name, made on first use */
  zek::class_pending_add(gensym("box"), gensym("param_tester"), param_tester_initclass);
}
