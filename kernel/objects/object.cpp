/* Objects: allocation with the header and a cleared body, creation by
   class name, identity, retain counts, cloning and the freeing order. */
#include "kernel/memory/heap.h"
#include "kernel/objects/obex_private.h"
#include "kernel/memory/critical_region.h"
#include "kernel/objects/upcalls.h"
#include "kernel/symbols/literal_symbol.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>

// Turns class records into live objects and takes them apart again. Creation finds a class by name
// and calls its constructor with raw words or typed atoms, while object_alloc supplies the block,
// the header and the live registration. Retain counts sit in the side record, and an
// object_release that brings the count to zero or below goes on to freeobject. Freeing settles the
// count and the registration under the critical region before the class's free function runs;
// inlets, outlets and the memory itself go after the region is left.
t_object g_zek_qnewobj;
t_object *g_zek_newest;
char g_jnewobj_fresh_poundb;

using namespace zek;

namespace {
std::atomic<long> s_freeobject_critical;

size_t header_size(const t_class *c) { return c->c_tiny ? sizeof(t_small_object) : sizeof(t_object); }

void stdout_line(const char *text) {
  ssize_t r = write(1, text, strlen(text));
  (void)r;
}
}  // namespace

extern "C" long object_valid(const void *x) { return zek::valid(x) ? 1 : 0; }

// Returns null for a class without a message list or when memory runs out. Before the extension
// system has started, the object comes back without its extension slot set up.
extern "C" void *object_alloc(t_class *c) {
  if (!c || !c->c_messlist) return nullptr;
  const bool tiny = c->c_tiny != 0;
  const long h = tiny ? (long)sizeof(t_small_object) : (long)sizeof(t_object);
  // A class may declare less than its header needs, or nothing; the block is then exactly one
  // header long.
  const long size = c->c_size > h ? c->c_size : h;
  /* nearly every object is a small block: straight to the heap */
  const bool small = size < SYSMEM_SMALL_LIMIT && g_util_heap_init;
  // The size is cast to short for getbytes, so SYSMEM_SMALL_LIMIT must stay within what a short
  // can hold.
  t_object *x = (t_object *)(small ? getbytes((short)size) : sysmem_newptr(size));
  if (!x) {
    if (small) cpost("sysmem_newptr: unable to allocate block of size %ld!\n", size);
    return nullptr;
  }
  x->o_magic = ZEK_OBJECT_MAGIC;
  live_add_fresh(x);
  if (t_made_watch) [[unlikely]]
    made_watch_note(x);
  // Entry 0 of the list holds the class pointer (c_newobject reads it from there), so the object
  // points one past it, at the first method.
  x->o_messlist = c->c_messlist + 1;
  if (!tiny) {
    x->o_inlet = nullptr;
    x->o_outlet = nullptr;
  }
  // Starts after the header, whose fields are set by hand above. A class with CLASS_FLAG_NOZERO
  // keeps whatever the block held, which is why the extension slot gets its own null below.
  if (!(c->c_flags & CLASS_FLAG_NOZERO) && size > h) std::memset((char *)x + h, 0, (size_t)(size - h));
  if (!obex_started()) {
    stdout_line("trying to do this too early\n");
    return x;
  }
  if (!tiny || c->c_obexoffset > 0) {
    /* the side table is made on first use: a reader finds what an empty
       one would answer (obex_table.cpp) */
    if (c->c_obexoffset > 0) *(t_hashtab **)((char *)x + c->c_obexoffset) = nullptr;
    if (c->c_flags & CLASS_FLAG_BOX) {
      static t_symbol *ps_P = gensym("#P"), *ps_B = gensym("#B");
      if (zek::valid(ps_P->s_thing)) object_obex_store(x, ps_P, ps_P->s_thing);
      if (g_jnewobj_fresh_poundb && !(c->c_flags & CLASS_FLAG_UIOBJECT) && ps_B->s_thing)
        object_obex_store(x, ps_B, ps_B->s_thing);
      // Good for one box only: the first box allocated uses up the flag, even if it stored no
      // "#B".
      g_jnewobj_fresh_poundb = 0;
    }
  }
  return x;
}

/* Constructors take raw words: integers and pointers, and doubles in
   vector registers as the caller passed them. */
void *object_new_words(t_symbol *ns, t_symbol *cn, const uint64_t *words, const uint64_t *xmm) {
  t_class *c = class_findbyname(ns, cn);
  if (!c || !c->c_newmess || !c->c_newmess->m_fun) return nullptr;
  RawArgs a;
  // words must hold 16 entries and xmm 8, however few the constructor takes: words[0] to words[5]
  // go to the integer registers and words[6] to words[15] to the stack.
  for (int i = 0; i < 6; i++) a.gp[i] = words[i];
  for (int i = 0; i < 8; i++) a.xmm[i] = xmm[i];
  for (int i = 0; i < 10; i++) a.stack[i] = words[6 + i];
  a.nstack = 10;
  return raw_call(c->c_newmess->m_fun, a);
}

extern "C" t_object *object_dictionaryarg(long ac, t_atom *av) {
  if (ac <= 0 || !av || av[0].a_type != ATOM_OBJECT) return nullptr;
  t_object *d = av[0].a_w.w_obj;
  return object_classname_compare(d, ZEK_LITERAL_SYMBOL("dictionary")) ? d : nullptr;
}

extern "C" void *object_new_typed(t_symbol *ns, t_symbol *cn, long ac, t_atom *av) {
  return object_new_typed_flags(ns, cn, ac, av, 0);
}

extern "C" void *object_new_typed_flags(t_symbol *ns, t_symbol *cn, long ac, t_atom *av, long flags) {
  t_class *c = class_findbyname(ns, cn);
  if (!c || !c->c_newmess) return nullptr;
  t_messlist *ctor = c->c_newmess;
  // An untyped constructor is replaced by the class's typed wrapper for "new" if it has one;
  // otherwise it is called as it is.
  if (ctor->m_type[0] == ATOM_UNTYPED)
    if (t_messlist *w = class_typedwrapper_get(c, gensym("new"))) ctor = w;
  if (!(c->c_flags & CLASS_FLAG_NEWDICTIONARY))
    return typedmess_fun(&g_zek_qnewobj, ctor, cn, ac, av);

  t_object *d = object_dictionaryarg(ac, av);
  bool made = false;
  if (d) {
    // The caller's dictionary is filled in place and stays the caller's, so made remains false and
    // the end of the method does not free it.
    dictionary_copyunique_defaults((t_dictionary *)d, c);
    ac--, av++;
  } else {
    d = class_cloneprototype(c);
    if (!d) return nullptr;
    made = true;
    static t_symbol *ps_P = gensym("#P");
    t_object *patcher = ps_P->s_thing;
    if (zek::valid(patcher)) {
      t_atom pa;
      atom_setobj(&pa, patcher);
      dictionary_appendatom_flags((t_dictionary *)d, ps_P, &pa, OBJ_FLAG_REF);
      t_object *defs = nullptr;
      object_obex_lookup(patcher, gensym("defaults"), &defs);
      if (defs) {
        t_object *over = (t_object *)object_method(defs, gensym("createoverridenprototype"), c);
        if (over) {
          // The override replaces the cloned prototype, which is freed here. made stays true, so
          // the replacement is freed after the constructor returns.
          object_free(d);
          d = over;
        }
      }
    }
  }
  if (ac > 0) {
    method stdargs = class_method(c, gensym("stdargs"));
    // If attr_args_offset answers 2 for 5 atoms, stdargs sees the first 2 and attr_args_dictionary
    // the other 3. With CLASS_FLAG_WHOLESTDARGS or bit 0 of flags, lead stays 5 and no atoms are
    // left for the attributes.
    long lead = ac;
    if (!(c->c_flags & CLASS_FLAG_WHOLESTDARGS) && !(flags & 1))
      lead = attr_args_offset((short)ac, av);
    if (stdargs && stdargs != (method)method_false)
      ((void *(*)(t_object *, t_symbol *, long, t_atom *))stdargs)(d, cn, lead, av);
    attr_args_dictionary((t_dictionary *)d, (short)(ac - lead), av + lead);
  }
  t_atom da;
  atom_setobj(&da, d);
  void *result = typedmess_fun(&g_zek_qnewobj, ctor, cn, 1, &da);
  if (made) object_free(d);
  return result;
}

extern "C" void *object_new_menufun(t_symbol *ns, t_symbol *cn, void *p1, void *p2, void *p3, void *p4) {
  t_class *c = class_findbyname(ns, cn);
  if (!c || !c->c_menufun) return nullptr;
  return ((void *(*)(void *, void *, void *, void *))c->c_menufun)(p1, p2, p3, p4);
}

// Takes the list from entry 0, where the class pointer is kept in m_sym.
extern "C" void *c_newobject(t_messlist *ml) {
  if (!ml) return nullptr;
  t_class *c = (t_class *)ml[0].m_sym;
  if (!c) return nullptr;
  /* written only when it changes: other threads may be dispatching to
     instances of the class meanwhile */
  if (c->c_messlist != ml) c->c_messlist = ml;
  return object_alloc(c);
}

// Gives a header to memory the caller already has. Only the message list and the magic are
// written, so the rest of the block, inlets and outlets included, is the caller's to set.
extern "C" void obj_header(t_object *x, t_messlist *ml) {
  if (!x) return;
  x->o_messlist = ml;
  x->o_magic = ZEK_OBJECT_MAGIC;
  live_add(x);
}
extern "C" void obj_free(t_object *x) { freeobject(x); }

extern "C" t_class *object_class(void *x) { return class_of(x); }

extern "C" t_symbol *object_classname(void *x) {
  t_class *c = class_of(x);
  return c && c->c_sym ? c->c_sym : ps_nothing;
}

extern "C" long object_classname_compare(void *x, t_symbol *name) {
  return zek::valid(x) && object_classname(x) == name;
}

extern "C" void object_zero(void *) {}

extern "C" t_zek_err object_retain(t_object *x) {
  if (!zek::valid(x)) return -1;
  // The count lives in the side record, so one is made first if the object has none.
  obex_enforce(x);
  t_mobex *m = mobex_get(x);
  if (!m) return -1;
  __atomic_add_fetch(&m->mb_refcount, 1, __ATOMIC_ACQ_REL);
  return 0;
}

// Takes one off the count and answers whether the object may go. A count of 2 becomes 1 and
// answers 0; a count of 1 becomes 0 and answers 1. No side record means no retains, so the answer
// is 1.
static long release_canfree(t_mobex *m) {
  if (!m) return 1;
  return __atomic_sub_fetch(&m->mb_refcount, 1, __ATOMIC_ACQ_REL) <= 0 ? 1 : 0;
}

extern "C" long object_release_canfree(t_object *x) { return release_canfree(mobex_get(x)); }

extern "C" t_zek_err object_release(t_object *x) {
  if (!zek::valid(x)) return -1;
  t_mobex *m = mobex_get(x);
  if (!m) return -1;
  // freeobject takes one off again, so a last release goes from 1 to 0 here and to -1 there. Both
  // tests must therefore be "<= 0" and not "== 0".
  if (__atomic_sub_fetch(&m->mb_refcount, 1, __ATOMIC_ACQ_REL) <= 0) freeobject(x);
  return 0;
}

// Only reads the count, unlike object_release_canfree, which also lowers it.
extern "C" long object_canfree(t_object *x) {
  t_mobex *m = mobex_get(x);
  if (!m) return 1;
  return __atomic_load_n(&m->mb_refcount, __ATOMIC_ACQUIRE) > 0 ? 0 : 1;
}

extern "C" void *object_clone(t_object *x) {
  static t_symbol *s = gensym("object_clone");
  return object_method(x, s);
}

extern "C" void *object_clone_generic(t_object *x) {
  t_class *c = class_of(x);
  if (!zek::valid(x) || !c) return nullptr;
  t_object *copy = (t_object *)object_alloc(c);
  if (!copy) return nullptr;
  long size = c->c_size > 0 ? c->c_size : (long)header_size(c);
  /* the copy keeps its own extension table, not the source's */
  t_hashtab *own = c->c_obexoffset > 0 ? *(t_hashtab **)((char *)copy + c->c_obexoffset) : nullptr;
  // A shallow copy: other pointers in the body now point to what the source points to, so a class
  // owning such data needs its own "object_clone" method.
  std::memcpy(copy, x, (size_t)size);
  if (c->c_obexoffset > 0) *(t_hashtab **)((char *)copy + c->c_obexoffset) = own;
  // The lists still belong to the source. Left in place, they would be freed once with each
  // object.
  if (!c->c_tiny) {
    copy->o_inlet = nullptr;
    copy->o_outlet = nullptr;
  }
  static t_symbol *ps_attributes = gensym("attributes");
  t_object *attrs = nullptr;
  if (object_obex_get(x)) object_obex_lookup(x, ps_attributes, &attrs);
  if (attrs && hashtab_has_entries((t_hashtab *)attrs)) {
    obex_enforce(copy);
    // Each attribute is cloned for the copy; one that cannot be cloned is left out and the rest
    // still go over.
    hashtab_funall((t_hashtab *)attrs, [](void *e, void *target) -> long {
      if (t_object *a = (t_object *)object_clone(((t_hashtab_entry *)e)->value)) object_addattr(target, a);
      return 0;
    }, copy);
  }
  return copy;
}

static void freeobject_live(t_object *x);

// Null and an object without a message list give -2 and free nothing. Zero does not prove the
// object is gone, as a retained or registered one outlives the call.
extern "C" t_zek_err object_free(void *x) {
  if (!x) return -2;
  if (!zek::valid(x)) {
    freeobject(x); /* reports what is not an object */
    return 0;
  }
  if (!((t_object *)x)->o_messlist) return -2;
  freeobject_live((t_object *)x);
  return 0;
}

// Counts frees inside the region rather than giving a plain yes: a free function that frees
// another object raises it to 2.
extern "C" long within_freeobject(void) { return s_freeobject_critical.load(); }

/* Frees the head of a list of inlets or outlets until it is empty; each
   unlinks itself.  One that does not is cut off rather than freed twice. */
static void free_io_list(t_object **head) {
  while (*head) {
    t_object *io = (t_object *)*head;
    freeobject(io);
    if ((t_object *)*head == io) *head = nullptr;
  }
}

extern "C" void freeobject(void *p) {
  t_object *x = (t_object *)p;
  if (!zek::valid(x)) {
    post("freeobject: %lx: bad object", (unsigned long)(uintptr_t)x);
    return;
  }
  freeobject_live(x);
}

/* For an object already found valid. */
static void freeobject_live(t_object *x) {
  t_class *c = class_of_live(x);
  short lock = lockout_set(1);
  _critical *region = zek::critical_region_of(nullptr);
  zek::critical_lock(region);
  s_freeobject_critical++;
  /* the retain count and the registration share one extension-table read */
  t_mobex spare;
  t_mobex *m = mobex_view(x, &spare);
  long canfree = release_canfree(m);
  bool still_registered = false;
  /* without a side record nothing is registered or attached to */
  if (m) registry_unregister_for_free(x, m, canfree != 0, &still_registered);
  // Nothing has been torn down yet, so the object stays usable, but the retain taken off above is
  // not given back.
  if (still_registered || !canfree) {
    s_freeobject_critical--;
    zek::critical_unlock(region);
    lockout_set(lock);
    return;
  }
  registry_forget_client(x);
  if (c && c->c_freefun) ((void (*)(void *))c->c_freefun)(x);
  if (c && !c->c_tiny) obex_free_live(x);
  zek::up::purge_for_free(x, c);
  s_freeobject_critical--;
  zek::critical_unlock(region);
  lockout_set(lock);
  if (c && !c->c_tiny) {
    // Done outside the region, which each nested freeobject enters and leaves for itself. Tiny
    // objects have no such fields in their header.
    free_io_list((t_object **)&x->o_outlet);
    free_io_list((t_object **)&x->o_inlet);
  }
  x->o_magic = 0;
  live_remove(x);
  sysmem_freeptr(x);
}

// Frees without asking the retain count or the registration and without entering the region. The
// class comes from the caller, not from the object.
extern "C" void freeraw(void *x, t_class *c) {
  if (!x) return;
  if (c && c->c_freefun) ((void (*)(void *))c->c_freefun)(x);
  ((t_object *)x)->o_magic = 0;
  live_remove(x);
  sysmem_freeptr(x);
}
