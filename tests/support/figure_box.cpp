/*
 * Registers box classes that share one set of methods and differ only in their box flags and in
 * whether they paint through a layer. figurebox_class stores those two choices per class, and
 * fb_new looks them up again when a patcher creates a box. Painting and the view messages add
 * their names to one log shared by all boxes, and drawing into a layer raises a shared counter. A
 * class has to be registered before figurebox can make a box of it.
 */
#include "tests/support/figure_box.h"

#include <cstdio>
#include <map>

#include "tests/support/patcher_fixture.h"
#include "zek/zek_boxlayer.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_patcherview.h"

namespace {

struct FigureBox {
  t_jbox box;
  char layered;
};

// What figurebox_class was asked for, kept by class because the constructor is told only the class
// name.
struct Kind {
  long flags;
  bool layered;
};
std::map<t_class *, Kind> &kinds() {
  static std::map<t_class *, Kind> m;
  return m;
}

void *fb_new(t_symbol *s, long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), s);
  if (!c) return nullptr;
  auto *x = (FigureBox *)object_alloc(c);
  if (!x) return nullptr;
  Kind k = kinds()[c];
  x->layered = k.layered;
  jbox_new(&x->box, k.flags | JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  // The dictionary may be the first argument or come after one leading atom, so both places are
  // tried.
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  if (!d && argc > 1) d = (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1);
  box_add_ports((t_object *)x, d, 1, 1);
  jbox_ready(&x->box);
  return x;
}
void fb_free(FigureBox *x) { jbox_free(&x->box); }

// Fills the left half inside a margin of 1: a box 40 by 20 is coloured from x 1 to 20 and from y 1
// to 19, and the rest is left as it was.
void figure(t_jgraphics *g, double w, double h) {
  jgraphics_set_source_rgba(g, FIGURE_RED, FIGURE_GREEN, FIGURE_BLUE, 1);
  jgraphics_rectangle(g, 1, 1, w / 2 - 1, h - 2);
  jgraphics_fill(g);
}

void fb_getdrawparams(FigureBox *, t_object *, t_jboxdrawparams *p) {
  p->d_borderthickness = 2;
  p->d_cornersize = 0;
  p->d_bordercolor = {1, 0, 0, 1};
  p->d_boxfillcolor = {0, 1, 0, 1};
}

void fb_paint(FigureBox *x, t_object *view) {
  // Logged before the context is asked for, so a paint without one still counts.
  figurebox_log().push_back("paint");
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_rect r;
  jbox_get_rect_for_view((t_object *)x, view, &r);
  if (!x->layered) return figure(g, r.width, r.height);
  t_symbol *name = gensym("figure");
  // A null context means the stored layer is not drawn anew: the counter stays and the layer is
  // painted as it is. Tests can thus tell a redraw from a reuse.
  if (t_jgraphics *lg = jbox_start_layer((t_object *)x, view, name, 0, 0)) {
    figurebox_layer_draws()++;
    figure(lg, r.width, r.height);
    jbox_end_layer((t_object *)x, view, name);
  }
  jbox_paint_layer((t_object *)x, view, name, 0, 0);
}
void fb_log(const char *what) { figurebox_log().push_back(what); }
void fb_paintover(FigureBox *, t_object *) { fb_log("paintoverchildren"); }
void fb_newview(FigureBox *, t_object *) { fb_log("newpatcherview"); }
void fb_freeview(FigureBox *, t_object *) { fb_log("freepatcherview"); }
void fb_locked(FigureBox *, t_object *) { fb_log("patcherview_notify_locked"); }
void fb_presentation(FigureBox *, t_object *) { fb_log("patcherview_notify_presentation"); }
void fb_int(FigureBox *, t_atom_long) {}

}  // namespace

std::vector<std::string> &figurebox_log() {
  static std::vector<std::string> l;
  return l;
}
long &figurebox_layer_draws() {
  static long n = 0;
  return n;
}

t_class *figurebox_class(const char *name, long flags, bool layered) {
  zek_kernel_init();
  // A second call with the same name returns the first class, whose flags and layering stay as
  // they were, whatever is passed now.
  if (t_class *c = class_findbyname(gensym("box"), gensym(name))) return c;
  t_class *c = class_new(name, (method)fb_new, (method)fb_free, sizeof(FigureBox), nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(c, flags | JBOX_DRAWFIRSTIN);
  class_addmethod(c, (method)fb_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fb_paintover, "paintoverchildren", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fb_newview, "newpatcherview", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fb_freeview, "freepatcherview", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fb_locked, "patcherview_notify_locked", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fb_presentation, "patcherview_notify_presentation", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)fb_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)fb_getdrawparams, "getdrawparams", ATOM_UNTYPED, 0);
  // Must be stored before a box is made, or fb_new would find a default entry with no flags and no
  // layer.
  kinds()[c] = {flags, layered};
  class_register(gensym("box"), c);
  return c;
}

t_jbox *figurebox(t_object *patcher, const char *cls, double x, double y, double w, double h, long ins, long outs,
                  const char *more) {
  t_dictionary *d = dictionary_sprintf("@zekclass %s @patching_rect %g %g %g %g @numinlets %ld @numoutlets %ld %s", cls,
                                       x, y, w, h, ins, outs, more);
  t_atom a, rv = {};
  atom_setobj(&a, d);
  // The dictionary is only the description of the new box, so it is freed here once the box has
  // been made.
  jpatcher_newobject((t_jpatcher *)patcher, gensym("newobject"), 1, &a, &rv);
  object_free(d);
  return (t_jbox *)atom_getobj(&rv);
}
