/* Box components without a display: components follow the model (load,
   z-order, background, hiding), the frame, inlets, fill and highlights
   as painted pixels at several zooms, the paint context's life, image
   buffering limits, and box layers. */
#include <cmath>
#include <set>

#include "kernel/memory/heap.h"
#include "tests/support/figure_box.h"
#include "tests/support/patcher_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/box/BoxFrameCache.h"
#include "view/cords/PatchlineComponent.h"
#include "view/box/TextfieldComponent.h"
#include "zek/zek_boxlayer.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"

using namespace viewtest;
using zek::view::BoxComponent;
using zek::view::BoxFrameCache;
using zek::view::PatcherComponent;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

constexpr long IO = 0x8000, FILL = 0x10000, INLAST = 0x4;

struct View {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  PatcherComponent *pc = nullptr;
  explicit View(bool now = true) {
    patchercomponent_setboxfadetime(nullptr, nullptr, 1, one_long(0));
    if (now) open();
  }
  void open() {
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(400, 300);
  }
  ~View() {
    if (view) object_free(view);
    object_free(patcher);
  }
  static t_atom *one_long(long v) {
    static t_atom a;
    atom_setlong(&a, v);
    return &a;
  }
  BoxComponent *of(t_jbox *b) { return dynamic_cast<BoxComponent *>(pc->boxComponentFromBox((t_object *)b)); }
  /* the canvas rect as the view paints it */
  juce::Image paint(double x, double y, double w, double h, const char *dump = nullptr) {
    t_rect r = {x, y, w, h};
    juce::Image im = pc->createPatcherSnapshot(&r);
    /* ZEK_VIEW_DUMP=folder keeps the pictures for a person to look at */
    if (dump && getenv("ZEK_VIEW_DUMP")) {
      juce::File f = juce::File(getenv("ZEK_VIEW_DUMP")).getChildFile(juce::String(dump) + ".png");
      f.deleteFile();
      juce::FileOutputStream out(f);
      juce::PNGImageFormat().writeImageToStream(im, out);
    }
    return im;
  }
};

juce::Colour px(const juce::Image &im, int x, int y) { return im.getPixelAt(x, y); }
::testing::AssertionResult near(juce::Colour a, juce::Colour b, int tol = 2) {
  if (std::abs(a.getRed() - b.getRed()) <= tol && std::abs(a.getGreen() - b.getGreen()) <= tol &&
      std::abs(a.getBlue() - b.getBlue()) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.toDisplayString(true) << " is not " << b.toDisplayString(true);
}
const juce::Colour RED(255, 0, 0), GREEN(0, 255, 0), WHITE(255, 255, 255), FIGURE(40, 120, 200),
    MAGENTA(255, 0, 255);

/* Compares with the picture in tests/view/box/golden, per channel within 2;
   ZEK_UPDATE_GOLDEN=1 writes the picture instead (then look at it). */
void expect_golden(const juce::Image &im, const std::string &name) {
  juce::File f = juce::File::getCurrentWorkingDirectory().getChildFile("tests/view/box/golden/" + name + ".png");
  if (getenv("ZEK_UPDATE_GOLDEN")) {
    f.getParentDirectory().createDirectory();
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(im, out);
    return;
  }
  juce::Image golden = juce::ImageFileFormat::loadFrom(f);
  ASSERT_TRUE(golden.isValid()) << name;
  ASSERT_EQ(golden.getBounds(), im.getBounds()) << name;
  EXPECT_LE(max_difference(im, golden), 2) << name;
}

std::vector<t_object *> layer_order(juce::Component *layer) {
  std::vector<t_object *> out;
  for (int i = 0; i < layer->getNumChildComponents(); i++)
    if (auto *c = dynamic_cast<zek::view::SelectableComponent *>(layer->getChildComponent(i)))
      out.push_back(c->getObject());
  return out;
}

}  // namespace

/* A view made after a document was freed takes the document's blocks: its
   box and cord components come from the kernel's heap, which hands back
   what was freed of their size before it carves fresh memory. */
TEST(BoxSync, AViewTakesTheBlocksAFreedDocumentLeftInTheKernelHeap) {
  figurebox_class("fig", 0);
  View v(false);
  std::vector<t_jbox *> boxes;
  for (int i = 0; i < 40; i++) boxes.push_back(figurebox(v.patcher, "fig", 10 + (i % 8) * 70, 10 + (i / 8) * 50, 60, 30));
  for (int i = 0; i < 20; i++) ASSERT_NE(cord(v.patcher, boxes[i], 0, boxes[i + 20], 0), nullptr);
  std::set<void *> freed;
  for (long size : {(long)sizeof(BoxComponent), (long)sizeof(zek::view::PatchlineComponent)}) {
    std::vector<void *> blocks;
    for (int i = 0; i < 60; i++) blocks.push_back(sysmem_newptr(size));
    for (void *b : blocks) {
      freed.insert(b);
      sysmem_freeptr(b);
    }
  }
  v.open();
  std::vector<zek::view::SelectableComponent *> all(v.pc->getBoxComponents());
  all.insert(all.end(), v.pc->getLineComponents().begin(), v.pc->getLineComponents().end());
  ASSERT_EQ(all.size(), 60u);
  for (auto *c : all) {
    void *block = dynamic_cast<void *>(c);
    /* a visible heap's freed blocks are the system's: not handed again */
    if (!zek_heap_visible()) {
      EXPECT_TRUE(freed.count(block)) << c->getType()->s_name;
    }
    EXPECT_EQ(sysmem_ptrsize(block), dynamic_cast<BoxComponent *>(c) ? (long)sizeof(BoxComponent)
                                                                      : (long)sizeof(zek::view::PatchlineComponent));
  }
  /* closing the view gives them back to the heap */
  object_free(v.view);
  v.view = nullptr;
  std::vector<void *> again;
  for (int i = 0; i < 40; i++) again.push_back(sysmem_newptr((long)sizeof(BoxComponent)));
  long reused = 0;
  for (void *b : again) reused += freed.count(b) ? 1 : 0;
  for (void *b : again) sysmem_freeptr(b);
  if (!zek_heap_visible()) {
    EXPECT_EQ(reused, 40);
  }
}

/* A view opened on a loaded patcher makes its cord components when first
   painted or asked: a cord freed or hidden meanwhile, one made meanwhile,
   and the picture and order come out as in a view that made them at once. */
TEST(BoxSync, CordComponentsMadeWhenFirstNeededEqualThoseMadeAtOnce) {
  figurebox_class("fig", 0);
  View v(false);
  std::vector<t_jbox *> boxes;
  for (int i = 0; i < 12; i++) boxes.push_back(figurebox(v.patcher, "fig", 10 + (i % 4) * 90, 10 + (i / 4) * 80, 60, 30));
  std::vector<t_object *> cords;
  for (int i = 0; i < 8; i++) cords.push_back((t_object *)cord(v.patcher, boxes[i], 0, boxes[i + 4], 0));
  v.open();
  t_object *eager = make_view(v.patcher);
  PatcherComponent *pe = component(eager);
  pe->setSize(400, 300);
  ASSERT_EQ(pe->getLineComponents().size(), 8u);
  EXPECT_TRUE(v.pc->lineComponentsPending());
  /* what happens to cords before the lazy view needs them */
  object_free(cords[3]);
  cords.erase(cords.begin() + 3);
  object_attr_setchar(cords[1], S("hidden"), 1);
  object_attr_setlong(v.view, S("locked"), 1);
  object_attr_setlong(eager, S("locked"), 1);
  t_pt moved = {30, 40};
  jbox_set_position((t_object *)boxes[0], &moved);
  pump();
  EXPECT_TRUE(v.pc->lineComponentsPending());
  juce::Image lazy = v.paint(0, 0, 400, 300);
  EXPECT_FALSE(v.pc->lineComponentsPending());
  t_rect all = {0, 0, 400, 300};
  juce::Image at_once = pe->createPatcherSnapshot(&all);
  ASSERT_EQ(lazy.getBounds(), at_once.getBounds());
  long differing = 0;
  for (int y = 0; y < lazy.getHeight(); y++)
    for (int x = 0; x < lazy.getWidth(); x++) differing += lazy.getPixelAt(x, y) != at_once.getPixelAt(x, y);
  EXPECT_EQ(differing, 0);
  auto objects = [](PatcherComponent *pc) {
    std::vector<std::pair<t_object *, bool>> r;
    for (auto *c : pc->getLineComponents()) r.push_back({c->getObject(), c->isVisible()});
    return r;
  };
  EXPECT_EQ(objects(v.pc), objects(pe));
  EXPECT_EQ(layer_order(v.pc->getCordsLayer()), layer_order(pe->getCordsLayer()));
  /* a cord made while they are pending joins them in front */
  View w(false);
  t_jbox *a = figurebox(w.patcher, "fig", 10, 10, 60, 30), *b = figurebox(w.patcher, "fig", 10, 100, 60, 30);
  t_object *first = (t_object *)cord(w.patcher, a, 0, b, 0);
  w.open();
  ASSERT_TRUE(w.pc->lineComponentsPending());
  t_object *second = (t_object *)cord(w.patcher, b, 0, a, 0);
  EXPECT_EQ(layer_order(w.pc->getCordsLayer()), (std::vector<t_object *>{first, second}));
  object_free(eager);
}

TEST(BoxSync, LoadMakesOneComponentEachInModelOrderAndOneBoundsUpdate) {
  figurebox_class("fig", 0);
  View v;
  std::vector<t_jbox *> boxes;
  long before = v.pc->getUpdateBoundsCount();
  for (int i = 0; i < 100; i++) boxes.push_back(figurebox(v.patcher, "fig", 10 + (i % 10) * 70, 10 + (i / 10) * 50, 60, 30));
  for (int i = 0; i < 50; i++) ASSERT_NE(cord(v.patcher, boxes[i], 0, boxes[i + 50], 0), nullptr);
  EXPECT_EQ(v.pc->getUpdateBoundsCount(), before);
  pump();
  EXPECT_EQ(v.pc->getUpdateBoundsCount(), before + 1);
  EXPECT_EQ(v.pc->getBoxComponents().size(), 100u);
  EXPECT_EQ(v.pc->getLineComponents().size(), 50u);
  EXPECT_EQ(v.pc->getForegroundLayer()->getNumChildComponents(), 100);
  EXPECT_EQ(v.pc->getCordsLayer()->getNumChildComponents(), 50);
  std::vector<t_object *> model;
  for (t_object *b = jpatcher_get_firstobject(v.patcher); b; b = jbox_get_nextobject(b)) model.push_back(b);
  EXPECT_EQ(layer_order(v.pc->getForegroundLayer()), model);
  /* a view opened on the loaded patcher announces the same */
  t_object *second = make_view(v.patcher);
  PatcherComponent *pc2 = component(second);
  EXPECT_EQ(pc2->getBoxComponents().size(), 100u);
  EXPECT_EQ(pc2->getLineComponents().size(), 50u);
  EXPECT_EQ(layer_order(pc2->getForegroundLayer()), model);
  object_free(second);
}

TEST(BoxSync, BackgroundFlagMovesBetweenLayersInModelOrder) {
  figurebox_class("fig", 0);
  View v;
  t_jbox *a = figurebox(v.patcher, "fig", 10, 10, 40, 20);
  t_jbox *b = figurebox(v.patcher, "fig", 60, 10, 40, 20);
  t_jbox *c = figurebox(v.patcher, "fig", 110, 10, 40, 20);
  using L = std::vector<t_object *>;
  struct Case {
    t_jbox *box;
    long background;
    L fg, bg;
  };
  const Case cases[] = {
      {b, 1, {(t_object *)a, (t_object *)c}, {(t_object *)b}},
      {a, 1, {(t_object *)c}, {(t_object *)a, (t_object *)b}},
      {b, 0, {(t_object *)b, (t_object *)c}, {(t_object *)a}},
      {a, 0, {(t_object *)a, (t_object *)b, (t_object *)c}, {}},
  };
  for (const Case &k : cases) {
    jbox_set_background((t_object *)k.box, k.background);
    L fg = layer_order(v.pc->getForegroundLayer()), bg = layer_order(v.pc->getBackgroundLayer());
    /* the model keeps background boxes at the head; each layer follows it */
    L model;
    for (t_object *o = jpatcher_get_firstobject(v.patcher); o; o = jbox_get_nextobject(o))
      if (!jbox_get_background(o)) model.push_back(o);
    EXPECT_EQ(fg, model);
    EXPECT_EQ(fg.size(), k.fg.size());
    EXPECT_EQ(bg.size(), k.bg.size());
    for (t_object *o : k.bg) EXPECT_EQ(v.of((t_jbox *)o)->getParentComponent(), v.pc->getBackgroundLayer());
  }
}

/* A view opened on a patcher of background and foreground boxes stacks
   each layer as the view that watched every box being made and moved
   between the layers. */
TEST(BoxSync, AViewOpenedLaterStacksBothLayersAsAViewThatWatched) {
  figurebox_class("fig", 0);
  View v;
  std::vector<t_jbox *> boxes;
  for (int i = 0; i < 9; i++) boxes.push_back(figurebox(v.patcher, "fig", 10 + 50 * i, 10, 40, 20));
  for (int i : {1, 4, 5, 8}) jbox_set_background((t_object *)boxes[i], 1);
  jbox_set_background((t_object *)boxes[4], 0);
  jbox_set_background((t_object *)boxes[0], 1);
  t_object *second = make_view(v.patcher);
  PatcherComponent *pc2 = component(second);
  using L = std::vector<t_object *>;
  L fgModel, bgModel;
  for (t_object *o = jpatcher_get_firstobject(v.patcher); o; o = jbox_get_nextobject(o))
    (jbox_get_background(o) ? bgModel : fgModel).push_back(o);
  EXPECT_EQ(layer_order(pc2->getForegroundLayer()), layer_order(v.pc->getForegroundLayer()));
  EXPECT_EQ(layer_order(pc2->getBackgroundLayer()), layer_order(v.pc->getBackgroundLayer()));
  EXPECT_EQ(layer_order(pc2->getForegroundLayer()), fgModel);
  EXPECT_EQ(layer_order(pc2->getBackgroundLayer()), bgModel);
  object_free(second);
}

TEST(BoxSync, HidingFontchangedAndFree) {
  figurebox_class("fig", 0);
  figurebox_log().clear();
  View v;
  t_jbox *a = figurebox(v.patcher, "fig", 10, 10, 40, 20);
  BoxComponent *c = v.of(a);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(figurebox_log(), (std::vector<std::string>{"patcherview_notify_locked", "patcherview_notify_presentation",
                                                       "newpatcherview"}));
  jbox_set_hidden((t_object *)a, 1);
  EXPECT_FALSE(c->isVisible());
  jbox_set_hidden((t_object *)a, 0);
  EXPECT_TRUE(c->isVisible());
  juce::Rectangle<int> bounds = c->getBounds();
  jpatcher_boxnotify((t_jpatcher *)v.patcher, a, S("fontchanged"));
  EXPECT_EQ(c->getBounds(), bounds);
  EXPECT_TRUE(c->isVisible());
  EXPECT_EQ(c->getParentComponent(), v.pc->getForegroundLayer());
  figurebox_log().clear();
  object_method(v.patcher, S("deleteobj"), a);
  pump();
  EXPECT_EQ(v.pc->boxComponentFromBox((t_object *)a), nullptr);
  EXPECT_EQ(figurebox_log(), std::vector<std::string>{"freepatcherview"});
}

/* The view decides from the records whether a box is hidden in it: the
   same answer as jbox_hiddenforview in every lock and presentation state,
   and the component shows accordingly. */
TEST(BoxSync, HiddenInTheViewAsTheBoxAnswersInEveryState) {
  figurebox_class("fig", 0);
  for (int locked = 0; locked < 2; locked++) {
    View v(false);
    object_attr_setlong(v.patcher, S("boxanimatetime"), 0);
    v.open();
    /* the lock a view takes from its patcher, set here on the view alone */
    ((t_patcherview *)v.view)->locked = (char)locked;
    ASSERT_EQ(object_attr_getlong(v.view, S("locked")) != 0, locked != 0);
    t_jbox *a = figurebox(v.patcher, "fig", 10, 10, 40, 20);
    BoxComponent *c = v.of(a);
    ASSERT_NE(c, nullptr);
    for (int k = 0; k < 8; k++) {
      const char hidden = k & 1, inpresentation = (k >> 1) & 1, presenting = (k >> 2) & 1;
      object_attr_setchar(v.view, S("presentation"), presenting);
      object_attr_setchar((t_object *)a, S("presentation"), inpresentation);
      jbox_set_hidden((t_object *)a, hidden);
      pump();
      const bool expected = jbox_hiddenforview(a, v.view) != 0;
      EXPECT_EQ(expected, (hidden && locked) || (!inpresentation && presenting)) << locked << k;
      EXPECT_EQ(v.pc->isBoxHiddenHere((t_object *)a), expected) << locked << k;
      EXPECT_EQ(c->isVisible(), !expected) << locked << k;
    }
    EXPECT_FALSE(v.pc->isBoxHiddenHere(nullptr));
  }
}

/* ---- painting ---- */

struct PaintCase {
  const char *cls;
  long flags;
  double zoom;
};

TEST(BoxPaint, FrameUnderOrOverInletsAndFillAtEachZoom) {
  const PaintCase cases[] = {
      {"fig_plain", 0, 1},     {"fig_plain", 0, 1.5},     {"fig_plain", 0, 2},
      {"fig_last", INLAST, 1}, {"fig_last", INLAST, 2},   {"fig_io", IO, 1},
      {"fig_io", IO, 1.5},     {"fig_io", IO, 2},         {"fig_fill", FILL, 1},
      {"fig_fill", FILL, 2},   {"fig_all", IO | FILL | INLAST, 1.5},
  };
  for (const PaintCase &k : cases) {
    SCOPED_TRACE(std::string(k.cls) + " zoom " + std::to_string(k.zoom));
    figurebox_class(k.cls, k.flags);
    View v;
    t_atom mag[4];
    for (int i = 0; i < 4; i++) atom_setfloat(mag + i, i == 1 ? 0 : 1);
    object_attr_setvalueof(v.patcher, S("locked_iocolor"), 4, mag);
    t_jbox *b = figurebox(v.patcher, k.cls, 20, 20, 60, 40, 1, 2);
    v.pc->ZoomTo(k.zoom);
    std::string name = std::string(k.cls) + "_" + std::to_string((int)(k.zoom * 10));
    juce::Image im = v.paint(20, 20, 60, 40, name.c_str());
    expect_golden(im, name);
    const double z = k.zoom;
    ASSERT_EQ(im.getWidth(), (int)std::lround(60 * z));
    auto at = [&](double cx, double cy) { return px(im, (int)(cx * z), (int)(cy * z)); };
    /* the frame's left edge lies under the figure unless drawn last */
    /* at 1.5 the margin's whole pixels (5 for 4.5) move the box half a pixel */
    EXPECT_TRUE(near(at(z == 1.5 ? 2.0 : 1.5, 20), (k.flags & INLAST) ? RED : FIGURE));
    EXPECT_TRUE(near(at(59, 20), RED));
    EXPECT_TRUE(near(at(45, 20), (k.flags & FILL) ? GREEN : WHITE));
    t_rect io;
    double radius;
    ASSERT_EQ(jbox_ioplacement(b, v.view, 1, &io, &radius, 1), 0);
    juce::Colour outlet = at(io.x + io.width / 2, io.y + io.height / 2);
    if ((k.flags & IO) && !(k.flags & INLAST)) EXPECT_TRUE(near(outlet, MAGENTA));
    if (!(k.flags & IO)) EXPECT_FALSE(near(outlet, MAGENTA, 60));
    EXPECT_EQ(patcherview_get_jgraphics(v.view), nullptr);
  }
}

TEST(BoxPaint, NoInletsInPresentationAndSelectionLooksTheSame) {
  figurebox_class("fig_io", IO);
  View v;
  t_atom mag[4];
  for (int i = 0; i < 4; i++) atom_setfloat(mag + i, i == 1 ? 0 : 1);
  object_attr_setvalueof(v.patcher, S("locked_iocolor"), 4, mag);
  t_jbox *b = figurebox(v.patcher, "fig_io", 20, 20, 60, 40, 1, 2, "@presentation 1 @presentation_rect 20 20 60 40");
  t_rect io;
  double radius;
  ASSERT_EQ(jbox_ioplacement(b, v.view, 1, &io, &radius, 1), 0);
  juce::Image plain = v.paint(20, 20, 60, 40);
  EXPECT_TRUE(near(px(plain, (int)(io.x + io.width / 2), (int)(io.y + io.height / 2)), MAGENTA));
  t_atom a;
  atom_setobj(&a, b);
  v.pc->setSelectedBoxes(1, &a);
  ASSERT_EQ(v.pc->boxselectcount(), 1);
  juce::Image selected = v.paint(20, 20, 60, 40);
  for (int y = 0; y < plain.getHeight(); y++)
    for (int x = 0; x < plain.getWidth(); x++) ASSERT_EQ(plain.getPixelAt(x, y), selected.getPixelAt(x, y));
  object_attr_setlong(v.view, S("presentation"), 1);
  ASSERT_TRUE(v.of(b)->isVisible());
  juce::Image shown = v.paint(20, 20, 60, 40);
  EXPECT_TRUE(near(px(shown, (int)(io.x + io.width / 2), (int)(io.y + io.height / 2)), RED));
}

TEST(BoxPaint, DragHoverAndFileDrag) {
  figurebox_class("fig_plain", 0);
  View v;
  t_jbox *b = figurebox(v.patcher, "fig_plain", 20, 20, 60, 40);
  juce::Colour before = px(v.paint(20, 20, 60, 40), 50, 4);
  b->b_draghover = 1;
  v.of(b)->repaint();
  juce::Colour hover = px(v.paint(20, 20, 60, 40), 50, 4);
  EXPECT_TRUE(near(before, WHITE));
  EXPECT_LT(hover.getRed(), 230);
  EXPECT_GT(hover.getBlue(), hover.getRed());
  b->b_draghover = 0;
  v.of(b)->repaint();
  v.of(b)->setFileDragOver(true);
  juce::Colour file = px(v.paint(20, 20, 60, 40), 50, 1);
  EXPECT_GT(file.getBlue(), 100);
  EXPECT_FALSE(near(file, RED, 30));
}

TEST(BoxPaint, ImageBufferingUpToZoomFourAndFourMegapixels) {
  figurebox_class("fig_plain", 0);
  View v;
  t_jbox *small = figurebox(v.patcher, "fig_plain", 20, 20, 60, 40);
  /* 706 x 406 units with the margin, over 4 M pixels at zoom 4 */
  t_jbox *large = figurebox(v.patcher, "fig_plain", 100, 20, 700, 400);
  struct Case {
    double zoom;
    bool small, large;
  };
  for (const Case &k : {Case{1, true, true}, Case{4, true, false}, Case{4.5, false, false}}) {
    v.pc->ZoomTo(k.zoom);
    EXPECT_EQ(v.of(small)->getCachedComponentImage() != nullptr, k.small) << k.zoom;
    EXPECT_EQ(v.of(large)->getCachedComponentImage() != nullptr, k.large) << k.zoom;
  }
  object_attr_setlong(small, S("useimagebuffer"), 0);
  v.pc->ZoomTo(1);
  EXPECT_EQ(v.of(small)->getCachedComponentImage(), nullptr);
}

TEST(BoxPaint, MarginAndContextSize) {
  figurebox_class("fig_plain", 0);
  View v;
  t_jbox *b = figurebox(v.patcher, "fig_plain", 20, 20, 60, 40);
  for (double z : {1.0, 1.5, 2.0, 0.5}) {
    v.pc->ZoomTo(z);
    BoxComponent *c = v.of(b);
    int m = juce::roundToIntAccurate(3 * z);
    EXPECT_EQ(c->getWidth(), std::lround((60 + 6) * z)) << z;
    /* the figure starts one unit into the box, m pixels into the component */
    juce::Image im = c->createComponentSnapshot(c->getLocalBounds());
    EXPECT_TRUE(near(im.getPixelAt(m + (int)std::ceil(1 * z) + 1, c->getHeight() / 2), FIGURE)) << z;
    EXPECT_EQ(patcherview_get_jgraphics(v.view), nullptr);
  }
}

/* ---- layers ---- */

TEST(BoxLayers, DrawnOnceRedrawnOnZoomAndResize) {
  figurebox_class("fig_layer", 0, true);
  View v;
  t_jbox *b = figurebox(v.patcher, "fig_layer", 20, 20, 60, 40);
  BoxComponent *c = v.of(b);
  auto paint_once = [&] { c->createComponentSnapshot(c->getLocalBounds()); };
  figurebox_layer_draws() = 0;
  paint_once();
  paint_once();
  EXPECT_EQ(figurebox_layer_draws(), 1);
  v.pc->ZoomTo(2);
  paint_once();
  EXPECT_EQ(figurebox_layer_draws(), 2);
  t_object *layer = c->getLayer(S("figure"), false);
  ASSERT_NE(layer, nullptr);
  /* 4 to 8 through the controller alone: the image stays at scale 4 and is drawn scaled */
  v.pc->ZoomTo(4);
  paint_once();
  long drawn = figurebox_layer_draws();
  v.pc->getZoomController()->ZoomTo(8);
  juce::Image im = c->createComponentSnapshot(c->getLocalBounds());
  EXPECT_EQ(figurebox_layer_draws(), drawn);
  EXPECT_TRUE(near(im.getPixelAt(24 + 40, im.getHeight() / 2), FIGURE));
  v.pc->ZoomTo(1);
  paint_once();
  drawn = figurebox_layer_draws();
  t_rect r = {20, 20, 61, 40};
  jbox_set_patching_rect((t_object *)b, &r);
  paint_once();
  EXPECT_EQ(figurebox_layer_draws(), drawn + 1);
}

TEST(BoxLayers, InvalidateWithoutViewOrNameReachesEveryView) {
  figurebox_class("fig_layer", 0, true);
  View v;
  t_jbox *b = figurebox(v.patcher, "fig_layer", 20, 20, 60, 40);
  t_object *second = make_view(v.patcher);
  PatcherComponent *pc2 = component(second);
  pc2->setSize(400, 300);
  auto *c1 = v.of(b);
  auto *c2 = dynamic_cast<BoxComponent *>(pc2->boxComponentFromBox((t_object *)b));
  c1->createComponentSnapshot(c1->getLocalBounds());
  c2->createComponentSnapshot(c2->getLocalBounds());
  figurebox_layer_draws() = 0;
  c1->createComponentSnapshot(c1->getLocalBounds());
  c2->createComponentSnapshot(c2->getLocalBounds());
  EXPECT_EQ(figurebox_layer_draws(), 0);
  EXPECT_EQ(jbox_invalidate_layer((t_object *)b, nullptr, nullptr), 0);
  c1->createComponentSnapshot(c1->getLocalBounds());
  c2->createComponentSnapshot(c2->getLocalBounds());
  EXPECT_EQ(figurebox_layer_draws(), 2);
  EXPECT_EQ(jbox_remove_layer((t_object *)b, v.view, S("figure")), 0);
  EXPECT_EQ(c1->getLayer(S("figure"), false), nullptr);
  EXPECT_EQ(jbox_remove_layer((t_object *)b, v.view, S("figure")), -1);
  EXPECT_EQ(jbox_invalidate_layer((t_object *)b, v.view, S("nosuch")), -1);
  object_free(second);
}

TEST(BoxLayers, SizeZeroTakesTheViewRectAndBadArgumentsFail) {
  figurebox_class("fig_plain", 0);
  View v;
  t_jbox *b = figurebox(v.patcher, "fig_plain", 20, 20, 60, 40, 1, 1,
                        "@presentation 1 @presentation_rect 10 10 30 20");
  object_attr_setlong(v.view, S("presentation"), 1);
  t_symbol *name = S("mine");
  EXPECT_EQ(jbox_start_layer(nullptr, v.view, name, 0, 0), nullptr);
  EXPECT_EQ(jbox_start_layer((t_object *)b, v.view, nullptr, 0, 0), nullptr);
  t_jgraphics *g = jbox_start_layer((t_object *)b, v.view, name, 0, 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(jbox_end_layer((t_object *)b, v.view, name), 0);
  EXPECT_EQ(jbox_end_layer((t_object *)b, v.view, name), -1);
  /* the image is the presentation rect's size */
  EXPECT_EQ(jbox_start_layer((t_object *)b, v.view, name, 30, 20), nullptr);
  EXPECT_NE(jbox_start_layer((t_object *)b, v.view, name, 31, 20), nullptr);
  jbox_end_layer((t_object *)b, v.view, name);
  /* no context to paint into outside a paint */
  EXPECT_EQ(jbox_paint_layer((t_object *)b, v.view, name, 0, 0), -1);
  /* a side over the cap: no image, one line */
  ConsoleCapture console;
  EXPECT_EQ(jbox_start_layer((t_object *)b, v.view, S("huge"), 20000, 10), nullptr);
  long lines = 0;
  for (const std::string &t : console.texts()) lines += t.find("over 16384") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST(BoxPaint, InletAndOutletBoxesDrawTheirLabel) {
  View v;
  for (const char *cls : {"inlet", "outlet"}) {
    char text[128];
    snprintf(text, sizeof text, "@zekclass %s @patching_rect 20 20 30 30", cls);
    t_dictionary *d = box_dict(text);
    t_atom a, rv = {};
    atom_setobj(&a, d);
    jpatcher_newobject((t_jpatcher *)v.patcher, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    t_object *b = (t_object *)atom_getobj(&rv);
    ASSERT_TRUE(b) << cls;
    juce::Image im = v.paint(20, 20, 30, 30);
    /* the label is white on the box's middle square */
    long white = 0;
    for (int y = 9; y < 21; y++)
      for (int x = 9; x < 21; x++) white += near(px(im, x, y), WHITE, 40);
    EXPECT_GT(white, 3) << cls;
    object_method(v.patcher, S("deleteobj"), b);
    pump();
  }
}

/* The white of an inlet or outlet box label in a w-wide square: as the
   picture of a box, or as the label alone drawn the way the box draws it */
std::vector<bool> label_mask(const juce::Image &im, int w) {
  std::vector<bool> m;
  for (int y = (int)(0.2 * w); y < (int)(0.8 * w); y++)
    for (int x = (int)(0.2 * w); x < (int)(0.8 * w); x++) m.push_back(near(px(im, x, y), WHITE, 60));
  return m;
}
std::vector<bool> label_mask(const char *label, int w) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, w, w);
  t_jgraphics *g = jgraphics_create(s);
  t_jrgba grey = {164 / 255.0, 164 / 255.0, 164 / 255.0, 1}, white = {1, 1, 1, 1};
  t_jfont *font = jfont_create("Arial", 0, 1, 0.45 * w);
  t_jtextlayout *l = jtextlayout_withbgcolor(g, &grey);
  jtextlayout_set(l, label, font, 0.2 * w, 0.2 * w, 0.6 * w, 0.6 * w, 36, 0);
  jtextlayout_settextcolor(l, &white);
  jtextlayout_draw(l, g);
  jtextlayout_destroy(l);
  jfont_destroy(font);
  jgraphics_destroy(g);
  std::vector<bool> m;
  for (int y = (int)(0.2 * w); y < (int)(0.8 * w); y++)
    for (int x = (int)(0.2 * w); x < (int)(0.8 * w); x++) {
      t_jrgba c;
      jgraphics_image_surface_get_pixel(s, x, y, &c);
      m.push_back(c.red > 0.76 && c.green > 0.76 && c.blue > 0.76 && c.alpha > 0.5);
    }
  jgraphics_surface_destroy(s);
  return m;
}
/* which of the labels a box could draw its picture reads as */
std::string label_read(const juce::Image &im, int w) {
  std::vector<bool> seen = label_mask(im, w);
  std::string best;
  long fewest = -1;
  for (const char *label : {"i", "o", "1", "2", "3", "4"}) {
    std::vector<bool> want = label_mask(label, w);
    long differ = 0;
    for (size_t i = 0; i < seen.size(); i++) differ += seen[i] != want[i];
    if (fewest < 0 || differ < fewest) fewest = differ, best = label;
  }
  return best;
}

/* Inside a subpatcher the inlet and outlet boxes draw their numbers on
   the holding box, counted from 1 in left-to-right order, and renumber
   when a box moves; at the top level they draw i and o. */
TEST(BoxPaint, InletAndOutletBoxLabelsCountFromOneLeftToRight) {
  patchercomponent_setboxfadetime(nullptr, nullptr, 1, View::one_long(0));
  t_object *top = test_patcher();
  t_object *holder = text_box(top, "p sub");
  ASSERT_TRUE(holder);
  t_object *inner = jbox_get_object(holder);
  ASSERT_EQ(object_classname(inner), S("jpatcher"));
  t_object *view = make_view(inner);
  PatcherComponent *pc = component(view);
  pc->setSize(400, 300);
  /* the patcher's redraws wait in the system queue */
  sysqelem_setflushinterval(0, nullptr);
  auto read = [&](t_object *box) {
    sysqelem_dequeue();
    pump();
    t_rect r;
    jbox_get_patching_rect(box, &r);
    t_rect area = {r.x, r.y, r.width, r.height};
    return label_read(pc->createPatcherSnapshot(&area), (int)r.width);
  };
  auto io_box = [&](const char *cls, double x, double y) {
    char attrs[128];
    snprintf(attrs, sizeof attrs, "@zekclass %s @patching_rect %g %g 30 30", cls, x, y);
    t_object *b = dict_box(inner, attrs);
    pump();
    return b;
  };
  std::vector<t_object *> ins;
  t_object *out = io_box("outlet", 20, 200);
  for (double x : {20, 100, 180}) {
    ins.push_back(io_box("inlet", x, 20));
    for (size_t i = 0; i < ins.size(); i++)
      EXPECT_EQ(read(ins[i]), std::to_string(i + 1)) << ins.size() << " inlets, box " << i;
    EXPECT_EQ(read(out), "1") << ins.size() << " inlets";
  }
  EXPECT_EQ(jbox_numinlets((t_jbox *)holder), 3);
  /* the last one moves to the left: it is the first now */
  t_rect r = {5, 20, 30, 30};
  jbox_set_patching_rect(ins[2], &r);
  pump();
  EXPECT_EQ(read(ins[2]), "1");
  EXPECT_EQ(read(ins[0]), "2");
  EXPECT_EQ(read(ins[1]), "3");
  object_free(view);
  object_free(top);

  /* a top-level patcher holds no box */
  View v;
  t_object *alone = dict_box(v.patcher, "@zekclass inlet @patching_rect 20 20 30 30");
  t_object *alone_out = dict_box(v.patcher, "@zekclass outlet @patching_rect 80 20 30 30");
  pump();
  t_rect a = {20, 20, 30, 30}, b = {80, 20, 30, 30};
  EXPECT_EQ(label_read(v.pc->createPatcherSnapshot(&a), 30), "i");
  EXPECT_EQ(label_read(v.pc->createPatcherSnapshot(&b), 30), "o");
  (void)alone, (void)alone_out;
}

/* Factory colours reach a loaded document: the box frame, fill and cords
   come from the class and patcher defaults, not from a test. */
TEST(BoxPaint, ALoadedPatcherShowsFramesAndCordsInTheFactoryColours) {
  t_object *p = load_demo();
  ASSERT_TRUE(p);
  double plcolor[4] = {0, 0, 0, 0}, color[4] = {0, 0, 0, 0};
  ASSERT_EQ(object_attr_getdouble_array(p, S("default_plcolor"), 4, plcolor), 4);
  EXPECT_GT(plcolor[3], 0) << "cords are not transparent";
  t_object *first = jpatcher_get_firstobject(p);
  ASSERT_TRUE(first);
  ASSERT_EQ(object_attr_getdouble_array(first, S("color"), 4, color), 4);
  EXPECT_GT(color[3], 0) << "the frame is not transparent";
  EXPECT_FLOAT_EQ((float)color[1], 0.84f) << "the class colour came whole, all four atoms";

  t_object *view = make_view(p);
  PatcherComponent *pc = component(view);
  pc->setSize(400, 300);
  pump();
  t_rect r = {0, 0, 400, 300};
  juce::Image im = pc->createPatcherSnapshot(&r);
  if (getenv("ZEK_VIEW_DUMP")) {
    juce::File f = juce::File(getenv("ZEK_VIEW_DUMP")).getChildFile("demo.png");
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(im, out);
  }
  const juce::Colour bg = px(im, 395, 295);
  auto marked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (!near(px(im, x, y), bg, 8)) n++;
    return n;
  };
  /* "loadbang" at 20,20 60 x 20: its top edge; its cord runs down to "t 2 3" at y 60 */
  EXPECT_GT(marked(20, 19, 80, 23), 30) << "box frame";
  EXPECT_GT(marked(15, 44, 85, 56), 5) << "cord";
  object_free(view);
  object_free(p);
}

/* A box's text field component is made on first need; whichever need
   comes first, the view paints and finds the same as with it made at once,
   and it stays below a component the box held before. */
TEST(BoxText, TheTextFieldComponentMadeOnFirstNeedPaintsAndHitsTheSame) {
  auto open = [](bool early) {
    auto *v = new View();
    t_object *box = text_box(v->patcher, "print hello", 20, 20);
    pump();
    BoxComponent *bc = v->of((t_jbox *)box);
    if (early) bc->getTextfieldComponent();
    return std::make_pair(v, bc);
  };
  auto [lazy, lbc] = open(false);
  auto [early, ebc] = open(true);
  juce::Image a = render(lazy->pc), b = render(early->pc);
  EXPECT_EQ(max_difference(a, b), 0);
  /* the text itself is there: dark ink inside the box */
  int ink = 0;
  for (int y = 0; y < a.getHeight(); y++)
    for (int x = 0; x < a.getWidth(); x++) ink += a.getPixelAt(x, y).getBrightness() < 0.3f;
  EXPECT_GT(ink, 20);
  ASSERT_NE(lbc->getTextfieldComponent(), nullptr);
  EXPECT_EQ(lbc->getChildComponent(0), (juce::Component *)lbc->getTextfieldComponent());
  /* found under a point before anything else asked for it, by a text
     field that takes clicks */
  auto [hit, hbc] = open(false);
  for (BoxComponent *c : {hbc, ebc}) object_attr_setchar(jbox_get_textfield(c->getBox()), S("editonclick"), 1);
  for (juce::Point<int> p : {juce::Point<int>(12, 12), juce::Point<int>(4, 4), juce::Point<int>(30, 14)}) {
    juce::Component *h = hbc->getComponentAt(p), *e = ebc->getComponentAt(p);
    EXPECT_EQ(h == hbc, e == ebc) << p.toString();
    EXPECT_EQ(h == (juce::Component *)hbc->getTextfieldComponent(), e == (juce::Component *)ebc->getTextfieldComponent())
        << p.toString();
  }
  /* a component held before the first need stays on top */
  auto [held, cbc] = open(false);
  auto *inner = new juce::Component();
  cbc->setContainedComponent(inner);
  ASSERT_NE(cbc->getTextfieldComponent(), nullptr);
  EXPECT_EQ(cbc->getIndexOfChildComponent(cbc->getTextfieldComponent()), 0);
  EXPECT_EQ(cbc->getIndexOfChildComponent(inner), 1);
  /* made while the view animates, it stands where the early one stands */
  auto [moving, mbc] = open(false);
  moving->pc->getZoomController()->setAnimationDuration(200);
  render(moving->pc);
  ASSERT_NE(mbc->getTextfieldComponent(), nullptr);
  EXPECT_EQ(mbc->getTextfieldComponent()->getBounds(), ebc->getTextfieldComponent()->getBounds());
  moving->pc->getZoomController()->setAnimationDuration(0);
  delete lazy;
  delete early;
  delete hit;
  delete held;
  delete moving;
}

/* ---- frames shared between boxes painted alike ---- */

namespace {

/* a box that paints nothing of its own, its frame as the test sets it */
struct TintBox {
  t_jbox box;
  t_jboxdrawparams look;
};
void *tb_new(t_symbol *s, long argc, t_atom *argv) {
  auto *x = (TintBox *)object_alloc(class_findbyname(gensym("box"), s));
  jbox_new(&x->box, JBOX_DRAWFIRSTIN | IO | FILL, argc, argv);
  x->box.b_firstin = (t_object *)x;
  x->look = {};
  x->look.d_borderthickness = 2;
  x->look.d_cornersize = 5;
  x->look.d_bordercolor = {1, 0, 0, 1};
  x->look.d_boxfillcolor = {0, 1, 0, 1};
  t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
  box_add_ports((t_object *)x, d, 1, 1);
  jbox_ready(&x->box);
  return x;
}
void tb_free(TintBox *x) { jbox_free(&x->box); }
void tb_getdrawparams(TintBox *x, t_object *, t_jboxdrawparams *p) {
  p->d_borderthickness = x->look.d_borderthickness;
  p->d_cornersize = x->look.d_cornersize;
  p->d_bordercolor = x->look.d_bordercolor;
  p->d_boxfillcolor = x->look.d_boxfillcolor;
}
TintBox *tintbox(t_object *patcher, double x, double y, double w, double h) {
  if (!class_findbyname(gensym("box"), gensym("tintbox"))) {
    t_class *c = class_new("tintbox", (method)tb_new, (method)tb_free, sizeof(TintBox), nullptr, ATOM_VARIABLE, 0);
    jbox_initclass(c, JBOX_DRAWFIRSTIN | IO | FILL);
    class_addmethod(c, (method)tb_getdrawparams, "getdrawparams", ATOM_UNTYPED, 0);
    class_register(gensym("box"), c);
  }
  return (TintBox *)figurebox(patcher, "tintbox", x, y, w, h, 2, 1);
}

}  // namespace

/* Boxes that differ in one thing each paint their own frame, whether the
   first of them drew it or took an earlier box's picture; one that
   changes or is resized paints anew and leaves its twins as they were. */
TEST(BoxFrames, EqualBoxesShareAFrameThatNoDifferenceReaches) {
  BoxFrameCache::instance().clear();
  View v;
  v.pc->setSize(1000, 400);
  const juce::Colour BLUE(0, 0, 255);
  struct Box {
    TintBox *box;
    juce::Colour border, fill;
  };
  std::vector<Box> boxes;
  auto add = [&](double x, double y, juce::Colour border, juce::Colour fill, float thickness = 2) {
    TintBox *b = tintbox(v.patcher, x, y, 60, 40);
    b->look.d_bordercolor = {border.getFloatRed(), border.getFloatGreen(), border.getFloatBlue(), 1};
    b->look.d_boxfillcolor = {fill.getFloatRed(), fill.getFloatGreen(), fill.getFloatBlue(), 1};
    b->look.d_borderthickness = thickness;
    boxes.push_back({b, border, fill});
    return b;
  };
  for (int i = 0; i < 6; i++) add(10 + 70 * i, 10, RED, GREEN);
  add(10, 60, BLUE, GREEN);
  add(80, 60, RED, WHITE);
  TintBox *thick = add(150, 60, RED, GREEN, 6);
  /* (canvas x, y) of a border pixel, a fill pixel and a pixel only a 6-unit border reaches */
  auto look = [&](const Box &b, double zoom, const char *where) {
    SCOPED_TRACE(std::string(where) + " zoom " + std::to_string(zoom));
    t_rect r;
    jbox_get_patching_rect((t_object *)b.box, &r);
    juce::Image im = v.paint(r.x, r.y, r.width, r.height);
    auto at = [&](double x, double y) { return px(im, (int)(x * zoom), (int)(y * zoom)); };
    EXPECT_TRUE(near(at(r.width - 1, r.height / 2), b.border));
    EXPECT_TRUE(near(at(r.width / 2, r.height / 2), b.fill));
    EXPECT_TRUE(near(at(r.width - 5, r.height / 2), b.box->look.d_borderthickness > 4 ? b.border : b.fill));
  };
  for (double zoom : {1.0, 2.0}) {
    v.pc->ZoomTo(zoom);
    for (const Box &b : boxes) look(b, zoom, "first");
    /* the six twins painted one frame; each differing box, one more */
    EXPECT_EQ(BoxFrameCache::instance().size(), zoom == 1 ? 4u : 8u);
  }
  v.pc->ZoomTo(1);
  /* a twin recoloured and another resized: both repaint, the rest stay */
  boxes[1].box->look.d_bordercolor = {0, 0, 1, 1};
  boxes[1].border = BLUE;
  t_rect wide = {150, 10, 66, 40};
  jbox_set_patching_rect((t_object *)boxes[2].box, &wide);
  thick->look.d_borderthickness = 2;
  v.pc->repaint();
  for (const Box &b : boxes) look(b, 1, "changed");
  /* the resized box's old right edge is fill now */
  juce::Image im = v.paint(wide.x, wide.y, wide.width, wide.height);
  EXPECT_TRUE(near(px(im, 59, 20), GREEN));
}

/* A picture taken from the cache is the one the box would draw itself. */
TEST(BoxFrames, ASharedFrameIsThePictureDrawnAlone) {
  View v;
  for (double zoom : {1.0, 1.5, 4.5}) {
    v.pc->ZoomTo(zoom);
    TintBox *a = tintbox(v.patcher, 10, 10, 60, 40), *b = tintbox(v.patcher, 100, 10, 60, 40);
    BoxFrameCache::instance().clear();
    juce::Image alone = v.paint(10, 10, 60, 40);
    juce::Image shared = v.paint(100, 10, 60, 40);
    ASSERT_EQ(alone.getBounds(), shared.getBounds());
    EXPECT_EQ(max_difference(alone, shared), 0) << zoom;
    object_free(a);
    object_free(b);
  }
}

/* Equal boxes that keep pictures share one: a twin changed paints a
   picture of its own and leaves the others' pixels as they were, a twin
   changed back shares again, and pictures dropped and made anew show
   what each box is now. */
TEST(BoxPictures, TwinsShareAPictureThatNoChangeOfOneReaches) {
  View v;
  const juce::Colour BLUE(0, 0, 255);
  std::vector<TintBox *> twins;
  for (int i = 0; i < 3; i++) twins.push_back(tintbox(v.patcher, 10 + 80 * i, 10, 60, 40));
  for (TintBox *t : twins) ASSERT_NE(v.of(&t->box)->getCachedComponentImage(), nullptr);
  auto border = [&](TintBox *t) {
    t_rect r;
    jbox_get_patching_rect((t_object *)t, &r);
    return px(v.paint(r.x, r.y, r.width, r.height), (int)r.width - 1, (int)r.height / 2);
  };
  auto expect = [&](std::initializer_list<juce::Colour> want, const char *where) {
    SCOPED_TRACE(where);
    /* the whole view again: unchanged boxes are drawn from their pictures */
    v.pc->repaint();
    size_t i = 0;
    for (juce::Colour c : want) EXPECT_TRUE(near(border(twins[i++]), c)) << i;
  };
  expect({RED, RED, RED}, "shared");
  twins[1]->look.d_bordercolor = {0, 0, 1, 1};
  v.of(&twins[1]->box)->repaint();
  expect({RED, BLUE, RED}, "one changed");
  /* a part of the changed box repainted keeps the rest of its own picture */
  v.of(&twins[1]->box)->repaint(0, 0, 10, 10);
  expect({RED, BLUE, RED}, "part repainted");
  twins[1]->look.d_bordercolor = {1, 0, 0, 1};
  v.of(&twins[1]->box)->repaint();
  expect({RED, RED, RED}, "changed back");
  /* changed while the pictures are dropped */
  v.pc->freeCachedImages();
  twins[0]->look.d_bordercolor = {0, 0, 1, 1};
  twins[2]->look.d_bordercolor = {0, 0, 1, 1};
  for (TintBox *t : twins) v.of(&t->box)->repaint();
  expect({BLUE, RED, BLUE}, "dropped and changed");
  object_free((t_object *)twins[0]);
  twins[2]->look.d_bordercolor = {1, 0, 0, 1};
  v.of(&twins[2]->box)->repaint();
  twins.erase(twins.begin());
  expect({RED, RED}, "one freed");
}
