/* picklist's item model: the ubuitem records, their texts, the messages
   that add, insert, replace, delete, check, enable and select items, the
   output of the current item, the value and preset protocols, and the
   class set-up with the bundle's entry point.  Invariants: count equals
   the list's length; every item's text is non-null UTF-8 of at most 255
   bytes, cut only at character boundaries. */
#include "kernel/objects/method_table.h"
#include "plugins/picklist/jpicklist.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/text/utf8_cut.h"
#include "plugins/common/ext_common.h"
#include "plugins/common/jpatcher_syms.h"
#include "plugins/common/uibox.h"
#include "zek/zek_preset.h"

using namespace ext;

namespace picklist {

t_symbol *ps_empty, *ps_none, *ps_toggle, *ps_backdash, *ps_dash, *ps_separator, *ps_comma, *ps_items,
    *ps_emptyitems, *ps_folder, *ps_modified, *ps_poundX, *ps_populate;

namespace {

enum {
  PICKLIST_BOXCLASSFLAGS = JBOX_COLOR | JBOX_FONTATTR | JBOX_FLAG20,
  PICKLIST_BOXFLAGS = JBOX_DRAWFIRSTIN | JBOX_DRAWINLAST | JBOX_FLAG3 | JBOX_HILITE | JBOX_DRAWBACKGROUND
};

t_class *s_picklist_class;
t_class *s_item_class;

void item_free(t_ubuitem *it) {
  if (it->count && it->atoms) sysmem_freeptr(it->atoms);
  if (it->text) sysmem_freeptr(it->text);
  it->atoms = nullptr;
  it->text = nullptr;
}

void set_text(t_ubuitem *it, const std::string &text, bool disabled) {
  if (it->text) sysmem_freeptr(it->text);
  it->text = (char *)sysmem_newptr((long)text.size() + 1);
  if (it->text) memcpy(it->text, text.c_str(), text.size() + 1);
  it->disabled = disabled ? 1 : 0;
}

void set_atoms(t_ubuitem *it, long ac, const t_atom *av) {
  if (it->count && it->atoms) sysmem_freeptr(it->atoms);
  it->atoms = nullptr;
  it->count = 0;
  if (ac <= 0 || !av) return;
  it->atoms = (t_atom *)sysmem_newptr(ac * (long)sizeof(t_atom));
  if (!it->atoms) return;
  memcpy(it->atoms, av, (size_t)ac * sizeof(t_atom));
  it->count = (int32_t)ac;
}

/* the item's text and atoms, as every maker but "add" builds them */
t_ubuitem *item_new(long ac, const t_atom *av) {
  auto *it = (t_ubuitem *)object_alloc(s_item_class);
  if (!it) return nullptr;
  bool disabled = false;
  std::string text = ac > 0 && av ? atoms_to_text(ac, av, &disabled) : std::string();
  set_text(it, text, disabled);
  set_atoms(it, ac, av);
  if (!it->text) {
    object_free(it);
    return nullptr;
  }
  return it;
}

std::string float_text(double f) {
  char buf[512];
  snprintf(buf, sizeof buf, "%lf", f);
  std::string t = buf;
  if (t.find('.') != std::string::npos)
    while (!t.empty() && t.back() == '0') t.pop_back();
  return t;
}

std::string atom_piece(const t_atom &a) {
  char buf[64];
  switch (atom_gettype(&a)) {
    case ATOM_LONG:
      snprintf(buf, sizeof buf, "%ld ", (long)atom_getlong(&a));
      return buf;
    case ATOM_FLOAT:
      return float_text(atom_getfloat(&a)) + " ";
    case ATOM_SYMBOL: {
      t_symbol *s = atom_getsym(&a);
      return std::string(s && s->s_name ? s->s_name : "") + " ";
    }
    case ATOM_OBJECT: {
      t_object *o = (t_object *)atom_getobj(&a);
      t_symbol *s = o ? object_classname(o) : nullptr;
      return std::string(s ? s->s_name : "") + " ";
    }
    case ATOM_DOLLAR:
      snprintf(buf, sizeof buf, "$%ld ", (long)a.a_w.w_long);
      return buf;
    default:
      return std::string();
  }
}

bool in_parentheses(const std::string &t) { return t.size() >= 2 && t.front() == '(' && t.back() == ')'; }

void notify_items_changed(t_picklist *x) { report_items(x); }

/* ---- messages ---- */

void picklist_bang(t_picklist *x) { bang(x); }
void picklist_int(t_picklist *x, t_atom_long n) { doint(x, (long)n, true); }
void picklist_float(t_picklist *x, double f) { doint(x, (long)sat_int32(f), true); }

/* the first item whose text is the atoms' text; -1 when none */
long find_text(t_picklist *x, long ac, t_atom *av) {
  bool dis = false;
  std::string text = atoms_to_text(ac, av, &dis);
  std::vector<t_ubuitem *> all = all_items(x);
  for (size_t i = 0; i < all.size(); i++)
    if (all[i]->text && text == all[i]->text) return (long)i;
  return -1;
}

void picklist_set(t_picklist *x, t_symbol *, long ac, t_atom *av) { set(x, ac, av); }

void picklist_symbol(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  long i = find_text(x, ac, av);
  if (i < 0) return;
  x->current = (int32_t)i;
  report_modified(x);
  bang(x);
  jbox_redraw(&x->box);
}

void picklist_setsymbol(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  long i = find_text(x, ac, av);
  if (i < 0) return;
  x->current = (int32_t)i;
  report_modified(x);
  jbox_redraw(&x->box);
}

void step(t_picklist *x, int dir) {
  std::vector<t_ubuitem *> all = all_items(x);
  long n = (long)all.size();
  for (long k = 1; k <= n; k++) {
    long i = ((x->current + dir * k) % n + n) % n;
    t_ubuitem *it = all[(size_t)i];
    if (!it->disabled) {
      x->current = (int32_t)i;
      report_modified(x);
      bang(x);
      jbox_redraw(&x->box);
      return;
    }
  }
}

void picklist_next(t_picklist *x) { step(x, 1); }
void picklist_prev(t_picklist *x) { step(x, -1); }

void picklist_append(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  add_item(x, ac, av);
  notify_items_changed(x);
  jbox_redraw(&x->box);
}

void picklist_add(t_picklist *x, t_symbol *, long ac, t_atom *av) { add_item(x, ac, av); }

void picklist_insert(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av) {
    object_error((t_object *)x, "missing argument for message insert");
    return;
  }
  long index = (long)atom_getlong(av);
  t_ubuitem *it = item_new(ac - 1, av + 1);
  if (!it) return;
  if (index <= 0) linklist_insertindex(x->items, it, 0);
  else if (index >= x->count) linklist_append(x->items, it);
  else linklist_insertindex(x->items, it, index);
  x->count++;
  notify_items_changed(x);
  jbox_redraw(&x->box);
}

void picklist_setitem(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2 || !av) return;
  t_ubuitem *it = item_at(x, (long)atom_getlong(av));
  if (!it) return;
  bool disabled = false;
  std::string text = atoms_to_text(ac - 1, av + 1, &disabled);
  set_text(it, text, disabled);
  set_atoms(it, ac - 1, av + 1);
  jbox_redraw(&x->box);
}

void picklist_delete(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  std::vector<long> idx;
  for (long i = 0; i < ac; i++) idx.push_back((long)atom_getlong(av + i));
  std::sort(idx.begin(), idx.end());
  idx.erase(std::unique(idx.begin(), idx.end()), idx.end());
  for (auto i = idx.rbegin(); i != idx.rend(); ++i) {
    if (*i < 0 || *i >= x->count) continue;
    linklist_deleteindex(x->items, *i);
    x->count--;
    if (x->current != 0 && *i <= x->current) x->current--;
  }
  report_modified(x);
  notify_items_changed(x);
  jbox_redraw(&x->box);
}

void picklist_clear(t_picklist *x) {
  clear_items(x);
  notify_items_changed(x);
  jbox_redraw(&x->box);
}

void picklist_count(t_picklist *x) {
  t_atom a;
  atom_setlong(&a, x->count);
  outlet_anything(x->dumpout, gensym("count"), 1, &a);
}

/* a state of -1 or none flips */
void flip_or_set(char *flag, long ac, t_atom *av, bool enable) {
  if (ac < 2 || atom_getlong(av + 1) == -1) *flag = *flag ? 0 : 1;
  else if (enable) *flag = atom_getlong(av + 1) == 0 ? 1 : 0;
  else *flag = atom_getlong(av + 1) != 0 ? 1 : 0;
}

void picklist_checkitem(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  if (t_ubuitem *it = item_at(x, (long)atom_getlong(av))) flip_or_set(&it->checked, ac, av, false);
}

void picklist_enableitem(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  if (t_ubuitem *it = item_at(x, (long)atom_getlong(av))) flip_or_set(&it->disabled, ac, av, true);
}

void picklist_clearchecks(t_picklist *x) {
  for (t_ubuitem *it : all_items(x)) it->checked = 0;
}

void picklist_showchecked(t_picklist *x) {
  std::vector<t_ubuitem *> all = all_items(x);
  for (long i = 0; i < (long)all.size(); i++) {
    t_ubuitem *it = all[(size_t)i];
    if (it->checked) {
      x->current = (int32_t)i;
      report_modified(x);
      jbox_redraw(&x->box);
      return;
    }
  }
}

void picklist_setcheck(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (ac > 0 && av) {
    setcheck_update(x, (long)atom_getlong(av));
    return;
  }
  if (x->checkimage) jgraphics_surface_destroy(x->checkimage);
  x->checkimage = nullptr;
  x->checkchar = 0;
}

void picklist_mode(t_picklist *x, t_atom_long m) {
  if (m < 1 || m > 4) return;
  x->mode = (char)m;
  x->menumode = (char)(m - 1);
  update_arrow_attrs(x);
  jbox_redraw(&x->box);
}

void picklist_toggle(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (x->mode != PICKLIST_TOGGLE) return;
  toggle_to(x, ac > 0 && av ? (atom_getlong(av) != 0) : !x->togglestate, true, true);
}

void picklist_settoggle(t_picklist *x, t_symbol *, long ac, t_atom *av) {
  if (x->mode != PICKLIST_TOGGLE) return;
  toggle_to(x, ac > 0 && av ? (atom_getlong(av) != 0) : !x->togglestate, true, false);
}

void picklist_gettoggle(t_picklist *x) {
  if (x->mode != PICKLIST_TOGGLE) return;
  t_atom a;
  atom_setlong(&a, x->togglestate ? 1 : 0);
  outlet_anything(x->dumpout, ps_toggle, 1, &a);
}

t_zek_err picklist_getvalueof(t_picklist *x, long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  if (*ac == 0 || !*av) {
    long n = x->mode == PICKLIST_TOGGLE ? 2 : 1;
    *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
    if (!*av) return -4;
    *ac = n;
  }
  if (x->pattrmode) {
    t_ubuitem *it = item_at(x, x->current);
    atom_setsym(*av, it ? gensym(it->text) : ps_empty);
  } else {
    atom_setlong(*av, x->current);
  }
  if (x->mode == PICKLIST_TOGGLE && *ac > 1) atom_setlong(*av + 1, x->togglestate ? 1 : 0);
  return 0;
}

t_zek_err picklist_setvalueof(t_picklist *x, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  long toggle = -1;
  if (x->mode == PICKLIST_TOGGLE && ac > 1 && atom_gettype(av + ac - 1) == ATOM_LONG) {
    toggle = atom_getlong(av + ac - 1) != 0;
    ac--;
  }
  if (x->pattrmode) {
    long i = find_text(x, ac, av);
    if (i >= 0) {
      x->current = (int32_t)i;
      bang(x);
      jbox_redraw(&x->box);
    }
  } else {
    doint(x, (long)atom_getlong(av), false);
  }
  if (toggle >= 0) toggle_to(x, toggle, false, true);
  return 0;
}

void picklist_preset(t_picklist *x) { preset_int((t_object *)x, x->current); }

void picklist_assist(t_picklist *, void *, long kind, long index, char *text) {
  if (!text) return;
  if (kind == 1) strncpy_zero(text, "Messages in", 512);
  else if (kind == 2 && index == 0) strncpy_zero(text, "Item Number Chosen", 512);
  else if (kind == 2 && index == 1) strncpy_zero(text, "Menu Item Text Evaluated as a Message", 512);
  else if (kind == 2 && index == 2) strncpy_zero(text, "Dumpout", 512);
}

/* ---- attributes ---- */

t_zek_err items_get(t_picklist *x, void *, long *ac, t_atom **av) {
  std::vector<t_atom> out;
  bool any = false;
  std::vector<t_ubuitem *> all = all_items(x);
  for (long i = 0; i < (long)all.size(); i++) {
    t_ubuitem *it = all[(size_t)i];
    if (i > 0) {
      t_atom c;
      c.a_type = ATOM_COMMA;
      c.a_w.w_long = 0;
      out.push_back(c);
    }
    if (it && it->count) {
      any = true;
      out.insert(out.end(), it->atoms, it->atoms + it->count);
    }
  }
  if (!any) {
    out.clear();
    t_atom e;
    atom_setsym(&e, ps_emptyitems);
    out.push_back(e);
  }
  char alloc = 0;
  if (!ac || !av || atom_alloc_array((long)out.size(), ac, av, &alloc)) return -1;
  memcpy(*av, out.data(), out.size() * sizeof(t_atom));
  *ac = (long)out.size();
  return 0;
}

t_zek_err items_set(t_picklist *x, void *, long ac, t_atom *av) {
  picklist_clear(x);
  if (ac < 1 || !av) return 0;
  if (ac == 1 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == ps_emptyitems) return 0;
  long start = 0;
  for (long i = 0; i < ac; i++) {
    if (av[i].a_type != ATOM_COMMA) continue;
    add_item(x, i - start, av + start);
    start = i + 1;
  }
  if (start < ac) add_item(x, ac - start, av + start);
  return 0;
}

t_zek_err rgb_full_alpha_set(t_jrgba *c, long ac, t_atom *av) {
  if (ac < 3 || !av) return 0;
  c->red = (float)atom_getfloat(av);
  c->green = (float)atom_getfloat(av + 1);
  c->blue = (float)atom_getfloat(av + 2);
  c->alpha = 1;
  return 0;
}
t_zek_err bgcolor2_set(t_picklist *x, void *, long ac, t_atom *av) { return rgb_full_alpha_set(&x->bgcolor2, ac, av); }
t_zek_err hltcolor_set(t_picklist *x, void *, long ac, t_atom *av) { return rgb_full_alpha_set(&x->hltcolor, ac, av); }

t_zek_err flag_set(t_picklist *x, char *flag, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  *flag = atom_getlong(av) ? 1 : 0;
  update_arrow_attrs(x);
  jbox_redraw(&x->box);
  return 0;
}
t_zek_err arrow_set(t_picklist *x, void *, long ac, t_atom *av) { return flag_set(x, &x->arrow, ac, av); }
t_zek_err arrowframe_set(t_picklist *x, void *, long ac, t_atom *av) { return flag_set(x, &x->arrowframe, ac, av); }
t_zek_err arrowlink_set(t_picklist *x, void *, long ac, t_atom *av) { return flag_set(x, &x->arrowlink, ac, av); }

t_zek_err menumode_set(t_picklist *x, void *, long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  long v = (long)atom_getlong(av);
  if (v >= 0 && v <= 3) {
    x->mode = (char)(v + 1);
    x->menumode = (char)v;
    jbox_redraw(&x->box);
  }
  object_attr_setdisabled(x, gensym("labelclick"), x->mode == PICKLIST_LABEL ? 0 : 1);
  update_arrow_attrs(x);
  return 0;
}

t_zek_err menumode_get(t_picklist *x, void *, long *ac, t_atom **av) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc)) return -1;
  atom_setlong(*av, x->menumode);
  return 0;
}

t_zek_err pattrmode_set(t_picklist *x, void *, long ac, t_atom *av) {
  x->pattrmode = ac > 0 && av && atom_getlong(av) ? 1 : 0;
  report_modified(x);
  return 0;
}

t_zek_err activename_get(t_picklist *x, void *, long *ac, t_atom **av) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc)) return -1;
  t_ubuitem *it = item_at(x, x->current);
  atom_setsym(*av, it ? gensym(it->text) : ps_empty);
  return 0;
}

t_zek_err activeindex_get(t_picklist *x, void *, long *ac, t_atom **av) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc)) return -1;
  atom_setlong(*av, item_at(x, x->current) ? x->current : -1);
  return 0;
}

void addattr(t_class *c, const char *name, const char *type, long offset, method setter = nullptr,
             method getter = nullptr) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, getter, setter, offset));
}

void onoff(t_class *c, const char *name, const char *label, const char *category) {
  uibox_symmeta(c, name, "style", "onoff");
  uibox_label(c, name, label);
  uibox_symmeta(c, name, "category", category);
  uibox_meta(c, name, "save", "long", "1");
}

void color(t_class *c, const char *name, long offset, const char *label, const char *def, const char *role,
           method setter = nullptr) {
  uibox_color(c, name, offset, label, def);
  if (setter) object_method(class_attr_get(c, gensym(name)), gensym("setmethod"), gensym("set"), setter);
  if (role) uibox_role(c, name, role);
}

}  // namespace

/* ---- the model ---- */

std::vector<t_ubuitem *> all_items(t_picklist *x) {
  std::vector<t_ubuitem *> out((size_t)std::max<int32_t>(x->count, 0));
  long n = out.empty() ? 0 : linklist_makearray(x->items, (void **)out.data(), (long)out.size());
  out.resize((size_t)std::max(n, 0L));
  return out;
}

t_ubuitem *item_at(t_picklist *x, long index) {
  if (index < 0 || index >= x->count) return nullptr;
  return (t_ubuitem *)linklist_getindex(x->items, index);
}

std::string atoms_to_text(long ac, const t_atom *av, bool *disabled) {
  *disabled = false;
  if (ac == 1 && atom_gettype(av) == ATOM_SYMBOL) {
    t_symbol *s = atom_getsym(av);
    if (s == ps_separator || s == ps_dash) {
      *disabled = true;
      return std::string();
    }
    if (s == ps_backdash) return "-";
  }
  std::string text;
  bool lastadded = false;
  for (long i = 0; i < ac; i++) {
    std::string piece = atom_piece(av[i]);
    if (piece.empty()) {
      lastadded = false;
      continue;
    }
    if (text.size() + piece.size() > PICKLIST_TEXTMAX) {
      /* one piece too long for any item keeps its head: an empty item
         would lose the only name it has */
      if (i == 0) text = piece.substr(0, zek::utf8_cut(piece, PICKLIST_TEXTMAX));
      lastadded = false;
      break;
    }
    text += piece;
    lastadded = true;
  }
  if (lastadded && !text.empty() && text.back() == ' ') text.pop_back();
  *disabled = in_parentheses(text);
  return text;
}

std::string shown_text(const char *text) {
  std::string t = text ? text : "";
  if (in_parentheses(t)) return t.substr(1, t.size() - 2);
  if (t.size() >= 4 && t.compare(0, 2, "<(") == 0 && t.compare(t.size() - 2, 2, ")>") == 0)
    return t.substr(1, t.size() - 2);
  return t;
}

void add_item(t_picklist *x, long ac, const t_atom *av) {
  t_atom dash;
  if (ac == 1 && av && x->import && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == ps_dash) {
    atom_setsym(&dash, ps_backdash);
    av = &dash;
  }
  t_ubuitem *it = item_new(ac, av);
  if (!it) return;
  linklist_append(x->items, it);
  x->count++;
}

void clear_items(t_picklist *x) {
  linklist_clear(x->items);
  x->count = 0;
  x->current = 0;
}

void report_items(t_picklist *x) {
  object_notify(x, commsym(CSYM_attr_modified), class_attr_get(s_picklist_class, ps_items));
}

void report_modified(t_picklist *x) { object_notify(x, ps_modified, nullptr); }

void doint(t_picklist *x, long index, bool report) {
  t_ubuitem *it = item_at(x, index);
  if (!it) return;
  x->current = (int32_t)index;
  if (it->disabled) return;
  if (report) report_modified(x);
  bang(x);
  jbox_redraw(&x->box);
}

void set(t_picklist *x, long ac, t_atom *av) {
  if (ac < 1 || !av) return;
  long i = -1;
  if (atom_gettype(av) == ATOM_LONG) i = item_at(x, (long)atom_getlong(av)) ? (long)atom_getlong(av) : -1;
  else if (atom_gettype(av) == ATOM_SYMBOL) i = find_text(x, ac, av);
  if (i < 0) return;
  x->current = (int32_t)i;
  report_modified(x);
  jbox_redraw(&x->box);
}

static std::string selector_piece(const t_atom &a) {
  char buf[512];
  switch (atom_gettype(&a)) {
    case ATOM_LONG:
      snprintf(buf, sizeof buf, "%ld", (long)atom_getlong(&a));
      return buf;
    case ATOM_FLOAT:
      snprintf(buf, sizeof buf, "%f", atom_getfloat(&a));
      return buf;
    case ATOM_SYMBOL:
      return atom_getsym(&a) && atom_getsym(&a)->s_name ? atom_getsym(&a)->s_name : "";
    default:
      return std::string();
  }
}

static void send_item(t_picklist *x, t_ubuitem *it) {
  long ac = it->count;
  t_atom *av = it->atoms;
  t_outlet *o = x->textout;
  if (x->prefix == ps_empty || x->prefix_mode == 2) {
    if (ac <= 0 || !av) return;
    long t = atom_gettype(av);
    if (ac == 1) {
      if (t == ATOM_LONG) outlet_int(o, atom_getlong(av));
      else if (t == ATOM_FLOAT) outlet_float(o, atom_getfloat(av));
      else if (t == ATOM_SYMBOL) outlet_anything(o, atom_getsym(av) == ps_backdash ? ps_dash : atom_getsym(av), 0, nullptr);
    } else if (t == ATOM_LONG || t == ATOM_FLOAT) {
      outlet_list(o, nullptr, (short)ac, av);
    } else if (t == ATOM_SYMBOL) {
      outlet_anything(o, atom_getsym(av), (short)(ac - 1), av + 1);
    }
    return;
  }
  if (x->prefix_mode == 1) {
    outlet_anything(o, x->prefix, (short)ac, av);
    return;
  }
  if (ac <= 0 || !av) return;
  std::string sel = std::string(x->prefix->s_name) + selector_piece(av[0]);
  outlet_anything(o, gensym(sel.c_str()), (short)(ac - 1), av + 1);
}

void bang(t_picklist *x) {
  t_ubuitem *it = item_at(x, x->current);
  if (it) {
    send_item(x, it);
    outlet_int(x->indexout, x->current);
  }
  object_notify(x, commsym(CSYM_bang), nullptr);
}

void toggle_to(t_picklist *x, long state, bool report, bool output) {
  x->togglestate = state ? 1 : 0;
  if (report) report_modified(x);
  if (output) {
    t_atom a;
    atom_setlong(&a, x->togglestate);
    outlet_anything(x->dumpout, ps_toggle, 1, &a);
    bang(x);
  }
  jbox_redraw(&x->box);
}

void update_arrow_attrs(t_picklist *x) {
  auto dis = [x](const char *name, bool d) { object_attr_setdisabled(x, gensym(name), d ? 1 : 0); };
  if (x->mode == PICKLIST_SCROLLING || x->mode == PICKLIST_LABEL) {
    for (const char *n : {"arrow", "arrowframe", "arrowlink", "arrowcolor", "arrowbgcolor"}) dis(n, true);
    return;
  }
  dis("arrow", false);
  dis("arrowlink", false);
  dis("arrowcolor", x->arrowlink);
  dis("arrowbgcolor", x->arrowlink);
  dis("arrowframe", !x->arrowlink && !x->arrow);
}

/* ---- construction ---- */

static void *picklist_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_picklist *)object_alloc(s_picklist_class);
  if (!x) return nullptr;
  x->mode = PICKLIST_NORMAL;
  x->arrow = 1;
  x->prefix = ps_empty;
  x->annotation_name = ps_empty;
  x->items = linklist_new();
  jbox_new(&x->box, PICKLIST_BOXFLAGS, ac, av);
  x->box.b_firstin = (t_object *)x;
  x->dumpout = outlet_new(x, nullptr);
  x->textout = outlet_new(x, nullptr);
  x->indexout = intout(x);
  t_atom_long import = 0;
  if (!dictionary_getlong(d, gensym("ubpicklist_import"), &import)) x->import = (int32_t)import;
  long ancientc = 0;
  t_atom *ancientv = nullptr;
  if (dictionary_hasentry(d, gensym("ancient"))) {
    long n = 0;
    t_atom *v = nullptr;
    if (!dictionary_getatoms(d, gensym("ancient"), &n, &v) && n > 0 && v) {
      ancientv = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
      if (ancientv) {
        memcpy(ancientv, v, (size_t)n * sizeof(t_atom));
        ancientc = n;
      }
    }
    dictionary_deleteentry(d, gensym("ancient"));
  }
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  ps_poundX->s_thing = (t_object *)x;
  if (ancientv) {
    add_ancient(x, ancientc, ancientv);
    sysmem_freeptr(ancientv);
  }
  return x;
}

static void picklist_free(t_picklist *x) {
  /* later "#X" lines must never reach a freed box */
  if (ps_poundX->s_thing == (t_object *)x) ps_poundX->s_thing = nullptr;
  jbox_free(&x->box);
  if (x->items) object_free(x->items);
  x->items = nullptr;
  if (x->checkimage) jgraphics_surface_destroy(x->checkimage);
  x->checkimage = nullptr;
}

static void setup_class() {
  t_class *c = class_new("picklist", (method)picklist_new, (method)picklist_free, (long)sizeof(t_picklist), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, PICKLIST_BOXCLASSFLAGS);
  s_picklist_class = c;
  static const t_method_row methods[] = {
      {"bang", (method)picklist_bang, {}},
      {"int", (method)picklist_int, {ATOM_LONG}},
      {"float", (method)picklist_float, {ATOM_FLOAT}},
      {"set", (method)picklist_set, {ATOM_VARIABLE}},
      {"symbol", (method)picklist_symbol, {ATOM_VARIABLE}},
      {"setsymbol", (method)picklist_setsymbol, {ATOM_VARIABLE}},
      {"next", (method)picklist_next, {}},
      {"prev", (method)picklist_prev, {}},
      {"append", (method)picklist_append, {ATOM_VARIABLE}},
      {"add", (method)picklist_add, {ATOM_VARIABLE}},
      {"add_item", (method)picklist_add, {ATOM_VARIABLE}},
      {"insert", (method)picklist_insert, {ATOM_VARIABLE}},
      {"setitem", (method)picklist_setitem, {ATOM_VARIABLE}},
      {"delete", (method)picklist_delete, {ATOM_VARIABLE}},
      {"clear", (method)picklist_clear, {}},
      {"count", (method)picklist_count, {}},
      {"checkitem", (method)picklist_checkitem, {ATOM_VARIABLE}},
      {"clearchecks", (method)picklist_clearchecks, {}},
      {"showchecked", (method)picklist_showchecked, {}},
      {"setcheck", (method)picklist_setcheck, {ATOM_VARIABLE}},
      {"enableitem", (method)picklist_enableitem, {ATOM_VARIABLE}},
      {"mode", (method)picklist_mode, {ATOM_LONG}},
      {"toggle", (method)picklist_toggle, {ATOM_VARIABLE}},
      {"settoggle", (method)picklist_settoggle, {ATOM_VARIABLE}},
      {"gettoggle", (method)picklist_gettoggle, {}},
  };
  class_addmethods(c, methods);
  folder_initclass(c);
  legacy_initclass(c);
  paint_initclass(c);
  static const t_method_row value_methods[] = {
      {"getvalueof", (method)picklist_getvalueof, {ATOM_UNTYPED}},
      {"setvalueof", (method)picklist_setvalueof, {ATOM_UNTYPED}},
      {"preset", (method)picklist_preset, {}},
      {"assist", (method)picklist_assist, {ATOM_UNTYPED}},
  };
  class_addmethods(c, value_methods);
  for (const char *m : {"color", "add", "add_item", "prefix_set", "prefix_autopopulate", "add_types"})
    uibox_undocumented(c, m);

  uibox_meta(c, "patching_rect", "default", "float64", "0 0 100 16");
  uibox_hide_boxcolor(c);
  addattr(c, "arrow", "char", (long)offsetof(t_picklist, arrow), (method)arrow_set);
  addattr(c, "arrowframe", "char", (long)offsetof(t_picklist, arrowframe), (method)arrowframe_set);
  addattr(c, "arrowlink", "char", (long)offsetof(t_picklist, arrowlink), (method)arrowlink_set);
  const char *arrows[][3] = {{"arrow", "Draw Arrow", "1"}, {"arrowframe", "Draw Arrow Frame", "2"},
                             {"arrowlink", "Link Arrow Colors", "3"}};
  for (auto &a : arrows) {
    onoff(c, a[0], a[1], "Appearance");
    uibox_defaultname(c, a[0], "char", "1");
    uibox_meta(c, a[0], "paint", "long", "1");
    uibox_meta(c, a[0], "order", "long", a[2]);
  }
  addattr(c, "menumode", "char", (long)offsetof(t_picklist, menumode), (method)menumode_set, (method)menumode_get);
  uibox_meta(c, "menumode", "default", "char", "0");
  uibox_label(c, "menumode", "Menu Mode");
  uibox_symmeta(c, "menumode", "category", "Mode");
  uibox_symmeta(c, "menumode", "style", "enumindex");
  uibox_meta(c, "menumode", "enumvals", "atom", "Normal Scrolling Label Toggle");
  uibox_meta(c, "menumode", "paint", "long", "1");
  uibox_meta(c, "menumode", "order", "long", "1");
  uibox_meta(c, "menumode", "save", "long", "1");
  addattr(c, "labelclick", "char", (long)offsetof(t_picklist, labelclick));
  onoff(c, "labelclick", "Click on Label", "Mode");
  uibox_meta(c, "labelclick", "default", "char", "0");
  uibox_meta(c, "labelclick", "paint", "long", "1");
  uibox_meta(c, "labelclick", "order", "long", "2");
  addattr(c, "pattrmode", "char", (long)offsetof(t_picklist, pattrmode), (method)pattrmode_set);
  onoff(c, "pattrmode", "Pattr Stores Symbol", "Items");
  uibox_meta(c, "pattrmode", "default", "char", "0");
  addattr(c, "rounded", "char", (long)offsetof(t_picklist, rounded));
  uibox_meta(c, "rounded", "default", "char", "8");
  uibox_label(c, "rounded", "Round-ness of Box Corners");
  uibox_symmeta(c, "rounded", "category", "Appearance");
  uibox_meta(c, "rounded", "paint", "long", "1");
  uibox_meta(c, "rounded", "save", "long", "1");
  attr_addfilter_clip(class_attr_get(c, gensym("rounded")), 0, 20, 1, 1);
  class_addattr(c, attribute_new("items", gensym("atom"), 0, (method)items_get, (method)items_set));
  uibox_label(c, "items", "Menu Items");
  uibox_symmeta(c, "items", "category", "Items");
  uibox_symmeta(c, "items", "style", "text_large");
  uibox_meta(c, "items", "paint", "long", "1");
  uibox_meta(c, "items", "save", "long", "1");
  class_addattr(c, attribute_new("activename", gensym("symbol"), ATTR_NOSET | ATTR_NOSET_USER,
                                 (method)activename_get, nullptr));
  class_addattr(c, attribute_new("activeindex", gensym("long"), ATTR_NOSET | ATTR_NOSET_USER,
                                 (method)activeindex_get, nullptr));
  for (const char *n : {"activename", "activeindex"}) {
    uibox_meta(c, n, "invisible", "long", "1");
    uibox_meta(c, n, "save", "long", "0");
  }

  uibox_category_begin(c, "Color");
  color(c, "textcolor", (long)offsetof(t_picklist, textcolor), "Text Color", "0.15 0.15 0.15 1.", "control_fg_on");
  color(c, "textcolor2", (long)offsetof(t_picklist, textcolor2), "Popup Text Color", "0.15 0.15 0.15 1.",
        "control_fg_on");
  color(c, "bgcolor", (long)offsetof(t_picklist, bgcolor), "Background Color", "1. 1. 1. 1.", "control_text_bg");
  color(c, "bgcolor2", (long)offsetof(t_picklist, bgcolor2), "Popup Background Color", "1. 1. 1. 1.",
        "control_text_bg", (method)bgcolor2_set);
  color(c, "arrowcolor", (long)offsetof(t_picklist, arrowcolor), "Arrow Color", "0.22 0.22 0.22 1.", "control_bg");
  color(c, "arrowbgcolor", (long)offsetof(t_picklist, arrowbgcolor), "Arrow Background Color", "0.86 0.86 0.86 1.",
        "control_text_bg");
  color(c, "framecolor", (long)offsetof(t_picklist, framecolor), "Frame Color", "0.5 0.5 0.5 1.", "control_bg");
  color(c, "togcolor", (long)offsetof(t_picklist, togcolor), "Toggle Color", "0.55 0.55 0.55 1.", "control_bg");
  color(c, "hltcolor", (long)offsetof(t_picklist, hltcolor), "Hilight Color", "0.92 0.92 0.92 1.",
        "control_selection", (method)hltcolor_set);
  color(c, "discolor", (long)offsetof(t_picklist, discolor), "Disabled Item Color", "0.43 0.43 0.43 1.", nullptr);
  uibox_category_end(c);
  const char *aliases[][2] = {{"textcolor", "frgb"}, {"bgcolor", "brgb"}, {"framecolor", "rgb2"},
                              {"togcolor", "rgb3"},  {"hltcolor", "rgb1"}, {"discolor", "rgb4"}};
  for (auto &a : aliases) uibox_rgb_alias(c, a[0], a[1], true);

  addattr(c, "underline", "char", (long)offsetof(t_picklist, underline));
  onoff(c, "underline", "Underline", "Text");
  uibox_meta(c, "underline", "default", "char", "0");
  uibox_meta(c, "underline", "paint", "long", "1");
  addattr(c, "align", "long", (long)offsetof(t_picklist, align));
  uibox_meta(c, "align", "default", "long", "0");
  uibox_label(c, "align", "Alignment");
  uibox_symmeta(c, "align", "category", "Text");
  uibox_symmeta(c, "align", "style", "enumindex");
  uibox_meta(c, "align", "enumvals", "atom", "Left Center Right");
  uibox_meta(c, "align", "paint", "long", "1");
  uibox_meta(c, "align", "save", "long", "1");
  addattr(c, "truncate", "long", (long)offsetof(t_picklist, truncate));
  uibox_meta(c, "truncate", "default", "long", "1");
  uibox_label(c, "truncate", "Text Truncation");
  uibox_symmeta(c, "truncate", "category", "Text");
  uibox_symmeta(c, "truncate", "style", "enumindex");
  uibox_meta(c, "truncate", "enumvals", "atom",
             "\"Truncation full words\" \"Truncate from the right\" \"Truncate from the middle\"");
  uibox_meta(c, "truncate", "paint", "long", "1");
  uibox_meta(c, "truncate", "save", "long", "1");
  attr_addfilter_clip(class_attr_get(c, gensym("truncate")), 0, 2, 1, 1);
  addattr(c, "annotation_name", "symbol", (long)offsetof(t_picklist, annotation_name));
  uibox_meta(c, "annotation_name", "invisible", "long", "1");
  uibox_meta(c, "annotation_name", "save", "long", "0");
  class_register(gensym("box"), c);
  ps_folder = gensym("folder");
  gensym("togcolor");
}

}  // namespace picklist

using namespace picklist;

ZEK_EXT_MAIN(bundle) {
  (void)bundle;
  ext::common_symbols_init();
  ext::jpatcher_syms_init();
  /* interned first: the item class and the set-up's defaults compare them */
  ps_modified = gensym("modified");
  ps_poundX = gensym("#X");
  ps_empty = gensym("");
  ps_none = gensym("<none>");
  ps_toggle = gensym("toggle");
  ps_backdash = gensym("\\-");
  ps_dash = gensym("-");
  ps_separator = gensym("<separator>");
  ps_comma = gensym(",");
  gensym("append");
  for (const char *s : {"arrow", "arrowframe", "arrowbgcolor", "arrowcolor", "arrowlink"}) gensym(s);
  ps_items = gensym("items");
  ps_emptyitems = gensym("<empty>");
  ps_populate = gensym("populate");
  s_item_class = class_new("ubuitem", nullptr, (method)item_free, (long)sizeof(t_ubuitem), nullptr, 0);
  setup_class();
  return 0;
}
