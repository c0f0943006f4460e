/* statevault: the store record, its client items, lookup objects and slot
   records, and the calls its files share.  Invariants: usedslots holds at
   least one byte and ends at the highest used slot (or is one free byte);
   an item's slot list and slot table hold the same records, the list
   owning them; the path and lookup tables hold only bound items.  Every
   call runs in the sending thread without a lock. */
#ifndef ZEK_PLUGINS_STATEVAULT_STATEVAULT_H
#define ZEK_PLUGINS_STATEVAULT_STATEVAULT_H

#include <cstdint>
#include <type_traits>
#include <vector>

#include "plugins/binding/pattr_common.h"
#include "zek/zek.h"

/* The highest slot a store keeps: the used-slot table is one byte a slot. */
enum { STATEVAULT_MAX_SLOT = 65535 };
enum { SLOT_USED = 1, SLOT_LOCK = 0x10 };
enum { SLOTNAME_MAX = 2048 };

struct t_statevault;

struct t_pattrslot {
  t_object ob;
  int32_t number;
  int32_t count;
  t_atom *atoms; /* null when count is 0 */
};

struct t_pattritem {
  t_object ob;
  t_symbol *name;
  t_symbol *path; /* the empty symbol until first bound */
  t_symbol *alias;
  void *object;   /* the box, the symbol "<<top>>", or null when gone */
  t_symbol *attribute;
  int32_t priority;
  char group;
  char interp;
  char nested;
  float interp_arg;
  t_symbol *tablename;
  char active;
  long mirror_count;
  t_atom *mirror;
  t_linklist *slots;
  t_linklist *children;
  t_object *lookupkey;
  t_statevault *owner;
  char autobinder_member;
  t_hashtab *slottable;
};

struct t_pattrlookup {
  t_object ob;
  void *reserved;
  t_pattritem *item;
};

struct t_slotname {
  int32_t slot;
  t_symbol *name;
};

struct t_statevault {
  t_object ob;
  void *obex;
  t_object *patcher;
  t_object *box;
  t_symbol *name;
  t_symbol *defaultname;
  t_object *clientwin, *storagewin;
  t_linklist *items;
  t_hashtab *aliases;
  t_hashtab *lookups;
  t_hashtab *paths;
  int32_t current_a, current_b;
  int32_t laststored;
  long current_count;
  t_atom current[3];
  int32_t pending_slot;
  char pending_lock;
  t_symbol *pending_name;
  char flat, autobinder_vis, dirty;
  char edited;
  char storechanged;
  char savemode;
  char recalling;
  char loading;
  unsigned char *usedslots;
  long usedcount;
  std::vector<t_slotname> *slotnames;
  char outputmode, greedy, autorestore, notifymode, changemode;
  char forcediff;
  t_symbol *filename;
  short filepath;
  t_qelem *loadq, *startq;
  char autowatch;
  t_object *watcher;
  t_qelem *harvestq;
  char backupmode, autorestoring, activewritemode, clientstate_started, renumbering, subscribemode;
  t_linklist *subscriptions;
  char harvesting;
  char norefresh;
  char xml;
  t_dictionary *paramdict;
  char paraminitmode;
  t_qelem *flatq;
  std::vector<std::pair<t_symbol *, t_symbol *>> *pending_aliases;
  double rects[2][4]; /* client and storage window: x, y, width, height */
  char paramstale;    /* changed since the held parameter dictionary was made */
};

/* Re-posts a message that must wait for the start step; true when it did. */
inline bool sv_repost(t_statevault *x, method m, t_symbol *s, long ac, t_atom *av) {
  if (!x->loading) return false;
  defer_low(x, m, s, (short)ac, av);
  return true;
}

/* a message entry that waits for the start step, then runs body */
#define SV_DEFERRED(fname, body)                                  \
  void fname(t_statevault *x, t_symbol *s, long ac, t_atom *av) { \
    if (sv_repost(x, (method)fname, s, ac, av)) return;           \
    body;                                                         \
  }

/* symbols of the class (statevault.cpp); interned by sv_syms_init (sv_tree.cpp) */
struct t_sv_syms {
  t_symbol *dumpout, *modified, *slot_modified, *clientlist, *done, *client_add, *client_remove, *attr_modified,
      *setvalueof, *getname, *newobj, *parameter_enable, *default_active, *default_priority, *default_interp,
      *getattachtab, *isgreedy, *isusedslot, *slotname_get, *getitemlist, *slotname, *slotlist, *lockedslots,
      *current, *edited, *del, *priority, *subscriptionlist, *store, *empty;
};
extern t_sv_syms sv_sym;
void sv_syms_init(void);
extern t_class *statevault_class;

/* the outlet */
void sv_out(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void sv_out_long(t_statevault *x, t_symbol *s, long n);

/* the client tree (sv_tree.cpp) */
void statevault_classes_init(void);
t_pattritem *pattritem_new(t_symbol *name, t_statevault *owner);
t_pattrslot *pattrslot_new(int32_t number);
void statevault_tree_free(t_statevault *x);
void statevault_harvest_start(t_statevault *x, long rebuild);
void statevault_harvest_q(t_statevault *x);
void *statevault_pattr_new(t_statevault *x, void **patchers, t_symbol **names, long depth, long secondary);
void *statevault_autobinder_new(t_statevault *x, void **patchers, t_symbol **names, long depth, long secondary);
void statevault_client_notify(t_statevault *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
void statevault_purge(t_statevault *x);
void statevault_sort(t_linklist *list);
long statevault_pattritem_sort(void *a, void *b);
t_pattritem *statevault_find(t_statevault *x, t_symbol *name);
t_pattritem *statevault_resolve_path_long(t_linklist *list, const char *text);
long statevault_compare_atoms(t_statevault *x, long ac1, t_atom *av1, long ac2, t_atom *av2, bool honour_force);
void statevault_getclientlist(t_statevault *x);
void statevault_subscribe(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_unsubscribe(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_priority(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_item_set_priority(t_statevault *x, t_pattritem *item, long priority);
void statevault_item_set_active(t_pattritem *item, long active);
void statevault_item_set_interp(t_pattritem *item, long ac, t_atom *av);
/* Visits a list in order in one pass (indexing a linked list walks it
   from the head each time); fn answers true to stop.  Removing the
   visited entry is safe. */
template <class T, class F>
bool sv_each(t_linklist *list, F &&fn) {
  if (!list) return false;
  using Fn = std::remove_reference_t<F>;
  t_llfn visit = [](void *thing, void *data) -> long { return (*(Fn *)data)((T *)thing) ? 1 : 0; };
  return linklist_funall_break(list, visit, (void *)&fn) != 0;
}

/* depth-first over every item; fn answers true to stop */
template <class F>
bool sv_each_item(t_linklist *list, F &&fn) {
  return sv_each<t_pattritem>(list, [&](t_pattritem *it) { return fn(it) || sv_each_item(it->children, fn); });
}

/* slots (sv_slots.cpp) */
void sv_slots_init(t_statevault *x);
void sv_slots_free(t_statevault *x);
t_pattrslot *sv_item_slot(t_pattritem *item, int32_t n);
void sv_item_drop_slot(t_pattritem *item, int32_t n);
void sv_item_free_slots(t_pattritem *item);
void statevault_store(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_insert(t_statevault *x, long n);
void statevault_remove(t_statevault *x, long n);
void statevault_renumber(t_statevault *x);
void statevault_delete(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_clear(t_statevault *x);
void statevault_copy(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_lock(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_lockall(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_slotname(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getslotname(t_statevault *x, long n);
void statevault_getslotnamelist(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getslotlist(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getlockedslots(t_statevault *x);
void statevault_getstoredvalue(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_setstoredvalue(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_setall(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getcurrent(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getedited(t_statevault *x);
long statevault_isusedslot(t_statevault *x, long n);
t_zek_err statevault_usedslotlist(t_statevault *x, long *ac, t_atom **av);
t_symbol *statevault_slotname_get(t_statevault *x, long n);
unsigned char *statevault_usedslots_get(t_statevault *x);
long statevault_islockedslot(t_statevault *x, long n);
long statevault_compare_current_to_stored(t_linklist *list, int32_t n, t_statevault *x);
void sv_set_current(t_statevault *x, int32_t a, int32_t b, float fraction);
void sv_changed(t_statevault *x);
/* unlocked slots deleted without answers ("modified" when any went) */
void sv_slots_clear_unlocked(t_statevault *x);
/* every slot, name and record gone; the pending slot reset */
void sv_slots_reset(t_statevault *x);
/* slot n used, named (null keeps the name, the empty symbol removes it) and maybe locked */
bool sv_slot_mark(t_statevault *x, long n, t_symbol *name, bool lock);
bool sv_item_put_slot(t_pattritem *item, long n, long ac, const t_atom *av);

/* refreshes an item's mirror from its client; true when the value went out */
bool statevault_item_refresh(t_statevault *x, t_pattritem *item);

/* recall and blends (sv_recall.cpp); name null means the whole store */
void statevault_recall_gimme(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_recall_int(t_statevault *x, t_symbol *name, long n);
void statevault_recall_float(t_statevault *x, t_symbol *name, long a, long b, double fraction);
void statevault_recall_multi(t_statevault *x, t_symbol *s, long ac, t_atom *av);

/* client settings and queries (sv_clients.cpp) */
void statevault_anything(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_dump(t_statevault *x);
void statevault_grab(t_statevault *x);
void statevault_locate(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getpriority(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_interp(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getinterp(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_active(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_getactive(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_alias(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_alias_attach(t_statevault *x);
void statevault_getalias(t_statevault *x, t_symbol *s, long ac, t_atom *av);
void statevault_resolvealias(t_statevault *x, t_symbol *s, long ac, t_atom *av);
t_symbol *statevault_alias_lookup(t_statevault *x, t_symbol *path);
void statevault_getsubscriptionlist(t_statevault *x);
void sv_messages_register(t_class *c);

/* files (sv_files.cpp) */
void sv_files_register(t_class *c);

/* the patcher's state and the parameter link (sv_param.cpp) */
void statevault_store_dirty(t_statevault *x, char flag);

/* the client and storage windows (sv_windows.cpp; sv_later.cpp answers
   without effect where no windows are built in) */
void sv_windows_setslot(t_statevault *x, int32_t a, int32_t b, float fraction);
void sv_windows_refresh(t_statevault *x);
void sv_windows_item(t_statevault *x, t_pattritem *item);
void sv_windows_delete_row(t_statevault *x, t_pattritem *item);
void sv_windows_free(t_statevault *x);
void sv_later_register(t_class *c);
void sv_windows_classes(void);
/* the data-view box of a store's open window, 0 client, 1 storage; null when closed */
t_object *sv_windows_box(t_statevault *x, int which);

#endif
