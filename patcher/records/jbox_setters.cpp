/* Box attribute setters that do more than store: rectangles (through the
   size rules), the scripting name kept unique in its patcher, palette
   colours, the presentation switch, fonts that keep a text box's
   proportions, and the name a box is described by.  Main thread. */
#include <cstdio>
#include <cstring>

#include "patcher/patcher_upcalls.h"
#include "patcher/records/jbox_private.h"
#include "zek/zek_preferences.h"
#include "kernel/symbols/literal_symbol.h"

// Turns attribute values into changes of a box's fields, and tells the patcher or redraws where
// others depend on the result. The jbox_attrset functions check the arguments, convert the atoms
// and hand over to a plain setter or to the rectangle calls, so the side effects sit in one place
// for callers from code and from attributes. Font changes go through jbox_updatefont, which
// measures the text before the change and refits it after. The last function builds the name a box
// is described by.
#define SYM(lit) ZEK_LITERAL_SYMBOL(lit)

extern "C" {
/* the preferences */
}

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// A need of 0 lets av be null, which is how the rectangle setters pass an empty list on.
bool ok(t_jbox *b, void *attr, long ac, t_atom *av, long need) { return b && attr && ac >= need && (need == 0 || av); }

void notify(t_jbox *b, const char *what) { jpatcher_boxnotify(b->b_patcher, b, S(what)); }

// Three components from 0 to 255 per row; jbox_attrsetcolor picks the row by index and divides by
// 255.
const unsigned char kPalette[16][3] = {{255, 255, 255}, {204, 156, 97},  {255, 189, 156}, {204, 140, 140},
                                        {255, 156, 156}, {255, 227, 23},  {40, 204, 140},  {74, 156, 97},
                                        {97, 156, 156},  {156, 179, 255}, {194, 181, 207}, {153, 153, 255},
                                        {102, 102, 204}, {153, 102, 153}, {255, 92, 174},  {255, 138, 215}};

/* the old text form's sizes are in character heights */
double scaled_oldsize(t_jbox *b, double size) {
  // Only boxes in a patcher with fileversion 0 are converted. With a ratio of 1.25, size 12
  // becomes 12 * 1.3333 / 1.25 = 12.8. A font that can't be made, or a ratio that isn't positive,
  // leaves the size as given.
  if (!b->b_patcher || b->b_patcher->fileversion != 0) return size;
  t_jfont *font = jfont_create(b->b_fontname ? b->b_fontname->s_name : "Arial", 0, 0, size);
  if (!font) return size;
  double ratio = jfont_get_heighttocharheightratio(font);
  jfont_destroy(font);
  return ratio > 0 ? size * 1.333333333333 / ratio : size;
}

bool fixwidth_on_fontchange() { return zek::patcher_up::preferences_getlong("fixwidthonfontchange") != 0; }

}  // namespace

/* ---- rectangles ---- */

extern "C" t_zek_err jbox_attrset_patching_rect(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 0)) return -1;
  return jbox_setrect_fromatoms(b, SYM("patching_rect"), ac, av);
}
extern "C" t_zek_err jbox_attrset_presentation_rect(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 0)) return -1;
  return jbox_setrect_fromatoms(b, SYM("presentation_rect"), ac, av);
}
extern "C" t_zek_err jbox_attrset_rect(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 0)) return -1;
  // The presentation result is dropped; the caller hears only how the patching rectangle went.
  jbox_setrect_fromatoms(b, SYM("presentation_rect"), ac, av);
  return jbox_setrect_fromatoms(b, SYM("patching_rect"), ac, av);
}
extern "C" t_zek_err jbox_attrset_patching_position(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 0)) return -1;
  // Passes on two atoms at most, so a list of four can't reach the size through a position
  // attribute.
  return jbox_setrect_fromatoms(b, SYM("patching_rect"), ac > 2 ? 2 : ac, av);
}
extern "C" t_zek_err jbox_attrset_presentation_position(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 0)) return -1;
  return jbox_setrect_fromatoms(b, SYM("presentation_rect"), ac > 2 ? 2 : ac, av);
}
extern "C" t_zek_err jbox_attrset_position(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 0)) return -1;
  jbox_attrset_presentation_position(b, attr, ac, av);
  return jbox_attrset_patching_position(b, attr, ac, av);
}
namespace {
// Reads the current rectangle first to keep its x and y, then sets it whole through jbox_setrect.
// Exactly two atoms are accepted.
t_zek_err set_size(t_jbox *b, t_symbol *name, long ac, t_atom *av) {
  if (ac != 2 || !av) return -1;
  t_rect r = {0, 0, 0, 0};
  jbox_getrect(b, name, &r);
  return jbox_setrect(b, name, r.x, r.y, (float)atom_getfloat(av), (float)atom_getfloat(av + 1));
}
}  // namespace
extern "C" t_zek_err jbox_attrset_patching_size(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!b || !attr) return -1;
  return set_size(b, SYM("patching_rect"), ac, av);
}
extern "C" t_zek_err jbox_attrset_presentation_size(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!b || !attr) return -1;
  return set_size(b, SYM("presentation_rect"), ac, av);
}
extern "C" t_zek_err jbox_attrset_size(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!b || !attr) return -1;
  // An error here returns before the patching rectangle is touched, unlike jbox_attrset_position,
  // which goes on regardless.
  t_zek_err err = set_size(b, SYM("presentation_rect"), ac, av);
  if (err) return err;
  return set_size(b, SYM("patching_rect"), ac, av);
}

/* ---- scripting name ---- */

extern "C" void jbox_setname(t_jbox *b, t_symbol *name) {
  if (!b) return;
  if (!name) name = SYM("");
  if (name == b->b_varname) return;
  t_jpatcher *p = b->b_patcher;
  t_symbol *candidate = name;
  if (p && name->s_name[0]) {
    t_object *found = jpatcher_getnamedbox(p, candidate);
    if (found) {
      if (found == (t_object *)b) return;
      char base[512];
      snprintf(base, sizeof base, "%s", name->s_name);
      size_t len = strlen(base);
      // Drops a trailing bracket part so that numbers don't pile up: when "osc[3]" is taken the
      // search restarts from "osc" and tries "osc[1]", then "osc[2]", not "osc[3][1]".
      if (len && base[len - 1] == ']') {
        if (char *open = strrchr(base, '[')) *open = 0;
      }
      char text[512];
      for (long n = 1; found; n++) {
        int w = snprintf(text, sizeof text, "%s[%ld]", base, n);
        if (w < 0 || (size_t)w >= sizeof text) return;  // no candidate fits: keep the old name
        candidate = gensym(text);
        found = jpatcher_getnamedbox(p, candidate);
        // The box already holds this candidate, so it keeps its name. A box called "osc[1]" that
        // asks for a taken "osc" ends here.
        if (found == (t_object *)b) return;
      }
      // Records which name was given in place of the wanted one; reached only when the two differ.
      jpatcher_appendnamechange(p, name, candidate);
    }
  }
  // Sent while b_varname still holds the old name, and varname_set once it holds the new one, so a
  // listener can read the matching name each time.
  if (b->b_varname && b->b_varname->s_name[0]) notify(b, "varname_unset");
  b->b_varname = candidate;
  notify(b, "varname_set");
}

extern "C" t_zek_err jbox_attrset_varname(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 1)) return -1;
  jbox_setname(b, atom_getsym(av));
  return 0;
}

/* ---- colour and flags ---- */

extern "C" void jbox_setcolor(t_jbox *b, t_jrgba *c) {
  if (!b || !c) return;
  b->b_color = *c;
  notify(b, "color");
  jbox_redraw(b);
}

// One atom is a palette index, three are red, green and blue, and a fourth is alpha, which is
// otherwise 1. Two atoms fit neither form and are refused.
extern "C" t_zek_err jbox_attrsetcolor(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 1)) return -1;
  t_jrgba c = {1, 1, 1, 1};
  if (ac == 1) {
    long i = (long)atom_getlong(av);
    // An index out of range falls back to entry 0 instead of failing.
    if (i < 0 || i > 15) i = 0;
    c = {kPalette[i][0] / 255.0, kPalette[i][1] / 255.0, kPalette[i][2] / 255.0, 1};
  } else if (ac == 2) {
    return -1;
  } else {
    c.red = (float)atom_getfloat(av);
    c.green = (float)atom_getfloat(av + 1);
    c.blue = (float)atom_getfloat(av + 2);
    c.alpha = ac > 3 ? (float)atom_getfloat(av + 3) : 1;
  }
  jbox_setcolor(b, &c);
  return 0;
}

extern "C" void jbox_sethidden(t_jbox *b, long flag) {
  if (!b) return;
  b->b_hidden = flag != 0;
  notify(b, "hidden");
  jbox_redraw(b);
}

extern "C" void jbox_setignoreclick(t_jbox *b, long flag) {
  if (!b) return;
  char old = b->b_ignoreclick;
  b->b_ignoreclick = (char)flag;
  notify(b, "ignoreclick");
  // The annotation attribute is disabled while clicks are ignored. Testing the old value too lets
  // a change from 1 to 0 enable it again, while 0 to 0 makes no call.
  if (flag || old) object_attr_setdisabled(b, SYM("annotation"), flag);
}

extern "C" void jbox_setopaque(t_jbox *b, long flag) {
  if (!b) return;
  b->b_opaque = flag != 0;
  notify(b, "opaque");
}

extern "C" void jbox_setuseimagebuffer(t_jbox *b, long flag) {
  if (!b) return;
  b->b_useimagebuffer = flag != 0;
  notify(b, "useimagebuffer");
}

extern "C" void jbox_setpresentation(t_jbox *b, long flag) {
  if (!b) return;
  char on = flag != 0;
  // This early return protects the layout: switching on a box that is already on would overwrite
  // its presentation rectangle with the patching one.
  if (on == b->b_presentation) return;
  b->b_presentation = on;
  if (on) {
    // A box enters the presentation at its patching place and size. Leaving clears the rectangle,
    // so a later return starts from the patching one again.
    t_rect r = b->b_patching_rect;
    jbox_setrect(b, SYM("presentation_rect"), r.x, r.y, r.width, r.height);
  } else {
    b->b_presentation_rect = {0, 0, 0, 0};
  }
  notify(b, "presentation");
  jbox_redraw(b);
}

// Each generated setter needs one atom and passes it as a long; turning it into 0 or 1 is left to
// the function called.
#define FLAG_SETTER(name, fn)                                                     \
  extern "C" t_zek_err jbox_attrset_##name(t_jbox *b, void *attr, long ac, t_atom *av) { \
    if (!ok(b, attr, ac, av, 1)) return -1;                                       \
    fn(b, (long)atom_getlong(av));                                                \
    return 0;                                                                     \
  }
FLAG_SETTER(hidden, jbox_sethidden)
FLAG_SETTER(ignoreclick, jbox_setignoreclick)
FLAG_SETTER(opaque, jbox_setopaque)
FLAG_SETTER(useimagebuffer, jbox_setuseimagebuffer)
FLAG_SETTER(presentation, jbox_setpresentation)
#undef FLAG_SETTER

namespace {
// The field owns its copy of the text. An empty or null symbol, or a failed allocation, leaves it
// null, so null stands for no text.
void set_text(char **field, t_symbol *s) {
  sysmem_freeptr(*field);
  *field = nullptr;
  if (!s || !s->s_name[0]) return;
  size_t n = strlen(s->s_name) + 1;
  *field = (char *)sysmem_newptr((long)n);
  if (*field) memcpy(*field, s->s_name, n);
}
}  // namespace

extern "C" t_zek_err jbox_attrset_hint(t_jbox *b, void *attr, long ac, t_atom *av) {
  // A number is refused instead of being turned into text.
  if (!ok(b, attr, ac, av, 1) || atom_gettype(av) != ATOM_SYMBOL) return -1;
  set_text(&b->b_hint, atom_getsym(av));
  return 0;
}

extern "C" t_zek_err jbox_attrset_annotation(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 1) || atom_gettype(av) != ATOM_SYMBOL) return -1;
  set_text(&b->b_annotation, atom_getsym(av));
  notify(b, "annotation");
  return 0;
}

/* ---- fonts ---- */

extern "C" void jbox_fontchanged(t_jbox *b) {
  if (!b) return;
  // The rectangles are checked against the new font before listeners are told, so they see the
  // final size.
  jbox_validaterects(b);
  notify(b, "fontchanged");
  jbox_redraw(b);
}

extern "C" void jbox_updatefont(t_jbox *b, t_symbol *name, double size, long face) {
  if (!b) return;
  /* a box without text that keeps the box's own fitting has nothing to
     fit: the preference need not be read (a box being made, before its
     text field) */
  method measure = zgetfn((t_object *)b, SYM("measuretext"));
  bool idle = !b->b_textfield && measure == (method)jbox_measuretext &&
              zgetfn((t_object *)b, SYM("fontfixwidth")) == (method)jbox_fontfixwidth;
  // The tests run in this order so that an idle box never reads the preference.
  bool keep = !idle && measure && fixwidth_on_fontchange();
  long lines[2] = {0, 0};
  double ratio[2] = {0, 0};
  if (keep) {
    // Must run before the font fields change, since the line count and ratio describe the text in
    // the old font. Index 0 belongs to the patching rectangle and index 1 to the presentation one.
    object_method(b, SYM("measuretext"), SYM("patching_rect"), &lines[0], &ratio[0]);
    if (b->b_presentation) object_method(b, SYM("measuretext"), SYM("presentation_rect"), &lines[1], &ratio[1]);
  }
  if (name) b->b_fontname = name;
  b->b_fontsize = size;
  b->b_fontface = (char)face;
  if (keep) {
    // With the new font in place, the fitting gets the old line count by value and the ratio by
    // address. Both are sent as messages, so a class with its own methods for them is served as
    // well.
    object_method(b, SYM("fontfixwidth"), SYM("patching_rect"), (void *)(t_ptr_int)lines[0], &ratio[0]);
    if (b->b_presentation)
      object_method(b, SYM("fontfixwidth"), SYM("presentation_rect"), (void *)(t_ptr_int)lines[1], &ratio[1]);
  }
  jbox_fontchanged(b);
}

// This and the two setters after it change one property and pass the box's current values for the
// others, so each gets the same refitting.
extern "C" void jbox_setfontname(t_jbox *b, t_symbol *name) {
  if (b && name) jbox_updatefont(b, name, b->b_fontsize, b->b_fontface);
}
extern "C" void jbox_setfontsize(t_jbox *b, double size) {
  if (b) jbox_updatefont(b, b->b_fontname, size, b->b_fontface);
}
extern "C" void jbox_setfontface(t_jbox *b, long face) {
  if (b) jbox_updatefont(b, b->b_fontname, b->b_fontsize, face);
}

extern "C" t_zek_err jbox_attrset_fontname(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 1) || atom_gettype(av) != ATOM_SYMBOL) return -1;
  jbox_setfontname(b, atom_getsym(av));
  return 0;
}
extern "C" t_zek_err jbox_attrset_fontsize(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 1)) return -1;
  jbox_setfontsize(b, scaled_oldsize(b, (float)atom_getfloat(av)));
  return 0;
}
extern "C" t_zek_err jbox_attrset_fontface(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!ok(b, attr, ac, av, 1)) return -1;
  long face;
  switch (atom_gettype(av)) {
    case ATOM_LONG: face = (long)atom_getlong(av); break;
    case ATOM_SYMBOL: {
      t_symbol *s = atom_getsym(av);
      // The numbers are bits: 1 for bold and 2 for italic, together 3. An unknown word gives 0,
      // the plain face.
      face = s == SYM("bold") ? 1 : s == SYM("italic") ? 2 : s == SYM("bold_italic") ? 3 : 0;
      break;
    }
    // An atom of another type, such as a float, changes nothing yet reports success.
    default: return 0;
  }
  jbox_setfontface(b, face);
  return 0;
}

// Stores the font directly, without the measuring and refitting of jbox_updatefont. A size of 0 or
// less, or a number without a font name, keeps the current value.
extern "C" void jbox_bfont(t_jbox *b, long size, long fontnumber) {
  if (!b) return;
  t_symbol *name = fontinfo_getname((short)fontnumber);
  if (name && name->s_name[0]) b->b_fontname = name;
  if (size > 0) b->b_fontsize = (double)size;
  // Sent as a message, not called directly, so that a class's own fontchanged method gets it.
  object_method(b, SYM("fontchanged"));
}

/* ---- description ---- */

extern "C" t_symbol *jbox_getdescription(t_jbox *b) {
  if (!b) return SYM("");
  t_object *o = jbox_getobject(b);
  t_symbol *name = jbox_getclassname(b);
  // When the class name counts more than one object, it is too vague: the object's helpname is
  // tried, or failing that method the first word of the box's text.
  if (o && nametab_objectcount(name->s_name) > 1) {
    if (zgetfn(o, SYM("helpname"))) {
      char buf[256] = {0};
      object_method(o, SYM("helpname"), buf);
      // Ends the text within the buffer even if the method filled it; an empty answer keeps the
      // class name.
      buf[255] = 0;
      if (buf[0]) name = gensym(buf);
    } else if (b->b_binbuf) {
      if (b->b_binbuf->a_argc > 0 && atom_gettype(b->b_binbuf->a_argv) == ATOM_SYMBOL)
        name = atom_getsym(b->b_binbuf->a_argv);
    }
  }
  // Tests the name as it stands after the step above, so a replaced name skips this. The file name
  // comes before the patcher's own: a bpatcher showing "verb" reads "bpatcher - verb".
  if (name == SYM("jpatcher") && zek_patcher::is_patcher(o)) {
    t_jpatcher *sub = (t_jpatcher *)o;
    char buf[600];
    const char *kind = object_classname(b) == SYM("bpatcher") ? "bpatcher - " : "patcher - ";
    const char *tail = sub->filename && sub->filename->s_name[0] ? sub->filename->s_name
                       : sub->name && sub->name->s_name[0]   ? sub->name->s_name
                                                              : "";
    snprintf(buf, sizeof buf, "%s%s", kind, tail);
    return gensym(buf);
  }
  if (name == SYM("jbogus") && o && zgetfn(o, SYM("helpname"))) {
    char buf[256] = {0};
    object_method(o, SYM("helpname"), buf);
    buf[255] = 0;
    if (buf[0]) return gensym(buf);
  }
  return name;
}
