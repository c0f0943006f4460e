/* Parameter registration: each record belongs to the top-level patcher of
   its owner and registers there under a long name unique within it; a
   record whose owner went away stays as a bogus record until a new one of
   its name takes its place (undo, replace).  Box paths name a box by the
   ids of the boxes around it.  Main thread.

   The names table owns its records; a record leaving it by other means is
   chucked first and its registry_name cleared, so no record is freed twice. */
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/interface.h"
#include "params/hub_private.h"

using namespace zek_params;

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// Counts characters without the terminating zero, so buffers that hold a path part are one byte
// larger.
constexpr size_t BOXPATH_MAX_CHARS = 2047;
constexpr size_t BOXPATH_MAX_LEVELS = 1023;

// Finds the table from long name to record for one top-level patcher. A null or empty registry
// name, as on a record that has been unlisted, gives null, so callers must check.
t_hashtab *names_table(t_symbol *registry) {
  if (!registry || registry == syms().empty) return nullptr;
  return (t_hashtab *)object_findregistered(syms().parameter, registry);
}

// The reverse table, from record to the name it is listed under. It hangs on the registry symbol's
// s_thing, which may hold anything, so validity and class are checked before the cast. Its keys
// are record pointers cast to symbols and its values are symbols cast to objects; neither may be
// used as what its type says.
t_hashtab *records_table(t_symbol *registry) {
  if (!registry || registry == syms().empty) return nullptr;
  t_object *t = (t_object *)registry->s_thing;
  return t && object_valid(t) && object_classname(t) == S("hashtab") ? (t_hashtab *)t : nullptr;
}

// A missing table, a missing name and an empty entry all come back as null, so callers can compare
// the result with a record without further checks.
t_param_object *held_by(t_hashtab *names, t_symbol *name) {
  t_object *r = nullptr;
  if (!names || !name || hashtab_lookup(names, name, &r) || !r) return nullptr;
  return (t_param_object *)r;
}

// PARAM_BOGUS_OFF doesn't count: a record in that state keeps its name, and a newcomer has to take
// a numbered one.
bool is_bogus(t_param_object *r) { return r->parameter_bogus == PARAM_BOGUS_FREED || r->parameter_bogus == PARAM_BOGUS_REPLACED; }

/* Takes a record out of both tables without freeing it. */
void unlist(t_param_object *r, t_hashtab *names, t_hashtab *records) {
  // The name is removed only while it still leads to this record; another record may have been
  // stored under it since.
  if (names && held_by(names, r->parameter_longname) == r) hashtab_chuckkey(names, r->parameter_longname);
  if (records) {
    t_object *old = nullptr;
    // The listed name can differ from parameter_longname after a rename, so the entry found
    // through the reverse table is removed as well.
    if (hashtab_lookup(records, (t_symbol *)r, &old) == 0 && old && names && held_by(names, (t_symbol *)old) == r)
      hashtab_chuckkey(names, (t_symbol *)old);
    hashtab_chuckkey(records, (t_symbol *)r);
  }
  r->registry_name = syms().empty;
}

/* This record's previous entry, under whatever name it had. */
void unlist_previous(t_param_object *x, t_hashtab *names, t_hashtab *records) {
  // Goes by the reverse table alone, because parameter_longname may already hold a new name.
  // Unlike unlist, it leaves registry_name as it is, since the record is about to be listed again.
  t_object *old = nullptr;
  if (records && hashtab_lookup(records, (t_symbol *)x, &old) == 0 && old) {
    if (held_by(names, (t_symbol *)old) == x) hashtab_chuckkey(names, (t_symbol *)old);
    hashtab_chuckkey(records, (t_symbol *)x);
  }
}

void drop_bogus(t_param_object *r, t_hashtab *names, t_hashtab *records) {
  unlist(r, names, records);
  object_free(r);
}

/* The box that stands for patcher p one level up, with the host's index. */
t_object *level_box(t_object *p, long *index) {
  *index = 0;
  // A patcher that sits directly in a box needs no index. Otherwise the object that hosts it is
  // asked for, and that object's box is used, with the index telling apart several patchers of one
  // host.
  if (t_object *b = jpatcher_get_box(p)) return b;
  t_object *assoc = nullptr;
  object_method(p, S("getassoc"), &assoc);
  if (!assoc || assoc == p || !object_valid(assoc)) return nullptr;
  t_object *b = owner_box(assoc);
  if (!b) return nullptr;
  if (zgetfn(assoc, S("getindex"))) *index = (long)(t_ptr_int)object_method(assoc, S("getindex"), p);
  return b;
}

/* The ids from the outermost box down to the owner's; false when a box
   on the way has none and stop_at_missing is set. */
bool collect_ids(t_param_object *x, bool stop_at_missing, std::string &out) {
  // Walks outwards from the owner's box, so levels are gathered innermost first and joined in
  // reverse. An owner "obj-5" in the patcher with index 2 of a host box "obj-3" gives
  // "obj-3.2::obj-5"; with index 0 the first part is just "obj-3".
  t_object *box = owner_box(x->owner);
  if (!box) return true;
  t_symbol *own = jbox_get_id(box);
  std::vector<std::string> levels;
  bool ok = true;
  t_object *p = jbox_get_patcher(box);
  bool cut = false;
  while (p) {
    long index = 0;
    t_object *b = level_box(p, &index);
    if (!b) break;
    if (levels.size() >= BOXPATH_MAX_LEVELS) {
      cut = true;
      break;
    }
    t_symbol *id = jbox_get_id(b);
    // Stopping here still leaves the inner levels gathered so far in the result; only the return
    // value tells that the path is incomplete.
    if ((!id || !id->s_name[0]) && stop_at_missing) {
      ok = false;
      break;
    }
    char text[BOXPATH_MAX_CHARS + 1];
    if (index > 0) snprintf(text, sizeof text, "%s.%ld", id ? id->s_name : "", index);
    else snprintf(text, sizeof text, "%s", id ? id->s_name : "");
    levels.emplace_back(text);
    p = jbox_get_patcher(b);
  }
  out.clear();
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    // The 2 is the "::" that follows each level. Outer levels go in first, so they are the ones
    // kept when the text runs out of room.
    if (out.size() + it->size() + 2 > BOXPATH_MAX_CHARS) {
      cut = true;
      break;
    }
    out += *it;
    out += "::";
  }
  if (own && out.size() + strlen(own->s_name) <= BOXPATH_MAX_CHARS) out += own->s_name;
  else if (own) cut = true;
  if (cut) object_error(x->owner, "parameter: box path cut at %zu characters or %zu levels", BOXPATH_MAX_CHARS,
                        BOXPATH_MAX_LEVELS);
  return ok;
}

/* The read-only rule: a patcher between the owner's (included) and the
   top-level one (excluded) was loaded from its own file. */
bool decide_read_only(t_param_object *x, t_object *top) {
  // An owner directly in the top-level patcher never enters the loop and is not read-only.
  for (t_object *p = owner_patcher(x->owner); p && p != top; p = jpatcher_get_parentpatcher(p)) {
    t_symbol *path = jpatcher_get_filepath(p);
    if (path && path->s_name[0]) return true;
  }
  return false;
}

t_symbol *atom_name(t_atom *a) {
  t_atom fixed;
  parameter_atom_fix_strings(a, &fixed, 0);
  if (atom_gettype(&fixed) == ATOM_SYMBOL) return atom_getsym(&fixed);
  // The fix step clones dictionaries, so an object found here is this function's own copy and must
  // be freed.
  if (atom_gettype(&fixed) == ATOM_OBJECT) object_free(atom_getobj(&fixed));
  return S("");
}

}  // namespace

// The name comes from the patcher's address in upper-case hex: a patcher at 0x1A2B gives
// "__parameter_1A2B". It identifies the patcher only while that patcher lives and must not be
// saved.
extern "C" t_symbol *param_object_patcher_to_hashtab_name(t_object *patcher) {
  if (!patcher) return syms().empty;
  char text[64];
  snprintf(text, sizeof text, "__parameter_%" PRIXPTR, (uintptr_t)patcher);
  return S(text);
}

extern "C" t_object *parameter_get_hub_for_patcher(t_object *patcher, long create) {
  if (!patcher || !object_valid(patcher)) return nullptr;
  t_object *hub = nullptr;
  if (object_obex_get(patcher) && object_obex_lookup(patcher, syms().parameter_hub, &hub) == 0 && hub) return hub;
  if (!create) return nullptr;
  t_symbol *name = param_object_patcher_to_hashtab_name(patcher);
  // The tables are made only if none are registered under this name, so a hub made later joins the
  // records already listed. They are in place before the hub is created.
  if (!names_table(name)) {
    t_hashtab *names = hashtab_new(0);
    if (!names) return nullptr;
    object_register(syms().parameter, name, names);
    object_obex_storeflags(patcher, syms().parameter_hash, (t_object *)names, 2);
    t_hashtab *records = hashtab_new(0);
    if (records) hashtab_flags(records, 2);
    name->s_thing = (t_object *)records;
  }
  param_hub_class();
  hub = (t_object *)object_new(syms().nobox, S("param_hub"), patcher);
  if (!hub) return nullptr;
  object_obex_storeflags(patcher, syms().parameter_hub, hub, 2);
  return hub;
}

extern "C" t_object *object_parameter_get_hub(t_object *x) {
  t_object *p = owner_patcher(x);
  // An object without an owner patcher may itself be a patcher; it then serves as the starting
  // point for the climb to the top. No hub is created here, so null is a normal answer.
  if (!p) {
    t_class *c = object_class(x);
    if (c && object_classname(x) == S("jpatcher")) p = x;
  }
  if (!p) return nullptr;
  return parameter_get_hub_for_patcher(jpatcher_get_toppatcher(p), 0);
}

extern "C" t_object *param_object_toplevelpatcher(t_param_object *x) {
  if (!x || !x->owner) return nullptr;
  t_object *p = owner_patcher(x->owner);
  t_object *top = p ? jpatcher_get_toppatcher(p) : nullptr;
  // A side effect callers should know of: a record without a registry name gets one here, before
  // it is listed in any table.
  if (top && (!x->registry_name || x->registry_name == syms().empty))
    x->registry_name = param_object_patcher_to_hashtab_name(top);
  return top;
}

// A box without an id leaves an empty part in the path, where param_object_get_parameter_path
// stops and reports an error.
extern "C" t_symbol *param_object_get_boxpath(t_param_object *x) {
  if (!x || !x->owner) return S("");
  std::string path;
  collect_ids(x, false, path);
  return S(path.c_str());
}

extern "C" t_symbol *param_object_get_parameter_path(t_param_object *x) {
  if (!x || !x->owner) return S("");
  std::string path;
  if (!collect_ids(x, true, path)) object_error(x->owner, "error constructing path for parameter object");
  return S(path.c_str());
}

extern "C" void param_object_loadfn(t_param_object *x) {
  if (!x) return;
  /* records it replaces are freed: not while the host reads them */
  BridgeLock guard;
  t_symbol *shortname = x->parameter_shortname;
  t_object *top = param_object_toplevelpatcher(x);
  if (!top) return;
  // A first call or a move to another top-level patcher attaches the record anew and goes on to
  // register it. With the same patcher, an initialized record has nothing left to do, so repeated
  // calls are harmless.
  if (top != x->attached_patcher) {
    if (x->attached_patcher) object_detach_byptr(x, x->attached_patcher);
    object_attach_byptr_register(x, top, syms().nobox);
    x->attached_patcher = top;
  } else if (x->initialized) {
    return;
  }
  t_object *hub = parameter_get_hub_for_patcher(top, 1);
  if (!hub) cpost("missing phub in loadfn\n");
  x->registry_name = param_object_patcher_to_hashtab_name(top);
  t_hashtab *names = names_table(x->registry_name);
  if (!names) cpost("missing htab in loadfn\n");
  t_hashtab *records = records_table(x->registry_name);
  if (!records) cpost("missing rtab in loadfn\n");

  t_symbol *answer_long = nullptr, *answer_short = nullptr;
  // -1 means no order was answered; 0 is a valid order.
  long answer_order = -1;
  if (hub && zgetfn(hub, syms().getnamesforboxpath)) {
    // The hub may know saved names for this box path: long name, then optionally short name and
    // order. With more than three atoms only the long name is used. The array belongs to the
    // caller and is freed below.
    t_atomarray *saved = (t_atomarray *)object_method(hub, syms().getnamesforboxpath, param_object_get_boxpath(x));
    if (saved) {
      long ac = 0;
      t_atom *av = nullptr;
      atomarray_getatoms(saved, &ac, &av);
      if (ac > 0) answer_long = atom_name(av);
      if (ac == 2 || ac == 3) answer_short = atom_name(av + 1);
      if (ac == 3) answer_order = atom_getlong(av + 2);
      object_free(saved);
    }
  }
  // The saved name wins over the record's own. Failing both, the box's scripting name is used, and
  // last a unique name built from the owner's class.
  t_symbol *name = answer_long && answer_long != syms().empty ? answer_long : x->parameter_longname;
  if (!name || name == syms().empty) {
    t_object *box = owner_box(x->owner);
    t_symbol *v = box ? jbox_get_varname(box) : nullptr;
    if (v && v != syms().empty) {
      name = v;
    } else {
      name = object_classname(x->owner);
      jpatcher_uniqueboxname((t_jpatcher *)top, &name);
    }
  }

  t_param_object *replaced = nullptr;
  t_param_object *held = held_by(names, name);
  /* the value dictionary keeps its blobs and file references under these keys */
  bool reserved = name == S("blob") || name == S("fileref");
  if (held == x && !reserved) {
    x->initialized = 1;
    return;
  }
  // The newcomer takes over the name of a bogus holder. Only a FREED holder passes its contents
  // on; a REPLACED one gives just the name. The holder is unlisted now but freed much later,
  // because the hub still needs both records.
  if (held && !reserved && is_bogus(held)) {
    unlist_previous(x, names, records);
    if (held->parameter_bogus == PARAM_BOGUS_FREED) param_object_copy(held, x);
    x->parameter_bogus = PARAM_BOGUS_ACTIVE;
    unlist(held, names, records);
    object_obex_storeflags(x->owner, syms()._parameter, (t_object *)x, 2);
    replaced = held;
  } else if (held || reserved) {
    /* the smallest free number from 1; bogus holders give their name up */
    char base[2048];
    snprintf(base, sizeof base, "%s", name->s_name);
    // Cutting at the first bracket keeps numbers from piling up: "Gain[3]" becomes "Gain" and the
    // search tries "Gain[1]", not "Gain[3][1]".
    if (char *bracket = strchr(base, '[')) *bracket = 0;
    // A table of 4 names can block at most 4 candidates, so trying up to 14 is enough to meet a
    // free one.
    long limit = hashtab_getsize(names) + 10;
    t_symbol *found = nullptr;
    for (long n = 1; n <= limit && !found; n++) {
      // Room for the longest base, 2047 characters, plus the bracketed number.
      char text[2100];
      snprintf(text, sizeof text, "%s[%ld]", base, n);
      t_symbol *candidate = S(text);
      t_param_object *h = held_by(names, candidate);
      if (h == x) {
        /* it already holds a free name of this base: keep it */
        x->parameter_longname = candidate;
        x->initialized = 1;
        return;
      }
      if (h && is_bogus(h)) {
        // Unlike the takeover above, nothing is copied from this holder: it merely had a name that
        // was wanted.
        drop_bogus(h, names, records);
        h = nullptr;
      }
      if (!h) found = candidate;
    }
    if (!found) return;
    // The old entry goes before the name changes, so the record is never listed under two names.
    unlist_previous(x, names, records);
    name = found;
  }

  x->parameter_longname = name;
  if (answer_short && answer_short != shortname) x->parameter_shortname = answer_short;
  if (!x->parameter_shortname || x->parameter_shortname == syms().empty) x->parameter_shortname = name;
  if (answer_order >= 0 && answer_order != x->parameter_order) x->parameter_order = (int32_t)answer_order;
  x->read_only = decide_read_only(x, top) ? 1 : 0;
  if (names) {
    // Needed when the wanted name was free and neither branch above ran; after those branches it
    // finds nothing to remove.
    unlist_previous(x, names, records);
    hashtab_store(names, name, (t_object *)x);
  }
  if (records) hashtab_storeflags(records, (t_symbol *)x, (t_object *)name, 2);
  if (replaced) {
    // The new record is already in both tables when the hub swaps it in for the old one. Freeing
    // comes last, as the hub is handed both pointers.
    if (hub && zgetfn(hub, syms().substitute_curdata)) object_method(hub, syms().substitute_curdata, replaced, x);
    object_free(replaced);
  }
  x->initialized = 1;
  // Storing the value again clips and steps it to the range the record has now.
  store_lval(x, x->parameter_lval);
  if (x->initial_value && x->parameter_initial_enable) {
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(x->initial_value, &ac, &av);
    /* inside a device the hub applies it with the host's first restore */
    bool hub_does = object_parameter_is_plugged((t_object *)x) && hub && !param_hub_has_gathered(hub) &&
                    x->parameter_invisible != PARAM_VIS_HIDDEN;
    if (ac > 0 && !hub_does) object_attr_setvalueof(x, syms().parameter_mval, ac, av);
  }
  param_object_get_automation_state(x);
}

extern "C" void param_object_bogusify(t_param_object *x, t_object *sender) {
  if (!x) return;
  /* the host may be ticking this record: it loses its owner under the bridge lock */
  BridgeLock guard;
  t_object *owner = x->owner;
  if (sender) object_detach_byptr(x, sender);
  if (owner) object_detach_byptr(owner, x);
  long state = PARAM_BOGUS_FREED;
  // The state decides what a successor inherits in param_object_loadfn. If the innermost open
  // transaction is a replace, the new object should not receive the old contents, so the record is
  // marked REPLACED; otherwise it stays FREED and can be copied back, as after an undo.
  if (t_object *p = owner ? owner_patcher(owner) : nullptr) {
    t_object *controller = jpatcher_get_controller(p);
    t_jundo_commandgroup *top =
        controller ? jpatchercontroller_toptransaction((t_jpatchercontroller *)controller) : nullptr;
    const char *replace = nullptr;
    // The group's name is compared with the localized word; plain "replace" stands in when the
    // lookup fails or yields null.
    if (localize_lookupstring(S("transactions"), "replace", &replace) || !replace) replace = "replace";
    const char *name = top ? jundo_commandgroup_getname(top) : nullptr;
    if (name && !strcmp(name, replace)) state = PARAM_BOGUS_REPLACED;
  }
  if (owner) {
    // The path is worked out through the owner, so it has to be saved before the owner is cleared.
    x->saved_boxpath = param_object_get_boxpath(x);
    x->owner = nullptr;
  }
  x->valueof_attribute = nullptr;
  // A pending clock or queue element would otherwise run for a record that no longer has an owner.
  if (x->rate_clock) clock_unset(x->rate_clock);
  if (x->defer_task) qelem_unset(x->defer_task);
  object_attr_setlong(x, S("parameter_bogus"), (t_atom_long)state);
}
