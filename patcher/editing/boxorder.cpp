/* Box ordering in the patcher's box list (back to front; background boxes
   held together at the head), the background flag that moves a box
   between the groups, drags over a box in a view, and the box's context
   menu in a locked view.  Every move tells the patcher "zorder" for the
   box.  Main thread. */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "patcher/patcher_upcalls.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_jboxorder.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jdrag.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_preferences.h"

extern "C" {
/* the drag machinery, the parameter system and prototypes: reached once
   their modules are built */
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

t_linklist *list_of(t_jbox *b) { return b && b->b_patcher ? b->b_patcher->boxes : nullptr; }

long bg_count(t_linklist *l) {
  long n = 0;
  for (t_llelem *e = l->head; e; e = e->next) n += ((t_jbox *)e->thing)->b_background != 0;
  return n;
}

void zorder(t_jbox *b) { jpatcher_boxnotify(b->b_patcher, b, S("zorder")); }

/* takes the box out and puts it back at index; the list keeps it alive */
void move_to(t_linklist *l, t_jbox *b, long index) {
  linklist_chuckobject(l, b);
  linklist_insertindex(l, b, index);
}

}  // namespace

extern "C" long jbox_sendtoback(t_jbox *b) {
  t_linklist *l = list_of(b);
  if (!l || linklist_objptr2index(l, b) < 0) return -1;
  linklist_chuckobject(l, b);
  linklist_insertindex(l, b, b->b_background ? 0 : bg_count(l));
  zorder(b);
  return 0;
}

extern "C" long jbox_bringtofront(t_jbox *b) {
  t_linklist *l = list_of(b);
  if (!l || linklist_objptr2index(l, b) < 0) return -1;
  linklist_chuckobject(l, b);
  if (b->b_background) linklist_insertindex(l, b, bg_count(l));
  else linklist_append(l, b);
  zorder(b);
  return 0;
}

extern "C" long jbox_orderafter(t_jbox *b, t_jbox *other) {
  if (!other) return jbox_sendtoback(b);
  t_linklist *l = list_of(b);
  if (!l || other == b || other->b_patcher != b->b_patcher || linklist_objptr2index(l, other) < 0) return -1;
  linklist_chuckobject(l, b);
  linklist_insertindex(l, b, linklist_objptr2index(l, other) + 1);
  zorder(b);
  return 0;
}

extern "C" long jbox_orderbefore(t_jbox *b, t_jbox *other) {
  if (!other) return jbox_bringtofront(b);
  t_linklist *l = list_of(b);
  if (!l || other == b || other->b_patcher != b->b_patcher || linklist_objptr2index(l, other) < 0) return -1;
  linklist_chuckobject(l, b);
  linklist_insertindex(l, b, linklist_objptr2index(l, other));
  zorder(b);
  return 0;
}

extern "C" long jbox_orderincrement(t_jbox *b) {
  void *next = nullptr;
  t_linklist *l = list_of(b);
  if (!l || linklist_next(l, b, &next) < 0 || !next) return -1;
  return jbox_orderafter(b, (t_jbox *)next);
}

extern "C" long jbox_orderdecrement(t_jbox *b) {
  void *prev = nullptr;
  t_linklist *l = list_of(b);
  if (!l || linklist_prev(l, b, &prev) < 0 || !prev) return -1;
  return jbox_orderbefore(b, (t_jbox *)prev);
}

extern "C" long jbox_canmoveforward(t_jbox *b) {
  t_linklist *l = list_of(b);
  long i = l ? linklist_objptr2index(l, b) : -1;
  if (i < 0) return 0;
  long last = b->b_background ? bg_count(l) - 1 : linklist_getsize(l) - 1;
  return i < last;
}

extern "C" long jbox_canmovebackward(t_jbox *b) {
  t_linklist *l = list_of(b);
  long i = l ? linklist_objptr2index(l, b) : -1;
  if (i <= 0) return 0;
  return b->b_background || i > bg_count(l);
}

extern "C" long jbox_bringforward(t_jbox *b) {
  t_linklist *l = list_of(b);
  long i = l ? linklist_objptr2index(l, b) : -1;
  if (i < 0) return -1;
  if (jbox_canmoveforward(b)) move_to(l, b, i + 1);
  zorder(b);
  return 0;
}

extern "C" long jbox_sendbackward(t_jbox *b) {
  t_linklist *l = list_of(b);
  long i = l ? linklist_objptr2index(l, b) : -1;
  if (i <= 0) return -1;
  if (jbox_canmovebackward(b)) move_to(l, b, i - 1);
  zorder(b);
  return 0;
}

extern "C" t_zek_err jbox_setbackground(t_jbox *b, long flag) {
  if (!b) return -1;
  char v = flag != 0;
  if (b->b_background == v) return 0;
  b->b_background = v;
  jbox_sendtoback(b);
  if (b->b_patcher) jpatcher_boxnotify(b->b_patcher, b, S("background"));
  jbox_redraw(b);
  return 0;
}

/* ---- drag and drop ---- */

namespace {

bool view_locked(t_object *view) { return view && object_attr_getlong(view, S("locked")); }

t_object *drag_target(t_jbox *b, bool locked) {
  if (zgetfn((t_object *)b, S("dragtarget")))
    return (t_object *)object_method(b, S("dragtarget"), (void *)(t_ptr_int)locked);
  t_object *o = jbox_getobject(b);
  return o ? o : (t_object *)b;
}

bool has_attr(t_object *o, t_symbol *name) { return o && object_attr_get(o, name); }

t_object *controller_of(t_jbox *b) { return b->b_patcher ? b->b_patcher->controller : nullptr; }

}  // namespace

extern "C" long jbox_acceptsdrag(t_jbox *b, t_object *drag, t_object *view) {
  if (!b || !drag) return 0;
  bool locked = view_locked(view);
  t_object *target = drag_target(b, locked);
  if (locked) {
    if (!target || !zgetfn(target, S("acceptsdrag_locked"))) return 0;
    return (long)(t_ptr_int)object_method(target, S("acceptsdrag_locked"), drag, view);
  }
  if (jdrag_matchdragrole(drag, S("attribute"), 0)) {
    long n = 0;
    t_atom *names = nullptr;
    if (jdrag_attribute_getnames(drag, &n, &names) || n <= 0) return 0;
    bool target_has = true, box_has = true;
    for (long i = 0; i < n; i++) {
      t_symbol *name = atom_getsym(names + i);
      target_has = target_has && has_attr(target, name);
      box_has = box_has && has_attr((t_object *)b, name);
    }
    sysmem_freeptr(names);
    if (!target_has) {
      if (target == (t_object *)b || !box_has) return 0;
      target = (t_object *)b;
    }
    jdrag_add(drag, (t_object *)b, S("drag_attr_connectmessage"), "Connect a message box to this object",
                             nullptr);
    return 1;
  }
  if (jdrag_matchdragrole(drag, S("prototype"), 0)) {
    const char *item = jdrag_getitemstring(drag, 0, 0, 0);
    t_symbol *cls = object_classname(target);
    long has = prototype_contains(cls, gensym(item ? item : ""));
    if (has) {
      char text[512];
      snprintf(text, sizeof text, "Apply the %s prototype to this object", item ? item : "");
      jdrag_add(drag, (t_object *)b, S("drag_applyprototype"), text, nullptr);
    }
    return has;
  }
  if (target && zgetfn(target, S("acceptsdrag_unlocked")))
    return (long)(t_ptr_int)object_method(target, S("acceptsdrag_unlocked"), drag, view);
  return 0;
}

extern "C" void jbox_dragenter(t_jbox *b) {
  b->b_draghover = 1;
  jbox_redraw(b);
}
extern "C" void jbox_dragmove(t_jbox *) {}
extern "C" void jbox_dragexit(t_jbox *b) {
  b->b_draghover = 0;
  jbox_redraw(b);
}

extern "C" void jbox_dragdrop(t_jbox *b, t_object *drag, t_object *view, void *, double x, double y) {
  b->b_dropview = view;
  jdrag_process_drop(drag, (t_object *)b, view, S("dropaction"), x, y);
  jbox_dragexit(b);
  b->b_dropview = nullptr;
}

extern "C" void jbox_drag_generic_connectmessage(t_jbox *b, t_object *drag, long, t_object *view, t_symbol *sel,
                                                 long ac, t_atom *av) {
  jdrag_setboxlocation(drag, (t_object *)b);
  t_object *msg = jdrag_createmessage(drag, view, sel, ac, av);
  t_object *c = controller_of(b);
  if (msg && c) jpatchercontroller_connectobjects((t_jpatchercontroller *)c, msg, 0, (t_object *)b, 0);
}

extern "C" void jbox_drag_attr_connectmessage(t_jbox *b, t_object *drag, long item, t_object *view) {
  jdrag_setboxlocation(drag, (t_object *)b);
  t_object *p = (t_object *)b->b_patcher;
  t_object *c = controller_of(b);
  if (!p || !c || !zgetfn(p, S("drag_attr_dollarargs"))) return;
  jpatchercontroller_setpatcherview((t_jpatchercontroller *)c, view);
  t_object *msg = (t_object *)object_method(p, S("drag_attr_dollarargs"), drag, (void *)(t_ptr_int)item, view);
  if (msg) jpatchercontroller_connectobjects((t_jpatchercontroller *)c, msg, 0, (t_object *)b, 0);
  jpatchercontroller_setpatcherview((t_jpatchercontroller *)c, nullptr);
}

extern "C" void jbox_drag_applyprototype(t_jbox *b, t_object *drag, long item) {
  const char *text = jdrag_getitemstring(drag, item, 0, 0);
  if (!text) return;
  char name[2048];
  snprintf(name, sizeof name, "%s", text);
  const char *slash = strrchr(name, '/');
  std::string base = slash ? slash + 1 : name;
  char stripped[2048];
  snprintf(stripped, sizeof stripped, "%s", base.c_str());
  t_fourcc types[16];
  short n = 0;
  typelist_make(types, 1, &n);
  fileformat_stripsuffix(stripped, types, n);
  t_object *c = controller_of(b);
  if (c) jpatchercontroller_applyboxprototype((t_jpatchercontroller *)c, (t_object *)b, gensym(stripped), 0);
}

extern "C" void jbox_drag_jbox_message(t_jbox *b, t_object *drag, long item, t_object *, t_symbol *sel) {
  const char *text = jdrag_getitemstring(drag, item, 0, 0);
  t_atom a;
  atom_setsym(&a, gensym(text ? text : ""));
  object_method_typed(b, sel, 1, &a, nullptr);
}

extern "C" void jbox_drag_jbox_connect(t_jbox *b, t_object *drag, long item, t_object *view, t_symbol *sel) {
  const char *text = jdrag_getitemstring(drag, item, 0, 0);
  t_atom a;
  atom_setsym(&a, gensym(text ? text : ""));
  jbox_drag_generic_connectmessage(b, drag, item, view, sel, 1, &a);
}

extern "C" t_zek_err jbox_attrgetdroprole(t_jbox *b, void *, long *ac, t_atom **av) {
  t_object *o = jbox_getobject(b);
  bool locked = b->b_dropview ? view_locked(b->b_dropview) : (b->b_patcher && b->b_patcher->locked);
  std::vector<t_atom> roles;
  if (!locked) {
    t_atom a;
    atom_setsym(&a, S("box"));
    roles.push_back(a);
  }
  long n = 0;
  t_atom *v = nullptr;
  if (o && o != (t_object *)b && object_attr_get(o, S(locked ? "droprole_locked" : "droprole_unlocked")) &&
      object_attr_getvalueof(o, S(locked ? "droprole_locked" : "droprole_unlocked"), &n, &v) == 0) {
    for (long i = 0; i < n; i++) roles.push_back(v[i]);
    sysmem_freeptr(v);
  }
  char alloc;
  if (atom_alloc_array((long)roles.size(), ac, av, &alloc)) return -1;
  for (size_t i = 0; i < roles.size(); i++) (*av)[i] = roles[i];
  *ac = (long)roles.size();
  return 0;
}

/* ---- context menu ---- */

extern "C" long jbox_boxcontextmenu(t_jbox *b, t_object *view, t_pt *, long) {
  enum { MAX_ITEMS = 256 };
  std::vector<std::string> names;
  std::vector<long> checks;
  long nparams = 0;
  if (object_attr_getlong(b, S("parameter_enable"))) {
    t_symbol *pn[MAX_ITEMS] = {};
    long values[MAX_ITEMS] = {};
    char pc[MAX_ITEMS] = {};
    long count = 0;
    if (zek::patcher_up::object_parameter_getcontextmenuitems((t_object *)b, &count, pn, values, pc) == 0)
      for (long i = 0; i < count && i < MAX_ITEMS; i++) {
        names.push_back(pn[i] ? pn[i]->s_name : "");
        checks.push_back(pc[i]);
      }
    nparams = (long)names.size();
  }
  /* the box's own items: asked with count 0, told a choice by its number */
  bool own = zgetfn((t_object *)b, S("locked_contextmenu")) != nullptr;
  if (own) {
    long count = 0;
    t_symbol *on[MAX_ITEMS] = {};
    object_method(b, S("locked_contextmenu"), &count, on);
    for (long i = 0; i < count && i < MAX_ITEMS && (long)names.size() < MAX_ITEMS; i++) {
      names.push_back(on[i] ? on[i]->s_name : "");
      checks.push_back(0);
    }
  }
  if (names.empty()) return 0;
  t_jpopupmenu *menu = jpopupmenu_create();
  t_symbol *font = zek::patcher_up::preferences_getsym("system_fontname");
  t_jfont *f = jfont_create(font ? font->s_name : "Arial", 0, 0, 10.5);
  if (f) {
    jpopupmenu_setfont(menu, f);
    jfont_destroy(f);
  }
  t_jrgba fg = {0, 0.019608, 0.078431, 1}, bg = {0.909804, 0.909804, 0.909804, 1}, sel = {0.976471, 0.823529, 0.054902, 1};
  {
    t_jrgba c;
    if (!zek::patcher_up::object_parameter_color_get((t_object *)b, S("control_fg"), &c)) fg = c;
    if (!zek::patcher_up::object_parameter_color_get((t_object *)b, S("control_text_bg"), &c)) bg = c;
    if (!zek::patcher_up::object_parameter_color_get((t_object *)b, S("selection"), &c)) sel = c;
  }
  jpopupmenu_setcolors(menu, fg, bg, fg, sel);
  for (size_t i = 0; i < names.size(); i++) {
    if (names[i] == "---") jpopupmenu_addseperator(menu);
    else jpopupmenu_additem(menu, (long)i + 1, names[i].c_str(), nullptr, checks[i], 0, nullptr);
  }
  long choice = jpopupmenu_popup_nearbox(menu, (t_object *)b, view, 0);
  jpopupmenu_destroy(menu);
  if (choice > nparams && own) {
    long item = choice - nparams;
    t_symbol *unused[MAX_ITEMS] = {};
    object_method(b, S("locked_contextmenu"), &item, unused);
  }
  else if (choice > 0 && choice <= nparams)
    zek::patcher_up::object_parameter_contextaction((t_object *)b, choice - 1);
  return (long)names.size();
}
