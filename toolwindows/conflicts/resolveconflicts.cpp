/* The resolve-conflicts window: a controller (resolveconflicts) per
   patcher loaded from a collective, owning a locked patcher with one
   rcviewer box, the client of a data view with one row per entry in
   conflict.  Rows are the numbers 1..n (the n-th conflict in directory
   order), never pointers, so a collective that changes underneath can
   only make a row name another entry or none.  Main thread. */
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "app/loader.h"
#include "kernel/objects/method_cast.h"
#include "kernel/text/utf8_cut.h"
#include "patcher/records/jpatcher_record.h"
#include "toolwindows/conflicts/workspace.h"
#include "toolwindows/ToolPatcher.h"
#include "toolwindows/conflicts/resolveconflicts.h"
#include "zek/zek.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_preferences.h"
#include "zek/zek_strings.h"
#include "zek/zek_systime.h"
#include "zek/zek_xpcoll.h"

namespace {

// Lists the conflicts between a collective and the disk in a table and records which version to
// keep. resolveconflicts_show finds or makes the owner's controller, refresh matches the row count
// to the number of conflicts, and the window opens. The data view then calls the viewer's methods
// with a column and a row number, which conflict looks up afresh on every call. A choice goes
// through v_action_setvalue into the entry's merge action. Controller and viewer point at each
// other, and "free" notices from the owner and the window patcher steer the teardown.
enum { ACTION_KIND = 5, ACTION_OPTIONS = 5, TITLE_BYTES = 1024 };

// The box has to stay the first member, because the same pointer is passed around as a t_object.
struct rcviewer {
  t_jbox box;
  t_jdataview *dv;
  t_jrgba brgba, frgba, frgba2;
  double rowheight;
  // Filled in by controller_new after the box exists, so viewer_new cannot rely on it.
  t_object *controller;
  t_linklist *rows; /* unused: rows are numbers; kept for the shared free */
};

// The object header has to come first here too. The owner is attached to but not owned, and is
// null once it has gone; the host is allocated by controller_new and deleted by controller_free.
struct resolveconflicts {
  t_object ob;
  t_object *patcher;
  t_object *viewer;
  t_object *owner;
  t_xpcoll *collective;
  zek::ToolWindowHost *host;
  double rect[4];
};

// s_class is set last in initclasses and doubles as the sign that both classes exist.
t_class *s_viewer_class, *s_class;
/* the last window rectangle of each owner that had a window */
std::map<t_object *, std::array<double, 4>> *s_prefs;
const double kDefRect[4] = {200, 100, 660, 380};

// Equal names give the same symbol, which is why columns and messages can be compared by pointer.
t_symbol *S(const char *s) { return gensym(s); }

// strncpy adds no terminator when the text fills the space, so the last byte is set by hand: a
// size of 8 keeps at most 7 bytes of text.
void put(char *buf, long size, const char *s) {
  if (!buf || size <= 0) return;
  std::strncpy(buf, s ? s : "", (size_t)size - 1);
  buf[size - 1] = 0;
}

resolveconflicts *controller_of(rcviewer *v) { return v ? (resolveconflicts *)v->controller : nullptr; }

// Counts k down on conflicts alone. If the entries are A (conflict), B (none) and C (conflict), 1
// gives A, 2 gives C and 3 gives null. The walk is repeated per call, so no entry pointer is kept
// between calls.
t_xpcentry *conflict(t_xpcoll *c, long k) {
  if (!c || !c->c_entries || k < 1) return nullptr;
  for (long i = 0, n = linklist_getsize(c->c_entries); i < n; i++) {
    auto *e = (t_xpcentry *)linklist_getindex(c->c_entries, i);
    if (e && xpcentry_isconflict(e) && --k == 0) return e;
  }
  return nullptr;
}

t_xpcentry *entry_of(rcviewer *v, void *rowref) {
  resolveconflicts *x = controller_of(v);
  return x ? conflict(x->collective, (long)(intptr_t)rowref) : nullptr;
}

// The result indexes kActionText and is also the position in the menu of v_getcellmenu. An action
// other than the two decided ones counts as 0.
long action_value(t_xpcentry *e) {
  long a = xpcentry_mergeaction(e);
  return a == XPCENTRY_MERGE_USECOLLECTIVE ? 1 : a == XPCENTRY_MERGE_USEDISK ? 2 : 0;
}

// The order must follow action_value. The escapes are the UTF-8 bytes of a left and a right arrow.
const char *kActionText[] = {"Choose...", "\xE2\x86\x90 Use Device Version", "Use Disk Version \xE2\x86\x92"};

}  // namespace

std::string resolveconflicts_datesize(uint32_t date, long size, bool bundle) {
  t_datetime dt;
  systime_secondstodate(date, &dt);
  char when[128];
  when[0] = 0;
  sysdateformat_formatdatetime(&dt, 16, 0, when, sizeof when);
  char amount[64];
  amount[0] = 0;
  if (!bundle) {
    // The division drops the remainder: 1536 bytes show as 1 KB, 1048575 as 1023 KB and 1048576 as
    // 1 MB. Bundles show the date alone.
    if (size < 1024) snprintf(amount, sizeof amount, " - %ld bytes", size);
    else if (size <= 1048575) snprintf(amount, sizeof amount, " - %ld KB", size / 1024);
    else snprintf(amount, sizeof amount, " - %ld MB", size / 1048576);
  }
  return std::string(when) + amount;
}

namespace {

bool is_bundle(t_xpcentry *e) { return e->e_type == ZEK_FOURCC('i', 'L', 'a', 'X'); }

std::string device_text(t_xpcentry *e) {
  return resolveconflicts_datesize(e->e_moddate, e->e_size, is_bundle(e));
}
std::string disk_text(t_xpcentry *e) {
  return resolveconflicts_datesize(e->e_diskmoddate, e->e_disksize, is_bundle(e));
}

/* ---- the client's answers ---- */

void v_getcelltext(rcviewer *v, t_symbol *col, void *rowref, char *text, long maxlen) {
  t_xpcentry *e = entry_of(v, rowref);
  if (!text || maxlen <= 0) return;
  // A row number that no longer names a conflict gives empty text.
  if (!e) return put(text, maxlen, "");
  if (col == S("name")) put(text, maxlen, e->e_name ? e->e_name->s_name : "");
  else if (col == S("device")) put(text, maxlen, device_text(e).c_str());
  else if (col == S("disk")) put(text, maxlen, disk_text(e).c_str());
  else if (col == S("action")) put(text, maxlen, kActionText[action_value(e)]);
}

void v_getcellvalue(rcviewer *v, t_symbol *col, void *rowref, long *argc, t_atom *argv) {
  if (!argc) return;
  t_xpcentry *e = entry_of(v, rowref);
  // argc brings in the room in argv and takes back the number of atoms written, 0 when there is
  // nothing to tell.
  if (e && col == S("action") && argv && *argc > 0) {
    atom_setlong(argv, action_value(e));
    *argc = 1;
  } else {
    *argc = 0;
  }
}

void v_getcellmenu(rcviewer *v, t_symbol *col, void *rowref, long *argc, t_atom *argv, char **enabled) {
  if (!argc) return;
  t_xpcentry *e = entry_of(v, rowref);
  // The menu is given whole or not at all, so room for fewer than three atoms yields an empty one.
  if (!e || col != S("action") || !argv || *argc < 3) {
    *argc = 0;
    return;
  }
  char item[128];
  atom_setsym(argv, S("No Action"));
  snprintf(item, sizeof item, "\xE2\x86\x90 Use (%s) Device Version", e->e_moddate > e->e_diskmoddate ? "Newer" : "Older");
  // The symbol keeps its own copy of the text, so the buffer can be used again for the next item.
  atom_setsym(argv + 1, S(item));
  snprintf(item, sizeof item, "Use (%s) Disk Version \xE2\x86\x92", e->e_diskmoddate > e->e_moddate ? "Newer" : "Older");
  atom_setsym(argv + 2, S(item));
  *argc = 3;
  // One byte per item, all enabled. The caller frees the array, as the menu cell does after
  // reading it.
  if (enabled) {
    *enabled = (char *)sysmem_newptr(3);
    if (*enabled) std::memset(*enabled, 1, 3);
  }
}

void v_action_setvalue(rcviewer *v, t_symbol *, void *rowref, long argc, t_atom *argv) {
  t_xpcentry *e = entry_of(v, rowref);
  if (!e || argc < 1 || !argv) return;
  long n = atom_getlong(argv);
  // The inverse of action_value: menu position 0, 1 or 2 becomes the merge action to store, so
  // both orders must change together.
  const long actions[] = {XPCENTRY_MERGE_UNDECIDED, XPCENTRY_MERGE_USECOLLECTIVE, XPCENTRY_MERGE_USEDISK};
  if (n < 0 || n > 2) return;
  xpcentry_setmergeaction(e, actions[n]);
  // The whole row is redrawn because the action's colour and style depend on the value just set.
  if (v->dv) jdataview_redrawrow(v->dv, rowref);
}

void v_action_rowcomponent(rcviewer *, t_symbol *, void *, long *kind, long *options) {
  if (kind) *kind = ACTION_KIND;
  if (options) *options = ACTION_OPTIONS;
}

void v_textcolor(rcviewer *v, t_symbol *col, void *rowref, t_jrgba *c) {
  t_xpcentry *e = entry_of(v, rowref);
  // Marks an undecided action in red; in every other case the colour passed in is left as it was.
  if (c && e && col == S("action") && action_value(e) == 0) *c = {1, 0, 0, 1};
}

void v_textstyle(rcviewer *v, t_symbol *col, void *rowref, long *style, long *) {
  t_xpcentry *e = entry_of(v, rowref);
  if (style && e && col == S("action") && action_value(e) == 0) *style = 1;
}

void open_entry(t_xpcentry *e, short path, bool recent) {
  const char *name = e->e_name ? e->e_name->s_name : "";
  if (!*name || !path) return;
  // A window already open on the file is brought up again instead of loading a second copy, and
  // then the recent files stay as they are.
  t_jpatcher *open = jpatcher_windowalreadyopen(name, path);
  t_object *p = open ? (t_object *)open : (t_object *)fileload_unique(name, path, e->e_type, 1);
  if (p) object_method(p, S("vis"));
  if (recent && !open) recent_add(name, path, e->e_type, 0);
}

void v_doubleclick(rcviewer *v, t_symbol *col, void *rowref) {
  t_xpcentry *e = entry_of(v, rowref);
  resolveconflicts *x = controller_of(v);
  if (!e || !x || !x->collective) return;
  // The device version is opened from the collective's own volume, the disk version from the
  // entry's disk path; just the latter goes into the recent files.
  if (col == S("device")) open_entry(e, xpcoll_getvol(x->collective), false);
  else if (col == S("disk")) open_entry(e, e->e_diskpath, true);
}


// The first string is the name the cell callbacks compare against, and the two message names must
// be registered in initclasses.
const zek::ToolColumn kColumns[] = {
    {"name", "Name", 200, 35, 450, true},
    {"device", "Device Version", 160, 35, 250, true},
    {"action", "Action", 140, 35, 250, true, "action_setvalue", "action_rowcomponent", false},
    {"disk", "Disk Version", 160, 35, 250, true},
};

void *viewer_new(t_symbol *, long argc, t_atom *argv) {
  t_dictionary *d;
  auto *x = (rcviewer *)zek::toolpatcher_allocviewer(s_viewer_class, 0x47, argc, argv, &d);
  if (!x) return nullptr;
  // Defaults come before the dictionary is processed, so that saved attributes override them, and
  // the data view comes after it because it takes the final row height and colours.
  x->brgba = {1, 1, 1, 1};
  x->frgba = {0.96, 0.96, 0.96, 1};
  x->frgba2 = {0.65, 0.67, 0.75, 1};
  x->rowheight = 14;
  attr_dictionary_process(x, d);
  x->dv = zek::toolpatcher_newdataview((t_object *)x, x->rowheight, &x->brgba, &x->frgba, &x->frgba2, kColumns,
                                       sizeof kColumns / sizeof kColumns[0]);
  if (x->dv) {
    jdataview_setusecharheightfont(x->dv, 0);
    jcolumn_setcelltextcolormsg(jdataview_getnamedcolumn(x->dv, S("action")), S("getcelltextcolor"));
    jcolumn_setcelltextstylemsg(jdataview_getnamedcolumn(x->dv, S("action")), S("getcelltextstyle"));
    jdataview_setcanselectmultiple(x->dv, 1);
  }
  // Stays empty, but viewer_free passes it to the shared free.
  x->rows = linklist_new();
  jbox_ready(&x->box);
  return x;
}

// The data view goes first, while the box it draws in is still whole.
void viewer_free(rcviewer *x) {
  zek::toolpatcher_freeviewer(x->dv, x->rows);
  jbox_free(&x->box);
}

/* ---- the controller ---- */

rcviewer *viewer_of(resolveconflicts *x) { return x ? (rcviewer *)x->viewer : nullptr; }

void refresh(resolveconflicts *x) {
  rcviewer *v = viewer_of(x);
  if (!v || !v->dv) return;
  // Going from 3 conflicts to 5 adds rows 4 and 5; going from 5 to 3 deletes 5, then 4. Trimming
  // from the top keeps the rows numbered 1..n without gaps.
  long n = x->collective ? (long)(intptr_t)object_method(x->collective, S("numconflicts")) : 0;
  long have = jdataview_getnumrows(v->dv);
  for (long k = have + 1; k <= n; k++) jdataview_addrow(v->dv, (void *)(intptr_t)k);
  for (long k = have; k > n; k--) jdataview_deleterow(v->dv, (void *)(intptr_t)k);
  // With an unchanged count the numbers may still stand for other entries, so all rows are
  // redrawn.
  if (have == n) jdataview_redrawrow(v->dv, nullptr);
  jdataview_resort(v->dv);
}

void c_refresh(resolveconflicts *x) { refresh(x); }

void c_list(resolveconflicts *x) {
  long n = x->collective ? (long)(intptr_t)object_method(x->collective, S("numconflicts")) : 0;
  for (long k = 1; k <= n; k++) {
    t_xpcentry *e = conflict(x->collective, k);
    if (!e) break;
    post("conflict %ld: %s: device (%s), disk (%s)", k, e->e_name ? e->e_name->s_name : "", device_text(e).c_str(),
         disk_text(e).c_str());
  }
}

// Acts on the first selected row alone. A throwaway workspace object carries the request and is
// freed straight after.
void c_reveal(resolveconflicts *x) {
  rcviewer *v = viewer_of(x);
  if (!v || !v->dv || jdataview_selectedrowcount(v->dv) < 1) return;
  void **rows = jdataview_getselectedrows(v->dv);
  t_xpcentry *e = rows ? entry_of(v, rows[0]) : nullptr;
  // The array of rows is a copy to be freed here; the entry found through it belongs to the
  // collective.
  if (rows) sysmem_freeptr(rows);
  if (!e) return;
  t_object *w = (t_object *)object_new(S("nobox"), S("workspace"));
  if (!w) return;
  t_atom av[2];
  atom_setlong(av, e->e_diskpath);
  atom_setsym(av + 1, e->e_name ? e->e_name : S(""));
  object_method_typed(w, S("revealinfinder"), 2, av, nullptr);
  object_free(w);
}

long c_updatecommand(resolveconflicts *, t_symbol *) { return 1; }

void controller_free(resolveconflicts *x) {
  rcviewer *v = viewer_of(x);
  // The host is used here and so is deleted last, after the patcher and viewer are gone.
  zek::toolwindow_release(*x->host, v ? v->dv : nullptr);
  // Takes the controller out of the owner's table so that no stale pointer stays there. When the
  // owner itself is going, controller_notify has already done this and cleared the field.
  if (x->owner) {
    object_obex_chuck(x->owner, S("resolveconflicts_editor"));
    object_detach_byptr(x, x->owner);
  }
  zek::toolpatcher_free((t_object *)x, x->patcher, x->viewer);
  delete x->host;
}

// Rectangles are keyed by owner, so with the owner gone there is nowhere to keep one.
void keep_rect(resolveconflicts *x, const double *r) {
  if (!x->owner) return;
  if (!s_prefs) s_prefs = new std::map<t_object *, std::array<double, 4>>;
  (*s_prefs)[x->owner] = {r[0], r[1], r[2], r[3]};
}

void controller_notify(resolveconflicts *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free")) return;
  if (sender == x->owner) {
    /* the owner goes first: its rectangle goes with it */
    object_obex_chuck(x->owner, S("resolveconflicts_editor"));
    object_detach_byptr(x, x->owner);
    if (s_prefs) s_prefs->erase(x->owner);
    // Cleared before the free so that controller_free does not detach from the dying owner a
    // second time.
    x->owner = nullptr;
    object_free(x);
    return;
  }
  /* the window patcher going: its rectangle stays with the owner */
  double r[4];
  // The rectangle must be read before toolpatcher_freed handles the loss of the window.
  if (sender == x->patcher && zek::toolwindow_rect(*x->host, r)) keep_rect(x, r);
  rcviewer *v = viewer_of(x);
  zek::toolpatcher_freed((t_object *)x, sender, x->patcher, x->viewer, *x->host, v ? v->dv : nullptr, x->rect);
}

/* "<name> Conflicts", cut at a character boundary */
std::string title_of(t_object *owner) {
  t_symbol *name = jpatcher_get_name(owner);
  std::string t = std::string(name ? name->s_name : "") + " Conflicts";
  zek::utf8_truncate(t, TITLE_BYTES - 1);
  return t;
}

resolveconflicts *controller_new(t_object *owner) {
  auto *x = (resolveconflicts *)object_alloc(s_class);
  if (!x) return nullptr;
  x->owner = owner;
  x->collective = (t_xpcoll *)object_attr_getobj(owner, S("collective"));
  x->host = new zek::ToolWindowHost;
  // The lambda holds a bare pointer to the controller, which is sound because the host holding it
  // is deleted by controller_free.
  x->host->closed = [x](const double *r) { keep_rect(x, r); };
  double rect[4] = {kDefRect[0], kDefRect[1], kDefRect[2], kDefRect[3]};
  // A rectangle remembered from an earlier window of this owner replaces the default one.
  if (s_prefs) {
    auto it = s_prefs->find(owner);
    if (it != s_prefs->end())
      for (int i = 0; i < 4; i++) rect[i] = it->second[i];
  }
  for (int i = 0; i < 4; i++) x->rect[i] = rect[i];
  x->patcher = zek::toolpatcher_new((t_object *)x, "Conflicts", rect);
  /* the name goes in through the attribute, never through parsed text */
  if (x->patcher) jpatcher_settitle((t_jpatcher *)x->patcher, S(title_of(owner).c_str()));
  x->viewer = zek::toolpatcher_newviewer((t_object *)x, x->patcher, "rcviewer", rect[2], rect[3], "0.96 0.96 0.96 1.");
  if (!x->viewer && x->patcher) object_error(owner, "could not make rcviewer");
  // From here on the viewer's callbacks can reach the collective.
  if (rcviewer *v = viewer_of(x)) v->controller = (t_object *)x;
  // Attaching is what brings the owner's "free" to controller_notify.
  object_attach_byptr(x, owner);
  return x;
}

// ATOM_UNTYPED passes the arguments through unchecked, so a function's parameters must match what
// the sender of that message passes.
template <class F>
void add_method(t_class *c, F f, const char *name) {
  class_addmethod(c, as_method(f), name, ATOM_UNTYPED, 0);
}

void initclasses() {
  if (s_class) return;
  workspace_initclass();
  t_class *c = class_new("rcviewer", as_method(viewer_new), as_method(viewer_free), sizeof(rcviewer), nullptr,
                         ATOM_VARIABLE, 0);
  // Has the viewer created from a dictionary, which viewer_new reads its attributes from.
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, JBOX_COLOR | JBOX_FONTATTR);
  const zek::ToolColour colours[] = {{"brgba", "1. 1. 1. 1.", offsetof(rcviewer, brgba)},
                                     {"frgba", "0.96 0.96 0.96 1.", offsetof(rcviewer, frgba)},
                                     {"frgba2", "0.65 0.67 0.75 1.", offsetof(rcviewer, frgba2)}};
  // The default strings repeat the numbers set in viewer_new; change both together.
  zek::toolpatcher_addviewerattrs(c, offsetof(rcviewer, rowheight), "14", colours, 3, offsetof(rcviewer, dv));
  class_attr_addattr_parse(c, "patching_rect", "default", S("float64"), 0, "0. 0. 200. 200.");
  add_method(c, v_getcelltext, "getcelltext");
  add_method(c, v_getcellvalue, "getcellvalue");
  add_method(c, v_getcellmenu, "getcellmenu");
  add_method(c, v_textcolor, "getcelltextcolor");
  add_method(c, v_textstyle, "getcelltextstyle");
  add_method(c, v_action_setvalue, "action_setvalue");
  add_method(c, v_action_rowcomponent, "action_rowcomponent");
  add_method(c, v_doubleclick, "doubleclick");
  zek::toolpatcher_endviewerclass<rcviewer>(c);
  s_viewer_class = c;

  t_class *mc = class_new("resolveconflicts", nullptr, as_method(controller_free), sizeof(resolveconflicts), nullptr, 0);
  class_addmethod(mc, as_method(controller_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(mc, as_method(c_refresh), "refreshconflicts", 0);
  class_addmethod(mc, as_method(c_list), "listconflicts", 0);
  class_addmethod(mc, as_method(c_reveal), "revealinfinder", 0);
  class_addmethod(mc, as_method(c_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
  class_register(S("nobox"), mc);
  s_class = mc;
}

}  // namespace

extern "C" void resolveconflicts_show(t_object *patcher) {
  if (!patcher) return;
  initclasses();
  t_object *found = nullptr;
  resolveconflicts *x = nullptr;
  // The lookup returns 0 on success. The object found is also checked for life and class before
  // the cast, and a new controller is made if it fails.
  if (!object_obex_lookup(patcher, S("resolveconflicts_editor"), &found) && found && object_valid(found) &&
      object_classname(found) == S("resolveconflicts")) {
    x = (resolveconflicts *)found;
  } else {
    x = controller_new(patcher);
    if (!x) return;
    /* a reference: the controller frees itself, never the owner's table */
    object_obex_storeflags(patcher, S("resolveconflicts_editor"), (t_object *)x, OBJ_FLAG_REF);
  }
  if (!x->patcher) return;
  refresh(x);
  rcviewer *v = viewer_of(x);
  // The title is built afresh on each show, so a renamed patcher gets its current name.
  std::string title = title_of(patcher);
  zek::toolwindow_open(*x->host, x->patcher, v ? v->dv : nullptr, title.c_str(), x->rect);
}

t_object *resolveconflicts_controller(t_object *patcher) {
  t_object *found = nullptr;
  // A nonzero result means that no controller is stored, so null is returned without making one.
  if (!patcher || object_obex_lookup(patcher, S("resolveconflicts_editor"), &found)) return nullptr;
  return found;
}

t_object *resolveconflicts_viewer(t_object *controller) {
  return controller ? ((resolveconflicts *)controller)->viewer : nullptr;
}

t_jdataview *resolveconflicts_dataview(t_object *controller) {
  rcviewer *v = controller ? viewer_of((resolveconflicts *)controller) : nullptr;
  return v ? v->dv : nullptr;
}

t_object *resolveconflicts_patcher(t_object *controller) {
  return controller ? ((resolveconflicts *)controller)->patcher : nullptr;
}

// False when the controller or the result array is null or the host has no rectangle to give.
bool resolveconflicts_windowrect(t_object *controller, double *r) {
  return controller && r && zek::toolwindow_rect(*((resolveconflicts *)controller)->host, r);
}
