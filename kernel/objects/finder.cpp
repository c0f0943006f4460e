/* Object finder: class categories for the object list, sorted by name
   without regard to case (equal names keep their order of arrival); and
   the patcher utilities, which reach patchers and windows by message only. */
#include <strings.h>

#include <algorithm>
#include <vector>

#include "kernel/cords/cords.h"
#include "kernel/objects/patcher_services.h"
#include "zek/zek.h"
#include "kernel/symbols/literal_symbol.h"


namespace {
// Names are matched by symbol pointer, so two that differ only in case stay separate categories,
// though they sort as equals.
struct Category {
  t_symbol *name;
  std::vector<t_symbol *> classes;
};
/* built on the main thread by start-up files, read by the object list */
std::vector<Category> &categories() {
  // Inserting moves elements, so a Category pointer holds only until the next insertion.
  static std::vector<Category> list;
  return list;
}

bool name_before(t_symbol *a, t_symbol *b) { return strcasecmp(a->s_name, b->s_name) < 0; }

// The array is a fresh sysmem block that nothing here frees: it passes to the caller. Null means
// the allocation failed.
t_symbol **symbol_array(const std::vector<t_symbol *> &v) {
  t_symbol **a = (t_symbol **)sysmem_newptr((long)(v.size() * sizeof(t_symbol *)));
  if (a) std::copy(v.begin(), v.end(), a);
  return a;
}

Category *find_category(t_symbol *name) {
  for (Category &c : categories())
    if (c.name == name) return &c;
  return nullptr;
}

// State of one walk, carried through the window iteration as visit_window's arg. The patchers
// visited get the address of stop and can end the walk by setting it.
struct Walk {
  patcher_eachfn fn;
  void *arg;
  t_hashtab *visited;
  long stop;
  t_symbol *message; /* "traverseunique" or "traverseclear" */
};

// The method answers through a pointer to a long, so one that writes nothing counts as no, like an
// object without the method.
long reports(t_object *s, const char *msg) {
  if (!zgetfn(s, gensym(msg))) return 0;
  long result = 0;
  object_method(s, gensym(msg), &result);
  return result;
}

long visit_window(t_object *p, void *arg, void *window) {
  (void)window;
  Walk *w = (Walk *)arg;
  if (!object_valid(p)) return 0;
  t_object *parent_attr = object_attr_getobj(p, gensym("patcher"));
  long index = 0;
  // object_subpatcher moves index on by itself; the first null ends the loop.
  while (t_object *s = (t_object *)object_subpatcher(p, &index, nullptr)) {
    // A subpatcher that is this patcher itself or its "patcher" attribute is passed over only if
    // it also reports one of the two messages.
    if ((s == p || s == parent_attr) && (reports(s, "getvnewobj") || reports(s, "getparent")))
      continue; /* reached through its parent instead */
    if (w->message == gensym("traverseunique"))
      object_method(s, w->message, w->fn, w->arg, w->visited, &w->stop);
    else
      object_method(s, w->message);
    // Nonzero is handed back to the window iteration once a patcher has set stop.
    if (w->stop) return 1;
  }
  return 0;
}

void walk_windows(Walk &w) {
  t_class *jwind = class_getifloaded(gensym("nobox"), gensym("jwind"));
  // With no jwind class loaded, or none with an iterate method, the walk quietly does nothing.
  if (!jwind) return;
  method iterate = class_method(jwind, gensym("iterate"));
  if (!iterate || iterate == (method)method_false) return;
  // One table serves all windows of a walk and is chucked when it ends, so nothing carries over to
  // the next.
  w.visited = hashtab_new(0);
  iterate(nullptr, (method)visit_window, &w);
  if (w.visited) hashtab_chuck(w.visited);
}
}  // namespace

extern "C" t_zek_err finder_symaddclass(void *self, t_symbol *category, t_symbol *classname,
                                        t_symbol *extra) {
  (void)self;
  (void)extra;
  if (!category || !classname) return 0;
  auto &list = categories();
  Category *c = find_category(category);
  if (!c) {
    // Searches by the same order that the list is kept in; upper_bound puts the new name after its
    // equals.
    auto at = std::upper_bound(list.begin(), list.end(), category,
                               [](t_symbol *n, const Category &k) { return name_before(n, k.name); });
    // The insertion's own result is used, as find_category's answer was null and older pointers
    // may have moved.
    c = &*list.insert(at, Category{category, {}});
  }
  auto at = std::upper_bound(c->classes.begin(), c->classes.end(), classname, name_before);
  c->classes.insert(at, classname);
  return 0;
}

extern "C" void finder_getcategories(long *count, t_symbol ***names) {
  if (!count) return;
  *count = 0;
  std::vector<t_symbol *> v;
  for (const Category &c : categories()) v.push_back(c.name);
  if (v.empty() || !names) return;
  // count is raised only once the array exists, so a nonzero count comes with an array. With no
  // categories *names is left unwritten, so callers must go by count.
  if ((*names = symbol_array(v))) *count = (long)v.size();
}

extern "C" void finder_getclasses(t_symbol *category, long *count, t_symbol ***names) {
  if (!count) return;
  *count = 0;
  Category *c = find_category(category);
  if (!c || c->classes.empty() || !names) return;
  if ((*names = symbol_array(c->classes))) *count = (long)c->classes.size();
}

// Reports by code, unlike the two above: -1 for a missing pointer, -4 for a failed allocation, and
// 0 with count 0 and null names for a class in no category.
extern "C" t_zek_err finder_getcategories_forclassname(t_symbol *classname, long *count,
                                                       t_symbol ***names) {
  if (!count || !names) return -1;
  *count = 0;
  *names = nullptr;
  std::vector<t_symbol *> v;
  for (const Category &c : categories())
    if (std::find(c.classes.begin(), c.classes.end(), classname) != c.classes.end())
      v.push_back(c.name);
  if (v.empty()) return 0;
  if (!(*names = symbol_array(v))) return -4;
  *count = (long)v.size();
  return 0;
}

extern "C" void finder_addclass(void) {}

extern "C" void finder_test(void) {
  for (const Category &c : categories()) {
    post("cat: %s", c.name->s_name);
    for (t_symbol *s : c.classes) post(" %s", s->s_name);
  }
}

extern "C" long ispatcher(t_object *x) { return object_classname(x) == gensym("jpatcher"); }
extern "C" long isnewex(t_object *x) { return object_classname(x) == ZEK_LITERAL_SYMBOL("newobj"); }
extern "C" long isbpatcher(t_object *x) { return object_classname(x) == gensym("bpatcher"); }

// Start with *index at 0 and call until null. The index moves on after each call made, even one
// that answers null, but not when x is invalid or has no such method.
extern "C" void *object_subpatcher(t_object *x, long *index, void *arg) {
  if (!object_valid(x) || !index) return nullptr;
  t_symbol *sel = gensym("subpatcher");
  t_messlist *m = getml(x, sel);
  if (!m) return nullptr;
  void *result;
  // A method of this type takes the index as an atom and answers through rv, where anything but an
  // object counts as null; arg does not reach it. Other methods are called directly.
  if (m->m_type[0] == ATOM_VARIABLE_RESULT) {
    t_atom a, rv;
    atom_setlong(&a, (t_atom_long)*index);
    atom_setlong(&rv, 0);
    object_method_typed(x, sel, 1, &a, &rv);
    result = rv.a_type == ATOM_OBJECT ? atom_getobj(&rv) : nullptr;
  } else {
    result = m->m_fun(x, *index, arg);
  }
  (*index)++;
  return result;
}

extern "C" void patcher_eachdo(patcher_eachfn fn, void *arg) {
  if (!fn) return;
  Walk w{fn, arg, nullptr, 0, gensym("traverseunique")};
  walk_windows(w);
}

extern "C" void patcher_cleareachdo(t_object *x) {
  (void)x;
  // fn and arg stay null, since visit_window sends this message without arguments.
  Walk w{nullptr, nullptr, nullptr, 0, gensym("traverseclear")};
  walk_windows(w);
}

extern "C" void helpstring(void) {}

extern "C" long newex_knows(t_object *box, t_symbol *selector) {
  if (!isnewex(box) || !selector) return 0;
  t_atom a, rv;
  atom_setsym(&a, selector);
  atom_setlong(&rv, 0);
  // A box that does not take "understands" counts as not knowing the selector.
  if (object_method_typed(box, gensym("understands"), 1, &a, &rv) != 0) return 0;
  return atom_getlong(&rv);
}

extern "C" void *vpatcher_new(long left, long top, long right, long bottom) {
  t_symbol *po = gensym("#PO");
  // An object bound to "#PO" is handed out once: it is unbound here, so the next call makes a new
  // patcher and the rectangle is ignored this time.
  if (t_object *p = po->s_thing) {
    po->s_thing = nullptr;
    return p;
  }
  t_atom av[6];
  // Corners become position and size: 100, 50, 500, 350 is passed as 100, 50, 400, 300.
  atom_setfloat(av + 0, (double)left);
  atom_setfloat(av + 1, (double)top);
  atom_setfloat(av + 2, (double)(right - left));
  atom_setfloat(av + 3, (double)(bottom - top));
  atom_setlong(av + 4, 1);
  atom_setlong(av + 5, 0);
  return object_new_typed(gensym("nobox"), gensym("jpatcher"), 6, av);
}

extern "C" t_zek_err patcher_boxname(t_object *patcher, t_object *box, t_symbol **name) {
  (void)patcher;
  if (!box || !name) return -1;
  const t_zek_patcher_services *ps = zek_patcher_services();
  // The services table may lack this entry, in which case *name stays unwritten.
  if (!ps->box_get_varname) return -1;
  *name = ps->box_get_varname(box);
  return 0;
}
