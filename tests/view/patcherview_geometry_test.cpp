/* The view's canvas geometry and snapshots without a display: fitting a
   rect by zooming, refusing an empty one, snapshots that leave zoom,
   scroll and selection alone, a holder that paints the background, the
   zoomed image's limits and the PNG export. */
#include <cmath>
#include <fstream>
#include <sstream>

#include "tests/support/figure_box.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

using namespace viewtest;
using zek::view::PatcherComponent;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

struct Holder {
  t_object ob;
};
long holder_paintsbackground(Holder *) { return 1; }
t_class *holder_class();
void *holder_new(t_symbol *, long, t_atom *) { return object_alloc(holder_class()); }
t_class *holder_class() {
  static t_class *c = [] {
    t_class *k = class_new("viewtestholder", (method)holder_new, nullptr, sizeof(Holder), nullptr, ATOM_VARIABLE, 0);
    class_addmethod(k, (method)holder_paintsbackground, "paintsbackground", ATOM_UNTYPED, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// The patcher is made before the constructor body runs and freed after the view that shows it. The
// figure class is set up here, so tests can add figure boxes as soon as a View exists.
struct View {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  PatcherComponent *pc = nullptr;
  explicit View(const char *window = nullptr) {
    figurebox_class("fig", 0);
    view = window ? make_view_in(patcher, window) : make_view(patcher);
    pc = component(view);
    pc->setSize(400, 300);
  }
  ~View() {
    object_free(view);
    object_free(patcher);
  }
  t_rect visible() {
    t_rect r;
    object_method(view, S("getvisiblecanvasrect"), &r);
    return r;
  }
};

bool set_visible(t_object *view, double x, double y, double w, double h) {
  t_atom av[4];
  atom_setfloat(av, x);
  atom_setfloat(av + 1, y);
  atom_setfloat(av + 2, w);
  atom_setfloat(av + 3, h);
  return object_attr_setvalueof(view, S("visiblecanvasrect"), 4, av) == 0;
}

}  // namespace

TEST(ViewGeometry, FittingARectZooms) {
  View v;
  figurebox(v.patcher, "fig", 10, 10, 40, 20);
  auto *vp = v.pc->getViewport();
  const double W = vp->getWidth(), H = vp->getHeight(), t = vp->getScrollBarThickness();
  struct Case {
    double x, y, w, h, zoom;
  };
  // The zoom is the viewport's side over the rect's, so a rect of W / 2 by H / 2 gives 2.
  const Case cases[] = {
      {0, 0, W, H, 1},            // the viewport's own size, no scroll bar on screen
      {10, 10, W / 2, H / 2, 2},  // half of it
  };
  // An ASSERT inside a lambda leaves just the lambda, so the cases after a failed one still run.
  auto check = [&](const Case &k) {
    SCOPED_TRACE(k.w);
    ASSERT_TRUE(set_visible(v.view, k.x, k.y, k.w, k.h));
    EXPECT_NEAR(patcherview_get_zoomfactor(v.view), k.zoom, 1e-6);
    t_rect r = v.visible();
    EXPECT_NEAR(r.x, k.x, 1);
    EXPECT_NEAR(r.y, k.y, 1);
  };
  for (const Case &k : cases) check(k);
  /* with both scroll bars on screen: a rect that fits without them, but
     not with them, is shown at full size */
  figurebox(v.patcher, "fig", 2000, 2000, 40, 20);
  // The cases above leave the zoom at 2. It goes back to 1 and the bounds are worked out again, so
  // the far box brings up both scroll bars.
  v.pc->ZoomTo(1);
  v.pc->doUpdateBounds();
  ASSERT_TRUE(vp->getHorizontalScrollBar().isVisible());
  ASSERT_TRUE(vp->getVerticalScrollBar().isVisible());
  // W - t / 2 lies between W - t, the room left beside a bar, and W, the room without one. The fit
  // has to count the bars as gone to give 1; dividing W - t by this width would give less.
  check({5, 5, W - t / 2, H - t / 2, 1});
  check({5, 5, (W - t) / 2, (H - t) / 2, 2});
  /* a zero side would divide by zero: refused, nothing changes */
  double zoom = patcherview_get_zoomfactor(v.view);
  EXPECT_FALSE(set_visible(v.view, 0, 0, 0, 100));
  EXPECT_FALSE(set_visible(v.view, 0, 0, 100, 0));
  EXPECT_EQ(patcherview_get_zoomfactor(v.view), zoom);
}

TEST(ViewSnapshots, LeaveZoomScrollAndSelectionAlone) {
  View v;
  t_jbox *b = figurebox(v.patcher, "fig", 600, 400, 60, 40);
  figurebox(v.patcher, "fig", 10, 10, 40, 20);
  // At zoom 1.5 the 400 by 300 component shows at most about 267 by 200 canvas units, so from 200
  // 100 the box at 600 400 is out of sight. The images below therefore cannot be copied from what
  // the view shows.
  v.pc->ZoomTo(1.5);
  t_pt p = {200, 100};
  v.pc->scrollViewportTo(&p, false);
  t_atom sel;
  atom_setobj(&sel, b);
  v.pc->setSelectedBoxes(1, &sel);
  const int vx = v.pc->getViewport()->getViewPositionX(), vy = v.pc->getViewport()->getViewPositionY();
  t_rect r = {600, 400, 60, 40};
  t_jsurface *whole = (t_jsurface *)object_method(v.view, S("getimage"), &r);
  ASSERT_NE(whole, nullptr);
  // 60 units give 60 pixels, so the image ignores the view's 1.5. The zoomed one below goes by its
  // own factor: 60 times 2 is 120.
  EXPECT_EQ(jgraphics_image_surface_get_width(whole), 60);
  jgraphics_surface_destroy(whole);
  t_jsurface *zoomed = (t_jsurface *)object_method(v.view, S("getzoomedimage"), &r, 2.0);
  ASSERT_NE(zoomed, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(zoomed), 120);
  jgraphics_surface_destroy(zoomed);
  t_jsurface *box = (t_jsurface *)object_method(v.view, S("getboximage"), b, &r);
  ASSERT_NE(box, nullptr);
  // The box image is four times the box: 60 by 40 becomes 240 by 160. Pixel 40 80 below is thus
  // point 10 20 of the box.
  EXPECT_EQ(jgraphics_image_surface_get_width(box), 240);
  EXPECT_EQ(jgraphics_image_surface_get_height(box), 160);
  t_jrgba c;
  jgraphics_image_surface_get_pixel(box, 40, 80, &c);
  EXPECT_NEAR(c.blue, FIGURE_BLUE, 0.02);
  jgraphics_surface_destroy(box);
  /* a box with no component here: null, and still nothing moved */
  t_object *stranger = test_patcher();
  t_jbox *other = figurebox(stranger, "fig", 10, 10, 40, 20);
  EXPECT_EQ(object_method(v.view, S("getboximage"), other, &r), nullptr);
  object_free(stranger);
  EXPECT_EQ(v.pc->getZoomFactor(), 1.5);
  EXPECT_EQ(v.pc->getViewport()->getViewPositionX(), vx);
  EXPECT_EQ(v.pc->getViewport()->getViewPositionY(), vy);
  EXPECT_EQ(v.pc->boxselectcount(), 1);
}

TEST(ViewSnapshots, HolderPaintingTheBackgroundIsStillInTheSnapshot) {
  // Registers the class first, since View is given the holder by name. Later calls return the same
  // class.
  holder_class();
  View v("viewtestholder");
  t_atom red[4];
  for (int i = 0; i < 4; i++) atom_setfloat(red + i, i == 0 || i == 3 ? 1 : 0);
  object_attr_setvalueof(v.patcher, S("bgcolor"), 4, red);
  juce::Component *content = v.pc->getPatcherContentComponent();
  juce::Image plain(juce::Image::ARGB, 50, 50, true);
  {
    juce::Graphics g(plain);
    content->paintEntireComponent(g, true);
  }
  // The image began clear and is still clear here, so the content left its background to the
  // holder. In the snapshot below the same point is red, so there the content paints it despite
  // the holder.
  EXPECT_EQ(plain.getPixelAt(20, 20).getAlpha(), 0);
  t_rect r = {0, 0, 50, 50};
  juce::Image snap = v.pc->createPatcherSnapshot(&r);
  EXPECT_EQ(snap.getPixelAt(20, 20), juce::Colour(255, 0, 0));
  EXPECT_FALSE(v.pc->getForcePaintBackground());
}

TEST(ViewSnapshots, ZoomedImageLimitsAndExport) {
  View v;
  figurebox(v.patcher, "fig", 10, 10, 40, 20);
  t_rect r = {0, 0, 100, 100};
  {
    ConsoleCapture console;
    EXPECT_EQ(object_method(v.view, S("getzoomedimage"), &r, 0.0), nullptr);
    EXPECT_EQ(object_method(v.view, S("getzoomedimage"), &r, std::nan("")), nullptr);
    // 5000 units at zoom 4 would be 20000 pixels wide, which is refused. With the zero and NaN
    // zooms that makes three refusals and three console messages.
    t_rect big = {0, 0, 5000, 100};
    EXPECT_EQ(object_method(v.view, S("getzoomedimage"), &big, 4.0), nullptr);
    EXPECT_EQ(console.texts().size(), 3u);
  }
  EXPECT_EQ(v.pc->getZoomFactor(), 1);
  juce::File file = juce::File::createTempFile(".png");
  object_method(v.view, S("doexportimage"), gensym(file.getFullPathName().toRawUTF8()), (void *)72, 0.0, 0.0, 80.0,
                60.0);
  juce::Image written = juce::ImageFileFormat::loadFrom(file);
  EXPECT_EQ(written.getWidth(), 80);
  EXPECT_EQ(written.getHeight(), 60);
  file.deleteFile();
  // -1 marks cx as unwritten. The first call passes null for both results and the second for the
  // last one alone, so either may be left out.
  double cx = -1;
  object_method(v.view, S("screentocanvas"), (void *)10, (void *)10, nullptr, nullptr);
  object_method(v.view, S("screentocanvas"), (void *)10, (void *)10, &cx, nullptr);
  EXPECT_NE(cx, -1);
}

/* the bundled demo, as a person would first see it */
TEST(ViewSnapshots, TheDemoPatcherShowsItsBoxesAndCords) {
  std::ifstream in("demos/arith.zekpat");
  std::stringstream text;
  text << in.rdbuf();
  t_object *reader = jsonreader_new();
  t_atom result;
  // Set to null first, so a parse that stores nothing ends at the assert below and not on a stray
  // pointer.
  atom_setobj(&result, nullptr);
  jsonreader_parse(reader, text.str().c_str(), &result);
  object_free(reader);
  t_dictionary *doc = (t_dictionary *)atom_getobj(&result);
  ASSERT_TRUE(doc);
  t_object *inner = nullptr;
  dictionary_getdictionary(doc, S("patcher"), &inner);
  t_atom a;
  atom_setobj(&a, inner);
  loadbang_clearqueue();
  t_object *p = (t_object *)object_new_typed(S("nobox"), S("jpatcher"), 1, &a);
  loadbang_clearqueue();
  // inner came out of doc and is not freed separately, so doc is kept until the patcher has been
  // built from it.
  object_free(doc);
  ASSERT_TRUE(p);
  /* without definition files no default colour is set: give boxes and
     cords the colours a definition would */
  t_atom dark[4];
  for (int i = 0; i < 4; i++) atom_setfloat(dark + i, i == 3 ? 1 : 0.3);
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b))
    object_attr_setvalueof(b, S("color"), 4, dark);
  for (t_object *l = jpatcher_get_firstline(p); l; l = jpatchline_get_nextline(l))
    object_attr_setvalueof(l, S("color"), 4, dark);
  t_object *view = make_view(p);
  PatcherComponent *pc = component(view);
  pc->setSize(600, 400);
  EXPECT_GT(pc->getBoxComponents().size(), 4u);
  EXPECT_GT(pc->getLineComponents().size(), 2u);
  juce::Image im = pc->createPatcherSnapshot(nullptr);
  if (getenv("ZEK_VIEW_DUMP")) {
    juce::File f = juce::File(getenv("ZEK_VIEW_DUMP")).getChildFile("demo.png");
    // The toolkit's file stream appends to a file that exists, so an older dump has to go first.
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(im, out);
  }
  /* every box shows its frame: some pixel of its rect is not the background */
  for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
    t_rect r;
    jbox_get_patching_rect(b, &r);
    bool drawn = false;
    // Scans one row, a pixel below the box's top, and stops at the first pixel unlike the image's
    // corner, which stands for the background. Canvas coordinates are used directly as image
    // coordinates.
    for (int x = (int)r.x; x < (int)(r.x + r.width) && !drawn; x++)
      drawn = im.getPixelAt(x, (int)(r.y + 1)) != im.getPixelAt(0, 0);
    EXPECT_TRUE(drawn) << jbox_getclassname((t_jbox *)b)->s_name;
  }
  object_free(view);
  object_free(p);
}
