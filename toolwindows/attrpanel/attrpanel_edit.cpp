/* The inspector's editing side: the editor component of each cell, value
   edits (one undoable step of the patcher when the box edits boxes,
   direct sets otherwise), instance attributes added, renamed and removed,
   and the tool column's glyph and menu of value actions.  Main thread. */
#include <cstdio>
#include <cstring>

#include "kernel/objects/method_cast.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "zek/zek_defaults.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jwind.h"
#include "zek/zek_patcherview.h"

namespace {

// Turns a cell edit in the inspector into attribute changes on the listed objects. A value edit
// runs as beginchange, setvalue, endchange, and the inspector's editing and editpc fields carry
// the open edit between those calls. The revert and set actions of the tool menu send their value
// through the same three steps, while freezing goes straight to the object list. Renaming is a
// copy of the value into a new attribute followed by a delete of the old one.
t_symbol *S(const char *s) { return gensym(s); }
t_jinspector *X(t_object *x) { return (t_jinspector *)x; }

enum { TOOL_ITEMS = 7 };
// The position in this list is the item's number: jinspector_toolmenu fills its enabled flags in
// the same order and jinspector_tool_setvalue switches on the index. Index 4 is the separator, so
// freeze is 5 and unfreeze 6; a new item has to go into all of these places.
const char *k_toolitems[TOOL_ITEMS] = {"Revert Value",          "Set to Default Value", "Set to Frozen Value",
                                       "Set to Named Default Value", "-",            "Freeze Attribute",
                                       "Unfreeze Attribute"};

t_object *first_inspectee(t_jinspector *x) { return objectlist_getfirst(x->inspectees); }
bool is_patcher(t_object *o) { return o && object_classname(o) == S("jpatcher"); }

// The first inspectee's patcher stands for the whole set. With no first box or no patcher this
// gives null, and then beginchange opens no transaction and setvalue sets directly.
t_jpatchercontroller *box_controller(t_jinspector *x) {
  t_object *b = first_inspectee(x);
  t_object *p = b ? jbox_get_patcher(b) : nullptr;
  return p ? (t_jpatchercontroller *)jpatcher_get_controller(p) : nullptr;
}

void redraw_value(t_jinspector *x, t_attreditor *row) {
  if (x->dv && row) jdataview_redrawcell(x->dv, S("value"), row);
}

/* runs one value through the same path a typed value takes */
void set_through_edit(t_jinspector *x, t_attreditor *row, long ac, t_atom *av) {
  jinspector_value_beginchange(x, S("value"), row);
  // Without atoms the edit still opens and closes but writes no value, as happens when the frozen
  // or named action finds none.
  if (ac > 0 && av) jinspector_value_setvalue(x, S("value"), row, ac, av);
  jinspector_value_endchange((t_object *)x);
  redraw_value(x, row);
}

void tool_rowcomponent(t_jinspector *, t_symbol *, t_attreditor *, long *kind, long *flags) {
  if (kind) *kind = 5;
  if (flags) *flags = 13;
}

// Instance attributes can be renamed, so their name cell gets kind 2, which the value column also
// uses for text. Other names get kind 0 and leave flags untouched.
void name_rowcomponent(t_jinspector *x, t_symbol *, t_attreditor *row, long *kind, long *flags) {
  bool inst = row && object_attr_instanceattr(first_inspectee(x), row->name);
  if (kind) *kind = inst ? 2 : 0;
  if (inst && flags) *flags = 1;
}

void value_setvalue_m(t_jinspector *x, t_symbol *col, t_attreditor *row, long argc, t_atom *argv) {
  jinspector_value_setvalue(x, col, row, argc, argv);
}
void value_beginchange_m(t_jinspector *x, t_symbol *col, t_attreditor *row) {
  jinspector_value_beginchange(x, col, row);
}
void value_endchange_m(t_jinspector *x, t_symbol *, t_attreditor *) { jinspector_value_endchange((t_object *)x); }
void value_rowcomponent_m(t_jinspector *x, t_symbol *col, t_attreditor *row, long *kind, long *flags) {
  jinspector_value_rowcomponent(x, col, row, kind, flags);
}
void tool_setvalue_m(t_jinspector *x, t_symbol *col, t_attreditor *row, long argc, t_atom *argv) {
  jinspector_tool_setvalue(x, col, row, argc, argv);
}

void name_setvalue(t_jinspector *x, t_symbol *, t_attreditor *row, long argc, t_atom *argv) {
  if (!row || argc < 1 || !argv) return;
  t_symbol *oldname = row->name, *newname = atom_getsym(argv);
  // An unchanged name must stop here, or the loop below would find the attribute itself and report
  // it as a duplicate.
  if (!newname || newname == S("") || newname == oldname) return;
  /* a name in use would stand twice and orphan the other row */
  for (long i = 0; i < objectlist_count(row->objects); i++)
    if (object_attr_get(row->objects->o_objects[i], newname)) {
      object_error((t_object *)x, "an attribute named %s exists already", newname->s_name);
      return;
    }
  t_atom names[2];
  atom_setsym(names, oldname);
  atom_setsym(names + 1, newname);
  // Sent while the old attribute still exists and the new one does not yet; the old name comes
  // first, the new one second.
  objectlist_notify(row->objects, S("attr_renamed"), names);
  long ac = 0;
  t_atom *av = nullptr;
  // Has to be read before the old attribute is deleted below. With several objects in the row, the
  // first one's value goes into the new attribute.
  object_attr_getvalueof(objectlist_getfirst(row->objects), oldname, &ac, &av);
  row->attr = jinspector_newattribute((t_object *)x, newname, S("atom"), 0, ac, av);
  if (av) sysmem_freeptr(av);
  objectlist_deleteattr(row->objects, oldname);
  row->name = newname;
  if (x->dv) jdataview_redrawrow(x->dv, row);
}

void tool_paint(t_jinspector *x, t_object *pv, t_symbol *, t_attreditor *row, double w, double, long) {
  t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
  if (!g || !row) return;
  t_jrgba c;
  t_objectlist *l = row->objects;
  // The first match wins: a parameter stays grey even when it is settable and at its default.
  // Olive means an unchanged default, blue is what remains.
  if (objectlist_attr_isparam(l, row->name)) c = {0.5, 0.5, 0.5, 1};
  else if (!objectlist_attr_usercanset(l, row->name)) c = {150 / 255.0, 150 / 255.0, 150 / 255.0, 1};
  else if (objectlist_attr_hasdefault(l, row->name) && !objectlist_attr_hasdefault_deviating(l, row->name))
    c = {147 / 255.0, 151 / 255.0, 64 / 255.0, 1};
  else c = {100 / 255.0, 150 / 255.0, 1, 1};
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_set_line_width(g, 3);
  // Both coordinates come from the column width, not the row height. With w = 20 the disc starts
  // at 4, 4 and ends at 17, 17.
  jgraphics_ellipse(g, w / 2 - 6, w / 2 - 6, 13, 13);
  jgraphics_fill(g);
  // Laid out on the first paint and kept on the inspector, so later cells need no new font or
  // layout.
  if (!x->toolglyph) {
    x->toolglyph = jtextlayout_create();
    t_jfont *f = jfont_create("Arial", 0, 0, 8.5);
    jtextlayout_set(x->toolglyph, "@", f, w / 2 - 5, w / 2 - 5, 20, 20, 9, 1);
    t_jrgba white = {1, 1, 1, 1};
    jtextlayout_settextcolor(x->toolglyph, &white);
    if (f) jfont_destroy(f);
  }
  jtextlayout_draw(x->toolglyph, g);
}

}  // namespace

// Callers must set flags to 0 first, because several branches leave it alone and the last step ORs
// into it. A null flags is allowed; a local then takes the writes.
void jinspector_value_rowcomponent(t_jinspector *, t_symbol *, t_attreditor *row, long *kind, long *flags) {
  if (!row || !kind) return;
  long dummy = 0;
  if (!flags) flags = &dummy;
  t_objectlist *l = row->objects;
  t_symbol *et = objectlist_attr_geteditortype(l, row->name);
  const char *t = et ? et->s_name : "";
  if (!objectlist_attr_usercanset(l, row->name)) {
    *kind = objectlist_attr_instanceattr(l, row->name) ? 2 : 0;
  } else if (!std::strcmp(t, "rgba")) {
    *kind = 4;
  } else if (!std::strcmp(t, "onoff")) {
    *kind = 1;
  } else if (!std::strcmp(t, "enum")) {
    *kind = 5;
  } else if (!std::strcmp(t, "enumindex")) {
    *kind = 5, *flags = 1;
  } else if (!std::strcmp(t, "font")) {
    *kind = 5, *flags = 2;
    // Both extras are asked of the first object alone. With both present, flags becomes 0x2 | 0x10
    // | 0x20 = 0x32.
    t_object *o = objectlist_getfirst(l);
    if (object_attr_attr_get(o, row->name, S("nofontpanel"))) *flags |= 0x10;
    if (object_attr_attr_get(o, row->name, S("clearitem"))) *flags |= 0x20;
  } else if (!std::strcmp(t, "fontsize")) {
    *kind = 2, *flags = 0x800;
  } else if (!std::strcmp(t, "text_onesymbol")) {
    *kind = 2, *flags = 1;
  } else if (std::strstr(t, "file") || std::strstr(t, "patcher")) {
    *kind = 2, *flags = 0x19;
    // This branch matches by substring, so several editor types end up here and the row keeps
    // which one it was. The type filtertext passes by, as it contains "filt" but not "file".
    row->editortype = et;
  } else if (!std::strcmp(t, "text_large")) {
    *kind = 2, *flags = 0x48;
  } else if (!std::strcmp(t, "time")) {
    *kind = 2, *flags = 0x80;
  } else if (!std::strcmp(t, "filtertext")) {
    *kind = 2, *flags = 0x2000;
  } else {
    *kind = 2;
    long numeric = objectlist_attr_numeric(l, row->name);
    if (numeric == 2) *flags = 0x100;
    else if (numeric == 1) *flags = 0x200;
  }
  // Added to the branch's own flags: a disabled text_onesymbol gives 0x1 | 0x1000 = 0x1001.
  if (objectlist_attr_disabled(l, row->name)) *flags |= 0x1000;
}

void jinspector_value_beginchange(t_jinspector *x, t_symbol *, t_attreditor *row) {
  if (!row) return;
  x->editing = 1;
  attreditor_takesaved(row);
  t_atom one;
  atom_setlong(&one, 1);
  // Stays null if no transaction is opened below, and endchange then ends none.
  x->editpc = nullptr;
  if (x->boxtarget) {
    // Set before the transaction opens and cleared after it ends, so the marker itself lies
    // outside the transaction.
    objectlist_attr_setvalueof(x->inspectees, S("editactive"), 1, &one);
    if (t_jpatchercontroller *pc = box_controller(x)) {
      jpatchercontroller_begintransaction_localized(pc, S("attrchange"));
      // Kept so that the end goes to the controller that got the begin, even if the first
      // inspectee has changed by then.
      x->editpc = (t_object *)pc;
    }
  } else if (is_patcher(first_inspectee(x))) {
    if (auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(first_inspectee(x))) {
      jpatchercontroller_begintransaction_localized(pc, S("patcherattrchange"));
      x->editpc = (t_object *)pc;
    }
  }
}

void jinspector_value_setvalue(t_jinspector *x, t_symbol *col, t_attreditor *row, long argc, t_atom *argv) {
  if (!row) return;
  // Set to 1 for the sets and back to 0 at the end; an early return added in between would leave
  // it on.
  jwind_setlockactivewindow(1);
  long kind = 0, flags = 0;
  jinspector_value_rowcomponent(x, col, row, &kind, &flags);
  if (x->boxtarget) {
    if (t_jpatchercontroller *pc = box_controller(x)) objectlist_setattr(row->objects, row->name, (t_object *)pc, argc, argv);
    else objectlist_attr_setvalueof(row->objects, row->name, argc, argv);
  } else {
    objectlist_attr_setvalueof(row->objects, row->name, argc, argv);
    // Sent after the set, so a listener that reads the attribute finds the new value.
    if (x->listener) object_notify(x->listener, S("inspectorchange"), row->name);
  }
  jwind_setlockactivewindow(0);
}

extern "C" void jinspector_value_endchange(t_object *box) {
  if (!box) return;
  t_jinspector *x = X(box);
  // A second end, or one without a begin, stops here, so a transaction is not ended twice.
  if (!x->editing) return;
  if (x->editpc) jpatchercontroller_endtransaction((t_jpatchercontroller *)x->editpc);
  x->editpc = nullptr;
  if (x->boxtarget) {
    t_atom zero;
    atom_setlong(&zero, 0);
    objectlist_attr_setvalueof(x->inspectees, S("editactive"), 1, &zero);
  }
  x->editing = 0;
}

// On entry argc holds the room in argv, on return the number of items written. If enabled is
// given, it receives a new block with one byte per item, which passes to the caller.
void jinspector_toolmenu(t_jinspector *x, t_attreditor *row, long *argc, t_atom *argv, char **enabled) {
  if (!argc) return;
  long room = *argc;
  *argc = 0;
  if (!row || !argv || objectlist_attr_isparam(row->objects, row->name)) return;
  t_objectlist *l = row->objects;
  bool canset = objectlist_attr_usercanset(l, row->name) != 0;
  // One flag per item, in the order of k_toolitems. The plain false is the separator, and freezing
  // also needs the inspector's objtype to be set.
  const bool on[TOOL_ITEMS] = {
      attreditor_changed(row) != 0,
      row->hasdefault != 0,
      objectlist_attr_anyfrozen_deviating(l, row->name) != 0,
      objectlist_attr_hasdefault_deviating(l, row->name) != 0,
      false,
      x->objtype && objectlist_attr_canfreeze(l, row->name),
      objectlist_attr_anyfrozen(l, row->name) != 0};
  // A short array gets the leading items: room for 4 gives the four value actions and no
  // separator.
  long n = room < (long)TOOL_ITEMS ? room : (long)TOOL_ITEMS;
  char *en = enabled && n > 0 ? (char *)sysmem_newptr(n) : nullptr;
  for (long i = 0; i < n; i++) {
    atom_setsym(argv + i, S(k_toolitems[i]));
    if (en) en[i] = (char)(canset && on[i]);
  }
  if (enabled) *enabled = en;
  *argc = n;
}

void jinspector_tool_setvalue(t_jinspector *x, t_symbol *col, t_attreditor *row, long argc, t_atom *argv) {
  if (!row || argc < 1 || !argv) return;
  t_object *b = (t_object *)x;
  switch (atom_getlong(argv)) {
    case 0: jinspector_tool_revert(b, col, (t_object *)row); break;
    case 1: jinspector_tool_default(b, col, (t_object *)row); break;
    case 2: jinspector_tool_settofrozenvalue(b, col, (t_object *)row); break;
    case 3: jinspector_tool_settonamedvalue(b, col, (t_object *)row); break;
    case 5: jinspector_tool_freeze(b, col, (t_object *)row, 1); break;
    case 6: jinspector_tool_freeze(b, col, (t_object *)row, 0); break;
    default: break;
  }
}

// These strings join a column (name, value or tool) and an event; renaming one here cuts that
// column off from its handler.
void jinspector_edit_addmethods(t_class *c) {
  auto untyped = [c](method m, const char *n) { class_addmethod(c, m, n, ATOM_UNTYPED, 0); };
  untyped(as_method(name_rowcomponent), "name_rowcomponent");
  untyped(as_method(name_setvalue), "name_setvalue");
  untyped(as_method(value_rowcomponent_m), "value_rowcomponent");
  untyped(as_method(value_setvalue_m), "value_setvalue");
  untyped(as_method(value_beginchange_m), "value_beginchange");
  untyped(as_method(value_endchange_m), "value_endchange");
  untyped(as_method(tool_paint), "tool_paint");
  untyped(as_method(tool_rowcomponent), "tool_rowcomponent");
  untyped(as_method(tool_setvalue_m), "tool_setvalue");
}

/* ---- published tool actions ---- */

extern "C" t_object *jinspector_newattribute(t_object *x, t_symbol *name, t_symbol *type, long flags, long argc,
                                             t_atom *argv) {
  return x ? objectlist_addattr(X(x)->inspectees, name, type, flags, argc, argv) : nullptr;
}

extern "C" void jinspector_tool_addinstance(t_object *x) {
  if (!x) return;
  char name[64];
  // The counter goes up on each call, so one inspector's default names differ: from 3 it makes
  // untitled_attr_3 and leaves 4.
  std::snprintf(name, sizeof name, "untitled_attr_%ld", X(x)->counter++);
  jinspector_newattribute(x, S(name), S("atom"), 0, 0, nullptr);
  jinspector_attr_added(x, S(name));
}

extern "C" void jinspector_tool_removeinstance(t_object *x, t_symbol *, t_object *r) {
  auto *row = (t_attreditor *)r;
  if (!x || !row || !object_attr_instanceattr(first_inspectee(X(x)), row->name)) return;
  objectlist_deleteattr(X(x)->inspectees, row->name);
  // The row goes last, since its name is needed for the delete above.
  jinspector_droprow(X(x), row);
}

extern "C" void jinspector_tool_revert(t_object *x, t_symbol *, t_object *r) {
  auto *row = (t_attreditor *)r;
  if (!x || !row || !row->savedcount) return;
  set_through_edit(X(x), row, row->savedcount, row->savedvalue);
}

extern "C" void jinspector_tool_default(t_object *x, t_symbol *, t_object *r) {
  auto *row = (t_attreditor *)r;
  if (!x || !row || !row->hasdefault) return;
  // The default comes from the class prototype of the first object and is set on the whole row.
  // Without a prototype, or without this attribute in it, no edit is opened.
  t_dictionary *proto = dictionary_prototypefromclass(object_class(objectlist_getfirst(row->objects)));
  long ac = 0;
  t_atom *av = nullptr;
  if (proto && dictionary_getatoms(proto, row->name, &ac, &av) == 0) set_through_edit(X(x), row, ac, av);
}

extern "C" void jinspector_tool_settofrozenvalue(t_object *x, t_symbol *, t_object *r) {
  auto *row = (t_attreditor *)r;
  if (!x || !row) return;
  long ac = 0;
  t_atom *av = nullptr;
  // The first frozen object decides for the whole row: if the second and third of three are
  // frozen, the second's value is used.
  for (long i = 0; i < objectlist_count(row->objects); i++) {
    t_object *o = row->objects->o_objects[i];
    if (object_attr_frozen(o, row->name)) {
      object_attr_getvalueof_frozen(o, row->name, 1, &ac, &av);
      break;
    }
  }
  set_through_edit(X(x), row, ac, av);
  if (av) sysmem_freeptr(av);
}

extern "C" void jinspector_tool_settonamedvalue(t_object *x, t_symbol *, t_object *r) {
  auto *row = (t_attreditor *)r;
  if (!x || !row) return;
  long ac = 0;
  t_atom *av = nullptr;
  char allocated = 0;
  for (long i = 0; i < objectlist_count(row->objects); i++) {
    ac = 0, av = nullptr, allocated = 0;
    // An empty result counts as a miss and the search goes on. On a hit the break skips the
    // release below, so av lasts through the edit and is freed after it.
    if (defaults_attr_getvalueof(row->objects->o_objects[i], row->name, &ac, &av, &allocated) == 0 && ac > 0) break;
    if (av && allocated) sysmem_freeptr(av);
    // If this was the last object, the code after the loop must find nothing to set and no block
    // to free again.
    ac = 0, av = nullptr, allocated = 0;
  }
  set_through_edit(X(x), row, ac, av);
  if (av && allocated) sysmem_freeptr(av);
}

extern "C" void jinspector_tool_freeze(t_object *x, t_symbol *, t_object *r, long on) {
  auto *row = (t_attreditor *)r;
  if (!x || !row) return;
  // Freezing goes around the begin and end steps, so it opens no transaction and takes no new
  // saved value.
  objectlist_freeze(row->objects, row->name, on);
  redraw_value(X(x), row);
}
