/* Single inspector windows: the attributes of one fixed object (a
   patcher, the preferences, the object defaults) in a window of its own,
   one window per object.  The inspectee tailors the window through small
   queries and hears "inspectorchange" after each edit.  Rectangles are
   remembered per object (by its serial, so a new object at a freed
   address starts afresh), tabs and column widths per class.  Main thread. */
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "kernel/objects/live_objects.h"
#include "kernel/objects/method_cast.h"
#include "toolwindows/attrpanel/attrpanel_private.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

// Keeps one window per inspected object and ties the lives of the two together. si_new returns the
// window an object already has, or has build make the patcher, the inspector and the tab bar in
// that order, with settings asked of the inspectee. From then on si_notify reacts to tab, size and
// font changes; when the window or the inspectee is freed, it saves the rectangle and frees the
// record. The maps for rectangles, tabs and column widths outlive the windows, so a reopened one
// gets them back.
extern char s_inspector_objcat;


namespace {

t_class *s_class;
// From inspectee to its open window. The key is a bare address, so singleinspector_find also
// compares serials before it returns an entry.
std::unordered_map<t_object *, t_singleinspector *> *s_clients;
std::unordered_map<uint64_t, t_rect> *s_rectsave;
std::unordered_map<t_symbol *, t_symbol *> *s_tabsave;
std::unordered_map<t_symbol *, t_dictionary *> *s_colwidthsave;

t_symbol *S(const char *s) { return gensym(s); }

// A lookup can yield the stubs method_false or nullfn; these count as having no method.
bool has_method(t_object *o, const char *name) {
  method m = o ? object_getmethod(o, S(name)) : nullptr;
  return m && m != (method)method_false && m != (method)nullfn;
}

// Callers go through the checked reference and must expect null once the object is gone. The raw
// inspectee field serves for comparing senders and as the map key.
t_object *inspectee(t_singleinspector *x) { return (t_object *)x->ref.get(); }

void saveclientrect(t_singleinspector *x) {
  if (!x->inspector_patcher || !x->serial) return;
  t_rect r = {0, 0, 0, 0};
  if (t_object *v = jpatcher_get_firstview(x->inspector_patcher)) patcherview_get_rect(v, &r);
  else jpatcher_get_rect(x->inspector_patcher, &r);
  if (!s_rectsave) s_rectsave = new std::unordered_map<uint64_t, t_rect>;
  (*s_rectsave)[x->serial] = r;
}

void tab_sym(t_object *tab, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  object_method_typed(tab, S("symbol"), 1, &a, nullptr);
}
void tab_int(t_object *tab, long v) {
  t_atom a;
  atom_setlong(&a, v);
  object_method_typed(tab, S("int"), 1, &a, nullptr);
}

/* returns 1 when the row of an undeclared font attribute should redraw */
long fontupdate(t_singleinspector *x, t_symbol *name) {
  t_object *o = inspectee(x);
  if (!o) return 0;
  t_symbol *fn = nullptr, *fs = nullptr, *ff = nullptr;
  object_method(o, S("inspector_fontattr"), &fn, &fs, &ff);
  bool generic = name == S("fontname") || name == S("fontsize") || name == S("fontface");
  bool declared = name && (name == fn || name == fs || name == ff);
  // A null name refreshes everything, as si_new asks for after build. If an inspectee declares
  // textfont as its font attribute, a change to textfont updates the font panel and returns 0,
  // while fontname updates it and returns 1. A name that is neither declared nor generic stops
  // here.
  if (name && !declared && !generic) return 0;
  if (fn && object_attr_get(o, fn)) x->fontname = object_attr_getsym(o, fn);
  if (fs && object_attr_get(o, fs)) x->fontsize = object_attr_getfloat(o, fs);
  if (ff && object_attr_get(o, ff)) x->fontface = object_attr_getlong(o, ff);
  fontpanel_clientwindow_setfontinfo((t_object *)x, x->fontname, x->fontsize, x->fontface);
  return generic && !declared ? 1 : 0;
}

// si_free runs this before it frees the patcher, so the parts' own free notices no longer reach
// si_notify.
void detach_all(t_singleinspector *x) {
  if (x->tabbar) object_detach_byptr(x, x->tabbar);
  if (x->inspector) object_detach_byptr(x, x->inspector);
  if (x->inspector_patcher) object_detach_byptr(x, x->inspector_patcher);
}

void si_free(t_singleinspector *x) {
  if (s_clients && x->inspectee) {
    auto it = s_clients->find(x->inspectee);
    // The entry is erased only if it is still this window's, because a newer window may stand
    // under the same address.
    if (it != s_clients->end() && it->second == x) s_clients->erase(it);
  }
  detach_all(x);
  if (t_object *o = inspectee(x)) {
    object_detach_byptr(x, o);
    object_detach_byptr(o, x);
  }
  x->tabbar = x->inspector = nullptr;
  if (t_object *p = x->inspector_patcher) {
    x->inspector_patcher = nullptr;
    object_free(p);
  }
}

t_zek_err si_notify(t_singleinspector *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == S("free")) {
    if (sender == x->inspector) {
      x->inspector = nullptr;
    } else if (sender == x->tabbar) {
      x->tabbar = nullptr;
    } else if (sender == x->inspector_patcher && (!data || data == sender)) {  // not a box of it
      detach_all(x);
      saveclientrect(x);
      // The rectangle had to be saved first, as it is read from the patcher. The pointers are
      // cleared because the patcher is already being freed, and si_free would otherwise free it a
      // second time.
      x->inspector_patcher = x->inspector = x->tabbar = nullptr;
      object_free(x);
    } else if (sender == x->inspectee && (!data || data == sender)) {
      object_detach_byptr(x, sender);
      object_detach_byptr(sender, x);
      saveclientrect(x);
      // The map entry and both references are dropped before the free, so si_free neither searches
      // the map nor detaches from the dying object, but still closes the window.
      if (s_clients) s_clients->erase((t_object *)sender);
      x->inspectee = nullptr;
      x->ref.set(nullptr);
      object_free(x);
    }
    return 0;
  }
  if (msg != S("attr_modified")) return 0;
  // data is asked for its name only if it is a live object. Otherwise n is null and none of the
  // branches below acts.
  t_symbol *n = data && zek::live(data) ? (t_symbol *)object_method((t_object *)data, S("getname")) : nullptr;
  if (sender == x->tabbar && n == S("activetab")) {
    t_symbol *name = object_attr_getsym(x->tabbar, S("activetabname"));
    if (name && name != S("")) {
      if (!s_tabsave) s_tabsave = new std::unordered_map<t_symbol *, t_symbol *>;
      // The tab is shown now and also stored by class, so the next window on an object of that
      // class opens on it.
      if (x->inspector) jinspector_selectcategory(x->inspector, name);
      (*s_tabsave)[x->classname] = name;
    }
  } else if (sender == x->inspector && n == S("patching_size")) {
    if (x->tabbar && x->inspector_patcher) {
      t_rect vr = {0, 0, 0, 0};
      if (t_object *v = jpatcher_get_firstview(x->inspector_patcher)) patcherview_get_rect(v, &vr);
      else jpatcher_get_rect(x->inspector_patcher, &vr);
      // Keeps the bar across the top: a view 500 wide with a tab height of 22 gives 0, 0, 500, 22.
      t_rect r = {0, 0, vr.width, x->tabheight};
      jbox_set_patching_rect(x->tabbar, &r);
    }
  } else if (sender == x->inspectee && n) {
    if (fontupdate(x, n) && x->inspector) jinspector_redrawattribute(x->inspector, n, 1);
  }
  return 0;
}

long si_updatecommand(t_singleinspector *x, t_symbol *cmd, long *handled) {
  // Set for commands this class does not know as well; the return value alone tells whether the
  // command is enabled.
  if (handled) *handled = 1;
  return object_commandenabled((t_object *)x, cmd);
}

void si_patcherview_invis(t_singleinspector *x) {
  if (!s_colwidthsave) s_colwidthsave = new std::unordered_map<t_symbol *, t_dictionary *>;
  if (!x->inspector) return;
  t_dictionary *d = nullptr;
  if (t_object *dv = jinspector_dataview(x->inspector)) jdataview_savecolumnwidths((t_jdataview *)dv, &d);
  if (!d) return;
  auto it = s_colwidthsave->find(x->classname);
  // The map owns the stored dictionary, so the old one is released before it is overwritten. When
  // no new widths were obtained, the return above leaves the old ones in place.
  if (it != s_colwidthsave->end() && it->second) object_free(it->second);
  (*s_colwidthsave)[x->classname] = d;
}

t_attreditor *selected_row(t_singleinspector *x) {
  t_object *row = nullptr;
  if (!x->inspector || jinspector_getselected(x->inspector, &row) != 0) return nullptr;
  return (t_attreditor *)row;
}

long c_addattr(t_singleinspector *x, t_symbol *, long ac, t_atom *av, t_atom *) {
  t_object *o = inspectee(x);
  if (!o) return 0;
  t_atom rv;
  // A symbol in the reply is the new attribute's name. With this preset, an inspectee that writes
  // no reply counts as having added nothing.
  atom_setlong(&rv, 0);
  object_method_typed(o, S("addattr"), ac, av, &rv);
  if (atom_gettype(&rv) == ATOM_SYMBOL && x->inspector) jinspector_attr_added(x->inspector, atom_getsym(&rv));
  return 0;
}
long e_addattr(t_singleinspector *x, t_symbol *) {
  t_object *o = inspectee(x);
  return o ? (long)(intptr_t)object_method(o, S("addattr_enable")) : 0;
}
long c_removeattr(t_singleinspector *x, t_symbol *, long, t_atom *, t_atom *) {
  t_attreditor *r = selected_row(x);
  t_object *o = inspectee(x);
  if (!r || !o) return 0;
  t_atom a, rv;
  atom_setsym(&a, r->name);
  atom_setlong(&rv, 0);
  // Copied out of the row before the call, so the steps after it do not depend on the row
  // surviving the removal.
  t_symbol *name = r->name;
  object_method_typed(o, S("removeattr"), 1, &a, &rv);
  if (atom_gettype(&rv) == ATOM_LONG && atom_getlong(&rv) && x->inspector) jinspector_attr_deleted(x->inspector, name);
  return 0;
}
long e_removeattr(t_singleinspector *x, t_symbol *) {
  t_attreditor *r = selected_row(x);
  t_object *o = inspectee(x);
  return r && o ? (long)(intptr_t)object_method(o, S("removeattr_enable"), r->name) : 0;
}
long c_forward(t_singleinspector *x, t_symbol *cmd, long ac, t_atom *av, t_atom *) {
  t_object *o = inspectee(x);
  if (!o) return 0;
  t_attreditor *r = selected_row(x);
  t_atom rv;
  // The reply atom goes in filled, so the inspectee can read the selected row's name from it. What
  // it writes back is not used.
  atom_setsym(&rv, r ? r->name : S(""));
  object_method_typed(o, cmd, ac, av, &rv);
  return 0;
}
long e_forward(t_singleinspector *x, t_symbol *cmd) {
  t_object *o = inspectee(x);
  t_attreditor *r = selected_row(x);
  return o ? (long)(intptr_t)object_method(o, S("command_enable"), cmd, r ? r->name : nullptr) : 0;
}
// Undo and redo are handed to the inspected patcher's first view. Any other inspectee gives null,
// which disables both commands.
t_object *undo_view(t_singleinspector *x) {
  t_object *o = inspectee(x);
  return o && object_classname(o) == S("jpatcher") ? jpatcher_get_firstview(o) : nullptr;
}
long c_undoredo(t_singleinspector *x, t_symbol *cmd, long ac, t_atom *av, t_atom *rv) {
  t_object *v = undo_view(x);
  return v ? object_handlecommand(v, cmd, ac, av, rv) : -1;
}
long e_undoredo(t_singleinspector *x, t_symbol *cmd) {
  t_object *v = undo_view(x);
  return v ? object_commandenabled(v, cmd) : 0;
}

void si_fontinfochanged(t_singleinspector *x) {
  t_object *o = inspectee(x);
  if (!o) return;
  t_symbol *fn = nullptr, *fs = nullptr, *ff = nullptr;
  object_method(o, S("inspector_fontattr"), &fn, &fs, &ff);
  if (!fn && !fs && !ff) return;
  t_symbol *name = nullptr;
  double size = 0;
  long face = 0;
  fontpanel_clientwindow_getfontinfo((t_object *)x, &name, &size, &face);
  // Writes back just the attributes the inspectee both declares and has. A null name or a size of
  // 0 is skipped, but a face of 0 is written, so a style can be switched off.
  if (fn && object_attr_get(o, fn) && name) object_attr_setsym(o, fn, name);
  if (fs && object_attr_get(o, fs) && size != 0) object_attr_setfloat(o, fs, (float)size);
  if (ff && object_attr_get(o, ff)) object_attr_setchar(o, ff, (char)face);
}

t_object *si_getfontview(t_singleinspector *x, long *count, t_atom **atoms) {
  if (count && *count > 0 && atoms && *atoms) atom_setobj(*atoms, x);
  return (t_object *)x;
}

void si_updatelookandfeel(t_singleinspector *x) {
  t_symbol *f = preferences_getsym("system_fontname");
  if (x->tabbar) object_attr_setsym(x->tabbar, S("fontname"), f && f != S("") ? f : S("Arial"));
}

// Settings are preset before they are asked for, so an inspectee that leaves one unanswered gets
// the default. If the patcher cannot be made, inspector and tabbar stay null and the steps that
// need them are skipped.
void build(t_singleinspector *x, t_object *o) {
  t_rect r = {0, 0, 0, 0};
  if (!singleinspector_getclientrect(o, &r)) {
    /* one block of four, so an inspectee that writes a whole rectangle
       through the first pointer stays inside it */
    double d[4] = {0, 0, 0, 0};
    object_method(o, S("inspector_rect"), &d[0], &d[1], &d[2], &d[3]);
    // Zeros are replaced one by one: 0, 50, 0, 500 becomes 100, 50, 300, 500. An inspectee
    // therefore cannot ask for a left or top of exactly 0.
    r = {d[0] ? d[0] : 100, d[1] ? d[1] : 100, d[2] ? d[2] : 300, d[3] ? d[3] : 400};
  }
  t_symbol *toolbarid = S("\"\"");
  object_method(o, S("inspector_toolbarid"), &toolbarid);
  x->inspector_patcher = inspector_makepatcher((t_object *)x, &r, toolbarid);
  double th = 22;
  object_method(o, S("inspector_tabheight"), &th);
  // Values above 0 and below 1000 are taken as they are; 0, -5 or 1000 give 22.
  x->tabheight = th > 0 && th < 1000 ? th : 22;
  char *extras = nullptr;
  object_method(o, S("inspector_tabextras"), &extras);
  double c[4] = {0.94, 0.94, 0.94, 1};
  object_method(o, S("inspector_color"), &c[0], &c[1], &c[2], &c[3]);
  t_jrgba stripe = {c[0], c[1], c[2], c[3]};
  t_atom a;
  atom_setobj(&a, o);
  x->inspector = x->inspector_patcher
                     ? inspector_makeinspector((t_object *)x, x->inspector_patcher, 1, &a, &stripe, x->tabheight, 0, 1)
                     : nullptr;
  if (!x->inspector_patcher) error("could not make inspector");
  if (x->inspector) {
    object_method(o, S("inspector_editor"), x->inspector);
    // Cleared here and read once the tab bar is made, where it picks tab 1 or 0 if the class has
    // no stored tab.
    s_inspector_objcat = 0;
    object_attr_setchar(x->inspector, S("objtype"), 0);
    ((t_jinspector *)x->inspector)->listener = (t_object *)x;
    if (has_method(o, "inspector_clueclass")) {
      t_symbol *clue = nullptr;
      object_method(o, S("inspector_clueclass"), &clue);
      if (clue) {
        object_attr_setsym(x->inspector, S("clueclass"), clue);
        object_attr_setchar(x->inspector, S("cluelookupattr"), 1);
      }
    }
    x->tabbar = inspector_maketab((t_object *)x, x->inspector_patcher, x->inspector, x->tabheight, extras);
    if (x->tabbar) {
      object_attach_byptr(x, x->tabbar);
      auto it = s_tabsave ? s_tabsave->find(x->classname) : decltype(s_tabsave->end()){};
      if (s_tabsave && it != s_tabsave->end()) tab_sym(x->tabbar, it->second);
      else tab_int(x->tabbar, s_inspector_objcat ? 1 : 0);
    }
  }
  t_symbol *title = nullptr;
  object_method(o, S("inspector_title"), &title);
  if (title && x->inspector_patcher) inspector_settitle(x->inspector_patcher, title->s_name);
  if (x->inspector_patcher) {
    object_method(x->inspector_patcher, S("vis"));
    if (t_object *v = jpatcher_get_firstview(x->inspector_patcher)) object_attr_setobj(v, S("owner"), (t_object *)x);
    inspector_toolwindow(x->inspector_patcher);
    if (s_colwidthsave && x->inspector) {
      auto it = s_colwidthsave->find(x->classname);
      if (it != s_colwidthsave->end() && it->second)
        if (t_object *dv = jinspector_dataview(x->inspector)) jdataview_restorecolumnwidths((t_jdataview *)dv, it->second);
    }
  }
}

void *si_new(t_object *o) {
  jinspector_initclass();
  if (!o || !zek::live(o)) return nullptr;
  // An object that already has a window gets that one shown again. Its owner is set anew, since
  // the patcher's first view may not be the one that was there before.
  if (t_object *found = singleinspector_find(o)) {
    auto *x = (t_singleinspector *)found;
    if (x->inspector_patcher) {
      object_method(x->inspector_patcher, S("vis"));
      if (t_object *v = jpatcher_get_firstview(x->inspector_patcher)) object_attr_setobj(v, S("owner"), found);
    }
    return found;
  }
  auto *x = (t_singleinspector *)object_alloc(s_class);
  if (!x) return nullptr;
  x->tabheight = 22;
  x->inspectee = o;
  x->ref.set(o);
  x->serial = zek::live_serial(o);
  // Must be set before build, which looks up the stored tab and column widths by it.
  x->classname = object_classname(o);
  x->fontname = S("Arial");
  x->fontsize = 12;
  object_attach_byptr(x, o);
  // A unique name lets several windows be registered at once, and the registration has to come
  // before the inspectee attaches on the next line.
  object_register(S("nobox"), symbol_unique(), x);
  // This link runs the other way from the first: the inspectee hears notices sent in the window's
  // name, such as inspectorchange after an edit.
  object_attach_byptr(o, x);
  build(x, o);
  fontupdate(x, nullptr);
  (*s_clients)[o] = x;
  return x;
}

}  // namespace

void singleinspector_initclass(void) {
  // Later calls do nothing. si_new depends on the s_clients and s_class set up here.
  if (s_class) return;
  s_clients = new std::unordered_map<t_object *, t_singleinspector *>;
  t_class *c = class_new("singleinspector", as_method(si_new), as_method(si_free), sizeof(t_singleinspector), nullptr,
                         ATOM_OBJECT, 0);
  class_addmethod(c, as_method(si_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(si_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(si_patcherview_invis), "patcherview_invis", 0);
  class_addcommand(c, as_method(c_addattr), as_method(e_addattr), nullptr, S("addattr_single"));
  class_addcommand(c, as_method(c_removeattr), as_method(e_removeattr), nullptr, S("removeattr_single"));
  // These commands share one handler pair. c_forward passes the command symbol on as the message,
  // so the inspectee answers under the same name.
  for (const char *n : {"loadskin", "saveskin", "listpaths", "defaultdefaults"})
    class_addcommand(c, as_method(c_forward), as_method(e_forward), nullptr, S(n));
  class_addcommand(c, as_method(c_undoredo), as_method(e_undoredo), nullptr, S("undo"));
  class_addcommand(c, as_method(c_undoredo), as_method(e_undoredo), nullptr, S("redo"));
  class_addattr(c, attr_offset_new("inspectee", S("object"), 0x200, nullptr, nullptr, offsetof(t_singleinspector, inspectee)));
  class_addattr(c, attr_offset_new("inspector_patcher", S("object"), 0x202, nullptr, nullptr,
                                   offsetof(t_singleinspector, inspector_patcher)));
  fontpanel_clientwindow_initclass(c);
  class_addmethod(c, as_method(si_fontinfochanged), "fontinfochanged", 0);
  class_addmethod(c, as_method(si_getfontview), "getfontview", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(si_updatelookandfeel), "updatelookandfeel", 0);
  class_register(S("nobox"), c);
  s_class = c;
}

extern "C" t_object *singleinspector_new(t_object *inspectee) { return (t_object *)si_new(inspectee); }

extern "C" t_object *singleinspector_find(t_object *inspectee) {
  if (!s_clients || !inspectee) return nullptr;
  auto it = s_clients->find(inspectee);
  if (it == s_clients->end()) return nullptr;
  /* an entry left by an object since freed does not belong to a new one */
  if (it->second->serial != zek::live_serial(inspectee)) return nullptr;
  return (t_object *)it->second;
}

extern "C" long singleinspector_getclientrect(t_object *inspectee, t_rect *r) {
  // saveclientrect stores nothing under serial 0, so it is refused here too. r may be null when
  // the caller just wants to know whether a rectangle is stored.
  uint64_t serial = zek::live_serial(inspectee);
  if (!s_rectsave || !serial) return 0;
  auto it = s_rectsave->find(serial);
  if (it == s_rectsave->end()) return 0;
  if (r) *r = it->second;
  return 1;
}

/* the Preferences window: a single inspector on the zek object */
extern "C" void preferences_openwindow(void) {
  // The object is found through the symbol it is bound to; if nothing live is bound there, no
  // window opens.
  t_object *z = (t_object *)gensym("zek")->s_thing;
  if (z && zek::live(z)) singleinspector_new(z);
}

namespace {

// Hands the view's selected boxes to the inspector controller. The atoms are freed after that
// call, because it reads them.
void view_inspect(t_object *view, long editname) {
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &av);
  inspectorcontroller_setup(view, ac, av, 1, editname);
  if (av) sysmem_freeptr(av);
}
void view_inspector(t_object *view) { view_inspect(view, 0); }
void view_nameinspector(t_object *view) { view_inspect(view, 1); }

}  // namespace

// Gives a view class two messages that differ in the editname flag: 0 for inspector, 1 for
// nameinspector.
extern "C" void jinspector_addviewmethods(t_class *c) {
  class_addmethod(c, as_method(view_inspector), "inspector", 0);
  class_addmethod(c, as_method(view_nameinspector), "nameinspector", 0);
}
