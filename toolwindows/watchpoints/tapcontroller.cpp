/* The Watchpoints window: a controller that owns a locked patcher titled
   "Watchpoints" holding one tapviewer box, its rectangle (kept for the
   application's life and in the preference "tapwindow_rect") and the
   column widths kept in "tapwindow.zekpref".  Main thread. */
#include <cstdio>

#include "kernel/objects/method_cast.h"
#include "toolwindows/watchpoints/wiretap_private.h"
#include "zek/zek_dictionary.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_preferences.h"
#include "zek/zek_strings.h"

namespace {

constexpr const char *WIDTHS_FILE = "tapwindow.zekpref";

t_class *s_class;
t_tapcontroller *s_instance;
double s_defrect[4] = {300, 100, 380, 400};

t_symbol *S(const char *s) { return gensym(s); }

t_tapviewer *viewer_of(t_tapcontroller *x) { return x ? (t_tapviewer *)x->viewer : nullptr; }

void make_patcher(t_tapcontroller *x, const double *rect) {
  char text[512];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title Watchpoints @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
                "@toolbarid \"\"",
                rect[0], rect[1], rect[2], rect[3], 1.0, 1.0, 1.0, 1.0);
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, (short)ac, av);
  if (av) sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(d);
  if (!p) return;
  object_attr_setlong(p, S("locked"), 1);
  object_attr_setchar(p, S("enablehscroll"), 0);
  object_attr_setchar(p, S("enablevscroll"), 0);
  if (object_attach_byptr(x, p) != 0) object_attach_byptr_register(x, p, S("nobox"));
  x->patcher = p;
}

void make_viewer(t_tapcontroller *x) {
  if (!x->patcher) return;
  t_symbol *font = preferences_getsym("system_fontname");
  t_object *box = newobject_sprintf(
      x->patcher,
      "@zekclass tapviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize 14. @rowheight 21. "
      "@frgba .97 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
      0.0, 0.0, s_defrect[2], s_defrect[3], quotestring(font && *font->s_name ? font->s_name : "Arial"));
  t_object *obj = box ? jbox_get_object(box) : nullptr;
  if (!obj) {
    object_error((t_object *)x, "could not make tapviewer");
    return;
  }
  x->viewer = obj;
  if (object_attach_byptr(x, obj) != 0) object_attach_byptr_register(x, obj, S("box"));
}

void save_widths(t_tapcontroller *x) {
  t_tapviewer *v = viewer_of(x);
  if (!v || !v->dv) return;
  if (x->colwidths) object_free(x->colwidths);
  x->colwidths = nullptr;
  jdataview_savecolumnwidths(v->dv, &x->colwidths);
  if (x->colwidths) preferences_writedictionary(x->colwidths, WIDTHS_FILE);
}

void release_view(t_tapcontroller *x) {
  t_tapviewer *v = viewer_of(x);
  zek::toolwindow_release(*x->host, v ? v->dv : nullptr);
}

void controller_free(t_tapcontroller *x) {
  release_view(x);
  if (x->patcher) {
    object_detach_byptr(x, x->patcher);
    if (x->viewer) object_detach_byptr(x, x->viewer);
    t_object *p = x->patcher;
    x->patcher = nullptr;
    x->viewer = nullptr;
    object_free(p);
  }
  if (x->colwidths) object_free(x->colwidths);
  delete x->host;
  if (s_instance == x) s_instance = nullptr;
}

void controller_notify(t_tapcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != S("free")) return;
  if (sender == x->viewer) {
    /* the patcher is freeing its box: forget it, never free it again */
    release_view(x);
    x->viewer = nullptr;
    return;
  }
  if (sender != x->patcher) return;
  double r[4];
  if (zek::toolwindow_rect(*x->host, r))
    for (int i = 0; i < 4; i++) s_defrect[i] = r[i];
  release_view(x);
  object_detach_byptr(x, x->patcher);
  if (x->viewer) object_detach_byptr(x, x->viewer);
  x->patcher = nullptr;
  x->viewer = nullptr;
  object_free(x);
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
  x->host->closed = [x](const double *r) {
    for (int i = 0; i < 4; i++) s_defrect[i] = r[i];
    save_widths(x);
  };
  make_patcher(x, s_defrect);
  t_dictionary *d = nullptr;
  if (preferences_readdictionary(WIDTHS_FILE, &d) == 0 && d) x->colwidths = d;
  make_viewer(x);
  return x;
}

t_zek_err p_getrect(t_object *, t_object *, long *ac, t_atom **av) {
  double r[4] = {s_defrect[0], s_defrect[1], s_defrect[2], s_defrect[3]};
  if (s_instance) zek::toolwindow_rect(*s_instance->host, r);
  if (!*av || *ac < 4) {
    *av = (t_atom *)sysmem_newptr(4 * sizeof(t_atom));
    if (!*av) return -1;
  }
  *ac = 4;
  for (int i = 0; i < 4; i++) atom_setfloat(*av + i, r[i]);
  return 0;
}

t_zek_err p_setrect(t_object *, t_object *, long ac, t_atom *av) {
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
  wiretap_initclass();
  if (!s_instance) s_instance = controller_new();
  t_tapcontroller *x = s_instance;
  if (!x || !x->patcher) return;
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
