/* "jdatatest": a five-column table that uses every kind of client hook
   (custom painting, a check box, cell components by row, per-cell
   colours, editability that changes, scrolling).  Its rows are the small
   integers 1, 2, ... used as row references, never read through.
   Main thread. */
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kernel/objects/method_cast.h"
#include "toolwindows/demos/demos_private.h"
#include "toolwindows/jdataview_private.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdatatest.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatchline.h"
#include "zek/zek_patcherview.h"

// Builds a data view with fixed columns and answers its questions through methods that the view
// finds by message name. Check marks and two values of column "five" are stored in the box,
// written by the value hooks and read back by t_getcellvalue, while text and colours are worked
// out from the row reference. Patcher messages add, remove and adjust columns, add rows, start
// editing and scroll. Sorting passes its settings through a file-level record, set by "sortdata"
// before "sort3" compares rows. Registering this class also registers "fcb".
void fcb_initclass(void);

namespace {

enum {
  CHECKS = 50,
  BOX_FLAGS = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_HILITE,
  FIRST_ROWS = 4,
  HEADER_HEIGHT = 40
};

// checks is indexed by the row reference itself, so slot 0 matches no row made here and rows from
// 50 up have no stored check mark. rows is the last reference handed out. patcher stays null
// unless the box was registered as a listener.
struct jdatatest {
  t_jbox box;
  t_jdataview *dv;
  long rows;
  t_object *patcher;
  long checks[CHECKS];
  long five_one, five_three;
  char row2editable;
  t_privatesortrec sort;
};

t_class *s_class;
// One record shared by all boxes of this class, because t_sort3 receives two row references and no
// box.
t_privatesortrec s_sort;

t_symbol *S(const char *s) { return gensym(s); }
// Gives the reference back for the first four rows and 0 for others, so rows added later show 0 in
// their text and get component kind 0.
long rownum(void *ref) {
  auto n = (intptr_t)ref;
  return n >= 1 && n <= FIRST_ROWS ? (long)n : 0;
}

// Row 3 reads "1--3" in "one", "6" in "two" and "0--3" in "four", "five" and added columns.
// "three" is left empty because t_paint3 draws it.
void t_getcelltext(jdatatest *, t_symbol *col, void *ref, char *text, long maxlen) {
  if (!text || maxlen <= 0) return;
  long r = rownum(ref);
  if (col == S("one")) snprintf(text, (size_t)maxlen, "%d--%d", 1, (int)r);
  else if (col == S("two")) snprintf(text, (size_t)maxlen, "%d", (int)(2 * r));
  else if (col == S("three")) text[0] = 0;
  else snprintf(text, (size_t)maxlen, "%d--%d", 0, (int)r);
}

// argc holds the room in argv on entry and the number of atoms on return. It is set to 1 before
// the chain, and the last branch puts it back to 0 for cells without a value: "one", "three",
// added columns, and "five" outside rows 1 and 3.
void t_getcellvalue(jdatatest *x, t_symbol *col, void *ref, long *argc, t_atom *argv) {
  if (!argc) return;
  if (!argv || *argc < 1) {
    *argc = 0;
    return;
  }
  auto n = (intptr_t)ref;
  *argc = 1;
  // Uses the raw reference, not rownum, so rows past the fourth still have distinct numbers: row 6
  // gives 12.
  if (col == S("two")) atom_setlong(argv, (t_atom_long)(2 * n));
  else if (col == S("four")) atom_setlong(argv, n >= 0 && n < CHECKS ? x->checks[n] : 0);
  else if (col == S("five") && n == 1) atom_setlong(argv, x->five_one);
  else if (col == S("five") && n == 3) atom_setlong(argv, x->five_three);
  else *argc = 0;
}

void t_getcellcolor(jdatatest *, t_symbol *col, void *ref, long, t_jrgba *c) {
  if (!c) return;
  double r = 239, g = 211, b = 225;
  if (col == S("one")) r = g = b = 198;
  else if (col == S("two")) r = 215, g = 232, b = 137;
  else if (col == S("three")) r = 185, g = 206, b = 226;
  // Odd rows are darkened to nine tenths. Column "one" in row 1 is 198 / 255 * 0.9, about 0.70 per
  // channel; in row 2 it is about 0.78.
  double k = ((intptr_t)ref & 1) ? 0.9 : 1.0;
  *c = {r / 255 * k, g / 255 * k, b / 255 * k, 1};
}

// Asking has a side effect: each query about row 2 flips the answer for the next one, so the
// replies run 1, 0, 1 and so on. The flag is shared by all columns of the row. Other rows are
// always editable.
long t_getcelleditable(jdatatest *x, t_symbol *, void *ref) {
  if ((intptr_t)ref != 2) return 1;
  long answer = x->row2editable;
  x->row2editable = !x->row2editable;
  return answer;
}

// Draws a grey rectangle inset by 5 on each side, then a black cross over it. A cell 100 by 20
// gets a rectangle of 90 by 10. Without a view or its graphics context nothing is drawn.
void t_paint3(jdatatest *, t_object *pv, t_symbol *, void *, double width, double height, long) {
  t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
  if (!g) return;
  t_jrgba fill = {0.9, 0.9, 0.9, 1}, ink = {0, 0, 0, 1};
  jgraphics_set_source_jrgba(g, &fill);
  jgraphics_rectangle(g, 5, 5, width - 10, height - 10);
  jgraphics_fill(g);
  jgraphics_set_source_jrgba(g, &ink);
  jgraphics_set_line_width(g, 1);
  jgraphics_set_line_cap(g, 2);
  jgraphics_move_to(g, 1, 1);
  jgraphics_line_to(g, width - 1, height - 1);
  jgraphics_move_to(g, width - 1, 1);
  jgraphics_line_to(g, 1, height - 1);
  jgraphics_stroke(g);
}

// The range test keeps a row added past 49 from writing beyond the array; its check is dropped and
// t_getcellvalue reports 0 for it.
void t_check4(jdatatest *x, t_symbol *, void *ref, long argc, t_atom *argv) {
  auto n = (intptr_t)ref;
  if (n >= 0 && n < CHECKS && argc > 0 && argv) x->checks[n] = atom_getlong(argv);
}

// The row number itself serves as the component kind, so each of the first four rows asks for a
// different one.
void t_rowcomp5(jdatatest *, t_symbol *, void *ref, long *kind, long *options) {
  if (options) *options = 0;
  if (kind) *kind = rownum(ref);
}

// A missing value counts as 0. Rows 1 and 3 keep theirs for t_getcellvalue to return; other rows
// only post a line.
void t_value5(jdatatest *x, t_symbol *, void *ref, long argc, t_atom *argv) {
  auto n = (intptr_t)ref;
  long v = argc > 0 && argv ? atom_getlong(argv) : 0;
  if (n == 1) {
    post("row one value5");
    x->five_one = v;
  } else if (n == 3) {
    post("row three value5");
    x->five_three = v;
  } else {
    post("some other value row %lx", (unsigned long)n);
  }
}

// The record is copied, so t_sort3 does not depend on how long the caller's record lives.
void t_sortdata(jdatatest *, t_symbol *, t_privatesortrec *rec) {
  if (rec) s_sort = *rec;
}
// Orders by the integer value of the references, which are never dereferenced. Forward, (2, 3)
// gives 1 and (3, 2) gives 0; backward it is the reverse. Equal references give 0 both ways.
long t_sort3(void *a, void *b) {
  auto x = (intptr_t)a, y = (intptr_t)b;
  return s_sort.p_fwd ? x < y : x > y;
}

// Border and fill are fully transparent and the border has no thickness, so the box adds no frame
// of its own around the table.
void t_getdrawparams(jdatatest *, t_object *, t_jboxdrawparams *p) {
  if (!p) return;
  p->d_inletheight = p->d_outletheight = 3;
  p->d_inletoffset = p->d_outletoffset = 0;
  p->d_cornersize = 0;
  p->d_borderthickness = 0;
  p->d_bordercolor = {0, 0, 0, 0};
  p->d_boxfillcolor = {0, 0, 0, 0};
}

// Callers test the result, so a message naming an unknown column has no effect.
t_jcolumn *named(jdatatest *x, t_symbol *s) { return s ? jdataview_getnamedcolumn(x->dv, s) : nullptr; }

// Arguments are name, label, width, minimum, maximum and the column to insert before, each
// optional from the right. With five columns present the default name is "col 6"; the label falls
// back to that text too, even when a name was given.
void t_addcolumn(jdatatest *x, t_symbol *, long argc, t_atom *argv) {
  char name[64];
  snprintf(name, sizeof name, "col %d", (int)jdataview_getnumcolumns(x->dv) + 1);
  t_symbol *n = argc > 0 && atom_gettype(argv) == ATOM_SYMBOL ? atom_getsym(argv) : S(name);
  t_symbol *label = argc > 1 && atom_gettype(argv + 1) == ATOM_SYMBOL ? atom_getsym(argv + 1) : S(name);
  long width = argc > 2 ? atom_getlong(argv + 2) : 100, mn = argc > 3 ? atom_getlong(argv + 3) : 50,
       mx = argc > 4 ? atom_getlong(argv + 4) : 200;
  t_symbol *before = argc > 5 && atom_gettype(argv + 5) == ATOM_SYMBOL ? atom_getsym(argv + 5) : nullptr;
  // The column starts hidden and is shown only once its label and widths are set, so it does not
  // appear half configured. The limits are set before the width.
  t_jcolumn *c = jdataview_addcolumn_hidden(x->dv, n, before, 1);
  if (!c) return;
  jcolumn_setlabel(c, label);
  jcolumn_setminwidth(c, mn);
  jcolumn_setmaxwidth(c, mx);
  jcolumn_setwidth(c, width);
  jcolumn_setvisible(c, 1);
}

// The count is raised first: the first added row gets reference 5, following the initial four.
// References are not reused.
void t_addrow(jdatatest *x) { jdataview_addrow(x->dv, (void *)(intptr_t)++x->rows); }
void t_colname(jdatatest *x) {
  // Changes only the heading; the column is still found as "three" afterwards.
  if (t_jcolumn *c = named(x, S("three"))) jcolumn_setlabel(c, S("oof!"));
}
void t_deletecolumn(jdatatest *x, t_symbol *s) {
  if (t_jcolumn *c = named(x, s)) jdataview_deletecolumn(x->dv, c);
}
void t_setcolumnvisible(jdatatest *x, t_symbol *s, long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setvisible(c, v);
}
void t_setcolumndraggable(jdatatest *x, t_symbol *s, long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setdraggable(c, v);
}
void t_setcolumnsortable(jdatatest *x, t_symbol *s, long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setsortable(c, v);
}
void t_setcolumnhideable(jdatatest *x, t_symbol *s, long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_sethideable(c, v);
}
void t_setcolumnwidth(jdatatest *x, t_symbol *s, long v) {
  if (t_jcolumn *c = named(x, s)) jcolumn_setwidth(c, v);
}
// Accepts the message and its arguments but changes nothing.
void t_setcolumnresizable(jdatatest *, t_symbol *, long) {}
void t_editcell(jdatatest *x, t_symbol *s, long row) {
  // row is a row reference counted from 1, not a position on screen, so sorting does not change
  // which row is meant.
  if (s) jdataview_editcell(x->dv, s, (void *)(intptr_t)row);
}

void t_scrollstuff(jdatatest *x) {
  double mn, mx, st, sz;
  // The four values are filled in by the call, so they are posted only when it reports success
  // with 0.
  if (jdataview_gethorizscrollvalues(x->dv, &mn, &mx, &st, &sz) == 0) post("horiz %.2f %.2f %.2f %.2f", mn, mx, st, sz);
  if (jdataview_getvertscrollvalues(x->dv, &mn, &mx, &st, &sz) == 0) post("vert %.2f %.2f %.2f %.2f", mn, mx, st, sz);
}

// The current values are read first to get the visible size, which is passed back unchanged so
// that only the position moves. An axis whose values can't be read is skipped.
void t_setscroll(jdatatest *x, double h, double v) {
  double mn, mx, st, sz;
  if (jdataview_gethorizscrollvalues(x->dv, &mn, &mx, &st, &sz) == 0) jdataview_sethorizscrollvalues(x->dv, h, sz);
  if (jdataview_getvertscrollvalues(x->dv, &mn, &mx, &st, &sz) == 0) jdataview_setvertscrollvalues(x->dv, v, sz);
}

void t_bang(jdatatest *) { post("test"); }
void t_key(jdatatest *) { post("key!"); }
void t_boxmouseenter(jdatatest *, t_object *b) { post("boxmouseenter %lx", (unsigned long)(uintptr_t)b); }
void t_boxmousemove(jdatatest *, t_object *b) { post("boxmousemove %lx", (unsigned long)(uintptr_t)b); }
void t_boxmouseleave(jdatatest *, t_object *b) { post("boxmouseleave %lx", (unsigned long)(uintptr_t)b); }

// The view follows the box's patcher views: it is told when one appears and, below, when one goes
// away.
void t_newpatcherview(jdatatest *x, t_object *pv) { jdataview_patchervis(x->dv, pv); }
void t_freepatcherview(jdatatest *x, t_object *pv) { jdataview_patcherinvis(x->dv, pv); }
t_zek_err t_notify(jdatatest *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(&x->box, s, msg, sender, data);
}

void make_dataview(jdatatest *x) {
  t_jdataview *dv = jdataview_new();
  x->dv = dv;
  if (!dv) return;
  jdataview_setclient(dv, (t_object *)x);
  jdataview_setcolumnheaderheight(dv, HEADER_HEIGHT);
  jdataview_setoverridefocus(dv, 1);
  struct Col {
    const char *name, *label;
  };
  const Col cols[] = {{"one", "one"}, {"two", "two"}, {"three", "three"}, {"four", "checked?"}, {"five", "five"}};
  for (const Col &k : cols) {
    t_jcolumn *c = jdataview_addcolumn(dv, S(k.name), nullptr, 1);
    if (c) jcolumn_setlabel(c, S(k.label));
  }
  // "two" is sorted from the start and marked numeric; its values from t_getcellvalue are twice
  // the row reference.
  t_jcolumn *two = jdataview_getnamedcolumn(dv, S("two"));
  jcolumn_setnumeric(two, 1);
  jcolumn_setinitiallysorted(two, 1);
  t_jcolumn *three = jdataview_getnamedcolumn(dv, S("three"));
  // The message names given here and for "four" and "five" must match those registered in
  // jdatatest_initclass, since the view reaches the methods by name.
  jcolumn_setcustompaint(three, S("paint3"));
  jcolumn_setsortable(three, 0);
  jcolumn_sethideable(three, 1);
  jcolumn_setcheckbox(jdataview_getnamedcolumn(dv, S("four")), S("check4"));
  t_jcolumn *five = jdataview_getnamedcolumn(dv, S("five"));
  jcolumn_setrowcomponentmsg(five, S("rowcomp5"));
  jcolumn_setvaluemsg(five, S("value5"), nullptr, nullptr);
  jcolumn_setdraggable(five, 0);
  for (long r = 1; r <= FIRST_ROWS; r++) jdataview_addrow(dv, (void *)(intptr_t)r);
}

void *datatest_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = (jdatatest *)object_alloc(s_class);
  if (!x) return nullptr;
  // Odd entries start at 1, so rows 1 and 3 begin checked and rows 2 and 4 unchecked.
  for (long i = 0; i < CHECKS; i++) x->checks[i] = i % 2;
  x->five_one = 1;
  x->five_three = 0;
  x->row2editable = 1;
  x->rows = FIRST_ROWS;
  // The stored values above must be set first, as the view may ask for cells while its rows are
  // added.
  make_dataview(x);
  t_zek_err err = jbox_new(&x->box, BOX_FLAGS, argc, argv);
  x->box.b_firstin = (t_object *)x;
  outlet_new(x, nullptr);
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  t_object *p = nullptr;
  // The patcher is taken from the dictionary and remembered only when present, so that
  // datatest_free knows whether there is a registration to undo.
  if (d && dictionary_getobject(d, S("#P"), &p) == 0 && p) {
    x->patcher = p;
    jpatcher_addboxlistener((t_jpatcher *)p, (t_object *)x);
  }
  // A box whose jbox_new failed is still returned but is not announced as ready.
  if (err == 0) jbox_ready(&x->box);
  return x;
}

// The listener is removed first so the patcher no longer holds a pointer to this box while it is
// taken apart. The rows are cleared before the view itself is freed.
void datatest_free(jdatatest *x) {
  if (x->patcher) jpatcher_removeboxlistener((t_jpatcher *)x->patcher, (t_object *)x);
  if (x->dv) {
    jdataview_clear(x->dv);
    object_free(x->dv);
  }
  jbox_free(&x->box);
}

template <class F>
void untyped(t_class *c, F f, const char *name) {
  class_addmethod(c, as_method(f), name, ATOM_UNTYPED, 0);
}

}  // namespace

// Checks the class before casting; before registration s_class is null and the answer is null as
// well.
t_jdataview *jdatatest_dataview(t_object *box) {
  return box && s_class && object_classname(box) == S("jdatatest") ? ((jdatatest *)box)->dv : nullptr;
}

extern "C" void jdatatest_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("jdatatest", as_method(datatest_new), as_method(datatest_free), sizeof(jdatatest), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR);
  // Hooks called by the view or the box code with raw arguments are registered untyped. The
  // messages after the loop declare argument types that must agree with their functions'
  // parameters.
  for (auto [f, n] : {std::pair<method, const char *>{as_method(t_getcelltext), "getcelltext"},
                      {as_method(t_getcellvalue), "getcellvalue"},
                      {as_method(t_getcellcolor), "getcellcolor"},
                      {as_method(t_getcelleditable), "getcelleditable"},
                      {as_method(t_paint3), "paint3"},
                      {as_method(t_check4), "check4"},
                      {as_method(t_rowcomp5), "rowcomp5"},
                      {as_method(t_value5), "value5"},
                      {as_method(t_sortdata), "sortdata"},
                      {as_method(t_sort3), "sort3"},
                      {as_method(t_getdrawparams), "getdrawparams"},
                      {as_method(t_newpatcherview), "newpatcherview"},
                      {as_method(t_freepatcherview), "freepatcherview"},
                      {as_method(t_notify), "notify"}})
    class_addmethod(c, f, n, ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(t_addcolumn), "addcolumn", ATOM_VARIABLE, 0);
  class_addmethod(c, as_method(t_addrow), "addrow", 0);
  class_addmethod(c, as_method(t_colname), "colname", 0);
  class_addmethod(c, as_method(t_deletecolumn), "deletecolumn", ATOM_SYMBOL, 0);
  class_addmethod(c, as_method(t_setcolumnvisible), "setcolumnvisible", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, as_method(t_setcolumndraggable), "setcolumndraggable", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, as_method(t_setcolumnsortable), "setcolumnsortable", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, as_method(t_setcolumnhideable), "setcolumnhideable", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, as_method(t_setcolumnwidth), "setcolumnwidth", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, as_method(t_setcolumnresizable), "setcolumnresizable", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, as_method(t_editcell), "editcell", ATOM_SYMBOL, ATOM_LONG, 0);
  class_addmethod(c, as_method(t_scrollstuff), "scrollstuff", 0);
  class_addmethod(c, as_method(t_setscroll), "setscroll", ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, as_method(t_bang), "bang", 0);
  class_addmethod(c, as_method(t_key), "key", 0);
  class_addmethod(c, as_method(t_boxmouseenter), "boxmouseenter", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(t_boxmousemove), "boxmousemove", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(t_boxmouseleave), "boxmouseleave", ATOM_UNTYPED, 0);
  class_register(S("box"), c);
  t_atom rect[4];
  for (int i = 0; i < 4; i++) atom_setfloat(rect + i, i == 2 ? 320 : i == 3 ? 240 : 0);
  // Puts a default rectangle of 0, 0, 320, 240 into the class prototype, if the class has one.
  if (t_dictionary *proto = dictionary_prototypefromclass(c)) dictionary_appendatoms(proto, S("rect"), 4, rect);
  // Set at the end, so the guard at the top stops a second call from registering the class again.
  s_class = c;
  fcb_initclass();
}
