/* Registry: objects registered by name per namespace, shared by every
   user of the name, with attached clients that hear notifications.  The
   name and client tables change only inside the timer region. */
#include "kernel/objects/obex_private.h"
#include "kernel/memory/critical_region.h"
#include "kernel/threads/invariant.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace zek;

namespace {

// Keeps one record for each registered name in a namespace. Registering under a taken name joins
// the existing object, if the classes match, and hands that object back. An object's side record
// holds its namespace and name, so a look-up by pointer becomes one by name. Clients sit in the
// record's client table, and a reverse index from client to records lets a freed client be taken
// out of them all. object_notify passes a message to the object itself if self-attached, then to
// its clients, then to the box around it.
struct reg_object {
  t_object ob;
  t_symbol *name;
  t_object *object;
  // Users of the registration, 1 when the record is made. It is kept apart from the object's
  // retain count, which also covers retains that have nothing to do with the name.
  int32_t refcount;
  // Null until the first client attaches. The client's address, cast to a symbol pointer, serves
  // as the key.
  t_hashtab *clients;
};

// The entry kept under an object's address in s_pointermap, giving the name and namespace it was
// registered with.
struct reg_object_pmap {
  t_object ob;
  t_object *object;
  t_symbol *name;
  t_symbol *name_space;
};

// Namespace symbol to a table of names, each name leading to its reg_object. While it is null,
// registering and finding both answer null.
t_hashtab *s_namespaces;
t_hashtab *s_pointermap;
t_class *s_regob_class, *s_pmap_class;
t_symbol *ps_box, *ps_nobox, *ps_vidro, *ps_free, *ps_newcopy;

/* Every client table an object sits in, so that a freed client is never
   called again.  Guarded by the timer region. */
std::unordered_map<void *, std::vector<reg_object *>> *s_client_index;

// Scopes nest: object_register holds one while object_unregister opens another on the same thread,
// so the region must allow re-entry.
struct Region {
  Region() { zek::critical_lock(zek::critical_region_of(nullptr)); }
  ~Region() { zek::critical_unlock(zek::critical_region_of(nullptr)); }
};

/* How many indexed clients fall in each group of addresses: a freed
   object whose group counts none is no client, and needs no look-up in
   the index (nearly every freed object). */
constexpr unsigned CLIENT_GROUP_BITS = 13;
uint16_t s_client_groups[1u << CLIENT_GROUP_BITS];
inline uint16_t &client_group(const void *client) {
  // The shift by 3 drops low address bits that alignment tends to make equal; the product's top 13
  // bits then give an index from 0 to 8191.
  return s_client_groups[((uint64_t)(uintptr_t)client >> 3) * 0x9E3779B97F4A7C15ull >> (64 - CLIENT_GROUP_BITS)];
}

void index_add(void *client, reg_object *r) {
  ZEK_ASSERT(zek::critical_held(zek::critical_region_of(nullptr)));
  if (!s_client_index) s_client_index = new std::unordered_map<void *, std::vector<reg_object *>>();
  // fresh is true only for a client's first record, so a client attached to three records counts
  // once in its group.
  auto [it, fresh] = s_client_index->try_emplace(client);
  /* a counter never wraps: one that is full stays so (asked always) */
  if (fresh && client_group(client) != UINT16_MAX) client_group(client)++;
  it->second.push_back(r);
}

void index_erase(std::unordered_map<void *, std::vector<reg_object *>>::iterator it) {
  // Taken before the erase, since it->first goes with the entry. A counter at UINT16_MAX may stand
  // for more clients than it shows, so it is never lowered.
  uint16_t &g = client_group(it->first);
  if (g != UINT16_MAX) g--;
  s_client_index->erase(it);
}

void index_remove(void *client, reg_object *r) {
  ZEK_ASSERT(zek::critical_held(zek::critical_region_of(nullptr)));
  if (!s_client_index) return;
  auto it = s_client_index->find(client);
  if (it == s_client_index->end()) return;
  auto &v = it->second;
  // Takes out one entry and stops, which is enough because object_attach indexes a client once per
  // record.
  for (size_t i = 0; i < v.size(); i++)
    if (v[i] == r) {
      v.erase(v.begin() + (long)i);
      break;
    }
  if (v.empty()) index_erase(it);
}

std::vector<void *> clients_of(reg_object *r) {
  std::vector<void *> out;
  if (!r->clients) return out;
  hashtab_funall(r->clients, [](void *e, void *v) -> long {
    ((std::vector<void *> *)v)->push_back(((t_hashtab_entry *)e)->value);
    return 0;
  }, &out);
  return out;
}

// Zero from hashtab_lookup means found.
bool still_client(reg_object *r, void *client) {
  t_object *v = nullptr;
  return r->clients && hashtab_lookup(r->clients, (t_symbol *)client, &v) == 0;
}

void call_notify(void *receiver, t_symbol *name, t_symbol *msg, void *sender, void *data) {
  // A notify function kept by the extension system is taken first. Otherwise the "notify" method
  // is looked up by name, and method_false or nullfn counts as having none.
  method f = obex_notify_get(receiver);
  if (!f) {
    if (!obex_started()) return;
    static t_symbol *s = gensym("notify");
    f = object_getmethod(receiver, s);
    if (!f || f == (method)method_false || f == (method)nullfn) return;
  }
  ((void *(*)(void *, t_symbol *, t_symbol *, void *, void *))f)(receiver, name, msg, sender, data);
}

/* Walks a snapshot, re-checking membership before each call, so clients
   may detach or be freed while others are told. */
void notify_clients(reg_object *r, t_symbol *msg, void *sender, void *data) {
  std::vector<void *> snapshot;
  {
    // Held only for the copy and, below, for each check. It is let go before call_notify, so this
    // function adds no hold of its own around a client's code.
    Region region;
    snapshot = clients_of(r);
  }
  for (void *client : snapshot) {
    {
      Region region;
      if (!still_client(r, client)) continue;
    }
    call_notify(client, r->name, msg, sender, data);
  }
}

// Runs as the free function of the record's class. Clients hear "free" while the table still
// stands; then the index entries go, as they would otherwise point at a freed record.
void regob_free(reg_object *r) {
  if (r->clients) {
    notify_clients(r, ps_free, r->object, nullptr);
    Region region;
    // Read afresh, since clients may have detached while being told.
    for (void *client : clients_of(r)) index_remove(client, r);
    hashtab_chuck(r->clients);
    r->clients = nullptr;
  }
}

t_hashtab *names_of(t_symbol *ns, bool make) {
  long slots = (ns == ps_box || ns == ps_nobox || ns == ps_vidro) ? 1999 : 0;
  return hashtab_subtable(s_namespaces, ns, slots, make, OBJ_FLAG_SILENT);
}

reg_object *find_regob(t_symbol *ns, t_symbol *name) {
  // The empty name is never found: object_register takes it as a request to unregister.
  if (!s_namespaces || !name || name == ps_nothing) return nullptr;
  t_hashtab *names = names_of(ns ? ns : ps_nobox, false);
  t_object *r = nullptr;
  if (names) hashtab_lookup(names, name, &r);
  return (reg_object *)r;
}

// Goes by the side record's flag and name, so an object without either costs no table look-up.
reg_object *find_by_ptr(void *x) {
  t_mobex *m = mobex_get(x);
  if (!m || !(m->mb_flags & OBEX_REGISTERED)) return nullptr;
  return find_regob(m->mb_regnamespace, m->mb_regname);
}

void debug_post_registering(t_symbol *name, t_symbol *ns) {
  if (debug_on()) post("registering: %s in %p", name->s_name, (void *)ns);
}

/* Removes the record of x's registration; the caller holds the region. */
void drop_registration(void *x, reg_object *r, t_symbol *ns) {
  ZEK_ASSERT(zek::critical_held(zek::critical_region_of(nullptr)));
  obex_flags_set(x, OBEX_REGISTERED, false);
  obex_regname_set(x, nullptr, nullptr);
  hashtab_delete(s_pointermap, (t_symbol *)x);
  t_hashtab *names = names_of(ns, false);
  // Kept aside because the record holding it is freed before the name is last used.
  t_symbol *name = r->name;
  // Only takes the entry out of the table; the record itself is freed by the next call.
  if (names) hashtab_chuckkey(names, name);
  freeobject(r);
  if (symbol_is_unique(name)) {
    symbol_unique_release(name);
    if (debug_on()) post("object_unregister: slating unique sym %s for reuse", name->s_name);
  }
}

/* One user of the registration leaves.  Registration users after the
   first hold a retain each; the last user leaving removes the record only
   when the object may really be freed. */
t_zek_err unregister_user(void *x, t_mobex *m, bool from_free, bool canfree) {
  if (!m || !(m->mb_flags & OBEX_REGISTERED)) {
    // An object that was never registered can still listen to itself, and hears of its end here.
    if (canfree && m && (m->mb_flags & OBEX_SELFATTACHED)) object_notify(x, ps_free, nullptr);
    return 0;
  }
  t_symbol *ns = m->mb_regnamespace;
  reg_object *r;
  {
    Region region;
    r = find_regob(ns, m->mb_regname);
    if (!r) return 0;
    bool extra_user = r->refcount > 1;
    r->refcount--;
    // With 3 users, one leaving makes it 2 and gives back that user's retain; the last, going from
    // 1 to 0, had none to give. When freeing, release_canfree has already lowered the count, so it
    // is not lowered twice.
    if (!from_free && extra_user) __atomic_sub_fetch(&m->mb_refcount, 1, __ATOMIC_ACQ_REL);
    if (debug_on())
      post("unregistering: %s in %p. ref count now %d", r->name->s_name, (void *)ns, (int)r->refcount);
    // -1 tells the caller the record stays. During a free that includes the case where no users
    // are left but retains remain.
    if (r->refcount > 0 || (from_free && !canfree)) {
      // Each further refused free would push the count lower, 0 to -1 and so on, and a later
      // registration would then start from a wrong number.
      if (r->refcount <= 0) r->refcount = 0;
      return -1;
    }
  }
  // Must come before drop_registration, which clears the flag and name that object_notify needs to
  // reach the clients.
  object_notify(x, ps_free, nullptr);
  Region region;
  drop_registration(x, r, ns);
  return 0;
}

}  // namespace

extern "C" struct hashtab *reg_object_namespace_lookup(t_symbol *ns) {
  if (!s_namespaces || !ns) return nullptr;
  return names_of(ns, false);
}

void zek::registry_init() {
  ps_box = gensym("box");
  ps_nobox = gensym("nobox");
  ps_vidro = gensym("vidro");
  ps_free = gensym("free");
  ps_newcopy = gensym("newcopy");
  s_namespaces = hashtab_new(0);
  // Failure leaves s_namespaces null, and the registry then answers null instead of crashing.
  if (!s_namespaces) {
    error("couldn't make registered object namespace");
    return;
  }
  hashtab_flags(s_namespaces, OBJ_FLAG_SILENT);
  s_pointermap = hashtab_new(3499);
  if (s_pointermap) hashtab_flags(s_pointermap, OBJ_FLAG_SILENT);
  // Naming regob_free here ties a record's clean-up to the freeobject call in drop_registration.
  s_regob_class = class_new("reg_object", nullptr, (method)regob_free, sizeof(reg_object), nullptr, 0);
  class_register(ps_nobox, s_regob_class);
  s_pmap_class = class_new("reg_object_pmap", nullptr, nullptr, sizeof(reg_object_pmap), nullptr, 0);
  class_register(ps_nobox, s_pmap_class);
}

void zek::registry_unregister_for_free(void *x, t_mobex *m, bool canfree, bool *still_registered) {
  *still_registered = unregister_user(x, m, true, canfree) != 0;
}

namespace {
/* Out of line, so that the test for no client saves no registers. */
[[gnu::noinline]] void forget_client_indexed(void *x) {
  auto it = s_client_index->find(x);
  if (it == s_client_index->end()) return;
  // A copy, because index_erase destroys the vector the iterator leads to.
  std::vector<reg_object *> records = it->second;
  index_erase(it);
  for (reg_object *r : records)
    if (r->clients) {
      hashtab_chuckkey(r->clients, (t_symbol *)x);
      // With the last client gone the flag goes too, so object_notify no longer looks the record
      // up.
      if (!hashtab_getsize(r->clients)) obex_flags_set(r->object, OBEX_HASCLIENTS, false);
    }
}
}  // namespace

/* freeobject calls this inside the region already, for every object. */
void zek::registry_forget_client(void *x) {
  ZEK_ASSERT(zek::critical_held(zek::critical_region_of(nullptr)));
  // A zero count proves x is no client. A count above zero may belong to another address in the
  // same group, so the index decides.
  if (s_client_index && client_group(x)) forget_client_indexed(x);
}

// The caller must go on with the returned pointer and not with x: when the name is taken x may
// already be freed, and when x is still in use under an old name a copy may be registered in its
// place. Null means nothing was registered under the name for this caller.
extern "C" void *object_register(t_symbol *ns, t_symbol *s, void *x) {
  if (!x || !s_namespaces) return nullptr;
  if (!obex_enforce(x)) {
    ssize_t w = write(1, "trying to register object, but no obex pointer\n", 47);
    (void)w;
  }
  if (s == ps_nothing) {
    // The empty name means "no name": the caller gives up its use of the present registration.
    object_unregister(x);
    return x;
  }
  if (!s) s = symbol_unique();
  if (!s) return nullptr;
  if (!ns) ns = ps_nobox;
  debug_post_registering(s, ns);
  t_hashtab *names = names_of(ns, true);
  if (!names) return nullptr;
  Region region;
  t_mobex *m = mobex_get(x);
  bool old_referenced = false;
  if (m && (m->mb_flags & OBEX_REGISTERED)) {
    if (m->mb_regnamespace != ns) {
      error("object_register: object already registered in %s, cannot reregister in %s",
            m->mb_regnamespace ? m->mb_regnamespace->s_name : "", ns->s_name);
      return nullptr;
    }
    if (m->mb_regname == s) {
      // Same object and same name means one more user, so the retain and the user count rise
      // together, as unregister_user later lowers them together.
      object_retain((t_object *)x);
      if (reg_object *r = find_regob(ns, s)) r->refcount++;
      return x;
    }
    // A new name in the same namespace: this caller leaves the old one first. A nonzero answer
    // means others still use x under it.
    old_referenced = object_unregister(x) != 0;
  }
  t_object *taken = nullptr;
  hashtab_lookup(names, s, &taken);
  reg_object *r = (reg_object *)taken;
  if (!r) {
    if (old_referenced) {
      // Others still know x by its old name, so the new name gets a copy and x keeps its
      // registration.
      x = object_method(x, ps_newcopy);
      if (!x || !obex_enforce(x)) return nullptr;
    }
    r = (reg_object *)object_alloc(s_regob_class);
    if (!r) return nullptr;
    r->name = s;
    r->object = (t_object *)x;
    r->refcount = 1;
    r->clients = nullptr;
    hashtab_storeflags(names, s, (t_object *)r, 0);
    obex_flags_set(x, OBEX_REGISTERED, true);
    obex_regname_set(x, ns, s);
    reg_object_pmap *p = (reg_object_pmap *)object_alloc(s_pmap_class);
    // Only reported: the record and the side record are already in place, and look-ups by name or
    // pointer do not read this map.
    if (!p) error("object_register: could not create pointer map object for %s", s->s_name);
    else {
      p->object = (t_object *)x;
      p->name = s;
      p->name_space = ns;
      hashtab_store(s_pointermap, (t_symbol *)x, (t_object *)p);
    }
    return x;
  }
  if (r->object != x) {
    // A name can be shared only within one class. The mismatch frees x and leaves the registered
    // object as it was.
    if (object_classname(r->object) != object_classname(x)) {
      freeobject(x);
      return nullptr;
    }
    // x is replaced by the registered object, unless others still hold it under its old name.
    if (!old_referenced) freeobject(x);
  }
  object_retain(r->object);
  r->refcount++;
  return r->object;
}

extern "C" t_zek_err object_unregister(void *x) {
  // The last argument matters only for an object that is not registered, where it decides whether
  // a self-attached one hears "free".
  return unregister_user(x, mobex_get(x), false, object_canfree((t_object *)x) != 0);
}

extern "C" t_symbol *object_register_unique(t_symbol *ns, t_symbol *s, void *x) {
  if (!ns || !s || !x || !s_namespaces) return nullptr;
  t_hashtab *names = names_of(ns, true);
  if (!names) return nullptr;
  t_symbol *name = s;
  if (find_regob(ns, s)) {
    char base[256];
    snprintf(base, sizeof base, "%s", s->s_name);
    // Cuts an old number off: if "osc[3]" is taken, the tries are "osc[1]", "osc[2]" and so on,
    // not "osc[3][1]".
    if (char *br = strchr(base, '[')) *br = 0;
    // Leaves 232 characters for the base; brackets and the longest positive 64-bit number add 21,
    // so a candidate fits buf without being cut.
    size_t room = sizeof base - 24;
    if (strlen(base) > room) base[room] = 0;
    char buf[300];
    for (long i = 1;; i++) {
      snprintf(buf, sizeof buf, "%s[%ld]", base, i);
      name = gensym(buf);
      if (!find_regob(ns, name)) break;
    }
  }
  object_register(ns, name, x);
  return name;
}

extern "C" void *object_findregistered(t_symbol *ns, t_symbol *s) {
  reg_object *r = find_regob(ns, s);
  return r ? r->object : nullptr;
}

extern "C" t_zek_err object_findregisteredbyptr(t_symbol **ns, t_symbol **s, void *x) {
  /* a look-up makes no side table: one made for an object being freed
     (a client detaching while its table goes) would outlive it */
  t_mobex *m = zek::valid(x) ? mobex_of_live(x) : nullptr;
  if (!m || !(m->mb_flags & OBEX_REGISTERED) || !m->mb_regname) return -1;
  // Either result pointer may be null if the caller does not want that part.
  if (ns) *ns = m->mb_regnamespace;
  if (s) *s = m->mb_regname;
  return 0;
}

extern "C" void *object_attach(t_symbol *ns, t_symbol *s, void *client) {
  if (!client) return nullptr;
  Region region;
  reg_object *r = find_regob(ns, s);
  if (!r) return nullptr;
  // An object listening to itself is kept as a flag, not as a client, so it needs no table and no
  // index entry.
  if (client == r->object) {
    obex_flags_set(r->object, OBEX_SELFATTACHED, true);
    return r->object;
  }
  if (!r->clients) {
    r->clients = hashtab_new(13);
    if (!r->clients) return nullptr;
    // OBJ_FLAG_REF marks the entries as references: clients belong to others and must outlive the
    // table.
    hashtab_flags(r->clients, OBJ_FLAG_REF | OBJ_FLAG_SILENT);
  }
  obex_flags_set(r->object, OBEX_HASCLIENTS, true);
  t_object *v = nullptr;
  // Attaching twice changes nothing, so a single detach is enough to undo both.
  if (hashtab_lookup(r->clients, (t_symbol *)client, &v) != 0) {
    hashtab_store(r->clients, (t_symbol *)client, (t_object *)client);
    index_add(client, r);
  }
  return r->object;
}

extern "C" t_zek_err object_detach(t_symbol *ns, t_symbol *s, void *client) {
  if (!client) return -1;
  Region region;
  reg_object *r = find_regob(ns, s);
  if (!r) return -1;
  if (client == r->object) {
    obex_flags_set(r->object, OBEX_SELFATTACHED, false);
    return 0;
  }
  if (!r->clients) {
    obex_flags_set(r->object, OBEX_HASCLIENTS, false);
    return -1;
  }
  // The index is touched only if the client was in the table. Detaching a stranger still returns 0
  // once a client table exists.
  if (hashtab_chuckkey(r->clients, (t_symbol *)client) == 0) index_remove(client, r);
  if (!hashtab_getsize(r->clients)) obex_flags_set(r->object, OBEX_HASCLIENTS, false);
  return 0;
}

extern "C" t_zek_err object_attach_byptr(void *client, void *x) {
  t_symbol *ns, *s;
  if (object_findregisteredbyptr(&ns, &s, x) != 0) {
    error("object_attach_byptr: %s is not registered. trying to attach %s", object_classname(x)->s_name,
          object_classname(client)->s_name);
    return -1;
  }
  return object_attach(ns, s, client) ? 0 : -1;
}

extern "C" t_zek_err object_attach_byptr_register(void *client, void *x, t_symbol *ns) {
  t_symbol *n, *s;
  // ns is used only when x has no registration yet; x then gets a unique name, which
  // object_attach_byptr reads back from the side record.
  if (object_findregisteredbyptr(&n, &s, x) != 0) object_register(ns, nullptr, x);
  return object_attach_byptr(client, x);
}

extern "C" t_zek_err object_detach_byptr(void *client, void *x) {
  t_symbol *ns, *s;
  if (object_findregisteredbyptr(&ns, &s, x) != 0) return -1;
  return object_detach(ns, s, client);
}

/* The self-attached flag without a registration: boxes and text fields
   hear their own "attr_modified" through their "notify" method. */
extern "C" t_zek_err object_obex_autostimulate_set(void *x, long flag) {
  Region region;
  // Tried first; only if it cannot set the flag is a side record made to carry it.
  if (obex_bare_flag_set(x, OBEX_SELFATTACHED, flag != 0)) return 0;
  if (!obex_enforce(x) || !mobex_get(x)) return -1;
  obex_flags_set(x, OBEX_SELFATTACHED, flag != 0);
  return 0;
}

extern "C" t_zek_err object_notify(void *x, t_symbol *msg, void *data) {
  if (!zek::valid(x)) return -1;
  t_mobex spare;
  t_mobex *m = mobex_view(x, &spare);
  if (!m) return 0;
  if (m->mb_flags & OBEX_SELFATTACHED) call_notify(x, m->mb_regname, msg, x, data);
  // Both flags must be set before the record is searched for, which keeps notifying an unwatched
  // object cheap.
  if ((m->mb_flags & OBEX_HASCLIENTS) && (m->mb_flags & OBEX_REGISTERED))
    if (reg_object *r = find_by_ptr(x)) notify_clients(r, msg, x, data);
  t_class *c = class_of_live(x);
  if (c && (c->c_flags & CLASS_FLAG_BOX) && !(c->c_flags & CLASS_FLAG_UIOBJECT)) {
    t_object *box = m->mb_box;
    // The box hears the message as its own, so its clients see the box as sender and not x. The
    // test against x stops an object that is its own box from recursing without end.
    if (box && box != x) object_notify(box, msg, data);
  }
  return 0;
}
