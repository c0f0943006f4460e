/* Object lists: an ordered block of object pointers that the list owns
   (never the objects), with set operations, attachment, the attributes a
   set of boxes has in common and the edits that change all at once.
   The first object answers every first-object question.  Main thread. */
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "kernel/objects/method_cast.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_attrpanel.h"
#include "zek/zek_objectlist.h"

namespace {

// Keeps an ordered array of borrowed object pointers and runs comparisons, queries and edits over
// it. Lists are built from an array, from atoms or from a list of boxes, all through one
// constructor that registers the class on first use. Attribute queries narrow the first object's
// names to those the set can share, while edits go either through a patcher controller or to each
// object in turn. The tab chosen for a class is kept in one map shared by all lists.
t_class *s_objectlist_class;
std::unordered_map<t_symbol *, t_symbol *> *s_class_tabs;  // class name -> last tab

t_symbol *S(const char *s) { return gensym(s); }

void *objectlist_construct(long count, t_object **objects) {
  // Done here so that a list can be made before anyone has called the class setup.
  objectlist_initclass();
  t_objectlist *x = (t_objectlist *)object_alloc(s_objectlist_class);
  if (!x) return nullptr;
  x->o_count = 0;
  x->o_objects = nullptr;
  if (count > 0) {
    x->o_objects = (t_object **)sysmem_newptrclear(count * (long)sizeof(t_object *));
    // A failed allocation still returns a list, but an empty one, so callers that fill slots must
    // go by o_count and not by the count they asked for.
    if (!x->o_objects) return x;
    // Set only once the block exists, so a count above 0 always comes with a block.
    x->o_count = count;
    // Without a source array the slots stay null, ready to be filled by the caller.
    if (objects) std::memcpy(x->o_objects, objects, (size_t)count * sizeof(t_object *));
  }
  return x;
}

bool is_patcher(t_object *o) { return o && object_classname(o) == S("jpatcher"); }

// x must not be null; the callers check before they get here.
std::vector<t_atom> object_atoms(t_objectlist *x) {
  std::vector<t_atom> a((size_t)x->o_count);
  for (long i = 0; i < x->o_count; i++) atom_setobj(&a[(size_t)i], x->o_objects[i]);
  return a;
}

// Either out pointer may be null. The names block is newly allocated and passes to the caller;
// with nothing kept it is null and the count is 0.
void names_out(const std::vector<t_symbol *> &kept, long *count, t_symbol ***names) {
  if (count) *count = (long)kept.size();
  if (!names) return;
  *names = nullptr;
  if (kept.empty()) return;
  *names = (t_symbol **)sysmem_newptr((long)(kept.size() * sizeof(t_symbol *)));
  // If the allocation failed the count is set back to 0, so it never promises names that are not
  // there.
  if (*names) std::memcpy(*names, kept.data(), kept.size() * sizeof(t_symbol *));
  else if (count) *count = 0;
}

}  // namespace

extern "C" void objectlist_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    s_objectlist_class = class_new("objectlist", as_method(objectlist_construct), as_method(objectlist_free),
                                   sizeof(t_objectlist), nullptr, 0);
    // Made together with the class, so wherever a list exists the map does too, and
    // objectlist_savetabpreference needs no check.
    s_class_tabs = new std::unordered_map<t_symbol *, t_symbol *>;
  });
}

extern "C" t_objectlist *objectlist_new(long count, t_object **objects) {
  return (t_objectlist *)objectlist_construct(count, objects);
}

/* A number is never followed as an address: atom longs are 32 bits here,
   and a saved number would name whatever lies there. */
extern "C" t_objectlist *objectlist_new_fromatoms(long count, t_atom *argv, long aslongs) {
  // The caller still gets a usable empty list, not null.
  if (aslongs) {
    error("objectlist: objects cannot be given as numbers");
    return objectlist_new(0, nullptr);
  }
  std::vector<t_object *> kept;
  long skipped = 0;
  // Keeps live objects in their order and counts the rest: a number, a freed object and two live
  // ones give a list of 2 and one message about 2 atoms.
  for (long i = 0; argv && i < count; i++) {
    t_object *o = atom_gettype(argv + i) == ATOM_OBJECT ? (t_object *)atom_getobj(argv + i) : nullptr;
    if (o && zek::live(o)) kept.push_back(o);
    else skipped++;
  }
  if (skipped) error("objectlist: %ld of the atoms are not objects", skipped);
  return objectlist_new((long)kept.size(), kept.empty() ? nullptr : kept.data());
}

extern "C" t_objectlist *objectlist_fromboxobjectlist(t_objectlist *boxes) {
  if (!boxes) return nullptr;
  // Passing no array gives null slots, one per box, which the loop fills in the same order.
  t_objectlist *x = objectlist_new(boxes->o_count, nullptr);
  if (!x) return nullptr;
  // Bounded by the new list's own count, which is 0 if its block could not be allocated.
  for (long i = 0; i < x->o_count; i++) x->o_objects[i] = jbox_get_object(boxes->o_objects[i]);
  return x;
}

// Releases the pointer block only. The objects are left alone, and the list structure itself is
// for object_free to release, as this is the class's free method. The cleared fields make a second
// call harmless.
extern "C" void objectlist_free(t_objectlist *x) {
  if (!x) return;
  if (x->o_objects) sysmem_freeptr(x->o_objects);
  x->o_objects = nullptr;
  x->o_count = 0;
}

extern "C" long objectlist_count(t_objectlist *x) { return x ? x->o_count : 0; }
// Also null when the first slot itself holds null.
extern "C" t_object *objectlist_getfirst(t_objectlist *x) { return x && x->o_count ? x->o_objects[0] : nullptr; }

extern "C" long objectlist_same(t_objectlist *a, t_objectlist *b) {
  // Two null lists count as the same; a null and a list do not.
  if (!a || !b) return a == b;
  return objectlist_sameobjects(a, b->o_count, b->o_objects);
}

// Order counts: A, B against B, A gives 0. Two empty sets match even when objects is null.
extern "C" long objectlist_sameobjects(t_objectlist *x, long n, t_object **objects) {
  if (!x || x->o_count != n) return 0;
  for (long i = 0; i < n; i++)
    if (!objects || x->o_objects[i] != objects[i]) return 0;
  return 1;
}

extern "C" long objectlist_atom_sameobjects(t_objectlist *x, long n, t_atom *argv) {
  if (!x || x->o_count != n) return 0;
  for (long i = 0; i < n; i++)
    if (!argv || x->o_objects[i] != atom_getobj(argv + i)) return 0;
  return 1;
}

extern "C" long objectlist_contains(t_objectlist *x, t_object *o) {
  if (!x) return 0;
  for (long i = 0; i < x->o_count; i++)
    if (x->o_objects[i] == o) return 1;
  return 0;
}

// Compares the counts and then looks each given object up in the list, so unlike
// objectlist_sameobjects it does not depend on order.
extern "C" long objectlist_matchlist(t_objectlist *x, long n, t_object **objects) {
  if (!x || x->o_count != n) return 0;
  for (long i = 0; i < n; i++)
    if (!objects || !objectlist_contains(x, objects[i])) return 0;
  return 1;
}

// An empty list gives 0 and a single object gives 1, so objectlist_classname can read slot 0
// whenever this succeeds.
extern "C" long objectlist_sameclass(t_objectlist *x) {
  if (!x || !x->o_count) return 0;
  t_symbol *c = object_classname(x->o_objects[0]);
  for (long i = 1; i < x->o_count; i++)
    if (object_classname(x->o_objects[i]) != c) return 0;
  return 1;
}

extern "C" t_symbol *objectlist_classname(t_objectlist *x) {
  return objectlist_sameclass(x) ? object_classname(x->o_objects[0]) : nullptr;
}

extern "C" void objectlist_remove(t_objectlist *x, t_object *o) {
  if (!x) return;
  long at = -1;
  // Searches from the end, so of duplicates the last one goes: A, B, A without A leaves A, B.
  for (long i = x->o_count - 1; i >= 0 && at < 0; i--)
    if (x->o_objects[i] == o) at = i;
  if (at < 0) return;
  // The last object takes the block with it, which keeps an empty list at a null pointer and a
  // count of 0.
  if (x->o_count == 1) {
    sysmem_freeptr(x->o_objects);
    x->o_objects = nullptr;
    x->o_count = 0;
    return;
  }
  t_object **block = (t_object **)sysmem_newptr((x->o_count - 1) * (long)sizeof(t_object *));
  // The old block is freed only after the copy, so when memory runs out the list stays as it was.
  if (!block) return;
  for (long i = 0, j = 0; i < x->o_count; i++)
    if (i != at) block[j++] = x->o_objects[i];
  sysmem_freeptr(x->o_objects);
  x->o_objects = block;
  x->o_count--;
}

extern "C" void objectlist_toatoms(t_objectlist *x, long *argc, t_atom **argv) {
  if (!x || !argc || !argv) return;
  char alloc = 0;
  // On failure no object is written to the array.
  if (atom_alloc_array(x->o_count, argc, argv, &alloc) != 0 || !*argv) return;
  for (long i = 0; i < x->o_count; i++) atom_setobj(*argv + i, x->o_objects[i]);
  *argc = x->o_count;
}

// The loop condition also covers a null list, here and in the functions below. Each object is
// registered under the name "box", and detaching goes by pointer alone.
extern "C" void objectlist_attach(t_objectlist *x, t_object *client) {
  for (long i = 0; x && i < x->o_count; i++) object_attach_byptr_register(client, x->o_objects[i], S("box"));
}
extern "C" void objectlist_detach(t_objectlist *x, t_object *client) {
  for (long i = 0; x && i < x->o_count; i++) object_detach_byptr(client, x->o_objects[i]);
}
extern "C" void objectlist_notify(t_objectlist *x, t_symbol *msg, void *data) {
  for (long i = 0; x && i < x->o_count; i++) object_notify(x->o_objects[i], msg, data);
}
// The first object decides which view is shown; the others are tinted in it.
extern "C" void objectlist_show(t_objectlist *x) {
  if (x) object_show(x->o_count, x->o_objects);
}

// Names a box by the object it holds, or by its own class if it holds nothing.
extern "C" t_symbol *jinspector_objectname(t_object *box) {
  if (!box) return nullptr;
  t_object *o = jbox_get_object(box);
  /* box flag 0x20000 marks a box that stands for itself */
  if (o && !((t_jbox *)box)->b_flag17) return object_classname(o);
  return object_classname(box);
}

// Null for no boxes, the shared name if all agree, and a fixed phrase at the first difference.
extern "C" t_symbol *objectlist_objectname(t_objectlist *boxes) {
  if (!boxes || !boxes->o_count) return nullptr;
  t_symbol *name = jinspector_objectname(boxes->o_objects[0]);
  for (long i = 1; i < boxes->o_count; i++)
    if (jinspector_objectname(boxes->o_objects[i]) != name) return S("multiple objects");
  return name;
}

// A list of mixed classes, or an empty one, stores nothing, because there is no single class to
// file the tab under.
extern "C" void objectlist_savetabpreference(t_objectlist *x, t_symbol *tab) {
  t_symbol *c = objectlist_classname(x);
  if (!c) return;
  (*s_class_tabs)[c] = tab;
  // A single object also carries its own copy, apart from the one for its class.
  if (x->o_count == 1) object_obex_store_symbol(x->o_objects[0], S("inspector_tab"), tab);
}

extern "C" t_symbol *objectlist_gettabpreference(t_symbol *classname) {
  // The map is missing until the class has been set up; that reads the same as a class with no
  // stored tab.
  if (!s_class_tabs) return nullptr;
  auto it = s_class_tabs->find(classname);
  return it == s_class_tabs->end() ? nullptr : it->second;
}

extern "C" void objectlist_getcommonboxattributes(t_objectlist *x, long *count, t_symbol ***names) {
  std::vector<t_symbol *> kept;
  long n = 0;
  t_symbol **all = nullptr;
  t_object *first = objectlist_getfirst(x);
  if (first && object_attr_getnames(first, &n, &all) == 0 && all) {
    // One mark per candidate name. Once a name is out it is not tested again on later objects.
    std::vector<char> excluded((size_t)n, 0);
    bool several = x->o_count > 1;
    /* with several objects the first is not checked: its names are the candidates */
    for (long o = several ? 1 : 0; o < (several ? x->o_count : 1); o++) {
      t_object *obj = x->o_objects[o];
      for (long i = 0; i < n; i++) {
        if (excluded[(size_t)i]) continue;
        // A unique attribute is dropped only when there are several objects, since it cannot be
        // shared between them. With names a, b, c and a second object lacking b, a and c remain.
        if (!object_attr_get(obj, all[i]) || !object_attr_inspectable(obj, all[i]) ||
            (several && object_attr_unique(obj, all[i])))
          excluded[(size_t)i] = 1;
      }
    }
    for (long i = 0; i < n; i++)
      if (!excluded[(size_t)i]) kept.push_back(all[i]);
    // Frees the array of names only; the symbols copied into kept remain valid.
    sysmem_freeptr(all);
  }
  names_out(kept, count, names);
}

extern "C" void objectlist_getcommonobjattributes(t_objectlist *x, long *count, t_symbol ***names) {
  std::vector<t_symbol *> kept;
  t_object *first = objectlist_getfirst(x);
  long n = 0;
  t_symbol **all = nullptr;
  // With all objects of one class the first can answer for the set. Mixed classes and patchers end
  // with no names.
  if (first && objectlist_sameclass(x) && !is_patcher(first) && object_attr_getnames(first, &n, &all) == 0 && all) {
    for (long i = 0; i < n; i++)
      if (object_attr_inspectable(first, all[i])) kept.push_back(all[i]);
    sysmem_freeptr(all);
  }
  names_out(kept, count, names);
}

extern "C" void *objectlist_method_cta(t_objectlist *x, t_symbol *s, long argc, t_atom *argv) {
  t_object *first = objectlist_getfirst(x);
  if (!first || !s) return nullptr;
  t_atom rv;
  // Preset to a null object, so that a method which leaves rv alone makes this return null.
  atom_setobj(&rv, nullptr);
  object_method_typed(first, s, argc, argv, &rv);
  return atom_getobj(&rv);
}

extern "C" void objectlist_apply(t_objectlist *x, t_symbol *attrname, t_dictionary *d) {
  if (!x || !x->o_count || !d) return;
  t_object *patcher = nullptr;
  // The first object's patcher supplies the controller for the whole list. Without one the
  // attributes are still applied, but outside a transaction.
  object_obex_lookup(x->o_objects[0], S("#P"), &patcher);
  auto *pc = patcher ? (t_jpatchercontroller *)jpatcher_get_controller(patcher) : nullptr;
  if (pc) {
    // Has to be open before the save below, which asks for the top transaction, and the save has
    // to come before the loop changes the attributes.
    jpatchercontroller_begintransaction_localized(pc, S("pasteattr"));
    std::vector<t_atom> a = object_atoms(x);
    jpatchercontroller_saveattr(pc, jpatchercontroller_toptransaction(pc), (long)a.size(), a.data(), attrname);
  }
  for (long i = 0; i < x->o_count; i++) dictionary_applyattributes(d, x->o_objects[i], attrname);
  // Closed only if it was opened, so begin and end stay paired.
  if (pc) jpatchercontroller_endtransaction(pc);
}

// Hands the whole list to the controller in one call, where objectlist_attr_setvalueof goes object
// by object.
extern "C" void objectlist_setattr(t_objectlist *x, t_symbol *attrname, t_object *controller, long argc,
                                   t_atom *argv) {
  if (!x || !x->o_count || !controller) return;
  std::vector<t_atom> a = object_atoms(x);
  jpatchercontroller_setattr((t_jpatchercontroller *)controller, attrname, argc, argv, (long)a.size(), a.data());
}

extern "C" long objectlist_attr_setvalueof(t_objectlist *x, t_symbol *attrname, long argc, t_atom *argv) {
  // The return value is that of the last object, or 0 for an empty list.
  long result = 0;
  for (long i = 0; x && i < x->o_count; i++) {
    t_object *o = x->o_objects[i];
    // A patcher's attributes are set through its controller; a patcher that has none gives -1.
    if (is_patcher(o)) {
      auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(o);
      result = pc ? jpatchercontroller_setpatcherattr(pc, attrname, argc, argv) : -1;
    } else {
      result = object_attr_setvalueof(o, attrname, argc, argv);
    }
  }
  return result;
}

extern "C" t_object *objectlist_addattr(t_objectlist *x, t_symbol *name, t_symbol *type, long flags, long argc,
                                        t_atom *argv) {
  t_object *firstattr = nullptr;
  for (long i = 0; x && name && i < x->o_count; i++) {
    t_object *o = x->o_objects[i];
    // Each object gets an attribute of its own, because an accepted one belongs to the object that
    // holds it.
    t_object *attr = attribute_new(name->s_name, type, flags, nullptr, nullptr);
    if (!attr) continue;
    if (object_addattr(o, attr) != 0) {
      // A refused attribute has no owner, so it is freed here and the loop moves on to the next
      // object.
      object_free(attr);
      continue;
    }
    // Sets by name, so it can only follow a successful object_addattr.
    object_attr_setvalueof(o, name, argc, argv);
    object_attr_addattr_parse(o, name->s_name, "instanceattr", S("long"), 0, "1");
    // The caller gets the first attribute that was accepted, even if earlier objects refused
    // theirs, or null if none took it.
    if (!firstattr) firstattr = attr;
  }
  return firstattr;
}

extern "C" void objectlist_deleteattr(t_objectlist *x, t_symbol *name) {
  for (long i = 0; x && i < x->o_count; i++) object_deleteattr(x->o_objects[i], name);
}

extern "C" void objectlist_freeze(t_objectlist *x, t_symbol *name, long state) {
  for (long i = 0; x && i < x->o_count; i++) object_attr_freeze(x->o_objects[i], name, state);
}

extern "C" void jinspector_decomma(long argc, t_atom *argv, t_atom *out) {
  if (!out) return;
  // A single atom is copied as it is and keeps its type: the number 5 stays a number.
  if (argc == 1 && argv) {
    *out = *argv;
    return;
  }
  long size = 0;
  char *text = nullptr;
  // Several atoms are joined into one text, so 1 and 2 become the symbol "1 2". With no atoms text
  // stays null and the result is the empty symbol.
  if (argc > 0 && argv) atom_gettext(argc, argv, &size, &text, 0);
  atom_setsym(out, gensym(text ? text : ""));
  // gensym keeps its own copy of the characters, so the text can be released.
  if (text) sysmem_freeptr(text);
}
