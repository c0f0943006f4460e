/* The search field "searchentry": a one-line text the user types into,
   showing a grey prompt while empty.  Committing it (return, or the
   "search" message) tells the attached clients "searchtext" with the
   address of a pointer to the UTF-8 text.  Main thread. */
#include <cstddef>
#include <string>

#include "zek/zek.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_jweb.h"
#include "zek/zek_patcherview.h"

namespace {

/* the box takes the keyboard focus (JBOX_HILITE): typing reaches it */
enum {
  SEARCHENTRY_CLASS_FLAGS = JBOX_COLOR | JBOX_FIXWIDTH,
  SEARCHENTRY_BOX_FLAGS = JBOX_DRAWFIRSTIN | JBOX_FLAG3 | JBOX_GROWY | JBOX_DRAWBACKGROUND | JBOX_FONTATTR | JBOX_HILITE
};

t_class *s_class;
t_symbol *S(const char *s) { return gensym(s); }

// The strings are pointers because object_alloc hands out raw memory and runs no C++ constructors;
// searchentry_new makes them and searchentry_free deletes them.
struct t_searchentry {
  t_jbox box;
  t_symbol *emptytext;
  char output_on_keypress;
  // When 0, committing the same text twice in a row notifies once.
  char repetitious;
  std::string *text;
  std::string *last; /* the text last committed */
};

// last is updated before the notification, so a client that commits again from inside it finds
// nothing new, unless repetitious is set.
void commit(t_searchentry *x) {
  if (!x->repetitious && *x->last == *x->text) return;
  *x->last = *x->text;
  // Clients get the address of this local pointer, so they must read or copy the text during the
  // call.
  const char *ptr = x->text->c_str();
  object_notify(x, S("searchtext"), &ptr);
}

// Joins the arguments with single spaces: foo 1 2.5 gives "foo 1 2.500000", as to_string writes
// six decimals. An atom of another type adds only its space.
std::string joined(long ac, t_atom *av) {
  std::string s;
  for (long i = 0; i < ac; i++) {
    if (i) s += ' ';
    if (atom_gettype(av + i) == ATOM_SYMBOL) s += atom_getsym(av + i)->s_name;
    else if (atom_gettype(av + i) == ATOM_LONG) s += std::to_string(atom_getlong(av + i));
    else if (atom_gettype(av + i) == ATOM_FLOAT) s += std::to_string(atom_getfloat(av + i));
  }
  return s;
}

// Goes through UTF-16, where a character above 0xFFFF needs two units: 0x1F600 less 0x10000 is
// 0xF600, which gives 0xD83D and 0xDE00. Values past 0x10FFFF have no such pair and are dropped.
void append_utf8(std::string &s, unsigned long c) {
  if (c > 0x10FFFF) return;
  char16_t u[2];
  long n = 1;
  if (c < 0x10000) {
    u[0] = (char16_t)c;
  } else {
    c -= 0x10000;
    u[0] = (char16_t)(0xD800 | (c >> 10));
    u[1] = (char16_t)(0xDC00 | (c & 0x3FF));
    n = 2;
  }
  long len = 0;
  if (char *utf8 = charset_unicodetoutf8(u, n, &len)) {
    s.append(utf8, (size_t)len);
    sysmem_freeptr(utf8);
  }
}

// Replaces the text without telling the clients; no arguments empty it.
void searchentry_set(t_searchentry *x, t_symbol *, long ac, t_atom *av) {
  *x->text = joined(ac, av);
  jbox_redraw(&x->box);
}

// Without arguments, commits what has been typed so far.
void searchentry_search(t_searchentry *x, t_symbol *s, long ac, t_atom *av) {
  if (ac) searchentry_set(x, s, ac, av);
  commit(x);
}

// Answers 1 for a key it used and 0 for one it leaves alone. There is no cursor: typing adds at
// the end, and both delete keys remove from the end.
long searchentry_key(t_searchentry *x, t_object *, long keycode, long, long textcharacter) {
  if (keycode == JKEY_RETURN) {
    commit(x);
    return 1;
  }
  if (keycode == JKEY_BACKSPACE || keycode == JKEY_DELETE) {
    /* one whole UTF-8 character */
    while (!x->text->empty() && ((unsigned char)x->text->back() & 0xC0) == 0x80) x->text->pop_back();
    // The loop has dropped the continuation bytes and this drops the lead byte: for C3 A9 the loop
    // takes A9 and this takes C3.
    if (!x->text->empty()) x->text->pop_back();
  } else if (textcharacter >= 32 && textcharacter != 127) {
    append_utf8(*x->text, (unsigned long)textcharacter);
  } else {
    return 0;
  }
  jbox_redraw(&x->box);
  if (x->output_on_keypress) commit(x);
  return 1;
}

void searchentry_paint(t_searchentry *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r{};
  jbox_get_rect_for_view((t_object *)x, view, &r);
  if (!g) return;
  t_jrgba white{1, 1, 1, 1}, border{0.6, 0.6, 0.6, 1}, ink{0, 0, 0, 1}, grey{0.55, 0.55, 0.55, 1};
  // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp and
  // inside the box.
  jgraphics_rectangle_rounded(g, 0.5, 0.5, r.width - 1, r.height - 1, r.height / 2, r.height / 2);
  jgraphics_set_source_jrgba(g, &white);
  // Keeps the path, which the border stroke below uses again.
  jgraphics_fill_preserve(g);
  jgraphics_set_source_jrgba(g, &border);
  jgraphics_set_line_width(g, 1);
  jgraphics_stroke(g);
  bool empty = x->text->empty();
  const char *shown = empty ? (x->emptytext ? x->emptytext->s_name : "") : x->text->c_str();
  t_jfont *font = jfont_create(x->box.b_fontname ? x->box.b_fontname->s_name : "Arial", 0, 0,
                               x->box.b_fontsize > 0 ? x->box.b_fontsize : 11.6);
  t_jtextlayout *l = jtextlayout_withbgcolor(g, &white);
  if (l && font) {
    jtextlayout_settextcolor(l, empty ? &grey : &ink);
    // Leaves out the rounded ends: a box of 200 by 22 gets text from x 11, 178 wide.
    jtextlayout_set(l, shown, font, r.height / 2, 0, r.width - r.height, r.height,
                    JGRAPHICS_TEXT_JUSTIFICATION_LEFT | JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED, 3);
    jtextlayout_draw(l, g);
  }
  if (l) jtextlayout_destroy(l);
  if (font) jfont_destroy(font);
}

void *searchentry_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_searchentry *)object_alloc(s_class);
  if (!x) return nullptr;
  // The strings and the empty prompt must be there before the attributes are read, so that a saved
  // emptytext replaces the default.
  x->text = new std::string();
  x->last = new std::string();
  x->emptytext = S("");
  jbox_new(&x->box, SEARCHENTRY_BOX_FLAGS, ac, av);
  x->box.b_firstin = (t_object *)x;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void searchentry_free(t_searchentry *x) {
  jbox_free(&x->box);
  delete x->text;
  delete x->last;
}

}  // namespace

// Registers the class once; s_class is both the guard and what searchentry_new allocates from.
extern "C" void searchentry_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("searchentry", (method)searchentry_new, (method)searchentry_free,
                         (long)sizeof(t_searchentry), nullptr, ATOM_VARIABLE, 0);
  // Makes the constructor receive a dictionary, without which searchentry_new gives up.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, SEARCHENTRY_CLASS_FLAGS);
  class_addmethod(c, (method)searchentry_set, "set", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)searchentry_search, "search", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)searchentry_key, "key", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)searchentry_paint, "paint", ATOM_UNTYPED, 0);
  class_addattr(c, attr_offset_new("emptytext", S("symbol"), 0, nullptr, nullptr, offsetof(t_searchentry, emptytext)));
  class_addattr(c, attr_offset_new("output_on_keypress", S("char"), 0, nullptr, nullptr,
                                   offsetof(t_searchentry, output_on_keypress)));
  class_addattr(c, attr_offset_new("repetitious", S("char"), 0, nullptr, nullptr, offsetof(t_searchentry, repetitious)));
  class_attr_addattr_parse(c, "patching_rect", "default", S("float64"), 0, "0. 0. 200. 22.");
  class_register(S("box"), c);
  s_class = c;
}
