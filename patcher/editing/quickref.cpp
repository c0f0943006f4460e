/* The box quick-reference menu (a box's attributes and messages, with
   frozen values and the messages the inlet refuses; choosing one makes a
   connected box above it) and the object-list menu of an empty object
   box (classes by category).  Object-list ids are dense and mapped back
   through a table, so a category of any size cannot reach into another.
   Main thread. */
#include "patcher/patcher_upcalls.h"
#include "patcher/editing/quickref.h"

#include <cstring>

#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_finder.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }
// Marks a section that a part does not have. It is compared with line indexes, so it has to stay
// above the number of lines a menu can hold.
const long NONE = 99999;
// The placeholder limits cap how many $ arguments a new message box is given: nine for an
// attribute, five for a message.
constexpr long ACTIONS = 4, MAX_PLACEHOLDERS_ATTR = 9, MAX_PLACEHOLDERS_MSG = 5;
constexpr double INLET_INSET = 5;

// The function object is allocated once and not destroyed, so it stays valid through static
// destruction at exit. While it is empty, show() opens the real menu.
std::function<long(const std::vector<zek::quickref::Item> &)> &test_answer() {
  static auto *f = new std::function<long(const std::vector<zek::quickref::Item> &)>;
  return *f;
}

// Describes the lines of one open menu. Box lines run from 0 to objectstart - 1 and object lines
// from objectstart to total - 1; the four section fields hold the index of a header line in that
// numbering, or NONE. It owns none of its pointers.
struct Tracker {
  t_object *box;
  long objectstart, total;
  long boxmessages, objectmessages, boxattributes, objectattributes;
  t_dictionary *boxref, *objectref;
};

// Leading spaces are skipped, so "  size 3" gives "size"; an empty or blank text gives an empty
// string.
std::string first_word(const std::string &text) {
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = text.find(' ', a);
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

bool is_header(const std::string &t) { return !t.empty() && t.back() == ':'; }

/* inside an attributes section of its part */
bool in_attributes(const Tracker &t, long index, bool *objectpart) {
  // Headers and entries share one numbering, so an index at or beyond objectstart belongs to the
  // object's part and is judged by that part's headers.
  bool obj = index >= t.objectstart;
  if (objectpart) *objectpart = obj;
  long attrs = obj ? t.objectattributes : t.boxattributes, msgs = obj ? t.objectmessages : t.boxmessages;
  // The section may come before or after the messages. With attributes at 0 and messages at 5,
  // indexes 1 to 4 qualify; with messages at 0 and attributes at 5, those from 6 on do. The header
  // line itself does not.
  return attrs != NONE && index > attrs && (msgs == NONE || index < msgs || msgs < attrs);
}

void menu_look(t_jpopupmenu *m) {
  t_symbol *fontname = nullptr;
  if (t_symbol *f = zek::patcher_up::preferences_getsym("system_fontname")) fontname = f;
  t_jfont *font = jfont_create(fontname ? fontname->s_name : "Arial", 0, 1, 11.5);
  if (font) {
    jpopupmenu_setfont(m, font);
    jfont_destroy(font);
  }
  t_jrgba text = {61 / 255., 53 / 255., 53 / 255., 1}, bg = {244 / 255., 251 / 255., 215 / 255., 1},
          hibg = {216 / 255., 221 / 255., 192 / 255., 1};
  jpopupmenu_setcolors(m, text, bg, text, hibg);
}

long show(t_jpopupmenu *m, const std::vector<zek::quickref::Item> &items, t_object *box, t_object *view,
          long offset) {
  // An installed test answer receives the rows as they would be shown and supplies the chosen id,
  // and no popup is opened.
  if (test_answer()) return test_answer()(items);
  return jpopupmenu_popup_abovebox(m, box, view, offset, 0);
}

void clue(const char *head, const char *text) {
  // jclue_writetext is a function pointer that can be null, in which case there is nowhere to show
  // the clue.
  if (head && text && jclue_writetext) jclue_writetext(0, head, text);
}

void itemtrack(void *data, const char *utf8, long id, long, long, long) {
  auto *t = (Tracker *)data;
  // Ids count from 1 and lines from 0, hence id - 1 below. Ids above total belong to the Actions
  // rows, which have no attribute or method behind them.
  if (!t || !utf8 || !*utf8 || id <= 0 || id > t->total) return;
  // The row text may carry a frozen value, as in "size {12}"; the first word is the bare name to
  // look up.
  std::string word = first_word(utf8);
  bool objpart = false;
  const char *section = in_attributes(*t, id - 1, &objpart) ? "attributes" : "methods";
  t_object *obj = jbox_get_object(t->box);
  t_dictionary *item = nullptr;
  if (t->objectref) {
    t_object *sec = nullptr;
    if (dictionary_getdictionary(t->objectref, S(section), &sec) == 0 && sec)
      dictionary_getdictionary((t_dictionary *)sec, S(word.c_str()), (t_object **)&item);
  }
  (void)objpart;
  const char *desc = nullptr;
  if (item) dictionary_getstring(item, S("description"), &desc);
  // An entry without a description clears the clue, so the text of the previously tracked entry
  // does not linger.
  if (desc) clue(word.c_str(), desc);
  else if (jclue_clear) jclue_clear();
  (void)obj;
}

void objectlist_itemtrack(void *, const char *, long, long, long, long) {
  /* the class reference answers no dictionary here: nothing to show */
  if (jclue_clear) jclue_clear();
}

// For 3 this gives "$1 $2 $3", and for 0 an empty string.
std::string placeholders(long n) {
  std::string out;
  for (long i = 1; i <= n; i++) out += (i > 1 ? " $" : "$") + std::to_string(i);
  return out;
}

/* the text of a message box for an attribute of o, or empty when o has none */
bool attribute_text(t_object *o, t_symbol *message, bool boxattr, std::string &text) {
  // Returns false and leaves text alone when o lacks the attribute, which lets the caller try the
  // box next and then the class messages.
  t_object *a = o ? (t_object *)object_attr_get(o, message) : nullptr;
  if (!a) return false;
  t_symbol *name = message;
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(a, S("msgattrname"), &ac, &av);
  // The attribute may name a different message for setting it; an empty or non-symbol value keeps
  // the given name. The symbol stays valid after the atoms are freed.
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) && *atom_getsym(av)->s_name) name = atom_getsym(av);
  if (av) sysmem_freeptr(av);
  // Both are reset because av has just been freed. If "getformat" left them unchanged, the old
  // pointer would be freed a second time.
  ac = 0;
  av = nullptr;
  object_method(a, S("getformat"), o, &ac, &av);
  // The number of format atoms decides the placeholders, held between 1 and 9. Four atoms for a
  // box attribute "color" give "sendbox color $1 $2 $3 $4".
  long n = ac > 0 ? (ac > MAX_PLACEHOLDERS_ATTR ? MAX_PLACEHOLDERS_ATTR : ac) : 1;
  if (av) sysmem_freeptr(av);
  text = std::string(boxattr ? "sendbox " : "") + name->s_name + " " + placeholders(n);
  return true;
}

/* the text for a message of the class, and whether it takes arguments */
std::string message_text(t_object *o, t_symbol *message, bool &args) {
  t_class *c = o ? object_class(o) : nullptr;
  // -1 stands for "not found", which differs from 0, a listed message without arguments. The
  // search begins at entry 1.
  long n = -1;
  for (long i = 1; c && c->c_messlist && i < c->c_messcount; i++) {
    t_messlist &m = c->c_messlist[i];
    if (m.m_sym != message) continue;
    n = 0;
    while (n < MESSLIST_MAXARGS && m.m_type[n]) n++;
    break;
  }
  if (n < 0) n = 1;  // a message the class does not list takes one
  if (n > MAX_PLACEHOLDERS_MSG) n = MAX_PLACEHOLDERS_MSG;
  args = n > 0;
  // "anything" is not a word to send, so just the placeholders follow the space. Makeobject finds
  // its selection by that space, even at the start of the text.
  std::string word = message == S("anything") ? "" : message->s_name;
  return args ? word + " " + placeholders(n) : word;
}

}  // namespace

namespace zek::quickref {
// Passing an empty function brings the real popup back.
void setTestMenuAnswer(std::function<long(const std::vector<Item> &)> answer) { test_answer() = std::move(answer); }
}  // namespace zek::quickref

extern "C" {

// Answers 1 when the inlet refuses the message. A message that is unknown or has no mask is
// accepted everywhere. With mask 5, bits 0 and 2 are set: inlet 2 gives 0 and inlet 1 gives 1.
// Inlet numbers wrap at 32.
long jbox_quickref_inletcheck(t_hashtab *methods, t_symbol *message, long inlet) {
  t_object *m = nullptr;
  if (!methods || !message || hashtab_lookup(methods, message, &m) || !m) return 0;
  long mask = object_attr_getlong(m, S("inlet"));
  if (!mask) return 0;
  return (mask & (1L << (inlet % 32))) ? 0 : 1;
}

long jbox_quickref_testfrozen(t_object *box, t_object *object, long index, const char *item, Tracker *t,
                              char **out) {
  // Answers 1 with a newly allocated label in *out, which the caller releases with sysmem_freeptr.
  // Lines outside an attributes section, and attributes without a frozen value, answer 0.
  bool objpart = false;
  if (!item || !out || !t || !in_attributes(*t, index, &objpart)) return 0;
  std::string word = first_word(item);
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof_frozen(objpart ? object : box, S(word.c_str()), 1, &ac, &av);
  if (ac <= 0) {
    if (av) sysmem_freeptr(av);
    return 0;
  }
  long size = 0;
  char *text = nullptr;
  // At most the first four values go into the label, which keeps long lists from widening the
  // menu.
  atom_gettext(ac > 4 ? 4 : ac, av, &size, &text, 65);
  std::string label = std::string(item) + " {" + (text ? text : "") + "}";
  if (text) sysmem_freeptr(text);
  sysmem_freeptr(av);
  *out = (char *)sysmem_newptr((long)label.size() + 1);
  if (!*out) return 0;
  std::memcpy(*out, label.c_str(), label.size() + 1);
  return 1;
}

long jbox_quickref_testdisabled(t_object *, t_object *, long, const char *item, Tracker *, t_object *inletobj,
                                long inlet, t_hashtab *methods) {
  std::string word = first_word(item ? item : "");
  if (word.empty()) return 0;
  // An object behind a further inlet is asked first through its own "checkin", if it has one; a
  // nonzero answer disables the entry. The inlet mask of the class is consulted after that.
  if (inlet != 0 && inletobj && zgetfn(inletobj, S("checkin")) &&
      object_method(inletobj, S("checkin"), S(word.c_str())))
    return 1;
  return methods ? jbox_quickref_inletcheck(methods, S(word.c_str()), inlet) : 0;
}

void jbox_quickref_itemtrack(Tracker *t, const char *text, long id) { itemtrack(t, text, id, 1, 0, 0); }
void jbox_objectlist_itemtrack(void *x, const char *text, long id) { objectlist_itemtrack(x, text, id, 1, 0, 0); }

t_object *jbox_quickref_makeobject(t_object *box, t_object *view, long inlet, t_symbol *message) {
  t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
  auto *c = patcher ? (t_jpatchercontroller *)jpatcher_get_controller(patcher) : nullptr;
  if (!c || !view || !message) return nullptr;
  t_rect r;
  if (jbox_get_rect_for_view(box, view, &r)) return nullptr;
  // The new box starts 30 above the target and level with its left edge. For another inlet it
  // moves right to sit over it: a box at 100 with the inlet at 60 gives 100 + 60 - 5 = 155.
  double x = r.x, y = r.y - 30;
  if (inlet != 0) {
    t_rect io;
    double corner = 0;
    if (jbox_ioplacement((t_jbox *)box, view, inlet, &io, &corner, 0) == 0) {
      double at = r.x + io.x - INLET_INSET;
      if (at > x) x = at;
    }
  }
  t_object *obj = jbox_get_object(box);
  t_dictionary *d = dictionary_new();
  t_atom pos[2];
  atom_setfloat(pos, x);
  atom_setfloat(pos + 1, y);
  bool edit = false;
  long flags = 48;
  std::string text;
  // These three messages get a clickable or number box that sends them directly, so there is no
  // text to edit afterwards.
  if (message == S("bang") || message == S("int") || message == S("float")) {
    const char *cls = message == S("bang") ? "button" : message == S("int") ? "number" : "flonum";
    dictionary_appendsym(d, S("zekclass"), S(cls));
  } else {
    bool args = false;
    // The contained object's attribute wins, then the box's own, sent with the "sendbox" prefix,
    // and last a message of the class. The order matters when a name exists in more than one
    // place.
    if (attribute_text(obj, message, false, text) ||
        (obj != box && attribute_text(box, message, true, text)))
      args = true;
    else
      text = message_text(obj, message, args);
    edit = args;
    flags = 32;
    dictionary_appendsym(d, S("zekclass"), S("message"));
    dictionary_appendstring(d, S("text"), text.c_str());
  }
  dictionary_appendatoms(d, S("patching_position"), 2, pos);
  // The view is lent to the controller for the creation alone and taken back right after, whether
  // or not a box was made.
  jpatchercontroller_setpatcherview(c, view);
  t_object *made = jpatchercontroller_createobject(c, d, flags);
  jpatchercontroller_setpatcherview(c, nullptr);
  if (made) {
    jpatchercontroller_connectobjects(c, made, 0, box, inlet);
    if (edit) {
      // Selects the placeholders so that typing replaces them. In "size $1 $2" the match is at 4,
      // so the selection runs from 5 to 10. Without a match it is empty, at the end of the text.
      size_t start = text.find(" $");
      long from = start == std::string::npos ? (long)text.size() : (long)start + 1, end = (long)text.size();
      if (zgetfn(view, S("begineditbox"))) object_method(view, S("begineditbox"), made);
      if (zgetfn(view, S("seteditboxcaretposition")))
        object_method(view, S("seteditboxcaretposition"), (void *)(t_ptr_int)end);
      if (zgetfn(view, S("seteditboxhighlightedregion")))
        object_method(view, S("seteditboxhighlightedregion"), (void *)(t_ptr_int)from, (void *)(t_ptr_int)end);
    }
  }
  // jpatchercontroller_createobject detaches d from its wrapper, so it is still owned here.
  object_free(d);
  return made;
}

void jbox_quickref_show(t_object *box, t_object *view, long flags, long inlet) {
  if (!box || !view) return;
  t_object *obj = jbox_get_object(box);
  bool other = obj && obj != box;
  std::vector<std::string> items;
  // Lives on the stack while the menu is tracked; the callback that points to it is removed before
  // this method returns.
  Tracker t = {box, 0, 0, NONE, NONE, NONE, NONE, nullptr, nullptr};
  // Appends one part's lines and notes where its section headers fall. Headers of the box part get
  // a "Box" prefix when there is a separate object, to tell the two parts apart.
  auto fill = [&](t_object *o, long mode, bool boxpart) {
    long n = 0;
    t_symbol *lines[QUICKREF_MAXLINES];
    object_obex_quickref_extended(o, mode, &n, lines);
    for (long i = 0; i < n; i++) {
      std::string s = lines[i] ? lines[i]->s_name : "";
      long at = (long)items.size();
      if (s == "Attributes:") {
        if (boxpart && other) s = "Box Attributes:";
        (boxpart ? t.boxattributes : t.objectattributes) = at;
      } else if (s == "Messages:") {
        if (boxpart && other) s = "Box Messages:";
        (boxpart ? t.boxmessages : t.objectmessages) = at;
      }
      items.push_back(s);
    }
  };
  if (!other || (flags & 1)) fill(box, 4 + ((flags & 1) ? 8 : 0) + ((flags & 2) ? 1 : 0), true);
  // Must be set between the two fills, since it divides the parts. Without a separate object it
  // equals total, and each line counts as a box line.
  t.objectstart = (long)items.size();
  if (other) fill(obj, 4 + ((flags & 2) ? 1 : 0), false);
  t.total = (long)items.size();
  t_object *inletobj = inlet == 0 ? obj : (t_object *)inlet_nth(obj ? obj : box, inlet);
  auto *methods = (t_hashtab *)class_extra_lookup(object_class(obj ? obj : box), S("methods"));

  t_jpopupmenu *m = jpopupmenu_create();
  if (!m) return;
  menu_look(m);
  t_jrgba grey = {0.5, 0.5, 0.5, 1}, blue = {57 / 255., 93 / 255., 157 / 255., 1};
  jpopupmenu_setheadercolor(m, &grey);
  std::vector<zek::quickref::Item> shown;
  // An entry's id is its line index plus 1. Headers use up an index but are not selectable: with
  // "Attributes:" at 0, the first attribute has id 2 and is read back as items[1].
  for (long i = 0; i < t.total; i++) {
    const std::string &s = items[(size_t)i];
    if (is_header(s)) {
      jpopupmenu_addheader(m, s.c_str());
      shown.push_back({0, s, false, false, ""});
      continue;
    }
    char *label = nullptr;
    bool frozen = jbox_quickref_testfrozen(box, obj, i, s.c_str(), &t, &label) != 0;
    bool disabled = jbox_quickref_testdisabled(box, obj, i, s.c_str(), &t, inletobj, inlet, methods) != 0;
    std::string text = frozen && label ? label : s;
    jpopupmenu_additem(m, i + 1, text.c_str(), frozen ? &blue : nullptr, 0, disabled, nullptr);
    shown.push_back({i + 1, text, disabled, frozen, ""});
    if (label) sysmem_freeptr(label);
  }
  jpopupmenu_addheader(m, "Actions:");
  shown.push_back({0, "Actions:", false, false, ""});
  t_symbol *help = nullptr;
  {
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(box, S("description"), &ac, &av);
    if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) help = atom_getsym(av);
    if (av) sysmem_freeptr(av);
  }
  if (help && *help->s_name) {
    const std::string name = help->s_name;
    const std::string texts[ACTIONS] = {"Open \"" + name + "\" Help File", "Open \"" + name + "\" Reference",
                                        "Search for \"" + name + "\" in FileBrowser", "Send Message..."};
    // The action ids follow the last line: with total at 12 they are 13 to 16. The chain of
    // comparisons after the menu relies on the order of texts, so both must change together.
    for (long k = 0; k < ACTIONS; k++) {
      jpopupmenu_additem(m, t.total + 1 + k, texts[k].c_str(), nullptr, 0, 0, nullptr);
      shown.push_back({t.total + 1 + k, texts[k], false, false, ""});
    }
  }
  jpopupmenu_setitemcallback(itemtrack, &t);
  long chosen = show(m, shown, box, view, 0);
  jpopupmenu_setitemcallback(nullptr, nullptr);
  if (jclue_clear) jclue_clear();
  jpopupmenu_destroy(m);
  // Zero or less means that no entry was chosen.
  if (chosen <= 0) return;
  if (chosen == t.total + 1) {
    object_method_typed(box, S("help"), 0, nullptr, nullptr);
  } else if (chosen == t.total + 2) {
    object_method_typed(box, S("reference"), 0, nullptr, nullptr);
  } else if (chosen == t.total + 3) {
    t_object *app = S("zek")->s_thing;
    t_symbol *cls = object_classname(obj ? obj : box);
    if (app) {
      std::string q = std::string("ezquery name contains ") + (cls ? cls->s_name : "");
      t_atom av[2];
      atom_setsym(av, S("@default_query"));
      atom_setsym(av + 1, gensym(q.c_str()));
      object_method_typed(app, S("newfilebrowser"), 2, av, nullptr);
    }
  } else if (chosen == t.total + 4) {
    object_method(view, S("sendboxmsg"), box);
  } else if (chosen <= t.total) {
    // The word is taken from items rather than from the shown text, so a frozen value in braces
    // plays no part.
    std::string word = first_word(items[(size_t)chosen - 1]);
    if (!word.empty()) jbox_quickref_makeobject(box, view, inlet, gensym(word.c_str()));
  }
}

void jbox_objectlist_show(t_object *box, t_object *view) {
  long ncat = 0;
  t_symbol **cats = nullptr;
  finder_getcategories(&ncat, &cats);
  if (ncat <= 0 || !cats) {
    if (cats) sysmem_freeptr(cats);
    return;
  }
  t_jpopupmenu *m = jpopupmenu_create();
  if (!m) {
    sysmem_freeptr(cats);
    return;
  }
  menu_look(m);
  /* dense ids, mapped back through this table */
  std::vector<t_symbol *> byid(1, nullptr);
  std::vector<zek::quickref::Item> shown;
  std::vector<t_jpopupmenu *> subs;
  for (long i = 0; i < ncat; i++) {
    // Each category becomes a submenu, while ids run on across all of them: categories with 3 and
    // 2 classes get ids 1 to 3 and 4 to 5. Slot 0 of the table is null because id 0 means no
    // choice.
    long nc = 0;
    t_symbol **classes = nullptr;
    finder_getclasses(cats[i], &nc, &classes);
    t_jpopupmenu *sub = jpopupmenu_create();
    if (sub) menu_look(sub);
    for (long k = 0; k < nc && classes; k++) {
      long id = (long)byid.size();
      byid.push_back(classes[k]);
      if (sub) jpopupmenu_additem(sub, id, classes[k]->s_name, nullptr, 0, 0, nullptr);
      shown.push_back({id, classes[k]->s_name, false, false, cats[i]->s_name});
    }
    if (sub) {
      jpopupmenu_addsubmenu(m, cats[i]->s_name, sub, 0);
      // Submenus are kept in this list because they must last until the popup has closed; they are
      // destroyed after the main menu.
      subs.push_back(sub);
    }
    if (classes) sysmem_freeptr(classes);
  }
  jpopupmenu_setitemcallback(objectlist_itemtrack, nullptr);
  long chosen = show(m, shown, box, view, -60);
  jpopupmenu_setitemcallback(nullptr, nullptr);
  // The id is checked against the table before use, so a dismissed menu or an id outside it
  // inserts nothing.
  if (chosen > 0 && chosen < (long)byid.size() && byid[(size_t)chosen])
    object_method(view, S("insertboxtext"), box, byid[(size_t)chosen]);
  jpopupmenu_destroy(m);
  for (t_jpopupmenu *s : subs) jpopupmenu_destroy(s);
  sysmem_freeptr(cats);
}

}  // extern "C"
