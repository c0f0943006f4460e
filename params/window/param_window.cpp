/* The Parameters window.  Rows are the parameter records themselves: the
   box is attached to the hub, which says "param_remove" before a record
   goes, so a row never outlives its record.  Main thread. */
#include "params/window/param_window.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/objects/method_cast.h"
#include "kernel/text/utf8_cut.h"
#include "patcher/records/jpatcher_record.h"
#include "params/hub_private.h"
#include "toolwindows/ToolPatcher.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_patcherview.h"
#include "zek/zek_jpatcher_api.h"

namespace {

// Shows the parameter records of one hub as an editable table in a tool window. windata is the box
// inside the window and the client of its data view, which calls it by message name for cell text,
// values, menus and colours. An edit goes through w_set to the record's attribute, and w_notify
// updates the table when the hub reports a change. hubwindow ties the patcher, the box and the
// host window together. param_hub_show_window registers the classes first, then builds the window
// and its rows, or reopens the one the hub already has.
t_symbol *S(const char *s) { return gensym(s); }

enum { KIND_CHECK = 1, KIND_TEXT = 2, KIND_MENU = 5, TOOL_OPTIONS = 13, TITLE_BYTES = 256 };

// The box must stay the first member, because a windata pointer is also used as a t_object and a
// t_jbox. The box owns dv and tool_label and frees them in windata_free. window is a plain back
// pointer, cleared when the window reports that it is being freed.
struct windata {
  t_jbox box;
  t_jdataview *dv;
  t_jrgba brgba, frgba, select;
  double rowheight;
  t_jtextlayout *tool_label;
  t_object *window;
  t_privatesortrec sort; /* one sort at a time */
};

// Created by window_new and released by window_free. The hub is not owned. host is a C++ object
// made with new, so it needs its own delete. rect holds left, top, width and height.
struct hubwindow {
  t_object ob;
  t_object *patcher;
  t_object *view;
  t_object *viewer;
  t_object *hub;
  zek::ToolWindowHost *host;
  double rect[4];
};

// s_class also serves as the sign that both classes are registered, so it is set last.
t_class *s_box_class, *s_class;
// The last known window geometry, shared by the windows of all hubs. window_new starts from it,
// and keep overwrites it.
double s_rect[4] = {50, 100, 1000, 300};

// The position is the stored parameter_unitstyle value, so the order is fixed. Other code relies
// on 9 being Custom and 10 being Native.
const char *kUnitStyles[] = {"Integer", "Floating-point", "Milliseconds", "Frequency (Hertz)", "Loudness (Decibels)",
                             "Percent", "Stereo Pan", "Semitones", "Midi Note Names", "Custom",
                             "Native (Type-based)"};
// Indexed by parameter_type. list_of offers only the first three as text, while the menu and
// set_from use all five.
const char *kTypes[] = {"Float", "Int (0-255)", "Enum", "Blob", "File"};
// Indexed by parameter_modmode; param_window_cell_enabled tests for 4, Absolute.
const char *kModModes[] = {"None", "Unipolar", "Bipolar", "Additive", "Absolute"};
const char *kVisibility[] = {"Automated and Stored", "Stored Only", "Hidden"};

/* the words of the attribute names after "parameter_", as the handlers name them */
const char *kShortNames[] = {"order",    "linknames", "longname",       "scriptname", "shortname", "type",
                             "range",    "mval",      "lval",           "modmode",    "modrange",  "invisible",
                             "initial_enable", "initial", "unitstyle", "exponent",   "steps",     "tempogate",
                             "defer",    "units",     "info"};

// setter must end in "setvalue", because init_dataview replaces that ending to get the name of the
// row component message.
struct Column {
  const char *name, *label;
  long width, min, max; /* 0: the data view's default; max -1: none */
  bool sortable, hideable, visible, numeric;
  long kind;
  const char *setter;
  bool textcolor;
};

// The table order is the order in which columns are added. Apart from the tool column, the word
// before "_setvalue" must also be in kShortNames, since the setters are registered from that list.
const Column kColumns[] = {
    {"tool", "", 21, 21, 21, false, false, true, false, KIND_MENU, "tool_setvalue", false},
    {"parameter_order", "#", 30, 0, 0, true, true, true, true, KIND_TEXT, "order_setvalue", true},
    {"parameter_linknames", "L", 20, 20, 20, true, true, true, true, KIND_CHECK, "linknames_setvalue", false},
    {"parameter_longname", "Name", 100, 0, 200, true, true, true, false, KIND_TEXT, "longname_setvalue", true},
    {"parameter_scriptname", "Scripting Name", 100, 0, 0, true, true, false, false, KIND_TEXT, "scriptname_setvalue",
     true},
    {"parameter_shortname", "Short Name", 80, 0, 0, true, true, true, false, KIND_TEXT, "shortname_setvalue", true},
    {"parameter_type", "Type", 50, 0, 0, true, true, true, false, KIND_MENU, "type_setvalue", true},
    {"parameter_range", "Range", 60, 0, 0, true, true, true, false, KIND_TEXT, "range_setvalue", true},
    {"parameter_modmode", "Mod Mode", 80, 0, 0, true, true, true, false, KIND_MENU, "modmode_setvalue", true},
    {"parameter_modrange", "Mod Range", 80, 0, 0, true, true, true, false, KIND_TEXT, "modrange_setvalue", true},
    {"parameter_invisible", "Visibility", 70, 0, 0, true, true, true, false, KIND_MENU, "invisible_setvalue", true},
    {"parameter_unitstyle", "Unit Style", 70, 0, 0, true, true, true, false, KIND_MENU, "unitstyle_setvalue", true},
    {"parameter_units", "Custom Units", 70, 0, 0, true, true, false, false, KIND_TEXT, "units_setvalue", true},
    {"parameter_exponent", "Exponent", 60, 0, 0, true, true, true, false, KIND_TEXT, "exponent_setvalue", true},
    {"parameter_steps", "Steps", 0, 0, 0, true, true, true, true, KIND_TEXT, "steps_setvalue", true},
    {"parameter_tempogate", "Tempogate", 0, 0, 0, true, true, true, true, KIND_TEXT, "tempogate_setvalue", true},
    {"parameter_defer", "D", 20, 20, 20, true, true, true, true, KIND_CHECK, "defer_setvalue", false},
    {"parameter_initial_enable", "I", 20, 20, 20, true, true, true, true, KIND_CHECK, "initial_enable_setvalue",
     false},
    {"parameter_initial", "Initial Value", 80, 0, 0, true, true, true, true, KIND_TEXT, "initial_setvalue", true},
    {"parameter_lval", "Lin Value", 70, 0, 0, true, true, false, true, KIND_TEXT, "lval_setvalue", true},
    {"parameter_mval", "Value", 100, 0, -1, true, true, true, true, KIND_TEXT, "mval_setvalue", true},
};

/* the objects here are not registered: attaching registers them first */
void attach(void *client, void *server, const char *ns) { object_attach_byptr_register(client, server, S(ns)); }

// Compares the text of the name; a null column matches nothing.
bool is(t_symbol *col, const char *name) { return col && !std::strcmp(col->s_name, name); }

// Turns a row reference back into a record. Null, an object that is no longer valid or one of
// another class gives null, and the validity test comes first so that the class is read only from
// a live object.
t_param_object *rec(void *rowref) {
  auto *r = (t_param_object *)rowref;
  return r && object_valid(r) && object_class(r) == param_object_class() ? r : nullptr;
}

long type_enable(t_param_object *r) { return object_attr_getlong(r, S("parameter_type_enable")); }
long initial_editable(t_param_object *r) { return object_attr_getlong(r, S("parameter_initial_editable")); }
bool float_int(t_param_object *r) { return r->parameter_type == PARAM_TYPE_FLOAT || r->parameter_type == PARAM_TYPE_INT; }
// True for Float, Int and Enum. Blob and File fall outside the range and take the separate
// blobfile paths.
bool numeric(t_param_object *r) { return r->parameter_type <= PARAM_TYPE_ENUM && r->parameter_type >= 0; }
bool has_initial(t_param_object *r) { return r->initial_value && atomarray_getsize(r->initial_value) > 0; }

// strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
// "Automated" in a buffer of 8 becomes "Automat".
void put(char *buf, long size, const char *s) {
  if (!buf || size <= 0) return;
  std::strncpy(buf, s ? s : "", (size_t)size - 1);
  buf[size - 1] = 0;
}

/* the menu text of an enumerated column's value, or null when it has no list */
const char *const *list_of(t_symbol *col, long *n) {
  // The comma sets the count and then returns the list. A null result with a count of 0 tells
  // callers that the column is not an enumerated one.
  if (is(col, "parameter_unitstyle")) return *n = 11, kUnitStyles;
  if (is(col, "parameter_type")) return *n = 3, kTypes;
  if (is(col, "parameter_modmode")) return *n = 5, kModModes;
  if (is(col, "parameter_invisible")) return *n = 3, kVisibility;
  return *n = 0, nullptr;
}

// Only for columns that list_of knows: any other name falls through to the visibility value.
long enum_value(t_param_object *r, t_symbol *col) {
  if (is(col, "parameter_unitstyle")) return r->parameter_unitstyle;
  if (is(col, "parameter_type")) return r->parameter_type;
  if (is(col, "parameter_modmode")) return r->parameter_modmode;
  return r->parameter_invisible;
}

const char *enum_text(t_param_object *r, t_symbol *col) {
  long n = 0;
  const char *const *l = list_of(col, &n);
  long v = enum_value(r, col);
  // A value outside the list gives empty text instead of reading past the array.
  return v >= 0 && v < n ? l[v] : "";
}

/* the cells a Blob or File record shows */
bool blobfile_shows(t_param_object *r, t_symbol *col) {
  if (is(col, "parameter_longname") || is(col, "parameter_order") || is(col, "parameter_mval") ||
      is(col, "parameter_initial_enable") || is(col, "parameter_initial"))
    return true;
  // A Blob also shows its short name and visibility; a File does not.
  return r->parameter_type == PARAM_TYPE_BLOB && (is(col, "parameter_shortname") || is(col, "parameter_invisible"));
}

// Narrower than blobfile_shows: the name and order cells are shown too, but their editing is
// settled earlier, in cell_editable.
bool blobfile_edits(t_param_object *r, t_symbol *col) {
  if (is(col, "parameter_mval") || is(col, "parameter_initial_enable") || is(col, "parameter_initial")) return true;
  return r->parameter_type == PARAM_TYPE_BLOB && is(col, "parameter_invisible");
}

std::string atoms_text(long ac, t_atom *av) {
  if (ac <= 0 || !av) return "";
  long size = 0;
  char *text = nullptr;
  // The call allocates the text, so it is copied into the string and then freed here.
  atom_gettext(ac, av, &size, &text, 0);
  std::string out = text ? text : "";
  if (text) sysmem_freeptr(text);
  return out;
}

std::string entries_text(long n) {
  if (n == 1) return "1 entry";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld entries", n);
  return buf;
}

/* a dictionary value's entry count; a statevault's counts its slots */
long dict_count(t_param_object *r, t_dictionary *d) {
  // A statevault keeps its slots two dictionaries down, under "statevault" and then "slots". If
  // either is missing, the count is 0 and not the size of the outer dictionary.
  if (r->owner && object_classname(r->owner) == S("statevault")) {
    t_object *sv = nullptr, *slots = nullptr;
    if (dictionary_getdictionary(d, S("statevault"), &sv) || !sv) return 0;
    if (dictionary_getdictionary((t_dictionary *)sv, S("slots"), &slots) || !slots) return 0;
    return dictionary_getentrycount((t_dictionary *)slots);
  }
  return dictionary_getentrycount(d);
}

/* what a Blob or File cell shows and gives: its atoms, "empty" or the entry count */
std::string blobfile_text(t_param_object *r, long ac, t_atom *av, bool *is_text) {
  *is_text = true;
  // is_text tells w_getcellvalue which form to give: true means this text as one symbol, false
  // means the original atoms.
  if (ac <= 0 || !av) return "empty";
  if (atom_gettype(av) == ATOM_OBJECT && object_classname(atom_getobj(av)) == S("dictionary"))
    return entries_text(dict_count(r, (t_dictionary *)atom_getobj(av)));
  *is_text = false;
  return atoms_text(ac, av);
}

// The order of the tests matters. Names and order stay editable on a read-only record, the type
// follows its own switch, and only then do numeric records differ from Blob and File.
bool cell_editable(t_param_object *r, t_symbol *col) {
  if (is(col, "parameter_longname") || is(col, "parameter_shortname") || is(col, "parameter_order")) return true;
  if (r->read_only) return false;
  if (is(col, "parameter_type")) return type_enable(r) != 0;
  if (numeric(r)) return true;
  return blobfile_edits(r, col);
}

}  // namespace

// f is the caller's verdict for the columns whose rule uses d, and read_only turns it to 0. The
// type and the two initial value columns ignore f and look at the record alone.
bool param_window_cell_enabled(t_object *record, t_symbol *col, long f) {
  t_param_object *r = rec(record);
  if (!r) return false;
  long d = r->read_only ? 0 : f;
  bool file = r->parameter_type == PARAM_TYPE_FILE;
  if (is(col, "parameter_type")) return type_enable(r) != 0;
  if (is(col, "parameter_initial_enable")) return !r->read_only && !file;
  // The initial value needs everything at once: a writable record, the initial value switched on,
  // editing allowed and a type other than File.
  if (is(col, "parameter_initial"))
    return !r->read_only && r->parameter_initial_enable && initial_editable(r) && !file;
  if (is(col, "parameter_range") || is(col, "parameter_unitstyle") || is(col, "parameter_exponent") ||
      is(col, "parameter_steps"))
    return d != 0;
  // 9 is Custom in kUnitStyles, the one style that uses the custom units text.
  if (is(col, "parameter_units")) return d && r->parameter_unitstyle == 9;
  if (is(col, "parameter_modmode")) return d && float_int(r);
  // 4 is Absolute in kModModes. A Float record in Bipolar, 2, therefore has this cell off, and
  // choosing Absolute turns it on if d allows.
  if (is(col, "parameter_modrange")) return d && float_int(r) && r->parameter_modmode == 4;
  if (is(col, "parameter_mval") || is(col, "parameter_lval")) return d && !file;
  if (is(col, "parameter_tempogate") || is(col, "parameter_defer")) return d && float_int(r);
  // Columns without a rule, such as the names and the order, are enabled.
  return true;
}

namespace {

// The columns for which param_window_cell_enabled has a rule. A column given a rule there must be
// listed here too, or enable_cells will not apply it.
const char *kEnabledCols[] = {"parameter_type",      "parameter_initial_enable", "parameter_initial",
                              "parameter_range",     "parameter_unitstyle",      "parameter_exponent",
                              "parameter_steps",     "parameter_units",          "parameter_modmode",
                              "parameter_modrange",  "parameter_mval",           "parameter_lval",
                              "parameter_tempogate", "parameter_defer"};

void enable_cells(windata *x, t_param_object *r, long f) {
  if (!x->dv) return;
  for (const char *c : kEnabledCols) jdataview_enablecell(x->dv, S(c), r, param_window_cell_enabled((t_object *)r, S(c), f));
}

void add_record(windata *x, t_param_object *r) {
  if (!x->dv || !r) return;
  // The data view takes an array of references, so one record is passed as the address of a local.
  // The record pointer is the row's identity from then on, and w_notify deletes the row by it.
  void *ref = r;
  jdataview_addrows(x->dv, 1, &ref);
  jdataview_enablerow(x->dv, r, r->parameter_bogus == 0);
  // A bogus record gets a disabled row and its cells are not set here.
  if (r->parameter_bogus == 0) enable_cells(x, r, numeric(r));
}

/* ---- the client's answers ---- */

void w_getcelltext(windata *, t_symbol *col, void *rowref, char *text, long maxlen) {
  t_param_object *r = rec(rowref);
  if (!text || maxlen <= 0) return;
  // Written first so that every later return leaves a terminated string in the buffer.
  put(text, maxlen, "");
  if (!r || is(col, "tool")) return;
  long n = 0;
  // Enumerated columns show their word and not the stored number: a unit style of 3 shows as
  // "Frequency (Hertz)".
  if (numeric(r) && list_of(col, &n)) return put(text, maxlen, enum_text(r, col));
  if (!numeric(r)) {
    // list_of stops at Enum, so enum_text would give nothing for these two types and they are
    // named here.
    if (is(col, "parameter_type")) return put(text, maxlen, r->parameter_type == PARAM_TYPE_BLOB ? "Blob" : "File");
    if (!blobfile_shows(r, col)) return;
    if (is(col, "parameter_invisible")) return put(text, maxlen, enum_text(r, col));
  }
  long ac = 0;
  t_atom *av = nullptr;
  // With a null pointer and a zero count the attribute call allocates the atoms, which is why they
  // are freed below.
  object_attr_getvalueof(r, col, &ac, &av);
  if (numeric(r)) {
    put(text, maxlen, atoms_text(ac, av).c_str());
  } else {
    bool t = false;
    put(text, maxlen, blobfile_text(r, ac, av, &t).c_str());
  }
  if (av) sysmem_freeptr(av);
}

void w_getcellvalue(windata *, t_symbol *col, void *rowref, long *argc, t_atom *argv) {
  if (!argc) return;
  t_param_object *r = rec(rowref);
  // argc carries the room in argv on entry and the number of atoms written on return. It is zeroed
  // early so that each refusal reports an empty value.
  long room = *argc;
  *argc = 0;
  if (!r || !argv || room <= 0 || is(col, "tool")) return;
  long n = 0;
  // Given as the word and not the number, the same form that set_from looks up when the cell is
  // set.
  if (list_of(col, &n) && (numeric(r) || is(col, "parameter_invisible"))) {
    atom_setsym(argv, S(enum_text(r, col)));
    *argc = 1;
    return;
  }
  if (!numeric(r) && !blobfile_shows(r, col)) return;
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(r, col, &ac, &av);
  bool t = false;
  std::string s = numeric(r) ? "" : blobfile_text(r, ac, av, &t);
  // "empty" or an entry count goes out as one symbol, so a dictionary object is not handed to the
  // data view.
  if (t) {
    atom_setsym(argv, S(s.c_str()));
    *argc = 1;
  } else {
    // Longer values are cut to the room: 10 atoms with room for 4 give the first 4.
    for (long i = 0; i < ac && i < room; i++) argv[i] = av[i];
    *argc = ac < room ? ac : room;
  }
  if (av) sysmem_freeptr(av);
}

long w_getcelleditable(windata *, t_symbol *col, void *rowref) {
  t_param_object *r = rec(rowref);
  return r && !is(col, "tool") && cell_editable(r, col);
}

// Leaving c alone keeps the colour the caller put there. A name whose parameter_linknames is set
// turns dark blue, and the names and the order are not greyed.
void w_getcelltextcolor(windata *, t_symbol *col, void *rowref, t_jrgba *c) {
  t_param_object *r = rec(rowref);
  if (!r || !c) return;
  if (is(col, "parameter_longname")) {
    if (r->parameter_linknames) *c = {0.2, 0.2, 0.5, 1.0};
    return;
  }
  if (is(col, "parameter_shortname") || is(col, "parameter_order")) return;
  // Close to the reverse of cell_editable, so the two should change together. They differ for the
  // type cell of a Blob or File, which is grey even where type_enable permits a change.
  bool grey = r->read_only || (is(col, "parameter_type") && !type_enable(r)) || (!numeric(r) && !blobfile_edits(r, col));
  if (grey) *c = {0.5, 0.5, 0.5, 1.0};
}

void fill_menu(long *argc, t_atom *argv, char **enabled, const char *const *items, const char *flags, long n) {
  // argc is the capacity on entry, so a room of 8 keeps the first 8 of the 11 unit styles.
  if (*argc < n) n = *argc;
  for (long i = 0; i < n; i++) atom_setsym(argv + i, S(items[i]));
  *argc = n;
  // The flags live on the caller's stack, so a copy is allocated and handed over without being
  // freed here. It has at least one byte even for an empty menu.
  if (enabled) {
    *enabled = (char *)sysmem_newptr(n > 0 ? n : 1);
    if (*enabled) std::memcpy(*enabled, flags, (size_t)n);
  }
}

void w_getcellmenu(windata *, t_symbol *col, void *rowref, long *argc, t_atom *argv, char **enabled) {
  if (!argc) return;
  t_param_object *r = rec(rowref);
  if (!r || !argv) {
    *argc = 0;
    return;
  }
  if (is(col, "parameter_unitstyle")) {
    const char on[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    return fill_menu(argc, argv, enabled, kUnitStyles, on, 11);
  }
  if (is(col, "parameter_type")) {
    long te = type_enable(r);
    // A fixed type gets an empty menu.
    if (!te) {
      *argc = 0;
      return;
    }
    // Blob can be chosen only when type_enable is above 1. File is listed but cannot be chosen.
    const char on[5] = {1, 1, 1, (char)(te > 1), 0};
    return fill_menu(argc, argv, enabled, kTypes, on, 5);
  }
  if (is(col, "parameter_modmode")) {
    char f = r->parameter_type == PARAM_TYPE_FLOAT;
    // Types other than Float may choose only None and Absolute.
    const char on[5] = {1, f, f, f, 1};
    return fill_menu(argc, argv, enabled, kModModes, on, 5);
  }
  if (is(col, "parameter_invisible")) {
    // Only numeric records may be automated; a Blob or File starts at "Stored Only".
    const char on[3] = {(char)numeric(r), 1, 1};
    return fill_menu(argc, argv, enabled, kVisibility, on, 3);
  }
  if (is(col, "tool")) {
    // The positions are the item numbers tool_choose tests: 0, 2 and 3, with the separator at 1.
    // Reordering the menu means changing both.
    const char *items[] = {"Reveal in Patcher", "-", "Set to Initial Value", "Update Initial Value"};
    const char on[4] = {1, 0, (char)has_initial(r), 1};
    return fill_menu(argc, argv, enabled, items, on, 4);
  }
  *argc = 0;
}

void *w_getrowobject(windata *, t_symbol *, void *rowref) { return rowref; }

// An exact match of the whole text; a null symbol or an unknown word gives -1, and the caller
// picks the fallback.
long index_in(const char *const *l, long n, t_symbol *s) {
  for (long i = 0; s && i < n; i++)
    if (!std::strcmp(l[i], s->s_name)) return i;
  return -1;
}

// Setters may be called without atoms, and a zero then stands in for the missing value.
t_atom first_or_zero(long ac, t_atom *av) {
  t_atom a;
  if (ac > 0 && av) a = av[0];
  else atom_setlong(&a, 0);
  return a;
}

// Writes a cell's new value to the attribute "parameter_" plus word. The word decides how the
// atoms are read: as a whole number, a float, a menu word, a symbol or an unchanged list.
void set_from(t_param_object *r, const char *word, long ac, t_atom *av) {
  std::string attr = std::string("parameter_") + word;
  t_symbol *name = S(attr.c_str());
  t_atom a = first_or_zero(ac, av);
  t_symbol *text = (ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL) ? atom_getsym(av) : S("");
  if (!std::strcmp(word, "order") || !std::strcmp(word, "linknames") || !std::strcmp(word, "steps") ||
      !std::strcmp(word, "defer") || !std::strcmp(word, "initial_enable")) {
    object_attr_setlong(r, name, atom_getlong(&a));
  } else if (!std::strcmp(word, "lval") || !std::strcmp(word, "exponent") || !std::strcmp(word, "tempogate")) {
    object_attr_setfloat(r, name, atom_getfloat(&a));
  } else if (!std::strcmp(word, "type") || !std::strcmp(word, "modmode") || !std::strcmp(word, "invisible")) {
    // The menu word is turned back into its index, so "Bipolar" stores 2 in modmode. An unknown
    // word, or a value that is not a symbol, stores 0, the first entry.
    const char *const *l = !std::strcmp(word, "type") ? kTypes : !std::strcmp(word, "modmode") ? kModModes : kVisibility;
    long n = !std::strcmp(word, "type") ? 5 : !std::strcmp(word, "modmode") ? 5 : 3;
    long v = index_in(l, n, text);
    object_attr_setlong(r, name, v < 0 ? 0 : v);
  } else if (!std::strcmp(word, "unitstyle")) {
    long v = index_in(kUnitStyles, 11, text);
    // An unknown unit style falls back to 10, Native, instead of the first entry.
    object_attr_setlong(r, name, v < 0 ? 10 : v);
  } else if (!std::strcmp(word, "units") || !std::strcmp(word, "info")) {
    object_attr_setsym(r, name, atom_getsym(&a));
  } else {
    // The remaining columns, such as the range and the initial value, can hold several atoms, so
    // the list is passed whole with a negative count taken as 0.
    object_attr_setvalueof(r, name, ac > 0 ? ac : 0, av);
  }
}

void tool_choose(t_param_object *r, long item) {
  if (!r->owner) return;
  if (item == 0) {
    t_object *box = zek_params::owner_box(r->owner);
    if (box) object_show(1, &box);
  } else if (item == 2) {
    // The stored initial value is sent to the owner only if it is switched on and not empty. The
    // atoms belong to the array and are not freed here.
    if (r->parameter_initial_enable && has_initial(r)) {
      long ac = 0;
      t_atom *av = nullptr;
      atomarray_getatoms(r->initial_value, &ac, &av);
      object_attr_setvalueof(r->owner, S("valueof"), ac, av);
    }
  } else if (item == 3) {
    // With the initial value switched off, this item only sets the switch and does not call the
    // update itself.
    if (r->parameter_initial_enable) object_parameter_current_to_initial(r->owner);
    else object_attr_setlong(r, S("parameter_initial_enable"), 1);
  }
}

// One instance for each entry of kShortNames. The index picks the attribute, and the column
// argument is ignored.
template <int K>
void w_set(windata *x, t_symbol *, void *rowref, long ac, t_atom *av) {
  t_param_object *r = rec(rowref);
  if (!r) return;
  // There is no redraw here: w_notify does it when the hub sends "param_modify".
  set_from(r, kShortNames[K], ac, av);
  (void)x;
}

void w_tool_setvalue(windata *, t_symbol *, void *rowref, long ac, t_atom *av) {
  t_param_object *r = rec(rowref);
  if (!r) return;
  t_atom a = first_or_zero(ac, av);
  tool_choose(r, atom_getlong(&a));
}

// Finds the column's kind by comparing what follows the 10 characters of "parameter_". A word
// without a column, such as "info", stays a text cell.
template <int K>
void w_component(windata *, t_symbol *, void *, long *kind, long *options) {
  const char *word = kShortNames[K];
  long k = KIND_TEXT;
  for (const Column &c : kColumns)
    if (!std::strncmp(c.name, "parameter_", 10) && !std::strcmp(c.name + 10, word)) k = c.kind;
  if (kind) *kind = k;
  if (options) *options = 0;
}

void w_tool_rowcomponent(windata *, t_symbol *, void *, long *kind, long *options) {
  if (kind) *kind = KIND_MENU;
  if (options) *options = TOOL_OPTIONS;
}

void tool_draw(windata *x, t_param_object *r, t_jgraphics *g, double w) {
  if (!g) return;
  // A placeholder record gets a grey disc; any other, and a missing record, gets the coloured one.
  t_jrgba c = r && zek_params::is_placeholder(r) ? t_jrgba{0.5, 0.5, 0.5, 1.0}
                                                : t_jrgba{61 / 255.0, 164 / 255.0, 181 / 255.0, 1.0};
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_ellipse(g, w / 2 - 8, w / 2 - 8, 13, 13);
  jgraphics_fill(g);
  // The label is laid out once, for the first width it meets. That holds because the tool column
  // is fixed at 21, where the disc runs from 2.5 to 15.5.
  if (!x->tool_label) {
    x->tool_label = jtextlayout_create();
    t_jfont *f = jfont_create("Arial", 1, 1, 10);
    jtextlayout_set(x->tool_label, "p", f, w / 2 - 5, w / 2 - 10, 20, 20, 9,
                    1);
    jfont_destroy(f);
  }
  t_jrgba white = {1, 1, 1, 1};
  jtextlayout_settextcolor(x->tool_label, &white);
  jtextlayout_draw(x->tool_label, g);
}

void w_tool_paint(windata *x, t_object *pv, t_symbol *, void *rowref, double width, double, long) {
  tool_draw(x, rec(rowref), pv ? patcherview_get_jgraphics(pv) : nullptr, width);
}

void w_selectedrow(windata *, void *rowref) {
  t_param_object *r = rec(rowref);
  if (!r || !r->owner) return;
  t_object *box = zek_params::owner_box(r->owner);
  t_object *p = box ? jbox_get_patcher(box) : nullptr;
  // The box is revealed only if its patcher already has a view; otherwise selecting the row does
  // nothing.
  if (p && jpatcher_get_firstview(p)) object_reveal(box, 0);
}

/* the data view calls the compare without its client: the record of the
   one sort that runs is kept here */
t_privatesortrec s_sort;

void w_sortdata(windata *x, t_symbol *, t_privatesortrec *s) {
  // Must run before the sort starts, because w_order_sort reads the direction from s_sort.
  if (s) x->sort = s_sort = *s;
}

// Sorts by order number, and records with equal numbers by the bytes of their long names. Orders 3
// and 5 give -1 forwards and 1 backwards. If either record is gone, the two count as equal.
long w_order_sort(void *a, void *b) {
  t_param_object *ra = rec(a), *rb = rec(b);
  if (!ra || !rb) return 0;
  long c;
  if (ra->parameter_order != rb->parameter_order) c = ra->parameter_order < rb->parameter_order ? -1 : 1;
  else c = std::strcmp(ra->parameter_longname->s_name, rb->parameter_longname->s_name);
  // strcmp promises only a sign, so the result is brought to -1, 0 or 1 before the direction is
  // applied.
  c = c < 0 ? -1 : c > 0 ? 1 : 0;
  return s_sort.p_fwd ? c : -c;
}

// The pointers handed out are a literal and the symbol's own text, so the receiver must neither
// change nor free them.
void w_columnclue(windata *, t_object *col, long, char **name, char **text, char *ismsg) {
  if (!name || !text || !col) return;
  *name = (char *)"paramswindow";
  *text = (char *)jcolumn_getname((t_jcolumn *)col)->s_name;
  if (ismsg) *ismsg = 1;
}

void w_cellclue(windata *, t_symbol *col, void *, char **name, char **text, char *ismsg, char *) {
  if (!name || !text || !col) return;
  *name = (char *)"paramswindow";
  *text = (char *)col->s_name;
  if (ismsg) *ismsg = 1;
}

void w_newpatcherview(windata *x, t_object *pv) { jdataview_patchervis(x->dv, pv); }
void w_freepatcherview(windata *x, t_object *pv) { jdataview_patcherinvis(x->dv, pv); }

// Columns carry the names of their attributes, so a changed attribute names its cell directly.
t_symbol *column_of(t_symbol *attr) { return attr; }

void redraw(windata *x, t_symbol *col, t_param_object *r) {
  if (x->dv) jdataview_redrawcell(x->dv, col, r);
}

// Receives messages from the hub, the data view and the window, all of which are attached to or by
// this box. Whatever is handled here still goes on to jbox_notify, so the box's own handling is
// kept.
t_zek_err w_notify(windata *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == S("param_add")) {
    t_param_object *r = rec(data);
    if (r && x->dv) {
      add_record(x, r);
      // The new row is added first and then sorted into its place.
      jdataview_resort(x->dv);
    }
  } else if (msg == S("param_remove")) {
    // The row is removed by pointer alone, without rec, so a record that no longer passes that
    // check still loses its row.
    if (x->dv && data) jdataview_deleterow(x->dv, data);
  } else if (msg == S("param_modify")) {
    // data is a pair here: the record, then the name of the attribute that changed.
    void **record = (void **)data;
    t_param_object *r = record ? rec(record[0]) : nullptr;
    t_symbol *name = record ? (t_symbol *)record[1] : nullptr;
    if (r && name && x->dv) {
      if (name == S("parameter_bogus")) {
        jdataview_enablerow(x->dv, r, r->parameter_bogus == 0);
      } else if (name == S("parameter_linknames")) {
        // This flag decides the colour of the name, so the name cell is the one redrawn.
        redraw(x, S("parameter_longname"), r);
      } else if (name == S("parameter_type") || name == S("parameter_modmode") ||
                 name == S("parameter_initial_enable") || name == S("parameter_unitstyle")) {
        // These four decide whether other cells are enabled: the mode governs the mod range, for
        // example, and the unit style governs the custom units.
        enable_cells(x, r, float_int(r));
      } else {
        redraw(x, column_of(name), r);
      }
      t_jcolumn *sorted = nullptr;
      // The rows are sorted again only when the changed attribute is the sorted column. A negative
      // index means that no column is sorted.
      long sc = jdataview_getsortcolumn(x->dv);
      if (sc >= 0) sorted = jdataview_getnthcolumn(x->dv, sc);
      if (sorted && jcolumn_getname(sorted) == name) jdataview_resort(x->dv);
    }
  } else if (msg == S("visibilitychanged")) {
    if (x->dv)
      for (long i = 0, n = jdataview_getnumrows(x->dv); i < n; i++)
        if (t_param_object *r = rec(jdataview_id2row(x->dv, i))) enable_cells(x, r, float_int(r));
  } else if (msg == S("free")) {
    // Detaches from an object that is being freed, and forgets the window if that was the one, so
    // no pointer to it is left.
    if (sender) object_detach_byptr(x, sender);
    if (x->window && sender == x->window) x->window = nullptr;
  }
  return jbox_notify(&x->box, s, msg, sender, data);
}

// Builds the data view from kColumns. If it cannot be made, dv stays null, which much of the other
// code tests for.
void init_dataview(windata *x) {
  t_jdataview *dv = jdataview_new();
  if (!dv) return;
  x->dv = dv;
  jdataview_setclient(dv, (t_object *)x);
  jdataview_setautosizeright(dv, 1);
  jdataview_setautosizebottom(dv, 1);
  jdataview_setautosizerightcolumn(dv, 1);
  // The attributes must be read before this point, as the row colours and the height come from
  // them.
  jdataview_setrowcolor1(dv, &x->brgba);
  jdataview_setrowcolor2(dv, &x->frgba);
  jdataview_setheight(dv, (long)x->rowheight);
  jdataview_setcolumnheadercluemsg(dv, S("columnclue"));
  x->select = {0.8, 0.8, 0.0, 0.5};
  jdataview_setselectcolor(dv, &x->select);
  for (const Column &c : kColumns) {
    t_jcolumn *col = jdataview_addcolumn(dv, S(c.name), nullptr, 1);
    if (!col) continue;
    jcolumn_setlabel(col, S(c.label));
    if (c.width) jcolumn_setwidth(col, c.width);
    if (c.min) jcolumn_setminwidth(col, c.min);
    if (c.max > 0) jcolumn_setmaxwidth(col, c.max);
    // A maximum of -1 lifts the limit by setting the largest 32-bit value.
    if (c.max < 0) jcolumn_setmaxwidth(col, 0x7fffffff);
    jcolumn_setsortable(col, c.sortable);
    // The order column is sorted by w_order_sort, reached through this message name.
    if (!std::strcmp(c.name, "parameter_order")) jcolumn_setcustomsort(col, S("order_sort"));
    if (c.hideable || !std::strcmp(c.name, "tool")) jcolumn_sethideable(col, c.hideable);
    jcolumn_setvisible(col, c.visible);
    jcolumn_setnumeric(col, c.numeric);
    jcolumn_setcellcluemsg(col, S("cellclue"));
    jcolumn_setvaluemsg(col, S(c.setter), nullptr, nullptr);
    if (c.kind == KIND_CHECK) jcolumn_setcheckbox(col, S(c.setter));
    // Swaps the ending of the setter: "range_setvalue" gives "range_rowcomponent", the name under
    // which w_component is registered.
    std::string comp = std::string(c.setter, std::strlen(c.setter) - std::strlen("setvalue")) + "rowcomponent";
    jcolumn_setrowcomponentmsg(col, S(comp.c_str()));
    if (!std::strcmp(c.name, "tool")) jcolumn_setcustompaint(col, S("tool_paint"));
    if (c.textcolor) jcolumn_setcelltextcolormsg(col, S("getcelltextcolor"));
  }
  jdataview_setusecharheightfont(dv, 0);
  attach(x, dv, "nobox");
}

void *windata_new(t_symbol *, long argc, t_atom *argv) {
  // The box is built only from a dictionary; without one nothing is allocated.
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  auto *x = (windata *)object_alloc(s_box_class);
  if (!x) return nullptr;
  jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH, argc, argv);
  x->box.b_firstin = (t_object *)x;
  // Defaults go in before the dictionary is read, so its values win, and the data view is built
  // after both.
  x->brgba = {1, 1, 1, 1};
  x->frgba = {0.95, 0.95, 0.95, 1};
  x->rowheight = 18;
  attr_dictionary_process(x, d);
  init_dataview(x);
  jbox_ready(&x->box);
  /* the rows' text takes the box's size (known once it is ready): the
     data view's own default would not fit the row height */
  if (x->dv && x->box.b_fontsize > 0) jdataview_setfontsize(x->dv, x->box.b_fontsize);
  return x;
}

void windata_free(windata *x) {
  if (x->dv) {
    // Detached before it is freed, so the box gets no message from a data view that is going away.
    // The box itself is freed last.
    object_detach_byptr(x, x->dv);
    object_free(x->dv);
    x->dv = nullptr;
  }
  if (x->tool_label) jtextlayout_destroy(x->tool_label);
  x->tool_label = nullptr;
  jbox_free(&x->box);
}

/* ---- the window ---- */

windata *viewer_of(hubwindow *w) { return w ? (windata *)w->viewer : nullptr; }

void keep(const double *r) {
  for (int i = 0; i < 4; i++) s_rect[i] = r[i];
}

// The host is still needed by toolwindow_release, so it is deleted last. The viewer leaves the hub
// before toolpatcher_free gets hold of it.
void window_free(hubwindow *w) {
  windata *v = viewer_of(w);
  zek::toolwindow_release(*w->host, v ? v->dv : nullptr);
  if (v && w->hub) object_detach_byptr(v, w->hub);
  zek::toolpatcher_free((t_object *)w, w->patcher, w->viewer);
  delete w->host;
}

void window_notify(hubwindow *w, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free")) return;
  if (sender == w->viewer) {
    // Ends the viewer's attachment to the hub while the viewer pointer is still there.
    if (w->hub) object_detach_byptr(w->viewer, w->hub);
  }
  if (sender == w->patcher) {
    double r[4];
    // The geometry is read before toolpatcher_freed runs, and is kept only if the host can still
    // give it.
    if (zek::toolwindow_rect(*w->host, r)) keep(r);
    if (w->viewer && w->hub) object_detach_byptr(w->viewer, w->hub);
  }
  windata *v = viewer_of(w);
  zek::toolpatcher_freed((t_object *)w, sender, w->patcher, w->viewer, *w->host, v ? v->dv : nullptr, w->rect);
}

t_object *window_getviewer(hubwindow *w, t_object **out) {
  if (out) *out = w->viewer;
  return w->viewer;
}
t_object *window_getpatcherview(hubwindow *w) { return w->view; }
// Claims every command as handled and does nothing else.
long window_updatecommand(hubwindow *, t_symbol *, long *handled) {
  if (handled) *handled = 1;
  return 1;
}

/* "Parameter Objects in '<name>'", cut at a character boundary */
std::string title_of(t_object *owner) {
  t_symbol *name = owner ? jpatcher_get_name(owner) : nullptr;
  std::string t = std::string("Parameter Objects in '") + (name ? name->s_name : "") + "'";
  // At most 255 bytes of the whole title remain, so a very long name also loses the closing quote.
  zek::utf8_truncate(t, TITLE_BYTES - 1);
  return t;
}

// The result may lack a patcher or a viewer if either could not be made, so callers must test for
// them.
hubwindow *window_new(t_param_hub *hub) {
  auto *w = (hubwindow *)object_alloc(s_class);
  if (!w) return nullptr;
  w->hub = (t_object *)hub;
  w->host = new zek::ToolWindowHost;
  // Closing the window saves its geometry, so the next new window opens in the same place.
  w->host->closed = [](const double *r) { keep(r); };
  for (int i = 0; i < 4; i++) w->rect[i] = s_rect[i];
  w->patcher = zek::toolpatcher_new((t_object *)w, "Parameters", w->rect);
  /* the name goes in through the attribute, never through parsed text */
  if (w->patcher) jpatcher_settitle((t_jpatcher *)w->patcher, S(title_of(hub->owner).c_str()));
  if (w->patcher) {
    // The box is made by class name, so param_window_initclasses must have run. It starts at the
    // window's full width and height, the last two numbers of rect.
    t_object *box = newobject_sprintf(w->patcher,
                                      "@zekclass param_hub_windata @patching_rect %.6f %.6f %.6f %.6f @fontname "
                                      "Arial \t\t\t\t\t\t\t\t\t  @fontsize 12. @rowheight 18.",
                                      0.0, 0.0, w->rect[2], w->rect[3]);
    w->viewer = box ? jbox_get_object(box) : nullptr;
    if (w->viewer) {
      // The window listens to the viewer to learn when it is freed. The viewer listens to the hub
      // for the "param_" messages that keep the rows current.
      attach(w, w->viewer, "box");
      ((windata *)w->viewer)->window = (t_object *)w;
      attach(w->viewer, hub, "nobox");
    }
    w->view = jpatcher_get_firstview(w->patcher);
  }
  return w;
}

}  // namespace

// Later calls return at once, so it can be called before every window.
extern "C" void param_window_initclasses(void) {
  if (s_class) return;
  t_class *c = class_new("param_hub_windata", as_method(windata_new), as_method(windata_free), sizeof(windata),
                         nullptr, ATOM_VARIABLE, 0);
  // Asks for construction from a dictionary, which windata_new requires.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR);
  const zek::ToolColour colours[] = {{"brgba", "1. 1. 1. 1.", offsetof(windata, brgba)},
                                     {"frgba", "0.95 0.95 0.95 1.", offsetof(windata, frgba)}};
  zek::toolpatcher_addviewerattrs(c, offsetof(windata, rowheight), "18", colours, 2, offsetof(windata, dv));
  class_attr_addattr_parse(c, "patching_rect", "default", S("float64"), 0, "0. 0. 200. 200.");
  // The data view finds these methods by name, so each string has to match what it sends or what
  // init_dataview gives it.
  auto add = [c](method m, const char *name) { class_addmethod(c, m, name, ATOM_UNTYPED, 0); };
  add(as_method(w_getcelltext), "getcelltext");
  add(as_method(w_getcellvalue), "getcellvalue");
  add(as_method(w_getcelleditable), "getcelleditable");
  add(as_method(w_getcelltextcolor), "getcelltextcolor");
  add(as_method(w_getcellmenu), "getcellmenu");
  add(as_method(w_getrowobject), "getrowobject");
  add(as_method(w_selectedrow), "selectedrow");
  add(as_method(w_sortdata), "sortdata");
  add(as_method(w_order_sort), "order_sort");
  add(as_method(w_columnclue), "columnclue");
  add(as_method(w_cellclue), "cellclue");
  add(as_method(w_tool_paint), "tool_paint");
  add(as_method(w_tool_rowcomponent), "tool_rowcomponent");
  add(as_method(w_tool_setvalue), "tool_setvalue");
  add(as_method(jdataview_containersizechange), "containersizechange");
  add(as_method(w_newpatcherview), "newpatcherview");
  add(as_method(w_freepatcherview), "freepatcherview");
  add(as_method(w_notify), "notify");
// The template index must be a constant, so a loop cannot do this. A new entry in kShortNames
// needs another line with its index, or its column has no setter.
#define ZEK_PW_COLUMN(K)                                                                      \
  add(as_method(w_set<K>), (std::string(kShortNames[K]) + "_setvalue").c_str());              \
  add(as_method(w_component<K>), (std::string(kShortNames[K]) + "_rowcomponent").c_str());
  ZEK_PW_COLUMN(0) ZEK_PW_COLUMN(1) ZEK_PW_COLUMN(2) ZEK_PW_COLUMN(3) ZEK_PW_COLUMN(4) ZEK_PW_COLUMN(5)
  ZEK_PW_COLUMN(6) ZEK_PW_COLUMN(7) ZEK_PW_COLUMN(8) ZEK_PW_COLUMN(9) ZEK_PW_COLUMN(10) ZEK_PW_COLUMN(11)
  ZEK_PW_COLUMN(12) ZEK_PW_COLUMN(13) ZEK_PW_COLUMN(14) ZEK_PW_COLUMN(15) ZEK_PW_COLUMN(16) ZEK_PW_COLUMN(17)
  ZEK_PW_COLUMN(18) ZEK_PW_COLUMN(19) ZEK_PW_COLUMN(20)
#undef ZEK_PW_COLUMN
  class_register(S("box"), c);
  // windata_new allocates from this class, so it is set before any box can be made.
  s_box_class = c;

  // There is no constructor: window_new allocates the object and fills it in itself.
  t_class *k = class_new("param_hub_window", nullptr, as_method(window_free), sizeof(hubwindow), nullptr, 0);
  class_addmethod(k, as_method(window_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(k, as_method(window_getviewer), "getviewer", ATOM_UNTYPED, 0);
  class_addmethod(k, as_method(window_getpatcherview), "getpatcherview", 0);
  class_addmethod(k, as_method(window_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
  class_register(S("nobox"), k);
  s_class = k;
}

extern "C" void param_hub_show_window(t_object *hubobj) {
  if (!zek_params::hub_is(hubobj)) return;
  param_window_initclasses();
  auto *hub = (t_param_hub *)hubobj;
  // A hub has one window at a time. An existing one is opened again with a fresh title, and its
  // rows are left as they are.
  if (hub->window) {
    auto *w = (hubwindow *)hub->window;
    windata *v = viewer_of(w);
    zek::toolwindow_open(*w->host, w->patcher, v ? v->dv : nullptr, title_of(hub->owner).c_str(), w->rect);
    return;
  }
  hubwindow *w = window_new(hub);
  if (!w) return;
  // The hub is attached to its window so that it hears when the window is freed.
  hub->window = (t_object *)w;
  attach(hub, w, "nobox");
  windata *v = viewer_of(w);
  if (v && v->dv) {
    // "param_add" covers only later records, so the ones the hub already has are added here.
    t_param_hub_objectdata *cur = zek_params::current_or_gather(hub);
    long n = cur && cur->params ? linklist_getsize(cur->params) : 0;
    if (n > 0) {
      // If the memory is refused, the tests on refs skip the filling and the window opens without
      // rows.
      void **refs = (void **)sysmem_newptr(n * (long)sizeof(void *));
      for (long i = 0; refs && i < n; i++) refs[i] = linklist_getindex(cur->params, i);
      if (refs) jdataview_addrows(v->dv, n, refs);
      for (long i = n - 1; refs && i >= 0; i--) {
        t_param_object *r = rec(refs[i]);
        if (!r) continue;
        // Set after the rows are in, because enabling refers to rows and cells that must already
        // exist.
        jdataview_enablerow(v->dv, r, r->parameter_bogus == 0);
        if (r->parameter_bogus == 0) enable_cells(v, r, numeric(r));
      }
      if (refs) sysmem_freeptr(refs);
    }
  }
  // Opened last, so that the rows are in place when the window appears.
  zek::toolwindow_open(*w->host, w->patcher, v ? v->dv : nullptr, title_of(hub->owner).c_str(), w->rect);
}

// A null window gives null. Anything else must be a hubwindow, as the cast is not checked.
t_object *param_hub_window_viewer(t_object *window) { return window ? ((hubwindow *)window)->viewer : nullptr; }
t_jdataview *param_hub_window_dataview(t_object *window) {
  windata *v = window ? viewer_of((hubwindow *)window) : nullptr;
  return v ? v->dv : nullptr;
}
t_object *param_hub_window_patcher(t_object *window) { return window ? ((hubwindow *)window)->patcher : nullptr; }
// r must have room for four numbers: left, top, width and height.
void param_hub_window_keptrect(double *r) {
  for (int i = 0; i < 4; i++) r[i] = s_rect[i];
}
