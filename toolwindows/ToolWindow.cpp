/* Tool patcher windows: a plain toolkit window holding the data view
   component made for the patcher's first view.  The viewer box's component
   in that view takes the table first; the host takes it back, so that it
   has one owner (the host) and one parent (the window).  Closing the
   window hides it and reports its rectangle.  Main thread. */
#include "toolwindows/ToolWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/desktop/jdesktop_internal.h"

#include "toolwindows/DataViewComponent.h"
#include "toolwindows/jzekwindow_private.h"
#include "view/box/BoxComponent.h"
#include "view/window/ZekTopLevelWindow.h"
#include "zek/zek_jpatcher_api.h"
#include "graphics/text/utf8text.h"

namespace zek {

namespace {

class ToolDocumentWindow : public juce::DocumentWindow {
 public:
  ToolDocumentWindow(const char *title, ToolWindowHost &h)
      : juce::DocumentWindow(zek::fromUTF8(title), juce::Colours::white, juce::DocumentWindow::allButtons),
        host_(h) {
    zek::desktop_watch_window(*this);
    setUsingNativeTitleBar(true);
    setResizable(true, false);
  }
  void closeButtonPressed() override {
    juce::Rectangle<int> b = getBounds();
    double r[4] = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
    setVisible(false);
    if (host_.closed) host_.closed(r);
  }
  /* the toolkit names the window only in the old property */
  void visibilityChanged() override {
    juce::DocumentWindow::visibilityChanged();
    if (isVisible()) view::set_net_wm_name(getPeer(), getName());
  }

 private:
  ToolWindowHost &host_;
};

}  // namespace

void toolwindow_adopt(t_object *view, t_jdataview *dv, DataViewComponentIface *c) {
  auto *jc = dynamic_cast<juce::Component *>(c);
  if (!view || !dv || !jc) return;
  juce::Component *holder = nullptr;
  object_method(view, gensym("boxcomponent"), jdataview_getclient(dv), &holder);
  auto *bc = dynamic_cast<view::BoxComponent *>(holder);
  if (bc && bc->getContainedComponent() == jc) bc->releaseContainedComponent();
}

void toolwindow_open(ToolWindowHost &h, t_object *patcher, t_jdataview *dv, const char *title, const double *rect) {
  if (!h.view && patcher) {
    /* the view only: its own patcher window would stand empty beside ours */
    if (!jpatcher_get_firstview(patcher)) object_method(patcher, gensym("makeview"), nullptr);
    h.view = jpatcher_get_firstview(patcher);
  }
  if (!h.component && dv && h.view) {
    auto find = [&]() -> DataViewComponentIface * {
      for (DataViewComponentIface *c : *dv->d_components)
        if (c->getPatcherView() == h.view) return c;
      return nullptr;
    };
    if (!find()) jdataview_patchervis(dv, h.view);
    h.component = find();
    toolwindow_adopt(h.view, dv, h.component);
  }
  auto *c = dynamic_cast<DataViewComponent *>(h.component);
  if (c && c->getWidth() == 0) c->setSize((int)rect[2], (int)rect[3]);
  if (!c || !jzekwindow_hasdisplay()) return;
  if (!h.window) {
    h.window = new ToolDocumentWindow(title, h);
    h.window->setContentNonOwned(c, false);
    h.window->setBounds((int)rect[0], (int)rect[1], (int)rect[2], (int)rect[3]);
  }
  h.window->setVisible(true);
  h.window->toFront(true);
}

void toolwindow_release(ToolWindowHost &h, t_jdataview *dv) {
  if (h.window) {
    h.window->clearContentComponent();
    delete h.window;
    h.window = nullptr;
  }
  if (h.component) {
    if (dv) jdataview_patcherinvis(dv, h.view);
    delete h.component;
    h.component = nullptr;
  }
  h.view = nullptr;
}

bool toolwindow_rect(const ToolWindowHost &h, double *r) {
  if (!h.window || !h.window->isVisible()) return false;
  juce::Rectangle<int> b = h.window->getBounds();
  r[0] = b.getX(), r[1] = b.getY(), r[2] = b.getWidth(), r[3] = b.getHeight();
  return true;
}

juce::Component *toolwindow_component(const ToolWindowHost &h) { return dynamic_cast<juce::Component *>(h.component); }

}  // namespace zek
