/* Private: what the object-model sources share (class of an object, the
   started flag, common symbols) and weak links to modules of other
   branches, which answer "none" while absent. */
#ifndef ZEK_KERNEL_OBEX_PRIVATE_H
#define ZEK_KERNEL_OBEX_PRIVATE_H

#include "zek/zek.h"
#include "kernel/objects/live_objects.h"

#include <atomic>
#include <cstdarg>
#include <cstring>

/* Methods are stored under one pointer type and called with their own. */
#pragma GCC diagnostic ignored "-Wcast-function-type"

extern "C" {
/* Neighbouring modules, reached only while they are linked in. */
}

namespace zek {

inline bool debug_on() { return g_zek_debug != 0; }

/* Safe for any pointer: symbol values and held references may be plain
   numbers, functions or freed objects. */
inline bool valid(const void *x) {
  return live(x) && ((const t_object *)x)->o_magic == ZEK_OBJECT_MAGIC;
}

/* For a pointer known to be a live object (a cord's receiver). */
inline bool has_magic(const void *x) {
  return x && ((const t_object *)x)->o_magic == ZEK_OBJECT_MAGIC;
}

/* The class of an instance: the header entry before the one it points at.
   class_of_live is for an object already found valid: a second look-up in
   the live set was most of the cost of freeing and of extension-table
   reads.  Symbols also carry functions and plain records, so no magic, no
   class. */
inline t_class *class_of_live(const void *x) {
  const t_object *o = (const t_object *)x;
  return o->o_messlist ? (t_class *)(o->o_messlist - 1)->m_sym : nullptr;
}
inline t_class *class_of(const void *x) { return valid(x) ? class_of_live(x) : nullptr; }

inline uint32_t header_code(const t_class *c) {
  uint32_t code = 0;
  if (c && c->c_messlist) std::memcpy(&code, c->c_messlist[0].m_type, 4);
  return code;
}

/* Read by every allocation: inline. */
extern std::atomic<bool> g_obex_started;
inline bool obex_started() { return g_obex_started.load(std::memory_order_acquire); }

/* A count of changes to classes' methods through the kernel
   (class_addmethod, class_new, class_free, the sticky and extra tables),
   for answers kept about a class's tables; class_addattr bumps a count
   of its own, which only the answers about attributes read. */
extern std::atomic<uint64_t> g_class_method_changes;
inline uint64_t class_method_changes() { return g_class_method_changes.load(std::memory_order_acquire); }
void class_methods_changed();

/* The video-family entry points bound by obex_vdr_init, by their order
   there (0 exp_vdr_object_method, 2 exp_vdr_object_findregistered);
   null until bound. */
method obex_vdr_entry(int index);
void obex_set_started();

/* Builds one method entry from a 0-ended list of int type codes. */
void messlist_fill(t_messlist *m, t_symbol *s, method fn, va_list types);

/* Untyped-call support: calls fn with integer words and the given
   vector registers, exactly as a C call with those registers would. */
struct RawArgs {
  uint64_t gp[6];
  uint64_t xmm[8];
  uint64_t stack[16];
  long nstack;
};
void *raw_call(method fn, const RawArgs &a);
void *object_method_words(void *x, t_symbol *s, const uint64_t *words, const uint64_t *xmm);

/* Registry and extension-table internals shared between sources. */
t_mobex *mobex_get(void *x);
/* For an object already found valid: the same, without a second look-up. */
t_mobex *mobex_of_live(void *x);
void obex_free_live(void *x);
t_zek_err obex_lookup_live(void *x, t_symbol *key, t_object **val);
t_hashtab *obex_enforce(void *x);
/* x's side record as a reader finds it (its own, or its bare record
   copied into *spare), or null; for an object found valid */
t_mobex *mobex_view(void *x, t_mobex *spare);
/* sets or clears flag bits in x's bare record while x has no table;
   false when x has one (or no place for one) */
bool obex_bare_flag_set(void *x, long bits, bool on);
long obex_flags_get(void *x);
void obex_flags_set(void *x, long bits, bool on);
void obex_regname_set(void *x, t_symbol *ns, t_symbol *name);
method obex_notify_get(void *x);
void registry_init();
void classreg_init();
void registry_unregister_for_free(void *x, t_mobex *m, bool canfree, bool *still_registered);
void registry_forget_client(void *x);

/* The table stored under key in owner; with make, a missing one is made
   with the given slots and flags and stored there. */
t_hashtab *hashtab_subtable(t_hashtab *owner, t_symbol *key, long slots, bool make, long flags = 0);
/* linklist_append for a list no other thread can reach yet: no lock. */
long linklist_append_unshared(t_linklist *x, void *o);
/* Appends a table's entry in the element kept after its record (the
   entry class leaves room for one); shared: the list is locked as
   linklist_append locks it. */
long linklist_append_entry(t_linklist *x, t_hashtab_entry *entry, bool shared);

/* Whether the table holds any entry: the first one found answers, where
   hashtab_getsize counts every slot. */
bool hashtab_has_entries(t_hashtab *x);
/* hashtab_store that tells what it found: 1 when key had an entry (its
   value replaced), 0 when a new one was made, -1 when nothing was stored. */
int hashtab_store_found(t_hashtab *x, t_symbol *key, t_object *val);

/* Sticky method attributes owed by method objects until their side table
   is first read (sticky_pending.cpp).  g_sticky_owing counts the method
   objects owing them. */
extern std::atomic<long> g_sticky_owing;
/* Notes that method object mo owes a clone of each attribute in sticky. */
void sticky_defer(t_object *mo, t_hashtab *sticky);
/* Gives x what it owes, if anything; another thread giving it is waited for. */
void sticky_give(void *x);
/* x is being freed: it owes nothing any more. */
void sticky_forget(void *x);
/* A sticky table changed: copies made of earlier sets are not shared again.
   The count also follows the extra table's "methods" entry. */
void sticky_changed();
uint64_t sticky_generation();
/* Adds the attributes to x's side table, making the table, as
   object_addattr would one by one. */
void obex_give_attributes(void *x, t_object **attrs, long n);

/* Classes made at start-up. */
extern t_class *g_linklist_class;
extern t_class *g_hashtab_class;
extern t_class *g_hashtab_entry_class;
extern t_class *g_method_object_class;
void linklist_addmethods();
/* A list made read-only, as a read-only table's slot lists are: it takes
   no lock until made writable. */
t_linklist *linklist_new_readonly();
void hashtab_addmethods();
void method_object_initclass();
void object_reference_initclass();

/* class_fastmess with the answers for a small class's list kept per
   thread too: for the optional methods a box is asked about many times
   (zgetfn and its kin), not for message delivery. */
t_messlist *class_fastmess_kept(t_class *c, t_symbol *s);

/* Constant entries of dispatch. */
extern t_messlist g_mess_nonmethod;
extern t_messlist g_mess_free;
extern t_messlist g_mess_attr_getdump;
extern t_messlist g_mess_attr_setvalueof;

}  // namespace zek

#endif
