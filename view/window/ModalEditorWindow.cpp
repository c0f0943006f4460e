/* The box editor window: placed beside a component and kept on the
   display that holds the component's top-left, then following the
   component without that test.  Main thread. */
#include "view/window/ModalEditorWindow.h"

#include "graphics/desktop/jdesktop_internal.h"
#include "zek/zek.h"
#include "zek/zek_jdesktop.h"

namespace zek {

// Opens beside a component, holds the editor content and is system modal from the end of its
// constructor until its destructor. The content is set before the bounds, so that setBounds also
// lays it out. Later moves of the component arrive through the movement watcher, and callers fetch
// the text with getEditorText.
ModalEditorWindow::ModalEditorWindow(juce::Component *b, const juce::String &text, const juce::String &label,
                                     bool returnEnds)
    : juce::ResizableWindow({}, juce::Colours::white, true), juce::ComponentMovementWatcher(b), beside(b) {
  zek::desktop_watch_window(*this);
  setWantsKeyboardFocus(false);
  setResizable(true, true);
  setContentOwned(new ModalEditorComponent(this, text, label, returnEnds), false);
  juce::Point<int> at = beside ? beside->getScreenPosition() : juce::Point<int>();
  t_rect display = {0, 0, 0, 0};
  jmonitor_getdisplayrect_forpoint(0, t_pt{(double)at.x, (double)at.y}, &display);
  int right = (int)(display.x + display.width), bottom = (int)(display.y + display.height);
  int x = at.x + OFFSET, y = at.y + OFFSET;
  // With the display's right edge at 1920 and the component at 1600, x is 1625; 1625 + 418 passes
  // the edge, so x becomes 1502.
  if (x + WIDTH > right) x = right - WIDTH;
  if (y + HEIGHT > bottom) y = bottom - HEIGHT;
  setBounds(x, y, WIDTH, HEIGHT);
  setVisible(true);
  setSystemModal(this, true);
}

ModalEditorWindow::~ModalEditorWindow() { setSystemModal(this, false); }

// The watcher also reports moves of the component's parents, so dragging its window brings this
// one along.
void ModalEditorWindow::componentMovedOrResized(bool, bool) {
  if (!beside) return;
  setTopLeftPosition(beside->getScreenPosition() + juce::Point<int>(OFFSET, OFFSET));
  toFront(false);
}

ModalEditorComponent *ModalEditorWindow::content() const {
  return dynamic_cast<ModalEditorComponent *>(getContentComponent());
}

void ModalEditorWindow::getEditorText(juce::String &out) const {
  // Without a ModalEditorComponent as content, out keeps its old value.
  if (ModalEditorComponent *c = content()) out = c->editor->getText();
}

}  // namespace zek

extern "C" long modaleditorwindow_is(juce::Component *c) {
  // A null component gives 0.
  return dynamic_cast<zek::ModalEditorWindow *>(c) != nullptr;
}
