/* The inspector window: one controller follows the active patcher view's
   selection and shows the selected boxes' attributes in a locked window
   patcher holding a category tab box and an inspector box.  Also the
   builders that both the controller and single inspectors use.
   Main thread. */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/objects/live_objects.h"
#include "kernel/objects/method_cast.h"
#include "toolwindows/ToolPatcher.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jmenu.h"
#include "zek/zek_jpatcher_helpers.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"


namespace {

// Set once by inspectorcontroller_initclass, where a non-null value makes a second call return at
// once.
t_class *s_class;
// The single controller, made at the end of inspectorcontroller_initclass.
// inspectorcontroller_setup does nothing while it is null.
t_inspectorcontroller *s_instance;
// Rectangle of the last closed inspector window, stored by ic_notify and reused by build_window.
// It starts as zeros, and a width of 0 means that no window has been closed yet.
t_rect s_saverect;
const t_jrgba k_stripe = {0.94, 0.94, 0.94, 1};
// Last tab name seen from an inspector with savelasttab set. It outlives the inspector, so
// initial_tab can go back to it for the next selection; null until then.
t_symbol *s_lasttab;

// MAX_TABS counts the leading All entry too. TABS_TEXT limits the text that inspector_maketab
// joins for the @tabs attribute.
enum { MAX_TABS = 64, TABS_TEXT = 4095 };

t_symbol *S(const char *s) { return gensym(s); }

// gensym gives one pointer per text, so comparing with S("") tests for an empty name. A null or
// empty preference falls back to Arial.
t_symbol *fontname() {
  t_symbol *f = preferences_getsym("system_fontname");
  return f && f != S("") ? f : S("Arial");
}

/* ---- tab bar ---- */

struct CategoryList {
  // Entry 0 is the All tab, so an index in this list is also the index of the tab.
  std::vector<t_symbol *> entries{gensym("All")};
  // Entries before this index keep their places when insert_sorted runs. inspector_maketab moves
  // it past the object categories once those are collected.
  size_t firstsorted = 1;
  // Compares pointers, which is enough for interned symbols. Starting at 1 leaves the All entry
  // out of the search.
  bool has(t_symbol *s, size_t from) const {
    for (size_t i = from; i < entries.size(); i++)
      if (entries[i] == s) return true;
    return false;
  }
  // Goes in before the first greater name, in strcmp order, so capitals sort ahead of small
  // letters. With All, Basic, Color and firstsorted 1, Behavior passes Basic, stops at Color and
  // lands at index 2.
  void insert_sorted(t_symbol *s) {
    size_t i = firstsorted;
    while (i < entries.size() && std::strcmp(entries[i]->s_name, s->s_name) <= 0) i++;
    entries.insert(entries.begin() + (long)i, s);
  }
};

// The first object of the row answers for the whole list.
t_symbol *row_category(t_attreditor *r) {
  return inspector_meta_sym(objectlist_getfirst(r->objects), r->name, "category");
}

// Rows whose objects are the inspectees themselves are left out; only rows on other objects add
// their class name and category here.
void collect_objcategories(CategoryList &cl, t_jinspector *insp, t_attreditor *r) {
  if (cl.entries.size() >= MAX_TABS || objectlist_same(r->objects, insp->inspectees)) return;
  t_symbol *cls = object_classname(objectlist_getfirst(r->objects));
  if (cls && !cl.has(cls, 1)) cl.entries.push_back(cls);
  t_symbol *cat = row_category(r);
  // The limit is tested again because the class name may have taken the last place: with 63
  // entries the class makes 64 and the category is dropped.
  if (!cat || cl.has(cat, 1) || cl.entries.size() >= MAX_TABS) return;
  // The search covers the class names as well. With All, foo and the category Color, foo is
  // greater than Color, so the result is All, Color, foo.
  size_t i = 1;
  while (i < cl.entries.size() && std::strcmp(cl.entries[i]->s_name, cat->s_name) <= 0) i++;
  cl.entries.insert(cl.entries.begin() + (long)i, cat);
}

// Searches from 0, so a category already listed for an inner object, or one called All, is not
// added a second time. Rows without a category add nothing.
void collect_categories(CategoryList &cl, t_attreditor *r) {
  t_symbol *cat = row_category(r);
  if (cl.entries.size() >= MAX_TABS || !cat || cl.has(cat, 0)) return;
  t_object *o = objectlist_getfirst(r->objects);
  if (object_attr_attr_get(o, r->name, S("category_first")) && object_attr_attr_getlong(o, r->name, S("category_first")))
    cl.entries.insert(cl.entries.begin() + (long)cl.firstsorted, cat);
  else
    cl.insert_sorted(cat);
}

}  // namespace

// Becomes 1 once inspector_maketab finds an entry besides All among the object rows.
char s_inspector_objcat;

// The title is stored as one symbol atom per word, so runs of spaces shrink to one break and a
// null title gives no atoms. In "a  b" the word a ends at 1, the empty piece at 2 is skipped, and
// b runs from 3 to 4.
void inspector_settitle(t_object *patcher, const char *title) {
  std::vector<t_atom> words;
  std::string t = title ? title : "";
  size_t i = 0;
  while (i < t.size()) {
    size_t j = t.find(' ', i);
    // The last word has no space after it and ends with the string; i then becomes size + 1, which
    // ends the loop.
    if (j == std::string::npos) j = t.size();
    if (j > i) {
      t_atom a;
      atom_setsym(&a, gensym(t.substr(i, j - i).c_str()));
      words.push_back(a);
    }
    i = j + 1;
  }
  object_attr_setvalueof(patcher, gensym("title"), (long)words.size(), words.data());
}

/* a new window patcher has only its default rectangle until a view opens */
static t_rect window_rect(t_object *patcher) {
  t_rect r = {0, 0, 0, 0};
  jpatcher_get_rect(patcher, &r);
  if (r.width <= 0 || r.height <= 0) jpatcher_get_defrect(patcher, &r);
  return r;
}

// Describes the window as attribute text and leaves its making to the tool patcher helper. A null
// or empty toolbarid is written as a pair of quotes, so @toolbarid still has a value in front of
// the next attribute. The default focus box, insp, is the varname that inspector_makeinspector
// gives its box.
extern "C" t_object *inspector_makepatcher(t_object *owner, t_rect *rect, t_symbol *toolbarid) {
  char text[256];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title inspector @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
                "@toolbarid %s @defaultfocusbox insp",
                rect->x, rect->y, rect->width, rect->height, 0.91328, 0.91328, 0.91328, 1.0,
                toolbarid && toolbarid->s_name[0] ? toolbarid->s_name : "\"\"");
  return zek::toolpatcher_fromtext(owner, text);
}

// Builds the inspector box from a dictionary, because the inspected objects have to be passed as
// object atoms beside the textual attributes. Returns null after posting an error when there is no
// patcher or the box cannot be made.
extern "C" t_object *inspector_makeinspector(t_object *owner, t_object *patcher, long count, t_atom *atoms,
                                             t_jrgba *stripe, double tabheight, long boxtarget, long withtab) {
  if (!patcher) {
    error("could not make inspector");
    return nullptr;
  }
  t_rect pr = window_rect(patcher);
  // With tabs, the box starts below the bar and gives up that height: a 400 high window and a 22
  // high bar give y 22 and height 378.
  double y = withtab ? tabheight : 0, h = withtab ? pr.height - tabheight : pr.height;
  t_jrgba c = stripe ? *stripe : k_stripe;
  t_dictionary *d = dictionary_sprintf(
      "@zekclass inspector @patching_rect %.6f %.6f %.6f %.6f @autosize 1 @fontname %s \t\t@fontsize 14. "
      "@rowheight 21. @frgba %.6f %.6f %.6f %.6f @brgba 1.0 1.0 1.0 1.0 @boxtarget %d @attrvisible 0",
      0.0, y, pr.width, h, quotestring(fontname()->s_name), c.red, c.green, c.blue, c.alpha, (int)boxtarget);
  t_object *box = nullptr;
  if (d) {
    /* object atoms, never numbers: an address does not fit a long here */
    std::vector<t_atom> objs;
    // Atoms of other types are dropped, and a null array gives an empty inspectee list.
    for (long i = 0; atoms && i < count; i++)
      if (atom_gettype(atoms + i) == ATOM_OBJECT) objs.push_back(atoms[i]);
    dictionary_appendatoms_flags(d, S("inspectees"), (long)objs.size(), objs.data(), DICTIONARY_ENTRY_REFERENCE);
    // The description is nested under "box" for newobject_fromdictionary. From here d is an entry
    // of wrap, so only wrap is freed.
    t_dictionary *wrap = dictionary_new();
    dictionary_appenddictionary(wrap, S("box"), (t_object *)d);
    box = newobject_fromdictionary(patcher, wrap);
    object_free(wrap);
  }
  // Reached both when the attribute text gave no dictionary and when the box could not be made.
  if (!box) {
    error("could not make inspector");
    return nullptr;
  }
  // Attaching brings the box's notifications to the owner, which for the controller means
  // ic_notify. clear_inspector undoes it before deleting the box.
  if (owner) {
    object_attach_byptr(owner, box);
    object_attr_setobj(box, S("controller"), owner);
  }
  // Has to match the @defaultfocusbox name in inspector_makepatcher.
  object_attr_setsym(box, S("varname"), S("insp"));
  return box;
}

// Collects category names from the inspector's rows, then makes a tab box as wide as the window.
// With a null inspector the bar has All alone. Returns null when no tab box could be had, which
// callers must allow for.
extern "C" t_object *inspector_maketab(t_object *owner, t_object *patcher, t_object *inspector, double tabheight,
                                       const char *extras) {
  auto *insp = (t_jinspector *)inspector;
  t_rect pr = window_rect(patcher);
  CategoryList cl;
  if (insp) {
    // Object rows go first so that their tabs stand directly after All. If they leave All, Color,
    // foo, firstsorted becomes 3 and the box categories are sorted from index 3 on.
    for (t_attreditor *r : *insp->objrows) collect_objcategories(cl, insp, r);
    if (cl.entries.size() >= 2) s_inspector_objcat = 1;
    cl.firstsorted = cl.entries.size();
    for (t_attreditor *r : *insp->boxrows) collect_categories(cl, r);
  }
  std::string tabs = "All";
  for (size_t i = 1; i < cl.entries.size(); i++) {
    // Stops at the first name that does not fit instead of skipping it, so the tabs that are made
    // still match the entries index by index.
    if (tabs.size() + 1 + std::strlen(cl.entries[i]->s_name) > TABS_TEXT) break;
    tabs += " ";
    tabs += quotestring(cl.entries[i]->s_name);
  }
  t_object *tab = newobject_sprintf(
      patcher,
      "@zekclass tab @patching_rect 0. 0. %.6f %.6f @fontsize 11.6 @fontname %s @fontface bold @tabs %s @mode 1 "
      "@round 18 @textcolor .45 .45 .45 1. @tabcolor .8 .8 .8 1. @htextcolor 0. 0. 0. 1. @htabcolor .6 .6 .6 1. "
      "@clicktextcolor 1. 1. 1. 1. @clicktabcolor .65 .67 .75 1. @hovertextcolor .22 .22 .22 1. "
      "@hovertabcolor .65 .67 .75 1. @valign 2 @inspectormode 1 @annotation_name \"Category Selector\" "
      "@annotation \"Click the All tab to view all settings or click another category tab to view only settings "
      "in a specific category\" %s",
      pr.width, tabheight, quotestring(fontname()->s_name), tabs.c_str(), extras ? extras : "");
  /* without the tab class the patcher stands in a placeholder box: no tab bar */
  if (tab && object_classname(tab) != S("tab")) {
    jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)tab);
    tab = nullptr;
  }
  // Runs after collecting, since it needs the final list. The symbols are hashed even when there
  // is no tab bar; only the tab colors depend on one.
  if (insp && insp->catcolors) {
    jinspector_hashcatsyms(inspector, cl.entries.data(), (long)cl.entries.size());
    if (tab) jinspector_settabcolors(inspector, cl.entries.data(), (long)cl.entries.size(), tab);
  }
  (void)owner;
  return tab;
}

namespace {

t_inspectorcontroller *C(t_object *x) { return (t_inspectorcontroller *)x; }

void send_long(t_object *o, const char *msg, long v) {
  t_atom a;
  atom_setlong(&a, v);
  object_method_typed(o, S(msg), 1, &a, nullptr);
}
void send_sym(t_object *o, const char *msg, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  object_method_typed(o, S(msg), 1, &a, nullptr);
}

// Without a name the text is " inspector", and inspector_settitle drops the leading space. Longer
// names are cut by the buffer size.
void settitle(t_inspectorcontroller *x) {
  if (!x->window) return;
  char t[256];
  t_symbol *n = objectlist_objectname(x->objects);
  std::snprintf(t, sizeof t, "%s inspector", n ? n->s_name : "");
  inspector_settitle(x->window, t);
}

// Reopens where the last window was closed, or at 200, 200 with size 500 by 400 the first time.
// x->window can still be null afterwards, so callers test it.
void build_window(t_inspectorcontroller *x) {
  t_rect r = s_saverect;
  if (r.width == 0) r = {200, 200, 500, 400};  // a NaN width counts as set
  x->window = inspector_makepatcher((t_object *)x, &r, S("inspectorwindow"));
}

// Makes the window on first use, then brings it up. With show set the window is told to appear for
// this owner; otherwise only a view that already exists gets its owner set.
void vis(t_inspectorcontroller *x, long show, long editname) {
  if (!x->window) build_window(x);
  if (x->window) {
    if (show) {
      /* an untyped method: a typed call would not reach it */
      object_method(x->window, S("ownervis"), (t_object *)x);
    } else if (t_object *v = jpatcher_get_firstview(x->window)) {
      object_attr_setobj(v, S("owner"), (t_object *)x);
    }
    inspector_toolwindow(x->window);
  }
  // The All tab is chosen first, so that the varname row is not hidden by a category when editing
  // starts.
  if (editname) {
    if (x->tabbar) send_long(x->tabbar, "int", 0);
    if (x->inspector) jinspector_editattr(x->inspector, S("varname"), 1);
  }
}

bool in_catindex(t_jinspector *insp, t_symbol *s) {
  if (!insp->catindex) return false;
  for (auto &e : *insp->catindex)
    if (e.first == s) return true;
  return false;
}

// Picks the first tab of a new inspector by falling through a list of preferences: All for name
// editing, the single object's own inspector_tab, the preference of a class shared by all objects,
// the last used tab, then a default index.
void initial_tab(t_inspectorcontroller *x, long editname) {
  if (!x->tabbar) return;
  if (editname) {
    send_long(x->tabbar, "int", 0);
    return;
  }
  auto *insp = (t_jinspector *)x->inspector;
  t_symbol *tab = nullptr;
  if (objectlist_count(x->objects) == 1) object_obex_lookup_symbol(objectlist_getfirst(x->objects), S("inspector_tab"), &tab);
  if (tab) return send_sym(x->tabbar, "symbol", tab);
  if (objectlist_sameclass(x->objects))
    if (t_symbol *t = objectlist_gettabpreference(objectlist_classname(x->objects))) return send_sym(x->tabbar, "symbol", t);
  // Inner means that there are rows on objects other than the box. In that case the last tab is
  // not reused, and the fallback is index 1, the first tab after All.
  bool inner = insp && !insp->objrows->empty();
  if (s_lasttab && insp && !inner && in_catindex(insp, s_lasttab)) return send_sym(x->tabbar, "symbol", s_lasttab);
  send_long(x->tabbar, "int", inner ? 1 : 0);
}

// Takes the inspector and tab bar away but keeps the window. With a window the boxes are deleted
// through their patcher; without one they are freed directly.
void clear_inspector(t_inspectorcontroller *x) {
  if (x->inspector) {
    t_object *i = x->inspector;
    // Cleared before the box is deleted, so that a "free" notification arriving meanwhile no
    // longer matches it in ic_notify. The tab bar is handled the same way.
    x->inspector = nullptr;
    object_detach_byptr(x, i);
    if (x->window) jpatcher_deleteobj((t_jpatcher *)x->window, (t_jbox *)i);
    else object_free(i);
  }
  if (x->tabbar) {
    t_object *t = x->tabbar;
    x->tabbar = nullptr;
    object_detach_byptr(x, t);
    if (x->window) jpatcher_deleteobj((t_jpatcher *)x->window, (t_jbox *)t);
    else object_free(t);
  }
}

// Returns early for the same view, so that it is not attached twice. A null view just ends the
// following.
void follow_view(t_inspectorcontroller *x, t_object *view) {
  if (x->view == view) return;
  if (x->view) object_detach_byptr(x, x->view);
  x->view = view;
  if (view) object_attach_byptr(x, view);
}

// Compares the followed view's selected boxes with the current list and calls
// inspectorcontroller_setup only on a difference, or when forced. An empty selection empties the
// inspector but the view is still followed.
void checkselection(t_inspectorcontroller *x, long force) {
  if (!x->view) return;
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x->view, S("selectedboxes"), &ac, &av);
  if (ac <= 0) {
    inspectorcontroller_setup(x->view, 0, nullptr, 0, 0);
  } else if (force || !objectlist_atom_sameobjects(x->objects, ac, av)) {
    // Kept in a local because the setup calls below may change x->view.
    t_object *view = x->view;
    // Emptying first is what makes a forced check work: setup returns early for an unchanged list,
    // but after this call the list is empty and the same boxes count as new.
    if (objectlist_count(x->objects)) inspectorcontroller_setup(view, 0, nullptr, 0, 0);
    inspectorcontroller_setup(view, ac, av, 0, 0);
  }
  // The atoms were allocated for this caller, and setup reads them, so they are freed last.
  if (av) sysmem_freeptr(av);
}

// The view has to be followed first, because checkselection reads x->view.
void setactiveview(t_inspectorcontroller *x, t_object *view) {
  follow_view(x, view);
  checkselection(x, 0);
}

void activewindow(t_inspectorcontroller *x, t_object *window) {
  if (!window) return;
  // An edit in progress is closed and the inspector stays on its objects; this window change is
  // not followed any further.
  if (x->inspector && jinspector_editing(x->inspector)) {
    jinspector_value_endchange(x->inspector);
    return;
  }
  /* the window answers its owner as the method's result */
  auto *assoc = (t_object *)object_method(window, S("getassoc"));
  // Coming to the inspector's own window must not count as leaving the patcher, or clicking in the
  // inspector would empty it.
  if (!x->window || (assoc && assoc == jpatcher_get_firstview(x->window))) return;
  if (x->view) {
    if (x->view == assoc) return;
    object_detach_byptr(x, x->view);
    x->view = nullptr;
  }
  // Only patcher views are followed. Any other window, or one without an associated object,
  // empties the inspector.
  if (assoc && object_classname(assoc) == S("patcherview")) {
    setactiveview(x, assoc);
  } else {
    x->view = nullptr;
    inspectorcontroller_setup(nullptr, 0, nullptr, 0, 0);
  }
}

// Name of the attribute object that comes with a notification. It is tested for being live before
// it is called, and a null result matches none of the names in ic_notify.
t_symbol *data_name(void *data) {
  return data && zek::live(data) ? (t_symbol *)object_method((t_object *)data, S("getname")) : nullptr;
}

// Keeps the bar as wide as the view, or as the patcher when no view is open. The height stays at
// tabheight.
void updatetabsize(t_inspectorcontroller *x) {
  if (!x->tabbar || !x->window) return;
  t_rect vr = {0, 0, 0, 0};
  if (t_object *v = jpatcher_get_firstview(x->window)) patcherview_get_rect(v, &vr);
  else jpatcher_get_rect(x->window, &vr);
  t_rect r = {0, 0, vr.width, x->tabheight};
  jbox_set_patching_rect(x->tabbar, &r);
}

// Receives the messages of everything the controller is attached to: the global object, the
// followed view, the window, the inspector and the tab bar. The sender decides what a message
// means, so the stored pointers must be current.
t_zek_err ic_notify(t_inspectorcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == S("free")) {
    if (sender == x->inspector) {
      x->inspector = nullptr;
    } else if (sender == x->window && (!data || data == sender)) {  // not a box of it
      // Taken before the window pointer is dropped, so that build_window can reopen at this place.
      if (t_object *v = jpatcher_get_firstview(x->window)) patcherview_get_rect(v, &s_saverect);
      object_detach_byptr(x, x->window);
      x->window = nullptr;
      // Both are boxes of the closing window, so the pointers are only forgotten and not freed
      // here.
      x->tabbar = nullptr;
      x->inspector = nullptr;
      if (x->view) {
        object_detach_byptr(x, x->view);
        x->view = nullptr;
        if (x->objects) object_free(x->objects);
        x->objects = nullptr;
      }
    } else if (sender == x->view) {
      // Cleared before setup runs, because setup detaches from any old view it still finds in
      // x->view.
      x->view = nullptr;
      inspectorcontroller_setup(nullptr, 0, nullptr, 0, 0);
    } else if (sender == x->tabbar) {
      x->tabbar = nullptr;
    }
    return 0;
  }
  if (msg == S("attr_modified")) {
    t_symbol *n = data_name(data);
    if (sender == x->globalobject && n == S("activewindow")) {
      activewindow(x, object_attr_getobj(x->globalobject, S("activewindow")));
    } else if (sender == x->view && n == S("selectedboxes")) {
      // During a drag or a transaction the selection can change many times. The changes are passed
      // over here, and enddrag or endtransaction then checks once.
      if (!x->dragging && !x->intransaction) checkselection(x, 0);
    } else if (sender == x->inspector && n == S("patching_size")) {
      updatetabsize(x);
    } else if (sender == x->tabbar && n == S("activetab")) {
      t_symbol *name = object_attr_getsym(x->tabbar, S("activetabname"));
      if (name && name != S("")) {
        // Remembered so that a "redraw" from the inspector can apply the same category again.
        x->category = name;
        if (x->inspector) {
          jinspector_selectcategory(x->inspector, name);  // an untyped method
          if (object_attr_getchar(x->inspector, S("savelasttab"))) s_lasttab = name;
        }
      }
    }
    return 0;
  }
  if (sender == x->view) {
    if (msg == S("startdrag")) x->dragging = 1;
    else if (msg == S("enddrag")) x->dragging = 0, checkselection(x, 0);
    else if (msg == S("begintransaction")) x->intransaction = 1;
    else if (msg == S("endtransaction")) x->intransaction = 0, checkselection(x, 0);
  } else if (sender == x->inspector && msg == S("redraw")) {
    jinspector_selectcategory(x->inspector, x->category);
  }
  return 0;
}

// Marks the command as handled even when it is disabled; the return value carries the enabled
// state.
long ic_updatecommand(t_inspectorcontroller *x, t_symbol *cmd, long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled((t_object *)x, cmd);
}

// Saves the column widths so that the next inspector gets them back in inspectorcontroller_setup.
// The controller owns the dictionary and replaces the old one only when new widths were delivered.
void ic_patcherview_invis(t_inspectorcontroller *x) {
  if (!x->inspector) return;
  t_dictionary *d = nullptr;
  if (t_object *dv = jinspector_dataview(x->inspector)) jdataview_savecolumnwidths((t_jdataview *)dv, &d);
  if (!d) return;
  if (x->columnwidths) object_free(x->columnwidths);
  x->columnwidths = d;
}

long ic_matchinspectees(t_inspectorcontroller *x, long count, t_object **objects) {
  return x->objects ? objectlist_matchlist(x->objects, count, objects) : 0;
}
t_object *ic_getfontview(t_inspectorcontroller *x, long *, t_atom **) { return x->view; }
void ic_updatelookandfeel(t_inspectorcontroller *x) {
  if (x->tabbar) object_attr_setsym(x->tabbar, S("fontname"), fontname());
}

// The common gate for the row commands. A non-null row also proves that x->inspector is set, so
// they use it without another test.
t_attreditor *selected_row(t_inspectorcontroller *x) {
  t_object *row = nullptr;
  if (!x->inspector || jinspector_getselected(x->inspector, &row) != 0) return nullptr;
  return (t_attreditor *)row;
}

// The result atom is optional, so callers may pass null.
void set_result(t_atom *rv) {
  if (rv) atom_setlong(rv, 1);
}

/* ---- commands ---- */

long c_addattr(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->inspector) return 0;
  jinspector_tool_addinstance(x->inspector);
  set_result(rv);
  return 0;
}
long e_inspector(t_inspectorcontroller *x, t_symbol *) { return x->inspector ? 1 : 0; }

long c_removeattr(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *rv) {
  t_attreditor *r = selected_row(x);
  // Repeats the test of e_removeattr, so running the command without asking first still leaves
  // other attributes alone.
  if (!r || !objectlist_attr_instanceattr(r->objects, r->name)) return 0;
  jinspector_tool_removeinstance(x->inspector, S("tool"), (t_object *)r);
  set_result(rv);
  return 0;
}
long e_removeattr(t_inspectorcontroller *x, t_symbol *) {
  t_attreditor *r = selected_row(x);
  return r && objectlist_attr_instanceattr(r->objects, r->name);
}

long c_reveal(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *rv) {
  if (!x->inspector) return 0;
  if (x->objects) objectlist_show(x->objects);
  set_result(rv);
  return 0;
}

long c_revert(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (t_attreditor *r = selected_row(x)) jinspector_tool_revert(x->inspector, S("tool"), (t_object *)r);
  return 0;
}
// Offered only if the row has a saved count above zero and the user may set the attribute.
long e_revert(t_inspectorcontroller *x, t_symbol *) {
  t_attreditor *r = selected_row(x);
  return r && r->savedcount && objectlist_attr_usercanset(r->objects, r->name);
}
long c_freeze(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (t_attreditor *r = selected_row(x)) jinspector_tool_freeze(x->inspector, S("tool"), (t_object *)r, 1);
  return 0;
}
long e_freeze(t_inspectorcontroller *x, t_symbol *) {
  t_attreditor *r = selected_row(x);
  return r && objectlist_attr_canfreeze(r->objects, r->name) && objectlist_attr_usercanset(r->objects, r->name);
}
long c_unfreeze(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (t_attreditor *r = selected_row(x)) jinspector_tool_freeze(x->inspector, S("tool"), (t_object *)r, 0);
  return 0;
}
// Unlike e_freeze, this does not ask whether the attribute can be set or frozen, only whether
// something is frozen.
long e_unfreeze(t_inspectorcontroller *x, t_symbol *) {
  t_attreditor *r = selected_row(x);
  return r && objectlist_attr_anyfrozen(r->objects, r->name);
}
long c_showattrs(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (x->inspector) jinspector_showattrnames(x->inspector, !jinspector_attrnamesvisible(x->inspector));
  return 0;
}
// Also refreshes the menu item's state, since this runs when the menu asks whether the command is
// enabled.
long e_showattrs(t_inspectorcontroller *x, t_symbol *) {
  if (!x->inspector) return 0;
  jmenu_command_setstate(S("showattrs"), jinspector_attrnamesvisible(x->inspector));
  return 1;
}

// The order matters: o_magic may be read only after the pointer is known to be live.
bool valid_view(t_inspectorcontroller *x) { return x->view && zek::live(x->view) && x->view->o_magic == ZEK_OBJECT_MAGIC; }

// Undo and redo belong to the followed patcher view. One handler serves both because the command
// symbol is passed on; without a usable view it returns -1.
long c_undoredo(t_inspectorcontroller *x, t_symbol *cmd, long ac, t_atom *av, t_atom *rv) {
  if (!valid_view(x)) return -1;
  return object_handlecommand(x->view, cmd, ac, av, rv);
}
long e_undoredo(t_inspectorcontroller *x, t_symbol *cmd) { return valid_view(x) && object_commandenabled(x->view, cmd); }

// The untyped method hands its number back as a pointer, hence the casts. Gives 0 without an
// inspector.
long textselected(t_inspectorcontroller *x) {
  return x->inspector ? (long)(intptr_t)object_method(x->inspector, S("textselected"), (void *)0) : 0;
}

// Works on selected text only; unlike c_copy it has no fallback to the whole attribute.
long c_cut(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (selected_row(x) && textselected(x)) object_method(x->inspector, S("cut"));
  return 0;
}
long e_cut(t_inspectorcontroller *x, t_symbol *) { return selected_row(x) && textselected(x); }

// For "copy" the menu text becomes "Copy Attribute". Only an ASCII small letter is changed.
void settext_attribute(const char *cmd) {
  char t[256];
  /* the command's menu label: its name with a capital */
  std::string label = cmd;
  if (!label.empty() && label[0] >= 'a' && label[0] <= 'z') label[0] = (char)(label[0] - 'a' + 'A');
  std::snprintf(t, sizeof t, "%s Attribute", label.c_str());
  jmenu_command_settext(S(cmd), t);
}

// Makes a clipboard object for a single use; the caller tests it for null and frees it.
t_object *new_clipboard() { return (t_object *)object_new_typed(S("nobox"), S("clipboard"), 0, nullptr); }

long c_copy(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  t_attreditor *r = selected_row(x);
  if (!r) return 0;
  if (textselected(x)) object_method(x->inspector, S("copy"));
  else inspector_copyattr(r);
  return 0;
}
// The label changes only when no text is selected, the same condition under which c_copy takes the
// whole attribute.
long e_copy(t_inspectorcontroller *x, t_symbol *) {
  if (!selected_row(x)) return 0;
  if (!textselected(x)) settext_attribute("copy");
  return 1;
}

/* a pasted value is outside input: only numbers and symbols, no NaN, a
   bounded count */
bool paste_value_ok(t_dictionary *attrs, t_symbol *name) {
  if (!dictionary_hasentry(attrs, name)) return false;
  long ac = 0;
  t_atom *av = nullptr;
  // Between 1 and 4096 atoms pass; 4097 are refused as a whole, not shortened.
  if (dictionary_getatoms(attrs, name, &ac, &av) != 0 || ac < 1 || ac > 4096 || !av) return false;
  for (long i = 0; i < ac; i++) {
    short t = atom_gettype(av + i);
    // Infinities are turned down along with NaN, and one bad atom rejects the whole value.
    if (t == ATOM_FLOAT && !std::isfinite(atom_getfloat(av + i))) return false;
    if (t != ATOM_LONG && t != ATOM_FLOAT && t != ATOM_SYMBOL) return false;
  }
  return true;
}

long c_paste(t_inspectorcontroller *x, t_symbol *, long, t_atom *, t_atom *) {
  if (t_attreditor *r = selected_row(x)) inspector_pasteattr((t_jinspector *)x->inspector, r);
  return 0;
}
// The attribute bit is tested first, so with both bits set (0x11) the item is offered as an
// attribute paste. This follows the order in inspector_pasteattr, which tests 16 and then 1.
long e_paste(t_inspectorcontroller *x, t_symbol *) {
  if (!selected_row(x)) return 0;
  long types = jclipboard_datatypes();
  if (types & 0x10) {
    settext_attribute("paste");
    return 1;
  }
  return (types & 0x1) && textselected(x);
}

void *ic_new(void) {
  auto *x = (t_inspectorcontroller *)object_alloc(s_class);
  if (!x) return nullptr;
  x->dragging = 1;
  x->intransaction = 1;
  x->category = S("All");
  x->tabheight = 22;
  // The global object announces changes of the active window, which is how the controller learns
  // which view to follow. If it is missing or not live, the field stays null and matches no
  // sender.
  x->globalobject = S("zek")->s_thing;
  if (x->globalobject && zek::live(x->globalobject)) object_attach_byptr(x, x->globalobject);
  else x->globalobject = nullptr;
  return x;
}

}  // namespace

// Registers the class with its methods and commands, then makes the one controller.
void inspectorcontroller_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("inspectorcontroller", as_method(ic_new), nullptr, sizeof(t_inspectorcontroller), nullptr, 0);
  class_addmethod(c, as_method(ic_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ic_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ic_patcherview_invis), "patcherview_invis", 0);
  // Pairs a command name with its action and with the function that tells whether it is enabled.
  struct Cmd {
    const char *name;
    method cmd, en;
  };
  const Cmd cmds[] = {{"addattr", as_method(c_addattr), as_method(e_inspector)},
                      {"removeattr", as_method(c_removeattr), as_method(e_removeattr)},
                      {"attr_reveal", as_method(c_reveal), as_method(e_inspector)},
                      {"revert", as_method(c_revert), as_method(e_revert)},
                      {"freeze", as_method(c_freeze), as_method(e_freeze)},
                      {"unfreeze", as_method(c_unfreeze), as_method(e_unfreeze)},
                      {"showattrs", as_method(c_showattrs), as_method(e_showattrs)},
                      {"undo", as_method(c_undoredo), as_method(e_undoredo)},
                      {"redo", as_method(c_undoredo), as_method(e_undoredo)},
                      {"cut", as_method(c_cut), as_method(e_cut)},
                      {"copy", as_method(c_copy), as_method(e_copy)},
                      {"paste", as_method(c_paste), as_method(e_paste)}};
  for (const Cmd &k : cmds) class_addcommand(c, k.cmd, k.en, nullptr, S(k.name));
  class_addmethod(c, as_method(ic_matchinspectees), "matchinspectees", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ic_getfontview), "getfontview", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(ic_updatelookandfeel), "updatelookandfeel", 0);
  class_register(S("nobox"), c);
  // Must come before ic_new, which allocates from s_class.
  s_class = c;
  s_instance = (t_inspectorcontroller *)ic_new();
}

// The result is null as long as no controller exists.
extern "C" t_object *inspectorcontroller_instance(void) {
  jinspector_initclass();
  return (t_object *)s_instance;
}

// Rebuilds the inspector even when the same boxes are still selected.
extern "C" void inspectorcontroller_forcecheckselection(t_object *x) {
  if (x) checkselection(C(x), 1);
}

// The one way in for changing what is inspected. A count of 0 empties the inspector and leaves the
// window open; a higher count replaces the inspector and tab bar with new ones. It can be entered
// again while the window comes up, so state set before vis may be gone after it.
extern "C" void inspectorcontroller_setup(t_object *view, long count, t_atom *atoms, long show, long editname) {
  jinspector_initclass();
  t_inspectorcontroller *x = s_instance;
  if (!x) return;
  if (count < 0) count = 0;
  // The same objects need no rebuild: the window is only brought up, and an empty list stays
  // empty.
  if (x->objects && objectlist_atom_sameobjects(x->objects, count, atoms)) {
    if (count) vis(x, show, editname);
    return;
  }
  clear_inspector(x);
  if (count == 0) {
    if (x->window) inspector_settitle(x->window, "inspector");
    if (x->objects) object_free(x->objects);
    // An empty list instead of null lets the next call with count 0 match above and return early.
    x->objects = objectlist_new(0, nullptr);
    if (x->view && x->view != view) object_detach_byptr(x, x->view);
    x->view = view;
    if (view) object_attach_byptr(x, view);
    return;
  }
  /* the window coming up can change the active window, which empties the
     inspector through this function: the new list is made after it */
  if (x->objects) object_free(x->objects);
  x->objects = objectlist_new(0, nullptr);
  // editname is held back here because the new inspector does not exist yet; editing starts at the
  // end of this function.
  vis(x, show, 0);
  if (x->objects) object_free(x->objects);
  x->objects = objectlist_new_fromatoms(count, atoms, 0);
  if (x->window) {
    t_jrgba stripe = k_stripe;
    x->inspector = inspector_makeinspector((t_object *)x, x->window, count, atoms, &stripe, x->tabheight, 1, 1);
  } else {
    error("could not make inspector");
  }
  if (t_object *i = x->inspector) {
    // Has to be set before inspector_maketab, which reads catcolors to decide whether to color the
    // tabs.
    object_attr_setchar(i, S("catcolors"), 1);
    object_attr_setchar(i, S("objtype"), 1);
    object_attr_setchar(i, S("showsaveable"), 1);
    object_attr_setlong(i, S("top_inset"), 1);
    object_attr_setlong(i, S("bottom_inset"), 1);
    long ac = 0;
    t_atom *av = nullptr;
    // atom_setparse allocates the atoms, so they are freed once the color is set.
    atom_setparse(&ac, &av, "0.97 0.97 0.97 1.");
    object_attr_setvalueof(i, S("brgba"), ac, av);
    if (av) sysmem_freeptr(av);
    object_attr_setchar(i, S("savelasttab"), 1);
    if (show) jbox_grabfocus((t_jbox *)i);
    x->tabbar = inspector_maketab((t_object *)x, x->window, i, x->tabheight, "");
    if (x->tabbar) {
      // Attached before initial_tab, so that choosing the first tab already reaches ic_notify and
      // updates the category.
      object_attach_byptr(x, x->tabbar);
      initial_tab(x, editname);
    }
  }
  settitle(x);
  // Bringing up the window may have dropped the view through activewindow, so it is followed again
  // here.
  follow_view(x, view);
  if (x->inspector && x->columnwidths)
    if (t_object *dv = jinspector_dataview(x->inspector)) jdataview_restorecolumnwidths((t_jdataview *)dv, x->columnwidths);
  // Left until the tab is chosen and the column widths are restored.
  if (editname && x->inspector) jinspector_editattr(x->inspector, S("varname"), 1);
}

// Reads the value from the row's first object and puts it on the clipboard as a dictionary:
// "attributes" holds the attribute name, which holds the atoms. An empty value leaves the
// clipboard as it was.
void inspector_copyattr(t_attreditor *r) {
  if (!r) return;
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(objectlist_getfirst(r->objects), r->name, &ac, &av);
  if (ac > 0 && av) {
    t_dictionary *inner = dictionary_new(), *outer = dictionary_new();
    dictionary_appendatoms(inner, r->name, ac, av);
    dictionary_appenddictionary(outer, S("attributes"), (t_object *)inner);
    if (t_object *clip = new_clipboard()) {
      object_method(clip, S("fromdictionary"), outer);
      object_free(clip);
    }
    // Frees inner as well, which became an entry of outer.
    object_free(outer);
  }
  if (av) sysmem_freeptr(av);
}

// Applies a copied attribute to all objects of the row, or pastes plain text into the cell being
// edited. The editing flag is raised meanwhile, and there is no return before it is lowered again.
void inspector_pasteattr(t_jinspector *insp, t_attreditor *r) {
  if (!insp || !r) return;
  insp->editing = 1;
  if (t_object *clip = new_clipboard()) {
    if (object_method(clip, S("hasdatatype"), (void *)(intptr_t)16)) {
      t_dictionary *d = nullptr;
      long err = (long)(intptr_t)object_method(clip, S("todictionary"), &d);
      t_dictionary *attrs = nullptr;
      if (!err && d && dictionary_getdictionary(d, S("attributes"), (t_object **)&attrs) == 0 && attrs) {
        // The value is looked up under this row's own name, so an attribute copied from a row with
        // another name is not applied and gives the error below.
        if (paste_value_ok(attrs, r->name)) objectlist_apply(r->objects, r->name, attrs);
        else object_error((t_object *)insp, "paste: no usable value for %s", r->name->s_name);
      }
      // Also frees a dictionary that was delivered together with an error.
      if (d) object_free(d);
    } else if (object_method(clip, S("hasdatatype"), (void *)(intptr_t)1) && jdataview_iscelltextselected(insp->dv, 0)) {
      object_method(insp, S("paste"));
    }
    object_free(clip);
  }
  insp->editing = 0;
}
