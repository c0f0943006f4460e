/* The picture of the visible canvas, without a display: two views of one
   patcher, one keeping the picture and one painting everything each time,
   show the same pixels through scripted scrolls, box changes, a box moved
   across the exposed edge, a canvas that grows, the drop frame, an animated scroll, background
   colours and a zoom change; a scroll or a box's repaint paints only what
   it exposed or changed. */
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/ViewClock.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"

using namespace viewtest;
using zek::view::PatcherComponent;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

/* A box that fills its rectangle with a shade that sw_int sets (with a
   redraw) and counts its paints; it keeps no picture of its own, so each
   exposure paints it. */
struct Swatch {
  t_jbox box;
  long shade;
  long paints;
};

void *sw_new(t_symbol *s, long argc, t_atom *argv) {
  auto *x = (Swatch *)object_alloc(class_findbyname(gensym("box"), s));
  jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv);
  x->box.b_firstin = (t_object *)x;
  x->shade = 80;
  x->paints = 0;
  outlet_append((t_object *)x, nullptr, nullptr);
  jbox_ready(&x->box);
  return x;
}
void sw_free(Swatch *x) { jbox_free(&x->box); }
/* the view whose paints are counted */
t_object *s_counted;
void sw_paint(Swatch *x, t_object *view) {
  if (view == s_counted) x->paints++;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_rect r;
  jbox_get_rect_for_view((t_object *)x, view, &r);
  jgraphics_set_source_rgba(g, x->shade / 255.0, 0.4, 0.6, 1);
  jgraphics_rectangle(g, 2, 2, r.width - 4, r.height - 4);
  jgraphics_fill(g);
}
void sw_int(Swatch *x, t_atom_long n) {
  x->shade = n;
  jbox_redraw(&x->box);
}
void swatch_class() {
  if (class_findbyname(gensym("box"), gensym("viewtestswatch"))) return;
  t_class *c = class_new("viewtestswatch", (method)sw_new, (method)sw_free, sizeof(Swatch), nullptr, ATOM_VARIABLE, 0);
  jbox_initclass(c, JBOX_DRAWFIRSTIN);
  class_addmethod(c, (method)sw_paint, "paint", ATOM_UNTYPED, 0);
  class_register(gensym("box"), c);
}

Swatch *swatch(t_object *patcher, double x, double y) {
  t_dictionary *d =
      dictionary_sprintf("@zekclass viewtestswatch @patching_rect %g %g 40 20", x, y);
  t_atom a, rv = {};
  atom_setobj(&a, d);
  jpatcher_newobject((t_jpatcher *)patcher, gensym("newobject"), 1, &a, &rv);
  object_free(d);
  auto *b = (Swatch *)atom_getobj(&rv);
  if (b) object_attr_setchar((t_object *)b, gensym("useimagebuffer"), 0);
  return b;
}

/* one patcher of 48 swatches and their cords, seen by two views */
struct Pair {
  t_object *patcher = test_patcher();
  t_object *keptView = nullptr, *plainView = nullptr;
  PatcherComponent *kept = nullptr, *plain = nullptr;
  std::vector<Swatch *> boxes;
  Pair() {
    t_atom a;
    atom_setlong(&a, 0);
    patchercomponent_setboxfadetime(nullptr, nullptr, 1, &a);
    sysqelem_setflushinterval(0, nullptr);
    swatch_class();
    for (int i = 0; i < 48; i++) boxes.push_back(swatch(patcher, 20 + (i % 8) * 60, 20 + (i / 8) * 60));
    for (int i = 0; i + 8 < 48; i += 3) cord(patcher, &boxes[i]->box, 0, &boxes[i + 9 - (i % 2) * 2]->box, 0);
    keptView = make_view(patcher);
    plainView = make_view(patcher);
    s_counted = keptView;
    kept = component(keptView);
    plain = component(plainView);
    for (PatcherComponent *pc : {kept, plain}) {
      pc->setVisible(true); /* as in a window: the view's own repaints count */
      pc->setSize(300, 200);
      pc->doUpdateBounds();
    }
    pump();
  }
  ~Pair() {
    object_free(keptView);
    object_free(plainView);
    object_free(patcher);
  }
  /* both views painted; the plain one keeps no picture at all */
  int compare() {
    /* the patcher's redraws wait in the system queue */
    sysqelem_dequeue();
    pump();
    plain->getPatcherContentComponent()->setBufferedToCanvasImage(false);
    plain->getCordsLayer()->setBufferComponentAndChildrenToImage(false);
    juce::Image a = render(kept);
    juce::Image b = render(plain);
    return max_difference(a, b);
  }
  void scroll(int dx, int dy) {
    for (PatcherComponent *pc : {kept, plain}) {
      auto *vp = pc->getViewport();
      vp->setViewPosition(vp->getViewPositionX() + dx, vp->getViewPositionY() + dy);
    }
  }
  const zek::view::VisibleAreaImage &picture() const { return kept->getPatcherContentComponent()->getCanvasImage(); }
  /* the box's component in content coordinates of the kept view */
  juce::Rectangle<int> area(Swatch *b) const {
    juce::Component *c = kept->boxComponentFromBox((t_object *)b);
    return kept->getPatcherContentComponent()->getLocalArea(c->getParentComponent(), c->getBounds());
  }
  juce::Rectangle<int> shown() const {
    auto *vp = kept->getViewport();
    return {vp->getViewPositionX(), vp->getViewPositionY(), vp->getViewWidth(), vp->getViewHeight()};
  }
  void resetPaints() {
    for (Swatch *b : boxes) b->paints = 0;
  }
};

TEST(CanvasPicture, KeptPicturePaintsLikeAFreshOneThroughAScript) {
  Pair p;
  ASSERT_TRUE(p.kept->getPatcherContentComponent()->getBufferedToCanvasImage());
  ASSERT_EQ(p.kept->boxComponentFromBox((t_object *)p.boxes[0])->getCachedComponentImage(), nullptr);
  struct Step {
    const char *what;
    std::function<void(Pair &)> act;
  };
  auto setbg = [](Pair &q, double r, double g, double b, double a) {
    t_atom c[4];
    atom_setfloat(c, r);
    atom_setfloat(c + 1, g);
    atom_setfloat(c + 2, b);
    atom_setfloat(c + 3, a);
    object_attr_setvalueof(q.patcher, gensym("bgcolor"), 4, c);
  };
  const Step steps[] = {
      {"first paint", [](Pair &) {}},
      {"scroll right", [](Pair &q) { q.scroll(10, 0); }},
      {"scroll down", [](Pair &q) { q.scroll(0, 10); }},
      {"a box changes", [](Pair &q) { sw_int(q.boxes[9], 200); }},
      {"a box changes while scrolled",
       [](Pair &q) {
         sw_int(q.boxes[10], 30);
         q.scroll(-10, 10);
       }},
      {"a box moved across the exposed edge",
       [](Pair &q) {
         juce::Rectangle<int> s = q.shown();
         double cx, cy;
         q.kept->componentPositionToCanvas(q.kept->getPatcherContentComponent(), s.getRight() - 20, s.getY() + 40,
                                           cx, cy);
         t_rect r = {cx, cy, 40, 20};
         jbox_set_patching_rect((t_object *)q.boxes[1], &r);
         q.scroll(10, 0);
       }},
      {"the canvas grown by a box moved past its end",
       [](Pair &q) {
         int before = q.kept->getPatcherContentComponent()->getWidth();
         t_rect r = {(double)before + 100, 30, 40, 20};
         jbox_set_patching_rect((t_object *)q.boxes[2], &r);
         pump();
         EXPECT_GT(q.kept->getPatcherContentComponent()->getWidth(), before);
       }},
      {"the drop frame over a scroll",
       [](Pair &q) {
         for (PatcherComponent *pc : {q.kept, q.plain}) pc->setDragAndDropActive(true);
         q.scroll(-10, -10);
       }},
      {"the drop frame gone",
       [](Pair &q) {
         for (PatcherComponent *pc : {q.kept, q.plain}) pc->setDragAndDropActive(false);
       }},
      {"midway through an animated scroll",
       [](Pair &q) {
         zek::view::simulateClock(1000);
         for (PatcherComponent *pc : {q.kept, q.plain}) {
           auto *vp = pc->getViewport();
           vp->setViewPosition(vp->getViewPositionX() + 60, vp->getViewPositionY() + 30, 99);
           zek::view::simulateClock(1033);
           vp->timerCallback();
           zek::view::simulateClock(1000);
         }
       }},
      {"the animated scroll ended",
       [](Pair &q) {
         zek::view::simulateClock(1200);
         for (PatcherComponent *pc : {q.kept, q.plain}) pc->getViewport()->timerCallback();
         zek::view::useRealClock();
       }},
      {"a new background colour", [setbg](Pair &q) { setbg(q, 0.9, 0.8, 0.7, 1); }},
      {"a translucent background", [setbg](Pair &q) { setbg(q, 0.2, 0.3, 0.9, 0.5); }},
      {"scrolled over a translucent background", [](Pair &q) { q.scroll(10, 0); }},
      {"opaque again", [setbg](Pair &q) { setbg(q, 1, 1, 1, 1); }},
      {"zoom 1.5",
       [](Pair &q) {
         for (PatcherComponent *pc : {q.kept, q.plain}) pc->ZoomTo(1.5);
       }},
      {"scrolled at zoom 1.5", [](Pair &q) { q.scroll(10, -10); }},
      {"a box removed",
       [](Pair &q) {
         object_free((t_object *)q.boxes[12]);
         q.boxes.erase(q.boxes.begin() + 12);
       }},
      {"back to zoom 1",
       [](Pair &q) {
         for (PatcherComponent *pc : {q.kept, q.plain}) pc->ZoomTo(1);
       }},
  };
  for (const Step &s : steps) {
    s.act(p);
    /* the same figure drawn at another origin far out in the world may
       round one anti-aliasing step apart, two at a fractional zoom */
    EXPECT_LE(p.compare(), p.kept->getZoomFactor() == 1 ? 1 : 2) << s.what;
  }
  EXPECT_EQ(p.picture().getImage().getFormat(), juce::Image::RGB);
}

TEST(CanvasPicture, AScrollOrARepaintPaintsOnlyWhatItExposedOrChanged) {
  Pair p;
  p.compare();
  p.resetPaints();
  int updates = p.picture().getUpdates();
  p.scroll(10, 0);
  p.compare();
  EXPECT_EQ(p.picture().getUpdates(), updates + 1);
  juce::Rectangle<int> whole = p.picture().getImage().getBounds();
  EXPECT_EQ(p.picture().getLastRegion().getBounds(), whole.withLeft(whole.getRight() - 10));
  /* the exposed strip in content coordinates: only swatches crossing it paint */
  juce::Rectangle<int> strip = p.shown().withLeft(p.shown().getRight() - 10);
  long crossing = 0, painted = 0, visible = 0;
  for (Swatch *b : p.boxes) {
    bool in = p.area(b).intersects(strip);
    crossing += in;
    visible += p.area(b).intersects(p.shown());
    painted += b->paints > 0;
    if (!in) EXPECT_EQ(b->paints, 0);
  }
  EXPECT_GT(crossing, 0);
  EXPECT_EQ(painted, crossing);
  EXPECT_LT(crossing, visible);

  /* a box's repaint reaches the picture as its own area only */
  Swatch *b = p.boxes[9];
  ASSERT_TRUE(p.area(b).intersects(p.shown()));
  p.resetPaints();
  sw_int(b, 250);
  p.compare();
  juce::Rectangle<int> in = p.area(b).getIntersection(p.shown()).translated(-p.shown().getX(), -p.shown().getY());
  EXPECT_FALSE(p.picture().getLastRegion().isEmpty());
  EXPECT_TRUE(in.contains(p.picture().getLastRegion().getBounds()));
  for (Swatch *o : p.boxes) EXPECT_EQ(o->paints, o == b ? 1 : 0);

  /* nothing changed: the picture is drawn as it is */
  updates = p.picture().getUpdates();
  p.compare();
  EXPECT_EQ(p.picture().getUpdates(), updates);

  /* a repaint of the whole view (the patcher's "redraw") paints it all */
  p.kept->repaint();
  p.compare();
  EXPECT_EQ(p.picture().getLastRegion().getBounds(), whole);

  /* gone with the view's pictures, it is painted whole again */
  p.kept->freeCachedImages();
  EXPECT_FALSE(p.picture().getImage().isValid());
  p.compare();
  EXPECT_EQ(p.picture().getLastRegion().getBounds(), whole);
}

/* A child of a box that changes its look and repaints itself while it
   paints, as a caret or an editor may: the picture keeps the rectangle
   for the next update instead of dropping it with the ones it painted. */
struct RepaintingChild : juce::Component {
  juce::Colour colour = juce::Colours::red;
  int paints = 0;
  void paint(juce::Graphics &g) override {
    g.fillAll(colour);
    if (++paints == 1) {
      colour = juce::Colours::blue;
      repaint();
    }
  }
};

TEST(CanvasPicture, ARepaintAskedWhilePaintingReachesTheNextUpdate) {
  Pair p;
  p.compare();
  Swatch *b = p.boxes[9];
  ASSERT_TRUE(p.area(b).intersects(p.shown()));
  /* the box component owns what it holds */
  auto *kept = new RepaintingChild;
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(p.kept->boxComponentFromBox((t_object *)b));
  ASSERT_TRUE(bc);
  bc->setContainedComponent(kept);
  /* off screen the toolkit repaints nothing for a new child */
  kept->repaint();
  /* the first paint shows red and asks for blue; the second must show blue */
  juce::Image first = render(p.kept);
  ASSERT_GE(kept->paints, 1);
  juce::Image second = render(p.kept);
  juce::Point<int> at = p.kept->getLocalPoint(kept, kept->getLocalBounds().getCentre());
  EXPECT_EQ(second.getPixelAt(at.x, at.y), juce::Colours::blue) << "first " << first.getPixelAt(at.x, at.y).toString();
}

}  // namespace
