/* Placeholders: "jbogus" sits in an object box for a missing object,
   "juibogus" stands for a missing box class and writes back the
   dictionary it was made from.  Both take any message and drop it;
   their inlets and outlets grow as cords ask.  Also the assistance line of inlets and
   outlets (the fitted text of the placeholder's picture is the
   graphics', graphics/text/textbox.cpp).  Main thread. */
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "patcher/patcher_upcalls.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_preferences.h"

extern "C" {
/* the box geometry module and the drawing layer, once built */
}

namespace {

// Registers the two placeholder classes once, builds their instances, and words the assistance
// line for a box's inlets and outlets. jbogus_initclass has to run first, since both constructors
// return null until the class pointers are set. juibogus_new applies the dictionary to the
// attributes the class already has, then hands the rest to object_addattrs_fromdictionary, where
// take_entry turns an entry into an attribute whose value the box keeps. The cord and assistance
// functions work on the box's b_firstin and give up when it is null.
enum { ASSIST_MAX = 512, ASSIST_PART = 128, HELPNAME_MAX = 256 };

t_symbol *S(const char *s) { return gensym(s); }
t_class *s_jbogus, *s_juibogus;

// The t_jbox must stay first, because the code casts this record straight to t_object and passes
// it to jbox functions.
typedef struct _juibogus {
  t_jbox box;
  t_symbol *realclass;
} t_juibogus;

void *nothing(t_object *) { return nullptr; }

// Takes the first word of the box's text, so "foo 1 2" asks for the help of "foo". Without a box,
// a text field or a word the name is "jbogus". buf must hold HELPNAME_MAX bytes.
void jbogus_helpname(t_object *x, char *buf) {
  t_object *box = nullptr;
  if (object_obex_lookup(x, S("#B"), &box) == 0 && zek_patcher::is_box(box) && ((t_jbox *)box)->b_textfield) {
    const char *text = (const char *)object_method(((t_jbox *)box)->b_textfield, S("getptr"));
    char word[HELPNAME_MAX] = {0};
    // The width 255 leaves one byte of word for the closing zero; a longer word is cut. Blank text
    // leaves word empty, as it was initialised.
    if (text) sscanf(text, "%255s", word);
    if (word[0]) {
      snprintf(buf, HELPNAME_MAX, "%s", word);
      char help[HELPNAME_MAX] = {0};
      // buf already holds the word itself, so a lookup that finds nothing leaves that as the
      // answer.
      if (nametab_helpname(help, S(word)) && help[0]) snprintf(buf, HELPNAME_MAX, "%s", help);
      return;
    }
  }
  snprintf(buf, HELPNAME_MAX, "jbogus");
}

t_symbol *juibogus_postname(t_juibogus *x) { return x->realclass; }
void juibogus_helpname(t_juibogus *x, char *buf) {
  snprintf(buf, HELPNAME_MAX, "%s", x->realclass ? x->realclass->s_name : "juibogus");
}

void juibogus_paint(t_juibogus *x, t_object *view) {
  t_jgraphics *g = zek::patcher_up::patcherview_get_jgraphics(view);
  if (!g) return;
  t_rect r;
  jbox_get_rect_for_view((t_object *)x, view, &r);
  jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_stroke(g);
  // This colour stands when the box has no patcher to ask for "boguscolor".
  t_jrgba bogus = {0.73, 0.62, 0.52, 0.35};
  if (x->box.b_patcher) object_attr_getcolor(x->box.b_patcher, S("boguscolor"), &bogus);
  jgraphics_set_source_rgba(g, bogus.red, bogus.green, bogus.blue, bogus.alpha);
  jgraphics_diagonal_line_fill(g, 5, 0, 0, r.width, r.height);
  std::string text = "(" + std::string(x->realclass ? x->realclass->s_name : "juibogus") + ")";
  t_rect inner = {0, 0, r.width, r.height};
  t_jrgba grey = {0.6, 0.6, 0.6, 1};
  t_symbol *font = zek::patcher_up::preferences_getsym("system_fontname");
  jgraphics_textbox(g, text.c_str(), &inner, &grey, 9, font ? font : S("Arial"), 0, 1, 0.1, 10, 24);
}

void *juibogus_classnew(t_symbol *s, long argc, t_atom *argv) { return juibogus_new(s, argc, argv); }

/* the value of one entry, taken for the box to keep: held objects are
   copied so the attribute never points into the caller's dictionary (an
   array's elements too: a dictionary inside one would be freed with the
   document and written back as nothing) */
void take_entry(t_object *box, t_symbol *key, long ac, t_atom *av) {
  t_atom one;
  char ownkey[300];
  // The copy is kept in the box's obex under a name made from the entry's: "range" gives
  // "bogus_value_range".
  snprintf(ownkey, sizeof ownkey, "bogus_value_%s", key->s_name);
  bool holds = false;
  // Null object atoms do not count as held objects; a list with no others is stored as plain
  // atoms.
  for (long i = 0; i < ac; i++) holds = holds || (atom_gettype(av + i) == ATOM_OBJECT && atom_getobj(av + i));
  if (ac == 1 && holds) {
    t_object *copy = (t_object *)object_clone((t_object *)atom_getobj(av));
    if (!copy) return;
    object_obex_store(box, S(ownkey), copy);
    atom_setobj(&one, copy);
    av = &one;
  } else if (holds) {
    // view only wraps the caller's atoms for cloning. It does not get the owning flag set on the
    // copy below, as its elements still belong to the caller's dictionary.
    t_atomarray *view = atomarray_new(ac, av);
    t_atomarray *copy = view ? atomarray_clone(view) : nullptr;
    if (view) object_free(view);
    if (!copy) return;
    atomarray_flags(copy, ATOMARRAY_OWNS_OBJECTS);
    object_obex_store(box, S(ownkey), (t_object *)copy);
    // From here ac and av describe the copy's own atoms, so the attribute is made from the cloned
    // objects and not from the caller's.
    atomarray_getatoms(copy, &ac, &av);
  }
  object_addattr_atoms(box, key->s_name, S("atom"), 0, ac, av);
}

}  // namespace

extern "C" void *jbogus_new(void) { return s_jbogus ? object_alloc(s_jbogus) : nullptr; }

extern "C" void jbogus_initclass(void) {
  if (s_jbogus) return;
  t_class *c = class_new("jbogus", (method)jbogus_new, nullptr, sizeof(t_object), nullptr, 0);
  c->c_noinlet = 1;
  class_addmethod(c, (method)nothing, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)nothing, "float", ATOM_FLOAT, 0);
  for (const char *m : {"bang", "list", "anything"}) class_addmethod(c, (method)nothing, m, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)jbogus_helpname, "helpname", ATOM_UNTYPED, 0);
  class_register(S("box"), c);
  s_jbogus = c;

  c = class_new("juibogus", (method)juibogus_classnew, (method)jbox_free, sizeof(t_juibogus), nullptr, ATOM_VARIABLE,
                0);
  // jbox_new tests this flag to find the patcher and the box data in one dictionary. Without it
  // the first argument would be read as the patcher.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  c->c_noinlet = 1;
  jbox_initclass(c, 0);
  // Being an attribute, realclass can be filled by attr_dictionary_process, and
  // object_addattrs_fromdictionary then skips it as already present.
  class_addattr(c, attr_offset_new("realclass", S("symbol"), 0, nullptr, nullptr, offsetof(t_juibogus, realclass)));
  class_addmethod(c, (method)nothing, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)nothing, "float", ATOM_FLOAT, 0);
  for (const char *m : {"bang", "list", "anything", "mousedown"}) class_addmethod(c, (method)nothing, m, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)juibogus_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)juibogus_postname, "postname", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)juibogus_helpname, "helpname", ATOM_UNTYPED, 0);
  class_register(S("box"), c);
  s_juibogus = c;
}

extern "C" void *juibogus_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d || !s_juibogus) return nullptr;
  t_juibogus *x = (t_juibogus *)object_alloc(s_juibogus);
  if (!x) return nullptr;
  // JBOX_NODRAWBOX clears b_outline, as juibogus_paint strokes its own border. JBOX_GROWBOTH makes
  // jbox_new leave out the refitting to a line count.
  jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_FLAG3 | JBOX_GROWBOTH, argc, argv);
  // The box is its own object. jbogus_makeinlet, jbogus_makeoutlet and assist_getstring read
  // b_firstin and would refuse the box if it were null.
  x->box.b_firstin = (t_object *)x;
  /* applied before the entries are copied in: applying after would point
     the copied attributes back into the caller's dictionary */
  attr_dictionary_process(x, d);
  object_addattrs_fromdictionary((t_object *)x, d);
  // Comes last, so the patcher hears "newobject" when the leftover entries are already attributes.
  jbox_ready(&x->box);
  return x;
}

extern "C" void object_addattrs_fromdictionary(t_object *box, t_dictionary *d) {
  if (!box || !d) return;
  t_atom one;
  atom_setlong(&one, 1);
  for (t_symbol *k : zek_patcher::keys_in_order(d)) {
    // A key that already names an attribute is left alone, so values applied by the class are not
    // replaced and a second call does not add an entry twice.
    if (k == S("arguments") || k == S("#P") || object_attr_get(box, k)) continue;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, k, &ac, &av)) continue;
    take_entry(box, k, ac, av);
    // "save" is set to 1 on the new attribute so that the entry is written back with the box;
    // "bogus" marks it as not belonging to the class.
    object_attr_addattr_atoms(box, k->s_name, "save", S("char"), 0, 1, &one);
    object_attr_addattr_atoms(box, k->s_name, "bogus", S("char"), 0, 1, &one);
  }
}

/* A cord from a damaged document may name any number: a placeholder makes
   inlets and outlets up to this many, and beyond it the cord is refused
   as for any box (a billion outlets hung the loader). */
constexpr long PLACEHOLDER_MAX_IO = 4096;

// n counts from 0, and the gaps are filled too: with one inlet present, n = 3 appends three,
// giving inlets 0 to 3.
extern "C" t_object *jbogus_makeinlet(t_jbox *b, long n) {
  t_object *o = b ? b->b_firstin : nullptr;
  if (!o || n < 0 || n >= PLACEHOLDER_MAX_IO) return nullptr;
  while (jbox_numinlets(b) <= n)
    if (!inlet_append(o, o, nullptr, nullptr)) return nullptr;
  jbox_io(b);
  return (t_object *)jbox_getinlet(b, n);
}

// Grows outlets as jbogus_makeinlet grows inlets: n = 0 on a box without outlets makes one, and an
// n already covered adds nothing.
extern "C" t_object *jbogus_makeoutlet(t_jbox *b, long n) {
  t_object *o = b ? b->b_firstin : nullptr;
  if (!o || n < 0 || n >= PLACEHOLDER_MAX_IO) return nullptr;
  while (jbox_numoutlets(b) <= n)
    if (!outlet_append(o, nullptr, nullptr)) return nullptr;
  jbox_io(b);
  return (t_object *)outlet_nth(o, n);
}

/* ---- assistance ---- */

namespace {

bool skipped_message(const t_messlist *m) {
  const char *n = m->m_sym ? m->m_sym->s_name : "";
  if (!n[0] || m->m_type[0] == ATOM_UNTYPED || !strcmp(n, "preset")) return true;
  // Drops "in" or "ft" followed by exactly one digit, such as "in1" or "ft2". "int" stays because
  // its third character is no digit, and "in10" because a fourth follows.
  return (!strncmp(n, "in", 2) || !strncmp(n, "ft", 2)) && n[2] >= '0' && n[2] <= '9' && !n[3];
}

std::string message_names(t_object *o) {
  t_class *c = object_class(o);
  if (!c || !c->c_messlist) return "";
  std::string out;
  int listed = 0;
  // Entry 0 of the message list is passed over, and an entry without a symbol ends the list.
  for (long i = 1; i < c->c_messcount; i++) {
    const t_messlist *m = &c->c_messlist[i];
    if (!m->m_sym) break;
    if (skipped_message(m)) continue;
    // The dots appear only when a fifth name qualifies: five give "bang,int,float,list...", while
    // exactly four are listed without dots.
    if (listed == 4) {
      out += "...";
      break;
    }
    if (listed) out += ",";
    out += m->m_sym->s_name;
    listed++;
  }
  return out;
}

}  // namespace

// kind 2 is an outlet and other kinds are treated as inlets. index counts from 0 but is shown from
// 1. text must hold ASSIST_MAX bytes and stays untouched when the box has no object.
extern "C" void assist_getstring(t_jbox *b, long kind, long index, char *text, long *inletkind) {
  if (!b || !text) return;
  t_object *o = b->b_firstin;
  if (!o) return;
  text[0] = 0;
  const char *desc = jbox_getdescription(b)->s_name;
  const char *name = b->b_varname ? b->b_varname->s_name : "";
  if (inletkind) *inletkind = 0;
  if (zgetfn(o, S("assist"))) {
    // The object's own "assist" writes straight after this prefix. A box with a name but no
    // description gets no prefix.
    if (desc[0] && name[0]) snprintf(text, ASSIST_MAX, "%s (%s): ", desc, name);
    else if (desc[0]) snprintf(text, ASSIST_MAX, "%s: ", desc);
    object_method(o, S("assist"), b, (void *)(t_ptr_int)kind, (void *)(t_ptr_int)index, text + strlen(text));
    if (kind == 1 && inletkind && zgetfn(o, S("inletinfo"))) {
      char cold = 0;
      object_method(o, S("inletinfo"), b, (void *)(t_ptr_int)index, &cold);
      *inletkind = cold;
    }
    return;
  }
  char namepart[ASSIST_PART] = "", typepart[ASSIST_PART] = "";
  if (name[0]) snprintf(namepart, sizeof namepart, "(%s) ", name);
  if (kind == 2) {
    // An outlet of a class without a description gets an empty line. Otherwise description "Gain",
    // name "g1", index 1 and type "signal" give "Gain (g1) outlet 2 (signal)".
    if (!desc[0]) return;
    t_outlet *out = outlet_nth(o, index);
    if (out && out->o_type) snprintf(typepart, sizeof typepart, "(%s)", out->o_type->s_name);
    snprintf(text, ASSIST_MAX, "%s %soutlet %ld %s", desc, namepart, index + 1, typepart);
  } else if (index > 0) {
    t_inlet *in = (t_inlet *)inlet_nth(o, index);
    if (in && in->i_type) snprintf(typepart, sizeof typepart, "(%s)", in->i_type->s_name);
    snprintf(text, ASSIST_MAX, "%s %sinlet %ld %s", desc, namepart, index + 1, typepart);
  } else {
    // The first inlet lists message names instead of a type; a patcher lists none. The names are
    // cut at ASSIST_PART - 3 = 125 characters.
    std::string names = zek_patcher::is_patcher(o) ? "" : message_names(o);
    if (names.empty()) snprintf(text, ASSIST_MAX, "%s %sinlet 1", desc, namepart);
    else snprintf(text, ASSIST_MAX, "%s %sinlet 1 (%.*s)", desc, namepart, ASSIST_PART - 3, names.c_str());
  }
}
