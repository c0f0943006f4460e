/* Atom arrays: a growable run of atoms held as one object.  The visible
   count is always exact; the storage grows geometrically behind it so
   that appending n atoms one by one costs O(n), not O(n^2). */
#include <atomic>
#include <cstring>
#include <mutex>

#include "kernel/attributes/attr_internal.h"
#include "kernel/containers/dictionary_internal.h"
#include "zek/zek.h"

using namespace zek;

namespace {

// Holds a run of atoms in one object; the class's messages pass straight on to the extern
// functions below. Whatever adds atoms first asks reserve for storage, which is either the room
// inside the object or a heap block. Whatever empties the array goes through release_storage,
// which uses in_room to tell whether there is a block to free. Objects held by the atoms are a
// separate matter: the free method frees them when ATOMARRAY_OWNS_OBJECTS is set. Nothing here
// locks the record, so threads that change one array must agree among themselves.
t_class *s_atomarray_class;
/* set once the class exists: the constructors skip the once-call then */
std::atomic<bool> s_class_ready{false};

/* The object carries room for a few atoms behind its record, so that the
   short arrays of a document (a rectangle, a cord's end) need no block of
   their own; longer ones move to the heap as before. */
enum { INLINE_ATOMS = 4 };
// The record must stay the first member: room_of casts a t_atomarray pointer to this type, which
// holds because the class is made with sizeof(WithRoom).
struct WithRoom {
  t_atomarray a;
  t_atom room[INLINE_ATOMS];
};
t_atom *room_of(t_atomarray *x) { return ((WithRoom *)x)->room; }
bool in_room(t_atomarray *x) { return x->av && x->av == room_of(x); }

/* Storage for at least n atoms; count unchanged.  False when memory fails. */
bool reserve(t_atomarray *x, long n) {
  if (n <= x->capacity) return true;
  // The room is taken only while av is null, so an array that has moved to the heap stays there
  // until release_storage resets it.
  if (!x->av && n <= INLINE_ATOMS) {
    x->av = room_of(x);
    x->capacity = INLINE_ATOMS;
    return true;
  }
  // Growth is by half plus one from at least 4: a fifth atom takes 4 to 7, and later steps give
  // 11, 17 and 26.
  long cap = x->capacity < 4 ? 4 : x->capacity;
  while (cap < n) cap += cap / 2 + 1;
  t_atom *p = (t_atom *)sysmem_newptr(cap * (long)sizeof(t_atom));
  if (!p) return false;
  // The atoms are copied before the old block goes, and the room is not freed since it is part of
  // the object.
  if (x->ac) memcpy(p, x->av, (size_t)x->ac * sizeof(t_atom));
  if (!in_room(x)) sysmem_freeptr(x->av);
  x->av = p;
  x->capacity = (t_atom_long)cap;
  return true;
}

// Frees the memory of the atoms but not the objects they hold; a caller that must free those does
// it first, while count and pointer still stand.
void release_storage(t_atomarray *x) {
  if (!in_room(x)) sysmem_freeptr(x->av);
  x->av = nullptr;
  x->ac = 0;
  x->capacity = 0;
}

/* Atoms kept in the object's own room move to the heap, so that the
   storage can change hands with another array's.  False when memory
   fails. */
bool out_of_room(t_atomarray *x) {
  // The room's address belongs to this one object. Swapped into another array, it would dangle
  // once this object was freed. An empty array just lets go of the room.
  if (!in_room(x)) return true;
  if (!x->ac) {
    x->av = nullptr;
    x->capacity = 0;
    return true;
  }
  t_atom *p = (t_atom *)sysmem_newptr(x->ac * (long)sizeof(t_atom));
  if (!p) return false;
  memcpy(p, x->av, (size_t)x->ac * sizeof(t_atom));
  x->av = p;
  // The capacity may now be below 4, say 2; reserve then counts from 4 again, so a third atom gets
  // a heap block of 4.
  x->capacity = x->ac;
  return true;
}

void free_held_objects(t_atomarray *x) {
  // An object that has already been freed elsewhere fails object_valid and is passed over.
  for (long i = 0; i < x->ac; i++)
    if (x->av[i].a_type == ATOM_OBJECT && object_valid(x->av[i].a_w.w_obj)) object_free(x->av[i].a_w.w_obj);
}

// Messages are called untyped, so these wrappers widen each result to a pointer, and those with no
// result answer null.
void *m_setatoms(t_atomarray *x, long ac, t_atom *av) { return (void *)atomarray_setatoms(x, ac, av); }
void *m_getatoms(t_atomarray *x, long *ac, t_atom **av) { return (void *)atomarray_getatoms(x, ac, av); }
void *m_copyatoms(t_atomarray *x, long *ac, t_atom **av) { return (void *)atomarray_copyatoms(x, ac, av); }
void *m_getindex(t_atomarray *x, long i, t_atom *a) { return (void *)atomarray_getindex(x, i, a); }
void *m_duplicate(t_atomarray *x) { return atomarray_duplicate(x); }
void *m_getsize(t_atomarray *x) { return (void *)(t_ptr_int)atomarray_getsize(x); }
void *m_clone(t_atomarray *x) { return atomarray_clone(x); }
void *m_append(t_atomarray *x, t_atom *a) {
  atomarray_appendatom(x, a);
  return nullptr;
}
void *m_appendatoms(t_atomarray *x, long ac, t_atom *av) {
  atomarray_appendatoms(x, ac, av);
  return nullptr;
}
void *m_chuckindex(t_atomarray *x, long i) {
  atomarray_chuckindex(x, i);
  return nullptr;
}
void *m_clear(t_atomarray *x) {
  atomarray_clear(x);
  return nullptr;
}
void *m_funall(t_atomarray *x, method fn, void *data) {
  atomarray_funall(x, fn, data);
  return nullptr;
}
void *m_serialize(t_atomarray *x, t_handle *h) { return (void *)atomarray_serializeblob(x, h); }
void *m_deserialize(t_atomarray *x, long size, const char *text) {
  return (void *)atomarray_deserializeblob(x, size, text);
}

void atomarray_freemethod(t_atomarray *x) {
  // The objects go first, because release_storage clears the count and pointer needed to find
  // them.
  if (x->flags & ATOMARRAY_OWNS_OBJECTS) free_held_objects(x);
  release_storage(x);
}

void *atomarray_construct(long ac, t_atom *av) { return atomarray_new(ac, av); }

}  // namespace

t_zek_err zek::atoms_copy_out(long n, const t_atom *src, long *ac, t_atom **av) {
  if (!ac || !av) return -1;
  // With a count and a buffer given, the buffer is filled and the rest cut: 5 atoms into room for
  // 3 copies 3, while 2 atoms set the count to 2. Otherwise a new block is made, which the caller
  // frees, so both values must be set before the call.
  if (*ac && *av) {
    if (n < *ac) *ac = n;
    if (*ac) memcpy(*av, src, (size_t)*ac * sizeof(t_atom));
    return 0;
  }
  *ac = 0;
  *av = nullptr;
  if (n <= 0) return 0;
  *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
  if (!*av) return -1;
  memcpy(*av, src, (size_t)n * sizeof(t_atom));
  *ac = n;
  return 0;
}

extern "C" void atomarray_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("atomarray", as_method(atomarray_construct), as_method(atomarray_freemethod),
                           sizeof(WithRoom), nullptr, ATOM_UNTYPED, 0);
    // The once-call is spent even then: s_class_ready stays false and atomarray_new answers null
    // from here on.
    if (!c) return;
    // Two functions serve two names each: setvalueof is setatoms, and getvalueof is copyatoms.
    struct {
      void *fn;
      const char *name;
    } const ms[] = {
        {(void *)m_setatoms, "setatoms"},   {(void *)m_setatoms, "setvalueof"},
        {(void *)m_getatoms, "getatoms"},   {(void *)m_copyatoms, "copyatoms"},
        {(void *)m_copyatoms, "getvalueof"}, {(void *)m_getindex, "getindex"},
        {(void *)m_duplicate, "duplicate"}, {(void *)m_getsize, "getsize"},
        {(void *)m_clone, "object_clone"},  {(void *)m_append, "append"},
        {(void *)m_appendatoms, "appendatoms"}, {(void *)m_chuckindex, "chuckindex"},
        {(void *)m_clear, "clear"},         {(void *)m_funall, "funall"},
        {(void *)m_serialize, "serializeblob"}, {(void *)m_deserialize, "deserializeblob"},
    };
    for (auto &m : ms) class_addmethod(c, (method)m.fn, m.name, ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), c);
    s_atomarray_class = c;
    // The release store comes after the class pointer is set and pairs with the acquire load in
    // atomarray_new, so a thread that sees true also sees the class.
    s_class_ready.store(true, std::memory_order_release);
  });
}

extern "C" t_atomarray *atomarray_new(long ac, t_atom *av) {
  if (!s_class_ready.load(std::memory_order_acquire)) atomarray_init();
  if (!s_atomarray_class) return nullptr;
  t_atomarray *x = (t_atomarray *)object_alloc(s_atomarray_class);
  if (!x) return nullptr;
  x->ac = 0;
  x->av = nullptr;
  x->flags = 0;
  x->capacity = 0;
  if (ac > 0 && av) atomarray_setatoms(x, ac, av);
  return x;
}

// Replaces the whole flag word; to add one bit, combine it with atomarray_getflags first.
extern "C" void atomarray_flags(t_atomarray *x, long flags) {
  if (x) x->flags = (t_atom_long)flags;
}
extern "C" long atomarray_getflags(t_atomarray *x) { return x ? x->flags : 0; }

extern "C" t_zek_err atomarray_setatoms(t_atomarray *x, long ac, t_atom *av) {
  if (!x) return -1;
  // The old storage goes before the copy, so av must not point into this same array.
  release_storage(x);
  if (ac <= 0 || !av) return 0;
  if (!reserve(x, ac)) return -1;
  memcpy(x->av, av, (size_t)ac * sizeof(t_atom));
  x->ac = (t_atom_long)ac;
  return 0;
}

// Lends the array's own storage: the pointer must not be freed and holds only until the array next
// changes.
extern "C" t_zek_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av) {
  if (!x || !ac || !av) return -1;
  *ac = x->ac;
  *av = x->av;
  return 0;
}

extern "C" t_zek_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av) {
  if (!x) return -1;
  return atoms_copy_out(x->ac, x->av, ac, av);
}

extern "C" long atomarray_getsize(t_atomarray *x) { return x ? x->ac : 0; }

extern "C" t_zek_err atomarray_getindex(t_atomarray *x, long index, t_atom *a) {
  if (!x || !a || index < 0 || index >= x->ac) return -1;
  *a = x->av[index];
  return 0;
}

// A shallow copy: held objects are shared, and the new array's flags are 0, so it does not free
// them.
extern "C" t_atomarray *atomarray_duplicate(t_atomarray *x) { return x ? atomarray_new(x->ac, x->av) : nullptr; }

extern "C" t_atomarray *atomarray_clone(t_atomarray *x) {
  if (!x) return nullptr;
  t_atomarray *copy = atomarray_new(x->ac, x->av);
  if (!copy) return nullptr;
  // The clone follows the same ownership rule as its source, but over objects cloned for it below.
  copy->flags = x->flags;
  for (long i = 0; i < copy->ac; i++) {
    t_atom *a = copy->av + i;
    if (a->a_type != ATOM_OBJECT) continue;
    t_object *o = a->a_w.w_obj;
    t_object *c = o ? (t_object *)object_clone(o) : nullptr;
    if (!c) cpost("atomarray_clone: non-clonable entity; class is %s\n", o ? object_classname(o)->s_name : "<NULL>");
    // An object that can't be cloned leaves a null object atom, so later indexes keep their
    // places.
    a->a_w.w_obj = c;
  }
  return copy;
}

extern "C" void atomarray_clear(t_atomarray *x) {
  if (x) release_storage(x);
}

extern "C" void atomarray_appendatom(t_atomarray *x, t_atom *a) {
  // A failed reserve leaves the array as it was. Growth can move the storage, so the atom passed
  // in must not lie inside this array.
  if (!x || !a || !reserve(x, (long)x->ac + 1)) return;
  x->av[x->ac++] = *a;
}

extern "C" void atomarray_appendatoms(t_atomarray *x, long ac, t_atom *av) {
  if (!x || ac <= 0 || !av || !reserve(x, (long)x->ac + ac)) return;
  memcpy(x->av + x->ac, av, (size_t)ac * sizeof(t_atom));
  x->ac += (t_atom_long)ac;
}

extern "C" void atomarray_chuckindex(t_atomarray *x, long index) {
  if (!x || index < 0 || index >= x->ac) return;
  // Closes the gap with overlapping memory: taking index 1 of 5 atoms moves 3 down. An object in
  // the removed atom is not freed.
  memmove(x->av + index, x->av + index + 1, (size_t)(x->ac - index - 1) * sizeof(t_atom));
  // Dropping the last atom also drops the storage, so the next append can use the room again.
  if (--x->ac == 0) release_storage(x);
}

extern "C" void atomarray_funall(t_atomarray *x, method fn, void *data) {
  if (!x || !fn) return;
  // The function gets the atom's address and may change it in place.
  for (long i = 0; i < x->ac; i++) fn(x->av + i, data);
}

// Answers 1 if at least one atom changed, not how many did.
extern "C" long atomarray_replaceargs(t_atomarray *x, long argc, t_atom *argv, char placeholder, char keep) {
  if (!x) return 0;
  long changed = 0;
  for (long i = 0; i < x->ac; i++)
    if (atom_replacearg(x->av + i, argc, argv, placeholder, keep, 0)) changed = 1;
  return changed;
}

extern "C" long atomarray_replacepoundargs(t_atomarray *x, long argc, t_atom *argv) {
  return atomarray_replaceargs(x, argc, argv, '#', 0);
}

extern "C" t_zek_err atomarray_serializeblob(t_atomarray *x, t_handle *out) {
  if (!x || !out) return -1;
  return json_serialize((t_object *)x, out);
}

extern "C" t_zek_err atomarray_deserializeblob(t_atomarray *x, long size, const char *text) {
  if (!x) return -1;
  t_atom result = {};
  t_zek_err err = json_deserialize(text, size, &result);
  t_object *made = (t_object *)atom_getobj(&result);
  if (err == 0 && atomisatomarray(&result)) {
    t_atomarray *parsed = (t_atomarray *)made;
    bool holds_objects = false;
    // Looked up before the swap, after which parsed holds the old atoms.
    for (long i = 0; i < parsed->ac; i++) holds_objects |= parsed->av[i].a_type == ATOM_OBJECT;
    /* the old atoms leave with the parsed array, under this array's
       ownership rule; this array now owns what the parse made */
    if (!out_of_room(x) || !out_of_room(parsed)) {
      object_free(parsed);
      return -1;
    }
    std::swap(x->ac, parsed->ac);
    std::swap(x->av, parsed->av);
    std::swap(x->capacity, parsed->capacity);
    // The parsed array takes the old flags before this array's own are changed, so that freeing it
    // frees the old objects only if this array owned them.
    parsed->flags = x->flags;
    if (holds_objects) x->flags |= ATOMARRAY_OWNS_OBJECTS;
    object_free(parsed);
    // Runs after the ownership flag is set, since that flag decides whether the converted string
    // objects are freed.
    atomarray_strings_to_symbols(x);
  } else if (made) {
    // A result of another kind, or one left by a failed parse, is dropped and the array keeps its
    // atoms.
    object_free(made);
  }
  return err;
}

/* Held strings become the symbols of their text; owned ones are freed. */
void zek::atomarray_strings_to_symbols(t_atomarray *x) {
  for (long i = 0; i < x->ac; i++) {
    t_atom *a = x->av + i;
    /* numbers and symbols need no class look-up */
    if (a->a_type != ATOM_OBJECT || !atomisstring(a)) continue;
    t_object *s = a->a_w.w_obj;
    const char *text = string_getptr(s);
    // The text belongs to the string object, so the symbol is made before the string may be freed.
    atom_setsym(a, gensym(text ? text : ""));
    if (x->flags & ATOMARRAY_OWNS_OBJECTS) object_free(s);
  }
}
