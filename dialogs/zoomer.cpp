/* "zoomer": the navigator's zoom box, a frame over a picture given as
   fractions of the box (x, y, width, height).  "list" sets it quietly;
   dragging it sets the attribute "zoombox", whose "attr_modified" the
   navigator hears.  The frame stays inside the picture.  Main thread. */
#include "dialogs/navigatepalette.h"

#include <algorithm>
#include <cstddef>

#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_patcherview.h"

namespace {

/* box flags: no border, no grow handle; the frame draws itself */
enum { ZOOMER_BOXFLAGS = JBOX_NODRAWBOX | JBOX_NOGROW, ZOOMER_CLASSFLAGS = 0 };

// State of one zoom box. zoombox holds x, y, width and height as fractions from 0 to 1; dragstart
// and dragframe hold the pointer and frame as they were at mouse down.
struct t_zoomer {
  t_jbox box;
  float zoombox[4];
  float normalwidth, normalheight;
  char orderfront;
  float aspect[2];
  t_pt dragstart;
  float dragframe[4];
};

t_class *s_class;

void clamp_frame(float *f) {
  for (int i = 2; i < 4; i++) f[i] = std::clamp(f[i], 0.f, 1.f);
  f[0] = std::clamp(f[0], 0.f, 1.f - f[2]);
  f[1] = std::clamp(f[1], 0.f, 1.f - f[3]);
}

// Writes the field directly, not through the attribute, so the sender does not hear its own change
// back. Fewer than four values are ignored.
void zoomer_list(t_zoomer *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 4) return;
  for (int i = 0; i < 4; i++) x->zoombox[i] = (float)atom_getfloat(av + i);
  jbox_redraw(&x->box);
}

void zoomer_aspect(t_zoomer *x, double w, double h) {
  x->aspect[0] = (float)w;
  x->aspect[1] = (float)h;
}

// Scales the fractions to the box as this view shows it: x 0.25 in a box 200 wide starts at 50.
void zoomer_paint(t_zoomer *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  double fx = x->zoombox[0] * r.width, fy = x->zoombox[1] * r.height;
  double fw = x->zoombox[2] * r.width, fh = x->zoombox[3] * r.height;
  jgraphics_set_source_rgba(g, 1, 0.3, 0.2, 0.25);
  jgraphics_rectangle(g, fx, fy, fw, fh);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 1, 0.3, 0.2, 1);
  jgraphics_set_line_width(g, 2);
  // A line two wide reaches one pixel to each side, so the inset of 1 keeps it within the frame.
  // The max stops a frame under two pixels from getting a negative size.
  jgraphics_rectangle(g, fx + 1, fy + 1, std::max(fw - 2, 0.), std::max(fh - 2, 0.));
  jgraphics_stroke(g);
}

void zoomer_mousedown(t_zoomer *x, t_object *, t_pt pt, long) {
  x->dragstart = pt;
  std::copy(x->zoombox, x->zoombox + 4, x->dragframe);
}

// Works from the frame at mouse down, not the last one, so overshoot is not lost. With x 0.25,
// width 0.5 and a box 200 wide, moving 100 right gives 0.75, held at 0.5; coming back to 40 right
// gives 0.45.
void zoomer_mousedrag(t_zoomer *x, t_object *view, t_pt pt, long) {
  t_rect r;
  if (jbox_get_rect_for_view((t_object *)x, view, &r) || r.width <= 0 || r.height <= 0) return;
  float f[4];
  std::copy(x->dragframe, x->dragframe + 4, f);
  f[0] += (float)((pt.x - x->dragstart.x) / r.width);
  f[1] += (float)((pt.y - x->dragstart.y) / r.height);
  clamp_frame(f);
  // Set through the attribute so that zoombox_set runs and listeners are told.
  object_attr_setfloat_array(x, gensym("zoombox"), 4, f);
}

void *zoomer_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  if (!d) return nullptr;
  auto *x = (t_zoomer *)object_alloc(s_class);
  if (!x) return nullptr;
  jbox_new(&x->box, ZOOMER_BOXFLAGS, ac, av);
  x->box.b_firstin = (t_object *)x;
  // The default frame covers the whole picture; it is set before the dictionary is read so that
  // saved values win.
  x->zoombox[0] = x->zoombox[1] = 0;
  x->zoombox[2] = x->zoombox[3] = 1;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}

void zoomer_free(t_zoomer *x) { jbox_free(&x->box); }

// Setter of "zoombox". Clamps a copy before storing it, so the field never holds a half-checked
// frame; fewer than four values change nothing.
t_zek_err zoombox_set(t_zoomer *x, t_object *, long ac, t_atom *av) {
  if (ac < 4 || !av) return 0;
  float f[4];
  for (int i = 0; i < 4; i++) f[i] = (float)atom_getfloat(av + i);
  clamp_frame(f);
  std::copy(f, f + 4, x->zoombox);
  jbox_redraw(&x->box);
  return 0;
}

}  // namespace

// Registers the class once; later calls return at the guard.
extern "C" void zoomer_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("zoomer", (method)zoomer_new, (method)zoomer_free, sizeof(t_zoomer), nullptr,
                         ATOM_VARIABLE, 0);
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, ZOOMER_CLASSFLAGS);
  class_addmethod(c, (method)zoomer_list, "list", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)zoomer_aspect, "aspect", ATOM_FLOAT, ATOM_FLOAT, 0);
  class_addmethod(c, (method)zoomer_paint, "paint", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)zoomer_mousedown, "mousedown", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)zoomer_mousedrag, "mousedrag", ATOM_UNTYPED, 0);
  // The setter given here is what keeps frames set through the attribute inside the picture.
  class_addattr(c, attr_offset_array_new("zoombox", gensym("float32"), 4, 0, nullptr, (method)zoombox_set, 0,
                                         offsetof(t_zoomer, zoombox)));
  class_addattr(c, attr_offset_new("normalwidth", gensym("float32"), 0, nullptr, nullptr,
                                   offsetof(t_zoomer, normalwidth)));
  class_addattr(c, attr_offset_new("normalheight", gensym("float32"), 0, nullptr, nullptr,
                                   offsetof(t_zoomer, normalheight)));
  class_addattr(c, attr_offset_new("orderfront", gensym("char"), 0, nullptr, nullptr, offsetof(t_zoomer, orderfront)));
  class_register(gensym("box"), c);
  s_class = c;
}
