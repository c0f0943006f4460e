/* The navigator palette with a fake patcher view: the picture fitted to
   120 pixels high and, after a resize, to the preferred size; the palette
   30 pixels bigger than its picture at (15, 15); the zoom box from the
   view's viewport; a refit that does not scroll; a user's zoom box that
   scrolls the view, also when dragged with the mouse (and kept inside the
   picture); the holder's answers; and a view without a picture. */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

#include "dialogs/navigatepalette.h"
#include "tests/support/toolkit_environment.h"
#include "zek/zek.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_helpers.h"

namespace {

t_symbol *S(const char *s) { return gensym(s); }

struct FakeView {
  t_object ob;
  // The class is told this field's offset in register_classes.
  void *obex;
  double zoomfactor;
  double viewspan[4];
  double visiblecanvasrect[4];
  double rect[4];
  // Size of the picture the view hands out; a width of 0 means there is none.
  long imagew, imageh;
  // Goes up by one each time "visiblecanvasrect" is set, which is how the palette scrolls a view.
  long scrolled;
  // Borrowed from the View that holds this object.
  juce::Viewport *viewport;
};

// Makes a new surface on each call and ignores the area and zoom asked for, so the sizes in the
// tests depend on imagew and imageh alone.
void *fv_getzoomedimage(FakeView *x, t_rect *, double) {
  return x->imagew > 0 ? jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, x->imagew, x->imageh) : nullptr;
}
void fv_patchercomponent(FakeView *x, juce::Component **out) { *out = x->viewport; }
// Setter of "visiblecanvasrect": keeps up to four values, and with fewer the rest stay as they
// were.
t_zek_err fv_setvisible(FakeView *x, t_object *, long ac, t_atom *av) {
  for (long i = 0; i < ac && i < 4; i++) x->visiblecanvasrect[i] = atom_getfloat(av + i);
  x->scrolled++;
  return 0;
}

/* the picture box stand-in: keeps the last surface it was given */
struct FakeImgbox {
  t_jbox box;
  // Owned by the box: replaced surfaces are destroyed in fi_surfacebuffer, the last one in
  // fi_free.
  t_jsurface *surface;
  char autofit;
};
void fi_surfacebuffer(FakeImgbox *x, t_jsurface *s) {
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->surface = s;
}
t_class *s_imgbox;
void *fi_new(t_symbol *, long ac, t_atom *av) {
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(ac, av);
  // The box can only be made from a dictionary, which the class flag set in register_classes asks
  // for.
  if (!d) return nullptr;
  auto *x = (FakeImgbox *)object_alloc(s_imgbox);
  jbox_new(&x->box, 0, ac, av);
  x->box.b_firstin = (t_object *)x;
  // Must be null before a "surfacebuffer" message can come, since that destroys whatever surface
  // is already held.
  x->surface = nullptr;
  // The attributes go in after jbox_new has set up the box and before jbox_ready finishes it.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box);
  return x;
}
void fi_free(FakeImgbox *x) {
  if (x->surface) jgraphics_surface_destroy(x->surface);
  jbox_free(&x->box);
}

void register_classes() {
  zek_kernel_init();
  t_class *v = class_new("nptestview", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
  class_obexoffset_set(v, offsetof(FakeView, obex));
  class_addattr(v, attr_offset_new("zoomfactor", S("float64"), 0, nullptr, nullptr, offsetof(FakeView, zoomfactor)));
  class_addattr(v, attr_offset_array_new("viewspan", S("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(FakeView, viewspan)));
  // The one attribute here with a setter of its own, so that scrolling can be counted.
  class_addattr(v, attr_offset_array_new("visiblecanvasrect", S("float64"), 4, 0, nullptr, (method)fv_setvisible, 0,
                                         offsetof(FakeView, visiblecanvasrect)));
  class_addattr(v, attr_offset_array_new("rect", S("float64"), 4, 0, nullptr, nullptr, 0, offsetof(FakeView, rect)));
  class_addmethod(v, (method)fv_getzoomedimage, "getzoomedimage", ATOM_UNTYPED, 0);
  class_addmethod(v, (method)fv_patchercomponent, "patchercomponent", ATOM_UNTYPED, 0);
  class_register(S("nobox"), v);
  // Registered under the name "imgbox" among the boxes, so the palette's picture box is made from
  // this class.
  s_imgbox = class_new("imgbox", (method)fi_new, (method)fi_free, sizeof(FakeImgbox), nullptr, ATOM_VARIABLE, 0);
  s_imgbox->c_flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(s_imgbox, 0);
  class_addmethod(s_imgbox, (method)fi_surfacebuffer, "surfacebuffer", ATOM_UNTYPED, 0);
  class_addattr(s_imgbox, attr_offset_new("autofit", S("char"), 0, nullptr, nullptr, offsetof(FakeImgbox, autofit)));
  class_register(S("box"), s_imgbox);
}
const auto *g_env = ::testing::AddGlobalTestEnvironment(new zektest::HeadlessToolkitEnvironment(register_classes));

struct View {
  FakeView *v;
  juce::Viewport viewport;
  juce::Component canvas;
  View(long w, long h) {
    v = (FakeView *)object_alloc(class_findbyname(S("nobox"), S("nptestview")));
    v->zoomfactor = 1.5;  // the picture is never taken above 1
    double span[4] = {0, 0, 800, 600};
    std::copy(span, span + 4, v->viewspan);
    v->imagew = w;
    v->imageh = h;
    canvas.setSize(800, 600);
    viewport.setViewedComponent(&canvas, false);
    // Without scroll bars the full 400 by 300 shows canvas; bars would take some of it and the
    // fractions would not come out even.
    viewport.setScrollBarsShown(false, false);
    viewport.setSize(400, 300);
    // The visible part starts at 200 of 800 and 150 of 600 and is 400 by 300, so the zoom box
    // should be 0.25, 0.25, 0.5, 0.5.
    viewport.setViewPosition(200, 150);
    v->viewport = &viewport;
  }
  ~View() { object_free(v); }
  t_object *obj() { return (t_object *)v; }
};

t_rect rect_of(t_object *box) {
  t_rect r = {0, 0, 0, 0};
  jbox_get_patching_rect(box, &r);
  return r;
}

void expect_rect(const t_rect &r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.x, x, 1e-3);
  EXPECT_NEAR(r.y, y, 1e-3);
  EXPECT_NEAR(r.width, w, 1e-3);
  EXPECT_NEAR(r.height, h, 1e-3);
}

/* a navigator over a view, freed with its patcher at the end of the test */
struct Palette {
  t_navigatepalette *x = nullptr;
  t_object *patcher = nullptr;
  // The call returns the patcher and stores the palette object in x.
  explicit Palette(View &view) { patcher = navigatepalette_startup(&x, view.obj()); }
  // The patcher with its boxes goes first, then the palette object that points to them.
  ~Palette() {
    if (patcher) object_free(patcher);
    if (x) object_free(x);
  }
};

TEST(Navigator, FirstPictureIs120HighInAPalette30Bigger) {
  View view(400, 200);
  Palette pal(view);
  t_navigatepalette *x = pal.x;
  t_object *patcher = pal.patcher;
  ASSERT_TRUE(patcher && x);
  EXPECT_EQ(x->patcher, patcher);
  ASSERT_TRUE(x->picturebox && x->zoomer);
  // 400 by 200 brought down to 120 high gives 240 by 120.
  expect_rect(rect_of(x->picturebox), 15, 15, 240, 120);
  expect_rect(rect_of(x->zoomer), 15, 15, 240, 120);
  double defrect[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(patcher, S("defrect"), 4, defrect);
  // 240 + 30 and 120 + 30, a margin of 15 on each side.
  EXPECT_NEAR(defrect[2], 270, 1e-3);
  EXPECT_NEAR(defrect[3], 150, 1e-3);
  EXPECT_TRUE(((FakeImgbox *)x->picturebox)->surface);
  // the zoom box shows the viewport's part of the canvas
  float f[4] = {0, 0, 0, 0};
  ASSERT_EQ(object_attr_getfloat_array(x->zoomer, S("zoombox"), 4, f), 4);
  EXPECT_FLOAT_EQ(f[0], 0.25f);
  EXPECT_FLOAT_EQ(f[1], 0.25f);
  EXPECT_FLOAT_EQ(f[2], 0.5f);
  EXPECT_FLOAT_EQ(f[3], 0.5f);
  EXPECT_FLOAT_EQ(object_attr_getfloat(x->zoomer, S("normalwidth")), 0.5f);

  // a refit moves the zoom box without scrolling the view
  view.viewport.setViewPosition(0, 0);
  navigatepalette_update(x, nullptr, view.obj());
  // The palette sets the zoom box itself here, and that must not go back to the view as a scroll.
  EXPECT_EQ(view.v->scrolled, 0);
  object_attr_getfloat_array(x->zoomer, S("zoombox"), 4, f);
  EXPECT_FLOAT_EQ(f[0], 0);

  // the user drags it to the right half: the visible canvas starts at mid-span
  float right[4] = {0.5f, 0, 0.5f, 0.5f};
  object_attr_setfloat_array(x->zoomer, S("zoombox"), 4, right);
  EXPECT_EQ(view.v->scrolled, 1);
  // Fractions times the span: 0.5 * 800 = 400 for the left edge and the width, and 0.5 * 600 = 300
  // for the height.
  EXPECT_NEAR(view.v->visiblecanvasrect[0], 400, 1e-3);
  EXPECT_NEAR(view.v->visiblecanvasrect[2], 400, 1e-3);
  EXPECT_NEAR(view.v->visiblecanvasrect[3], 300, 1e-3);
}

TEST(Navigator, DraggingTheZoomBoxScrollsTheView) {
  View view(400, 200);
  Palette pal(view);
  t_navigatepalette *x = pal.x;
  ASSERT_TRUE(x && x->zoomer);
  using Mouse = void (*)(t_object *, t_object *, t_pt, long);
  // The methods are fetched and called through a typed pointer, since the point is passed by
  // value.
  auto down = (Mouse)zgetfn(x->zoomer, S("mousedown"));
  auto drag = (Mouse)zgetfn(x->zoomer, S("mousedrag"));
  ASSERT_TRUE(down && drag);
  // the zoomer is 240 wide: 60 pixels right is a quarter of the picture
  down(x->zoomer, nullptr, {100, 50}, 0);
  // 60 / 240 = 0.25, added to the start at 0.25, gives 0.5. The mouse does not move in y, so that
  // stays at 0.25.
  drag(x->zoomer, nullptr, {160, 50}, 0);
  float f[4] = {0, 0, 0, 0};
  object_attr_getfloat_array(x->zoomer, S("zoombox"), 4, f);
  EXPECT_FLOAT_EQ(f[0], 0.5f);
  EXPECT_FLOAT_EQ(f[1], 0.25f);
  EXPECT_EQ(view.v->scrolled, 1);
  EXPECT_NEAR(view.v->visiblecanvasrect[0], 400, 1e-3);
  // dragged far past the edge, the box stays inside the picture
  drag(x->zoomer, nullptr, {900, -400}, 0);
  object_attr_getfloat_array(x->zoomer, S("zoombox"), 4, f);
  // The box is half the picture wide, so its left edge can go no further than 1 - 0.5; upwards it
  // stops at 0.
  EXPECT_FLOAT_EQ(f[0], 0.5f);
  EXPECT_FLOAT_EQ(f[1], 0);
}

TEST(Navigator, HolderAnswers) {
  View view(400, 200);
  Palette pal(view);
  t_navigatepalette *x = pal.x;
  ASSERT_TRUE(x);
  t_atom rv;
  // Set to 0 first, so the -1 must come from the method.
  atom_setlong(&rv, 0);
  object_method_typed(x, S("clickaction"), 0, nullptr, &rv);
  EXPECT_EQ(atom_getlong(&rv), -1);
  object_method_typed(x, S("trackaction"), 0, nullptr, &rv);
  EXPECT_EQ(atom_getsym(&rv), S("__track__"));
  long options = 0;
  object_method(x, S("holderoptions"), &options);
  EXPECT_EQ(options, 5);
  double limits[4] = {0, 0, 0, 0};
  object_method(x, S("resizelimits"), limits);
  EXPECT_EQ(limits[0], 50);
  EXPECT_EQ(limits[3], 5000);
}

TEST(Navigator, AViewWithoutAPictureKeepsTheFirstSize) {
  // With a width of 0 the view answers null instead of a picture.
  View view(0, 0);
  Palette pal(view);
  t_navigatepalette *x = pal.x;
  ASSERT_TRUE(x);
  // Nothing to fit, so the square of 120 from the start stays.
  expect_rect(rect_of(x->picturebox), 15, 15, 120, 120);
  float f[4] = {0, 0, 0, 0};
  object_attr_getfloat_array(x->zoomer, S("zoombox"), 4, f);
  EXPECT_FLOAT_EQ(f[2], 1);  // left alone
}

TEST(Navigator, AfterAResizeLandscapeTakesTheWidthPortraitTheHeight) {
  View wide(400, 200);
  View tall(100, 300);
  Palette pal(wide);
  t_navigatepalette *x = pal.x;
  ASSERT_TRUE(x);
  t_atom av[2];
  // A palette of 330 by 230 less the margin of 30 leaves 300 by 200 for the picture.
  atom_setfloat(av, 330);
  atom_setfloat(av + 1, 230);
  t_atom rv;
  object_method_typed(x, S("resizeaction"), 2, av, &rv);
  // A wide picture fills the width: 400 by 200 becomes 300 by 150.
  expect_rect(rect_of(x->picturebox), 15, 15, 300, 150);
  // The size from the resize also holds for another view's picture, so the tall one is fitted to
  // 200 high and not to 120.
  navigatepalette_update(x, nullptr, tall.obj());
  // A tall picture fills the height: 100 by 300 becomes about 66.7 by 200.
  expect_rect(rect_of(x->picturebox), 15, 15, 100.0 / 300 * 200, 200);
  expect_rect(rect_of(x->zoomer), 15, 15, 100.0 / 300 * 200, 200);
}

}  // namespace
