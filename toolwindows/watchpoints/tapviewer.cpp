/* The Watchpoints window's viewer box: the client of a data view with one
   row (a tapdisplay attached to its watchpoint) per watchpoint.  A row
   hears its watchpoint on the main thread only and asks for a redraw of
   its Value cell; a freed watchpoint takes its row with it.  Main thread. */
#include <cstddef>
#include <cstring>
#include <unordered_set>

#include "kernel/objects/method_cast.h"
#include "toolwindows/ToolPatcher.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_qelem.h"

// Draws the table of watchpoints and carries out what the user does in it. Each row object ties
// one watchpoint to one viewer, and the data view passes that row back as an untyped reference
// that is checked against the set of living rows before use. Changes arrive as notifications from
// the watchpoint and lead to a redraw, after which the data view asks again for cell text, values
// and painting. User choices travel the other way, through the setvalue methods into the wiretap
// functions. A viewer collects the existing watchpoints when it is made, and later ones are added
// as they are created.
extern char g_zek_trace;

namespace {

t_class *s_row_class;
t_class *s_viewer_class;
// The viewer that receives new watchpoints when the caller names none; null while there is none.
t_tapviewer *s_viewer;
/* rows alive, so that a deferred removal can tell that its row went */
std::unordered_set<t_tapdisplay *> s_rows;

const t_jrgba s_monitor = {235 / 255.0, 161 / 255.0, 88 / 255.0, 1};
const t_jrgba s_break = {221 / 255.0, 70 / 255.0, 82 / 255.0, 1};
const t_jrgba s_disabled = {204 / 255.0, 219 / 255.0, 204 / 255.0, 1};
constexpr double BREAK_DOT_DIM = 0.68;

// These values are positions in the menu that v_getcellmenu builds, and v_number_setvalue switches
// on them, so the order here and the order of the texts must change together.
enum { MENU_REMOVE, MENU_SHOW, MENU_RESET, MENU_SEPARATOR, MENU_HISTORY, MENU_CLEAR, MENU_OPEN, MENU_ITEMS };

t_symbol *S(const char *s) { return gensym(s); }

void put(char *buf, long size, const char *s) {
  if (!buf || size <= 0) return;
  std::strncpy(buf, s ? s : "", (size_t)size - 1);
  buf[size - 1] = 0;
}

// Only the address is compared, so a reference to a row already freed gives null without being
// read. An address is not a lasting identity, though: a new row at the same place would match.
t_tapdisplay *row_of(void *r) { return s_rows.count((t_tapdisplay *)r) ? (t_tapdisplay *)r : nullptr; }

/* ---- rows ---- */

void row_free(t_tapdisplay *r) {
  // The row leaves the set first, so that from here on row_of no longer finds it.
  s_rows.erase(r);
  // The pointer is null when the watchpoint went first, since row_notify clears it; only a living
  // watchpoint is detached from.
  if (r->wiretap) object_detach_byptr(r, r->wiretap);
}

void drop_row(t_tapviewer *v, t_tapdisplay *r) {
  if (!v || !r) return;
  // The data view and the list must both let go of the row before object_free, or they would keep
  // a dangling pointer.
  if (v->dv) jdataview_deleterow(v->dv, r);
  long i = linklist_objptr2index(v->rows, r);
  if (i >= 0) linklist_chuckindex(v->rows, i);
  object_free(r);
}

t_zek_err row_notify(t_tapdisplay *r, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // A row may hear from other senders; only its own watchpoint counts.
  if (sender != r->wiretap) return 0;
  if (msg == S("free")) {
    r->wiretap = nullptr; /* the kernel detaches a freed object's clients */
    // This frees r, so nothing after it in this call may touch the row.
    drop_row((t_tapviewer *)r->viewer, r);
  } else if (msg == S("attr_modified") && data) {
    t_symbol *name = (t_symbol *)object_method((t_object *)data, S("getname"));
    auto *v = (t_tapviewer *)r->viewer;
    // The sender reports new messages as a change of lastmessage; a change of flags alters the
    // number disc and the Action cell. Other attributes leave the row as it is.
    if (v && v->dv && (name == S("lastmessage") || name == S("flags"))) jdataview_redrawrow(v->dv, r);
  }
  return 0;
}

t_tapdisplay *row_new(t_tapviewer *v, t_wiretap *w) {
  auto *r = (t_tapdisplay *)object_alloc(s_row_class);
  if (!r) return nullptr;
  r->wiretap = w;
  r->viewer = (t_object *)v;
  t_symbol *title = w->patcher ? object_attr_getsym(w->patcher, S("title")) : nullptr;
  // The title is taken once, when the row is made, and is never null, because v_getcelltext reads
  // its s_name unchecked.
  r->patchertitle = title ? title : S("");
  s_rows.insert(r);
  object_attach_byptr_register(r, w, S("nobox"));
  return r;
}

/* ---- the client's answers ---- */

void v_getcelltext(t_tapviewer *, t_symbol *col, void *rowref, char *text, long maxlen) {
  t_tapdisplay *r = row_of(rowref);
  if (!r || !r->wiretap || !text || maxlen <= 0) return;
  t_wiretap *w = r->wiretap;
  // Sender and patcher names are fixed for the row, but value, count and history may be changing
  // on a sending thread, so they are read through the wiretap functions, which take the lock.
  if (col == S("classname")) put(text, maxlen, w->senderclass ? w->senderclass->s_name : "");
  else if (col == S("patchername")) put(text, maxlen, r->patchertitle->s_name);
  else if (col == S("value")) wiretap_valuetext(w, text, maxlen);
  else if (col == S("count")) snprintf(text, (size_t)maxlen, "%ld", wiretap_messagecount(w));
  else if (col == S("history")) wiretap_recenttext(w, text, maxlen);
}

void v_getcellvalue(t_tapviewer *, t_symbol *col, void *rowref, long *argc, t_atom *argv) {
  t_tapdisplay *r = row_of(rowref);
  if (!argc) return;
  if (r && r->wiretap && col == S("action") && argv && *argc > 0) {
    // The cell's value is the flags number itself, which is also the index into the Action menu:
    // flags 3 selects "break/watch".
    atom_setlong(argv, r->wiretap->flags);
    *argc = 1;
  } else {
    *argc = 0;
  }
}

// Fills a menu whole or not at all: an array with room for fewer than n atoms gets a count of 0.
// The enabled bytes are allocated here and left to the caller; if that allocation fails, the items
// are still returned with a null enabled array.
void menu_out(long n, const char *const *texts, const char *on, long *argc, t_atom *argv, char **enabled) {
  if (!argc || !argv || *argc < n) {
    if (argc) *argc = 0;
    return;
  }
  for (long i = 0; i < n; i++) atom_setsym(argv + i, S(texts[i]));
  *argc = n;
  if (enabled) {
    *enabled = (char *)sysmem_newptr(n);
    if (*enabled) std::memcpy(*enabled, on, (size_t)n);
  }
}

void v_getcellmenu(t_tapviewer *, t_symbol *col, void *rowref, long *argc, t_atom *argv, char **enabled) {
  t_tapdisplay *r = row_of(rowref);
  if (!r || !r->wiretap) {
    if (argc) *argc = 0;
    return;
  }
  if (col == S("number")) {
    bool full = wiretap_historycount(r->wiretap) > 0;
    const char *texts[MENU_ITEMS] = {"Remove Watchpoint", "Show in Patcher", "Reset Count", "-",
                                     r->wiretap->historyon ? "Disable History" : "Enable History",
                                     "Clear History", "Open History in Text Window"};
    // The separator cannot be chosen, and the two last items need at least one recorded atom.
    const char on[MENU_ITEMS] = {1, 1, 1, 0, 1, (char)full, (char)full};
    menu_out(MENU_ITEMS, texts, on, argc, argv, enabled);
  } else if (col == S("action")) {
    // The order is the flag encoding: bit 1 watches and bit 2 breaks, so index 3 is both.
    // v_action_setvalue stores the chosen index unchanged.
    const char *texts[4] = {"none", "watch", "break", "break/watch"};
    const char on[4] = {1, 1, 1, 1};
    menu_out(4, texts, on, argc, argv, enabled);
  } else if (argc) {
    *argc = 0;
  }
}

t_object *v_getrowobject(t_tapviewer *, void *rowref) { return (t_object *)row_of(rowref); }
void v_selected(t_tapviewer *, t_symbol *, void *) {}

void v_number_rowcomponent(t_tapviewer *, t_symbol *, void *, long *kind, long *options) {
  if (kind) *kind = 5;
  if (options) *options = 13;
}
void v_action_rowcomponent(t_tapviewer *, t_symbol *, void *, long *kind, long *options) {
  if (kind) *kind = 5;
  if (options) *options = 9;
}

/* deferred low: the row may have gone by the time it runs */
void remove_later(t_tapviewer *, t_symbol *, short argc, t_atom *argv) {
  if (argc < 1) return;
  t_tapdisplay *r = row_of(atom_getobj(argv));
  // Only the cord is asked; the row itself goes when its watchpoint is freed and row_notify hears
  // of it.
  if (r && r->wiretap && r->wiretap->cord) object_method(r->wiretap->cord, S("removewiretap"));
}

void v_number_setvalue(t_tapviewer *v, t_symbol *, void *rowref, long argc, t_atom *argv) {
  t_tapdisplay *r = row_of(rowref);
  if (!r || !r->wiretap || argc < 1 || !argv) return;
  t_wiretap *w = r->wiretap;
  switch (atom_getlong(argv)) {
    // Removal waits until the data view has returned from this callback, since it can end in the
    // deletion of the very row being handled.
    case MENU_REMOVE: {
      t_atom a;
      atom_setobj(&a, (t_object *)r);
      /* no owner: the row is looked up when it runs, the viewer not used */
      defer_sys_low(nullptr, as_method(remove_later), nullptr, 1, &a);
      break;
    }
    case MENU_SHOW:
      if (w->patcher) object_method(w->patcher, S("vis"));
      break;
    case MENU_RESET:
      wiretap_resetcount(w);
      jdataview_redrawcell(v->dv, S("count"), r);
      break;
    case MENU_HISTORY: {
      // The sending thread reads historyon under this lock in wiretap_monitor. Switching it off
      // stops recording but keeps the atoms already held.
      std::lock_guard<std::mutex> lock(*w->lock);
      w->historyon = !w->historyon;
      break;
    }
    case MENU_CLEAR:
      wiretap_clearhistory(w);
      jdataview_redrawrow(v->dv, r);
      break;
    case MENU_OPEN: wiretap_openhistory(w); break;
    default: break;
  }
}

void v_action_setvalue(t_tapviewer *v, t_symbol *, void *rowref, long argc, t_atom *argv) {
  t_tapdisplay *r = row_of(rowref);
  if (!r || !r->wiretap) return;
  // A missing argument becomes -1, which the range test below rejects along with every value above
  // 3.
  long a = argc > 0 && argv ? atom_getlong(argv) : -1;
  if (a >= 0 && a <= 3) wiretap_setflags(r->wiretap, a);
  // The redraw happens even for a rejected value, so that the cell returns to the flags really in
  // force.
  jdataview_redrawrow(v->dv, r);
}

void v_number_paint(t_tapviewer *, t_object *pv, t_symbol *, void *rowref, double width, double, long) {
  t_tapdisplay *r = row_of(rowref);
  t_jgraphics *g = pv ? patcherview_get_jgraphics(pv) : nullptr;
  if (!r || !r->wiretap || !g) return;
  long flags = r->wiretap->flags;
  double c = width / 2;
  // Watching takes precedence over breaking for the disc colour: flags 1 and 3 give the monitor
  // colour, 2 the break colour and 0 the disabled one. Flags 3 is told apart by the dot drawn
  // below.
  const t_jrgba &disc = flags & 1 ? s_monitor : flags & 2 ? s_break : s_disabled;
  jgraphics_set_source_jrgba(g, &disc);
  // The centre comes from the width alone and serves both axes: at width 22 c is 11, so the disc
  // runs from 3 to 19 and the dot from 6 to 15.
  jgraphics_ellipse(g, c - 8, c - 8, 16, 16);
  jgraphics_fill(g);
  if ((flags & 3) == 3) {
    t_jrgba dot = s_break;
    // The dot is at full strength only while g_zek_trace is set; otherwise it is dimmed.
    dot.alpha = g_zek_trace ? 1.0 : BREAK_DOT_DIM;
    jgraphics_set_source_jrgba(g, &dot);
    jgraphics_ellipse(g, c - 5, c - 5, 9, 9);
    jgraphics_fill(g);
  }
  char text[16];
  snprintf(text, sizeof text, "%ld", (long)r->wiretap->id);
  t_jfont *f = jfont_create("Arial", 0, 1, 11.5);
  t_jtextlayout *l = jtextlayout_withbgcolor(g, &disc);
  if (f && l) {
    jtextlayout_set(l, text, f, c - 4, c - 7, 20, 20, 9, 1);
    // White ink is for the two strong colours; the pale disabled disc gets black.
    t_jrgba ink = flags ? t_jrgba{1, 1, 1, 1} : t_jrgba{0, 0, 0, 1};
    jtextlayout_settextcolor(l, &ink);
    jtextlayout_draw(l, g);
  }
  // Either creation may have failed alone, so font and layout are released separately.
  if (l) jtextlayout_destroy(l);
  if (f) jfont_destroy(f);
}

// Both strings handed back are borrowed, one a literal and the other the column's symbol name, so
// the receiver must not free them.
void v_columnclue(t_tapviewer *, t_object *col, long, char **name, char **text, char *ismsg) {
  if (!name || !text || !col) return;
  *name = (char *)"tapwindow";
  *text = (char *)jcolumn_getname((t_jcolumn *)col)->s_name;
  if (ismsg) *ismsg = 1;
}


// The names are the symbols that the cell methods compare against, so renaming a column here means
// renaming it there and in make_dataview.
const zek::ToolColumn kColumns[] = {
    {"number", "", 22, 22, 22, false},          {"action", "Action", 50, 40, 80, true},
    {"classname", "Sender", 75, 50, 150, true}, {"patchername", "Patcher", 75, 50, 150, true},
    {"value", "Value", 75, 50, 250, false},     {"count", "Count", 60, 30, 100, true},
    {"history", "History", 100, 30, 350, true}};

// On failure dv stays null and the viewer lives on without a table, which is why other functions
// test dv before using it. The message names set here must match those registered in
// tapviewer_initclass.
void make_dataview(t_tapviewer *x) {
  t_jdataview *dv = zek::toolpatcher_newdataview((t_object *)x, x->rowheight, &x->brgba, &x->frgba, &x->frgba2,
                                                 kColumns, sizeof kColumns / sizeof kColumns[0]);
  if (!dv) return;
  x->dv = dv;
  jdataview_setcolumnheadercluemsg(dv, S("columnclue"));
  t_jcolumn *number = jdataview_getnamedcolumn(dv, S("number"));
  jcolumn_setcustompaint(number, S("number_paint"));
  jcolumn_setrowcomponentmsg(number, S("number_rowcomponent"));
  jcolumn_setvaluemsg(number, S("number_setvalue"), nullptr, nullptr);
  t_jcolumn *action = jdataview_getnamedcolumn(dv, S("action"));
  jcolumn_setrowcomponentmsg(action, S("action_rowcomponent"));
  jcolumn_setvaluemsg(action, S("action_setvalue"), nullptr, nullptr);
}

void *viewer_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d;
  auto *x = (t_tapviewer *)zek::toolpatcher_allocviewer(s_viewer_class, 0x47, argc, argv, &d);
  if (!x) return nullptr;
  // Defaults come before the dictionary so that saved attributes override them, and the data view
  // comes after it because it is given the resulting row height and colours.
  x->brgba = {1, 1, 1, 1};
  x->frgba = {0.95, 0.95, 0.95, 1};
  x->frgba2 = {0.65, 0.67, 0.75, 1};
  x->rowheight = 18;
  attr_dictionary_process(x, d);
  make_dataview(x);
  x->rows = linklist_new();
  linklist_readonly(x->rows, 1);
  t_linklist *all = wiretap_list();
  // The viewer is passed explicitly because s_viewer is not set until the end. The list must
  // already exist, since tapviewer_addwiretap ignores a viewer without one.
  for (long i = 0, n = all ? linklist_getsize(all) : 0; i < n; i++)
    tapviewer_addwiretap((t_wiretap *)linklist_getindex(all, i), x);
  jbox_ready(&x->box);
  s_viewer = x;
  return x;
}

void viewer_free(t_tapviewer *x) {
  // Another viewer may have taken the place since, and it must stay registered.
  if (s_viewer == x) s_viewer = nullptr;
  zek::toolpatcher_freeviewer(x->dv, x->rows);
  jbox_free(&x->box);
}

template <class F>
void add_method(t_class *c, F f, const char *name) {
  class_addmethod(c, as_method(f), name, ATOM_UNTYPED, 0);
}

}  // namespace

t_tapviewer *tapviewer_instance(void) { return s_viewer; }

void tapviewer_addwiretap(t_wiretap *w, t_tapviewer *v) {
  // With no viewer at all the call does nothing; the watchpoint is picked up from wiretap_list
  // when a viewer is next made.
  if (!v) v = s_viewer;
  if (!v || !w || !v->rows) return;
  t_tapdisplay *r = row_new(v, w);
  if (!r) return;
  linklist_append(v->rows, r);
  if (v->dv) jdataview_addrow(v->dv, r);
}

void tapviewer_redrawall(void) {
  if (s_viewer && s_viewer->dv) jdataview_redrawrow(s_viewer->dv, nullptr);
}

void tapviewer_initclass(void) {
  // This function is queued under two class names, tapviewer and tapdisplay, and sets up both
  // classes, so a second call must do nothing.
  if (s_viewer_class) return;
  t_class *rc = class_new("tapdisplay", nullptr, as_method(row_free), sizeof(t_tapdisplay), nullptr, 0);
  class_addmethod(rc, as_method(row_notify), "notify", ATOM_UNTYPED, 0);
  class_register(S("nobox"), rc);
  s_row_class = rc;

  t_class *c = class_new("tapviewer", as_method(viewer_new), as_method(viewer_free), sizeof(t_tapviewer), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR | JBOX_FONTATTR);
  // The colour defaults and the row height of 18 below repeat the values set in viewer_new, so the
  // two places should be changed together.
  const zek::ToolColour colours[] = {{"brgba", "1. 1. 1. 1.", offsetof(t_tapviewer, brgba)},
                                     {"frgba", "0.95 0.95 0.95 1.", offsetof(t_tapviewer, frgba)},
                                     {"frgba2", "0.65 0.67 0.75 1.", offsetof(t_tapviewer, frgba2)}};
  zek::toolpatcher_addviewerattrs(c, offsetof(t_tapviewer, rowheight), "18", colours, 3, offsetof(t_tapviewer, dv));
  // The data view reaches these methods by name, so each string is part of the contract with it or
  // with the column set-up in make_dataview.
  add_method(c, v_getcelltext, "getcelltext");
  add_method(c, v_getcellvalue, "getcellvalue");
  add_method(c, v_getcellmenu, "getcellmenu");
  add_method(c, v_getrowobject, "getrowobject");
  add_method(c, v_selected, "selected");
  add_method(c, v_number_rowcomponent, "number_rowcomponent");
  add_method(c, v_action_rowcomponent, "action_rowcomponent");
  add_method(c, v_number_setvalue, "number_setvalue");
  add_method(c, v_action_setvalue, "action_setvalue");
  add_method(c, v_number_paint, "number_paint");
  add_method(c, v_columnclue, "columnclue");
  zek::toolpatcher_endviewerclass<t_tapviewer>(c);
  s_viewer_class = c;
}
