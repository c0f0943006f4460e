/* Drag objects: the items a drag carries, the drop actions the receiver
   under the pointer offers, and carrying out a drop.  A drag's text form
   is a 64-bit id in a registry of live drags, so a description made by
   any other drag source is never taken for one.  The item string and the
   text form each answer one static buffer.  Main thread. */
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "patcher/editing/jdrag_record.h"
#include "kernel/threads/main_thread.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

t_class *s_drag_class, *s_item_class, *s_action_class;
std::unordered_map<uint64_t, t_jdrag *> &registry() {
  static auto *r = new std::unordered_map<uint64_t, t_jdrag *>;
  return *r;
}
uint64_t s_counter;
long s_test_modifiers = -1;
std::function<long(const std::vector<std::string> &)> &test_menu_answer() {
  static auto *f = new std::function<long(const std::vector<std::string> &)>;
  return *f;
}

/* a bijection of the counter: ids are unique and do not follow each other */
uint64_t mix(uint64_t z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

t_jdrag *as_drag(t_object *x) {
  if (!x) return nullptr;
  for (auto &e : registry())
    if ((t_object *)e.second == x) return e.second;
  return nullptr;
}

void dropaction_free(t_dropaction *a) { sysmem_freeptr(a->description); }
void jdrag_free_method(t_jdrag *x) {
  registry().erase(x->id);
  if (x->items) object_free(x->items);
  if (x->actions) object_free(x->actions);
  x->items = x->actions = nullptr;
}

t_object *dragitem_new(t_object *object, t_object *callback) {
  auto *it = (t_dragitem *)object_alloc(s_item_class);
  if (!it) return nullptr;
  it->object = object;
  it->callback = callback;
  return (t_object *)it;
}

t_object *dropaction_new(t_object *drag, t_object *receiver, t_symbol *msg, const char *text, void *data) {
  auto *a = (t_dropaction *)object_alloc(s_action_class);
  if (!a) return nullptr;
  a->drag = drag;
  a->message = msg;
  a->receiver = receiver;
  a->data = data;
  size_t n = text ? std::strlen(text) : 0;
  a->description = (char *)sysmem_newptr((long)n + 1);
  if (a->description) {
    if (n) std::memcpy(a->description, text, n);
    a->description[n] = 0;
  }
  return (t_object *)a;
}

long current_modifiers() {
  return s_test_modifiers >= 0 ? s_test_modifiers : jkeyboard_getcurrentmodifiers_realtime();
}

t_object *item_object(t_jdrag *d, long i) {
  auto *it = d && d->items ? (t_dragitem *)linklist_getindex(d->items, i) : nullptr;
  return it ? it->object : nullptr;
}

t_symbol *item_name(t_object *o) {
  t_symbol *name = nullptr;
  if (o && zgetfn(o, S("getname"))) object_method(o, S("getname"), &name);
  return name;
}

/* "%s" replaced as text: a name holding "%" must not be read as a format */
std::string fill(const char *pattern, const std::string &a, const std::string &b = {}) {
  std::string out;
  int used = 0;
  for (const char *p = pattern ? pattern : ""; *p; p++) {
    if (p[0] == '%' && p[1] == 's') {
      out += used++ == 0 ? a : b;
      p++;
    } else {
      out += *p;
    }
  }
  return out;
}

long choose_from_menu(t_jdrag *d) {
  std::string name;
  if (t_symbol *s = item_name(item_object(d, 0))) name = s->s_name;
  std::vector<std::string> texts;
  for (long i = 0, n = linklist_getsize(d->actions); i < n; i++) {
    auto *a = (t_dropaction *)linklist_getindex(d->actions, i);
    texts.push_back(fill(a->description, name));
  }
  /* the application's menus turn light yellow, and stay so for later menus */
  juce::LookAndFeel::getDefaultLookAndFeel().setColour(juce::PopupMenu::backgroundColourId, juce::Colours::lightyellow);
  if (test_menu_answer()) return test_menu_answer()(texts);
  t_jpopupmenu *m = jpopupmenu_create();
  if (!m) return 0;
  for (size_t i = 0; i < texts.size(); i++) jpopupmenu_additem(m, (long)i + 1, texts[i].c_str(), nullptr, 0, 0, nullptr);
  t_pt at = {(double)d->screenX, (double)d->screenY};
  long chosen = jpopupmenu_popup(m, at, 0);
  jpopupmenu_destroy(m);
  return chosen;
}

void m_setglobalcoords(t_jdrag *x, long gx, long gy) { jdrag_setglobalcoords((t_object *)x, gx, gy); }
long m_matchdragrole(t_jdrag *x, t_symbol *role, long flags) { return jdrag_matchdragrole((t_object *)x, role, flags); }
t_object *m_getobject(t_jdrag *x, long i) { return jdrag_getobject((t_object *)x, i); }

void init_classes() {
  if (s_drag_class) return;
  s_drag_class = class_new("jdrag", nullptr, (method)jdrag_free_method, sizeof(t_jdrag), nullptr, 0);
  class_addmethod(s_drag_class, (method)m_setglobalcoords, "setglobalcoords", ATOM_UNTYPED, 0);
  class_addmethod(s_drag_class, (method)m_matchdragrole, "matchdragrole", ATOM_UNTYPED, 0);
  class_addmethod(s_drag_class, (method)m_getobject, "getobject", ATOM_UNTYPED, 0);
  class_register(S("nobox"), s_drag_class);
  s_item_class = class_new("dragitem", nullptr, nullptr, sizeof(t_dragitem), nullptr, 0);
  s_action_class = class_new("dropaction", nullptr, (method)dropaction_free, sizeof(t_dropaction), nullptr, 0);
}

char s_itembuf[JDRAG_ITEMSTRING_SIZE];

/* a box of the class with that text at the drop; a cut text would make another box */
t_object *text_box(t_object *drag, t_object *view, const char *cls, const std::string &text) {
  if (text.size() > 2047) {
    object_error(nullptr, "jdrag: box text too long (%ld bytes)", (long)text.size());
    return nullptr;
  }
  t_dictionary *dict = dictionary_new();
  dictionary_appendsym(dict, S("zekclass"), S(cls));
  dictionary_appendstring(dict, S("text"), text.c_str());
  t_object *box = jdrag_createobject(drag, view, dict);
  object_free(dict);
  return box;
}

}  // namespace

namespace zek::drag {
void setTestModifiers(long mods) { s_test_modifiers = mods; }
long currentModifiers() { return current_modifiers(); }
void setTestMenuAnswer(std::function<long(const std::vector<std::string> &)> answer) {
  test_menu_answer() = std::move(answer);
}
std::vector<std::string> descriptions(t_object *drag) {
  std::vector<std::string> out;
  t_jdrag *d = as_drag(drag);
  for (long i = 0, n = d ? linklist_getsize(d->actions) : 0; i < n; i++)
    out.push_back(((t_dropaction *)linklist_getindex(d->actions, i))->description);
  return out;
}
}  // namespace zek::drag

extern "C" {

t_object *jdrag_new(void) {
  ZEK_ASSERT_MAIN_THREAD();
  init_classes();
  auto *d = (t_jdrag *)object_alloc(s_drag_class);
  if (!d) return nullptr;
  d->items = linklist_new();
  d->actions = linklist_new();
  d->sourceComponent = nullptr;
  d->screenX = d->screenY = d->dropX = d->dropY = 0;
  d->dropping = 0;
  d->boxLocation = nullptr;
  do d->id = mix(++s_counter);
  while (d->id == 0 || registry().count(d->id));
  registry()[d->id] = d;
  return (t_object *)d;
}

void jdrag_free(t_object *drag) {
  if (as_drag(drag)) object_free(drag);
}

void jdrag_addsource(t_object *drag, t_object *source, t_object *callback) {
  t_jdrag *d = as_drag(drag);
  if (!d) return;
  if (t_object *it = dragitem_new(source, callback)) linklist_append(d->items, it);
}

void jdrag_clearactions(t_object *drag) {
  t_jdrag *d = as_drag(drag);
  if (!d) return;
  object_free(d->actions);
  d->actions = linklist_new();
}

void jdrag_setglobalcoords(t_object *drag, long x, long y) {
  if (t_jdrag *d = as_drag(drag)) {
    d->screenX = x;
    d->screenY = y;
  }
}

long jdrag_itemcount(t_object *drag) {
  t_jdrag *d = as_drag(drag);
  return d ? linklist_getsize(d->items) : 0;
}

t_symbol *jdrag_tostring(t_object *drag) {
  t_jdrag *d = as_drag(drag);
  if (!d) return nullptr;
  char text[32];
  std::snprintf(text, sizeof text, "%llx", (unsigned long long)d->id);
  return gensym(text);
}

t_object *jdrag_fromstring(const char *text) {
  if (!text || !*text || std::strlen(text) > 16) return nullptr;
  uint64_t v = 0;
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p, digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return nullptr;
    v = v << 4 | (uint64_t)digit;
  }
  auto it = registry().find(v);
  if (it == registry().end() || object_classname(it->second) != S("jdrag")) return nullptr;
  return (t_object *)it->second;
}

long jdrag_add(t_object *drag, t_object *receiver, t_symbol *msg, const char *description, void *data) {
  t_jdrag *d = as_drag(drag);
  if (!d || !msg) return -1;
  t_object *a = dropaction_new(drag, receiver, msg, description, data);
  if (!a) return -1;
  return linklist_append(d->actions, a) < 0 ? -1 : 0;
}

t_object *jdrag_getobject(t_object *drag, long index) { return item_object(as_drag(drag), index); }

const char *jdrag_getitemstring(t_object *drag, long index, long quote, long quoteflag) {
  s_itembuf[0] = 0;
  t_symbol *name = item_name(item_object(as_drag(drag), index));
  if (!name) return s_itembuf;
  size_t n = std::strlen(name->s_name);
  /* a cut name would name another file: refuse it instead */
  if (n + (quote ? 6 : 0) >= sizeof s_itembuf) {
    object_error(nullptr, "jdrag: item name too long (%ld bytes)", (long)n);
    return s_itembuf;
  }
  std::memcpy(s_itembuf, name->s_name, n + 1);
  if (quote) quotestring_copy(name->s_name, s_itembuf, quoteflag);
  return s_itembuf;
}

t_symbol *jdrag_getitemsymbol(t_object *drag, long index) {
  char name[JDRAG_ITEMSTRING_SIZE];
  std::snprintf(name, sizeof name, "%s", jdrag_getitemstring(drag, index, 0, 0));
  char *base = name;
  if (path_namehasseparators(name))
    if (char *slash = std::strrchr(name, '/')) base = slash + 1;
  t_fourcc types[64];
  short count = 0;
  typelist_make(types, 1, &count);
  fileformat_stripsuffix(base, types, count);
  return gensym(base);
}

t_zek_err jdrag_attribute_getnames(t_object *drag, long *count, t_atom **names) {
  t_jdrag *d = as_drag(drag);
  if (!d || !count || !names) return -1;
  long n = linklist_getsize(d->items);
  *count = 0;
  *names = (t_atom *)sysmem_newptr((long)sizeof(t_atom) * (n ? n : 1));
  if (!*names) return -1;
  for (long i = 0; i < n; i++) {
    t_symbol *s = item_name(item_object(d, i));
    atom_setsym(*names + i, s ? s : S(""));
  }
  *count = n;
  return 0;
}

void jdrag_getlocation(t_object *drag, t_object *, double *x, double *y) {
  t_jdrag *d = as_drag(drag);
  if (x) *x = d ? (double)d->dropX : 0;
  if (y) *y = d ? (double)d->dropY : 0;
}

void jdrag_setboxlocation(t_object *drag, t_object *box) {
  if (t_jdrag *d = as_drag(drag)) d->boxLocation = box;
}

long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flags) {
  t_jdrag *d = as_drag(drag);
  if (!d || !role) return 0;
  t_atom want;
  atom_setsym(&want, role);
  bool any = flags & 1;
  long result = 0;
  for (long i = 0, n = linklist_getsize(d->items); i < n; i++) {
    long ac = 0;
    t_atom *av = nullptr;
    t_object *o = item_object(d, i);
    if (o) object_attr_getvalueof(o, S("dragrole"), &ac, &av);
    if (ac <= 0) {
      if (av) sysmem_freeptr(av);
      if (!any) return 0;
      continue;
    }
    long same = atom_equal(av, &want) ? 1 : 0;
    sysmem_freeptr(av);
    if (!any) {
      result = same;
      if (!same) return 0;
    } else if (same) {
      result = 1;
    }
  }
  return result;
}

void jdrag_process_drop(t_object *drag, t_object *receiver, t_object *view, t_symbol *, double x, double y) {
  t_jdrag *d = as_drag(drag);
  if (!d) return;
  d->dropX = (long)x;
  d->dropY = (long)y;
  long n = linklist_getsize(d->actions), chosen = 0;
  if (n && (current_modifiers() & eAltKey)) {
    if (n == 2) chosen = 1;
    else if (n > 2) chosen = choose_from_menu(d) - 1;
  }
  if (chosen < 0 || chosen >= n) return;
  for (long i = 0, items = linklist_getsize(d->items); i < items; i++) {
    /* an action may rebuild the list: look the chosen one up every pass */
    auto *a = (t_dropaction *)linklist_getindex(d->actions, chosen);
    if (!a) return;
    d->dropping = 1;
    if (t_object *first = item_object(d, 0))
      if (zgetfn(first, S("selectdropped"))) object_method(first, S("selectdropped"), &d->dropping);
    /* each pass names its own item */
    if (receiver) object_method(receiver, a->message, drag, (void *)(t_ptr_int)i, view, a->data);
  }
}

long jdrag_box_add(t_object *drag, t_object *box, t_symbol *msg) {
  std::string p = jdrag_getitemstring(drag, 0, 0, 0);
  jdrag_add(drag, box, S("drag_jbox_message"),
            fill("Read %s into this object (using message %s)", p, msg ? msg->s_name : "").c_str(), msg);
  t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
  return patcher ? jpatcher_get_locked(patcher) : 1;
}

long jdrag_object_add(t_object *drag, t_object *obj, t_symbol *msg) {
  std::string p = jdrag_getitemstring(drag, 0, 0, 0);
  jdrag_add(drag, nullptr, S("drag_newobj_message"), fill("Read %s into this object", p).c_str(), msg);
  t_object *box = nullptr;
  if (!obj || object_obex_lookup(obj, S("#B"), &box) || !box) return 0;
  t_object *patcher = jbox_get_patcher(box);
  return patcher ? jpatcher_get_locked(patcher) : 1;
}

t_object *jdrag_createobject(t_object *drag, t_object *view, t_dictionary *dict) {
  t_jdrag *d = as_drag(drag);
  if (!d || !view || !dict) return nullptr;
  double px = d->dropX, py = d->dropY;
  long flags = 1;
  if (d->boxLocation) {
    t_rect r;
    if (jbox_get_rect_for_view(d->boxLocation, view, &r) == 0) {
      px = r.x;
      py = r.y - 40;
    }
    d->boxLocation = nullptr;
    flags = 33;
  }
  if (d->dropping) flags += 16;
  t_atom pos[2];
  atom_setfloat(pos, px);
  atom_setfloat(pos + 1, py);
  dictionary_appendatoms(dict, S("patching_position"), 2, pos);
  t_object *patcher = patcherview_get_patcher(view);
  auto *c = patcher ? (t_jpatchercontroller *)jpatcher_get_controller(patcher) : nullptr;
  if (!c) return nullptr;
  jpatchercontroller_setpatcherview(c, view);
  t_object *box = jpatchercontroller_createobject(c, dict, flags);
  jpatchercontroller_setpatcherview(c, nullptr);
  return box;
}

t_object *jdrag_createnewobj(t_object *drag, t_object *view, const char *classname, const char *args) {
  std::string text = classname ? classname : "";
  if (args && *args) text += std::string(" ") + args;
  return text_box(drag, view, "newobj", text);
}

t_object *jdrag_createmessage(t_object *drag, t_object *view, t_symbol *sel, long ac, t_atom *av) {
  std::string text = sel ? sel->s_name : "";
  if (ac > 0 && av) {
    long size = 0;
    char *atoms = nullptr;
    if (atom_gettext(ac, av, &size, &atoms, ATOM_GETTEXT_TWODECIMALS) == 0 && atoms) {
      text += " ";
      text += atoms;
    }
    if (atoms) sysmem_freeptr(atoms);
  }
  return text_box(drag, view, "message", text);
}

}  // extern "C"
