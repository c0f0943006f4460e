/* A layer off screen takes a child added, moved or removed as a repaint of
   itself, so the pictures kept above hear of it; while its repaints are
   held they come as one repaint when the hold ends, and none is lost. */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "view/patcher/PatcherLayerComponent.h"

namespace {

/* a kept picture that notes what it is told to paint again */
struct NotingImage : juce::CachedComponentImage {
  juce::RectangleList<int> *noted;
  int *count;
  NotingImage(juce::RectangleList<int> *n, int *c) : noted(n), count(c) {}
  void paint(juce::Graphics &) override {}
  bool invalidateAll() override {
    ++*count;
    return true;
  }
  bool invalidate(const juce::Rectangle<int> &r) override {
    noted->add(r);
    ++*count;
    return true;
  }
  void releaseResources() override {}
};

struct Scene {
  juce::Component top;
  zek::view::PatcherLayerComponent layer{"layer"};
  juce::Component children[3];
  juce::RectangleList<int> noted;
  int count = 0;
  Scene() {
    top.setBounds(0, 0, 400, 300);
    top.setCachedComponentImage(new NotingImage(&noted, &count));
    top.addAndMakeVisible(layer);
    layer.setBounds(10, 20, 300, 200);
    top.setVisible(true);
    noted.clear();
    count = 0;
  }
  ~Scene() { top.setCachedComponentImage(nullptr); }
  void changeChildren() {
    for (juce::Component &c : children) {
      layer.addAndMakeVisible(c);
      c.setBounds(5, 5, 30, 20);
    }
    layer.removeChildComponent(&children[1]);
  }
};

}  // namespace

TEST(LayerRepaints, HeldRepaintsComeAsOneWithTheSameArea) {
  juce::ScopedJuceInitialiser_GUI gui;
  Scene plain, held;
  plain.changeChildren();
  EXPECT_GT(plain.count, 1);
  EXPECT_EQ(plain.noted.getBounds(), juce::Rectangle<int>(10, 20, 300, 200));

  held.layer.holdRepaints(true);
  held.changeChildren();
  EXPECT_EQ(held.count, 0) << "nothing reaches the picture while held";
  held.layer.holdRepaints(false);
  EXPECT_EQ(held.count, 1);
  EXPECT_EQ(held.noted.getBounds(), plain.noted.getBounds()) << "the same area as the repaints made at once";
  EXPECT_EQ(held.noted.getNumRectangles(), 1);

  /* a hold with nothing to repaint repaints nothing */
  held.count = 0;
  held.layer.holdRepaints(true);
  held.layer.holdRepaints(false);
  EXPECT_EQ(held.count, 0);
}
