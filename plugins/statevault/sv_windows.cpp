/* statevault's client and storage windows: two data-view boxes
   ("pattrwin_client", "pattrwin_storage") answering the data view's cell
   messages from the store's items, and the window objects that hold each
   box in a small locked patcher.  Rows are the items themselves; an item
   that goes is taken out of both tables first (sv_windows_delete_row).
   Main thread. */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/text/utf8_cut.h"
#include "patcher/records/jbox_calls.h"
#include "plugins/statevault/statevault.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"

namespace {

// Interned symbols compare by pointer, which is why column names and messages are tested below
// with == against S("...").
t_symbol *S(const char *s) { return gensym(s); }

// State of one table box, client or storage. The jbox header comes first so that a pwbox pointer
// can be cast to a box object. dv is created in box_new and freed in box_free; sv is borrowed and
// may be null, so most methods test it before use.
struct pwbox {
  t_jbox box;
  t_jdataview *dv;
  t_jrgba c[4]; /* client: brgba frgba frgba2; storage: frgba frgba3 brgba frgba2 */
  double rowheight;
  // 0 means no fade is running and slot_a alone is the current slot. Otherwise it is the position
  // between slot_a and slot_b, and slot_b counts only then.
  double fade;
  // -1 stands for no slot.
  int32_t slot_a, slot_b;
  t_statevault *sv;
  char storage;
};

// The object behind one open window. It frees patcher in w_free, while box and view are borrowed
// from that patcher. storage is 0 or 1 and doubles as the index into s_rect and the owner's rects.
struct pwin {
  t_object ob;
  t_statevault *owner;
  t_object *patcher;
  t_object *view;
  pwbox *box;
  char storage;
};

t_class *s_cbox, *s_sbox, *s_cwin, *s_swin;
/* remembered window rectangles, shared by every store */
double s_rect[2][4] = {{100, 100, 400, 500}, {200, 200, 600, 300}};

// The two kinds of box keep their colours in a different order, so the background is c[2] for
// storage and c[0] for client.
const t_jrgba &brgba(pwbox *b) { return b->storage ? b->c[2] : b->c[0]; }
const t_jrgba &frgba3(pwbox *b) { return b->c[1]; }

// Copies with truncation. strncpy leaves no terminator when the text fills the space, so the last
// byte is set by hand; a missing or zero-sized buffer is left alone.
void put(char *buf, long size, const std::string &s) {
  if (!buf || size <= 0) return;
  std::strncpy(buf, s.c_str(), (size_t)size - 1);
  buf[size - 1] = 0;
}

// A group counts as a parent even with no children. Parents have no data, interpolation or slot
// cells of their own, and the setters for those columns refuse them.
bool is_parent(t_pattritem *it) { return it->group || (it->children && linklist_getsize(it->children) > 0); }

// Indexed by menu position, not by the item's interp value; interp_item translates between them.
const char *kInterpText[] = {"none", "linear", "threshold", "inverted threshold", "exponential curve", "table"};

// Maps an item's interp value to its menu position. Values 0 to 4 map to themselves and 6 (table)
// becomes 5, while the rest fall back to 0. b_interp_set does the reverse, so the two must change
// together.
long interp_item(long kind) {
  if (kind >= 0 && kind <= 4) return kind;
  if (kind == 6) return 5;
  return 0;
}
// Value 5 is shown with the word at position 4, "exponential curve", without going through
// interp_item.
const char *interp_word(long kind) { return kind == 5 ? kInterpText[4] : kInterpText[interp_item(kind)]; }

std::string fmt(const char *f, double v) {
  char b[64];
  snprintf(b, sizeof b, f, v);
  return b;
}

// atom_gettext is given no buffer and allocates one, so the text is copied into a string and the
// buffer released here.
std::string atoms_text(long ac, t_atom *av) {
  if (ac <= 0 || !av) return "";
  long len = 0;
  char *text = nullptr;
  if (atom_gettext(ac, av, &len, &text, 0) != 0 || !text) return "";
  std::string s = text;
  sysmem_freeptr(text);
  return s;
}

// In flat mode the full path replaces the short name, since the indentation that would show the
// hierarchy is gone. An alias is added in brackets: an item "kick" with the alias "drum" reads
// "kick (drum)".
std::string name_text(pwbox *b, t_pattritem *it) {
  bool flat = b->sv && b->sv->flat;
  t_symbol *n = flat && it->path && *it->path->s_name ? it->path : it->name;
  std::string s = n ? n->s_name : "";
  t_symbol *alias = b->sv && it->path ? statevault_alias_lookup(b->sv, it->path) : nullptr;
  if (alias && *alias->s_name) s += " (" + std::string(alias->s_name) + ")";
  return s;
}

// Slot columns are named by their decimal number, so a name that parses completely is a slot: "12"
// gives 12, while "data", "12a" and an empty name give -1. Callers treat any negative result as
// not a slot column.
long slot_of(t_symbol *col) {
  if (!col || !*col->s_name) return -1;
  char *end = nullptr;
  long n = std::strtol(col->s_name, &end, 10);
  return end && !*end ? n : -1;
}

/* ---- the cell messages ---- */

void b_getcelltext(pwbox *b, t_symbol *col, t_pattritem *it, char *text, long maxlen) {
  if (!text || maxlen <= 0) return;
  // The cell is blanked first, so each early return below leaves it empty instead of showing old
  // buffer contents.
  put(text, maxlen, "");
  if (!it) return;
  if (col == S("name")) return put(text, maxlen, name_text(b, it));
  if (col == S("active")) return;
  // A parent row shows its name and, when it isn't zero, its priority; the other columns stay
  // blank. A leaf shows its priority even when it is 0.
  if (is_parent(it)) {
    if (col == S("priority") && it->priority) put(text, maxlen, std::to_string(it->priority));
    return;
  }
  if (col == S("priority")) put(text, maxlen, std::to_string(it->priority));
  else if (col == S("interp")) put(text, maxlen, interp_word(it->interp));
  else if (col == S("interp_arg")) {
    // What this column holds depends on the mode: a table name for 6, a number with two decimals
    // for other values above 1, and nothing for 0 and 1.
    if (it->interp == 6) put(text, maxlen, it->tablename ? it->tablename->s_name : "");
    else if (it->interp > 1) put(text, maxlen, fmt("%.2f", it->interp_arg));
  } else if (col == S("data")) put(text, maxlen, atoms_text(it->mirror_count, it->mirror));
  else if (b->storage) {
    // In the storage box any remaining column with a number for a name is a slot. An item with
    // nothing stored there keeps a blank cell.
    long n = slot_of(col);
    t_pattrslot *s = n >= 0 ? sv_item_slot(it, (int32_t)n) : nullptr;
    if (s) put(text, maxlen, atoms_text(s->count, s->atoms));
  }
}

// argc carries the room in argv on entry and the number of atoms written on return. It is zeroed
// early, so the paths that return without a value report none.
void b_getcellvalue(pwbox *b, t_symbol *col, t_pattritem *it, long *argc, t_atom *argv) {
  if (!argc) return;
  long room = *argc;
  *argc = 0;
  if (!it || !argv || room < 1) return;
  bool parent = is_parent(it);
  if (col == S("active")) atom_setlong(argv, it->active ? 1 : 0);
  else if (col == S("priority")) atom_setlong(argv, it->priority);
  else if (col == S("interp")) atom_setlong(argv, parent ? 255 : interp_item(it->interp));
  else if (parent) return;
  else if (col == S("interp_arg")) {
    if (it->interp == 6) atom_setsym(argv, it->tablename ? it->tablename : S(""));
    else atom_setfloat(argv, it->interp_arg);
  } else if (col == S("data") && !b->storage) {
    // The mirrored value can be longer than the caller's array, so it is cut to the room given: 10
    // atoms with room for 4 yields the first 4.
    long n = it->mirror_count < room ? it->mirror_count : room;
    for (long i = 0; i < n; i++) argv[i] = it->mirror[i];
    *argc = n;
    return;
  } else {
    return;
  }
  *argc = 1;
}

// The item pointers given to jdataview_addrows are themselves the row objects, so no lookup is
// needed.
void *b_getrowobject(pwbox *, void *row) { return row; }

// Depth comes from the item's path, by counting runs of colons: "a::b::c" has two runs and is
// indented two levels. Flat mode, columns other than "name" and a box without a store give 0.
long b_indentlevel(pwbox *b, t_symbol *col, t_pattritem *it) {
  if (!it || col != S("name") || !b->sv || b->sv->flat) return 0;
  long runs = 0;
  const char *p = it->path ? it->path->s_name : "";
  for (bool in = false; *p; p++) {
    // A run is counted at its first colon only, so "::" adds one level, not two.
    if (*p == ':' && !in) runs++;
    in = *p == ':';
  }
  // The last separator of an attribute's path leads to the attribute name and is not a level of
  // nesting, so it is taken off again.
  if (it->attribute && *it->attribute->s_name) runs--;
  // Members of an autobinder sit one level deeper while its group row is visible, which collect
  // decides from the same flag.
  if (!b->storage && it->autobinder_member && b->sv->autobinder_vis) runs++;
  return runs < 0 ? 0 : runs;
}

struct Clue {
  const char *col, *title, *text;
};
const Clue kClues[] = {
    {"active", "Active", "Sets the 'active' state for client objects."},
    {"name", "Name", "Name of client objects."},
    {"priority", "Priority",
     "Recall priority of client objects. At any particular hierarchical level of the patcher, clients with lower "
     "priority values are recalled before those with higher."},
    {"interp", "Interpolation Mode", "Interpolation mode of client objects."},
    {"interp_arg", "Interpolation Extra Data", "Additional data used by some interpolation modes."},
    {"data", "Client Data", "Current value of the client object."},
};

void b_columnclue(pwbox *, t_symbol *col, t_symbol **title, t_symbol **text) {
  // The defaults describe a slot column. They hold for any column that has no entry in kClues.
  const char *ti = "Storage Slot", *te = "Data stored at numbered preset location.";
  for (const Clue &c : kClues)
    if (col == S(c.col)) ti = c.title, te = c.text;
  if (title) *title = S(ti);
  if (text) *text = S(te);
}

void b_selected(pwbox *) {}

void b_getcellmenu(pwbox *, t_symbol *col, t_pattritem *, long *argc, t_atom *argv, char **enabled) {
  if (!argc) return;
  // The menu exists for "interp" alone and needs room for all six entries; otherwise it is
  // reported as empty, not partly filled.
  if (col != S("interp") || !argv || *argc < 6) {
    *argc = 0;
    return;
  }
  // The order must stay that of kInterpText, because the chosen position comes back to
  // b_interp_set as a bare index.
  for (int i = 0; i < 6; i++) atom_setsym(argv + i, S(kInterpText[i]));
  *argc = 6;
  // One byte per menu entry, all set to 1. The block is handed back through enabled and not kept
  // or freed here.
  if (enabled) {
    *enabled = (char *)sysmem_newptr(6);
    if (*enabled) std::memset(*enabled, 1, 6);
  }
}

/* the component of one cell: check box 1, label 2, menu 5, none 0 */
void b_rowcomponent(pwbox *b, t_symbol *col, t_pattritem *it, long *kind, long *options) {
  long k = col == S("active") ? 1 : col == S("interp") ? 5 : 2;
  if (col == S("name")) k = 0;
  // In flat mode a group row keeps just its check box and name; the other cells lose their
  // component.
  if (it && b->sv && b->sv->flat && it->group && col != S("active") && col != S("name")) k = 0;
  if (kind) *kind = k;
  /* the interp menu is indexed: its value is the chosen item, and it shows that item's word */
  if (options) *options = k == 5 ? 1 : 0;
}

void redraw(pwbox *b, t_pattritem *it) {
  if (b->dv) jdataview_redrawrow(b->dv, it);
}

// The change goes through the store's own "active" message, with the item's path and 0 or 1,
// instead of writing to the item. The row is redrawn afterwards to show what the store made of it.
void b_active_set(pwbox *b, t_symbol *, t_pattritem *it, long ac, t_atom *av) {
  if (!b->sv || !it || ac < 1 || !av || !it->path) return;
  t_atom a[2];
  atom_setsym(a, it->path);
  atom_setlong(a + 1, atom_getlong(av) ? 1 : 0);
  object_method_typed(b->sv, S("active"), 2, a, nullptr);
  redraw(b, it);
}

// Like b_active_set, this sends the path and new value to the store as a message and leaves the
// item to it.
void b_priority_set(pwbox *b, t_symbol *, t_pattritem *it, long ac, t_atom *av) {
  if (!b->sv || !it || ac < 1 || !av || !it->path) return;
  t_atom a[2];
  atom_setsym(a, it->path);
  atom_setlong(a + 1, atom_getlong(av));
  object_method_typed(b->sv, S("priority"), 2, a, nullptr);
  redraw(b, it);
}

// Turns a menu position back into an interp value, written straight into the item. Position 5
// (table) becomes 6, 0 to 4 stay as they are, and a missing or out-of-range choice becomes 0.
void b_interp_set(pwbox *b, t_symbol *, t_pattritem *it, long ac, t_atom *av) {
  if (!it || is_parent(it)) return;
  long n = ac > 0 && av ? atom_getlong(av) : -1;
  it->interp = (char)(n >= 0 && n <= 4 ? n : n == 5 ? 6 : 0);
  // The neighbouring cell is redrawn too, because the mode decides whether it shows a number, a
  // table name or nothing.
  if (b->dv) jdataview_redrawcell(b->dv, S("interp_arg"), it);
}

// Stores the entry according to the current mode: a number for 2 to 5, a table name for 6. For 0
// and 1 the edit is dropped and the redraw restores the blank cell. Missing input gives 0 or an
// empty name.
void b_interp_arg_set(pwbox *b, t_symbol *, t_pattritem *it, long ac, t_atom *av) {
  if (!it || is_parent(it)) return;
  if (it->interp >= 2 && it->interp <= 5) it->interp_arg = ac > 0 && av ? (float)atom_getfloat(av) : 0.f;
  else if (it->interp == 6) it->tablename = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : S("");
  if (b->dv) jdataview_redrawcell(b->dv, S("interp_arg"), it);
}

void b_data_set(pwbox *b, t_symbol *, t_pattritem *it, long ac, t_atom *av) {
  if (!b->sv || !it || is_parent(it) || !it->path || !*it->path->s_name) return;
  // The item's path is itself the message name, so the store receives the atoms as a value
  // addressed to that client. An empty path could not be addressed and is refused above.
  object_method_typed(b->sv, it->path, ac, av, nullptr);
  redraw(b, it);
}

void b_slot_set(pwbox *b, t_symbol *col, t_pattritem *it, long ac, t_atom *av) {
  long n = slot_of(col);
  // Only a slot that already holds data for this item can be edited; typing into a blank cell
  // creates nothing.
  if (!it || is_parent(it) || n < 0 || !sv_item_slot(it, (int32_t)n)) return;
  sv_item_put_slot(it, n, ac, av);
  if (b->dv) jdataview_redrawcell(b->dv, col, it);
}

// Slot columns alone are styled; for others style is left untouched.
void b_textstyle(pwbox *b, t_symbol *col, t_pattritem *, long *style, long *) {
  long n = slot_of(col);
  if (!style || n < 0) return;
  bool italic = false;
  // During a fade both slots are italic while the position is strictly between 0 and 1, so at 0.5
  // both are and at 1 neither is. Without a fade, slot_a is italic when the store has unsaved
  // edits.
  if (b->fade != 0) italic = (n == b->slot_a || n == b->slot_b) && b->fade > 0 && b->fade < 1;
  else italic = n == b->slot_a && b->sv && b->sv->edited;
  *style = italic ? 2 : 0;
}

// Linear blend per channel: p = 0 gives from and p = 1 gives to. The result is fully opaque
// whatever alpha the inputs have.
t_jrgba mix(const t_jrgba &from, const t_jrgba &to, double p) {
  return {from.red + (to.red - from.red) * p, from.green + (to.green - from.green) * p,
          from.blue + (to.blue - from.blue) * p, 1};
}

// Highlights the current slot column, or splits the highlight between two during a fade. With the
// default storage colours and a fade of 0.25, slot_a's blue is 0.54 + 0.46 * 0.25 = 0.655 and
// slot_b's is 0.54 + 0.46 * 0.75 = 0.885, so slot_a still stands out more.
void b_getcellcolor(pwbox *b, t_symbol *col, t_pattritem *, long, t_jrgba *c) {
  if (!c) return;
  long n = slot_of(col);
  *c = brgba(b);
  if (n < 0) return;
  if (b->fade != 0) {
    if (n == b->slot_a) *c = mix(frgba3(b), brgba(b), b->fade);
    else if (n == b->slot_b) *c = mix(frgba3(b), brgba(b), 1 - b->fade);
  } else if (n == b->slot_a) {
    *c = frgba3(b);
  }
}

/* ---- rows ---- */

void collect(pwbox *b, t_linklist *list, std::vector<void *> &rows) {
  if (!list) return;
  // Each level is sorted before it is walked, so the rows come out in the store's order.
  statevault_sort(list);
  bool flat = b->sv->flat, abvis = b->sv->autobinder_vis;
  sv_each<t_pattritem>(list, [&](t_pattritem *it) {
    // An item without an object is left out together with everything below it.
    if (!it->object) return false;
    bool kids = it->children && linklist_getsize(it->children) > 0;
    bool show = true;
    // Leaves are always shown. Among items with children, the top one is hidden, a group follows
    // autobinder_vis, and an ordinary parent appears in the hierarchical view only.
    if (kids && it->name == S("<<top>>")) show = false;
    else if (kids && it->group) show = abvis;
    else if (kids) show = !flat;
    if (show) rows.push_back(it);
    // Children are visited even when their parent is hidden; this is how flat mode lists items
    // from every level.
    collect(b, it->children, rows);
    return false;
  });
}

void fill(pwbox *b) {
  if (!b->dv) return;
  // Clearing comes before the store test, so a box that has lost its store ends up empty and keeps
  // no pointers to its items.
  jdataview_clear(b->dv);
  if (!b->sv) return;
  std::vector<void *> rows;
  rows.reserve(128);
  collect(b, (t_linklist *)object_method(b->sv, S("getitemlist")), rows);
  if (!rows.empty()) jdataview_addrows(b->dv, (long)rows.size(), rows.data());
}

// Columns can be sorted in flat mode only, because sorting a hierarchical list would part children
// from their parents. "interp_arg" stays unsortable in both modes, as its cells mix numbers and
// table names.
void set_sortable(pwbox *b, long flat) {
  if (!b->dv) return;
  for (long i = 0, n = jdataview_getnumcolumns(b->dv); i < n; i++) {
    t_jcolumn *c = jdataview_getnthcolumn(b->dv, i);
    if (c) jcolumn_setsortable(c, jcolumn_getname(c) == S("interp_arg") ? 0 : flat);
  }
}

// Refilling clears the table, so the scroll position is read before it and put back last. The
// minimum and maximum are not restored, since they follow from the new contents.
void b_flat(pwbox *b, long flat) {
  if (!b->dv) return;
  double mn, mx, vs = 0, vz = 0, hs = 0, hz = 0;
  jdataview_getvertscrollvalues(b->dv, &mn, &mx, &vs, &vz);
  jdataview_gethorizscrollvalues(b->dv, &mn, &mx, &hs, &hz);
  fill(b);
  set_sortable(b, flat);
  jdataview_setvertscrollvalues(b->dv, vs, vz);
  jdataview_sethorizscrollvalues(b->dv, hs, hz);
}

/* ---- slot columns (storage) ---- */

std::string slot_label(t_statevault *x, long n) {
  t_symbol *name = x ? statevault_slotname_get(x, n) : nullptr;
  bool named = name && *name->s_name;
  bool locked = x && statevault_islockedslot(x, n);
  char b[SLOTNAME_MAX + 64];
  // Both formats take the same three arguments, so a change to one has to be made in the other.
  snprintf(b, sizeof b, locked ? "[%ld]%s%s" : "%ld%s%s", n, named ? ": " : "", named ? name->s_name : "");
  return b;
}

// Makes sure slot n has a column, refreshes its heading and makes it the current slot. Calling it
// for an existing column is fine: creation is skipped and the rest still happens.
void b_addslot(pwbox *b, long n, long visible) {
  if (!b->dv || n < 0) return;
  char nm[32];
  snprintf(nm, sizeof nm, "%ld", n);
  t_jcolumn *c = jdataview_getnamedcolumn(b->dv, S(nm));
  if (!c) {
    /* slot columns stay in ascending order: before the next one above */
    t_symbol *before = nullptr;
    long best = -1;
    for (long i = 0, k = jdataview_getnumcolumns(b->dv); i < k; i++) {
      t_jcolumn *o = jdataview_getnthcolumn(b->dv, i);
      long m = o ? slot_of(jcolumn_getname(o)) : -1;
      // Finds the smallest slot number above n. Adding 3 to columns 1, 4 and 7 picks 4 as the
      // column to insert before. Named columns give -1 and are passed over; with no higher slot,
      // before stays null.
      if (m > n && (best < 0 || m < best)) best = m, before = jcolumn_getname(o);
    }
    c = visible ? jdataview_addcolumn(b->dv, S(nm), before, 1) : jdataview_addcolumn_hidden(b->dv, S(nm), before, 1);
    if (!c) return;
    jcolumn_setreference(c, (void *)(intptr_t)n);
    jcolumn_setsortable(c, b->sv && b->sv->flat);
    // Columns made here need their messages set one by one; the names must match the methods that
    // box_class registers for the storage box.
    jcolumn_setvaluemsg(c, S("slot_setvalue"), nullptr, nullptr);
    jcolumn_setrowcomponentmsg(c, S("slot_rowcomponent"));
    jcolumn_setcelltextstylemsg(c, S("getcelltextstyle"));
  }
  jcolumn_setlabel(c, S(slot_label(b->sv, n).c_str()));
  // Ends any fade, which also takes slot_b out of use.
  b->fade = 0;
  b->slot_a = (int32_t)n;
}

// n is a slot number, or -1 for every slot column; the "active" and "name" columns are kept.
void b_removeslot(pwbox *b, long n) {
  if (!b->dv) return;
  if (n == -1) {
    // Runs from the last column down, because deleting one shifts the index of those after it.
    for (long i = jdataview_getnumcolumns(b->dv) - 1; i >= 0; i--) {
      t_jcolumn *c = jdataview_getnthcolumn(b->dv, i);
      if (c && slot_of(jcolumn_getname(c)) >= 0) jdataview_deletecolumn(b->dv, c);
    }
  } else {
    char nm[32];
    snprintf(nm, sizeof nm, "%ld", n);
    if (t_jcolumn *c = jdataview_getnamedcolumn(b->dv, S(nm))) jdataview_deletecolumn(b->dv, c);
  }
  if (n == -1 || n == b->slot_a || n == b->slot_b) {
    // With the fade at 0 the drawing code ignores slot_b, so clearing slot_a is enough to drop the
    // highlight.
    b->fade = 0;
    b->slot_a = -1;
  }
}

void b_setslot(pwbox *b, long a, long bb, double pos) {
  b->slot_a = (int32_t)a;
  b->slot_b = (int32_t)bb;
  b->fade = pos;
  redraw(b, nullptr);
}

// Drops all slot columns and makes one for each used slot, in ascending order. They are added
// hidden and then revealed with a single message at the end.
void b_rebuild(pwbox *b) {
  b_removeslot(b, -1);
  if (!b->sv) return;
  for (long n = 0; n < b->sv->usedcount; n++)
    if (b->sv->usedslots[n]) b_addslot(b, n, 0);
  if (b->dv) object_method(b->dv, S("showhidden"));
}

void b_slotname(pwbox *b, long n) {
  char nm[32];
  snprintf(nm, sizeof nm, "%ld", n);
  if (t_jcolumn *c = b->dv ? jdataview_getnamedcolumn(b->dv, S(nm)) : nullptr)
    jcolumn_setlabel(c, S(slot_label(b->sv, n).c_str()));
}

// Moves the box to another store, or to none. The old store is detached before the pointer
// changes, and rows are filled before slot columns are built. Only the client box attaches itself
// to the store; box_free detaches under the same condition.
void b_setpsto(pwbox *b, t_statevault *sv) {
  if (b->sv && !b->storage) object_detach_byptr(b, b->sv);
  b->sv = sv;
  if (sv && !b->storage) object_attach_byptr(b, sv);
  set_sortable(b, sv && sv->flat);
  fill(b);
  if (b->storage) b_rebuild(b);
}

t_zek_err b_notify(pwbox *b, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // The pointer is cleared before fill runs, so the table is emptied without asking the dying
  // store for its items.
  if (msg == S("free") && sender == b->sv) b->sv = nullptr, fill(b);
  return jbox_notify(&b->box, s, msg, sender, data);
}

void b_newpatcherview(pwbox *b, t_object *pv) { jdataview_patchervis(b->dv, pv); }
void b_freepatcherview(pwbox *b, t_object *pv) { jdataview_patcherinvis(b->dv, pv); }

/* ---- the boxes ---- */

struct ColSpec {
  const char *name, *label;
  long kind, width, max;
};

void add_col(pwbox *b, const ColSpec &k) {
  t_jcolumn *c = jdataview_addcolumn(b->dv, S(k.name), nullptr, 1);
  if (!c) return;
  jcolumn_setlabel(c, S(k.label));
  if (k.width) jcolumn_setwidth(c, k.width);
  if (k.max) jcolumn_setmaxwidth(c, k.max);
  // Kind 1, the check box column, is pinned to a width of 20; this overrides a maximum set just
  // above.
  if (k.kind == 1) jcolumn_setminwidth(c, 20), jcolumn_setmaxwidth(c, 20);
  std::string n = k.name;
  if (n == "active" || n == "name") jcolumn_setindentspacing(c, 15);
  // The message names are built from the column name, so "priority" leads to "priority_setvalue"
  // and "priority_rowcomponent". A new column needs methods of those names in box_class. The name
  // column gets neither, as it is not edited.
  if (n != "name") {
    jcolumn_setvaluemsg(c, S((n + "_setvalue").c_str()), nullptr, nullptr);
    jcolumn_setrowcomponentmsg(c, S((n + "_rowcomponent").c_str()));
  }
}

// Shared constructor of both boxes. It works only from a dictionary and returns null without one.
void *box_new(t_class *cls, bool storage, long argc, t_atom *argv) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d) return nullptr;
  auto *b = (pwbox *)object_alloc(cls);
  if (!b) return nullptr;
  jbox_new(&b->box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH, argc, argv);
  b->box.b_firstin = (t_object *)b;
  b->storage = storage;
  b->rowheight = 18;
  b->slot_a = -1;
  b->slot_b = -1;
  // Defaults go in before attr_dictionary_process so that saved attributes override them. The
  // table is built after it, so it starts with the final row height.
  if (storage) {
    b->c[0] = {0.85, 0.87, 0.95, 1};
    b->c[1] = {0.84, 0.91, 0.54, 1};
    b->c[2] = {1, 1, 1, 1};
    b->c[3] = {0.85, 0.87, 0.95, 1};
  } else {
    b->c[0] = {1, 1, 1, 1};
    b->c[1] = {0.95, 0.95, 0.95, 1};
    b->c[2] = {0.65, 0.67, 0.75, 1};
  }
  attr_dictionary_process(b, d);
  b->dv = jdataview_new();
  if (b->dv) {
    jdataview_setclient(b->dv, (t_object *)b);
    jdataview_setautosizeright(b->dv, 1);
    jdataview_setautosizebottom(b->dv, 1);
    jdataview_setheight(b->dv, (long)b->rowheight);
    // The storage box uses one colour for all rows, while the client box alternates between two.
    jdataview_setrowcolor1(b->dv, storage ? &b->c[2] : &b->c[0]);
    jdataview_setrowcolor2(b->dv, storage ? &b->c[2] : &b->c[1]);
    jdataview_setselectcolor(b->dv, storage ? &b->c[3] : &b->c[2]);
    jdataview_setcolumnheadercluemsg(b->dv, S("columnclue"));
    add_col(b, {"active", "", 1, 20, 0});
    add_col(b, {"name", "Name", 0, 120, 768});
    if (!storage) {
      add_col(b, {"priority", "Priority", 2, 0, 0});
      add_col(b, {"interp", "Interp", 5, 0, 0});
      add_col(b, {"interp_arg", "", 2, 0, 0});
      add_col(b, {"data", "Data", 2, 0, 0});
    }
  }
  jbox_ready(&b->box);
  return b;
}

void *cbox_new(t_symbol *, long argc, t_atom *argv) { return box_new(s_cbox, false, argc, argv); }
void *sbox_new(t_symbol *, long argc, t_atom *argv) { return box_new(s_sbox, true, argc, argv); }

// Order matters: the store is detached while its pointer is still known, then the table is emptied
// and freed, and the jbox part goes last.
void box_free(pwbox *b) {
  if (b->sv && !b->storage) object_detach_byptr(b, b->sv);
  b->sv = nullptr;
  if (b->dv) {
    jdataview_clear(b->dv);
    object_free(b->dv);
  }
  b->dv = nullptr;
  jbox_free(&b->box);
}

t_class *box_class(const char *name, method ctor, bool storage) {
  t_class *c = class_new(name, ctor, (method)box_free, sizeof(pwbox), nullptr, ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR);
  t_symbol *f64 = S("float64");
  class_addattr(c, attr_offset_new("rowheight", f64, 0, nullptr, nullptr, (long)offsetof(pwbox, rowheight)));
  class_attr_addattr_parse(c, "rowheight", "default", f64, 0, "18");
  // The order of these names is the order of the colours in pwbox::c, since entry i is bound to
  // c[i]. Reordering them would also break brgba, frgba3 and the defaults in box_new.
  const char *cl[] = {"brgba", "frgba", "frgba2"};
  const char *sl[] = {"frgba", "frgba3", "brgba", "frgba2"};
  for (int i = 0; i < (storage ? 4 : 3); i++)
    class_addattr(c, attr_offset_array_new(storage ? sl[i] : cl[i], f64, 4, 0, nullptr, (method)jgraphics_attr_setrgba,
                                           0, (long)(offsetof(pwbox, c) + sizeof(t_jrgba) * i)));
  for (int i = 0; i < (storage ? 4 : 3); i++)
    class_attr_addattr_parse(c, storage ? sl[i] : cl[i], "paint", S("long"), 0, "1");
  class_addattr(c, attr_offset_new("dv", S("object"), 0x202, nullptr, nullptr, (long)offsetof(pwbox, dv)));
  class_attr_addattr_parse(c, "patching_rect", "default", f64, 0, "0. 0. 200. 200.");
  // ATOM_UNTYPED passes C arguments straight through, so each handler's signature has to match
  // what its caller sends.
  auto m = [c](method f, const char *n) { class_addmethod(c, f, n, ATOM_UNTYPED, 0); };
  m((method)b_getcelltext, "getcelltext");
  m((method)b_getcellvalue, "getcellvalue");
  m((method)b_getrowobject, "getrowobject");
  m((method)b_indentlevel, "getcellindentlevel");
  m((method)b_columnclue, "columnclue");
  m((method)b_selected, "selected");
  m((method)b_setpsto, "setpsto");
  m((method)b_flat, "flat");
  m((method)b_notify, "notify");
  m((method)jdataview_containersizechange, "containersizechange");
  jbox_addmethod(c, jbox_msg::newpatcherview, b_newpatcherview);
  jbox_addmethod(c, jbox_msg::freepatcherview, b_freepatcherview);
  // These columns share one handler, which tells them apart by the column symbol it receives.
  for (const char *n : {"active", "priority", "interp", "interp_arg", "data"}) {
    m((method)b_rowcomponent, (std::string(n) + "_rowcomponent").c_str());
  }
  m((method)b_active_set, "active_setvalue");
  // Slot handlers belong to the storage box and the editors for priority, interpolation and data
  // to the client box, matching the columns each one has.
  if (storage) {
    m((method)b_rowcomponent, "slot_rowcomponent");
    m((method)b_slot_set, "slot_setvalue");
    m((method)b_textstyle, "getcelltextstyle");
    m((method)b_getcellcolor, "getcellcolor");
    m((method)b_addslot, "addslot");
    m((method)b_removeslot, "removeslot");
    m((method)b_setslot, "setslot");
    m((method)b_rebuild, "rebuild");
    m((method)b_slotname, "slotname");
  } else {
    m((method)b_getcellmenu, "getcellmenu");
    m((method)b_priority_set, "priority_setvalue");
    m((method)b_interp_set, "interp_setvalue");
    m((method)b_interp_arg_set, "interp_arg_setvalue");
    m((method)b_data_set, "data_setvalue");
  }
  class_register(S("box"), c);
  return c;
}

// Gives null for a closed window and also for one whose box has been freed, so callers need a
// single test.
pwbox *box_of(t_object *w) { return w ? ((pwin *)w)->box : nullptr; }

}  // namespace

/* ---- what the store calls ---- */

void sv_windows_refresh(t_statevault *x) {
  for (t_object *w : {x->clientwin, x->storagewin})
    if (pwbox *b = box_of(w)) {
      b_flat(b, x->flat);
      if (b->storage) b_rebuild(b);
    }
}

void sv_windows_item(t_statevault *x, t_pattritem *item) {
  for (t_object *w : {x->clientwin, x->storagewin})
    if (pwbox *b = box_of(w)) redraw(b, item);
}

void sv_windows_delete_row(t_statevault *x, t_pattritem *item) {
  // The row is looked up first because collect may have left the item out of a table, for instance
  // a parent in flat mode.
  for (t_object *w : {x->clientwin, x->storagewin})
    if (pwbox *b = box_of(w); b && b->dv && jdataview_row2id(b->dv, item) >= 0) jdataview_deleterow(b->dv, item);
}

void sv_windows_setslot(t_statevault *x, int32_t a, int32_t bb, float fraction) {
  if (pwbox *b = box_of(x->storagewin)) b_setslot(b, a, bb, fraction);
}

/* the store going takes its windows with it */
void sv_windows_free(t_statevault *x) {
  // The braces copy both pointers before the loop starts, so it is not disturbed when w_free
  // clears the store's fields.
  for (t_object *w : {x->clientwin, x->storagewin})
    if (w) object_free(w);
  x->clientwin = nullptr;
  x->storagewin = nullptr;
}

void sv_windows_classes(void) {
  // Makes repeated calls harmless: both sv_later_register and open_window call this.
  if (s_cbox) return;
  s_cbox = box_class("pattrwin_client", (method)cbox_new, false);
  s_sbox = box_class("pattrwin_storage", (method)sbox_new, true);
}

/* The box of a store's window for tests: 0 client, 1 storage. */
t_object *sv_windows_box(t_statevault *x, int which) {
  return (t_object *)box_of(which ? x->storagewin : x->clientwin);
}

/* ---- the window objects ---- */

namespace {

/* "Client Objects [name]", cut below 1024 bytes on a character boundary */
std::string title_of(t_statevault *x, bool storage) {
  std::string t = std::string(storage ? "Storage Slots [" : "Client Objects [") +
                  (x && x->name ? x->name->s_name : "") + "]";
  zek::utf8_truncate(t, 1023);
  return t;
}

// Prefers the view's rectangle and falls back to the patcher's. Returns false with r untouched
// when neither can be read.
bool view_rect(pwin *w, double *r) {
  t_rect rr;
  if (w->view && patcherview_get_rect(w->view, &rr) == 0) {
  } else if (!w->patcher || jpatcher_get_rect(w->patcher, &rr) != 0) {
    return false;
  }
  r[0] = rr.x, r[1] = rr.y, r[2] = rr.width, r[3] = rr.height;
  return true;
}

// Keeps the rectangle both for windows opened later in this session and in the owning store. It
// needs a live view or patcher, so it has to run before they are let go.
void remember(pwin *w) {
  double r[4];
  if (!view_rect(w, r)) return;
  for (int i = 0; i < 4; i++) s_rect[(int)w->storage][i] = r[i];
  if (w->owner)
    for (int i = 0; i < 4; i++) w->owner->rects[(int)w->storage][i] = r[i];
}

// Takes the window apart from either direction: a direct free, or w_notify after the patcher was
// closed, in which case patcher and box are already null and those parts are skipped.
void w_free(pwin *w) {
  if (w->owner) {
    object_detach_byptr(w->owner, w);
    if (w->storage) w->owner->storagewin = nullptr;
    else w->owner->clientwin = nullptr;
  }
  object_unregister(w);
  // The box lives inside the patcher and goes with it, so the window stops listening to it before
  // the patcher is freed.
  if (w->box) object_detach_byptr(w, w->box);
  w->box = nullptr;
  if (t_object *p = w->patcher) {
    remember(w);
    // Clearing the pointer and detaching before the free keeps the patcher's "free" message from
    // coming back to w_notify and freeing this window a second time.
    w->patcher = nullptr;
    object_detach_byptr(w, p);
    object_free(p);
  }
}

void w_notify(pwin *w, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free")) return;
  // When only the box goes, the window stays open without it; the handlers below test for a
  // missing box.
  if (sender == (void *)w->box) {
    w->box = nullptr;
    return;
  }
  if (sender != (void *)w->patcher || !w->patcher) return;
  // The patcher is going, so its rectangle is saved now. Its pointers are then cleared so that
  // w_free does not free it again, and the window object frees itself last.
  remember(w);
  object_detach_byptr(w, w->patcher);
  w->patcher = nullptr;
  w->view = nullptr;
  w->box = nullptr;
  object_free(w);
}

void w_front(pwin *w) {
  if (w->view) object_method(w->view, S("vis"));
  else if (w->patcher) object_method(w->patcher, S("vis"));
}
void *w_getviewer(pwin *w) { return w->box; }
long w_updatecommand(pwin *, t_symbol *) { return 1; }
void w_delete1row(pwin *w, void *row) {
  if (w->box && w->box->dv) jdataview_deleterow(w->box->dv, row);
}
// Passes 1 for visible, so a slot added on its own shows at once, unlike the hidden columns of
// b_rebuild.
void w_addslot(pwin *w, long n) {
  if (w->box) b_addslot(w->box, n, 1);
}
void w_removeslot(pwin *w, long n) {
  if (w->box) b_removeslot(w->box, n);
}
void w_setslot(pwin *w, long a, long b, double p) {
  if (w->box) b_setslot(w->box, a, b, p);
}

// Windows are not made by message: open_window allocates them directly, so the registered
// constructor gives nothing.
void *w_new(t_symbol *, long, t_atom *) { return nullptr; }

t_class *win_class(const char *name, bool storage) {
  t_class *c = class_new(name, (method)w_new, (method)w_free, sizeof(pwin), nullptr, ATOM_VARIABLE, 0);
  auto m = [c](method f, const char *n) { class_addmethod(c, f, n, ATOM_UNTYPED, 0); };
  m((method)w_front, "front");
  m((method)w_notify, "notify");
  m((method)w_getviewer, "getviewer");
  m((method)w_updatecommand, "updatecommand");
  m((method)w_delete1row, "delete1row");
  if (storage) {
    m((method)w_addslot, "addslot");
    m((method)w_removeslot, "removeslot");
    m((method)w_setslot, "setslot");
  }
  class_register(S("nobox"), c);
  return c;
}

// Opens the store's client or storage window, or brings the existing one forward, so a store has
// at most one of each. Returns null when the window object or its patcher can't be made.
t_object *open_window(t_statevault *x, bool storage) {
  sv_windows_classes();
  if (!s_cwin) {
    s_cwin = win_class("pattrwin_cwin", false);
    s_swin = win_class("pattrwin_swin", true);
  }
  // A reference to the store's own field, so the assignment near the end records the new window
  // there.
  t_object *&slot = storage ? x->storagewin : x->clientwin;
  if (slot) {
    w_front((pwin *)slot);
    return slot;
  }
  auto *w = (pwin *)object_alloc(storage ? s_swin : s_cwin);
  if (!w) return nullptr;
  w->owner = x;
  w->storage = storage;
  const double *r = s_rect[storage ? 1 : 0];
  char text[512];
  /* the title goes in through the attribute afterwards, never through parsed text */
  snprintf(text, sizeof text,
           "@defrect %.6f %.6f %.6f %.6f @title \"\" @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarid \"\"",
           r[0], r[1], r[2], r[3], 1.0, 1.0, 1.0, 1.0);
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  t_dictionary *d = dictionary_new();
  // The parsed attributes are copied into a dictionary, which is how the patcher's constructor
  // takes them; the atoms can then be released.
  attr_args_dictionary(d, (short)ac, av);
  if (av) sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  w->patcher = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(d);
  if (!w->patcher) {
    object_error((t_object *)x, "could not make the %s window", storage ? "storage" : "client");
    // The store has not been attached to this window yet, so the owner is cleared and w_free
    // leaves the store alone.
    w->owner = nullptr;
    object_free(w);
    return nullptr;
  }
  object_method(w->patcher, S("settitle"), S(title_of(x, storage).c_str()));
  object_attr_setlong(w->patcher, S("locked"), 1);
  object_attr_setchar(w->patcher, S("enablehscroll"), 0);
  object_attr_setchar(w->patcher, S("enablevscroll"), 0);
  // Attaching is what brings the patcher's "free" message to w_notify. If the plain attach fails,
  // the patcher is registered as part of attaching; the box below is treated the same way.
  if (object_attach_byptr(w, w->patcher) != 0) object_attach_byptr_register(w, w->patcher, S("nobox"));
  // The box starts at the patcher's origin with the size of the window, so it fills it.
  t_object *box = newobject_sprintf(w->patcher,
                                    "@zekclass %s @patching_rect %.6f %.6f %.6f %.6f @fontname Arial @fontsize 12. "
                                    "@rowheight 18.",
                                    storage ? "pattrwin_storage" : "pattrwin_client", 0.0, 0.0, r[2], r[3]);
  w->box = box ? (pwbox *)jbox_get_object(box) : nullptr;
  if (w->box && object_attach_byptr(w, w->box) != 0) object_attach_byptr_register(w, w->box, S("box"));
  object_method(w->patcher, S("vis"));
  // Asked for once the window has been shown. It may still be null, in which case w_front and
  // view_rect use the patcher instead.
  w->view = jpatcher_get_firstview(w->patcher);
  if (w->view) object_attr_setobj(w->view, S("owner"), (t_object *)w);
  // The window gets a unique registered name before the store attaches to it.
  object_register(S("nobox"), symbol_unique(), w);
  object_attach_byptr(x, w);
  slot = (t_object *)w;
  // Comes last because it fills the table from the store and, for storage, builds the slot
  // columns.
  if (w->box) b_setpsto(w->box, x);
  return slot;
}

void sv_clientwindow(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  // While the store is still loading, the call queues itself again at low priority with the same
  // arguments, so the window opens once loading has finished.
  if (x->loading) return (void)defer_low(x, (method)sv_clientwindow, s, (short)ac, av);
  open_window(x, false);
}
void sv_storagewindow(t_statevault *x, t_symbol *s, long ac, t_atom *av) {
  if (x->loading) return (void)defer_low(x, (method)sv_storagewindow, s, (short)ac, av);
  open_window(x, true);
}
void *sv_clientwindow_get(t_statevault *x) { return x->clientwin; }
void *sv_storagewindow_get(t_statevault *x) { return x->storagewin; }
void sv_dblclick(t_statevault *x) { open_window(x, false); }
void sv_client_close(t_statevault *x) {
  // The field needs no clearing here, as w_free sets it to null.
  if (x->clientwin) object_free(x->clientwin);
}
void sv_storage_close(t_statevault *x) {
  if (x->storagewin) object_free(x->storagewin);
}

}  // namespace

// Adds the window messages to the store's class and makes sure the box classes exist. The window
// classes themselves wait until open_window first needs them.
void sv_later_register(t_class *c) {
  sv_windows_classes();
  class_addmethod(c, (method)sv_clientwindow, "clientwindow", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)sv_storagewindow, "storagewindow", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)sv_dblclick, "dblclick", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)sv_client_close, "client_close", 0);
  class_addmethod(c, (method)sv_storage_close, "storage_close", 0);
  class_addmethod(c, (method)sv_clientwindow_get, "clientwindow_get", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)sv_storagewindow_get, "storagewindow_get", ATOM_UNTYPED, 0);
}
