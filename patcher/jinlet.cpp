/* Patcher inlet and outlet boxes ("inlet", "outlet"): each gives the
   patcher one inlet or outlet, which the box holding the patcher shows in
   the left-to-right order of the boxes.  The twins share one record and
   differ in which side of the connection the patcher gets.  The legacy
   comment buffer ("comlet") waits for the next box line.  Main thread. */
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "patcher/patcher_upcalls.h"
#include "patcher/records/jpatcher_record.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_patcherview.h"
#include "zek/zek.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"

extern "C" {
/* the box layer's inlet and outlet lists and the view's drawing context:
   reached once they are built */
long jinlet_stdargs(t_dictionary *d, t_symbol *s, long ac, t_atom *av);
}

namespace {

// Builds the box behind a patcher's inlet or outlet. box_new makes the connection object on the
// patcher, wires it to the box and hands it to the holding box through imbed; box_free takes it
// down again. In between, paint, assist and the index calls work from the connection and the
// comment string. For an old-format file, comlet_new parks a comment that take_pending moves into
// the dictionary of the next inlet or outlet line.
struct t_jinlet {
  t_jbox j_box;
  t_object *connection; /* inlet on the patcher (outlet for an outlet box) */
  t_object *comment;    /* a "string" object */
  t_jpatcher *patcher;
  // The index seen at the last paint. It starts at 0, the same value getindex gives when there is
  // no holder.
  long lastindex;
  t_outlet *own;        /* the inlet box's outlet, the outlet box's inlet */
};

t_class *s_jinlet_class, *s_joutlet_class;
// One slot for both classes: comlet_new fills it and take_pending empties it.
t_binbuf *s_pending_comment;

t_symbol *S(const char *s) { return gensym(s); }

bool is_outlet_box(t_jinlet *x) { return object_class(x) == s_joutlet_class; }

// Null when the patcher sits in no box, so callers must test the result.
t_jbox *holder(t_jinlet *x) { return x->patcher && x->patcher->box ? (t_jbox *)x->patcher->box : nullptr; }

long getindex(t_jinlet *x) {
  t_jbox *h = holder(x);
  if (!h || !x->connection) return 0;
  /* already counted from 1, and 0 for a connection the holder lacks */
  return is_outlet_box(x) ? jbox_getoutletindex(h, x->connection) : jbox_getinletindex(h, x->connection);
}

// Does nothing without a holder or connection. A box created before its patcher has a holder can
// be attached later through the "imbed" message.
void imbed(t_jinlet *x, t_jbox *h) {
  if (!h || !x->connection) return;
  if (is_outlet_box(x)) {
    jbox_outlet(h, x->connection);
  } else {
    jbox_inlet(h, x->connection);
  }
}

// The pointer comes from the string object and callers here do not free it. Null means there is no
// string object or it gave no pointer.
const char *comment_text(t_jinlet *x) {
  if (!x->comment) return nullptr;
  return (const char *)object_method(x->comment, S("getptr"));
}

void set_comment(t_jinlet *x, const char *text) {
  if (x->comment) object_method(x->comment, S("setvaluetext"), text ? text : "");
}

t_zek_err attr_getcomment(t_jinlet *x, void *, long *ac, t_atom **av) {
  const char *t = comment_text(x);
  if (!t) {
    *ac = 0;
    return 0;
  }
  return zek_patcher::attr_out_sym(S(t), ac, av);
}
// Only a symbol sets the text: no argument, or a number such as 5, clears the comment.
t_zek_err attr_setcomment(t_jinlet *x, void *, long ac, t_atom *av) {
  set_comment(x, ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name : "");
  return 0;
}

/* the box layer calls it with (box, dictionary): the box is itself */
void jinlet_jsave(t_jinlet *x, void *a, void *b) {
  // When a is not the box itself, a is taken as the dictionary and b is ignored.
  t_dictionary *d = (t_dictionary *)(a == (void *)x ? b : a);
  const char *t = comment_text(x);
  if (x->comment && d) dictionary_appendsym(d, S("comment"), S(t ? t : ""));
}

void jinlet_paint(t_jinlet *x, t_object *view) {
  long index = getindex(x);
  // Renumbering is noticed here, at paint time, and before the drawing context is fetched, so it
  // is caught even if there is none. lastindex is stored before the redraw request, so the next
  // paint finds the index equal and does not ask again.
  if (index != x->lastindex) {
    x->lastindex = index;
    jbox_redrawpeers(&x->j_box);
  }
  t_jgraphics *g = zek::patcher_up::patcherview_get_jgraphics(view);
  if (!g) return;
  // The presentation rectangle counts only if the box is in the presentation and this view is
  // showing it.
  t_rect r = x->j_box.b_presentation && object_attr_getchar(view, S("presentation")) ? x->j_box.b_presentation_rect
                                                                                      : x->j_box.b_patching_rect;
  bool out = is_outlet_box(x);
  jgraphics_save(g);
  // Shapes up to the restore are in units of the box size. At 25 x 25 the inner square runs from 5
  // to 20, and the notch from 10 to 15 across, in the top half for an inlet and the bottom half
  // for an outlet.
  jgraphics_scale(g, r.width, r.height);
  jgraphics_set_source_rgba(g, 164 / 255.0, 164 / 255.0, 164 / 255.0, 1);
  jgraphics_rectangle_rounded(g, 0, 0, 1, 1, 0.3, 0.3);
  jgraphics_fill(g);
  if (out) jgraphics_set_source_rgba(g, 0, 116 / 255.0, 127 / 255.0, 1);
  else jgraphics_set_source_rgba(g, 108 / 255.0, 95 / 255.0, 70 / 255.0, 1);
  jgraphics_rectangle_rounded(g, 0.2, 0.2, 0.6, 0.6, 0.2, 0.2);
  jgraphics_fill(g);
  jgraphics_rectangle(g, 0.4, out ? 0.5 : 0, 0.2, 0.5);
  jgraphics_fill(g);
  jgraphics_restore(g);
  if (r.width < 14) return;
  char label[32];
  // Index 0 means no place on a holder, so a letter stands in for the number.
  if (index == 0) snprintf(label, sizeof label, "%s", out ? "o" : "i");
  else snprintf(label, sizeof label, "%ld", index);
  t_jrgba bg = out ? t_jrgba{0, 116 / 255.0, 127 / 255.0, 1} : t_jrgba{164 / 255.0, 164 / 255.0, 164 / 255.0, 1};
  t_jrgba white = {1, 1, 1, 1};
  // The label is laid out in unscaled units, all taken from the width: at 25 the font size is
  // 11.25 and the text square starts at 5 with side 15.
  t_jfont *font = jfont_create("Arial", 0, 1, 0.45 * r.width);
  t_jtextlayout *layout = jtextlayout_withbgcolor(g, &bg);
  if (font && layout) {
    jtextlayout_set(layout, label, font, 0.2 * r.width, 0.2 * r.width, 0.6 * r.width, 0.6 * r.width, 36, 0);
    jtextlayout_settextcolor(layout, &white);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

void jinlet_getdrawparams(t_jinlet *, t_object *, t_jboxdrawparams *params) {
  if (!params) return;
  params->d_cornersize = 16;
  params->d_borderthickness = 0;
}

// The message goes to the patcher that contains the holder, not to the one this box is in. Without
// a holder the double click has no effect.
void jinlet_mousedoubleclick(t_jinlet *x) {
  t_jbox *h = holder(x);
  if (h && h->b_patcher) object_method(h->b_patcher, S("vis"));
}

// The caller's buffer must hold 512 bytes; longer text is cut to fit.
void jinlet_assist(t_jinlet *x, void *, long, long, char *s) {
  if (!s) return;
  const char *t = comment_text(x);
  if (t && t[0]) snprintf(s, 512, "\"%s\"", t);
  else snprintf(s, 512, "%s", is_outlet_box(x) ? "Sends Messages Out Patcher's Outlet" : "Outputs Incoming Messages to Patcher");
}

void jinlet_imbed_msg(t_jinlet *x, t_jbox *h) { imbed(x, h); }
long jinlet_getindex_msg(t_jinlet *x) { return getindex(x); }

void *box_new(t_class *c, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d || !c) return nullptr;
  t_jinlet *x = (t_jinlet *)object_alloc(c);
  if (!x) return nullptr;
  // Must come before b_patcher is read, since the connection is built on that patcher.
  jbox_new(&x->j_box, JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWY, argc, argv);
  x->patcher = x->j_box.b_patcher;
  x->j_box.b_firstin = (t_object *)x;
  x->lastindex = 0;
  // Needed before the attributes are processed: set_comment drops the text when there is no string
  // object.
  x->comment = string_new("");
  if (c == s_joutlet_class) {
    // The patcher's outlet comes first because the box's inlet is given it as its target, which is
    // how messages into the box leave the patcher.
    x->connection = x->patcher ? (t_object *)outlet_new(x->patcher, nullptr) : nullptr;
    t_inlet *in = x->connection ? inlet4(x, x->connection, nullptr, nullptr) : nullptr;
    if (in) inlet_chain(in);
    x->own = nullptr;
  } else {
    // The mirror image: the box's outlet is made first, then the patcher's inlet that feeds it.
    x->own = outlet_new(x, nullptr);
    t_inlet *in = x->patcher ? inlet4(x->patcher, x->own, nullptr, nullptr) : nullptr;
    x->connection = (t_object *)in;
    if (in) inlet_chain(in);
  }
  if (t_jbox *h = holder(x)) imbed(x, h);
  attr_dictionary_process(x, d);
  jbox_ready(&x->j_box);
  return x;
}

void box_free(t_jinlet *x) {
  t_jbox *h = holder(x);
  // Cords on the holder are dealt with by the patcher around it. Clearing the connection here
  // skips the freeobject branch, which is left for boxes with no holder or outer patcher.
  if (h && h->b_patcher && x->connection) {
    object_method(h->b_patcher, S("freelinesconnectedto"), h, (void *)1, x->connection);
    x->connection = nullptr;
  }
  if (x->connection) {
    /* freeobject runs the cord's free method (which unlinks it from the
       patcher) and frees the record too */
    freeobject(x->connection);
    x->connection = nullptr;
  }
  jbox_redrawpeers(&x->j_box);
  jbox_free(&x->j_box);
  if (x->comment) object_free(x->comment);
  x->comment = nullptr;
}

// Uses up the pending comment: the slot is emptied even when d is null, so one comment never
// reaches two boxes.
void take_pending(t_dictionary *d, double x0, double y0, double size) {
  std::string pending;
  bool have = false;
  if (s_pending_comment && binbuf_countatoms(s_pending_comment) > 0) {
    t_handle h = sysmem_newhandle(0);
    long len = 0;
    if (h && binbuf_totext(s_pending_comment, h, &len) == 0) {
      pending.assign(*h, (size_t)len);
      // Strips the message ending from the printed text: "freq in;" followed by a newline becomes
      // "freq in".
      while (!pending.empty() && (pending.back() == 0 || pending.back() == ';' || pending.back() == ' ' ||
                                  pending.back() == '\n'))
        pending.pop_back();
      have = true;
    }
    if (h) sysmem_freehandle(h);
  }
  if (s_pending_comment) freeobject((t_object *)s_pending_comment);
  s_pending_comment = nullptr;
  // comlet_new pointed this symbol at the slot, so the mark goes when the slot is emptied.
  S("g_inout_binlet")->s_thing = nullptr;
  if (!d) return;
  // The one size serves as width and height: 10 20 15 gives the rectangle 10 20 15 15.
  t_atom r[4];
  atom_setfloat(r, x0);
  atom_setfloat(r + 1, y0);
  atom_setfloat(r + 2, size);
  atom_setfloat(r + 3, size);
  dictionary_appendatoms(d, S("patching_rect"), 4, r);
  if (have) dictionary_appendsym(d, S("comment"), S(pending.c_str()));
}

void make_class(t_class **slot, const char *name, method fn, method freefn, bool outlet) {
  t_class *c = class_new(name, fn, freefn, sizeof(t_jinlet), nullptr, ATOM_VARIABLE, 0);
  // Has the constructor receive a dictionary, without which box_new returns null.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_FIXWIDTH);
  const char *conn = outlet ? "outlet" : "inlet";
  if (outlet) class_addattr(c, attr_offset_new(conn, S("object"), 0x302, nullptr, nullptr, offsetof(t_jinlet, connection)));
  class_addattr(c, attr_offset_new("comment", S("object"), 0, (method)attr_getcomment, (method)attr_setcomment,
                                   offsetof(t_jinlet, comment)));
  t_atom a;
  for (auto [k, v] : {std::pair{"style", "text_onesymbol"}, std::pair{"label", "Comment"}, std::pair{"category", "Behavior"}}) {
    atom_setsym(&a, S(v));
    class_attr_addattr_atoms(c, "comment", k, S("symbol"), 0, 1, &a);
  }
  // Marks the comment as written by the box's own jsave method.
  class_attr_addattr_parse(c, "comment", "selfsave", S("long"), 0, "1");
  if (!outlet) class_addattr(c, attr_offset_new(conn, S("object"), 0x302, nullptr, nullptr, offsetof(t_jinlet, connection)));
  class_addmethod(c, (method)jinlet_jsave, "jsave", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jinlet_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jinlet_imbed_msg, "imbed", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jinlet_getdrawparams, "getdrawparams", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jinlet_mousedoubleclick, "mousedoubleclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jinlet_assist, "assist", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jinlet_stdargs, "stdargs", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)jinlet_getindex_msg, "getindex", ATOM_UNTYPED, 0);
  class_attr_addattr_parse(c, "patching_rect", "default", S("float64"), 0, "0. 0. 25. 25.");
  class_register(S("box"), c);
  *slot = c;
}

}  // namespace

// The two constructors differ only in the class passed; until that class is registered they return
// null.
extern "C" void *jinlet_new(t_symbol *, long argc, t_atom *argv) { return box_new(s_jinlet_class, argc, argv); }
extern "C" void *joutlet_new(t_symbol *, long argc, t_atom *argv) { return box_new(s_joutlet_class, argc, argv); }
extern "C" void jinlet_free(t_jinlet *x) { box_free(x); }
extern "C" void joutlet_free(t_jinlet *x) { box_free(x); }
extern "C" long jinlet_getindex(t_jinlet *x) { return x ? getindex(x) : 0; }
extern "C" long joutlet_getindex(t_jinlet *x) { return x ? getindex(x) : 0; }
extern "C" void jinlet_imbed(t_jinlet *x, t_jbox *h) { imbed(x, h); }
extern "C" void joutlet_imbed(t_jinlet *x, t_jbox *h) { imbed(x, h); }

/* the legacy "#P inlet x y size" line */
extern "C" long jinlet_stdargs(t_dictionary *d, t_symbol *, long ac, t_atom *av) {
  // Missing numbers count as 0, and any after the third are ignored.
  take_pending(d, ac > 0 ? atom_getfloat(av) : 0, ac > 1 ? atom_getfloat(av + 1) : 0, ac > 2 ? atom_getfloat(av + 2) : 0);
  return 0;
}
extern "C" long joutlet_stdargs(t_dictionary *d, t_symbol *s, long ac, t_atom *av) { return jinlet_stdargs(d, s, ac, av); }

/* "#N comlet ...": the comment of the next inlet or outlet line */
extern "C" void *comlet_new(t_symbol *, long ac, t_atom *av) {
  // The buffer is reused, so a second comment before a box line replaces the first.
  if (!s_pending_comment) s_pending_comment = binbuf_new();
  if (s_pending_comment) binbuf_set(s_pending_comment, nullptr, (short)ac, av);
  // The symbol holds the address of the slot, not the buffer itself.
  S("g_inout_binlet")->s_thing = (t_object *)&s_pending_comment;
  // No object is made; the line only leaves its text behind.
  return nullptr;
}

// Repeated calls do nothing once the class exists.
extern "C" void jinlet_initclass(void) {
  if (!s_jinlet_class) make_class(&s_jinlet_class, "inlet", (method)jinlet_new, (method)jinlet_free, false);
}
extern "C" void joutlet_initclass(void) {
  if (!s_joutlet_class) make_class(&s_joutlet_class, "outlet", (method)joutlet_new, (method)joutlet_free, true);
}
