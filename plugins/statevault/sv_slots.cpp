/* statevault's slots: per-item slot records, the used-slot table with its
   lock bit, slot names, storing and every message that edits slots.  Slot
   numbers run from 0 to STATEVAULT_MAX_SLOT: the table holds a byte per
   slot, so a larger number would make it enormous.  A locked slot is
   never overwritten, removed, deleted or renamed.  No lock. */
#include <cstdio>
#include <cstring>
#include <string>

#include "plugins/statevault/statevault.h"

namespace {

// Keeps each item's stored values and the store-wide table of used slots in step while messages
// store, copy, move and delete slots. A slot lives in three places: a byte in usedslots, at most
// one entry in slotnames, and a record in the items that hold a value for it. An item's list owns
// its records, and its hash table finds them by the slot number as text. Storing checks the number
// and the lock, marks the byte, then copies mirrors into records. Edits that renumber have to move
// all three places and the current pair together.
t_symbol *S(const char *s) { return gensym(s); }
bool no_name(t_symbol *s) { return !s || !*s->s_name; }

// Null both for an unbound item and for one whose object is the top symbol, which marks the
// outermost level and is no real box.
t_object *box_of(t_pattritem *it) {
  return it->object && it->object != (void *)pattr_sym.top ? (t_object *)it->object : nullptr;
}

// Symbols are interned, so the same number gives the same pointer each time: 12 becomes the symbol
// "12" both when storing and when looking up.
t_symbol *slot_key(long n) {
  char text[32];
  snprintf(text, sizeof text, "%ld", n);
  return gensym(text);
}

void notify(t_statevault *x, t_symbol *what) { object_notify(x, what, nullptr); }

/* ---- the used-slot table ---- */

unsigned char byte_of(t_statevault *x, long n) { return n >= 0 && n < x->usedcount ? x->usedslots[n] : 0; }
bool used(t_statevault *x, long n) { return byte_of(x, n) != 0; }
// byte_of answers 0 outside the table, so a negative number or one past the end counts as unused
// and unlocked instead of reading stray memory.
bool locked(t_statevault *x, long n) { return (byte_of(x, n) & SLOT_LOCK) != 0; }

// Keeps at least one byte. When the resize fails, pointer and count stay as they were, so the
// caller can simply give up.
bool resize_table(t_statevault *x, long count) {
  if (count < 1) count = 1;
  unsigned char *p = (unsigned char *)sysmem_resizeptr(x->usedslots, count);
  if (!p) return false;
  // Grown memory is not promised to be zero, and a stray byte would look like a used slot. When
  // shrinking, this loop does not run.
  for (long i = x->usedcount; i < count; i++) p[i] = 0;
  x->usedslots = p;
  x->usedcount = count;
  return true;
}

// Brings the table back to the highest used slot, or to one byte. With slots 1 and 6 used the
// count is 7; once 6 is cleared it drops to 2.
void trim(t_statevault *x) {
  long count = x->usedcount;
  while (count > 1 && !x->usedslots[count - 1]) count--;
  if (count != x->usedcount) resize_table(x, count);
}

// Writes the whole byte, which would also wipe a lock bit, so the callers test the lock or the
// used state first.
bool mark_used(t_statevault *x, long n) {
  if (n >= x->usedcount && !resize_table(x, n + 1)) return false;
  x->usedslots[n] = SLOT_USED;
  return true;
}

// Starts at 1, so slot 0 is not handed out. With 1, 2 and 4 used the answer is 3; with 1 to 3 used
// it is the count, 4. A full table gives a number one too large, which valid_slot then refuses.
long lowest_free(t_statevault *x) {
  for (long n = 1; n < x->usedcount; n++)
    if (!x->usedslots[n]) return n;
  return x->usedcount < 1 ? 1 : x->usedcount;
}

// Has to run before mark_used, which grows the table to any number it is given and would index
// below it for a negative one.
bool valid_slot(t_statevault *x, long n) {
  if (n < 0 || n > STATEVAULT_MAX_SLOT) {
    object_error((t_object *)x, "invalid slot number");
    return false;
  }
  return true;
}

/* ---- slot names ---- */

t_slotname *name_rec(t_statevault *x, long n) {
  for (t_slotname &r : *x->slotnames)
    if (r.slot == n) return &r;
  return nullptr;
}

void delete_name(t_statevault *x, long n) {
  auto &v = *x->slotnames;
  for (size_t i = 0; i < v.size(); i++)
    if (v[i].slot == n) {
      v.erase(v.begin() + (long)i);
      return;
    }
}

/* names from `from` up move by delta (the name of from - 1 when moving down is gone already) */
void shift_names(t_statevault *x, long from, long delta) {
  for (t_slotname &r : *x->slotnames)
    if (r.slot >= from) r.slot += (int32_t)delta;
}

// Leaves a gap and does not renumber; the item records have to be dropped separately with
// drop_records.
void free_slot(t_statevault *x, long n) {
  if (n >= 0 && n < x->usedcount) x->usedslots[n] = 0;
  delete_name(x, n);
  trim(x);
}

/* ---- per-item records ---- */

/* key: slot n's text, made once by a caller that stores many items */
t_pattrslot *make_slot(t_pattritem *it, long n, t_symbol *key = nullptr) {
  if (!key) key = slot_key(n);
  t_object *found = nullptr;
  if (it->slots && hashtab_lookup(it->slottable, key, &found) == 0 && found) return (t_pattrslot *)found;
  if (!it->slots && !(it->slots = linklist_new())) return nullptr;
  t_pattrslot *s = pattrslot_new((int32_t)n);
  if (!s) return nullptr;
  linklist_append(it->slots, s);
  hashtab_store(it->slottable, key, (t_object *)s);
  return s;
}

// Copies the atoms, so the record never shares a block with a mirror or with another record. A
// count of zero empties the record.
bool set_atoms(t_pattrslot *s, long ac, const t_atom *av) {
  /* a slot stored again with a value of the same size keeps its block */
  if (ac > 0 && ac == s->count && s->atoms) {
    memcpy(s->atoms, av, (size_t)ac * sizeof(t_atom));
    return true;
  }
  t_atom *copy = nullptr;
  if (ac > 0) {
    copy = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
    // The old block is still in place here, so a failed allocation leaves the earlier value
    // intact.
    if (!copy) return false;
    memcpy(copy, av, (size_t)ac * sizeof(t_atom));
  }
  if (s->atoms) sysmem_freeptr(s->atoms);
  s->atoms = copy;
  s->count = (int32_t)(ac > 0 ? ac : 0);
  return true;
}

void store_item(t_pattritem *it, long n, t_symbol *key = nullptr) {
  if (t_pattrslot *s = make_slot(it, n, key)) set_atoms(s, it->mirror_count, it->mirror);
}

/* Every item below list (priority order, active or not) with a box and a mirror stores n. */
void store_tree(t_linklist *list, long n, t_symbol *key = nullptr) {
  if (!key) key = slot_key(n);
  statevault_sort(list);
  sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    // An item without a value is passed over and keeps whatever it already held for n; it gets no
    // empty record.
    if (box_of(it) && it->mirror_count && it->mirror) store_item(it, n, key);
    store_tree(it->children, n, key);
    return false;
  });
}

// The table key is the text of the number, so a changed number needs a new key as well. When
// moving down, the record at from - 1 must be gone already, or two records would share a key.
void shift_records(t_statevault *x, long from, long delta) {
  sv_each_item(x->items, [&](t_pattritem *it) {
    sv_each<t_pattrslot>(it->slots, [&](t_pattrslot *s) {
      if (s->number >= from) s->number += (int32_t)delta;
      return false;
    });
    /* rebuild the table in one pass, so moved numbers never clobber each other */
    hashtab_clear(it->slottable);
    sv_each<t_pattrslot>(it->slots, [&](t_pattrslot *s) {
      hashtab_store(it->slottable, slot_key(s->number), (t_object *)s);
      return false;
    });
    return false;
  });
}

void drop_records(t_statevault *x, long n) {
  sv_each_item(x->items, [&](t_pattritem *it) {
    sv_item_drop_slot(it, (int32_t)n);
    return false;
  });
}

// Rewrites the atom list that getcurrent sends: one atom for a single slot, or a, b and a fraction
// when b is set. Call it after each change of current_a or current_b, or the list goes stale.
void rebuild_current(t_statevault *x) {
  if (x->current_b == -1) {
    x->current_count = 1;
    atom_setlong(x->current, x->current_a);
  } else {
    // The fraction survives only when the list already had three atoms; coming from a single slot
    // it starts at 0.
    float fraction = x->current_count == 3 ? (float)atom_getfloat(x->current + 2) : 0.f;
    x->current_count = 3;
    atom_setlong(x->current, x->current_a);
    atom_setlong(x->current + 1, x->current_b);
    atom_setfloat(x->current + 2, fraction);
  }
}

// With b at -1 the list becomes the single atom -1, meaning no current slot.
void clear_current(t_statevault *x) {
  x->current_a = x->current_b = -1;
  rebuild_current(x);
  notify(x, sv_sym.modified);
}

/* "remove" without its notifications; true when the current slots moved. */
bool remove_one(t_statevault *x, long n) {
  delete_name(x, n);
  shift_names(x, n + 1, -1);
  drop_records(x, n);
  shift_records(x, n + 1, -1);
  if (n < x->usedcount) {
    // With a count of 5 and n = 2, bytes 3 and 4 move to 2 and 3, lock bits included, and the last
    // byte is cleared so that trim can drop it.
    memmove(x->usedslots + n, x->usedslots + n + 1, (size_t)(x->usedcount - n - 1));
    x->usedslots[x->usedcount - 1] = 0;
  }
  trim(x);
  bool moved = false;
  if (x->current_a == n) {
    x->current_a = x->current_b = -1;
    moved = true;
  } else {
    // The pair follows its slots down: with a = 2 and b = 5, removing 3 leaves a = 2 and b = 4.
    if (x->current_a > n) x->current_a--, moved = true;
    if (x->current_b > n) x->current_b--, moved = true;
  }
  return moved;
}

/* "delete" n; quiet leaves out "modified" and "slot_modified" (clear sends them once). */
void delete_one(t_statevault *x, long n, bool quiet) {
  if (n != -1) {
    if (!used(x, n)) return;
    if (locked(x, n)) {
      object_error((t_object *)x, "cannot delete locked slot");
      return;
    }
    drop_records(x, n);
    free_slot(x, n);
  }
  if (n == x->current_a && !quiet) clear_current(x);
  else if (n == x->current_a) x->current_a = x->current_b = -1, rebuild_current(x);
  sv_changed(x);
  sv_windows_refresh(x); /* the storage window loses the slot's column */
  sv_out_long(x, sv_sym.del, n);
  if (!quiet) notify(x, sv_sym.slot_modified);
}

/* dst made ready for a copy: false when it must not be written. */
bool prepare_target(t_statevault *x, long src, long dst) {
  if (!used(x, dst)) return true;
  if (dst == src) return false;
  if (locked(x, dst)) {
    object_error((t_object *)x, "cannot overwrite locked slot");
    return false;
  }
  delete_one(x, dst, false);
  return true;
}

// Numbers become text: 3 gives "3" and 0.5 gives "0.500000".
t_symbol *atom_name(const t_atom *a) {
  char text[64];
  switch (atom_gettype(a)) {
    case ATOM_SYMBOL: return atom_getsym(a);
    case ATOM_LONG: snprintf(text, sizeof text, "%ld", (long)atom_getlong(a)); return S(text);
    case ATOM_FLOAT: snprintf(text, sizeof text, "%f", (double)atom_getfloat(a)); return S(text);
    default: return sv_sym.empty;
  }
}

// A name may be given to a slot that is not used yet; label_of then shows it differently.
void slotname_set(t_statevault *x, long n, t_symbol *name) {
  if (no_name(name)) {
    delete_name(x, n);
    return;
  }
  if (locked(x, n)) {
    object_error((t_object *)x, "cannot set name of locked slot");
    return;
  }
  // Renames the existing entry where there is one, since name_rec and delete_name look no further
  // than the first match.
  if (t_slotname *r = name_rec(x, n)) r->name = name;
  else x->slotnames->push_back({(int32_t)n, name});
}

t_symbol *label_of(t_statevault *x, long n) {
  t_slotname *r = name_rec(x, n);
  bool inside = n < x->usedcount;
  if (!x->slotnames || (inside && !used(x, n) && !r)) return S("(undefined)");
  if (!r) return S("<(unnamed)>");
  // A name waiting on an unused slot inside the table is shown in brackets, so "intro" comes out
  // as "(intro)".
  if (inside && !used(x, n)) {
    std::string t = std::string("(") + r->name->s_name + ")";
    return S(t.c_str());
  }
  return r->name;
}

// Numbers go out in rising order, and the message is sent even when the list is empty.
void send_slots(t_statevault *x, t_symbol *selector, bool only_locked) {
  std::vector<t_atom> out;
  for (long n = 0; n < x->usedcount; n++)
    if (x->usedslots[n] && (!only_locked || (x->usedslots[n] & SLOT_LOCK))) {
      t_atom a;
      atom_setlong(&a, n);
      out.push_back(a);
    }
  sv_out(x, selector, (long)out.size(), out.data());
}

// True as soon as one active, bound item differs from its record for n. An item without a record
// for n does not count as a difference. The last argument lets the store's forcediff setting make
// any stored item count.
bool stored_differs(t_statevault *x, t_linklist *list, int32_t n) {
  return sv_each_item(list, [&](t_pattritem *it) {
    if (!box_of(it) || !it->active) return false;
    t_pattrslot *s = sv_item_slot(it, n);
    return s && !statevault_compare_atoms(x, it->mirror_count, it->mirror, s->count, s->atoms, true);
  });
}

}  // namespace

/* ---- records ---- */

/* through the slot table, which stays in step with the list: an item may
   hold thousands of slots */
t_pattrslot *sv_item_slot(t_pattritem *item, int32_t n) {
  t_object *s = nullptr;
  if (!item->slots || hashtab_lookup(item->slottable, slot_key(n), &s)) return nullptr;
  return (t_pattrslot *)s;
}

// The table entry goes first, so no key is left pointing at freed memory. Taking the record out of
// the list does not free it, so object_free has to follow.
void sv_item_drop_slot(t_pattritem *item, int32_t n) {
  t_pattrslot *s = sv_item_slot(item, n);
  if (!s) return;
  t_object *held = nullptr;
  t_symbol *key = slot_key(n);
  if (hashtab_lookup(item->slottable, key, &held) == 0 && held == (t_object *)s) hashtab_chuckkey(item->slottable, key);
  linklist_chuckobject(item->slots, s);
  object_free(s);
}

// Clears the references before the list frees the records. The table itself stays for later use,
// and make_slot creates a new list when needed.
void sv_item_free_slots(t_pattritem *item) {
  if (item->slottable) hashtab_clear(item->slottable);
  if (item->slots) object_free(item->slots);
  item->slots = nullptr;
}

void sv_slots_init(t_statevault *x) {
  x->usedslots = (unsigned char *)sysmem_newptrclear(1);
  x->usedcount = 1;
  x->slotnames = new std::vector<t_slotname>();
}

void sv_slots_free(t_statevault *x) {
  if (x->usedslots) sysmem_freeptr(x->usedslots);
  x->usedslots = nullptr;
  x->usedcount = 0;
  delete x->slotnames;
  x->slotnames = nullptr;
}

// Writes the fraction and sets the count to 3 before rebuilding, because rebuild_current reads the
// fraction only from a three-atom list. Slots 2 and 5 with 0.25 give "2 5 0.25"; a b of -1 gives
// just the first slot.
void sv_set_current(t_statevault *x, int32_t a, int32_t b, float fraction) {
  x->current_a = a;
  x->current_b = b;
  atom_setfloat(x->current + 2, fraction);
  x->current_count = 3;
  rebuild_current(x);
}

void sv_changed(t_statevault *x) { statevault_store_dirty(x, 1); }

/* ---- storing ---- */

void statevault_store(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  bool next = s == S("storenext"), again = s == S("storeagain");
  long n;
  if (next) n = lowest_free(x);
  else if (again) n = x->laststored;
  else if (ac < 1) return;
  else n = 0;
  // A negative laststored means there is no earlier store to repeat.
  if (again && n < 0) return;
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) {
    if (!next && !again) n = (long)atom_getlong(av);
    if (!valid_slot(x, n)) return;
    /* a lock holds for storeagain too: the slot may have been locked since */
    if (locked(x, n)) {
      object_error((t_object *)x, "cannot overwrite locked slot");
      return;
    }
    // Growing the table can fail, so the byte is marked before any record is written.
    if (!mark_used(x, n)) return;
    store_tree(x->items, n);
    x->edited = 0;
    x->current_a = (int32_t)n;
    x->current_b = -1;
    rebuild_current(x);
    x->laststored = (int32_t)n;
    notify(x, sv_sym.modified);
    // A second argument names the slot; without one the slot keeps the name it had.
    if (ac > 1) slotname_set(x, n, atom_name(av + 1));
    sv_windows_refresh(x);
  } else {
    if (ac < 2) return;
    if (!next && !again) n = (long)atom_getlong(av + 1);
    if (!valid_slot(x, n)) return;
    if (locked(x, n)) {
      object_error((t_object *)x, "cannot overwrite locked slot");
      return;
    }
    t_pattritem *it = statevault_find(x, atom_getsym(av));
    if (!it || !box_of(it)) return;
    if (!mark_used(x, n)) return;
    // A client with a value stores just that. An item without one, such as a patcher level, stores
    // everything below it instead. Neither case changes the current slot.
    if (it->mirror_count && it->mirror) store_item(it, n);
    else store_tree(it->children, n);
    x->laststored = (int32_t)n;
    sv_windows_refresh(x);
  }
  notify(x, sv_sym.slot_modified);
  sv_changed(x);
}

/* ---- editing ---- */

void statevault_insert(t_statevault *x, long n) {
  if (n < 1) return;
  if (n >= x->usedcount) {
    t_atom a;
    atom_setlong(&a, n);
    statevault_store(x, sv_sym.store, 1, &a);
  } else if (x->items) {
    // The count is one more than the highest slot, so above the limit the last slot is already
    // STATEVAULT_MAX_SLOT and has nowhere to go.
    if (x->usedcount > STATEVAULT_MAX_SLOT) {
      object_error((t_object *)x, "invalid slot number");
      return;
    }
    shift_names(x, n, 1);
    shift_records(x, n, 1);
    long old = x->usedcount;
    if (!resize_table(x, old + 1)) return;
    // With old = 5 and n = 2, bytes 2 to 4 move to 3 to 5. Locks travel with their slots.
    memmove(x->usedslots + n + 1, x->usedslots + n, (size_t)(old - n));
    // The moved slot's old byte may carry a lock bit, which would make the store below refuse the
    // new slot.
    x->usedslots[n] = 0;
    t_atom a;
    atom_setlong(&a, n);
    statevault_store(x, sv_sym.store, 1, &a);
  }
  sv_windows_refresh(x);
  notify(x, sv_sym.slot_modified);
}

// Slot 0 cannot be removed. The slots above n each move down by one, unlike with delete.
void statevault_remove(t_statevault *x, long n) {
  if (n < 1 || n >= x->usedcount) return;
  if (locked(x, n)) {
    object_error((t_object *)x, "cannot remove locked slot");
    return;
  }
  if (!x->items) return;
  if (remove_one(x, n)) {
    rebuild_current(x);
    notify(x, sv_sym.modified);
  }
  sv_windows_refresh(x);
  notify(x, sv_sym.slot_modified);
}

void statevault_renumber(t_statevault *x) {
  bool moved = false;
  x->renumbering = 1;
  // Goes from the top down, so the slots above n are already packed when they move. With 1 and 4
  // used, removing 3 and then 2 brings slot 4 down to 2. Locks do not stop the move.
  for (long n = x->usedcount - 1; n >= 1; n--)
    if (!x->usedslots[n]) moved |= remove_one(x, n);
  x->renumbering = 0;
  if (moved) {
    rebuild_current(x);
    notify(x, sv_sym.modified);
  }
  sv_windows_refresh(x);
  notify(x, sv_sym.slot_modified);
}

// Without an argument it clears every unlocked slot.
void statevault_delete(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1) {
    statevault_clear(x);
    return;
  }
  delete_one(x, (long)atom_getlong(av), false);
}

void statevault_clear(t_statevault *x) {
  // The count is read again on each pass because delete_one can shrink the table. Quiet mode saves
  // the shared notices for the end.
  for (long n = 0; n < x->usedcount; n++)
    if (x->usedslots[n] && !(x->usedslots[n] & SLOT_LOCK)) delete_one(x, n, true);
  clear_current(x);
  sv_changed(x);
  sv_windows_refresh(x);
  notify(x, sv_sym.slot_modified);
}

// Copies inside this store, or from another one when the first argument is a symbol. A missing
// target or one of 0 or less means the lowest free slot. The copy starts unlocked even when its
// source is locked.
void statevault_copy(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1) return;
  if (atom_gettype(av) == ATOM_SYMBOL) {
    t_symbol *name = atom_getsym(av);
    t_symbol *attr = nullptr;
    t_object *other = jpatcher_resolveobj(x->patcher, name, &attr);
    t_object *path = nullptr;
    // The name may be an alias, in which case the table holds the real path to resolve.
    if (!other && hashtab_lookup(x->aliases, name, &path) == 0 && path)
      other = jpatcher_resolveobj(x->patcher, (t_symbol *)path, &attr);
    if (!other) return;
    if (object_classname(other) != pattr_sym.statevault) {
      object_error((t_object *)x, "path does not refer to a statevault");
      return;
    }
    long src = ac > 1 ? (long)atom_getlong(av + 1) : 0;
    if (!object_method(other, sv_sym.isusedslot, (void *)(intptr_t)src)) {
      object_error((t_object *)x, "invalid source slot in remote object specified");
      return;
    }
    long dst = ac > 2 ? (long)atom_getlong(av + 2) : 0;
    if (dst <= 0) dst = lowest_free(x);
    // The source number belongs to the other store, so -1 is passed: an equal number here is a
    // different slot and must not stop the copy.
    if (!valid_slot(x, dst) || !prepare_target(x, -1, dst)) return;
    t_pattritem *top = x->items ? (t_pattritem *)linklist_getindex(x->items, 0) : nullptr;
    t_linklist *theirs = (t_linklist *)object_method(other, sv_sym.getitemlist);
    sv_each_item(theirs, [&](t_pattritem *it) {
      if (it->children) return false;
      t_pattrslot *s = sv_item_slot(it, (int32_t)src);
      // Values are matched by path below the top item. A client known only to the other store is
      // left out.
      t_pattritem *mine = s && top ? statevault_resolve_path_long(top->children, it->path->s_name) : nullptr;
      if (mine)
        if (t_pattrslot *d = make_slot(mine, dst)) set_atoms(d, s->count, s->atoms);
      return false;
    });
    if (!mark_used(x, dst)) return;
    t_symbol *sname = (t_symbol *)object_method(other, sv_sym.slotname_get, (void *)(intptr_t)src);
    if (!no_name(sname)) slotname_set(x, dst, sname);
    sv_changed(x);
    sv_windows_refresh(x);
    return;
  }
  long src = (long)atom_getlong(av);
  if (!used(x, src)) {
    object_error((t_object *)x, "invalid source slot specified");
    return;
  }
  long dst = ac > 1 ? (long)atom_getlong(av + 1) : 0;
  if (dst <= 0) dst = lowest_free(x);
  if (!valid_slot(x, dst) || !prepare_target(x, src, dst)) return;
  sv_each_item(x->items, [&](t_pattritem *it) {
    if (t_pattrslot *s = sv_item_slot(it, (int32_t)src))
      if (t_pattrslot *d = make_slot(it, dst)) set_atoms(d, s->count, s->atoms);
    return false;
  });
  if (!mark_used(x, dst)) return;
  t_slotname *r = name_rec(x, src);
  slotname_set(x, dst, r ? r->name : sv_sym.empty);
  sv_changed(x);
  sv_windows_refresh(x);
}

void statevault_lock(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2) return;
  long n = (long)atom_getlong(av);
  if (!used(x, n)) return;
  if (atom_getlong(av + 1)) x->usedslots[n] |= SLOT_LOCK;
  else x->usedslots[n] &= (unsigned char)~SLOT_LOCK;
  sv_windows_refresh(x);
}

void statevault_lockall(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1) return;
  bool on = atom_getlong(av) != 0;
  for (long n = 0; n < x->usedcount; n++) {
    // A byte that is not 0 means used, so setting a lock bit on a free slot would turn it into a
    // used one.
    if (!x->usedslots[n]) continue;
    if (on) x->usedslots[n] |= SLOT_LOCK;
    else x->usedslots[n] &= (unsigned char)~SLOT_LOCK;
  }
  sv_windows_refresh(x);
}

// Joins the arguments with spaces: verse 2 0.5 becomes "verse 2 0.5000". With only a slot number
// the name is removed.
void statevault_slotname(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1) return;
  long n = (long)atom_getlong(av);
  if (n < 0) return;
  if (ac == 1) {
    slotname_set(x, n, sv_sym.empty);
    return;
  }
  std::string text;
  for (long i = 1; i < ac; i++) {
    char word[64];
    const char *w = nullptr;
    switch (atom_gettype(av + i)) {
      case ATOM_SYMBOL: w = atom_getsym(av + i)->s_name; break;
      case ATOM_LONG: snprintf(word, sizeof word, "%ld", (long)atom_getlong(av + i)); w = word; break;
      case ATOM_FLOAT: snprintf(word, sizeof word, "%.4f", (double)atom_getfloat(av + i)); w = word; break;
      default: continue;
    }
    size_t add = strlen(w) + (text.empty() ? 0 : 1);
    // Limits by whole words: the first one that does not fit ends the name, and no word is cut in
    // the middle.
    if (text.size() + add > SLOTNAME_MAX) {
      object_error((t_object *)x, "symbol too large, truncating.");
      break;
    }
    if (!text.empty()) text += ' ';
    text += w;
  }
  slotname_set(x, n, S(text.c_str()));
}

void statevault_getslotname(t_statevault *x, long n) {
  if (n < 0) return;
  t_atom a[2];
  atom_setlong(a, n);
  atom_setsym(a + 1, label_of(x, n));
  sv_out(x, sv_sym.slotname, 2, a);
}

void statevault_getslotnamelist(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  bool only_used = ac > 0 && atom_getlong(av);
  if (x->slotnames)
    for (long n = 0; n < x->usedcount; n++)
      if (!only_used || used(x, n)) statevault_getslotname(x, n);
  // The closing "done" goes out even when no names were sent, so a receiver can tell where the
  // list ends.
  t_atom a;
  atom_setsym(&a, sv_sym.done);
  sv_out(x, sv_sym.slotname, 1, &a);
}

void statevault_getslotlist(t_statevault *x, t_symbol *, long, t_atom *) { send_slots(x, sv_sym.slotlist, false); }

void statevault_getlockedslots(t_statevault *x) { send_slots(x, sv_sym.lockedslots, true); }

// The answer carries the name that was asked for, which may be an alias, not the item's path.
void statevault_getstoredvalue(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || atom_gettype(av) != ATOM_SYMBOL) return;
  t_symbol *name = atom_getsym(av);
  t_pattritem *it = statevault_find(x, name);
  if (!it || !box_of(it)) return;
  if (t_pattrslot *s = sv_item_slot(it, (int32_t)atom_getlong(av + 1))) sv_out(x, name, s->count, s->atoms);
}

void statevault_setstoredvalue(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 3 || atom_gettype(av) != ATOM_SYMBOL || no_name(atom_getsym(av))) return;
  long n = (long)atom_getlong(av + 1);
  // A negative number is dropped silently; valid_slot alone would post an error.
  if (n < 0 || !valid_slot(x, n)) return;
  t_pattritem *it = statevault_find(x, atom_getsym(av));
  if (!it || !box_of(it)) return;
  t_pattrslot *s = make_slot(it, n);
  if (!s || !set_atoms(s, ac - 2, av + 2)) return;
  // Changing a record can make the present state match or differ. Between two slots there is no
  // single record to compare with, so the flag is left alone.
  if (x->current_b == -1) x->edited = stored_differs(x, x->items, x->current_a);
  sv_windows_item(x, it);
}

// Writes one value into each used, unlocked slot, creating records where the item had none.
void statevault_setall(t_statevault *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL) return;
  t_pattritem *it = statevault_find(x, atom_getsym(av));
  if (!it || !box_of(it)) return;
  for (long n = 0; n < x->usedcount; n++) {
    if (!x->usedslots[n] || (x->usedslots[n] & SLOT_LOCK)) continue;
    if (t_pattrslot *s = make_slot(it, n)) set_atoms(s, ac - 1, av + 1);
  }
  x->edited = 1;
  sv_windows_item(x, it);
}

void statevault_getcurrent(t_statevault *x, t_symbol *, long, t_atom *) {
  sv_out(x, sv_sym.current, x->current_count, x->current);
}

void statevault_getedited(t_statevault *x) { sv_out_long(x, sv_sym.edited, x->edited ? 1 : 0); }

/* ---- queries ---- */

long statevault_isusedslot(t_statevault *x, long n) { return byte_of(x, n); }

// The block is newly allocated and not kept here, so the caller has to free it. No used slots is a
// success with a null list; -1 means a missing output pointer and -4 failed memory.
t_zek_err statevault_usedslotlist(t_statevault *x, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  long count = 0;
  for (long n = 0; n < x->usedcount; n++) count += x->usedslots[n] != 0;
  *ac = 0;
  *av = nullptr;
  if (!count) return 0;
  t_atom *out = (t_atom *)sysmem_newptr(count * (long)sizeof(t_atom));
  if (!out) return -4;
  long i = 0;
  for (long n = 0; n < x->usedcount; n++)
    if (x->usedslots[n]) atom_setlong(out + i++, n);
  *ac = count;
  *av = out;
  return 0;
}

t_symbol *statevault_slotname_get(t_statevault *x, long n) {
  if (!x->slotnames) return nullptr;
  t_slotname *r = name_rec(x, n);
  return r ? r->name : sv_sym.empty;
}

// This is the live table, not a copy: any resize may move it, so the pointer must not be held
// across an edit.
unsigned char *statevault_usedslots_get(t_statevault *x) { return x->usedslots; }

long statevault_islockedslot(t_statevault *x, long n) { return n >= 0 && locked(x, n) ? 1 : 0; }

// Answers nonzero when something differs, not when it matches.
long statevault_compare_current_to_stored(t_linklist *list, int32_t n, t_statevault *x) {
  return stored_differs(x, list, n);
}

/* ---- what the files read ---- */

void sv_slots_clear_unlocked(t_statevault *x) {
  bool any = false;
  for (long n = 0; n < x->usedcount; n++)
    if (x->usedslots[n] && !(x->usedslots[n] & SLOT_LOCK)) {
      drop_records(x, n);
      if (n < x->usedcount) x->usedslots[n] = 0;
      delete_name(x, n);
      any = true;
    }
  trim(x);
  if (any) notify(x, sv_sym.modified);
}

// Drops locked slots too, and puts the pending slot, lock and name back to their start values.
void sv_slots_reset(t_statevault *x) {
  x->slotnames->clear();
  sv_each_item(x->items, [&](t_pattritem *it) {
    sv_item_free_slots(it);
    return false;
  });
  resize_table(x, 1);
  // Shrinking keeps the first byte, so slot 0 has to be cleared by hand.
  x->usedslots[0] = 0;
  x->pending_slot = -1;
  x->pending_lock = 0;
  x->pending_name = sv_sym.empty;
}

// Refuses slot 0. A slot already in use keeps its byte, so its lock survives when lock is false. A
// null name leaves the name alone and an empty one removes it. The lock is not consulted, so a
// slot can be locked and named in one call.
bool sv_slot_mark(t_statevault *x, long n, t_symbol *name, bool lock) {
  if (n < 1 || n > STATEVAULT_MAX_SLOT) return false;
  if (!used(x, n) && !mark_used(x, n)) return false;
  if (lock) x->usedslots[n] |= SLOT_LOCK;
  if (!name) return true;
  delete_name(x, n);
  if (*name->s_name) x->slotnames->push_back({(int32_t)n, name});
  return true;
}

bool sv_item_put_slot(t_pattritem *item, long n, long ac, const t_atom *av) {
  t_pattrslot *s = make_slot(item, n);
  return s && set_atoms(s, ac, av);
}
