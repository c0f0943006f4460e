/* A bpatcher box in its parent's views without a display: one component
   and inner view per parent view, filled when a patcher loads later,
   scrolled by "offset", zoomed with its own parent view, the holder's
   answers, the frame line, clicks passed through or kept, and a freed
   parent view taking only its own component. */
#include "tests/files/file_fixture.h"
#include "tests/view/view_fixture.h"
#include "view/patcher/BPatcherComponent.h"
#include "view/bpatcherview.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"

using namespace viewtest;
using zek::view::BPatcherComponent;
using zek::view::PatcherComponent;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(true));

// One box covers canvas x 20 to 60 and y 20 to 40, with empty canvas around it. The hit tests rely
// on that span, and the reload test edits this text where the box entry closes.
const char *kInner =
    "{\"patcher\":{\"rect\":[0,0,300,300],\"boxes\":[{\"box\":{\"id\":\"obj-1\",\"zekclass\":\"newobj\","
    "\"text\":\"t b\",\"patching_rect\":[20,20,40,20]}}],\"lines\":[]}}";

// The patcher exists before SetUp runs, as a member initialiser, while the box waits for
// bpatcher(), because the tests want different attributes. TearDown frees the views still listed
// and then the patcher they show.
struct Parent : ::testing::Test {
  TempDir dir;
  t_object *patcher = test_patcher();
  t_object *box = nullptr;
  std::vector<t_object *> views;
  void SetUp() override {
    // The parent's path is set to this folder, which lets a test name the file as plain
    // inner.zekpat instead of by its full path.
    dir.write("inner.zekpat", kInner);
    ((t_jpatcher *)patcher)->path = dir.id();
  }
  void TearDown() override {
    for (t_object *v : views) object_free(v);
    object_free(patcher);
  }
  t_object *bpatcher(const char *attrs) {
    std::string text = std::string("@zekclass bpatcher @patching_rect 10 10 120 100 ") + attrs;
    box = dict_box(patcher, text.c_str());
    return box;
  }
  t_object *view() {
    t_object *v = make_view(patcher);
    component(v)->setSize(400, 300);
    // TearDown frees what is listed here, so a test that frees a view itself must take it off the
    // list, or it is freed twice.
    views.push_back(v);
    return v;
  }
  BPatcherComponent *bpc(t_object *v) {
    // Looked up by box and parent view on each call and not kept, so the answer follows a reload.
    // It reads the member box, so bpatcher() has to run first.
    return dynamic_cast<BPatcherComponent *>(jbpatcher_getcomponentforparentpatcherview(box, v));
  }
  PatcherComponent *inner_pc(t_object *v) {
    BPatcherComponent *c = bpc(v);
    return c && c->getPatcherview() ? component(c->getPatcherview()) : nullptr;
  }
};

/* the canvas point at the inner view's top left */
t_pt inner_origin(PatcherComponent *pc) {
  double l, t, r, b;
  // Only the left and top edges are used. An offset shows here with its sign turned: offset 15 25
  // puts canvas point -15 -25 at the corner.
  pc->getVisibleCanvasRect(l, t, r, b);
  return {l, t};
}

}  // namespace

TEST_F(Parent, AnEmptyBoxShowsNothingUntilAPatcherLoadsInEveryView) {
  bpatcher("@name <none>");
  ASSERT_TRUE(box);
  t_object *v1 = view(), *v2 = view();
  ASSERT_TRUE(bpc(v1));
  ASSERT_TRUE(bpc(v2));
  EXPECT_NE(bpc(v1), bpc(v2)) << "each parent view owns its component";
  EXPECT_EQ(bpc(v1)->getPatcherview(), nullptr);
  object_attr_setsym(box, S("name"), gensym(dir.file("inner.zekpat").c_str()));
  for (t_object *v : {v1, v2}) {
    BPatcherComponent *c = bpc(v);
    ASSERT_TRUE(c && c->getPatcherview());
    t_object *inner = c->getPatcherview();
    EXPECT_EQ(object_attr_getobj(inner, S("owner")), nullptr);
    t_object *holder = nullptr;
    object_method(inner, S("getholder"), &holder);
    ASSERT_TRUE(holder);
    EXPECT_EQ(object_classname(holder), S("bpatcher_holder"));
    EXPECT_EQ(object_method(holder, S("parentpatcherview")), v);
    EXPECT_EQ(object_method(holder, S("getassoc")), inner);
    t_rect r = {0, 0, 0, 0};
    // The answer is pointer wide, so it is cast down to a signed long before it is compared with
    // -1. The rect was zeroed first, so 10 and 120 must come from the call.
    EXPECT_EQ((long)(t_ptr_int)object_method(holder, S("getrect"), &r), -1);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.width, 120);
    EXPECT_EQ(inner_pc(v)->getParentComponent(), c) << "the inner view is shown in the component";
  }
}

TEST_F(Parent, OffsetScrollsEveryViewAndZoomFollowsItsOwnParent) {
  bpatcher("@name inner.zekpat");
  t_object *v1 = view(), *v2 = view();
  ASSERT_TRUE(inner_pc(v1) && inner_pc(v2));
  t_atom off[2];
  atom_setfloat(off, 15);
  atom_setfloat(off + 1, 25);
  object_attr_setvalueof(box, S("offset"), 2, off);
  for (t_object *v : {v1, v2}) {
    t_pt o = inner_origin(inner_pc(v));
    EXPECT_NEAR(o.x, -15, 0.5);
    EXPECT_NEAR(o.y, -25, 0.5);
    t_rect span;
    object_attr_get_rect(bpc(v)->getPatcherview(), S("minimumviewspan"), &span);
    EXPECT_EQ(span.x, -15);
    EXPECT_EQ(span.y, -25);
    EXPECT_EQ(span.width, bpc(v)->getWidth());
  }
  // Only v1 is zoomed; v2's inner view staying at 1 shows that the factor comes from its own
  // parent view and is not shared through the box.
  patcherview_set_zoomfactor(v1, 2);
  EXPECT_EQ(patcherview_get_zoomfactor(bpc(v1)->getPatcherview()), 2);
  EXPECT_EQ(patcherview_get_zoomfactor(bpc(v2)->getPatcherview()), 1);
}

TEST_F(Parent, FreeingAParentViewFreesOnlyItsComponent) {
  bpatcher("@name inner.zekpat");
  t_object *v1 = view(), *v2 = view();
  ASSERT_TRUE(bpc(v1) && bpc(v2));
  object_free(v1);
  views.erase(views.begin());
  ASSERT_TRUE(bpc(v2));
  EXPECT_TRUE(bpc(v2)->getPatcherview());
  /* the box still talks to the one left */
  t_atom off[2];
  atom_setfloat(off, 5);
  atom_setfloat(off + 1, 5);
  object_attr_setvalueof(box, S("offset"), 2, off);
  EXPECT_NEAR(inner_origin(inner_pc(v2)).x, -5, 0.5);
  /* and the box freed first leaves the component without an owner */
  jpatcher_deleteobj((t_jpatcher *)patcher, (t_jbox *)box);
  // The pointer dangles once the box is deleted. v2 is still listed, so TearDown then frees a
  // parent view whose box is already gone.
  box = nullptr;
}

/* every view is locked here, so the light blue of an unlocked parent is not shown */
TEST_F(Parent, ALockedParentShowsAFrameLineOnlyWithABorder) {
  bpatcher("@name inner.zekpat");
  t_object *v = view();
  BPatcherComponent *c = bpc(v);
  ASSERT_TRUE(c);
  // Paints just the over-children layer into a clear image and reads the pixel in the leftmost
  // column, halfway down. Alpha 0 there means no line was drawn at the left edge.
  auto edge = [&] {
    juce::Image img(juce::Image::ARGB, c->getWidth(), c->getHeight(), true);
    juce::Graphics g(img);
    c->paintOverChildren(g);
    return img.getPixelAt(0, c->getHeight() / 2);
  };
  ASSERT_GT(c->getWidth(), 0);
  ASSERT_TRUE(patcherview_get_locked(v));
  EXPECT_EQ(edge().getAlpha(), 0) << "nothing when locked";
  object_attr_setlong(box, S("border"), 1);
  EXPECT_EQ(edge(), juce::Colours::black);
}

TEST_F(Parent, ClicksPassThroughEmptyCanvasButInnerBoxesKeepThem) {
  bpatcher("@name inner.zekpat @clickthrough 1");
  t_object *v = view();
  patcherview_set_locked(v, 1);
  BPatcherComponent *c = bpc(v);
  ASSERT_TRUE(c && inner_pc(v));
  int bx = 0, by = 0;
  inner_pc(v)->canvasToComponentPosition(c, 30, 30, bx, by);
  EXPECT_TRUE(c->hitTest(bx, by)) << "an inner box keeps its click";
  EXPECT_FALSE(c->hitTest(c->getWidth() - 5, c->getHeight() - 5)) << "empty canvas: the parent gets it";
  object_attr_setlong(box, S("lockeddragscroll"), 1);
  // The toolkit keeps the current modifiers in a static variable that outlives the test, so they
  // are put back to none at the end. The checks in between are EXPECTs, which do not return early
  // and skip that.
  juce::ModifierKeys::currentModifiers =
      juce::ModifierKeys(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
  EXPECT_FALSE(c->hitTest(bx, by)) << "command-shift: the bpatcher box drag-scrolls";
  object_attr_setlong(box, S("lockeddragscroll"), 1);
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
}

TEST_F(Parent, AFileReplacedUnderItReloadsInEveryView) {
  bpatcher("@name inner.zekpat");
  t_object *v1 = view(), *v2 = view();
  ASSERT_TRUE(inner_pc(v1) && inner_pc(v2));
  t_object *before = bpc(v1)->getPatcherview();
  EXPECT_EQ(jpatcher_get_count(jbox_get_object(box)), 1);
  /* a new version written beside it and renamed over it */
  std::string two = kInner;
  // The first match is where the rect, the box and the array close. Those four characters give way
  // to the box's closing, a second box at 80 20 and a new end of the array, so the patcher then
  // has two boxes.
  two.replace(two.find("]}}]"), 4,
              "]}},{\"box\":{\"id\":\"obj-2\",\"zekclass\":\"newobj\",\"text\":\"t b\","
              "\"patching_rect\":[80,20,40,20]}}]");
  dir.write("inner.tmp", two);
  std::filesystem::rename(dir.file("inner.tmp"), dir.file("inner.zekpat"));
  jpatcher_dopupdate(S("inner.zekpat"));
  EXPECT_EQ(jpatcher_get_count(jbox_get_object(box)), 2) << "reloaded";
  for (t_object *v : {v1, v2}) {
    ASSERT_TRUE(inner_pc(v));
    EXPECT_EQ(object_attr_getobj(bpc(v)->getPatcherview(), S("patcher")), jbox_get_object(box));
    EXPECT_EQ(inner_pc(v)->getBoxComponents().size(), 2u);
  }
  (void)before;
}

TEST_F(Parent, ANameSetLaterIsFoundBesideTheParentAsAtCreation) {
  bpatcher("@name <none>");
  ASSERT_TRUE(box);
  // With no file the box holds some other object in place of a patcher, so the class of that
  // object tells whether a load took place.
  EXPECT_FALSE((object_classname(jbox_get_object(box)) == S("jpatcher")));
  object_attr_setsym(box, S("name"), S("inner.zekpat"));
  ASSERT_TRUE((object_classname(jbox_get_object(box)) == S("jpatcher"))) << "the relative name loads";
  EXPECT_EQ(jpatcher_get_count(jbox_get_object(box)), 1);
  object_attr_setsym(box, S("name"), S("inner"));
  EXPECT_TRUE((object_classname(jbox_get_object(box)) == S("jpatcher"))) << "and without its suffix";
}

/* the box layer's hit test of a locked view hands the bpatcher the
   modifiers held now, not whatever was left in a register */
TEST_F(Parent, TheBoxHitTestPassesTheModifiersHeld) {
  // Clickthrough is on and the point is empty canvas, so a plain click falls through. With
  // lockeddragscroll on, Shift or Command alone is enough for the box to keep it; with it off,
  // Shift changes nothing.
  struct Case {
    long lockeddragscroll;
    juce::ModifierKeys mods;
    long result;
  } cases[] = {
      {1, juce::ModifierKeys(), JBOX_HITNOTHING},
      {1, juce::ModifierKeys(juce::ModifierKeys::shiftModifier), JBOX_HITBOX},
      {1, juce::ModifierKeys(juce::ModifierKeys::commandModifier), JBOX_HITBOX},
      {0, juce::ModifierKeys(juce::ModifierKeys::shiftModifier), JBOX_HITNOTHING},
  };
  bpatcher("@name inner.zekpat @clickthrough 1");
  t_object *v = view();
  patcherview_set_locked(v, 1);
  ASSERT_TRUE(inner_pc(v));
  for (const Case &c : cases) {
    object_attr_setlong(box, S("lockeddragscroll"), c.lockeddragscroll);
    juce::ModifierKeys::currentModifiers = c.mods;
    long result = -1, index = 0;
    /* empty inner canvas near the box's lower right corner */
    jbox_hittest((t_jbox *)box, v, 10 + 110, 10 + 90, &result, &index);
    EXPECT_EQ(result, c.result) << "lockeddragscroll " << c.lockeddragscroll << " mods " << c.mods.getRawFlags();
  }
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
}
