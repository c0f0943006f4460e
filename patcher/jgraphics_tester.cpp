/* The "jgraphics_tester" box: paints one of the drawing samples, with a
   background pattern, a matrix, autoscale and a picture read.  Main
   thread. */
#include "patcher/jgraphics_tester.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <vector>

#include "zek/zek_jbox.h"
#include "zek/zek_jdesktop.h"
#include "zek/zek_jgraphics_image.h"
#include "patcher/patcher_upcalls.h"
#include "zek/zek_path.h"

namespace {

// The field order matters: tester_addcolorstop fills a stop by position from the message
// arguments.
struct ColorStop {
  double offset, r, g, b, a;
};

// The memory comes from object_alloc, which runs no C++ constructors, so tester_new has to set
// each member by hand. box must stay first, because the struct is passed around as a t_jbox and a
// t_object.
struct t_jgraphics_tester {
  t_jbox box;
  long routine;
  t_jgraphics_tester_params params;
  t_jmatrix matrix;
  long autoscale;
  /* the background: a pattern made from the kind, the stops and its matrix */
  t_symbol *pattern_kind;
  // Used only while the kind is "solid".
  t_jrgba pattern_color;
  std::vector<ColorStop> *stops;
  t_jmatrix pattern_matrix;
  t_jpattern *pattern; /* owned */
  /* what "read" loaded: a picture or an SVG drawing, at most one */
  t_jsurface *image;  /* owned */
  t_jsvgimage *svg;   /* owned */
  long cursor;        /* shown on "mouseenter"; -2 a drawn circle */
};

t_class *s_class;

void *tester_new(t_symbol *, long argc, t_atom *argv) {
  if (!s_class) return nullptr;
  auto *x = (t_jgraphics_tester *)object_alloc(s_class);
  if (!x) return nullptr;
  jbox_new(&x->box, 0, argc, argv);
  x->box.b_firstin = (t_object *)x;
  x->routine = 0;
  // Constructed in place so that the defaults declared in the params type take effect.
  new (&x->params) t_jgraphics_tester_params;
  jgraphics_matrix_init_identity(&x->matrix);
  x->autoscale = 0;
  x->pattern_kind = nullptr;
  x->pattern_color = {0, 0, 0, 0};
  x->stops = new std::vector<ColorStop>;
  jgraphics_matrix_init_identity(&x->pattern_matrix);
  x->pattern = nullptr;
  x->image = nullptr;
  x->svg = nullptr;
  x->cursor = 0;
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  // Runs after the defaults are set, so saved values are not overwritten by them, and before the
  // size check, which has to see the final rectangle.
  if (d) attr_dictionary_process(x, d);
  // If either side is missing both are replaced: 200 by 0 becomes 128 by 128 at the same position.
  if (x->box.b_patching_rect.width <= 0 || x->box.b_patching_rect.height <= 0) {
    t_rect r = {x->box.b_patching_rect.x, x->box.b_patching_rect.y, 128, 128};
    jbox_set_patching_rect((t_object *)x, &r);
  }
  jbox_ready(&x->box);
  return x;
}

void tester_free(t_jgraphics_tester *x) {
  if (x->pattern) jgraphics_pattern_destroy(x->pattern);
  if (x->image) jgraphics_surface_destroy(x->image);
  if (x->svg) jsvg_destroy(x->svg);
  delete x->stops;
  jbox_free(&x->box);
}

/* Remakes the background for a w x h area; none without a kind, and none
   for "image" until an image is read. */
void remake_pattern(t_jgraphics_tester *x, double w, double h) {
  // Called on each paint, because the gradients depend on the current size; the previous pattern
  // is released first so that only one is held.
  if (x->pattern) jgraphics_pattern_destroy(x->pattern);
  x->pattern = nullptr;
  t_symbol *k = x->pattern_kind;
  if (!k) return;
  // The linear gradient runs from corner to corner. The radial one grows from the centre to half
  // the width, whatever the height: in a 200 by 100 box it is centred on 100, 50 with radius 100.
  if (k == gensym("linear")) x->pattern = jgraphics_pattern_create_linear(0, 0, w, h);
  else if (k == gensym("radial")) x->pattern = jgraphics_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w / 2);
  else if (k == gensym("image") && x->image) x->pattern = jgraphics_pattern_create_for_surface(x->image);
  else if (k == gensym("solid")) {
    const t_jrgba &c = x->pattern_color;
    x->pattern = jgraphics_pattern_create_rgba(c.red, c.green, c.blue, c.alpha);
  }
  if (!x->pattern) return;
  for (const ColorStop &s : *x->stops) jgraphics_pattern_add_color_stop_rgba(x->pattern, s.offset, s.r, s.g, s.b, s.a);
  jgraphics_pattern_set_matrix(x->pattern, &x->pattern_matrix);
}

/* "setpattern linear|radial|image", or a solid colour: "setpattern r g b [a]" */
void tester_setpattern(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1) return;
  // The type of the first atom decides between a named kind and a colour. "image" is accepted
  // before any picture is read; the background then stays empty until one is. An unknown name
  // leaves the earlier pattern in place.
  if (atom_gettype(av) == ATOM_SYMBOL) {
    t_symbol *k = atom_getsym(av);
    if (k != gensym("linear") && k != gensym("radial") && k != gensym("image")) {
      object_error((t_object *)x, "setpattern: unknown pattern %s", k->s_name);
      return;
    }
    x->pattern_kind = k;
  } else {
    x->pattern_kind = gensym("solid");
    // Missing parts are filled in: "setpattern 1 0.5" gives red 1, green 0.5, blue 0 and alpha 1.
    x->pattern_color = {atom_getfloat(av), ac > 1 ? atom_getfloat(av + 1) : 0, ac > 2 ? atom_getfloat(av + 2) : 0,
                        ac > 3 ? atom_getfloat(av + 3) : 1};
  }
  jbox_redraw(&x->box);
}

void tester_addcolorstop(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av) {
  // An offset and three colour parts are required, and alpha defaults to 1: "addcolorstop 0.5 1 0
  // 0" puts opaque red halfway. Stops pile up until "clearcolorstops"; changing the pattern kind
  // keeps them.
  if (ac < 4) return;
  x->stops->push_back({atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3),
                       ac > 4 ? atom_getfloat(av + 4) : 1});
  jbox_redraw(&x->box);
}

void tester_clearcolorstops(t_jgraphics_tester *x) {
  x->stops->clear();
  jbox_redraw(&x->box);
}

void tester_patternmatrix(t_jgraphics_tester *x, t_symbol *s, long ac, t_atom *av) {
  // b falls back to a, so "patternscale 2" scales both axes by 2. Translation overrides that with
  // 0, so "patterntranslate 10" moves along x only. A scale without arguments is skipped, as a
  // factor of 0 would collapse the matrix. Calls build on the matrix so far until
  // "patternidentity" resets it.
  double a = ac > 0 ? atom_getfloat(av) : 0, b = ac > 1 ? atom_getfloat(av + 1) : a;
  if (s == gensym("patternidentity")) jgraphics_matrix_init_identity(&x->pattern_matrix);
  else if (s == gensym("patterntranslate")) jgraphics_matrix_translate(&x->pattern_matrix, a, ac > 1 ? b : 0);
  else if (s == gensym("patternrotate")) jgraphics_matrix_rotate(&x->pattern_matrix, a);
  else if (s == gensym("patternscale") && ac > 0) jgraphics_matrix_scale(&x->pattern_matrix, a, b);
  jbox_redraw(&x->box);
}

void tester_size(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 2) return;
  t_rect r = x->box.b_patching_rect;
  r.width = atom_getfloat(av);
  r.height = atom_getfloat(av + 1);
  // Written as a negated test so that a NaN size is refused along with zero and negative ones.
  if (!(r.width > 0 && r.height > 0)) return;
  jbox_set_patching_rect((t_object *)x, &r);
  jbox_redraw(&x->box);
}

/* indices past the table are ignored, not called */
void tester_int(t_jgraphics_tester *x, t_atom_long n) {
  if (n < 0 || n >= JGRAPHICS_TESTER_ROUTINES) return;
  x->routine = n;
  jbox_redraw(&x->box);
}

// Only "rectangle" is known by name; other names change nothing and cause no redraw. The rest of
// the samples are chosen by number through tester_int.
void tester_paintmeth(t_jgraphics_tester *x, t_symbol *s) {
  if (s == gensym("rectangle")) {
    x->routine = JGRAPHICS_TESTER_RECTANGLE;
    jbox_redraw(&x->box);
  }
}

void tester_param(t_jgraphics_tester *x, t_symbol *s, long ac, t_atom *av) {
  // One handler serves "param1" to "param4" and takes the index from the digit in the message
  // name: "param3" gives '3' - '1' = 2.
  int i = s->s_name[5] - '1';
  if (i < 0 || i > 3 || ac < 1) return;
  x->params.param[i] = atom_getfloat(av);
  jbox_redraw(&x->box);
}

void tester_matrix(t_jgraphics_tester *x, t_symbol *s, long ac, t_atom *av) {
  // Follows the same argument rules as tester_patternmatrix, but this matrix moves the sample
  // alone; the background and a loaded picture stay put.
  double a = ac > 0 ? atom_getfloat(av) : 0, b = ac > 1 ? atom_getfloat(av + 1) : a;
  if (s == gensym("identity")) jgraphics_matrix_init_identity(&x->matrix);
  else if (s == gensym("translate")) jgraphics_matrix_translate(&x->matrix, a, ac > 1 ? b : 0);
  else if (s == gensym("rotate")) jgraphics_matrix_rotate(&x->matrix, a);
  else if (s == gensym("scale") && ac > 0) jgraphics_matrix_scale(&x->matrix, a, b);
  jbox_redraw(&x->box);
}

void tester_autoscale(t_jgraphics_tester *x, t_atom_long n) {
  x->autoscale = n != 0;
  jbox_redraw(&x->box);
}

/* "read [file]": a picture, or an SVG drawing for names ending in ".svg";
   without a name the open dialog asks.  What was shown stays on failure. */
void tester_read(t_jgraphics_tester *x, t_symbol *, long ac, t_atom *av) {
  char name[ZEK_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (ac > 0 && atom_gettype(av) == ATOM_SYMBOL) {
    snprintf(name, sizeof name, "%s", atom_getsym(av)->s_name);
    if (locatefile_extended(name, &path, &type, nullptr, 0)) {
      object_error((t_object *)x, "read: %s: can't find file", atom_getsym(av)->s_name);
      return;
    }
  } else if (open_dialog(name, &path, &type, nullptr, 0)) {
    return;
  }
  size_t n = strlen(name);
  // The length test wants at least one character before the ending, and case is ignored: "a.SVG"
  // counts as a drawing, a bare ".svg" does not.
  bool isSvg = n > 4 && strcasecmp(name + n - 4, ".svg") == 0;
  t_jsurface *image = isSvg ? nullptr : jgraphics_image_surface_create_from_file(name, path);
  t_jsvgimage *svg = isSvg ? jsvg_create_from_file(name, path) : nullptr;
  if (!image && !svg) {
    object_error((t_object *)x, "read: %s: can't read", name);
    return;
  }
  // The old picture is released only now that the new one has loaded. Both members are replaced
  // together, which keeps at most one of them set.
  if (x->image) jgraphics_surface_destroy(x->image);
  if (x->svg) jsvg_destroy(x->svg);
  x->image = image;
  x->svg = svg;
  jbox_redraw(&x->box);
}

// Only stored; it takes effect the next time the mouse enters the box.
void tester_setmouse(t_jgraphics_tester *x, t_atom_long n) { x->cursor = n; }

void tester_mouseenter(t_jgraphics_tester *x, t_object *view, t_pt, long) {
  if (x->cursor != -2) {
    jmouse_setcursor(view, (t_object *)x, x->cursor);
    return;
  }
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
  if (!s) return;
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 0.9, 0.2, 0.2, 1);
  jgraphics_set_line_width(g, 2);
  // The circle spans 2 to 30, and its line of width 2 reaches one unit further each way, 1 to 31,
  // so it fits the 32 by 32 surface. The hot spot at 16, 16 is its centre.
  jgraphics_ellipse(g, 2, 2, 28, 28);
  jgraphics_stroke(g);
  jgraphics_destroy(g);
  jmouse_setcursor_surface(view, (t_object *)x, s, 16, 16);
  jgraphics_surface_destroy(s);
}

void tester_paint(t_jgraphics_tester *x, t_object *view) {
  t_jgraphics *g = zek::patcher_up::patcherview_get_jgraphics(view);
  t_rect r = {};
  // A non-zero result means the box has no rectangle in this view. Only the size is used
  // afterwards, since painting starts at 0, 0 of the box.
  if (!g || jbox_get_rect_for_view((t_object *)x, view, &r)) return;
  jgraphics_tester_paint_box((t_object *)x, g, r.width, r.height);
}

}  // namespace

/* The painting a view asks for ("paint"), also callable without one. */
extern "C" void jgraphics_tester_paint_box(t_object *o, t_jgraphics *g, double width, double height) {
  auto *x = (t_jgraphics_tester *)o;
  remake_pattern(x, width, height);
  if (x->pattern) {
    // Saved and restored so that the pattern does not remain the source for what is drawn next.
    jgraphics_save(g);
    jgraphics_set_source(g, x->pattern);
    jgraphics_rectangle(g, 0, 0, width, height);
    jgraphics_fill(g);
    jgraphics_restore(g);
  }
  /* a picture read shows at its own size, unless it is the background */
  if (x->image && x->pattern_kind != gensym("image")) {
    // Source and target rectangles are equal, so the picture is not scaled to the box.
    double w = jgraphics_image_surface_get_width(x->image), h = jgraphics_image_surface_get_height(x->image);
    jgraphics_image_surface_draw(g, x->image, {0, 0, w, h}, {0, 0, w, h});
  }
  if (x->svg) jsvg_render(x->svg, g);
  // The matrix is set only after the background, picture and drawing are painted, and the restore
  // at the end takes it off again for the caller.
  jgraphics_save(g);
  jgraphics_transform(g, &x->matrix);
  // A copy, so the size filled in for this paint never reaches the stored params.
  t_jgraphics_tester_params p = x->params;
  if (x->autoscale) {
    // The sample believes it is 128 by 128 and is stretched to fit, without keeping its
    // proportions: a 256 by 64 box scales by 2 and 0.5. As this comes after the matrix, a
    // "translate 10" still moves by 10 units of the box, not 10 scaled ones.
    jgraphics_scale(g, width / 128, height / 128);
    p.width = p.height = 128;
  } else {
    p.width = width;
    p.height = height;
  }
  jgraphics_tester_paint_routine(x->routine, g, &p);
  jgraphics_restore(g);
}

extern "C" void jgraphics_tester_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("jgraphics_tester", (method)tester_new, (method)tester_free, sizeof(t_jgraphics_tester),
                         nullptr, ATOM_VARIABLE, 0);
  if (!c) return;
  c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, (method)tester_int, "int", ATOM_LONG, 0);
  class_addmethod(c, (method)tester_paintmeth, "paintmeth", ATOM_SYMBOL, 0);
  // These names share a handler that looks at the message name to tell them apart, so a name added
  // to one of these lists also needs handling there.
  for (const char *n : {"param1", "param2", "param3", "param4"})
    class_addmethod(c, (method)tester_param, n, ATOM_VARIABLE, 0);
  for (const char *n : {"identity", "translate", "rotate", "scale"})
    class_addmethod(c, (method)tester_matrix, n, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tester_autoscale, "autoscale", ATOM_LONG, 0);
  class_addmethod(c, (method)tester_setpattern, "setpattern", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tester_addcolorstop, "addcolorstop", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tester_clearcolorstops, "clearcolorstops", 0);
  for (const char *n : {"patternidentity", "patterntranslate", "patternrotate", "patternscale"})
    class_addmethod(c, (method)tester_patternmatrix, n, ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tester_size, "size", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tester_read, "read", ATOM_VARIABLE, 0);
  class_addmethod(c, (method)tester_setmouse, "setmouse", ATOM_LONG, 0);
  // Untyped, as are "paint" and its view argument: the handlers take plain pointers and structs,
  // not atoms.
  class_addmethod(c, (method)tester_mouseenter, "mouseenter", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)tester_paint, "paint", ATOM_UNTYPED, 0);
  class_register(gensym("box"), c);
  // Set last, because tester_new refuses to make a box while it is null.
  s_class = c;
}
