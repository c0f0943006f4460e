/* The box class set-up: the attributes and methods jbox_initclass gives a
   box class, chosen by the box flags.  Box attributes carry the box mark
   so that applying a box dictionary to the object inside skips them;
   the internal ones carry only "jboxattr".  Main thread. */
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <utility>

#include "kernel/symbols/literal_symbol.h"
#include "patcher/plain_attr.h"
#include "patcher/records/jbox_private.h"
#include "zek/zek_jboxorder.h"

/* the box modules: geometry, ordering, drag and drop, fonts, text */
#define JB_METHODS(M)                                                                                   \
  M("orderafter", jbox_orderafter) M("orderbefore", jbox_orderbefore) M("orderincrement", jbox_orderincrement) \
  M("orderdecrement", jbox_orderdecrement) M("bringtofront", jbox_bringtofront)                             \
  M("bringforward", jbox_bringforward) M("sendtoback", jbox_sendtoback) M("sendbackward", jbox_sendbackward) \
  M("canmoveforward", jbox_canmoveforward) M("canmovebackward", jbox_canmovebackward)                       \
  M("boxcontextmenu", jbox_boxcontextmenu) M("acceptsdrag", jbox_acceptsdrag)   \
  M("dragenter", jbox_dragenter) M("dragexit", jbox_dragexit) M("dragmove", jbox_dragmove)                  \
  M("dragdrop", jbox_dragdrop) M("drag_attr_connectmessage", jbox_drag_attr_connectmessage)                 \
  M("drag_generic_connectmessage", jbox_drag_generic_connectmessage)                                        \
  M("drag_applyprototype", jbox_drag_applyprototype) M("drag_jbox_message", jbox_drag_jbox_message)         \
  M("drag_jbox_connect", jbox_drag_jbox_connect)
// The text table is kept apart from JB_METHODS because add_methods expands it only for classes
// with JBOX_TEXTFIELD; a name added here is not answered by boxes without that flag.
#define JB_TEXT(M)                                                                                  \
  M("reline", jbox_reline) M("bfont", jbox_bfont) M("fontchanged", jbox_fontchanged)                   \
  M("measuretext", jbox_measuretext) M("fontfixwidth", jbox_fontfixwidth)

namespace {

/* the classes set up as box classes; written at class set-up only */
std::unordered_set<t_class *> &box_classes() {
  // Built on the first call, so a class set up early still finds a constructed set.
  static std::unordered_set<t_class *> set;
  return set;
}

t_symbol *T(const char *t) { return gensym(t); }
// Byte offset of a t_jbox field. A member of a struct field works too: F(b_patching_rect.width)
// points past x and y.
#define F(field) ((long)offsetof(t_jbox, field))
// The cast drops the signature, so the compiler no longer checks that a handler takes the
// arguments its registration promises. Getters here take (box, attr, ac, av) with pointers to
// count and atoms, setters take the count and atoms themselves.
#define M_(f) ((method)(f))

// Carries the class through the set-up calls. The metadata helpers find an attribute by name, so
// field, array or attr has to run before meta, sym, shown, invisible or save for the same name.
struct Adder {
  t_class *c;
  // The common end of field and array, also called directly for attributes made with
  // attribute_new. A null attribute is skipped. The mark is put on before the class takes the
  // attribute, and "jboxattr" goes on internal and ordinary ones alike.
  void attr(t_object *a, bool internal) {
    if (!a) return;
    if (!internal) ((t_attr *)a)->flags |= JBOX_ATTR_FLAG;
    class_addattr(c, a);
    class_attr_addattr_parse(c, ((t_attr *)a)->name->s_name, "jboxattr", T("long"), 0, "1");
  }
  // With a null get or set the value is read or written straight at offset. Where an accessor is
  // given and no field backs the attribute, offset is 0 and means nothing.
  void field(const char *name, const char *type, long flags, long offset, method get = nullptr, method set = nullptr,
             bool internal = false) {
    attr(attr_offset_new(name, T(type), flags, get, set, offset), internal);
  }
  // Fixed-size float64 arrays. The 0 before offset says there is no field holding a count, so size
  // is the length.
  void array(const char *name, long size, long flags, long offset, method get = nullptr, method set = nullptr) {
    attr(attr_offset_array_new(name, T("float64"), size, flags, get, set, 0, offset), false);
  }
  // The text is parsed into atoms, so "0. 0. 0. 0." becomes four floats and a phrase with spaces
  // becomes several atoms unless it is quoted.
  void meta(const char *name, const char *key, const char *type, const char *text) {
    class_attr_addattr_parse(c, name, key, T(type), 0, text);
  }
  // Builds the atom directly instead of parsing, so that a label such as "Hide on Lock" stays one
  // symbol rather than three.
  void sym(const char *name, const char *key, const char *text) {
    t_atom a;
    atom_setsym(&a, gensym(text));
    class_attr_addattr_atoms(c, name, key, T("symbol"), 0, 1, &a);
  }
  // A null part is left out, as the category is for "id".
  void shown(const char *name, const char *category, const char *style, const char *label) {
    if (style) sym(name, "style", style);
    if (label) sym(name, "label", label);
    if (category) sym(name, "category", category);
  }
  void invisible(const char *name) { meta(name, "invisible", "long", "1"); }
  void save(const char *name) { meta(name, "save", "long", "1"); }
};

using zek_patcher::attr_out;
t_zek_err one_sym(t_symbol *s, long *ac, t_atom **av) { return zek_patcher::attr_out_sym(s, ac, av); }
t_zek_err one_obj(void *o, long *ac, t_atom **av) { return zek_patcher::attr_out_obj(o, ac, av); }
t_zek_err one_long(long n, long *ac, t_atom **av) { return zek_patcher::attr_out_long(n, ac, av); }

// Shared guard of the setters. It asks for at least need atoms, so extra ones are accepted and
// reading av up to need - 1 stays in range.
bool rect_args(t_jbox *b, void *attr, long ac, t_atom *av, long need) { return b && attr && ac >= need && av; }

t_zek_err g_zekclass(t_jbox *b, void *, long *ac, t_atom **av) { return one_sym(jbox_getclassname(b), ac, av); }
t_zek_err g_object(t_jbox *b, void *, long *ac, t_atom **av) { return one_obj(jbox_getobject(b), ac, av); }
t_zek_err g_zekfilename(t_jbox *b, void *, long *ac, t_atom **av) { return one_sym(jbox_getclassfilename(b), ac, av); }
t_zek_err g_description(t_jbox *b, void *, long *ac, t_atom **av) { return one_sym(jbox_getdescription(b), ac, av); }
/* the box after or before b in its patcher's list */
void *list_neighbour(t_jbox *b, bool next) {
  // A box outside a patcher has no list to search, so the answer stays null.
  void *found = nullptr;
  if (b->b_patcher) {
    if (next) linklist_next(b->b_patcher->boxes, b, &found);
    else linklist_prev(b->b_patcher->boxes, b, &found);
  }
  return found;
}
t_zek_err g_next(t_jbox *b, void *, long *ac, t_atom **av) { return one_obj(list_neighbour(b, true), ac, av); }
t_zek_err g_prev(t_jbox *b, void *, long *ac, t_atom **av) { return one_obj(list_neighbour(b, false), ac, av); }
t_zek_err g_numinlets(t_jbox *b, void *, long *ac, t_atom **av) { return one_long(jbox_numinlets(b), ac, av); }
t_zek_err g_numoutlets(t_jbox *b, void *, long *ac, t_atom **av) { return one_long(jbox_numoutlets(b), ac, av); }
// One symbol for each outlet. An outlet without a type gives the empty symbol instead of being
// skipped, so atom i still belongs to outlet i. A box without an object gives a count of 0.
t_zek_err g_outlettype(t_jbox *b, void *, long *ac, t_atom **av) {
  t_object *o = jbox_getobject(b);
  long n = o ? outlet_count(o) : 0;
  // The atoms have to be made ready before the loop writes through *av.
  if (!attr_out(ac, av, n)) return -1;
  for (long i = 0; i < n; i++) {
    t_outlet *out = outlet_nth(o, i);
    atom_setsym(*av + i, out && out->o_type ? out->o_type : gensym(""));
  }
  return 0;
}
t_zek_err g_droprole(t_jbox *b, void *attr, long *ac, t_atom **av) {
  return jbox_attrgetdroprole(b, attr, ac, av);
  if (!attr_out(ac, av, 0)) return -1;
  return 0;
}

/* owned C strings shown as one symbol */
t_zek_err text_get(char *text, long *ac, t_atom **av) { return one_sym(gensym(text ? text : ""), ac, av); }
// b_hint and b_annotation are C strings, not symbols, so they cannot be read at an offset and need
// a getter. Null reads as the empty symbol.
t_zek_err g_hint(t_jbox *b, void *, long *ac, t_atom **av) { return text_get(b->b_hint, ac, av); }
t_zek_err g_annotation(t_jbox *b, void *, long *ac, t_atom **av) { return text_get(b->b_annotation, ac, av); }
// The colour lives in the textfield, not in the box. Without a textfield the answer is opaque
// black, 0 0 0 1; classes with JBOX_FONTATTR get this attribute too, so that case has to be
// handled.
t_zek_err g_textcolor(t_jbox *b, void *, long *ac, t_atom **av) {
  t_jrgba c = {0, 0, 0, 1};
  if (b->b_textfield) textfield_get_textcolor(b->b_textfield, &c);
  if (!attr_out(ac, av, 4)) return -1;
  jrgbatoatoms(&c, *av);
  return 0;
}
// Fewer than four atoms are refused before the colour is parsed. Without a textfield there is
// nowhere to keep the colour, yet the call still redraws and returns 0.
t_zek_err s_textcolor(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!rect_args(b, attr, ac, av, 4)) return -1;
  t_jrgba c = {0, 0, 0, 1};
  atomstojrgba(ac, av, &c);
  if (b->b_textfield) textfield_set_textcolor(b->b_textfield, &c);
  jbox_redraw(b);
  return 0;
}
/* the layer module reorders; until then the flag is only stored */
t_zek_err s_background(t_jbox *b, void *attr, long ac, t_atom *av) {
  if (!rect_args(b, attr, ac, av, 1)) return -1;
  return jbox_setbackground(b, (long)atom_getlong(av));
  b->b_background = atom_getlong(av) != 0;
  jbox_redraw(b);
  return 0;
}

// The "save" and "default" metadata set here steer jbox_appendattributes: a saved attribute is
// written when its value differs from its default, and one without a default counts as different.
// Changing a default therefore changes what a saved box contains and what an absent key means.
void add_attributes(t_class *c, long flags) {
  Adder a{c};
  const long RO = 0x302;
  // rect, and position and size below, have no field of their own: the offset is a filler and a
  // new value goes through the setter.
  a.array("rect", 4, 0x101, 0, nullptr, M_(jbox_attrset_rect));
  a.array("presentation_rect", 4, 0, F(b_presentation_rect), nullptr, M_(jbox_attrset_presentation_rect));
  a.save("presentation_rect");
  a.shown("presentation_rect", "Appearance", "rect", "Presentation Rectangle");
  // With this default, a box that was never given a presentation rectangle does not write four
  // zeros.
  a.meta("presentation_rect", "default", "float64", "0. 0. 0. 0.");
  a.array("patching_rect", 4, 0, F(b_patching_rect), nullptr, M_(jbox_attrset_patching_rect));
  // Saved but given no default here, so jbox_isdefaultattribute answers 0 and the rectangle is
  // written even when it was not moved.
  a.save("patching_rect");
  a.shown("patching_rect", "Appearance", "rect", "Patching Rectangle");
  a.array("position", 2, 0x101, 0, nullptr, M_(jbox_attrset_position));
  // A two-element view of the first half of the rectangle, sharing its storage. It is not marked
  // save, so the same numbers are not written twice.
  a.array("presentation_position", 2, 0, F(b_presentation_rect), nullptr, M_(jbox_attrset_presentation_position));
  a.sym("presentation_position", "alias", "presentation_rect");
  a.array("patching_position", 2, 0, F(b_patching_rect), nullptr, M_(jbox_attrset_patching_position));
  a.sym("patching_position", "alias", "patching_rect");
  a.array("size", 2, 0x101, 0, nullptr, M_(jbox_attrset_size));
  // Starts at width, the second half of the same rectangle. With 10 20 100 22 in
  // b_presentation_rect, presentation_position reads 10 20 and presentation_size reads 100 22.
  a.array("presentation_size", 2, 0, F(b_presentation_rect.width), nullptr, M_(jbox_attrset_presentation_size));
  a.sym("presentation_size", "alias", "presentation_rect");
  a.array("patching_size", 2, 0, F(b_patching_rect.width), nullptr, M_(jbox_attrset_patching_size));
  a.sym("patching_size", "alias", "patching_rect");
  // One minimum for each element: 10 for the width and 10 for the height.
  a.meta("patching_size", "min", "float64", "10. 10.");
  a.field("zekclass", "symbol", RO, 0, M_(g_zekclass));
  a.invisible("zekclass");
  a.field("object", "object", RO, 0, M_(g_object));
  a.invisible("object");
  a.field("patcher", "object", RO, F(b_patcher));
  a.invisible("patcher");
  a.field("hidden", "char", 0, F(b_hidden), nullptr, M_(jbox_attrset_hidden));
  a.save("hidden");
  a.shown("hidden", "Appearance", "onoff", "Hide on Lock");
  a.meta("hidden", "default", "long", "0");
  // Either flag brings the whole font group, textcolor included.
  if (flags & (JBOX_TEXTFIELD | JBOX_FONTATTR)) {
    a.field("fontname", "symbol", 0, F(b_fontname), nullptr, M_(jbox_attrset_fontname));
    a.field("fontface", "char", 0, F(b_fontface), nullptr, M_(jbox_attrset_fontface));
    a.field("fontsize", "float64", 0, F(b_fontsize), nullptr, M_(jbox_attrset_fontsize));
    for (const char *n : {"fontname", "fontface", "fontsize"}) {
      a.save(n);
      a.meta(n, "paint", "long", "1");
    }
    a.shown("fontname", "Font", "font", "Font Name");
    a.shown("fontface", "Font", "enumindex", "Font Style");
    // The quotes keep "bold italic" as one symbol when the text is parsed. That makes four names,
    // and their places are the stored values: 0 is regular, 3 is bold italic.
    a.meta("fontface", "enumvals", "symbol", "regular bold italic \"bold italic\"");
    a.meta("fontface", "default", "long", "0");
    a.shown("fontsize", "Font", "enum", "Font Size");
    a.meta("fontsize", "enumvals", "float64", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
    // The lower bound 4 is in use and the upper bound is switched off, so a size of 2 becomes 4
    // while 200 is left alone. The attribute must already be in the class for class_attr_get to
    // find it.
    attr_addfilterset_clip(class_attr_get(c, gensym("fontsize")), 4, 0, 1, 0);
    a.array("textcolor", 4, 0, 0, M_(g_textcolor), M_(s_textcolor));
    a.shown("textcolor", "Color", "rgba", "Text Color");
    a.meta("textcolor", "paint", "long", "1");
    a.save("textcolor");
  }
  // Not marked save: jbox_appendtodictionary writes the hint itself when b_hint is not null. The
  // annotation below is handled in the same way.
  a.field("hint", "symbol", 0, 0, M_(g_hint), M_(jbox_attrset_hint));
  a.shown("hint", "Hint", "text_onesymbol", "Hint");
  a.field("hinttrack", "char", RO, F(b_hinttrack));
  a.invisible("hinttrack");
  if (flags & JBOX_COLOR) {
    a.array("color", 4, 0, F(b_color), nullptr, M_(jbox_attrsetcolor));
    a.save("color");
    a.shown("color", "Color", "rgba", "Color");
  }
  a.field("nextobject", "object", RO, 0, M_(g_next));
  a.invisible("nextobject");
  a.field("prevobject", "object", RO, 0, M_(g_prev));
  a.invisible("prevobject");
  // Also without save, because jbox_appendtodictionary writes varname itself and leaves out an
  // empty one.
  a.field("varname", "symbol", 0, F(b_varname), nullptr, M_(jbox_attrset_varname));
  a.shown("varname", "Hint", "filtertext", "Scripting Name");
  a.sym("varname", "filterval", ".:");
  a.meta("varname", "unique", "long", "1");
  a.field("id", "symbol", RO, F(b_id));
  a.invisible("id");
  // Written although it has no setter; on reading, box_read_dictionary hands the id back through
  // its keys result instead of setting this attribute.
  a.save("id");
  a.shown("id", nullptr, "text", "Object ID");
  a.field("canhilite", "char", RO, F(b_canhilite));
  a.invisible("canhilite");
  a.field("background", "char", 0, F(b_background), nullptr, M_(s_background));
  a.save("background");
  a.shown("background", "Appearance", "onoff", "Include in Background");
  a.meta("background", "default", "long", "0");
  // For these classes ignoreclick is hidden, takes the RO flags and has the default 1, so a value
  // of 1 is the one that is not written. The annotation is marked disabled as well.
  bool fixedclick = flags & JBOX_IGNORELOCKCLICK;
  a.field("ignoreclick", "char", fixedclick ? RO : 0, F(b_ignoreclick), nullptr, M_(jbox_attrset_ignoreclick));
  a.save("ignoreclick");
  a.shown("ignoreclick", "Behavior", "onoff", "Ignore Click");
  a.meta("ignoreclick", "default", "long", fixedclick ? "1" : "0");
  if (fixedclick) a.invisible("ignoreclick");
  a.field("zekfilename", "symbol", RO, 0, M_(g_zekfilename));
  a.invisible("zekfilename");
  a.field("description", "symbol", RO, 0, M_(g_description));
  a.invisible("description");
  // The first entry spells out std::pair so that the element type of the list can be deduced; the
  // plain brace pairs after it convert to that type.
  for (auto [n, off] : {std::pair{"drawfirstin", F(b_drawfirstin)}, {"growy", F(b_growy)}, {"growboth", F(b_growboth)},
                        {"nogrow", F(b_nogrow)}, {"drawinlast", F(b_drawinlast)}}) {
    a.field(n, "char", RO, off);
    a.invisible(n);
  }
  a.field("mousedragdelta", "char", 0x300, F(b_mousedragdelta));
  a.invisible("mousedragdelta");
  a.field("textfield", "object", RO, F(b_textfield));
  a.invisible("textfield");
  // The trailing true marks this and the next four added attributes as internal, so attr leaves
  // JBOX_ATTR_FLAG off them.
  a.field("opaque", "char", 0x300, F(b_opaque), nullptr, M_(jbox_attrset_opaque), true);
  a.field("editactive", "char", 0x300, F(b_editactive), nullptr, nullptr, true);
  a.meta("editactive", "paint", "long", "1");
  a.field("useimagebuffer", "char", 0x300, F(b_useimagebuffer), nullptr, M_(jbox_attrset_useimagebuffer), true);
  a.field("paintoverchildren", "char", 0x300, F(b_paintoverchildren), nullptr, nullptr, true);
  a.field("prototypename", "symbol", 0x300, F(b_prototypename), nullptr, nullptr, true);
  for (const char *n : {"opaque", "editactive", "useimagebuffer", "paintoverchildren", "prototypename"}) a.invisible(n);
  a.field("presentation", "char", 0, F(b_presentation), nullptr, M_(jbox_attrset_presentation));
  a.save("presentation");
  a.shown("presentation", "Appearance", "onoff", "Include in Presentation");
  a.meta("presentation", "default", "long", "0");
  // Made with attribute_new because no field backs it; the getter decides how many atoms there
  // are. outlettype below is made this way for the same reason.
  a.attr(attribute_new("droprole", T("atom"), RO, M_(g_droprole), nullptr), false);
  a.invisible("droprole");
  a.field("annotation", "symbol", 0, 0, M_(g_annotation), M_(jbox_attrset_annotation));
  a.shown("annotation", "Hint", "text_onesymbol", "Annotation");
  if (fixedclick) a.meta("annotation", "disabled", "long", "1");
  a.field("numinlets", "long", RO, 0, M_(g_numinlets));
  a.field("numoutlets", "long", RO, 0, M_(g_numoutlets));
  a.attr(attribute_new("outlettype", T("symbol"), RO, M_(g_outlettype), nullptr), false);
  for (const char *n : {"numinlets", "numoutlets", "outlettype"}) {
    // These have no setter but are saved, and with no default set here they go into the dictionary
    // even for common counts.
    a.save(n);
    a.invisible(n);
  }
}

/* ---- box methods ---- */

t_zek_err m_message(t_jbox *b, t_symbol *, long ac, t_atom *av) {
  // The first atom is the selector and the rest are its arguments: "message set 5" sends "set"
  // with one atom to the object in the box.
  t_symbol *sel = nullptr;
  t_zek_err err = atom_arg_getsym(&sel, 0, ac, av);
  // Returning here when no leading symbol was found keeps ac - 1 and av + 1 below within the list.
  if (err) return err;
  t_object *o = jbox_getobject(b);
  if (o) typedmess(o, sel, ac - 1, av + 1);
  return 0;
}
// This method and the two after it return the object they acted on, so a caller can tell from a
// null result that the box holds none.
void *m_help(t_jbox *b, t_symbol *, long, t_atom *) {
  t_object *o = jbox_getobject(b);
  object_openhelp(o);
  return o;
}
void *m_reference(t_jbox *b, t_symbol *, long, t_atom *) {
  t_object *o = jbox_getobject(b);
  object_openrefpage(o);
  return o;
}
void *m_openquery(t_jbox *b, t_symbol *, long, t_atom *) {
  t_object *o = jbox_getobject(b);
  object_openquery(o);
  return o;
}
// The answer goes into rv as 1 or 0 and the return value is just the error code. No object, no
// argument or an argument that is not a symbol gives 0.
t_zek_err m_understands(t_jbox *b, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  long yes = 0;
  t_object *o = b->b_firstin;
  if (o && ac > 0 && atom_gettype(av) == ATOM_SYMBOL && zgetfn(o, atom_getsym(av))) yes = 1;
  if (rv) atom_setlong(rv, yes);
  return 0;
}
t_zek_err m_subpatcher(t_jbox *b, t_symbol *, long ac, t_atom *av, t_atom *rv) {
  void *p = nullptr;
  t_object *o = b->b_firstin;
  // A UI object is its own box, with b_firstin pointing back at b; it is not asked and the answer
  // is null.
  if (o && o != (t_object *)b) {
    long index = ac > 0 ? atom_getlong(av) : 0;
    p = object_subpatcher(o, &index, nullptr);
  }
  if (rv) atom_setobj(rv, p);
  return 0;
}
void *m_bpupdate(t_jbox *b, t_symbol *s) {
  t_object *o = b->b_firstin;
  // The method is looked up first, so an object without "pupdate" gives null rather than being
  // sent a message it does not know.
  if (o && zgetfn(o, gensym("pupdate"))) return object_method(o, gensym("pupdate"), s);
  return nullptr;
}
void m_dump(t_jbox *b) {
  post("jbox: varname=[%s] zekclass=[%s] background=[%d]", b->b_varname ? b->b_varname->s_name : "",
       jbox_getclassname(b)->s_name, (int)b->b_background);
}
void *m_settext(t_jbox *b, const char *text) {
  jbox_settext(b, text);
  return nullptr;
}

// The type given at registration fixes the handler's arguments: ATOM_VARIABLE passes selector,
// count and atoms, ATOM_VARIABLE_RESULT adds the rv atom for the answer, and ATOM_UNTYPED passes
// the caller's C arguments unchanged. Handler and type have to be changed together.
void add_methods(t_class *c, long flags) {
  class_addmethod(c, M_(m_message), "message", ATOM_VARIABLE, 0);
  class_addmethod(c, M_(m_help), "help", ATOM_VARIABLE, 0);
  class_addmethod(c, M_(m_reference), "reference", ATOM_VARIABLE, 0);
  class_addmethod(c, M_(m_openquery), "openquery", ATOM_VARIABLE, 0);
  class_addmethod(c, M_(m_subpatcher), "subpatcher", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, M_(m_understands), "understands", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, M_(m_bpupdate), "bpupdate", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(jbox_appendtodictionary), "appendtodictionary", ATOM_UNTYPED, 0);
#define JB_ADD(name, fn) class_addmethod(c, M_(fn), name, ATOM_UNTYPED, 0);
  JB_METHODS(JB_ADD)
  class_addmethod(c, M_(m_dump), "boxdump", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(jbox_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, M_(jbox_iosetup), "iosetup", ATOM_UNTYPED, 0);
  // One name, three outcomes: with both flags "bfixwidth" fits the box by jbox_bfixwidth, with
  // JBOX_FIXWIDTH alone it goes to jbox_set_to_defaultsize, and without JBOX_FIXWIDTH the method
  // is not added.
  if ((flags & JBOX_FIXWIDTH) && (flags & JBOX_TEXTFIELD))
    class_addmethod(c, M_(jbox_bfixwidth), "bfixwidth", ATOM_VARIABLE, 0);
  else if (flags & JBOX_FIXWIDTH)
    class_addmethod(c, M_(jbox_set_to_defaultsize), "bfixwidth", ATOM_VARIABLE, 0);
  if (flags & JBOX_TEXTFIELD) {
    class_addmethod(c, M_(m_settext), "settext", ATOM_UNTYPED, 0);
#define JB_ADD_TEXT(name, fn) class_addmethod(c, M_(fn), name, ATOM_UNTYPED, 0);
    JB_TEXT(JB_ADD_TEXT)
#undef JB_ADD_TEXT
  }
#undef JB_ADD
}

}  // namespace

// Turns c into a box class. It is meant to run once for a class during its set-up, before boxes
// are made from it. A null class is accepted and the result is 0 either way.
extern "C" long jbox_initclass(t_class *c, long flags) {
  static bool first = true;
  if (first) {
    first = false;
    for (const char *s : {"ready", "save_frozen_text", "bold_italic", "prevfocus", "nextfocus",
                          "saved_attribute_attributes", "object_clone", "valueof", "attr_attr_save",
                          "connectionaccept", "autofrozen"})
      gensym(s);
  }
  if (!c) return 0;
  class_set_ui(c);
  // Tells the class where a box keeps its b_obex slot, which the object_obex_lookup and
  // object_obex_store calls on boxes depend on.
  class_obexoffset_set(c, offsetof(t_jbox, b_obex));
  // From here on is_box answers true for objects of this class.
  box_classes().insert(c);
  add_attributes(c, flags);
  add_methods(c, flags);
  return 0;
}

namespace zek_patcher {
// The quick path applies when box is a box and plain_attr accepts g_next or g_prev as the getter
// behind the name; then the list is read directly.
t_object *box_neighbour(t_object *box, bool next) {
  t_symbol *name = next ? ZEK_LITERAL_SYMBOL("nextobject") : ZEK_LITERAL_SYMBOL("prevobject");
  /* the box's own getter, as it would answer, without the call by name */
  if (is_box(box) && plain_attr(box, name, next ? M_(g_next) : M_(g_prev)))
    return (t_object *)list_neighbour((t_jbox *)box, next);
  // Something that is not a box, or whose attribute is answered in another way, is asked by name
  // so that its own getter decides.
  return object_attr_getobj(box, name);
}

bool is_box(const void *x) {
  /* null for what is not a live object */
  t_class *c = x ? object_class((void *)x) : nullptr;
  if (!c) return false;
  /* asked many times a box, mostly of one class; the set only grows, so
     a class found in it stays there */
  thread_local t_class *last = nullptr;
  // c is not null here, so the initial null in last cannot match by accident.
  if (c == last) return true;
  // A miss is not remembered, because the class may still be set up as a box class later;
  // remembering it would give a stale false.
  if (box_classes().count(c) == 0) return false;
  last = c;
  return true;
}
}  // namespace zek_patcher
