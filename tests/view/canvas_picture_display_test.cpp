/* The picture of the visible canvas in real windows under an X server:
   on screen the toolkit reports every move, resize and removal of a box
   or cord as the repaint of its old and new places, so two views of one
   patcher, one keeping the picture and one not, show the same pixels
   while each change paints only its own part of the picture, a canvas
   that grows included.  The first paint of a window draws every box with
   its text and every cord at once, and asks for no second paint. */
#include "tests/support/figure_box.h"
#include "tests/support/message_loop.h"
#include "tests/view/view_fixture.h"
#include "view/box/BoxComponent.h"
#include "view/box/TextfieldComponent.h"
#include "zek/zek_jpatcher_api.h"

using namespace viewtest;

namespace {

const auto *g_env = ::testing::AddGlobalTestEnvironment(new viewtest::Environment(false));

struct Shown {
  t_object *view;
  zek::view::PatcherComponent *pc;
  std::unique_ptr<juce::DocumentWindow> window;
  Shown(t_object *patcher, int x) : view(make_view(patcher)), pc(component(view)) {
    window = std::make_unique<juce::DocumentWindow>("canvas picture", juce::Colours::white,
                                                    juce::DocumentWindow::allButtons, false);
    window->setUsingNativeTitleBar(false);
    window->setContentNonOwned(pc, false);
    window->setBounds(x, 100, 320, 240);
    window->addToDesktop();
    window->setVisible(true);
  }
  ~Shown() {
    window->clearContentComponent();
    window.reset();
    object_free(view);
  }
};

}  // namespace

TEST(CanvasPictureWindow, OnScreenChangesPaintOnlyTheirPlaces) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  t_object *patcher = test_patcher();
  figurebox_class("fig", 0);
  std::vector<t_jbox *> boxes;
  for (int i = 0; i < 40; i++) boxes.push_back(figurebox(patcher, "fig", 20 + (i % 8) * 60, 20 + (i / 8) * 60, 40, 20));
  for (int i = 0; i + 9 < 40; i += 2) cord(patcher, boxes[i], 0, boxes[i + 9], 0);
  {
    Shown kept(patcher, 50), plain(patcher, 450);
    ASSERT_TRUE(zektest::wait_for([&] { return kept.pc->isShowing() && plain.pc->isShowing(); }));
    zektest::run_loop(200);
    /* from here on the message loop does not run: only the steps paint */
    auto compare = [&] {
      plain.pc->getPatcherContentComponent()->setBufferedToCanvasImage(false);
      plain.pc->getCordsLayer()->setBufferComponentAndChildrenToImage(false);
      return max_difference(render(kept.pc), render(plain.pc));
    };
    auto &picture = kept.pc->getPatcherContentComponent()->getCanvasImage();
    auto scroll = [&](int dx, int dy) {
      for (auto *pc : {kept.pc, plain.pc}) {
        auto *vp = pc->getViewport();
        vp->setViewPosition(vp->getViewPositionX() + dx, vp->getViewPositionY() + dy);
      }
    };
    auto place = [&](t_jbox *b, int x, int y) {
      double cx, cy;
      kept.pc->componentPositionToCanvas(kept.pc->getPatcherContentComponent(), x, y, cx, cy);
      t_rect r = {cx, cy, 40, 20};
      jbox_set_patching_rect((t_object *)b, &r);
    };
    EXPECT_LE(compare(), 1);
    const juce::Rectangle<int> whole = picture.getImage().getBounds();
    ASSERT_FALSE(whole.isEmpty());

    struct Step {
      const char *what;
      std::function<void()> act;
    };
    const Step steps[] = {
        {"scrolled", [&] { scroll(10, 0); }},
        {"a box moved across the right edge, then scrolled",
         [&] {
           auto *vp = kept.pc->getViewport();
           place(boxes[3], vp->getViewPositionX() + vp->getViewWidth() - 20, vp->getViewPositionY() + 45);
           scroll(10, 0);
         }},
        {"a box moved within the view", [&] { place(boxes[9], 120, 130); }},
        {"a box resized",
         [&] {
           t_rect r;
           jbox_get_patching_rect((t_object *)boxes[10], &r);
           r.width += 25;
           jbox_set_patching_rect((t_object *)boxes[10], &r);
         }},
        {"a box moved past the end of the canvas, which grows",
         [&] {
           int before = kept.pc->getPatcherContentComponent()->getWidth();
           t_rect r = {(double)before + 100, 20, 40, 20};
           jbox_set_patching_rect((t_object *)boxes[2], &r);
           pump();
           EXPECT_GT(kept.pc->getPatcherContentComponent()->getWidth(), before);
         }},
        {"a box and its cords removed", [&] { object_free(boxes[0]); }},
    };
    for (const Step &s : steps) {
      s.act();
      pump();
      EXPECT_LE(compare(), 1) << s.what;
      /* each change reached the picture as its own places, not as all */
      EXPECT_FALSE(picture.getLastRegion().isEmpty()) << s.what;
      EXPECT_NE(picture.getLastRegion().getBounds(), whole) << s.what;
    }
  }
  object_free(patcher);
}

TEST(CanvasPictureWindow, FirstPaintDrawsTextAndCordsAndAsksNoSecond) {
  if (!juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()) GTEST_SKIP() << "no display";
  t_object *patcher = test_patcher();
  std::vector<t_object *> boxes;
  for (int i = 0; i < 12; i++) boxes.push_back(text_box(patcher, "+ 1", 10 + (i % 4) * 70, 10 + (i / 4) * 50));
  for (int i = 0; i + 4 < 12; i++) cord(patcher, (t_jbox *)boxes[i], 0, (t_jbox *)boxes[i + 4], 0);
  {
    Shown kept(patcher, 50), plain(patcher, 450);
    auto *content = kept.pc->getPatcherContentComponent();
    auto &picture = content->getCanvasImage();
    ASSERT_TRUE(zektest::wait_for([&] { return picture.getUpdates() > 0 && plain.pc->isShowing(); }));
    zektest::run_loop(300);
    EXPECT_EQ(content->getRepaintsWhilePainting(), 0);
    EXPECT_EQ(picture.getUpdates(), 1) << "the first paint asked for another";
    for (t_object *b : boxes) {
      auto *c = dynamic_cast<zek::view::BoxComponent *>(kept.pc->boxComponentFromBox(b));
      ASSERT_NE(c, nullptr);
      auto *tf = c->getTextfieldComponent();
      ASSERT_NE(tf, nullptr);
      EXPECT_TRUE(tf->isVisible());
      EXPECT_FALSE(tf->getBounds().isEmpty());
      EXPECT_TRUE(c->getLocalBounds().contains(tf->getBounds()));
    }
    plain.pc->getPatcherContentComponent()->setBufferedToCanvasImage(false);
    plain.pc->getCordsLayer()->setBufferComponentAndChildrenToImage(false);
    /* what the first paint kept is the whole view: drawing it again
       paints nothing new and matches a view drawn without pictures */
    EXPECT_LE(max_difference(render(kept.pc), render(plain.pc)), 1);
    EXPECT_EQ(picture.getUpdates(), 1);
    /* a later change of a text field still reaches the picture */
    t_jrgba red = {1, 0, 0, 1};
    textfield_set_textcolor(jbox_get_textfield(boxes[5]), &red);
    pump();
    EXPECT_LE(max_difference(render(kept.pc), render(plain.pc)), 1);
    EXPECT_EQ(picture.getUpdates(), 2);
    EXPECT_FALSE(picture.getLastRegion().isEmpty());
  }
  object_free(patcher);
}
