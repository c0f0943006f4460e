/* The console's window and commands: the locked patcher "Zek" that holds
   the viewer box, its font and saved rectangle (with their preferences),
   the commands of the console object, its save format and dropped files.
   Main thread. */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/loader.h"
#include "files/io/fileops_private.h"
#include "kernel/objects/method_cast.h"
#include "toolwindows/ConsoleWindow.h"
#include "toolwindows/ToolPatcher.h"
#include "toolwindows/jzekwindow_private.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_types.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_path.h"
#include "zek/zek_preferences.h"
#include "zek/zek_sysfile.h"

namespace {

// The font and rectangle live here, not in the console object, so a preference can set them while
// no console exists; jzekwindow_makepatcher reads them each time it builds the patcher. A null
// name stands for Arial.
t_symbol *s_fontname;
double s_fontsize = 12;
// Held as x, y, width, height, the order in which console_invis fills them and
// jzekwindow_makepatcher reads them.
double s_saverect[4] = {730, 100, 475, 480};

t_symbol *S(const char *s) { return gensym(s); }

// Takes a null console too: the preference setters pass one through jzekwindow_setfont.
zekviewer *viewer_of(jzekwindow *x) { return x && x->viewer ? (zekviewer *)x->viewer : nullptr; }

/* ---- selection ---- */

std::vector<postrow *> selected(jzekwindow *x) {
  // The data view gives a null-terminated array, which is copied and freed here. The rows
  // themselves still belong to the viewer, so the result must not be kept past a command that
  // clears them.
  std::vector<postrow *> out;
  zekviewer *v = viewer_of(x);
  if (!v) return out;
  void **rows = jdataview_getselectedrows(v->dv);
  if (!rows) return out;
  for (long i = 0; rows[i]; i++) out.push_back((postrow *)rows[i]);
  sysmem_freeptr(rows);
  return out;
}

// Puts ": " between columns and frees the data view's text after copying it; the rows array stays
// the caller's to free. No viewer, null rows and no text all give "", which copy and save both
// take as nothing to do.
std::string rows_text(jzekwindow *x, void **rows) {
  zekviewer *v = viewer_of(x);
  char *text = nullptr;
  if (!v || !rows) return "";
  jdataview_gettextinrows(v->dv, rows, (char *)": ", &text);
  std::string out = text ? text : "";
  if (text) sysmem_freeptr(text);
  return out;
}

/* ---- commands ---- */

long has_selection(jzekwindow *x, t_symbol *) { return selected(x).empty() ? 0 : 1; }
long always(jzekwindow *, t_symbol *) { return 1; }
// A row outlives its poster: get() is null once that object is freed, and reveal and dialog are
// then disabled even with exactly one row selected.
long one_with_object(jzekwindow *x, t_symbol *) {
  std::vector<postrow *> s = selected(x);
  return s.size() == 1 && s[0]->object.get() ? 1 : 0;
}

void handled(t_atom *rv) {
  if (rv) atom_setlong(rv, 1);
}

long c_copy(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) {
  handled(rv);
  zekviewer *v = viewer_of(x);
  if (!v) return 0;
  void **rows = jdataview_getselectedrows(v->dv);
  std::string text = rows_text(x, rows);
  if (rows) sysmem_freeptr(rows);
  // With no text the clipboard keeps what it had.
  if (!text.empty()) zek::console_copytoclipboard(text);
  return 0;
}

long c_clr(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) {
  handled(rv);
  zekviewer_clr(viewer_of(x));
  return 0;
}

long c_cut(jzekwindow *x, t_symbol *s, long ac, t_atom *av, t_atom *rv) {
  // The copy reads the live selection, so it has to run before the clear.
  c_copy(x, s, ac, av, rv);
  return c_clr(x, s, ac, av, rv);
}

long c_selectall(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) {
  handled(rv);
  if (zekviewer *v = viewer_of(x)) jdataview_selectall(v->dv);
  return 0;
}

long window_message(jzekwindow *x, const char *msg, t_atom *rv) {
  handled(rv);
  // Prefers the console's own open view and falls back to the patcher's first view. With neither,
  // or with a view that has no window, the message is dropped, though the command still counts as
  // handled.
  t_object *view = x->view ? x->view : x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
  t_object *wind = view ? (t_object *)object_method(view, S("getwind")) : nullptr;
  if (wind) object_method(wind, S(msg));
  return 0;
}
long c_windsave(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) { return window_message(x, "save", rv); }
long c_windsaveas(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) { return window_message(x, "saveas", rv); }

long c_sortbytime(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) {
  handled(rv);
  if (zekviewer *v = viewer_of(x)) {
    // A postrow holds no clock time, so sorting by time means sorting on the order column.
    jdataview_sort(v->dv, S("order"), 1);
    jdataview_redrawrow(v->dv, nullptr);
  }
  return 0;
}

long reveal_or_dialog(jzekwindow *x, t_atom *rv, bool reveal) {
  std::vector<postrow *> s = selected(x);
  // With nothing selected the command returns -1 and leaves rv unset. With several rows selected
  // it acts on the first, although one_with_object enables it for exactly one.
  if (!viewer_of(x) || s.empty()) return -1;
  handled(rv);
  t_object *obj = (t_object *)s[0]->object.get();
  // The poster may have been freed since the command was enabled; that is handled quietly, not an
  // error.
  if (!obj) return 0;
  if (reveal) object_show(1, &obj);
  else object_inspect(1, &obj);
  return 0;
}
long c_reveal(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) { return reveal_or_dialog(x, rv, true); }
long c_dialog(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) { return reveal_or_dialog(x, rv, false); }

long c_clearall(jzekwindow *x, t_symbol *, long, t_atom *, t_atom *rv) {
  handled(rv);
  zekviewer_clearall(viewer_of(x));
  return 0;
}

/* ---- messages ---- */

t_zek_err m_updatecommand(jzekwindow *x, t_symbol *cmd, long *isHandled) {
  // Handled is reported for whatever command is asked about; the return value alone says whether
  // it is enabled.
  if (isHandled) *isHandled = 1;
  return (t_zek_err)object_commandenabled((t_object *)x, cmd);
}

long m_caninspect(jzekwindow *) { return 1; }

t_zek_err m_gettypelist(jzekwindow *, long *count, t_fourcc **types) {
  if (!count || !types) return -1;
  *types = (t_fourcc *)sysmem_newptr(sizeof(t_fourcc));
  // The count is written only after the allocation succeeds, so on failure the caller sees a null
  // list and its old count.
  if (!*types) return -1;
  (*types)[0] = ZEK_FOURCC('T', 'E', 'X', 'T');
  *count = 1;
  return 0;
}
t_zek_err m_getdefext(jzekwindow *, char *ext) {
  if (!ext) return -1;
  // The caller's buffer needs room for five bytes, the terminator included.
  std::strcpy(ext, ".txt");
  return 0;
}
t_zek_err m_getdeftype(jzekwindow *, t_fourcc *type) {
  if (!type) return -1;
  *type = ZEK_FOURCC('T', 'E', 'X', 'T');
  return 0;
}

/* the console's patcher view passes on file drags as (view, point, count, files) */
void m_dropfiles(jzekwindow *, t_object *, void *, long ac, t_atom *av) {
  // A null av ends the loop at once, whatever the count says.
  for (long i = 0; av && i < ac; i++) {
    if (atom_gettype(av + i) != ATOM_SYMBOL) continue;
    t_symbol *s = atom_getsym(av + i);
    if (!s || !*s->s_name) continue;
    char name[2048];
    short path = 0;
    // Each file stands alone: one whose path cannot be resolved is passed over and the rest still
    // load.
    if (path_frompathname(s->s_name, &path, name) == 0) dropload(name, path);
  }
}

void m_fontinfochanged(jzekwindow *x) {
  t_object *panel = nullptr;
  (void)panel;
  t_symbol *name = nullptr;
  double size = 0;
  long flags = 0;
  fontpanel_clientwindow_getfontinfo((t_object *)x, &name, &size, &flags);
  // If the panel fills in neither value, nothing changes. If it gives just one, jzekwindow_setfont
  // keeps the other, as it ignores a null name and a size of 0.
  if (name || size > 0) jzekwindow_setfont(x, name, size);
}

t_zek_err a_selectedboxes(jzekwindow *x, t_object *, long *ac, t_atom **av) {
  std::vector<postrow *> s = selected(x);
  t_object *obj = s.empty() ? nullptr : (t_object *)s[0]->object.get();
  t_object *box = nullptr;
  // Only the first selected row counts. No selection, a freed poster and a poster without a box
  // all end in -1, before the caller's array is touched.
  if (!obj || object_obex_lookup(obj, S("#B"), &box) || !box) return -1;
  // An array passed in with room is filled in place; otherwise a new one is allocated and left to
  // the caller. The preference getters below follow the same pattern.
  if (!*av || *ac < 1) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 1;
  atom_setobj(*av, box);
  return 0;
}

/* ---- preferences ---- */

t_zek_err p_getrect(t_object *, t_object *, long *ac, t_atom **av) {
  double r[4];
  jzekwindow_saverect(r);
  // The saved rectangle is the starting value, and stands when there is no console to ask.
  if (jzekwindow *x = jzekwindow_instance()) zek::console_windowrect(x, r);
  if (!*av || *ac < 4) {
    *av = (t_atom *)sysmem_newptr(4 * sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 4;
  for (int i = 0; i < 4; i++) atom_setfloat(*av + i, r[i]);
  return 0;
}
t_zek_err p_setrect(t_object *, t_object *, long ac, t_atom *av) {
  // A short list is refused whole, so the saved rectangle is never half replaced. An open window
  // does not move; only the saved values change.
  if (ac < 4 || !av) return -1;
  double r[4];
  for (int i = 0; i < 4; i++) r[i] = atom_getfloat(av + i);
  jzekwindow_setsaverect(r);
  return 0;
}
t_zek_err p_getfontname(t_object *, t_object *, long *ac, t_atom **av) {
  if (!*av || *ac < 1) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 1;
  atom_setsym(*av, jzekwindow_fontname());
  return 0;
}
t_zek_err p_setfontname(t_object *, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL) return -1;
  // The size of -1 leaves the current size alone, and the null console means no open viewer is
  // updated: the new name shows when the next patcher is made.
  jzekwindow_setfont(nullptr, atom_getsym(av), -1);
  return 0;
}
t_zek_err p_getfontsize(t_object *, t_object *, long *ac, t_atom **av) {
  if (!*av || *ac < 1) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 1;
  // The fraction is cut off: a size of 12.5 reads back as 12.
  atom_setlong(*av, (t_atom_long)s_fontsize);
  return 0;
}
t_zek_err p_setfontsize(t_object *, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return -1;
  // Zero or a negative number is accepted but changes nothing, since jzekwindow_setfont only takes
  // sizes above 0.
  jzekwindow_setfont(nullptr, nullptr, (double)atom_getlong(av));
  return 0;
}

template <class F>
void command(t_class *c, const char *name, F handler, long (*enabler)(jzekwindow *, t_symbol *)) {
  // F is unconstrained, so the compiler does not check a handler's parameters here; a new handler
  // must copy the list the c_ functions share. The enabler's signature is checked.
  class_addcommand(c, as_method(handler), as_method(enabler), nullptr, S(name));
}

}  // namespace

t_symbol *jzekwindow_fontname() { return s_fontname ? s_fontname : S("Arial"); }
double jzekwindow_fontsize() { return s_fontsize; }
void jzekwindow_saverect(double *r) { std::memcpy(r, s_saverect, sizeof s_saverect); }
void jzekwindow_setsaverect(const double *r) {
  // Rounds to float precision: 730 stays 730, while 0.1 becomes about 0.1000000015.
  for (int i = 0; i < 4; i++) s_saverect[i] = (double)(float)r[i];
}

double jzekwindow_fontheight(t_symbol *name, double size) {
  t_jfont *f = jfont_create(name ? name->s_name : "Arial", 0, 0, size);
  // These zeros are the result when the font cannot be created, and the row height then comes out
  // as 0 too.
  double w = 0, h = 0;
  if (f) {
    jfont_text_measure(f, "", &w, &h);
    jfont_destroy(f);
  }
  return h;
}

long jzekwindow_rowheight(t_symbol *name, double size) {
  // Truncates twice: a font height of 14.7 becomes 14, and 14 * 1.33 = 18.62 becomes 18.
  return (long)((double)(long)jzekwindow_fontheight(name, size) * 1.33);
}

void jzekwindow_setfont(jzekwindow *x, t_symbol *name, double size) {
  // The shared values are set before the viewer is looked for, so the call has its effect without
  // a console.
  if (size > 0) s_fontsize = size;
  if (name) s_fontname = name;
  zekviewer *v = viewer_of(x);
  if (!v) return;
  jdataview_setfontname(v->dv, jzekwindow_fontname());
  jdataview_setfontsize(v->dv, s_fontsize);
  // Row height is derived from the font, so it has to be set again whenever name or size changes.
  jdataview_setheight(v->dv, jzekwindow_rowheight(jzekwindow_fontname(), s_fontsize));
}

void jzekwindow_makepatcher(jzekwindow *x, const double *rect) {
  char text[512];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
                "@toolbarid zekwindow @defaultfocusbox thezekviewer",
                rect[0], rect[1], rect[2], rect[3], "Zek", 0.999, 0.999, 0.999, 1.0);
  t_object *p = zek::toolpatcher_fromtext((t_object *)x, text);
  // x->patcher stays null, so jzekwindow_show opens no view this time and tries again on the next
  // show.
  if (!p) return;
  x->patcher = p;
  // The box starts at the patcher's origin and takes only the width and height; rect's x and y
  // place the window. Its varname below must match the defaultfocusbox above.
  t_rect r = {0, 0, rect[2], rect[3]};
  long rowheight = jzekwindow_rowheight(jzekwindow_fontname(), s_fontsize);
  x->viewer = newobject_sprintf(p,
                                "@zekclass zekviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize "
                                "%.2f @rowheight %ld @varname thezekviewer",
                                0.0, 0.0, r.width, r.height, quotestring(jzekwindow_fontname()->s_name), s_fontsize,
                                rowheight);
  fontpanel_clientwindow_setfontinfo((t_object *)x, jzekwindow_fontname(), s_fontsize, 0);
  if (x->viewer) {
    /* the patcher holds the box: its object is the viewer */
    t_object *obj = jbox_get_object(x->viewer);
    // viewer_of casts this pointer to zekviewer. The swap also has to precede the attach, because
    // console_notify and console_free detach by whatever x->viewer holds.
    if (obj) x->viewer = obj;
    if (object_attach_byptr(x, x->viewer) != 0) object_attach_byptr_register(x, x->viewer, S("box"));
  } else {
    object_error((t_object *)x, "could not make zekviewer");
  }
}

void jzekwindow_viewclosed(jzekwindow *x, const double *rect) {
  // Makes the next jzekwindow_show send the patcher "imbed" again.
  x->embedded = 0;
  if (rect) {
    jzekwindow_setsaverect(rect);
    if (x->patcher) {
      t_atom av[4];
      // Taken from s_saverect, not rect, so the patcher's defrect has the same float rounding as
      // the saved copy.
      for (int i = 0; i < 4; i++) atom_setfloat(av + i, s_saverect[i]);
      object_attr_setvalueof(x->patcher, S("defrect"), 4, av);
    }
  }
  if (zekviewer *v = viewer_of(x)) {
    if (x->colwidths) object_free(x->colwidths);
    // The old dictionary is gone, so the pointer is cleared before the data view fills it.
    // jzekwindow_show restores the widths from it and jzekwindow_shutdown writes it to the
    // preferences.
    x->colwidths = nullptr;
    jdataview_savecolumnwidths(v->dv, &x->colwidths);
  }
  t_object *app = S("zek")->s_thing;
  long quitting = app && object_valid(app) ? object_attr_getlong(app, S("quitting")) : 0;
  // jzekwindow_show sets this to 1 and closing the window clears it, except while quitting, so a
  // console still open at quit stays marked as open.
  if (!quitting) g_zek_startupwind = 0;
}

void console_invis(jzekwindow *x, t_object *view) {
  double r[4];
  t_rect rect;
  bool have = view && object_attr_get_rect(view, S("rect"), &rect) == 0;
  if (have) {
    r[0] = rect.x, r[1] = rect.y, r[2] = rect.width, r[3] = rect.height;
  }
  // If the view cannot give its rectangle, null is passed and the last saved position is kept.
  jzekwindow_viewclosed(x, have ? r : nullptr);
}

/* Save format: the rows as copy gives them; nothing at all for no text.
   The file is replaced whole or not at all. */
t_zek_err m_saveto(jzekwindow *x, char *filename, short path) {
  zekviewer *v = viewer_of(x);
  if (!v || !filename) return -1;
  void **rows = jdataview_getallrows(v->dv);
  std::string text = rows_text(x, rows);
  // The text is already a copy, so the array can go before the early returns below.
  if (rows) sysmem_freeptr(rows);
  // Counts as success, and a file already at that path is left as it was.
  if (text.empty()) return 0;
  std::string target, why;
  if (!path_createpath(filename, path, &target)) return -1;
  if (path_replacenative(target, text.data(), (long)text.size(), nullptr, &why)) {
    error("console: could not write %s: %s", target.c_str(), why.c_str());
    return -1;
  }
  return 0;
}

// Called from console_makeclass before the class is registered.
void jzekwindow_console_commands(t_class *c) {
  command(c, "cut", c_cut, has_selection);
  command(c, "copy", c_copy, has_selection);
  command(c, "clr", c_clr, has_selection);
  command(c, "selectall", c_selectall, always);
  command(c, "windsaveas", c_windsaveas, always);
  command(c, "windsave", c_windsave, always);
  command(c, "sortbytime", c_sortbytime, always);
  command(c, "reveal", c_reveal, one_with_object);
  command(c, "dialog", c_dialog, one_with_object);
  command(c, "zekclearall", c_clearall, always);
  class_addmethod(c, as_method(m_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(m_saveto), "saveto", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(m_caninspect), "caninspect", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(m_gettypelist), "gettypelist", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(m_getdefext), "getdefext", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(m_getdeftype), "getdeftype", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(m_dropfiles), "dropfiles", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(m_fontinfochanged), "fontinfochanged", ATOM_UNTYPED, 0);
  // The value is worked out by a_selectedboxes on each read; there is no setter.
  class_addattr(c, attr_offset_new("selectedboxes", S("object"), 0x202, as_method(a_selectedboxes), nullptr, 0));
  const long hidden = PREFERENCES_FLAGS_INVISIBLE;
  // console_new looks the class up before it reads the saved rectangle, so these definitions are
  // in place before the first patcher is made.
  preferences_define("zekwindow_rect", "atom", "Zek Window Location", "rect", "Windows", 0, as_method(p_getrect),
                     as_method(p_setrect), hidden);
  preferences_define("zekwindow_fontname", "symbol", "Zek Window Font Name", "font", "Windows", 0,
                     as_method(p_getfontname), as_method(p_setfontname), hidden);
  preferences_define("zekwindow_fontsize", "long", "Zek Window Font Size", "", "Windows", 0,
                     as_method(p_getfontsize), as_method(p_setfontsize), hidden);
}
