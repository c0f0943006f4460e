/* The on-screen counterpart of one box in one view: it sits over the box's
   rectangle with a 3-unit margin, paints the frame (cached in layers) and
   has the box paint itself through the view's current context.  Its
   input side and text field come with their own work.  Main thread. */
#ifndef ZEK_VIEW_BOXCOMPONENT_H
#define ZEK_VIEW_BOXCOMPONENT_H

#include <memory>
#include <vector>

#include "view/DragRecipient.h"
#include "view/patcher/SelectableComponent.h"
#include "zek/zek.h"

namespace zek::view {


/* at most this many pixels are buffered to an image per box */
constexpr double MAX_BUFFERED_PIXELS = 4.0 * 1024 * 1024;

class BoxComponent : public SelectableComponent,
                     public juce::FileDragAndDropTarget,
                     public juce::TooltipClient,
                     public DragRecipient {
public:
  BoxComponent(PatcherComponent *owner, t_object *box);
  ~BoxComponent() override;

  t_object *getBox() const { return box; }
  t_object *getObject() override { return box; }
  t_symbol *getType() override;
  juce::Component *getContainedComponent() const { return containedComponent.get(); }
  static double getMargin() { return 3.0; }

  /* geometry */
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  void resized() override;
  void moved() override;
  void setContainedComponent(juce::Component *c);
  /* hands the contained component to a caller that shows it elsewhere;
     the caller owns it from then on (null when there is none) */
  juce::Component *releaseContainedComponent();
  void repaintCanvasInset(double inset);

  /* painting */
  void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
  void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t) override;
  void paintFrame(t_jgraphics *g, t_jboxdrawparams *params);
  static bool shouldCacheFrameToLayer(const t_jboxdrawparams *params);
  void invalidateFrame();
  void invalidateBG();
  void invalidateFrameIfChanged(const t_jboxdrawparams *params);
  void invalidateBGIfChanged(const t_jboxdrawparams *params);
  /* whether the toolkit may keep the painting as an image right now */
  void updateImageBuffering();
  /* keeps the painting as an image (dropping the one kept), or stops */
  void setBufferedToPicture(bool b);

  /* layers */
  t_object *getLayer(t_symbol *name, bool create);
  long removeLayer(t_symbol *name);
  long invalidateLayer(t_symbol *name);
  void invalidateAllLayers();

  /* model notifications */
  void notify_rect() { updateComponentBounds(); }
  void notify_presentation_rect();
  void notify_presentation();
  void notify_locked(bool locked) override;
  void notify_canhilite(bool locked);

  /* text editing (BoxComponent_text.cpp) */
  /* made on first need (a paint, a hit test, an edit, this call): a box
     never shown costs no text field component */
  class TextfieldComponent *getTextfieldComponent() const;
  bool isEditing() const;
  bool beginEdit(const juce::KeyPress *key);
  void endEdit();
  void insertText(const char *text);
  void setTextHighlightedRegion(long start, long length);
  void setTextCaretPosition(long pos);
  bool canCutOrCopyTextEditing() const;
  bool canUndoTextEditing() const;
  void menu_cut();
  void menu_copy();
  void menu_paste();
  void menu_clear();
  /* the text field component's side of an edit */
  void editorKeyPressed(const juce::KeyPress &key);
  void textfieldComponentNotifyTextChanged(const char *text);
  void textfieldComponentNotifyTextChangedFromMenuCommand();
  void textfieldComponentMouseDownOnCharacter(int index, int character, const juce::String &word);
  /* the text field's changes */
  void notify_textchanged();
  void notify_textcolor() { notify_textsettings(); }
  void notify_readonly() { notify_textsettings(); }
  void notify_wordwrap() { notify_textsettings(); }
  void notify_useellipsis() { notify_textsettings(); }
  void notify_autoscroll() { notify_textsettings(); }
  void notify_wantsreturn() { notify_textsettings(); }
  void notify_wantstab() { notify_textsettings(); }
  void notify_textmargins();
  void notify_editonclick();

  /* file drags over the box; set by the drop code */
  void setFileDragOver(bool b) {
    fileDragOver = b;
    repaint();
  }

  /* ---- input (BoxComponent_input.cpp) ---- */
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &w) override;
  /* the object's answer */
  void *sendMouseMessage(const juce::MouseEvent &e, t_symbol *message, double a, double b);
  void help();
  bool keyPressed(const juce::KeyPress &key) override;
  bool sendKeyPressMessage(const juce::KeyPress &key);
  /* true when the key may go into the text; key may be changed */
  bool keyPressedFilter(juce::KeyPress &key);
  void focusOfChildComponentChanged(FocusChangeType cause) override;
  void handleFocusGained(FocusChangeType cause);
  void handleFocusLost(FocusChangeType cause);
  bool hitTest(int x, int y) override;
  static void setSpecialHitTestMode(bool on);
  juce::MouseCursor getMouseCursor() override;
  juce::String getTooltip() override;
  int getDelayBeforeTipAppears();
  void showAnnotation();
  void clearAnnotation();
  bool getAnnotationShown() const { return annotationShown; }
  void showCaption(const char *text, int x, int y, int width, int height);
  static void hideCaption();
  /* the one caption shown in the application, or null */
  static const class ToolbarCaptionComponent *getCaption();
  bool isInterestedInFileDrag(const juce::StringArray &files) override;
  void fileDragEnter(const juce::StringArray &files, int x, int y) override;
  void fileDragMove(const juce::StringArray &files, int x, int y) override;
  void fileDragExit(const juce::StringArray &files) override;
  void filesDropped(const juce::StringArray &files, int x, int y) override;
  static void makeFilenameList(const juce::StringArray &files, long *count, t_atom **atoms);
  t_object *getDragReceiver() const override { return box; }
  t_object *getDragReference() const override;
  /* a box takes the drop point as two doubles (BoxComponent_drop.cpp) */
  void sendDragDrop(t_object *drag, juce::Component *source, int x, int y) override;
  /* the repeat flag of key presses, which the toolkit does not give */
  static bool keyIsRepeat(const juce::KeyPress &key);

private:
  std::unique_ptr<juce::MouseListener> mouseListener;
  juce::MouseCursor savedCursor;
  bool focusMessageSent = false, mouseDownSent = false, annotationShown = false;

private:
  /* the text field component's life (BoxComponent_text.cpp) */
  void makeTextfieldComponent();
  void freeTextfieldComponent();
  void textfieldResized();
  void notify_textsettings();

  void boxRect(t_rect &r) const;
  /* Draws a background or frame layer into its fresh context lg, or
     gives it the picture of a box painted alike.  inset is the margin in
     box units, fill and frame what the layer shows. */
  void drawFrameLayer(t_jgraphics *lg, const t_jboxdrawparams &params, double inset, bool fill, bool frame);
  /* the inlets and outlets paintFrame marks, and their colour; none in
     presentation or for boxes that draw none */
  void ioMarks(std::vector<struct FrameMark> &out, t_jrgba &colour);
  void callDirect(t_symbol *msg);
  bool wantsImageBuffer() const;

  t_object *box;
  class TextfieldComponent *textfieldComponent = nullptr; /* owned; set by the text field code */
  t_object *textfieldToShow = nullptr; /* the box's text field while its component is not made yet */
  std::unique_ptr<juce::Component> containedComponent;
  bool containedInterceptsClicks = true, containedInterceptsChildClicks = true;
  std::unique_ptr<juce::ComponentMovementWatcher> movementWatcher;
  bool fileDragOver = false;
  t_hashtab *layers = nullptr;
  /* what the cached background and frame were painted with: only the
     fields that decide whether they are still good; made at the first
     paint (a fresh one compares as nothing painted yet) */
  struct PaintedWith {
    t_jrgba color{};
    float thickness = 0, corner = 0;
  };
  struct Painted {
    PaintedWith background, frame;
  };
  std::unique_ptr<Painted> painted;
  Painted &paintedWith();
};

}  // namespace zek::view

#endif
