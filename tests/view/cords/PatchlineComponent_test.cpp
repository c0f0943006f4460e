/* Cord components and the cords layer without a display: hit tolerance
   by zoom, the segment rule, the pulse on a hand-driven timer, watchpoint
   badges, and the buffered cords layer against an unbuffered one across
   scrolls and a zoom change. */
#include <cmath>
#include <functional>
#include <string>

#include "tests/support/figure_box.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/cords/PatchlineBadgeComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "zek/zek_jgraphics.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"

using namespace viewtest;
using zek::view::PatcherComponent;
using zek::view::PatchlineComponent;

namespace {

// Builds small patchers of "fig" boxes joined by cords, calls the cord components and the cords
// layer directly, and checks what they report, paint or notify. A View supplies the patcher, its
// view and the component under test. The painting tests compare two twin patchers and send cords
// through counted_paint, whose count tells how many cords were stroked for one render. That
// counter is shared by both twins, so a test clears it right before rendering and reads it before
// the other twin can add to it.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

// The patcher comes from a member initialiser, so it exists before the constructor body. There the
// "fig" class and the fade time are set up ahead of make_view.
struct View {
  t_object *patcher = test_patcher();
  t_object *view = nullptr;
  PatcherComponent *pc = nullptr;
  View(int w = 400, int h = 300) {
    t_atom a;
    atom_setlong(&a, 0);
    patchercomponent_setboxfadetime(nullptr, nullptr, 1, &a);
    figurebox_class("fig", 0);
    view = make_view(patcher);
    pc = component(view);
    pc->setSize(w, h);
  }
  // The view goes before the patcher it was made from. pc was obtained from the view and is not
  // deleted here.
  ~View() {
    object_free(view);
    object_free(patcher);
  }
  PatchlineComponent *of(t_jpatchline *l) { return v_of(pc, l); }
  // Looks the component up in the patcher component at each call, so callers need not hold a
  // pointer across a zoom or a model change.
  static PatchlineComponent *v_of(PatcherComponent *pc, t_jpatchline *l) {
    return pc->PatchlineComponentFromPatchline((t_object *)l);
  }
};

/* a stand-in watchpoint: the cord reads its "id" and "flags" */
struct Tap {
  // Has to stay the first member: tap() and the badge test cast between Tap and t_object pointers.
  t_object ob;
  // The two attributes reach these fields by byte offset as "long", so the type here and the one
  // registered in tap() have to agree.
  t_atom_long id, flags;
};
// The caller owns the result and frees it with object_free, after clearing any cord's wiretap that
// points to it.
t_object *tap(long id, long flags) {
  // The initialiser of a static local runs once, so the class is registered on the first call and
  // reused afterwards.
  static t_class *c = [] {
    t_class *k = class_new("viewtesttap", nullptr, nullptr, sizeof(Tap), nullptr, 0);
    class_addattr(k, attr_offset_new("id", gensym("long"), 0, nullptr, nullptr, offsetof(Tap, id)));
    class_addattr(k, attr_offset_new("flags", gensym("long"), 0, nullptr, nullptr, offsetof(Tap, flags)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  Tap *t = (Tap *)object_alloc(c);
  t->id = id;
  t->flags = flags;
  return (t_object *)t;
}

long s_cord_paints;
// Strokes the cord's own path in its own colour, one unit wide, and counts the call.
// KeptCordPicturesPaintLikeDirectStrokes uses this as its reference picture, so a change of width
// or colour here shows up there as a difference.
void counted_paint(t_jpatchline *x, t_object *view, long) {
  s_cord_paints++;
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_jrgba c;
  jpatchline_getcolor(x, &c);
  jgraphics_set_source_jrgba(g, &c);
  jgraphics_set_line_width(g, 1);
  jgraphics_append_path(g, (t_jpath *)x->path);
  jgraphics_stroke(g);
}

}  // namespace

TEST(Patchline, HitToleranceFollowsTheZoom) {
  View v;
  t_jbox *a = figurebox(v.patcher, "fig", 100, 20, 40, 20);
  t_jbox *b = figurebox(v.patcher, "fig", 100, 120, 40, 20);
  t_jpatchline *l = cord(v.patcher, a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  double sx, sy, ex, ey;
  jpatchline_get_startpoint((t_object *)l, &sx, &sy);
  jpatchline_get_endpoint((t_object *)l, &ex, &ey);
  // Both boxes are at x 100, so the cord is vertical. The x offsets in the table are therefore
  // true distances from it, and the middle height is sure to lie on it.
  ASSERT_DOUBLE_EQ(sx, ex);
  struct Case {
    double zoom;
    int offset;
    bool hit;
  };
  /* tolerance int(3 x zoom), at least 1: 6 pixels at 2, 1 at 0.25 */
  const Case cases[] = {{2, 0, true}, {2, 1, true},     {2, 5, false},
                        {1, 0, true}, {1, 3, false},    {0.25, 0, true}, {0.25, 2, false}};
  for (const Case &k : cases) {
    v.pc->ZoomTo(k.zoom);
    PatchlineComponent *c = v.of(l);
    int wx, wy;
    // The cord's point is turned into world coordinates at the present zoom. Taking off the
    // component's position then gives the local coordinates hitTest expects.
    v.pc->canvasToWorld(sx, (sy + ey) / 2, wx, wy);
    // An impossible index, so the 0 expected after a hit proves that hitTest wrote it. The cord
    // has no midpoints, hence one segment.
    int segment = -5;
    bool hit = c->hitTest(wx + k.offset - c->getX(), wy - c->getY(), &segment);
    EXPECT_EQ(hit, k.hit) << k.zoom << " " << k.offset;
    if (hit) EXPECT_EQ(segment, 0);
  }
  v.pc->ZoomTo(1);
  PatchlineComponent *c = v.of(l);
  // Another marker value: intersects takes the same pointer but has to leave it untouched.
  int segment = 42;
  EXPECT_TRUE(c->intersects(c->getBounds().expanded(4), &segment));
  EXPECT_EQ(segment, 42);
  EXPECT_FALSE(c->intersects(c->getBounds().translated(500, 0), &segment));
}

TEST(Patchline, PulseCyclesSixPhasesAndResets) {
  View v;
  t_jbox *a = figurebox(v.patcher, "fig", 10, 10, 40, 20);
  t_jbox *b = figurebox(v.patcher, "fig", 10, 80, 40, 20);
  t_jpatchline *l = cord(v.patcher, a, 0, b, 0);
  PatchlineComponent *c = v.of(l);
  EXPECT_FALSE(c->isTimerRunning());
  // Arguments pass through object_method untyped, so the on/off flag is cast to pointer size.
  object_method(l, S("pulsate"), (void *)1);
  EXPECT_TRUE(c->isTimerRunning());
  EXPECT_EQ(c->getTimerInterval(), 250);
  std::vector<int> phases;
  // Seven ticks for six phases: the sixth wraps from 5 to 0 and the seventh leaves 1. Stopping
  // after six would leave 0, and the reset check below would prove nothing.
  for (int i = 0; i < 7; i++) {
    c->timerCallback();
    phases.push_back(l->pulsephase);
  }
  EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
  object_method(l, S("pulsate"), (void *)0);
  EXPECT_FALSE(c->isTimerRunning());
  EXPECT_EQ(l->pulsephase, 0);
}

TEST(Patchline, BadgeLabelPlaceAndPresentation) {
  View v;
  t_jbox *a = figurebox(v.patcher, "fig", 100, 20, 40, 20);
  t_jbox *b = figurebox(v.patcher, "fig", 100, 200, 40, 20);
  t_jpatchline *l = cord(v.patcher, a, 0, b, 0);
  t_object *w = tap(7, 1);
  // The model field is set before the notification, so that the watchpoint is in place when the
  // badge is made.
  l->wiretap = w;
  jpatcher_linenotify((t_jpatcher *)v.patcher, l, S("addwiretap"));
  zek::view::PatchlineBadgeComponent *badge = v.of(l)->getBadge();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->getParentComponent(), v.pc->getPatchingToolsLayer());
  EXPECT_EQ(badge->getLabel(), "7");
  EXPECT_EQ(badge->getFontHeight(), 14.0f);
  ((Tap *)w)->id = 12;
  // The id was changed in the watchpoint without a notification, so the badge has to read it when
  // asked. The second digit also brings the font down from 14 to 12.
  EXPECT_EQ(badge->getLabel(), "12");
  EXPECT_EQ(badge->getFontHeight(), 12.0f);
  /* a straight cord: the badge sits on the centre of its rectangle */
  double x, y, bw, bh;
  badge->getBoundsCanvasRelative(x, y, bw, bh);
  double sx, sy, ex, ey;
  jpatchline_get_startpoint((t_object *)l, &sx, &sy);
  jpatchline_get_endpoint((t_object *)l, &ex, &ey);
  EXPECT_NEAR(x + 8, sx, 1.5);
  EXPECT_NEAR(y + 8, (sy + ey) / 2, 1.5);
  EXPECT_EQ(bw, 18);
  /* a short first segment: the first one 18 units long in x or y carries
     it (the model lines the end midpoints up with the cord's ends) */
  struct Case {
    // Flat x, y pairs, so {sx, sy + 10, sx, sy + 100} is two midpoints and becomes four atoms.
    std::vector<double> mids;
    double cx, cy;
  };
  // In the first case the opening segment is 10 long, under 18, so the next one, from sy + 10 to
  // sy + 100, carries the badge at its middle, sy + 55. In the second the opening segment is 40
  // long and the middle is sy + 20.
  const Case cases[] = {
      {{sx, sy + 10, sx, sy + 100}, sx, sy + 55},
      {{sx, sy + 40}, sx, sy + 20},
  };
  for (const Case &k : cases) {
    std::vector<t_atom> av(k.mids.size());
    for (size_t i = 0; i < k.mids.size(); i++) atom_setfloat(&av[i], k.mids[i]);
    object_attr_setvalueof(l, S("midpoints"), (long)av.size(), av.data());
    // Asked right after the attribute is set, with no message loop run between, so the badge's
    // place has to follow the new midpoints at once.
    badge->getBoundsCanvasRelative(x, y, bw, bh);
    EXPECT_NEAR(x + 8, k.cx, 0.01);
    EXPECT_NEAR(y + 8, k.cy, 0.01);
  }
  // The badge is a child of the patching tools layer, so hiding that layer takes the badge out of
  // sight as well.
  object_attr_setlong(v.view, S("presentation"), 1);
  EXPECT_FALSE(v.pc->getPatchingToolsLayer()->isVisible());
  object_attr_setlong(v.view, S("presentation"), 0);
  // Teardown goes in order: the badge is removed while the watchpoint still exists, then the cord
  // lets go of its pointer, then the watchpoint is freed. Freeing it earlier would leave the cord
  // pointing to dead memory.
  jpatcher_linenotify((t_jpatcher *)v.patcher, l, S("removewiretap"));
  EXPECT_EQ(v.of(l)->getBadge(), nullptr);
  l->wiretap = nullptr;
  object_free(w);
}

TEST(CordsLayer, BufferedPaintsLikeUnbufferedAcrossScrollsAndZoom) {
  jpatchline_addpaintmethod(S("viewtest_counted"), (method)counted_paint, 1, 1);
  View buffered(400, 300), plain(400, 300);
  for (View *v : {&buffered, &plain}) {
    std::vector<t_jbox *> boxes;
    // Eight columns 140 apart and five rows 170 apart reach past x 1000 and y 700, well beyond the
    // 400 by 300 component, so there is room to scroll.
    for (int i = 0; i < 40; i++) boxes.push_back(figurebox(v->patcher, "fig", 20 + (i % 8) * 140, 20 + (i / 8) * 170, 40, 20));
    for (int i = 0; i + 8 < 40; i++) {
      // The i % 3 term mixes straight and slanted cords: box 3 goes straight down to box 11, box 1
      // goes one column left to box 8.
      t_jpatchline *l = cord(v->patcher, boxes[i], 0, boxes[i + 8 - (i % 3)], 0);
      if (l) object_attr_setsym(l, S("defpaintmethod"), S("viewtest_counted"));
    }
    pump();
    v->pc->doUpdateBounds();
  }
  // Without this the test could compare two unbuffered layers and pass for nothing.
  ASSERT_TRUE(buffered.pc->getCordsLayer()->getBufferComponentAndChildrenToImage());
  /* the cords layer's own picture, not the canvas picture around it */
  for (View *v : {&buffered, &plain}) v->pc->getPatcherContentComponent()->setBufferedToCanvasImage(false);
  struct Step {
    int dx, dy;
    double zoom;
  };
  // dx and dy are added to the current position, while zoom is absolute. The first step moves
  // nothing and gives the buffer a full picture for the later scrolls to start from.
  const Step steps[] = {{0, 0, 1}, {10, 0, 1}, {10, 0, 1}, {0, 10, 1}, {-10, 10, 1}, {10, -10, 1},
                        {0, 0, 1.5}, {10, 10, 1.5}, {-10, 0, 1.5}};
  for (const Step &s : steps) {
    for (View *v : {&buffered, &plain}) {
      // Zooming comes first because it moves the view itself; the scroll is then applied to the
      // position it left.
      if (s.zoom != v->pc->getZoomFactor()) v->pc->ZoomTo(s.zoom);
      auto *vp = v->pc->getViewport();
      vp->setViewPosition(vp->getViewPositionX() + s.dx, vp->getViewPositionY() + s.dy);
    }
    // Repeated in each step, since a bounds update can turn buffering back on, as the last test
    // shows.
    plain.pc->getCordsLayer()->setBufferComponentAndChildrenToImage(false);
    int updates = buffered.pc->getCordsLayer()->getImageUpdates();
    s_cord_paints = 0;
    juce::Image a = render(buffered.pc);
    // Saved now because rendering the plain twin adds to the same counter.
    long buffered_paints = s_cord_paints;
    juce::Image b = render(plain.pc);
    /* at a fractional zoom, moved pixels and fresh ones may differ by an
       anti-aliasing step wherever zooming (which centres the view) left it */
    EXPECT_LE(max_difference(a, b), s.zoom == 1 ? 1 : 2) << s.dx << " " << s.dy << " " << s.zoom;
    if (s.dx || s.dy) EXPECT_EQ(buffered.pc->getCordsLayer()->getImageUpdates(), updates + 1);
    /* a plain 10-pixel scroll paints only the cords crossing the exposed strip */
    if (s.zoom == 1 && s.dx == 10 && s.dy == 0) {
      auto *vp = buffered.pc->getViewport();
      juce::Component *layer = buffered.pc->getCordsLayer();
      // The last 10 columns of the view, in the content's coordinates. With a position of 10 and a
      // width of 400 they would be x 400 to 410. The children's bounds are in the layer's
      // coordinates, hence the conversion next.
      juce::Rectangle<int> strip(vp->getViewPositionX() + vp->getViewWidth() - 10, vp->getViewPositionY(), 10,
                                 vp->getViewHeight());
      strip = layer->getLocalArea(buffered.pc->getPatcherContentComponent(), strip);
      long crossing = 0, visible = 0;
      juce::Rectangle<int> shown = layer->getLocalArea(
          buffered.pc->getPatcherContentComponent(),
          juce::Rectangle<int>(vp->getViewPositionX(), vp->getViewPositionY(), vp->getViewWidth(), vp->getViewHeight()));
      for (int i = 0; i < layer->getNumChildComponents(); i++) {
        // Counts by bounding rectangle, so a slanted cord whose rectangle touches the strip counts
        // even where its line does not.
        crossing += layer->getChildComponent(i)->getBounds().intersects(strip);
        visible += layer->getChildComponent(i)->getBounds().intersects(shown);
      }
      EXPECT_EQ(buffered_paints, crossing);
      // Keeps the equality above meaningful: if all visible cords crossed the strip, a full
      // repaint would pass too.
      EXPECT_LT(crossing, visible);
    }
  }
}

/* Plain cords paint from pictures kept by shape and colour: alike cords
   share one, and each shows what a direct stroke of its own would, after
   a colour change, a reshaping and a zoom too. */
TEST(CordsLayer, KeptCordPicturesPaintLikeDirectStrokes) {
  jpatchline_addpaintmethod(S("viewtest_counted"), (method)counted_paint, 1, 1);
  View pictured(500, 300), direct(500, 300);
  // Index 0 holds the cords of the pictured view, index 1 those of the direct one, in the same
  // order, so that a step changes the same cord in both.
  std::vector<t_jpatchline *> lines[2];
  int k = 0;
  for (View *v : {&pictured, &direct}) {
    std::vector<t_jbox *> boxes;
    for (int i = 0; i < 18; i++) boxes.push_back(figurebox(v->patcher, "fig", 10 + (i % 6) * 70, 10 + (i / 6) * 60, 40, 20));
    // Chains the 18 boxes in 17 cords. Neighbours in a row give cords of equal shape, which is
    // where pictures get shared; the cord from box 0 to box 17 below adds a long one.
    for (int i = 0; i + 1 < 18; i++) {
      t_jpatchline *l = cord(v->patcher, boxes[i], 0, boxes[i + 1], 0);
      if (l && v == &direct) object_attr_setsym(l, S("defpaintmethod"), S("viewtest_counted"));
      lines[k].push_back(l);
    }
    t_jpatchline *l = cord(v->patcher, boxes[0], 0, boxes[17], 0);
    if (l && v == &direct) object_attr_setsym(l, S("defpaintmethod"), S("viewtest_counted"));
    lines[k++].push_back(l);
    pump();
    v->pc->doUpdateBounds();
    // Both outer pictures are switched off, so that render reaches the painting of the cords
    // themselves.
    v->pc->getPatcherContentComponent()->setBufferedToCanvasImage(false);
    v->pc->getCordsLayer()->setBufferComponentAndChildrenToImage(false);
  }
  struct Step {
    const char *what;
    std::function<void(std::vector<t_jpatchline *> &)> act;
  };
  const Step steps[] = {
      {"made", [](auto &) {}},
      {"one cord recoloured",
       [](auto &ls) {
         t_atom c[4];
         atom_setfloat(c, 0.9);
         atom_setfloat(c + 1, 0.1);
         atom_setfloat(c + 2, 0.1);
         atom_setfloat(c + 3, 1);
         // Cord 3 has the same shape as others in its row, so its new colour must not show on
         // them.
         object_attr_setvalueof(ls[3], S("color"), 4, c);
       }},
      {"one cord given a midpoint", [](auto &ls) { jpatchline_insertsegment(ls[7], 0, 200, 150); }},
      {"zoomed", [](auto &) {}},
  };
  for (const Step &s : steps) {
    k = 0;
    for (View *v : {&pictured, &direct}) {
      s.act(lines[k++]);
      // The zoom belongs to the component, and act receives only the cords, so this step is told
      // apart by its name.
      if (std::string(s.what) == "zoomed") v->pc->ZoomTo(1.5);
      pump();
    }
    ASSERT_EQ(pictured.pc->getCordsLayer()->getNumChildComponents(),
              direct.pc->getCordsLayer()->getNumChildComponents());
    s_cord_paints = 0;
    EXPECT_LE(max_difference(render(pictured.pc), render(direct.pc)), 1) << s.what;
    // Only the direct view uses the counted method, so a count above 0 proves that the comparison
    // was made against real strokes.
    EXPECT_GT(s_cord_paints, 0) << s.what;
  }
}

TEST(CordsLayer, UnbufferedWhenEveryCordIsHiddenOrInPresentation) {
  View v;
  t_jbox *a = figurebox(v.patcher, "fig", 10, 10, 40, 20);
  t_jbox *b = figurebox(v.patcher, "fig", 10, 80, 40, 20);
  EXPECT_FALSE(v.pc->getCordsLayer()->getBufferComponentAndChildrenToImage());
  t_jpatchline *l = cord(v.patcher, a, 0, b, 0);
  v.pc->doUpdateBounds();
  EXPECT_TRUE(v.pc->getCordsLayer()->getBufferComponentAndChildrenToImage());
  object_attr_setlong(l, S("hidden"), 1);
  v.pc->doUpdateBounds();
  EXPECT_FALSE(v.of(l)->isVisible());
  EXPECT_FALSE(v.pc->getCordsLayer()->getBufferComponentAndChildrenToImage());
  object_attr_setlong(l, S("hidden"), 0);
  v.pc->doUpdateBounds();
  EXPECT_TRUE(v.pc->getCordsLayer()->getBufferComponentAndChildrenToImage());
  object_attr_setlong(v.view, S("presentation"), 1);
  // No doUpdateBounds here, unlike after the "hidden" changes: entering presentation has to drop
  // the buffering by itself.
  EXPECT_FALSE(v.pc->getCordsLayer()->getBufferComponentAndChildrenToImage());
}
