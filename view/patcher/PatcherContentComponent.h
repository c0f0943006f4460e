/* The viewport's viewed component: its bounds are the scrollable area;
   it passes mouse and key events to its patcher component and keeps the
   keyboard focus order of the boxes.  What it shows of the canvas is kept
   in a picture of the visible area, so that a scroll moves pixels and
   paints only the exposed strips; the drop frame is drawn over the
   picture, never into it.  Main thread. */
#ifndef ZEK_VIEW_PATCHERCONTENTCOMPONENT_H
#define ZEK_VIEW_PATCHERCONTENTCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "view/patcher/VisibleAreaImage.h"

namespace zek::view {

class PatcherComponent;

class PatcherContentComponent : public juce::Component {
public:
  explicit PatcherContentComponent(PatcherComponent *owner);
  ~PatcherContentComponent() override;

  PatcherComponent *getOwner() const { return owner; }

  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &k) override;
  bool keyStateChanged(bool isKeyDown) override;
  /* a held key pressed again after this is no repeat */
  void focusLost(FocusChangeType) override;

  /* the picture of the visible canvas: on from the start */
  void setBufferedToCanvasImage(bool b);
  bool getBufferedToCanvasImage() const { return canvasImage != nullptr; }
  const VisibleAreaImage &getCanvasImage() const { return canvas; }
  /* true while it brings its picture up to date */
  bool isPaintingCanvasImage() const { return paintingCanvasImage; }
  /* a repaint of the whole canvas, and dropping the picture */
  void invalidateCanvasImage() { canvas.invalidateAll(); }
  void freeCanvasImage() { canvas.reset(); }
  /* the canvas picture follows a move of the world by itself: the move
     repaints the screen but not the picture */
  void moveWorld(juce::Component *world, int x, int y);
  /* it fills itself with the background (not left to its holder), and
     the background has no transparency */
  bool paintsOpaqueBackground() const;
  void moved() override;
  void resized() override;

  /* While one lives, repaints reaching the content go nowhere: for a
     component made inside a paint that the same pass paints whole (a text
     field made as its box paints, cords made as the content paints), so
     that the first paint asks for no second one. */
  class QuietRepaints {
  public:
    explicit QuietRepaints(PatcherContentComponent *c) : content(c) {
      if (content) content->quietRepaints++;
    }
    ~QuietRepaints() {
      if (content) content->quietRepaints--;
    }
    QuietRepaints(const QuietRepaints &) = delete;
    QuietRepaints &operator=(const QuietRepaints &) = delete;

  private:
    PatcherContentComponent *content;
  };
  /* repaints that reached the content while it brought its picture up to
     date (kept for the next update), since it was made */
  int getRepaintsWhilePainting() const { return repaintsWhilePainting; }

private:
  class CanvasImage;
  friend class CanvasImage;
  bool holderPaintsBackground() const;

  PatcherComponent *owner;
  VisibleAreaImage canvas;
  CanvasImage *canvasImage = nullptr; /* owned by the toolkit as the cached image */
  bool movingWorld = false;
  bool paintingCanvasImage = false;
  int quietRepaints = 0;
  int repaintsWhilePainting = 0;
  /* the bounds last seen by moved and resized */
  juce::Rectangle<int> knownBounds;
};

}  // namespace zek::view

#endif
