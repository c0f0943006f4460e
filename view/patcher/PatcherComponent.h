/* The on-screen view of one patcher in one patcher view: a viewport over
   a content component holding a fixed 65536 x 65536 world with six
   layers, the zoom and every conversion between canvas, world, component
   and screen coordinates, the scrollable area, the presentation display,
   focus order and the disable screen.  Box and cord components live in
   the layers (background, foreground, cords); the component tables refer
   to them without owning them.  Main thread. */
#ifndef ZEK_VIEW_PATCHERCOMPONENT_H
#define ZEK_VIEW_PATCHERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "view/DragRecipient.h"
#include "view/KernelHeap.h"
#include "view/patcher/PatcherContentComponent.h"
#include "view/patcher/PatcherLayerComponent.h"
#include "view/patcher/PatcherViewport.h"
#include "view/patcher/PatcherWorldComponent.h"
#include "view/patcher/SelectedComponentSet.h"
#include "view/patcher/ZoomController.h"
#include "zek/zek.h"

namespace zek::view {

class PatcherComponentDisableScreen;

/* Component property keys shared by the gestures. */
extern const juce::Identifier PROP_START_X, PROP_START_Y, PROP_START_WIDTH, PROP_START_HEIGHT, PROP_START_FONTSIZE,
    PROP_SIZING_BOX, PROP_DRAGGING_BOX, PROP_SELECTED_AT_DRAG_START;

enum SizingMode {
  SIZING_TOPLEFT = 0, SIZING_TOP, SIZING_TOPRIGHT, SIZING_RIGHT, SIZING_BOTTOMRIGHT,
  SIZING_BOTTOM, SIZING_BOTTOMLEFT, SIZING_LEFT, SIZING_NONE = 9
};

/* Told of a view's gestures; a listener deletes itself in
   freeingPatcherComponent. */
class PatcherComponentListener {
public:
  virtual ~PatcherComponentListener() = default;
  virtual void freeingPatcherComponent(class PatcherComponent *) = 0;
  /* a cord component is about to be deleted */
  virtual void freeingLine(class PatcherComponent *, juce::Component *) {}
  /* the gestures of a view; what lies under the mouse is the view's
     mouse-near state */
  virtual void mouseEnterOutletArea(class PatcherComponent *) {}
  virtual void mouseExitOutletArea(class PatcherComponent *) {}
  virtual void mouseEnterInletArea(class PatcherComponent *) {}
  virtual void mouseExitInletArea(class PatcherComponent *) {}
  virtual void mouseEnterBox(class PatcherComponent *) {}
  virtual void mouseExitBox(class PatcherComponent *) {}
  virtual void mouseMoveOverBox(class PatcherComponent *) {}
  virtual void mouseDownOverBox(class PatcherComponent *) {}
  virtual void mouseUpOverBox(class PatcherComponent *) {}
  virtual void mouseEnterLine(class PatcherComponent *) {}
  virtual void mouseExitLine(class PatcherComponent *) {}
  /* moving and sizing boxes */
  virtual void mouseDragBoxBegin(class PatcherComponent *) {}
  virtual void mouseDraggedBox(class PatcherComponent *) {}
  virtual void mouseDragBoxEnd(class PatcherComponent *) {}
  virtual void mouseSizeBoxBegin(class PatcherComponent *) {}
  virtual void mouseSizedBox(class PatcherComponent *) {}
  virtual void mouseSizeBoxEnd(class PatcherComponent *) {}
};

/* places of a hit test */
enum _HitTestResult {
  HITTEST_NOTHING = 0, HITTEST_BOX, HITTEST_INLET, HITTEST_OUTLET, HITTEST_SIZING, HITTEST_PATCHLINE
};

/* the shared settings of every view */
const t_jrgba &boxSelectionColour();
/* the bubbles' colours */
const t_jrgba &assistanceBackgroundColour();
const t_jrgba &assistanceTextColour();
long boxFadeTime();
extern long s_scrollanimatetime;

/* Keeps the proportions of reference while the handle of mode is dragged. */
void constrainAspectRatio(int mode, double &left, double &top, double &right, double &bottom, const t_rect &reference);

class PatcherComponent : public juce::Component, public DragRecipient, public juce::FileDragAndDropTarget {
public:
  PatcherComponent(t_object *patcher, t_object *patcherView);
  ~PatcherComponent() override;

  t_object *getPatcher() const { return patcher; }
  t_object *getPatcherView() const { return patcherView; }
  t_object *getPatcherController() const { return patcherController; }
  ZoomController *getZoomController() const { return zoomController.get(); }
  double getZoomFactor() const { return zoomController->getZoomFactor(); }
  PatcherViewport *getViewport() const { return viewport; }
  PatcherContentComponent *getPatcherContentComponent() const { return contentComponent; }
  juce::Component *getWorldComponent() const { return worldComponent; }
  PatcherLayerComponent *getBackgroundLayer() const { return backgroundLayer; }
  PatcherLayerComponent *getForegroundLayer() const { return foregroundLayer; }
  PatcherLayerComponent *getCordsLayer() const {
    makePendingLineComponents();
    return cordsLayer;
  }
  PatcherLayerComponent *getToolsLayer() const { return toolsLayer; }
  PatcherLayerComponent *getPatchingToolsLayer() const { return patchingToolsLayer; }
  PatcherLayerComponent *getPresentationToolsLayer() const { return presentationToolsLayer; }
  bool getForcePaintBackground() const { return forcePaintBackground; }
  bool getLocked() const;
  bool getUnlockedInteraction() const;
  bool getPresentation() const;
  /* jbox_hiddenforview for this view, from the records: asked several
     times for every box the view takes in */
  bool isBoxHiddenHere(t_object *box) const;
  bool getBackgroundVisible() const { return backgroundLayer->isVisible(); }
  bool getForegroundVisible() const { return foregroundLayer->isVisible(); }
  t_object *getDragReceiver() const override { return patcher; }
  t_object *getDragReference() const override { return patcherView; }

  /* drops (PatcherComponent_drop.cpp): files become patcher-view
     messages; an item drop completes at the canvas point */
  bool isInterestedInFileDrag(const juce::StringArray &files) override;
  void fileDragEnter(const juce::StringArray &files, int x, int y) override;
  void fileDragMove(const juce::StringArray &files, int x, int y) override;
  void fileDragExit(const juce::StringArray &files) override;
  void filesDropped(const juce::StringArray &files, int x, int y) override;
  bool sendPatcherviewFileDragMessage(t_symbol *message, const juce::StringArray &files, int x, int y);
  using DragRecipient::itemDropped;
  void itemDropped(const juce::String &description, juce::Component *source, int x, int y) override;
  PatcherComponentDisableScreen *getDisableScreen() const { return disableScreen.get(); }

  /* zoom: refuses a factor that would make the transforms singular */
  bool ZoomTo(double zoom);

  /* conversions */
  void worldToCanvas(int wx, int wy, double &cx, double &cy) const { zoomController->worldToCanvas(wx, wy, cx, cy); }
  void canvasToWorld(double cx, double cy, int &wx, int &wy) const { zoomController->canvasToWorld(cx, cy, wx, wy); }
  void componentPositionToCanvas(juce::Component *c, int x, int y, double &cx, double &cy) const {
    zoomController->componentPositionToCanvas(c, x, y, cx, cy);
  }
  void canvasToComponentPosition(juce::Component *c, double cx, double cy, int &x, int &y) const {
    zoomController->canvasToComponentPosition(c, cx, cy, x, y);
  }
  void screenToWorld(int sx, int sy, int &wx, int &wy) const;
  void worldToScreen(int wx, int wy, int &sx, int &sy) const;
  void canvasToScreen(double cx, double cy, int &sx, int &sy) const;
  void screenToCanvas(int sx, int sy, double &cx, double &cy) const;

  /* While a view makes the components of all its boxes and cords, the
     layers' off-screen repaints are held and made once at the end; a
     change of the world's place or of what is shown makes them first.
     A queued update of the scrollable area asked meanwhile is queued
     once, at the end (unless one was made directly since). */
  void holdLayerRepaints(bool hold);
  /* a box or cord changed: the next recomputation of the scrollable
     area walks the boxes again */
  void forgetBoxSpan() { spanHeard = false; }
  /* A new view makes its box components in the patcher's order: until it
     hears of any change, no box after the one being made has a component
     yet, so none is there to stand behind. */
  void setMakingBoxesInOrder(bool inOrder) { makingBoxesInOrder = inOrder; }

  /* the scrollable area and scrolling */
  void doUpdateBounds();
  void updateBounds(bool later);
  void patcherviewnotify_viewspan() { doUpdateBounds(); }
  void scrollViewportTo(const t_pt *p, bool animate);
  void scrollViewportToShow(const t_rect *r, bool animate);
  /* the canvas rectangle the viewport shows */
  void getVisibleCanvasRect(double &left, double &top, double &right, double &bottom) const;
  void setMovingOrSizingObjects(bool b) { movingOrSizingObjects = b; }
  bool getMovingOrSizingObjects() const { return movingOrSizingObjects; }
  long getUpdateBoundsCount() const { return updateBoundsCount; }
  void resized() override;

  /* display state */
  void updateVisibilityOfContent(bool animate, bool updateBounds);
  void patchernotify_bglocked();
  void patcherviewnotify_presentation() { updateVisibilityOfContent(true, true); }
  void patcherviewnotify_activate() {}
  void setPatcherDisabled(bool disabled);
  void lookAndFeelChanged() override;
  void grabKeyboardFocus();
  /* focus given to the component itself passes on to the content */
  void focusGained(FocusChangeType) override;
  /* drops every cached picture: the boxes' and the cords layer's */
  void freeCachedImages();

  /* painting (PatcherComponent_paint.cpp) */
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &) override {}
  juce::Colour getCurrentBackgroundColour() const;
  void updateWhetherCordsLayerIsBufferedToImage();
  /* a new image of the view, or of the canvas rect r when it has a size */
  juce::Image createPatcherSnapshot(const t_rect *r);
  void setDragAndDropActive(bool b);
  bool getDragAndDropActive() const { return dragAndDropActive; }
  /* Repaints of the whole component (the patcher's "redraw", a new
     background colour, a zoom) do not pass through the content below, so
     they are handed to the canvas picture from here; set up once. */
  void passWholeRepaintsToCanvas();

  /* the model's notifications (PatcherComponent_notify.cpp) */
  void boxnotify(t_symbol *selector, t_object *box);
  void linenotify(t_symbol *selector, t_object *line);
  void boxnotify_newobject(t_object *box);
  void boxnotify_free(t_object *box);
  void boxnotify_zorder(t_object *box);
  void boxnotify_hidden(t_object *box);
  void boxnotify_presentation(t_object *box);
  void boxnotify_ignoreclick(t_object *box);
  void linenotify_newobject(t_object *line);
  void linenotify_free(t_object *line);
  void linenotify_hidden(t_object *line);
  class PatchlineComponent *PatchlineComponentFromPatchline(t_object *line) const;
  const std::vector<SelectableComponent *> &getLineComponents() const {
    makePendingLineComponents();
    return lineComponents;
  }
  /* A view opened on a loaded patcher makes its cord components when
     first asked for one, or before it first paints: a view never shown
     (a headless run) keeps none.  Each way to the cords comes here. */
  void deferLineComponents() { linesPending = true; }
  bool lineComponentsPending() const { return linesPending; }
  void makePendingLineComponents(bool painting = false) const {
    if (linesPending) const_cast<PatcherComponent *>(this)->makeLineComponents(painting);
  }
  /* box layers of a box in this view; -1 without its component */
  t_object *getBoxLayer(t_object *box, t_symbol *name);
  long invalidateBoxLayer(t_object *box, t_symbol *name);
  long invalidateAllBoxLayers(t_object *box);
  long removeBoxLayer(t_object *box, t_symbol *name);

  /* the box and cord components, placed in their layers */
  void registerBoxComponent(t_object *box, SelectableComponent *c, bool background);
  void unregisterBoxComponent(t_object *box);
  void registerLineComponent(t_object *line, SelectableComponent *c);
  void unregisterLineComponent(t_object *line);
  SelectableComponent *boxComponentFromBox(t_object *box) const;
  SelectableComponent *lineComponentFromLine(t_object *line) const;
  const std::vector<SelectableComponent *> &getBoxComponents() const { return boxComponents; }

  /* selection */
  long getSelectedBoxes(long *count, t_atom **atoms, long before = 0, long after = 0) {
    return selectedBoxes.getSelectedObjects(count, atoms, before, after);
  }
  long getSelectedLines(long *count, t_atom **atoms) { return selectedLines.getSelectedObjects(count, atoms, 0, 0); }
  long setSelectedBoxes(long n, t_atom *atoms) { return selectedBoxes.setSelectedObjects(n, atoms); }
  long setSelectedLines(long n, t_atom *atoms) { return selectedLines.setSelectedObjects(n, atoms); }
  long boxselectcount() const { return selectedBoxes.getNumSelected(); }
  long lineselectcount() const { return selectedLines.getNumSelected(); }
  void notifySelectionChanged(t_symbol *type);

  /* the box being text-edited and the keyboard focus (PatcherComponent_edit.cpp) */
  class BoxComponent *getCurrentEditBox() const { return currentEditBox; }
  void setCurrentEditBox(class BoxComponent *c);
  class BoxComponent *getFocusedChildBoxComponent() const;

  /* clipboard commands (PatcherComponent_edit.cpp) */
  void menu_cut();
  void menu_copy(bool compressed);
  void menu_paste(bool atLastPress);
  void menu_clear();
  void menu_dup();

  void addPatcherComponentListener(PatcherComponentListener *l);
  size_t numPatcherComponentListeners() const { return listeners.size(); }
  PatcherComponentListener *getPatcherComponentListener(size_t i) const {
    return i < listeners.size() ? listeners[i] : nullptr;
  }

  /* ---- input: mouse routing, keys, focus, edit box and highlights ---- */
  /* box handlers answer true when the box's object gets the event
     (PatcherComponent_mouse.cpp) */
  bool mouseDown(const juce::MouseEvent &e, class BoxComponent *box, long place, long index, bool selectOnClick);
  bool mouseDrag(const juce::MouseEvent &e, class BoxComponent *box);
  bool mouseUp(const juce::MouseEvent &e, class BoxComponent *box);
  bool mouseMove(const juce::MouseEvent &e, class BoxComponent *box);
  bool mouseEnter(const juce::MouseEvent &e, class BoxComponent *box);
  bool mouseExit(const juce::MouseEvent &e, class BoxComponent *box);
  bool mouseDoubleClick(const juce::MouseEvent &e, class BoxComponent *box);
  bool mouseWheelMove(const juce::MouseEvent &e, float dx, float dy, class BoxComponent *box);
  /* the canvas, through the content component */
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &) override {}
  /* the cord under the mouse, its segment stored through segment */
  class PatchlineComponent *getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment);
  void updateMouseNearParameters(long place, juce::Component *c, long index);
  juce::Component *getMouseNearComponent() const { return mouseNearComponent.getComponent(); }
  long getMouseNearPlace() const { return mouseNearPlace; }
  long getMouseNearIndex() const { return mouseNearIndex; }
  bool getMouseIsDown() const { return mouseIsDown; }
  bool getSelectionChangedDuringPress() const { return selectionChangedDuringPress; }
  bool getPopupClickHandled() const { return popupClickHandled; }

  /* keys from the content component (PatcherComponent_keys.cpp) */
  bool keyPressedFromContentComponent(const juce::KeyPress &key);
  bool keyStateChangedFromContentComponent();

  /* edit box, focus and highlights (PatcherComponent_edit.cpp) */
  void beginEditBox(t_object *box, const char *text);
  class BoxComponent *endEditBox();
  void setEditBoxHighlightedRegion(int start, int end);
  void setEditBoxCaretPosition(int pos);
  void boxnotify_grabfocus(t_object *box);
  void scrollSelectedObjectsIntoView(bool animate);
  void focusLost(FocusChangeType) override {}
  void focusOfChildComponentChanged(FocusChangeType) override {}
  bool keyPressed(const juce::KeyPress &) override { return false; }
  bool keyStateChanged(bool) override { return false; }
  bool focusGained(FocusChangeType type, class BoxComponent *box);
  bool keyPressed(const juce::KeyPress &key, class BoxComponent *box);
  class TingeComponent *tinge(const t_rect *r, bool scroll, bool animate, bool persistent);
  void fadeTinge(void *tinge);

  /* ---- layout: moving and sizing boxes, sizing handles, cord handles
     and segment reshaping, the palette target (PatcherComponent_sizing.cpp,
     PatcherComponent_handles.cpp) ---- */
  void beginMoveSelectedBoxes();
  void beginMoveBoxes(long n, t_atom *boxes, const char *verb);
  /* dx, dy: the total displacement in canvas units since the start */
  void moveBoxes(double dx, double dy);
  void endMoveBoxes();
  void beginSizeSelectedBoxes(SizingMode mode);
  void beginSizeBoxes(long n, t_atom *boxes, SizingMode mode);
  void sizeBoxes(double dx, double dy);
  void endSizeBoxes();
  void finishMoveOrSizeObjects();
  /* the boxes of the gesture as a new array (the caller frees); -1 on a
     null pointer or too small an array */
  long getCurrentBoxes(long *count, t_atom **atoms);
  SizingMode getSizingMode() const { return sizingMode; }
  bool getMovingBoxes() const { return movingBoxes; }
  bool getSizingBoxes() const { return sizingBoxes; }
  juce::Component *getMouseDownBox() const { return mouseDownBox.getComponent(); }
  class BoxComponent *getMouseNearBox() const;
  class PatchlineComponent *getMouseNearLine() const;
  /* the eight presentation handles of a box follow its selection */
  void updateComponent(SelectableComponent *c);
  void createPatchlineHandleComponent(class PatchlineComponent *c);
  void freePatchlineHandleComponents();
  void releasePatchlineHandleComponentLine(class PatchlineComponent *c);
  void updatePatchlineHandleComponents();
  void setPatchlineHandleComponent(class PatchlineHandleComponent *h);
  class PatchlineHandleComponent *getActiveHandle() const { return activeHandle; }
  void handleDragPatchline(const juce::MouseEvent &e);
  class PatchlineComponent *getSegmentDragLine() const { return segmentDragLine; }
  void showTarget(int x, int y);
  void hideTarget();
  class PaletteTargetComponent *getPaletteTarget() const { return paletteTarget; }

private:
  /* one drag step of a press on a box body or a handle */
  void dragBoxesOrHandle(const juce::MouseEvent &e);
  bool altDragWaits(const juce::MouseEvent &e);
  void releaseSegmentDrag();
  /* closes the transactions the controller left open for the gesture
     (saving midpoints opens one), then the gesture's own */
  void closeGestureTransactions();
  int controllerTransactions = 0;
  std::vector<juce::Component::SafePointer<class BoxComponent>> currentBoxes;
  bool movingBoxes = false, sizingBoxes = false, firstMoveStep = false;
  SizingMode sizingMode = SIZING_NONE;
  class PatchlineHandleComponent *activeHandle = nullptr;
  class PatchlineComponent *segmentDragLine = nullptr;
  long segmentDragIndex = 0;
  bool segmentDragFirstStep = false;
  class PaletteTargetComponent *paletteTarget = nullptr;

private:
  void handleClickOnPatchline(const juce::MouseEvent &e, class PatchlineComponent *cord, int segment);
  void setUnlockedInteraction(bool on);
  template <typename F> void tellListeners(F f);
  juce::Component::SafePointer<juce::Component> mouseNearComponent;
  long mouseNearPlace = 0, mouseNearIndex = 0;
  juce::Component::SafePointer<juce::Component> mouseDownBox;
  /* the box a press went to, played or edited, until its release */
  juce::Component::SafePointer<class BoxComponent> pressedBox;
  long mouseDownPlace = 0, mouseDownIndex = 0, lastMouseDownPlace = 0;
  juce::ModifierKeys mouseDownModifiers;
  int mouseDownX = 0, mouseDownY = 0, lastMouseX = 0, lastMouseY = 0;
  bool mouseIsDown = false, duplicatedByDrag = false, selectionChangedDuringPress = false,
       addedToSelectionOnPress = false, transactionOpen = false, popupClickHandled = false;
  /* "startdrag" went out for the press and "enddrag" is owed */
  bool dragNotified = false;

private:
  t_object *patcher;
  t_object *patcherView;
  t_object *patcherController = nullptr;
  std::unique_ptr<ZoomController> zoomController;
  PatcherViewport *viewport = nullptr;
  PatcherContentComponent *contentComponent = nullptr;
  PatcherWorldComponent *worldComponent = nullptr;
  PatcherLayerComponent *backgroundLayer = nullptr, *foregroundLayer = nullptr, *cordsLayer = nullptr,
                        *toolsLayer = nullptr, *patchingToolsLayer = nullptr, *presentationToolsLayer = nullptr;
  /* back to front, as they are the world's children */
  std::array<PatcherLayerComponent *, 6> allLayers() const {
    return {backgroundLayer, foregroundLayer, cordsLayer, toolsLayer, patchingToolsLayer, presentationToolsLayer};
  }
  /* model object to component; a plain map, as nobody outside the view
     walks them: a kernel table cost four objects an entry */
  /* an entry per box and per cord, so taken where the components are */
  using ComponentTable =
      std::unordered_map<t_object *, SelectableComponent *, std::hash<t_object *>, std::equal_to<t_object *>,
                         KernelHeapAllocator<std::pair<t_object *const, SelectableComponent *>>>;
  ComponentTable boxComponentTable;
  ComponentTable lineComponentTable;
  bool linesPending = false;
  void makeLineComponents(bool painting);
  /* the cord's component if it is made, never making those pending */
  SelectableComponent *madeLineComponent(t_object *line) const;
  std::vector<SelectableComponent *> boxComponents;
  std::vector<SelectableComponent *> lineComponents;
  SelectedComponentSet selectedBoxes;
  SelectedComponentSet selectedLines;
  std::vector<PatcherComponentListener *> listeners;
  class BoxComponent *currentEditBox = nullptr;
  t_qelem *updateBoundsQelem = nullptr;
  /* while the constructor lays out a view that shows nothing yet, the
     boxes' span is computed once for its several updates */
  bool keepBoxSpan = false, boxSpanKept = false;
  /* The boxes' span of the last recomputation, with the view's lock and
     presentation it was found for: it changes only with a box or a cord,
     of which the view hears first (making the components of the boxes and
     cords a new view finds changes neither), so opening a patcher, three
     recomputations with nothing changed between them, walks its boxes
     once. */
  bool spanHeard = false, spanHeardLocked = false, spanHeardPresentation = false;
  t_rect heardSpan = {0, 0, 0, 0};
  bool layerRepaintsHeld = false, heldBoundsUpdate = false;
  bool makingBoxesInOrder = false;
  void makeHeldLayerRepaints();
  t_rect keptBoxSpan = {0, 0, 0, 0};
  bool movingOrSizingObjects = false;
  bool forcePaintBackground = false;
  bool dragAndDropActive = false;
  std::unique_ptr<PatcherComponentDisableScreen> disableScreen;
  long updateBoundsCount = 0; /* how many times doUpdateBounds ran, for the tests */
};

template <typename F> void PatcherComponent::tellListeners(F f) {
  /* last registered first; a copy, since a listener may go meanwhile */
  std::vector<PatcherComponentListener *> l(listeners);
  for (auto it = l.rbegin(); it != l.rend(); ++it) f(*it);
}

}  // namespace zek::view

#endif

/* the queue element's callback: one doUpdateBounds of a non-null component */
extern "C" void updateBoundsForPatcherComponent(zek::view::PatcherComponent *c);
