/* The model's flat accessor API: one attribute of a patcher, box, cord,
   watchpoint, patcher view or text field per call, through the attribute
   calls so that setters run as they do for messages.  Anything that is
   not a live object reads as 0 or null and is never written; multi-value
   getters answer -1 and leave their outputs as they were.  Main thread. */
#include <cstring>

#include "patcher/patcher_upcalls.h"
#include "patcher/plain_attr.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_preferences.h"


namespace {

// Gives C callers one typed function per attribute, most of them a single line over a few shared
// helpers. A helper checks that the object is live, interns the attribute name with S, and passes
// the call to the attribute layer, so a getter and its setter agree only through the name string
// and the value type they share. Hint string, annotation and prototype name are different: they
// are read and written straight in the box record after a box check. Functions that cover both the
// patching and the presentation layout write the presentation side first and stop at the first
// error.
t_symbol *S(const char *s) { return gensym(s); }
// The null test comes first so that object_valid is asked only about a real pointer. The helpers
// below rely on this check before they touch the object.
bool live(t_object *o) { return o && object_valid(o); }

// A result of 0 can mean an attribute that is 0 or an object that is not live; callers that must
// tell them apart have to test the object themselves.
char get_char(t_object *o, const char *name) { return live(o) ? zek_patcher::attr_char(o, S(name)) : 0; }
void set_char(t_object *o, const char *name, char v) {
  if (live(o)) object_attr_setchar(o, S(name), v);
}
long get_long(t_object *o, const char *name) { return live(o) ? zek_patcher::attr_long(o, S(name)) : 0; }
// The value is narrowed to float before it is widened again, so the caller sees float precision:
// 0.1 reads back as about 0.100000001. Compare with a tolerance, not with a double literal.
double get_float(t_object *o, const char *name) { return live(o) ? (double)(float)zek_patcher::attr_float(o, S(name)) : 0; }
// Narrows to float as get_float does, so what is set and what is read afterwards have the same
// precision.
void set_float(t_object *o, const char *name, double v) {
  if (live(o)) object_attr_setfloat(o, S(name), (float)v);
}
t_symbol *get_sym(t_object *o, const char *name) { return live(o) ? zek_patcher::attr_sym(o, S(name)) : nullptr; }
// Only the object is checked. A null symbol is passed on, and what it means is up to the
// attribute.
void set_sym(t_object *o, const char *name, t_symbol *s) {
  if (live(o)) object_attr_setsym(o, S(name), s);
}
// There is no matching setter: attributes that hold objects are read-only through this API.
t_object *get_obj(t_object *o, const char *name) { return live(o) ? zek_patcher::attr_obj(o, S(name)) : nullptr; }

// The colour and rect helpers check the caller's pointer as well as the object, and a null for
// either gives -1. Otherwise the attribute call's own error code is returned.
t_zek_err get_colour(t_object *o, const char *name, t_jrgba *out) {
  return live(o) && out ? object_attr_getcolor(o, S(name), out) : -1;
}
t_zek_err set_colour(t_object *o, const char *name, t_jrgba *in) {
  return live(o) && in ? object_attr_setcolor(o, S(name), in) : -1;
}
// Takes a symbol, not a C string, because the view functions below choose between two attribute
// names before they call it.
t_zek_err get_rect(t_object *o, t_symbol *name, t_rect *out) {
  return live(o) && out ? object_attr_get_rect(o, name, out) : -1;
}
t_zek_err set_rect(t_object *o, t_symbol *name, t_rect *in) {
  return live(o) && in ? object_attr_set_rect(o, name, in) : -1;
}
// Reads into a local array first, so an attribute that does not yield exactly two values leaves a
// and b untouched. Either pointer may be null when the caller wants only one half.
t_zek_err get_pair(t_object *o, const char *name, double *a, double *b) {
  if (!live(o)) return -1;
  double v[2];
  if (object_attr_getdouble_array(o, S(name), 2, v) != 2) return -1;
  if (a) *a = v[0];
  if (b) *b = v[1];
  return 0;
}
// The array holds the values in the order get_pair reads them: x or width first, y or height
// second.
t_zek_err set_pair(t_object *o, const char *name, double a, double b) {
  if (!live(o)) return -1;
  double v[2] = {a, b};
  return object_attr_setdouble_array(o, S(name), 2, v);
}
// The same contract as get_pair, for attributes read as 32-bit floats; the values are widened to
// double only on the way out.
t_zek_err get_floatpair(t_object *o, const char *name, double *a, double *b) {
  if (!live(o)) return -1;
  float v[2];
  if (object_attr_getfloat_array(o, S(name), 2, v) != 2) return -1;
  if (a) *a = v[0];
  if (b) *b = v[1];
  return 0;
}

// Guards the functions that reach into the record itself. The cast is valid only for a real box,
// so a patcher or a cord must come back as null here.
t_jbox *as_box(t_object *o) { return zek_patcher::is_box(o) ? (t_jbox *)o : nullptr; }

/* owned C strings of the box record */
void set_text(char **field, const char *text) {
  // The copy is made before the old string is freed. That lets text point at the field's current
  // string, as when a caller passes a getter's result back to the setter, and it keeps the old
  // string if the allocation fails. A null text clears the field.
  char *copy = nullptr;
  if (text) {
    size_t n = strlen(text) + 1;
    copy = (char *)sysmem_newptr((long)n);
    if (!copy) return;
    memcpy(copy, text, n);
  }
  // Frees the old string, so any pointer that a getter returned earlier for this field is dead
  // from here on.
  sysmem_freeptr(*field);
  *field = copy;
}

}  // namespace

/* ---- patcher ---- */

extern "C" long jpatcher_is_patcher(t_object *p) { return live(p) && object_classname(p) == S("jpatcher"); }
// The char getters below share get_char's rule: an object that is not live reads as 0, which here
// looks the same as a patcher that can be edited.
extern "C" char jpatcher_get_noedit(t_object *p) { return get_char(p, "noedit"); }
extern "C" t_object *jpatcher_get_collective(t_object *p) { return get_obj(p, "collective"); }
extern "C" char jpatcher_get_cansave(t_object *p) { return get_char(p, "cansave"); }
extern "C" char jpatcher_get_locked(t_object *p) { return get_char(p, "locked"); }
extern "C" char jpatcher_get_presentation(t_object *p) { return get_char(p, "presentation"); }
extern "C" t_object *jpatcher_get_lastobject(t_object *p) { return get_obj(p, "lastobject"); }
extern "C" t_object *jpatcher_get_firstline(t_object *p) { return get_obj(p, "firstline"); }
extern "C" t_object *jpatcher_get_firstview(t_object *p) { return get_obj(p, "firstview"); }
extern "C" t_symbol *jpatcher_get_title(t_object *p) { return get_sym(p, "title"); }
// Setters without a result skip an object that is not live and give the caller no sign of it.
extern "C" void jpatcher_set_title(t_object *p, t_symbol *title) { set_sym(p, "title", title); }
extern "C" t_symbol *jpatcher_get_name(t_object *p) { return get_sym(p, "name"); }
extern "C" void jpatcher_set_name(t_object *p, t_symbol *name) { set_sym(p, "name", name); }
extern "C" t_symbol *jpatcher_get_filepath(t_object *p) { return get_sym(p, "filepath"); }
extern "C" t_symbol *jpatcher_get_filename(t_object *p) { return get_sym(p, "filename"); }
extern "C" char jpatcher_get_dirty(t_object *p) { return get_char(p, "dirty"); }
extern "C" void jpatcher_set_dirty(t_object *p, char dirty) { set_char(p, "dirty", dirty); }
extern "C" char jpatcher_get_bglocked(t_object *p) { return get_char(p, "bglocked"); }
extern "C" void jpatcher_set_bglocked(t_object *p, char locked) { set_char(p, "bglocked", locked); }
extern "C" char jpatcher_get_bghidden(t_object *p) { return get_char(p, "bghidden"); }
extern "C" void jpatcher_set_bghidden(t_object *p, char hidden) { set_char(p, "bghidden", hidden); }
extern "C" char jpatcher_get_fghidden(t_object *p) { return get_char(p, "fghidden"); }
extern "C" void jpatcher_set_fghidden(t_object *p, char hidden) { set_char(p, "fghidden", hidden); }
extern "C" t_zek_err jpatcher_get_bgcolor(t_object *p, t_jrgba *out) { return get_colour(p, "bgcolor", out); }
extern "C" t_zek_err jpatcher_set_bgcolor(t_object *p, t_jrgba *in) { return set_colour(p, "bgcolor", in); }
extern "C" t_zek_err jpatcher_get_editing_bgcolor(t_object *p, t_jrgba *out) {
  return get_colour(p, "editing_bgcolor", out);
}
// Grid size is a float attribute, so it goes through the float pair helper; x or y may be null.
extern "C" t_zek_err jpatcher_get_gridsize(t_object *p, double *x, double *y) {
  return get_floatpair(p, "gridsize", x, y);
}
// Written out by hand because set_pair sends doubles. Both values are narrowed, so a spacing of
// 0.1 is stored as the nearest float.
extern "C" t_zek_err jpatcher_set_gridsize(t_object *p, double x, double y) {
  if (!live(p)) return -1;
  float v[2] = {(float)x, (float)y};
  return object_attr_setfloat_array(p, S("gridsize"), 2, v);
}
extern "C" t_object *jpatcher_get_controller(t_object *p) { return get_obj(p, "controller"); }
extern "C" t_symbol *jpatcher_get_zekclass(t_object *p) { return get_sym(p, "zekclass"); }
extern "C" t_symbol *jpatcher_get_parentclass(t_object *p) { return get_sym(p, "parentclass"); }
// rect and defrect are separate attributes, and setting one here does not write the other.
extern "C" t_zek_err jpatcher_get_rect(t_object *p, t_rect *out) { return get_rect(p, S("rect"), out); }
extern "C" t_zek_err jpatcher_set_rect(t_object *p, t_rect *in) { return set_rect(p, S("rect"), in); }
extern "C" t_zek_err jpatcher_get_defrect(t_object *p, t_rect *out) { return get_rect(p, S("defrect"), out); }
extern "C" t_zek_err jpatcher_set_defrect(t_object *p, t_rect *in) { return set_rect(p, S("defrect"), in); }
extern "C" char jpatcher_get_imprint(t_object *p) { return get_char(p, "imprint"); }
extern "C" void jpatcher_set_imprint(t_object *p, char imprint) { set_char(p, "imprint", imprint); }
extern "C" char jpatcher_get_fileversion(t_object *p) { return get_char(p, "fileversion"); }
// A constant that needs no patcher, unlike jpatcher_get_fileversion, which reads the attribute of
// a given one.
extern "C" long jpatcher_get_currentfileversion(void) { return 1; }

/* ---- box ---- */

extern "C" t_zek_err jbox_get_rect_for_view(t_object *box, t_object *view, t_rect *out) {
  // A null view, or one that is no longer live, reads as not in presentation and so selects
  // patching_rect. For a live view its own presentation flag decides, not the flag of the box.
  t_symbol *name = view && patcherview_get_presentation(view) ? S("presentation_rect") : S("patching_rect");
  return get_rect(box, name, out);
}
extern "C" t_zek_err jbox_set_rect_for_view(t_object *box, t_object *view, t_rect *in) {
  // Must choose the name exactly as the getter does, or a rect read for a view would be written
  // back to the other layout.
  t_symbol *name = view && patcherview_get_presentation(view) ? S("presentation_rect") : S("patching_rect");
  return set_rect(box, name, in);
}
// Sets both layouts to the same rect. If the presentation rect is refused, that error is returned
// and the patching rect is not touched.
extern "C" t_zek_err jbox_set_rect(t_object *box, t_rect *in) {
  t_zek_err err = set_rect(box, S("presentation_rect"), in);
  return err ? err : set_rect(box, S("patching_rect"), in);
}
// Moves the box in both layouts and leaves the size attributes alone. The null test must come
// first, because in is dereferenced to build the arguments.
extern "C" t_zek_err jbox_set_position(t_object *box, t_pt *in) {
  if (!in) return -1;
  t_zek_err err = set_pair(box, "presentation_position", in->x, in->y);
  return err ? err : set_pair(box, "patching_position", in->x, in->y);
}
// The pointer is tested before the members' addresses are taken, since get_pair would accept those
// addresses without seeing that out was null.
extern "C" t_zek_err jbox_get_presentation_position(t_object *box, t_pt *out) {
  return out ? get_pair(box, "presentation_position", &out->x, &out->y) : -1;
}
extern "C" t_zek_err jbox_set_presentation_position(t_object *box, t_pt *in) {
  return in ? set_pair(box, "presentation_position", in->x, in->y) : -1;
}
// The counterpart of jbox_set_position: width and height go to both layouts, presentation first,
// and the position attributes are not written.
extern "C" t_zek_err jbox_set_size(t_object *box, t_size *in) {
  if (!in) return -1;
  t_zek_err err = set_pair(box, "presentation_size", in->width, in->height);
  return err ? err : set_pair(box, "patching_size", in->width, in->height);
}
extern "C" t_zek_err jbox_get_patching_size(t_object *box, t_size *out) {
  return out ? get_pair(box, "patching_size", &out->width, &out->height) : -1;
}
extern "C" t_zek_err jbox_get_presentation_size(t_object *box, t_size *out) {
  return out ? get_pair(box, "presentation_size", &out->width, &out->height) : -1;
}
extern "C" t_symbol *jbox_get_zekclass(t_object *box) { return get_sym(box, "zekclass"); }
extern "C" t_symbol *jbox_get_fontname(t_object *box) { return get_sym(box, "fontname"); }
extern "C" void jbox_set_fontname(t_object *box, t_symbol *name) { set_sym(box, "fontname", name); }
extern "C" double jbox_get_fontsize(t_object *box) { return get_float(box, "fontsize"); }
extern "C" void jbox_set_fontsize(t_object *box, double size) { set_float(box, "fontsize", size); }
extern "C" t_zek_err jbox_get_color(t_object *box, t_jrgba *out) { return get_colour(box, "color", out); }
extern "C" t_zek_err jbox_set_color(t_object *box, t_jrgba *in) { return set_colour(box, "color", in); }
extern "C" t_symbol *jbox_get_hint(t_object *box) { return get_sym(box, "hint"); }
extern "C" void jbox_set_hint(t_object *box, t_symbol *hint) { set_sym(box, "hint", hint); }
// The result is never null: without a box or a hint it is a static buffer. Otherwise it points
// into the box record and lasts only until the hint string is next set. Callers must neither free
// nor write it.
extern "C" char *jbox_get_hintstring(t_object *box) {
  static char empty[1] = "";
  t_jbox *b = as_box(box);
  return b && b->b_hint ? b->b_hint : empty;
}
// Writes the record directly, so no attribute setter runs, unlike jbox_set_hint, which sets the
// "hint" attribute.
extern "C" void jbox_set_hintstring(t_object *box, const char *text) {
  if (t_jbox *b = as_box(box)) set_text(&b->b_hint, text);
}
extern "C" char jbox_get_hinttrack(t_object *box) { return get_char(box, "hinttrack"); }
extern "C" void jbox_set_hinttrack(t_object *box, char track) { set_char(box, "hinttrack", track); }
// The same lifetime rule as jbox_get_hintstring; copy the text if it is needed after the next
// jbox_set_annotation.
extern "C" char *jbox_get_annotation(t_object *box) {
  static char empty[1] = "";
  t_jbox *b = as_box(box);
  return b && b->b_annotation ? b->b_annotation : empty;
}
extern "C" void jbox_set_annotation(t_object *box, const char *text) {
  if (t_jbox *b = as_box(box)) set_text(&b->b_annotation, text);
}
// Both directions share box_neighbour, and the flag is true for next. The live check guards that
// call, and an object that is not live ends a walk with null.
extern "C" t_object *jbox_get_nextobject(t_object *box) { return live(box) ? zek_patcher::box_neighbour(box, true) : nullptr; }
extern "C" t_object *jbox_get_prevobject(t_object *box) { return live(box) ? zek_patcher::box_neighbour(box, false) : nullptr; }
extern "C" void jbox_set_varname(t_object *box, t_symbol *name) { set_sym(box, "varname", name); }
extern "C" char jbox_get_canhilite(t_object *box) { return get_char(box, "canhilite"); }
extern "C" char jbox_get_background(t_object *box) { return get_char(box, "background"); }
extern "C" void jbox_set_background(t_object *box, char background) { set_char(box, "background", background); }
extern "C" char jbox_get_ignoreclick(t_object *box) { return get_char(box, "ignoreclick"); }
extern "C" void jbox_set_ignoreclick(t_object *box, char ignoreclick) { set_char(box, "ignoreclick", ignoreclick); }
extern "C" char jbox_get_drawfirstin(t_object *box) { return get_char(box, "drawfirstin"); }
extern "C" char jbox_get_outline(t_object *box) { return get_char(box, "outline"); }
extern "C" void jbox_set_outline(t_object *box, char outline) { set_char(box, "outline", outline); }
extern "C" char jbox_get_growy(t_object *box) { return get_char(box, "growy"); }
extern "C" char jbox_get_growboth(t_object *box) { return get_char(box, "growboth"); }
extern "C" char jbox_get_nogrow(t_object *box) { return get_char(box, "nogrow"); }
extern "C" char jbox_get_drawinlast(t_object *box) { return get_char(box, "drawinlast"); }
extern "C" char jbox_get_mousedragdelta(t_object *box) { return get_char(box, "mousedragdelta"); }
extern "C" void jbox_set_mousedragdelta(t_object *box, char delta) { set_char(box, "mousedragdelta", delta); }
extern "C" t_object *jbox_get_textfield(t_object *box) { return get_obj(box, "textfield"); }
extern "C" char jbox_get_presentation(t_object *box) { return get_char(box, "presentation"); }
extern "C" void jbox_set_presentation(t_object *box, char presentation) { set_char(box, "presentation", presentation); }
extern "C" t_symbol *jbox_get_prototypename(t_object *box) {
  t_jbox *b = as_box(box);
  return b ? b->b_prototypename : nullptr;
}
// Stores the symbol pointer as it is, with no copy and no attribute call. Null is accepted and is
// what the getter then returns.
extern "C" void jbox_set_prototypename(t_object *box, t_symbol *name) {
  if (t_jbox *b = as_box(box)) b->b_prototypename = name;
}
// Asks the box itself whether it handles a selector, by sending it "understands" with the selector
// as the only argument.
extern "C" long jbox_get_understanding(t_object *box, t_symbol *selector) {
  // Looking the method up first means a box without "understands" answers 0 and is not sent a
  // message it has no method for.
  if (!live(box) || !selector || !zgetfn(box, S("understands"))) return 0;
  t_atom arg, rv;
  atom_setsym(&arg, selector);
  // Preset so that a method which leaves rv alone counts as a no.
  atom_setlong(&rv, 0);
  object_method_typed(box, S("understands"), 1, &arg, &rv);
  // Only a long counts as an answer; a float or symbol result also reads as 0.
  return atom_gettype(&rv) == ATOM_LONG ? (long)atom_getlong(&rv) : 0;
}
extern "C" t_object *jbox_get_autocompletion(t_object *box) {
  // The user preference is checked before the box is asked, so with autocompletion turned off the
  // box's method does not run.
  if (!live(box) || !zek::patcher_up::preferences_getlong("autocompletion")) return nullptr;
  if (!zgetfn(box, S("autocompletion"))) return nullptr;
  // The method answers through this pointer and not by its return value. It starts as null, so a
  // method that sets nothing yields null.
  t_object *result = nullptr;
  object_method(box, S("autocompletion"), &result);
  return result;
}

/* ---- patch cord ---- */

extern "C" t_zek_err jpatchline_get_startpoint(t_object *l, double *x, double *y) {
  // End points are float pairs and can only be read here; there is no setter for either end of a
  // cord.
  return get_floatpair(l, "startpoint", x, y);
}
extern "C" t_zek_err jpatchline_get_endpoint(t_object *l, double *x, double *y) {
  return get_floatpair(l, "endpoint", x, y);
}
extern "C" long jpatchline_get_nummidpoints(t_object *l) { return get_long(l, "nummidpoints"); }
extern "C" char jpatchline_get_pending(t_object *l) { return get_char(l, "pending"); }
extern "C" t_zek_err jpatchline_get_color(t_object *l, t_jrgba *out) { return get_colour(l, "color", out); }
extern "C" t_zek_err jpatchline_set_color(t_object *l, t_jrgba *in) { return set_colour(l, "color", in); }
// Passes through float in both directions, so a threshold may come back slightly different from
// the double that was set.
extern "C" double jpatchline_get_straightthresh(t_object *l) { return get_float(l, "straightthresh"); }
extern "C" void jpatchline_set_straightthresh(t_object *l, double t) { set_float(l, "straightthresh", t); }
extern "C" char jpatchline_get_straightstart(t_object *l) { return get_char(l, "straightstart"); }
extern "C" void jpatchline_set_straightstart(t_object *l, char v) { set_char(l, "straightstart", v); }
extern "C" char jpatchline_get_straightend(t_object *l) { return get_char(l, "straightend"); }
extern "C" void jpatchline_set_straightend(t_object *l, char v) { set_char(l, "straightend", v); }
extern "C" t_object *jpatchline_get_wiretap(t_object *l) { return get_obj(l, "wiretap"); }

/* ---- watchpoint ---- */

extern "C" long wiretap_get_id(t_object *w) { return get_long(w, "id"); }
extern "C" long wiretap_get_flags(t_object *w) { return get_long(w, "flags"); }
// Flags are replaced as a whole. To change one bit, read them with wiretap_get_flags, alter the
// bit and write the result back.
extern "C" void wiretap_set_flags(t_object *w, long flags) {
  if (live(w)) object_attr_setlong(w, S("flags"), flags);
}

/* ---- patcher view ---- */

extern "C" char patcherview_get_presentation(t_object *v) { return get_char(v, "presentation"); }
// Also changes which rect jbox_get_rect_for_view and jbox_set_rect_for_view use when they are
// given this view.
extern "C" void patcherview_set_presentation(t_object *v, char p) { set_char(v, "presentation", p); }
extern "C" char patcherview_get_visible(t_object *v) { return get_char(v, "visible"); }
extern "C" void patcherview_set_visible(t_object *v, char visible) { set_char(v, "visible", visible); }
extern "C" t_zek_err patcherview_get_rect(t_object *v, t_rect *out) { return get_rect(v, S("rect"), out); }
extern "C" t_zek_err patcherview_set_rect(t_object *v, t_rect *in) { return set_rect(v, S("rect"), in); }
extern "C" char patcherview_get_locked(t_object *v) { return get_char(v, "locked"); }
extern "C" void patcherview_set_locked(t_object *v, char locked) { set_char(v, "locked", locked); }
// Returns 0 for a view that is not live, so check the result before dividing by it.
extern "C" double patcherview_get_zoomfactor(t_object *v) { return get_float(v, "zoomfactor"); }
extern "C" void patcherview_set_zoomfactor(t_object *v, double zoom) { set_float(v, "zoomfactor", zoom); }
extern "C" t_object *patcherview_get_nextview(t_object *v) { return get_obj(v, "nextview"); }
extern "C" t_object *patcherview_get_patcher(t_object *v) { return get_obj(v, "patcher"); }
extern "C" t_object *patcherview_get_topview(t_object *v) { return get_obj(v, "topview"); }

/* ---- text field ---- */

extern "C" t_object *textfield_get_owner(t_object *t) { return get_obj(t, "owner"); }
extern "C" t_zek_err textfield_get_textcolor(t_object *t, t_jrgba *out) { return get_colour(t, "textcolor", out); }
extern "C" t_zek_err textfield_set_textcolor(t_object *t, t_jrgba *in) { return set_colour(t, "textcolor", in); }
extern "C" t_zek_err textfield_get_bgcolor(t_object *t, t_jrgba *out) { return get_colour(t, "bgcolor", out); }
extern "C" t_zek_err textfield_set_bgcolor(t_object *t, t_jrgba *in) { return set_colour(t, "bgcolor", in); }
// Any of the four pointers may be null to skip that margin.
extern "C" t_zek_err textfield_get_textmargins(t_object *t, double *left, double *top, double *right,
                                               double *bottom) {
  if (!live(t)) return -1;
  float v[4];
  // Anything but exactly four values is an error, and it is caught before the first output is
  // written.
  if (object_attr_getfloat_array(t, S("textmargins"), 4, v) != 4) return -1;
  if (left) *left = v[0];
  if (top) *top = v[1];
  if (right) *right = v[2];
  if (bottom) *bottom = v[3];
  return 0;
}
// The order left, top, right, bottom must match the getter's, since the attribute is a bare array
// of four floats.
extern "C" t_zek_err textfield_set_textmargins(t_object *t, double left, double top, double right, double bottom) {
  if (!live(t)) return -1;
  float v[4] = {(float)left, (float)top, (float)right, (float)bottom};
  return object_attr_setfloat_array(t, S("textmargins"), 4, v);
}
// Stamps out a getter and a setter for one char attribute. The same token forms the function names
// and, through #name, the attribute string, so the two cannot drift apart. The bodies are whole
// functions, so no semicolon follows a use.
#define TEXTFIELD_DEFINE(name)                                                                        \
  extern "C" char textfield_get_##name(t_object *t) { return get_char(t, #name); }                   \
  extern "C" void textfield_set_##name(t_object *t, char value) { set_char(t, #name, value); }
// The list macro applies TEXTFIELD_DEFINE to each name it holds, so a name added there gains both
// functions without a change here.
ZEK_TEXTFIELD_CHAR_ACCESSORS(TEXTFIELD_DEFINE)
#undef TEXTFIELD_DEFINE
extern "C" t_symbol *textfield_get_emptytext(t_object *t) { return get_sym(t, "emptytext"); }
extern "C" void textfield_set_emptytext(t_object *t, t_symbol *text) { set_sym(t, "emptytext", text); }
