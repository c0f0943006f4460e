/* Attribute editors: the inspector's row objects.  A row knows the
   attribute it edits, the objects it edits it on, whether it is in the
   view and, for one object, the value before the user's first change.
   Rows order themselves by kind, category, declared order and label, and
   are the drag source of a row dragged out of the inspector.  Also the
   "symobj" box that lets a symbol sit where an object is required.
   Main thread. */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/objects/method_cast.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "zek/zek_atomutils.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"

namespace {

// Keeps one row object per attribute, built by attreditor_new, which files it in the inspector's
// table for its kind; attreditor_chuck takes it out again. Drag and drop reaches a row by message
// name, through the methods bound in attreditor_initclass. Sorting turns the three-way answer of
// compare_rows into a yes or no, using one sort record shared by all rows. The symbol box works
// apart from this: its store functions wrap a symbol in a small object and its lookup functions
// unwrap it. Both classes are made on first use.
t_class *s_attreditor_class;
t_class *s_symobj_class;
t_privatesortrec s_sortrec;
bool s_have_sortrec;

// ob has to stay the first member, because the same pointer is used as a t_object and as a
// t_symobj.
struct t_symobj {
  t_object ob;
  t_symbol *sym;
};

t_symbol *S(const char *s) { return gensym(s); }

t_object *first(t_attreditor *x) { return objectlist_getfirst(x->objects); }

/* -1 when a goes first, 1 when b does, 0 when the rule cannot tell */
int order_rule(long oa, long ob) {
  // Positive orders come first, rising, then 0 for rows without an order, then negative ones
  // counting away from zero: 1, 2, 0, -1, -2. So a positive order pulls a row to the top of its
  // category and a negative one pushes it to the bottom.
  if (oa == ob) return 0;
  if (oa == 0) return ob > 0 ? 1 : -1;
  if (ob == 0) return oa > 0 ? -1 : 1;
  if ((oa > 0) != (ob > 0)) return oa > 0 ? -1 : 1;
  if (oa > 0) return oa < ob ? -1 : 1;
  return oa > ob ? -1 : 1;
}

/* -1, 0 or 1 as row a goes before, with or after row b */
int compare_rows(t_attreditor *a, t_attreditor *b) {
  // The negations reduce both flags to 0 or 1 before they are compared. Inner object rows go ahead
  // of the others whatever their category.
  if (!a->innerobject != !b->innerobject) return a->innerobject ? -1 : 1;
  t_symbol *ca = attreditor_category(a), *cb = attreditor_category(b);
  if (ca != cb) {
    // The comparison is by byte, so capital letters sort before small ones.
    int c = std::strcmp(ca->s_name, cb->s_name);
    if (c) return c < 0 ? -1 : 1;
  }
  int o = order_rule(inspector_meta_long(first(a), a->name, "order"), inspector_meta_long(first(b), b->name, "order"));
  if (o) return o;
  t_symbol *la = objectlist_attr_getlabel(a->objects, a->name), *lb = objectlist_attr_getlabel(b->objects, b->name);
  // Labels only break ties between equal orders. A null label compares as empty text.
  int c = std::strcmp(la ? la->s_name : "", lb ? lb->s_name : "");
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// On success the row takes over the array and attreditor_free releases it later. An old savedvalue
// is overwritten without being freed, so call this only while savedcount is 0, as both callers do.
// If nothing is read, savedcount stays 0, which means "no saved value" throughout.
void take_value(t_attreditor *x) {
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(first(x), x->name, &ac, &av) == 0 && ac > 0 && av) {
    x->savedvalue = av;
    x->savedcount = ac;
  } else if (av) {
    sysmem_freeptr(av);
  }
}

// Frees the saved value only. The object list is left alone, and so is the row's entry in the
// inspector's table: attreditor_chuck must take that out if the table is used after the row is
// gone.
void attreditor_free(t_attreditor *x) {
  if (x->savedcount && x->savedvalue) sysmem_freeptr(x->savedvalue);
  x->savedvalue = nullptr;
  x->savedcount = 0;
}

/* ---- the drag-and-drop answers ---- */

void ae_makeobject(t_attreditor *x, t_object *patcher, t_object *box) {
  char msg[256], desc[512];
  std::snprintf(msg, sizeof msg, "%s $1", x->name->s_name);
  // For an attribute named bgcolor, msg is "bgcolor $1" and becomes the quoted text of a message
  // box, so that a value sent into the box replaces $1 and comes out as a message setting bgcolor.
  std::snprintf(desc, sizeof desc, "@zekclass message @text \"%s\" @fixwidth 1", msg);
  // The description goes in as an argument and not as the format, so a percent sign in an
  // attribute name stays plain text.
  t_dictionary *boxd = dictionary_sprintf("%s", desc);
  t_dictionary *wrap = dictionary_new();
  dictionary_appenddictionary(wrap, S("box"), (t_object *)boxd);
  auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
  if (pc) {
    // Keeping is switched on before the object is made so that jpatcher_getnewobjects can find it
    // afterwards. It is switched off again below, whether or not a connection was made.
    jpatchercontroller_setkeepnewobjects(pc, 1);
    t_atom item;
    atom_setobj(&item, wrap);
    jpatchercontroller_newobjects(pc, 1, 1, &item);
    if (box) {
      long nac = 0;
      t_atom *nav = nullptr;
      jpatcher_getnewobjects((t_jpatcher *)patcher, &nac, &nav);
      // Connects the first outlet of the new message box to the first inlet of the box it was
      // dropped on.
      if (nac > 0 && nav) jpatchercontroller_connectobjects(pc, (t_object *)atom_getobj(nav), 0, box, 0);
      if (nav) sysmem_freeptr(nav);
    }
    jpatchercontroller_setkeepnewobjects(pc, 0);
  }
  object_free(wrap);
}

// The target's "droprole" decides. Dropped on a patcher, the message box stands alone; dropped on
// a box, it is made in that box's patcher and connected to it. Other targets, and a null one, are
// ignored.
void ae_dropaction(t_attreditor *x, t_object *target, t_object *, void *, double, double) {
  t_symbol *role = target ? object_attr_getsym(target, S("droprole")) : nullptr;
  if (role == S("patcher")) ae_makeobject(x, target, nullptr);
  else if (role == S("box")) {
    if (t_object *p = jbox_get_patcher(target)) ae_makeobject(x, p, target);
  }
}

void ae_getname(t_attreditor *x, t_symbol **out) {
  if (out) *out = x->name;
}
void ae_getmsgname(t_attreditor *x, t_symbol **out) {
  if (!out) return;
  t_symbol *m = nullptr;
  if (x->attr) {
    long ac = 0;
    t_atom *av = nullptr;
    // The message to send may differ from the attribute's name: a symbol in "msgattrname" takes
    // its place. The count is tested before the atom's type, so an empty result is not read.
    if (object_attr_attr_get(first(x), x->name, S("msgattrname")) &&
        object_attr_attr_getvalueof(first(x), x->name, S("msgattrname"), &ac, &av) == 0 && ac > 0 &&
        atom_gettype(av) == ATOM_SYMBOL)
      m = atom_getsym(av);
    if (av) sysmem_freeptr(av);
  }
  *out = m ? m : x->name;
}
void ae_selectdropped(t_attreditor *, long *out) {
  if (out) *out = 0;
}
void ae_getformat(t_attreditor *x, long *ac, t_atom **av) {
  if (x->attr) object_method(x->attr, S("getformat"), first(x), ac, av);
}
void ae_getcurrentvalue(t_attreditor *x, long *ac, t_atom **av) {
  if (first(x)) object_attr_getvalueof(first(x), x->name, ac, av);
}
// Answers 1 when the attribute belongs to the box and not to the object inside it, a question that
// arises only for newobj boxes. An attribute that both have gives 0 unless it is marked jboxattr;
// one that only the box has gives 1.
void ae_sendboxattr(t_attreditor *x, long *out) {
  if (!out) return;
  *out = 0;
  t_object *o = first(x);
  if (!o || object_classname(o) != S("newobj")) return;
  if (object_attr_jboxattr(o, x->name)) *out = 1;
  else if (object_attr_get(o, x->name)) {
    t_object *inner = jbox_get_object(o);
    if (!inner || !object_attr_get(inner, x->name)) *out = 1;
  }
}
// Rows can be dragged unless the attribute sets "dragdisabled", as a missing entry reads as 0.
long ae_candrag(t_attreditor *x) { return inspector_meta_long(first(x), x->name, "dragdisabled") ? 0 : 1; }

}  // namespace

t_symbol *inspector_meta_sym(t_object *o, t_symbol *name, const char *meta) {
  if (!o || !object_attr_attr_get(o, name, gensym(meta))) return nullptr;
  long ac = 0;
  t_atom *av = nullptr;
  t_symbol *s = nullptr;
  if (object_attr_attr_getvalueof(o, name, gensym(meta), &ac, &av) == 0 && ac > 0 && av &&
      atom_gettype(av) == ATOM_SYMBOL)
    s = atom_getsym(av);
  if (av) sysmem_freeptr(av);
  return s;
}

long inspector_meta_long(t_object *o, t_symbol *name, const char *meta) {
  return o && object_attr_attr_get(o, name, gensym(meta)) ? object_attr_attr_getlong(o, name, gensym(meta)) : 0;
}

t_symbol *attreditor_category(t_attreditor *x) {
  t_symbol *c = inspector_meta_sym(first(x), x->name, "category");
  // Attributes without a category sort behind the usual ones, as in "Parameter" before "zzz". The
  // fallback also means compare_rows can use the name without a null test.
  return c ? c : S("zzz");
}

// The record is copied, so the caller's may go away afterwards. Null returns to the forward order.
void attreditor_setsortrec(const t_privatesortrec *rec) {
  s_have_sortrec = rec != nullptr;
  if (rec) s_sortrec = *rec;
}

void attreditor_initclass(void) {
  if (s_attreditor_class) return;
  t_class *c = class_new("attreditor", nullptr, as_method(attreditor_free), sizeof(t_attreditor), nullptr, 0);
  class_addmethod(c, as_method(ae_dropaction), "dropaction", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ae_getname), "getname", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ae_getmsgname), "getmsgname", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ae_selectdropped), "selectdropped", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ae_getformat), "getformat", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ae_getcurrentvalue), "getcurrentvalue", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ae_sendboxattr), "sendboxattr", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ae_candrag), "candrag", 0);
  class_addattr(c, attr_offset_new("dragrole", S("symbol"), 0, nullptr, nullptr, offsetof(t_attreditor, dragrole)));
  class_register(S("nobox"), c);
  s_attreditor_class = c;
}

t_attreditor *attreditor_new(t_jinspector *inspector, t_objectlist *objects, t_symbol *name, long shown,
                             long innerobject) {
  attreditor_initclass();
  auto *x = (t_attreditor *)object_alloc(s_attreditor_class);
  if (!x) return nullptr;
  x->inspector = inspector;
  x->objects = objects;
  x->name = name;
  // Looked up on the first object only, so the row relies on the first object being representative
  // of the list.
  x->attr = objectlist_attr_get(objects, name);
  x->dragrole = S("attribute");
  x->savedvalue = nullptr;
  x->savedcount = 0;
  x->hasdefault = 0;
  x->shown = (char)(shown != 0);
  x->innerobject = (char)(innerobject != 0);
  // With several objects there is no single earlier value to go back to, so nothing is saved and
  // hasdefault stays 0.
  if (objectlist_count(objects) == 1) {
    take_value(x);
    t_dictionary *proto = dictionary_prototypefromclass(object_class(first(x)));
    long ac = 0;
    t_atom *av = nullptr;
    // A default exists when the class prototype holds at least one atom under this name. These
    // atoms are not freed here, unlike those from object_attr_getvalueof.
    if (proto && dictionary_getatoms(proto, name, &ac, &av) == 0 && ac > 0) x->hasdefault = 1;
  }
  // The table is chosen by innerobject, and attreditor_chuck chooses it the same way. Changing the
  // flag while the row is filed would make chuck search the wrong table.
  if (inspector) jinspector_table(inspector, !innerobject)->push_back(x);
  return x;
}

void attreditor_chuck(t_attreditor *x) {
  if (!x->inspector) return;
  t_rowtable *t = jinspector_table(x->inspector, !x->innerobject);
  // Removes the row from the table but does not free it; that is left to the caller.
  t->erase(std::remove(t->begin(), t->end(), x), t->end());
}

long attreditor_changed(t_attreditor *x) {
  // Without a saved value there is nothing to compare, so the row counts as unchanged, as it does
  // when the current value cannot be read.
  if (!x->savedcount) return 0;
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(first(x), x->name, &ac, &av);
  long changed = 0;
  if (ac > 0 && av) {
    // A different count settles it without comparing atoms. With equal counts the first unequal
    // atom does: saved 1 2 against current 1 3 gives 1.
    if (ac != x->savedcount) changed = 1;
    for (long i = 0; !changed && i < ac; i++)
      if (!atom_equal(av + i, x->savedvalue + i)) changed = 1;
  }
  if (av) sysmem_freeptr(av);
  return changed;
}

/* the save of a row's value at the first edit of a one-object row */
void attreditor_takesaved(t_attreditor *x) {
  // Has to run before the edit is applied. A value already saved is kept: if 5 was saved and the
  // attribute is now 7, a second edit still leaves 5.
  if (!x->savedcount && objectlist_count(x->objects) == 1) take_value(x);
}

long attreditor_sort(void *a, void *b) {
  int c = compare_rows((t_attreditor *)a, (t_attreditor *)b);
  // Forward, 1 means that a goes before b or ties with it; backward, 1 means that a would come
  // after b in forward order. A tie gives 1 forward and 0 backward.
  if (!s_have_sortrec || s_sortrec.p_fwd != 0) return c <= 0;
  return c > 0;
}

void aetab_updatevisibility(t_attreditor *x, t_symbol *category) {
  // Purgeable parameter rows are hidden in every category, even All. Other rows show under All,
  // under their own category, or under the class name when all the objects share one class.
  bool show = !objectlist_params_purgeable(x->objects, x->name) &&
              (category == S("All") || category == attreditor_category(x) ||
               (objectlist_sameclass(x->objects) && category == objectlist_classname(x->objects)));
  if (!x->inspector || !x->inspector->dv) return;
  // shown mirrors whether the row is in the data view, so a repeated call with the same outcome
  // neither adds nor deletes it twice. Code that adds or removes rows elsewhere has to keep the
  // flag in step.
  if (show && !x->shown) {
    x->shown = 1;
    jdataview_addrow(x->inspector->dv, x);
  } else if (!show && x->shown) {
    x->shown = 0;
    jdataview_deleterow(x->inspector->dv, x);
  }
}

// text points to a static buffer that the caller must not free. Both outputs are filled although
// the result is -1.
long attreditor_cluefromobjref(t_attreditor *x, t_symbol **title, char **text) {
  static char s_none[] = "No reference description available";
  if (text) *text = s_none;
  /* no class documentation exists here, so every row gives the default */
  t_symbol *label = inspector_meta_sym(first(x), x->name, "label");
  if (title) *title = label && label != S("") ? label : x->name;
  return -1;
}

// The row is cast without a class test, so these accessors may be given only an attreditor or
// null.
extern "C" t_symbol *attreditor_getname(t_object *row) { return row ? ((t_attreditor *)row)->name : nullptr; }
extern "C" t_object *attreditor_getobjects(t_object *row) {
  return row ? (t_object *)((t_attreditor *)row)->objects : nullptr;
}
extern "C" long attreditor_hassaved(t_object *row) { return row && ((t_attreditor *)row)->savedcount ? 1 : 0; }

/* ---- symobj ---- */

void symobj_initclass(void) {
  if (s_symobj_class) return;
  // The class is not registered under a name here; it is reached only through this pointer, which
  // symobj_value also uses to recognise its objects.
  s_symobj_class = class_new("symobj", nullptr, nullptr, sizeof(t_symobj), nullptr, 0);
}

static t_object *symobj_new(t_symbol *s) {
  symobj_initclass();
  auto *x = (t_symobj *)object_alloc(s_symobj_class);
  if (x) x->sym = s;
  return (t_object *)x;
}

static t_symbol *symobj_value(t_object *o) {
  // The class is compared before the cast, so a key that holds some other kind of object reads as
  // null instead of as a bogus symbol.
  return o && object_class(o) == s_symobj_class ? ((t_symobj *)o)->sym : nullptr;
}

extern "C" void object_obex_store_symbol(void *x, t_symbol *key, t_symbol *value) {
  // If the wrapper cannot be allocated, nothing is stored and whatever the key held before stays.
  if (t_object *o = symobj_new(value)) object_obex_store(x, key, o);
}

// With a valid value pointer the output is always written: null for a missing key or for an entry
// that is not a wrapped symbol.
extern "C" void object_obex_lookup_symbol(void *x, t_symbol *key, t_symbol **value) {
  if (!value) return;
  t_object *o = nullptr;
  *value = object_obex_lookup(x, key, &o) == 0 ? symobj_value(o) : nullptr;
}

extern "C" void class_extra_store_symbol(t_class *c, t_symbol *key, t_symbol *value) {
  if (t_object *o = symobj_new(value)) class_extra_store(c, key, o);
}

extern "C" void class_extra_lookup_symbol(t_class *c, t_symbol *key, t_symbol **value) {
  if (value) *value = symobj_value((t_object *)class_extra_lookup(c, key));
}
