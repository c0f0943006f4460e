/* The MIDI Setup window: a controller (midisetup) owning a locked patcher
   titled "MIDI Setup" with one deviceviewer box, the client of a data
   view with one row (a devdisplay) per MIDI port, inputs first.  The
   window writes the port records only.  The MIDI system tells it before
   it frees a port record, so no row outlives its port.  Main thread. */
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "kernel/objects/method_cast.h"
#include "toolwindows/ToolPatcher.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_midiport.h"
#include "toolwindows/midisetup/jmidisetup_private.h"
#include "zek/zek_preferences.h"
#include "zek/zek_strings.h"
#include "zek/zek_sysmidi.h"

namespace {

// Lists MIDI ports as rows of a data view and writes the user's edits into the port records. The
// first show makes the controller, which makes the patcher and then the viewer box; the viewer's
// constructor builds the data view and then fills it from the MIDI object's port lists. After that
// the data view drives: it asks by column name for text, values, menus and colours, and hands
// edits to the setvalue methods, which store and redraw. s_instance leads to the window, while
// s_viewer is the route by which a deleted port takes its rows with it.
enum { ABBREV_ITEMS = 27, OFFSET_ITEMS = 20, OFFSET_STEP = 16, STYLED_BIT = 4, STYLE_ITALIC = 2 };

// A row borrows both its port record and its viewer and frees neither. input is 1 for an input
// port and 0 for an output, and selects the Type text and the stripe colours.
struct devdisplay {
  t_object ob;
  t_midiportinfo *port;
  t_object *viewer;
  char input;
  // Taken from the port once, when the row is made, so a later change of the port's bit does not
  // restyle an existing row.
  char styled;
};

struct deviceviewer {
  t_jbox box;
  t_jrgba instripe1, instripe2, outstripe1, outstripe2, frgba2;
  t_jdataview *dv;
  t_linklist *rows;
  double rowheight;
  t_object *midi;
  // Both port lists come from the MIDI object and stay its property: viewer_free does not release
  // them.
  t_linklist *inports;
  t_linklist *outports;
};

struct midisetup {
  t_object ob;
  t_object *viewer;
  t_object *patcher;
  // Made by controller_new and deleted in controller_free, after release_view has used it for the
  // last time.
  zek::ToolWindowHost *host;
};

t_class *s_row_class, *s_viewer_class, *s_class;
midisetup *s_instance;
// Set at the very end of viewer_new, so code that runs during construction must be given the
// viewer itself.
deviceviewer *s_viewer;
// Start rectangle of the window. The host's closed callback overwrites all four numbers, and
// entries 2 and 3 are also passed on when the viewer box is made.
double s_defrect[4] = {300, 100, 400, 400};

t_symbol *S(const char *s) { return gensym(s); }

// strncpy writes no closing zero when the source fills the space, so the last byte is set by hand:
// with size 4, "input" is stored as "inp". A null s gives empty text.
void put(char *buf, long size, const char *s) {
  if (!buf || size <= 0) return;
  std::strncpy(buf, s ? s : "", (size_t)size - 1);
  buf[size - 1] = 0;
}

devdisplay *row_of(void *r) { return (devdisplay *)r; }

/* ---- rows ---- */

t_zek_err row_notify(devdisplay *, t_symbol *, t_symbol *, void *, void *) { return 0; }

// port must not be null, since it is read here; add_device checks that first.
devdisplay *row_new(deviceviewer *v, t_midiportinfo *port, char input) {
  auto *r = (devdisplay *)object_alloc(s_row_class);
  if (!r) return nullptr;
  r->port = port;
  r->viewer = (t_object *)v;
  r->input = input;
  // Reduces the bit test to 0 or 1: p_data2 of 6 gives 1, while 3 gives 0.
  r->styled = (port->p_data2 & STYLED_BIT) ? 1 : 0;
  // All rows register in the one "nobox" name space, so each needs a unique name.
  object_register(S("nobox"), symbol_unique(), r);
  return r;
}

// A null v means the current viewer. The row goes into the list even when there is no data view
// yet, in which case it is not displayed by this call.
void add_device(deviceviewer *v, t_midiportinfo *port, char input) {
  if (!v) v = s_viewer;
  if (!v || !port || !v->rows) return;
  devdisplay *r = row_new(v, port, input);
  if (!r) return;
  linklist_append(v->rows, r);
  if (v->dv) jdataview_addrow(v->dv, r);
}

// The data view lets go of the row first, then the list, and the memory goes last, so neither is
// left holding a freed pointer.
void notify_freed(deviceviewer *v, devdisplay *r) {
  if (v->dv) jdataview_deleterow(v->dv, r);
  long i = linklist_objptr2index(v->rows, r);
  // Chucking takes the entry out without freeing the row, which leaves object_free below as the
  // single release.
  if (i >= 0) linklist_chuckindex(v->rows, i);
  object_free(r);
}

/* ---- the client's answers ---- */

void v_getcelltext(deviceviewer *, t_symbol *col, void *rowref, char *text, long maxlen) {
  devdisplay *r = row_of(rowref);
  if (!r || !r->port || !text || maxlen <= 0) return;
  t_midiportinfo *p = r->port;
  if (col == S("kind")) put(text, maxlen, r->input ? "input" : "output");
  else if (col == S("name")) put(text, maxlen, p->p_name ? p->p_name->s_name : "");
  else if (col == S("abbrev")) {
    // 1 to 26 stand for a to z, so 3 shows "c"; 0 and values out of range show a dash.
    char letter[2] = {p->p_abbrev >= 1 && p->p_abbrev <= 26 ? (char)('a' + p->p_abbrev - 1) : '-', 0};
    put(text, maxlen, letter);
  } else if (col == S("offset")) snprintf(text, (size_t)maxlen, "%d", (int)p->p_offset);
}

// Answers in the units the setvalue methods take back: a menu item index for offset and abbrev,
// the stored flag for enable.
void v_getcellvalue(deviceviewer *, t_symbol *col, void *rowref, long *argc, t_atom *argv) {
  devdisplay *r = row_of(rowref);
  if (!argc) return;
  // -1 means no answer, so an unknown column, a row without a port or a negative stored value ends
  // with an argc of 0.
  long v = -1;
  if (r && r->port) {
    // Division drops the remainder: an offset of 48 is item 3, and so is 50.
    if (col == S("offset")) v = r->port->p_offset / OFFSET_STEP;
    else if (col == S("abbrev")) v = r->port->p_abbrev;
    else if (col == S("enable")) v = r->port->p_enabled;
  }
  // argc comes in as the room in argv and goes out as the number of atoms written.
  if (v >= 0 && argv && *argc > 0) {
    atom_setlong(argv, v);
    *argc = 1;
  } else {
    *argc = 0;
  }
}

void v_getcellmenu(deviceviewer *, t_symbol *col, void *, long *argc, t_atom *argv, char **enabled) {
  if (!argc) return;
  long n = col == S("abbrev") ? ABBREV_ITEMS : col == S("offset") ? OFFSET_ITEMS : 0;
  // With too little room the caller gets no menu at all rather than a shortened one, since item
  // positions are the values.
  if (n == 0 || !argv || *argc < n) {
    *argc = 0;
    return;
  }
  for (long i = 0; i < n; i++) {
    // The two menus differ in length, so the count alone tells which one is being built.
    if (n == ABBREV_ITEMS) {
      // Item 0 is the entry for no letter; item 1 is "a" and item 26 is "z", matching the numbers
      // kept in p_abbrev.
      char letter[2] = {i == 0 ? '_' : (char)('a' + i - 1), 0};
      atom_setsym(argv + i, S(letter));
    } else {
      // Items run 0, 16, 32 and so on up to 304.
      atom_setlong(argv + i, i * OFFSET_STEP);
    }
  }
  *argc = n;
  // One byte per item, all set to 1. The block is not freed here, so it passes to the caller, and
  // it is null if the allocation failed.
  if (enabled) {
    *enabled = (char *)sysmem_newptr(n);
    if (*enabled) std::memset(*enabled, 1, (size_t)n);
  }
}

void v_enable_rowcomponent(deviceviewer *, t_symbol *, void *, long *kind, long *options) {
  if (kind) *kind = 1;
  if (options) *options = 0;
}
// Bound to both abbrev_rowcomponent and offset_rowcomponent, so a change here affects both
// columns.
void v_menu_rowcomponent(deviceviewer *, t_symbol *, void *, long *kind, long *options) {
  if (kind) *kind = 5;
  if (options) *options = 9;
}

// Returns 0 on success and -1 with out untouched. The callers test the result before they look at
// n in the same condition, so an unset n is never read.
long first_long(long argc, t_atom *argv, long *out) {
  if (argc < 1 || !argv) return -1;
  *out = atom_getlong(argv);
  return 0;
}

void v_enable_setvalue(deviceviewer *v, t_symbol *, void *rowref, long argc, t_atom *argv) {
  devdisplay *r = row_of(rowref);
  long n;
  if (!r || !r->port || first_long(argc, argv, &n)) return;
  // Any nonzero value is stored as 1.
  r->port->p_enabled = n ? 1 : 0;
  jdataview_redrawrow(v->dv, r);
}

void v_abbrev_setvalue(deviceviewer *v, t_symbol *, void *rowref, long argc, t_atom *argv) {
  devdisplay *r = row_of(rowref);
  long n;
  // The range is checked on the long, before the cast to 16 bits could change the number; only 0
  // to 26 gets through.
  if (!r || !r->port || first_long(argc, argv, &n) || n < 0 || n >= ABBREV_ITEMS) return;
  r->port->p_abbrev = (int16_t)n;
  jdataview_redrawrow(v->dv, r);
}

void v_offset_setvalue(deviceviewer *v, t_symbol *, void *rowref, long argc, t_atom *argv) {
  devdisplay *r = row_of(rowref);
  long n;
  if (!r || !r->port || first_long(argc, argv, &n) || n < 0 || n >= OFFSET_ITEMS) return;
  // Reverse of the division in v_getcellvalue: item 3 stores 48, and the last item, 19, stores
  // 304.
  r->port->p_offset = (int16_t)(n * OFFSET_STEP);
  jdataview_redrawrow(v->dv, r);
}

void v_textstyle(deviceviewer *, t_symbol *, void *rowref, long *style, long *) {
  devdisplay *r = row_of(rowref);
  // Rows that are not styled leave the caller's style as it was.
  if (r && r->styled && style) *style = STYLE_ITALIC;
}

void v_getrowcolor(deviceviewer *x, void *rowref, long isodd, t_jrgba *c) {
  devdisplay *r = row_of(rowref);
  if (!c || !r) return;
  // Read from the viewer's fields at each call, so a changed colour attribute counts from the next
  // request on.
  if (r->input) *c = isodd ? x->instripe1 : x->instripe2;
  else *c = isodd ? x->outstripe1 : x->outstripe2;
}


// The first string of each entry is the symbol the answer methods compare with, and the method
// names must match those registered in midisetup_initclass. A rename has to be made in both
// places.
const zek::ToolColumn kColumns[] = {
    {"kind", "Type", 50, 40, 80, false, nullptr, nullptr, true},
    {"enable", "On", 29, 21, 50, false, "enable_setvalue", "enable_rowcomponent", false},
    {"name", "Name", 180, 50, 280, true, nullptr, nullptr, true},
    {"abbrev", "Abbrev", 60, 30, 140, true, "abbrev_setvalue", "abbrev_rowcomponent", true},
    {"offset", "Offset", 60, 30, 100, false, "offset_setvalue", "offset_rowcomponent", true},
};

void make_dataview(deviceviewer *x) {
  x->dv = zek::toolpatcher_newdataview((t_object *)x, x->rowheight, &x->instripe1, &x->instripe2, &x->frgba2,
                                       kColumns, sizeof kColumns / sizeof kColumns[0]);
}

void initialize(deviceviewer *x) {
  x->rows = linklist_new();
  // The list exists even when there is no MIDI object; the window then simply has no rows.
  linklist_readonly(x->rows, 1);
  if (!x->midi) return;
  x->inports = (t_linklist *)object_method(x->midi, S("getinports"));
  x->outports = (t_linklist *)object_method(x->midi, S("getoutports"));
  // Inputs are added before outputs, and this order of adding is what puts them first.
  for (long i = 0, n = x->inports ? linklist_getsize(x->inports) : 0; i < n; i++)
    add_device(x, (t_midiportinfo *)linklist_getindex(x->inports, i), 1);
  for (long i = 0, n = x->outports ? linklist_getsize(x->outports) : 0; i < n; i++)
    add_device(x, (t_midiportinfo *)linklist_getindex(x->outports, i), 0);
}

void *viewer_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d;
  auto *x = (deviceviewer *)zek::toolpatcher_allocviewer(s_viewer_class, 0x47, argc, argv, &d);
  if (!x) return nullptr;
  // Defaults go in before attr_dictionary_process, so that values from the dictionary replace them
  // and not the other way round.
  x->instripe1 = {.96, .97, .835, 1};
  x->instripe2 = {0.99, 0.99, 0.878, 1};
  x->outstripe1 = {.90, .95, .937, 1};
  x->outstripe2 = {.933, 1, 1, 1};
  x->frgba2 = {0.65, 0.67, 0.75, 1};
  x->rowheight = 18;
  attr_dictionary_process(x, d);
  x->midi = sysmidi_getinstance();
  // Needs the final row height and colours, and must come before initialize: add_device hands rows
  // to dv only if it is already there.
  make_dataview(x);
  initialize(x);
  jbox_ready(&x->box);
  s_viewer = x;
  return x;
}

void viewer_free(deviceviewer *x) {
  // The comparison matters because a newer viewer may have taken the slot; clearing it stops
  // midisetup_portdeleted from reaching a viewer that is going away.
  if (s_viewer == x) s_viewer = nullptr;
  zek::toolpatcher_freeviewer(x->dv, x->rows);
  jbox_free(&x->box);
}

/* ---- the controller ---- */

void make_patcher(midisetup *x, const double *rect) {
  x->patcher = zek::toolpatcher_new((t_object *)x, "MIDI Setup", rect);
}

void make_viewer(midisetup *x) {
  x->viewer = zek::toolpatcher_newviewer((t_object *)x, x->patcher, "deviceviewer", s_defrect[2], s_defrect[3],
                                         ".87 .97 .89 1.0");
}

deviceviewer *viewer_of(midisetup *x) { return x ? (deviceviewer *)x->viewer : nullptr; }

void release_view(midisetup *x) {
  deviceviewer *v = viewer_of(x);
  zek::toolwindow_release(*x->host, v ? v->dv : nullptr);
}

// release_view needs the host and the viewer's data view, so it runs before the patcher is freed
// and the host deleted. Clearing s_instance lets the next show build a new controller.
void controller_free(midisetup *x) {
  release_view(x);
  zek::toolpatcher_free((t_object *)x, x->patcher, x->viewer);
  delete x->host;
  if (s_instance == x) s_instance = nullptr;
}

// Reacts to "free" alone. The data view is fetched through the viewer first, and is null when the
// viewer is already gone.
void controller_notify(midisetup *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free")) return;
  deviceviewer *v = viewer_of(x);
  zek::toolpatcher_freed((t_object *)x, sender, x->patcher, x->viewer, *x->host, v ? v->dv : nullptr, s_defrect);
}

midisetup *controller_new() {
  auto *x = (midisetup *)object_alloc(s_class);
  if (!x) return nullptr;
  x->host = new zek::ToolWindowHost;
  // Keeps the closing rectangle in static storage, so it outlasts this controller and the next
  // window opens there.
  x->host->closed = [](const double *r) {
    for (int i = 0; i < 4; i++) s_defrect[i] = r[i];
  };
  make_patcher(x, s_defrect);
  // The viewer is placed in the patcher, so the patcher has to be made first.
  make_viewer(x);
  return x;
}

// Methods are registered untyped, so nothing checks their arguments: each signature must agree
// with the way the data view calls that name.
template <class F>
void add_method(t_class *c, F f, const char *name) {
  class_addmethod(c, as_method(f), name, ATOM_UNTYPED, 0);
}

}  // namespace

extern "C" void midisetup_initclass(void) {
  // s_class is set last, so once it is filled the other two classes are registered as well and a
  // repeated call does nothing.
  if (s_class) return;
  t_class *rc = class_new("devdisplay", nullptr, nullptr, sizeof(devdisplay), nullptr, 0);
  class_addmethod(rc, as_method(row_notify), "notify", ATOM_UNTYPED, 0);
  class_register(S("nobox"), rc);
  s_row_class = rc;

  t_class *c = class_new("deviceviewer", as_method(viewer_new), as_method(viewer_free), sizeof(deviceviewer),
                         nullptr, ATOM_VARIABLE, 0);
  // Makes the constructor receive its arguments as a dictionary, which viewer_new passes to
  // attr_dictionary_process.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR | JBOX_FONTATTR);
  // The default strings repeat the numbers set in viewer_new, so change both together. The offsets
  // tie each attribute to its field.
  const zek::ToolColour colours[] = {{"instripe1", ".96 .97 .835 1.", offsetof(deviceviewer, instripe1)},
                                     {"instripe2", "0.99 0.99 0.878 1.", offsetof(deviceviewer, instripe2)},
                                     {"outstripe1", ".90 .95 .937 1.", offsetof(deviceviewer, outstripe1)},
                                     {"outstripe2", ".933 1. 1. 1.", offsetof(deviceviewer, outstripe2)},
                                     {"frgba2", "0.65 0.67 0.75 1.", offsetof(deviceviewer, frgba2)}};
  // The 5 is the length of the colours array and must follow it.
  zek::toolpatcher_addviewerattrs(c, offsetof(deviceviewer, rowheight), "18", colours, 5, offsetof(deviceviewer, dv));
  add_method(c, v_getcelltext, "getcelltext");
  add_method(c, v_getcellvalue, "getcellvalue");
  add_method(c, v_getcellmenu, "getcellmenu");
  add_method(c, v_enable_rowcomponent, "enable_rowcomponent");
  add_method(c, v_menu_rowcomponent, "abbrev_rowcomponent");
  add_method(c, v_menu_rowcomponent, "offset_rowcomponent");
  add_method(c, v_enable_setvalue, "enable_setvalue");
  add_method(c, v_abbrev_setvalue, "abbrev_setvalue");
  add_method(c, v_offset_setvalue, "offset_setvalue");
  add_method(c, v_textstyle, "textstyle");
  add_method(c, v_getrowcolor, "getrowcolor");
  zek::toolpatcher_endviewerclass<deviceviewer>(c);
  s_viewer_class = c;

  t_class *mc = class_new("midisetup", nullptr, as_method(controller_free), sizeof(midisetup), nullptr, 0);
  class_addmethod(mc, as_method(controller_notify), "notify", ATOM_UNTYPED, 0);
  class_register(S("nobox"), mc);
  s_class = mc;
}

// Registers the classes and makes the controller on demand, then reuses that controller for as
// long as s_instance holds it.
extern "C" void midisetup_show(void) {
  if (!s_class) midisetup_initclass();
  if (!s_instance) s_instance = controller_new();
  midisetup *x = s_instance;
  if (!x || !x->patcher) return;
  deviceviewer *v = viewer_of(x);
  zek::toolwindow_open(*x->host, x->patcher, v ? v->dv : nullptr, "MIDI Setup", s_defrect);
}

extern "C" void midisetup_invalidate(void) {
  // Before the first show there is no controller, and the call does nothing.
  if (s_instance && s_instance->patcher && s_instance->viewer) {
    deviceviewer *v = viewer_of(s_instance);
    jbox_redraw(&v->box);
    if (v->dv) jdataview_redrawrow(v->dv, nullptr);
  }
}

extern "C" void midisetup_portdeleted(t_midiportinfo *port, short) {
  deviceviewer *v = s_viewer;
  if (!v || !v->rows || !port) return;
  // Runs backwards because notify_freed takes the entry out: removing index 2 of 5 shifts only 3
  // and 4, which are already done. It does not stop at a match, so several rows for one port all
  // go.
  for (long i = linklist_getsize(v->rows); --i >= 0;) {
    auto *r = (devdisplay *)linklist_getindex(v->rows, i);
    if (r && r->port == port) notify_freed(v, r);
  }
}

/* for tests: the controller, its viewer box */
t_object *midisetup_instance(void) { return (t_object *)s_instance; }
t_object *midisetup_viewer(void) { return s_instance ? s_instance->viewer : nullptr; }
t_object *midisetup_patcher(void) { return s_instance ? s_instance->patcher : nullptr; }
t_jdataview *midisetup_dataview(void) {
  deviceviewer *v = s_instance ? viewer_of(s_instance) : nullptr;
  return v ? v->dv : nullptr;
}
