/* The console's rows and the viewer box that shows them: the box is the
   client of a data view with the columns order, object and message, and
   owns every row it was given.  Rows reach the data view in batches of
   128.  Main thread. */
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "kernel/objects/method_cast.h"
#include "toolwindows/ToolPatcher.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_jpatcher_api.h"

namespace {

// Keeps every console row in the viewer's rows vector, which owns them, while a data view shows
// them and asks the viewer for text, colours, tips and clues by message name. A new row goes into
// rows and into the pending array, and a flush hands the pending pointers to the data view as one
// batch. The data view only borrows the pointers, so rows leave it before they are freed. The
// public functions that add, extend or flush rows fall back to s_viewer, the viewer made last,
// when given none. Both classes must be registered before objects of them are made.
t_class *s_row_class;
t_class *s_viewer_class;
zekviewer *s_viewer;

t_symbol *S(const char *s) { return gensym(s); }

// Copies at most size - 1 characters and writes the last byte itself, because strncpy leaves no
// terminator when the source fills the buffer. A null source gives an empty string.
void put(char *buf, long size, const char *s) {
  if (!buf || size <= 0) return;
  std::strncpy(buf, s ? s : "", (size_t)size - 1);
  buf[size - 1] = 0;
}

// Runs when object_free destroys a row. The console window drops its reference first, so it never
// holds a row whose text has gone.
void row_free(postrow *r) {
  jzekwindow_forgetrow(r);
  std::free(r->text);
}

/* the poster freed: forget it (the live reference says so as well) */
void row_notify(postrow *r, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg == S("free") && sender == r->object.obj) r->object = zek::LiveRef();
}

postrow *row_of(void *rowref) { return (postrow *)rowref; }

/* ---- the client's answers ---- */

void v_getcelltext(zekviewer *, t_symbol *col, void *rowref, char *text, long maxlen) {
  postrow *r = row_of(rowref);
  if (!r) return;
  if (col == S("object")) put(text, maxlen, r->name->s_name);
  else if (col == S("message")) put(text, maxlen, r->text);
}

// On entry *argc is the room in argv, and on return it is the number of atoms written. Only the
// order column has a value; the others answer 0.
void v_getcellvalue(zekviewer *, t_symbol *col, void *rowref, long *argc, t_atom *argv) {
  postrow *r = row_of(rowref);
  if (!argc) return;
  if (r && col == S("order") && argv && *argc > 0) {
    atom_setlong(argv, r->order);
    *argc = 1;
  } else {
    *argc = 0;
  }
}

// Offers the whole message as a tip only when the cell can't show it. The text is emptied first,
// so each later return without a tip leaves a valid empty string.
void v_getcelltooltip(zekviewer *, t_symbol *col, void *rowref, t_rect *cell, char *text, long maxlen) {
  postrow *r = row_of(rowref);
  if (!text || maxlen <= 0) return;
  text[0] = 0;
  if (!r || col != S("message")) return;
  t_jfont *f = jfont_create(jzekwindow_fontname()->s_name, 0, 0, jzekwindow_fontsize());
  double w = 0, h = 0;
  if (f) {
    jfont_text_measure(f, r->text, &w, &h);
    jfont_destroy(f);
  }
  // The 4 is taken off the cell's width before the comparison. In a cell 250 wide, a message
  // measuring 247 gets a tip and one measuring 246 does not. If no font could be made, w stays 0
  // and a cell of ordinary width gets none.
  if (cell && w > cell->width - 4) put(text, maxlen, r->text);
}

t_object *v_getrowobject(zekviewer *, void *rowref) { return (t_object *)rowref; }

// Kinds 1 to 3 pick frgba3 to frgba5 through kind - 1; any other kind takes the plain pair that
// alternates between odd and even rows.
void v_getrowcolor(zekviewer *x, void *rowref, long isodd, t_jrgba *c) {
  postrow *r = row_of(rowref);
  if (!c || !r) return;
  const t_jrgba *kinds[] = {&x->frgba3, &x->frgba4, &x->frgba5};
  if (r->kind >= 1 && r->kind <= 3) {
    *c = *kinds[r->kind - 1];
    // Odd rows of a coloured kind are dimmed by dividing by 1 + darkening, with alpha left alone.
    // With 0.07 the factor is about 0.935, so kind 1 goes from 1, 0.75, 0.74 to about 0.935,
    // 0.701, 0.692.
    if (isodd) {
      double k = 1.0 / (1.0 + x->darkening);
      c->red *= k;
      c->green *= k;
      c->blue *= k;
    }
  } else {
    *c = isodd ? x->frgba : x->brgba;
  }
}

void v_doubleclick(zekviewer *, t_symbol *, void *rowref) {
  postrow *r = row_of(rowref);
  // The reference yields null once the poster has been freed, so a double click on an old row then
  // does nothing.
  t_object *obj = r ? (t_object *)r->object.get() : nullptr;
  if (obj) object_show(1, &obj);
}

void v_columnclue(zekviewer *, t_object *col, long, char **name, char **text, char *ismsg) {
  if (!name || !text || !col) return;
  *name = (char *)"zekwindow";
  *text = (char *)jcolumn_getname((t_jcolumn *)col)->s_name;
  if (ismsg) *ismsg = 1;
}

// The strings handed back are borrowed and the caller must not free them. For the message column
// it is the row's own buffer, which postrow_append may move and row_free releases. The object
// column names the poster only while it is alive, although the cell itself goes on showing the
// stored name.
void v_cellclue(zekviewer *, t_symbol *col, void *rowref, char **name, char **text, char *ismsg, char *isuser) {
  postrow *r = row_of(rowref);
  if (!r || !name || !text) return;
  if (isuser) *isuser = 0;
  if (col == S("order")) {
    *name = (char *)"zekwindow";
    *text = (char *)"ordercell";
    if (ismsg) *ismsg = 1;
  } else if (col == S("object")) {
    *name = (char *)"Name of Object Posting Message";
    *text = (char *)(r->object.get() ? r->name->s_name : "");
  } else if (col == S("message")) {
    *name = (char *)"Message";
    *text = r->text;
  }
}


// Reads the box's font, rowheight and frgba2, so the attributes must be settled before it is
// called. If no data view can be made, dv is left as it was.
void make_dataview(zekviewer *x) {
  t_jdataview *dv = jdataview_new();
  if (!dv) return;
  x->dv = dv;
  jdataview_setusecharheightfont(dv, 1);
  jdataview_setclient(dv, (t_object *)x);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 1);
  t_jfont *f = nullptr;
  (void)f;
  t_symbol *fontname = nullptr;
  double fontsize = 0;
  fontname = jbox_get_fontname((t_object *)x);
  fontsize = jbox_get_fontsize((t_object *)x);
  if (fontname && fontname != S("")) jdataview_setfontname(dv, fontname);
  if (fontsize > 0) jdataview_setfontsize(dv, fontsize);
  jdataview_setheight(dv, (long)x->rowheight);
  jdataview_setselectcolor(dv, &x->frgba2);
  jdataview_setdragenabled(dv, 0);
  jdataview_setcanselectmultiple(dv, 1);
  jdataview_setcolumnheadercluemsg(dv, S("columnclue"));
  jdataview_setenabledeletekey(dv, 1);
  jdataview_setusesystemfont(dv, 0);
  jdataview_setscrollvisible(dv, 1, 0);
  jdataview_setautosizerightcolumn(dv, 1);
  struct Col {
    const char *name, *label;
    long width, min, max;
  };
  static const Col cols[] = {
      {"order", "#", 35, 20, 100}, {"object", "Object", 50, 35, 500}, {"message", "Message", 250, 35, 2000}};
  for (const Col &k : cols) {
    // The names are compared as pointers, which works because k refers to an element of cols
    // itself. The order column starts hidden, but the user may show it; order and object are
    // hideable, while message is not marked so.
    t_jcolumn *c = k.name == cols[0].name ? jdataview_addcolumn_hidden(dv, S(k.name), nullptr, 1)
                                          : jdataview_addcolumn(dv, S(k.name), nullptr, 1);
    if (!c) continue;
    jcolumn_setlabel(c, S(k.label));
    jcolumn_setmaxwidth(c, k.max);
    jcolumn_setminwidth(c, k.min);
    jcolumn_setwidth(c, k.width);
    jcolumn_setcellcluemsg(c, S("cellclue"));
    if (k.name == cols[0].name) {
      jcolumn_sethideable(c, 1);
      jcolumn_setnumeric(c, 1);
    } else if (k.name == cols[1].name) {
      jcolumn_sethideable(c, 1);
    }
  }
}

void *viewer_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d;
  auto *x = (zekviewer *)zek::toolpatcher_allocviewer(s_viewer_class, 0x142, argc, argv, &d);
  if (!x) return nullptr;
  x->darkening = 0.07;
  x->brgba = {1, 1, 1, 1};
  x->frgba = {0.96, 0.96, 0.96, 1};
  x->frgba2 = {0.65, 0.67, 0.75, 1};
  x->frgba3 = {1, 0.75, 0.74, 1};
  x->frgba4 = {1, 0.87, 0.70, 1};
  x->frgba5 = {0.76, 0.87, 1, 1};
  x->rowheight = 14;
  // The built-in values above come first so that attributes in the dictionary can override them,
  // and make_dataview comes after so that it sees the result.
  attr_dictionary_process(x, d);
  x->pendingcount = 0;
  make_dataview(x);
  x->rows = new std::vector<postrow *>;
  jbox_ready(&x->box);
  // Set last, so zekviewer_instance never returns a half-built viewer. A second viewer takes over
  // as the default target.
  s_viewer = x;
  return x;
}

void viewer_free(zekviewer *x) {
  // Only the current default clears the pointer; freeing an older viewer leaves a newer one in
  // place.
  if (s_viewer == x) s_viewer = nullptr;
  // The data view holds row pointers, so it is emptied and freed before the rows themselves.
  if (x->dv) {
    jdataview_clear(x->dv);
    object_free(x->dv);
  }
  if (x->rows) {
    for (postrow *r : *x->rows) object_free(r);
    delete x->rows;
  }
  jbox_free(&x->box);
}

template <class F>
void add_method(t_class *c, F f, const char *name) {
  class_addmethod(c, as_method(f), name, ATOM_UNTYPED, 0);
}

}  // namespace

zekviewer *zekviewer_instance() { return s_viewer; }

void postrow_initclass() {
  t_class *c = class_new("postrow", nullptr, as_method(row_free), sizeof(postrow), nullptr, 0);
  class_addmethod(c, as_method(row_notify), "notify", ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  s_row_class = c;
}

// Makes a row with its own copy of the text, so the caller keeps its buffer. The row isn't in any
// list yet; zekviewer_addrow does that. A null name is replaced by a symbol, so the cell callbacks
// can read s_name unchecked, and jpatcher is shown as patcher.
postrow *postrow_new(t_object *viewer, t_object *obj, t_symbol *name, const char *text, long kind) {
  postrow *r = (postrow *)object_alloc(s_row_class);
  if (!r) return nullptr;
  r->viewer = viewer;
  r->object.set(obj);
  r->name = !name ? S("") : name == S("jpatcher") ? S("patcher") : name;
  r->text = strdup(text ? text : "");
  r->kind = kind;
  return r;
}

// Joins text to the row after a space. Neither string may be null, and text must not point into
// the row's own buffer, since realloc can move it.
void postrow_append(postrow *row, const char *text) {
  size_t a = std::strlen(row->text), b = std::strlen(text);
  // The 2 extra bytes are the space and the terminator. For "abc" plus "de", a is 3 and b is 2, so
  // 7 bytes are asked for, the space lands at index 3, and "de" with its terminator is copied to
  // index 4. If realloc fails, the old text stays intact.
  char *t = (char *)std::realloc(row->text, a + b + 2);
  if (!t) return;
  t[a] = ' ';
  std::memcpy(t + a + 1, text, b + 1);
  row->text = t;
}

postrow *zekviewer_addrow(zekviewer *v, t_object *obj, t_symbol *name, const char *text, long kind) {
  if (!v) v = s_viewer;
  if (!v) return nullptr;
  postrow *r = postrow_new((t_object *)v, obj, name, text, kind);
  if (!r) return nullptr;
  // Taken before the push, so the first row in an empty viewer is number 0.
  r->order = (long)v->rows->size();
  v->rows->push_back(r);
  // Flushing after every addition keeps pendingcount below JZEKWINDOW_BATCH between calls, which
  // is what keeps this write inside the array.
  v->pending[v->pendingcount++] = r;
  zekviewer_flushrows(v, false);
  return r;
}

// Without force, a short batch stays unseen: 127 waiting rows remain pending and the 128th sends
// them all. With force, whatever waits goes at once. The view then scrolls to the newest row.
void zekviewer_flushrows(zekviewer *v, bool force) {
  if (!v) v = s_viewer;
  if (!v || v->pendingcount == 0) return;
  if (!force && v->pendingcount < JZEKWINDOW_BATCH) return;
  jdataview_addrows(v->dv, v->pendingcount, (void **)v->pending);
  jdataview_showrow(v->dv, v->pending[v->pendingcount - 1]);
  v->pendingcount = 0;
}

void zekviewer_appendtorow(zekviewer *v, postrow *row, const char *text) {
  if (!v) v = s_viewer;
  // The row may still be pending, so it is pushed to the data view before being redrawn there.
  zekviewer_flushrows(v, true);
  if (!row) return;
  postrow_append(row, text);
  if (v) jdataview_redrawrow(v->dv, row);
}

// Deletes the selected rows. Pending rows have not reached the data view and so can't be selected;
// they stay in rows and in the pending array. The remaining rows keep their order numbers.
void zekviewer_clr(zekviewer *v) {
  if (!v || !v->dv) return;
  void **sel = jdataview_getselectedrows(v->dv);
  if (!sel) return;
  long n = 0;
  while (sel[n]) n++;
  // The selection is a null-terminated array that is released below, so its pointers are copied
  // into a set, which also makes the lookup for each row quick.
  std::unordered_set<void *> gone(sel, sel + n);
  jdataview_deleterows(v->dv, n, sel);
  jdataview_selectnone(v->dv);
  sysmem_freeptr(sel);
  std::vector<postrow *> keep;
  keep.reserve(v->rows->size());
  for (postrow *r : *v->rows) {
    if (gone.count(r)) object_free(r);
    else keep.push_back(r);
  }
  v->rows->swap(keep);
}

/* The data view forgets every row before the rows go, whether or not a
   component shows it. */
void zekviewer_clearall(zekviewer *v) {
  if (!v || !v->dv) return;
  jdataview_selectall(v->dv);
  jdataview_clear(v->dv);
  jdataview_selectnone(v->dv);
  // The pending pointers refer to rows freed just below, so they must be dropped or the next flush
  // would pass dead rows on.
  v->pendingcount = 0;
  for (postrow *r : *v->rows) object_free(r);
  v->rows->clear();
}

void zekviewer_initclass() {
  if (s_viewer_class) return;
  t_class *c = class_new("zekviewer", as_method(viewer_new), as_method(viewer_free), sizeof(zekviewer), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR | JBOX_FONTATTR | JBOX_FLAG20);
  class_addattr(c, attr_offset_new("rowheight", S("float64"), 0, nullptr, nullptr, offsetof(zekviewer, rowheight)));
  class_attr_addattr_parse(c, "rowheight", "default", S("float64"), 0, "14");
  struct Colour {
    const char *name, *def;
    size_t off;
  };
  // These default strings repeat the numbers set in viewer_new, so change both together.
  const Colour colours[] = {{"brgba", "1. 1. 1. 1.", offsetof(zekviewer, brgba)},
                            {"frgba", "0.96 0.96 0.96 1.", offsetof(zekviewer, frgba)},
                            {"frgba2", "0.65 0.67 0.75 1.", offsetof(zekviewer, frgba2)},
                            {"frgba3", "1. 0.75 0.74 1.", offsetof(zekviewer, frgba3)},
                            {"frgba4", "1. 0.87 0.70 1.", offsetof(zekviewer, frgba4)},
                            {"frgba5", "0.76 0.87 1. 1.", offsetof(zekviewer, frgba5)}};
  for (const Colour &k : colours) {
    class_addattr(c, attr_offset_array_new(k.name, S("float64"), 4, 0, nullptr, (method)jgraphics_attr_setrgba, 0,
                                           (long)k.off));
    class_attr_addattr_parse(c, k.name, "default", S("float64"), 0, k.def);
    class_attr_addattr_parse(c, k.name, "paint", S("long"), 0, "1");
  }
  class_addattr(c, attr_offset_new("dv", S("object"), 0x202, nullptr, nullptr, offsetof(zekviewer, dv)));
  // The names are the messages by which the data view reaches its client. "columnclue" and
  // "cellclue" must match the symbols make_dataview gives it.
  add_method(c, v_getcelltext, "getcelltext");
  add_method(c, v_getcellvalue, "getcellvalue");
  add_method(c, v_getcelltooltip, "getcelltooltip");
  add_method(c, v_getrowobject, "getrowobject");
  add_method(c, v_getrowcolor, "getrowcolor");
  add_method(c, v_doubleclick, "doubleclick");
  add_method(c, v_columnclue, "columnclue");
  add_method(c, v_cellclue, "cellclue");
  zek::toolpatcher_endviewerclass<zekviewer>(c);
  s_viewer_class = c;
}
