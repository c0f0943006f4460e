/* The navigator palette: a patcher holding a picture box with the view's
   canvas and a zoom box over what the view shows.  The palette is always
   30 pixels wider and higher than its picture, the picture at (15, 15).
   A change of the zoom box that the palette makes itself never scrolls
   the view.  Main thread. */
#include "dialogs/navigatepalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>

#include "view/patcher/PatcherComponent.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_helpers.h"

namespace {

// Builds a small patcher with a reduced picture of a view's canvas and a box marking the visible
// part, and keeps that box and the view in step. Startup and update take the picture and the view
// span, fit the picture to the palette and send the view's scroll position to the zoom box as
// fractions of the canvas. In the other direction np_notify turns the box's fractions back into
// canvas coordinates and sets them on the view. The preferred size sits in file-level variables,
// so a resize of one palette also governs the palettes fitted later.
enum { HOLDER_RESIZABLE = 1, HOLDER_CONSTRAINED = 4, MIN_SIDE = 50, MAX_SIDE = 5000 };

t_class *s_class;
/* the size the user gave the picture by resizing the palette; 0 until then */
double s_prefwidth, s_prefheight;
const t_jrgba s_bgcolor = {0, 0, 0, 0.4};

t_symbol *S(const char *s) { return gensym(s); }

/* the view's canvas picture at its zoom (at most 1), or null */
t_jsurface *take_picture(t_navigatepalette *x, t_object *view) {
  x->view = view;
  // A view at zoom 2.0 is asked for a picture at 1.0, one at 0.5 for a picture at 0.5.
  double s = std::min(patcherview_get_zoomfactor(view), 1.0);
  auto *picture = (t_jsurface *)object_method(view, S("getzoomedimage"), nullptr, s);
  // Without a picture the size is 0 x 0, which navigatepalette_fit and the tests before
  // set_zoombox_from_view take as "nothing to show".
  x->picturesize[0] = picture ? (double)jgraphics_image_surface_get_width(picture) : 0;
  x->picturesize[1] = picture ? (double)jgraphics_image_surface_get_height(picture) : 0;
  // Zeroed first: if the attribute read leaves it alone, the width stays 0 and np_notify returns
  // before dividing by it.
  t_rect span = {0, 0, 0, 0};
  object_attr_get_rect(view, S("viewspan"), &span);
  x->viewspan[0] = span.x, x->viewspan[1] = span.y, x->viewspan[2] = span.width, x->viewspan[3] = span.height;
  // The surface is now the caller's, to pass to give_picture or to destroy.
  return picture;
}

/* the viewed canvas and the part shown, from a patcher component's
   viewport (or a bare viewport standing for one) */
juce::Viewport *viewport_of(t_object *view) {
  juce::Component *c = nullptr;
  object_method(view, S("patchercomponent"), &c);
  if (auto *pc = dynamic_cast<zek::view::PatcherComponent *>(c)) return pc->getViewport();
  return dynamic_cast<juce::Viewport *>(c);
}

// Sends position and size as fractions of the canvas: a 500 x 250 viewport at (400, 100) on a 2000
// x 1000 canvas gives the list 0.2 0.1 0.25 0.25. The aspect message then gets the plain pixels,
// 500 and 250.
void set_zoombox_from_view(t_navigatepalette *x, t_object *view) {
  juce::Viewport *vp = view && x->zoomer ? viewport_of(view) : nullptr;
  juce::Component *canvas = vp ? vp->getViewedComponent() : nullptr;
  if (!canvas || canvas->getWidth() <= 0 || canvas->getHeight() <= 0) return;
  double cw = canvas->getWidth(), ch = canvas->getHeight();
  juce::Point<int> at = vp->getViewPosition();
  double vw = vp->getViewWidth(), vh = vp->getViewHeight();
  t_atom av[4];
  atom_setfloat(av, at.x / cw);
  atom_setfloat(av + 1, at.y / ch);
  atom_setfloat(av + 2, vw / cw);
  atom_setfloat(av + 3, vh / ch);
  object_method_typed(x->zoomer, S("list"), 4, av, nullptr);
  atom_setfloat(av, vw);
  atom_setfloat(av + 1, vh);
  object_method_typed(x->zoomer, S("aspect"), 2, av, nullptr);
  // Set only while still 0 or less, so later updates keep the fraction first stored.
  if (object_attr_getfloat(x->zoomer, S("normalwidth")) <= 0) object_attr_setfloat(x->zoomer, S("normalwidth"), vw / cw);
  if (object_attr_getfloat(x->zoomer, S("normalheight")) <= 0)
    object_attr_setfloat(x->zoomer, S("normalheight"), vh / ch);
}

// The same rectangle goes to all three settings, so the box sits alike in patching and
// presentation. Null is accepted because either box may have failed to be made.
void place(t_object *box, double w, double h) {
  if (!box) return;
  t_rect r = {NAVIGATOR_MARGIN, NAVIGATOR_MARGIN, w, h};
  jbox_set_rect(box, &r);
  jbox_set_patching_rect(box, &r);
  jbox_set_presentation_rect(box, &r);
}

// The caller must not use the picture afterwards: it has gone to the picture box's object or, with
// no box, been destroyed.
void give_picture(t_navigatepalette *x, t_jsurface *picture) {
  if (!picture) return;
  if (x->picturebox) object_method(jbox_get_object(x->picturebox), S("surfacebuffer"), picture);
  else jgraphics_surface_destroy(picture);
}

void *navigatepalette_new(void) {
  auto *x = (t_navigatepalette *)object_alloc(s_class);
  if (!x) return nullptr;
  x->picturebox = x->patcher = x->zoomer = x->view = nullptr;
  x->updating = 0;
  return x;
}

void np_clickaction(t_navigatepalette *, t_symbol *, long, t_atom *, t_atom *rv) {
  if (rv) atom_setlong(rv, -1);
}

void np_trackaction(t_navigatepalette *, t_symbol *, long, t_atom *, t_atom *rv) {
  if (rv) atom_setsym(rv, S("__track__"));
}

// Shared by keyaction, caption and invisaction; a result atom is left untouched.
void np_nothing(t_navigatepalette *, t_symbol *, long, t_atom *, t_atom *) {}

// The new outer size less the margins becomes the preferred size. At 430 x 330 that is 400 x 300,
// and an 800 x 400 picture is then placed at 400 x 200.
void np_resizeaction(t_navigatepalette *x, t_symbol *, long ac, t_atom *av, t_atom *) {
  if (ac < 2 || !av) return;
  s_prefwidth = atom_getfloat(av) - 2 * NAVIGATOR_MARGIN;
  s_prefheight = atom_getfloat(av + 1) - 2 * NAVIGATOR_MARGIN;
  double w = x->picturesize[0], h = x->picturesize[1];
  navigatepalette_fit(&w, &h);
  place(x->picturebox, w, h);
  place(x->zoomer, w, h);
}

void np_holderoptions(t_navigatepalette *, long *options) {
  if (options) *options = HOLDER_RESIZABLE | HOLDER_CONSTRAINED;
}

// Two minimum sides, then two maximum sides. While the holder keeps to 50 or more, the preferred
// width stays at 20 or more and can't return to 0, which navigatepalette_fit reads as "not resized
// yet".
void np_resizelimits(t_navigatepalette *, double *limits) {
  if (!limits) return;
  limits[0] = limits[1] = MIN_SIDE;
  limits[2] = limits[3] = MAX_SIDE;
}

void np_notify(t_navigatepalette *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The updating test breaks the loop in which a scrolled view moves the zoom box and the zoom box
  // scrolls the view again.
  if (msg != S("attr_modified") || x->updating || !x->view || sender != x->zoomer || !data) return;
  if ((t_symbol *)object_method(data, S("getname")) != S("zoombox")) return;
  float f[4] = {0, 0, 0, 0};
  if (object_attr_getfloat_array(x->zoomer, S("zoombox"), 4, f) < 4) return;
  double sw = x->viewspan[2], sh = x->viewspan[3];
  if (sw <= 0) return;
  // With a span of (-100, 0, 2000, 1000) and fractions 0.2 0.1 0.25 0.25 the view gets (300, 100,
  // 500, 250). The fourth fraction is not used.
  double R = f[2] * sw;
  /* the height follows from the width: the view span's proportions stay */
  t_rect r = {x->viewspan[0] + f[0] * sw, x->viewspan[1] + f[1] * sh, R, R * sh / sw};
  object_attr_set_rect(x->view, S("visiblecanvasrect"), &r);
}

void make_class() {
  if (s_class) return;
  t_class *c = class_new("navigatepalette", (method)navigatepalette_new, nullptr, sizeof(t_navigatepalette), nullptr,
                         0);
  class_addmethod(c, (method)np_clickaction, "clickaction", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)np_clickaction, "doubleclickaction", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)np_trackaction, "trackaction", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)np_nothing, "keyaction", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)np_nothing, "caption", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)np_nothing, "invisaction", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)np_resizeaction, "resizeaction", ATOM_VARIABLE_RESULT, 0);
  class_addmethod(c, (method)np_holderoptions, "holderoptions", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)np_resizelimits, "resizelimits", ATOM_UNTYPED, 0);
  class_addmethod(c, (method)np_notify, "notify", ATOM_UNTYPED, 0);
  class_register(S("nobox"), c);
  s_class = c;
}

}  // namespace

extern "C" void navigatepalette_preferred(double *w, double *h) {
  if (w) *w = s_prefwidth;
  if (h) *h = s_prefheight;
}

// Keeps the picture's proportions. Before any resize 800 x 400 becomes 240 x 120. With 400 x 300
// preferred, 800 x 400 goes by width to 400 x 200, and 300 x 600 goes by height to 150 x 300; a
// square also goes by height.
extern "C" void navigatepalette_fit(double *w, double *h) {
  /* a view with no picture keeps the first size and divides by nothing */
  if (*w <= 0 || *h <= 0) {
    *w = *h = NAVIGATOR_FIRST_HEIGHT;
    return;
  }
  if (s_prefwidth == 0) {
    *w = *w / *h * (double)NAVIGATOR_FIRST_HEIGHT;
    *h = NAVIGATOR_FIRST_HEIGHT;
  } else if (*w > *h) {
    *h = s_prefwidth * *h / *w;
    *w = s_prefwidth;
  } else {
    *w = *w / *h * s_prefheight;
    *h = s_prefheight;
  }
}

// Answers null on failure and then leaves *out as it was.
extern "C" t_object *navigatepalette_startup(t_navigatepalette **out, t_object *view) {
  make_class();
  zoomer_initclass();
  auto *x = (t_navigatepalette *)object_new(S("nobox"), S("navigatepalette"));
  if (!x || !view) {
    if (x) object_free(x);
    return nullptr;
  }
  // Taken before the patcher is made, because the patcher's rectangle depends on the fitted size:
  // 240 x 120 needs 270 x 150.
  t_jsurface *picture = take_picture(x, view);
  double w = x->picturesize[0], h = x->picturesize[1];
  navigatepalette_fit(&w, &h);
  char text[512];
  std::snprintf(text, sizeof text,
                "@defrect %.6f %.6f %.6f %.6f @title navigator @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
                "@boxfadetime 0 @toolbarid \"\"",
                0., 0., w + 2 * NAVIGATOR_MARGIN, h + 2 * NAVIGATOR_MARGIN, s_bgcolor.red, s_bgcolor.green,
                s_bgcolor.blue, s_bgcolor.alpha);
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, (short)ac, av);
  sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  x->patcher = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  object_free(d);
  // No box exists yet to take the picture, so it is destroyed here along with x.
  if (!x->patcher) {
    if (picture) jgraphics_surface_destroy(picture);
    object_free(x);
    return nullptr;
  }
  x->picturebox = newobject_sprintf(x->patcher, "@zekclass imgbox @patching_rect %.6f %.6f %.6f %.6f @autofit 1",
                                    (double)NAVIGATOR_MARGIN, (double)NAVIGATOR_MARGIN, w, h);
  give_picture(x, picture);
  x->zoomer = nullptr;
  if (t_object *zb = newobject_sprintf(x->patcher, "@zekclass zoomer @patching_rect %.6f %.6f %.6f %.6f @orderfront 1",
                                       (double)NAVIGATOR_MARGIN, (double)NAVIGATOR_MARGIN, w, h))
    x->zoomer = jbox_get_object(zb);
  if (x->picturesize[0] > 0 && x->picturesize[1] > 0) set_zoombox_from_view(x, view);
  // Attached only after the zoom box has its first values, so setting them does not reach
  // np_notify and updating need not be raised.
  if (x->zoomer) object_attach_byptr_register(x, x->zoomer, S("box"));
  if (out) *out = x;
  return x->patcher;
}

extern "C" void navigatepalette_update(t_navigatepalette *x, t_object *paletteview, t_object *view) {
  if (!x || !view) return;
  t_jsurface *picture = take_picture(x, view);
  double w = x->picturesize[0], h = x->picturesize[1];
  navigatepalette_fit(&w, &h);
  if (paletteview) {
    t_rect r;
    // The window keeps its position; only its size follows the new picture. Without a palette view
    // just the boxes change.
    if (patcherview_get_rect(paletteview, &r) == 0) {
      r.width = w + 2 * NAVIGATOR_MARGIN;
      r.height = h + 2 * NAVIGATOR_MARGIN;
      patcherview_set_rect(paletteview, &r);
    }
  }
  place(x->picturebox, w, h);
  give_picture(x, picture);
  place(x->zoomer, w, h);
  // x is attached to the zoom box by now, so its own change must be masked from np_notify.
  x->updating = 1;
  if (x->picturesize[0] > 0 && x->picturesize[1] > 0) set_zoombox_from_view(x, view);
  x->updating = 0;
}
