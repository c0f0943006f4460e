/* The Watchpoints window: a controller that owns a locked patcher titled
   "Watchpoints" holding one tapviewer box, its rectangle (kept for the
   application's life and in the preference "tapwindow_rect") and the
   column widths kept in "tapwindow.zekpref".  Main thread. */
#include <cstdio>

#include "kernel/objects/method_cast.h"
#include "toolwindows/ToolPatcher.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_preferences.h"
#include "zek/zek_strings.h"

namespace {

// Opens, closes and remembers the single Watchpoints window. tapcontroller_show creates the
// controller on first use, and the controller then builds its patcher and viewer and hands the
// window handling to its host. The rectangle lives in a file-level array so that it outlasts the
// controller, while the column widths are a dictionary the controller owns and writes to disk when
// the view goes away. The preference getter and setter work on the same rectangle.
constexpr const char *WIDTHS_FILE = "tapwindow.zekpref";

t_class *s_class;
t_tapcontroller *s_instance;
// The last two values also give the viewer box its size when make_viewer runs.
double s_defrect[4] = {300, 100, 380, 400};

t_symbol *S(const char *s) { return gensym(s); }

t_tapviewer *viewer_of(t_tapcontroller *x) { return x ? (t_tapviewer *)x->viewer : nullptr; }

void make_patcher(t_tapcontroller *x, const double *rect) {
  x->patcher = zek::toolpatcher_new((t_object *)x, "Watchpoints", rect);
}

void make_viewer(t_tapcontroller *x) {
  x->viewer = zek::toolpatcher_newviewer((t_object *)x, x->patcher, "tapviewer", s_defrect[2], s_defrect[3],
                                         ".97 .97 .89 1.0");
}

void save_widths(t_tapcontroller *x) {
  t_tapviewer *v = viewer_of(x);
  if (!v || !v->dv) return;
  if (x->colwidths) object_free(x->colwidths);
  // The pointer is cleared before the data view fills it, so that a save that produces nothing
  // leaves null and not a freed dictionary for controller_free to free again.
  x->colwidths = nullptr;
  jdataview_savecolumnwidths(v->dv, &x->colwidths);
  if (x->colwidths) preferences_writedictionary(x->colwidths, WIDTHS_FILE);
}

void release_view(t_tapcontroller *x) {
  t_tapviewer *v = viewer_of(x);
  zek::toolwindow_release(*x->host, v ? v->dv : nullptr);
}

void controller_free(t_tapcontroller *x) {
  // The view is released first because that step needs both the host and the viewer's data view,
  // which the lines below destroy.
  release_view(x);
  zek::toolpatcher_free((t_object *)x, x->patcher, x->viewer);
  if (x->colwidths) object_free(x->colwidths);
  delete x->host;
  // Clearing the instance lets the next tapcontroller_show build a new controller.
  if (s_instance == x) s_instance = nullptr;
}

void controller_notify(t_tapcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free")) return;
  t_tapviewer *v = viewer_of(x);
  zek::toolpatcher_freed((t_object *)x, sender, x->patcher, x->viewer, *x->host, v ? v->dv : nullptr, s_defrect);
}

void controller_invis(t_tapcontroller *x, t_object *) { save_widths(x); }

t_zek_err controller_updatecommand(t_tapcontroller *x, t_symbol *cmd, long *handled) {
  if (handled) *handled = 1;
  return (t_zek_err)object_commandenabled((t_object *)x, cmd);
}

t_tapcontroller *controller_new() {
  auto *x = (t_tapcontroller *)object_alloc(s_class);
  if (!x) return nullptr;
  x->host = new zek::ToolWindowHost;
  // The callback captures x, which is sound only because x owns the host and deletes it in
  // controller_free.
  x->host->closed = [x](const double *r) {
    for (int i = 0; i < 4; i++) s_defrect[i] = r[i];
    save_widths(x);
  };
  make_patcher(x, s_defrect);
  t_dictionary *d = nullptr;
  // The dictionary read here becomes the controller's own; it is applied later, when
  // tapcontroller_show opens a view.
  if (preferences_readdictionary(WIDTHS_FILE, &d) == 0 && d) x->colwidths = d;
  make_viewer(x);
  return x;
}

t_zek_err p_getrect(t_object *, t_object *, long *ac, t_atom **av) {
  double r[4] = {s_defrect[0], s_defrect[1], s_defrect[2], s_defrect[3]};
  // An existing controller's host may replace the stored rectangle with the window's own.
  if (s_instance) zek::toolwindow_rect(*s_instance->host, r);
  // A caller's array is used only if it holds four atoms; otherwise a new one is allocated, and on
  // failure the count is left as it was.
  if (!*av || *ac < 4) {
    *av = (t_atom *)sysmem_newptr(4 * sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 4;
  for (int i = 0; i < 4; i++) atom_setfloat(*av + i, r[i]);
  return 0;
}

t_zek_err p_setrect(t_object *, t_object *, long ac, t_atom *av) {
  // A short list is refused whole, so the stored rectangle is never partly changed.
  if (ac < 4 || !av) return -1;
  for (int i = 0; i < 4; i++) s_defrect[i] = (double)(float)atom_getfloat(av + i);
  return 0;
}

}  // namespace

t_object *tapcontroller_instance(void) { return (t_object *)s_instance; }

void tapcontroller_getrect(double *r) {
  for (int i = 0; i < 4; i++) r[i] = s_defrect[i];
}

void tapcontroller_redraw(void) {
  t_tapcontroller *x = s_instance;
  if (!x || !x->patcher || !jpatcher_get_firstview(x->patcher) || !x->viewer) return;
  tapviewer_redrawall();
}

extern "C" void tapcontroller_show(void) {
  // This also registers the controller class, which controller_new needs for its allocation.
  wiretap_initclass();
  if (!s_instance) s_instance = controller_new();
  t_tapcontroller *x = s_instance;
  if (!x || !x->patcher) return;
  // This is sampled before toolwindow_open, which may create the view. Saved widths are restored
  // only when there was no view, so showing an open window again keeps its present widths.
  bool hadview = jpatcher_get_firstview(x->patcher) != nullptr;
  t_tapviewer *v = viewer_of(x);
  if (v && v->dv && x->colwidths && !hadview) jdataview_restorecolumnwidths(v->dv, x->colwidths);
  zek::toolwindow_open(*x->host, x->patcher, v ? v->dv : nullptr, "Watchpoints", s_defrect);
  if (t_object *view = jpatcher_get_firstview(x->patcher)) object_attr_setobj(view, S("owner"), (t_object *)x);
}

void tapcontroller_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("tapcontroller", nullptr, as_method(controller_free), sizeof(t_tapcontroller), nullptr, 0);
  class_addmethod(c, as_method(controller_notify), "notify", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(controller_invis), "patcherview_invis", ATOM_UNTYPED, 0);
  class_addmethod(c, as_method(controller_updatecommand), "updatecommand", ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  s_class = c;
  preferences_define("tapwindow_rect", "atom", "Wiretap Window Location", "rect", "Windows", 0, as_method(p_getrect),
                     as_method(p_setrect), PREFERENCES_FLAGS_INVISIBLE);
}
