/* The console's window: a plain toolkit window holding the data view
   component of the viewer box, made for the console patcher's view.  The
   console takes the component back from the viewer's box component and
   owns it, so that the window alone is its parent.
   Closing the window hides it; the patcher, its view and the rows stay.
   Main thread. */
#include "toolwindows/ConsoleWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/desktop/jdesktop_internal.h"

#include "app/menu_shortcuts.h"
#include "kernel/objects/live_objects.h"
#include "toolwindows/DataViewComponent.h"
#include "toolwindows/ToolWindow.h"
#include "view/window/ZekTopLevelWindow.h"
#include "zek/zek_jpatcher_api.h"
#include "graphics/text/utf8text.h"

namespace zek {

class ConsoleWindow : public juce::DocumentWindow {
 public:
  explicit ConsoleWindow(jzekwindow *x)
      : juce::DocumentWindow("Zek", juce::Colour::fromFloatRGBA(0.999f, 0.999f, 0.999f, 1.0f),
                             juce::DocumentWindow::allButtons),
        console_(x) {
    zek::desktop_watch_window(*this);
    /* the bar's commands (Copy, Clear, Close) reach the console itself */
    zek::desktop_set_window_object(*this, x);
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    sysmenu_attachbar(*this);
  }
  void closeButtonPressed() override {
    juce::Rectangle<int> b = getBounds();
    double r[4] = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
    jzekwindow_viewclosed(console_, r);
    setVisible(false);
  }
  /* the toolkit names the window only in the old property, which window
     managers and window lists read last */
  void visibilityChanged() override {
    juce::DocumentWindow::visibilityChanged();
    if (isVisible()) view::set_net_wm_name(getPeer(), getName());
  }

 private:
  jzekwindow *console_;
};

namespace {
std::string s_lastcopied;

DataViewComponent *component_of(jzekwindow *x) { return dynamic_cast<DataViewComponent *>(x->component); }
}  // namespace

void console_copytoclipboard(const std::string &text) {
  s_lastcopied = text;
  t_symbol *nobox = gensym("nobox"), *clipboard = gensym("clipboard");
  if (class_findbyname(nobox, clipboard)) {
    /* the patcher's stand-in clipboard takes no plain text */
    if (t_object *clip = (t_object *)object_new_typed(nobox, clipboard, 0, nullptr)) {
      bool takes = zgetfn(clip, gensym("setdata")) != nullptr;
      if (takes) object_method(clip, gensym("setdata"), (void *)(t_ptr_int)text.size(), (void *)1, (void *)text.c_str());
      object_free(clip);
      if (takes) return;
    }
  }
  if (jzekwindow_hasdisplay()) juce::SystemClipboard::copyTextToClipboard(zek::fromUTF8(text.c_str()));
}

const std::string &console_lastcopied() { return s_lastcopied; }

void console_windowrect(jzekwindow *x, double *r) {
  if (!x->window || !x->window->isVisible()) return;
  juce::Rectangle<int> b = x->window->getBounds();
  r[0] = b.getX(), r[1] = b.getY(), r[2] = b.getWidth(), r[3] = b.getHeight();
}

DataViewComponentIface *console_makecomponent(t_jdataview *dv, t_object *) { return new DataViewComponent(dv); }

juce::Component *console_component(jzekwindow *x) { return x ? component_of(x) : nullptr; }
juce::Component *console_window(jzekwindow *x) { return x ? x->window : nullptr; }

}  // namespace zek

void console_open_view(jzekwindow *x) {
  using namespace zek;
  auto *v = (zekviewer *)x->viewer;
  if (!x->view && x->patcher) {
    /* the view only: its own patcher window would stand empty beside ours */
    if (!jpatcher_get_firstview(x->patcher)) object_method(x->patcher, gensym("makeview"), nullptr);
    x->view = jpatcher_get_firstview(x->patcher);
  }
  if (!x->component && v && v->dv) {
    auto find = [&]() -> DataViewComponentIface * {
      for (DataViewComponentIface *c : *v->dv->d_components)
        if (c->getPatcherView() == x->view) return c;
      return nullptr;
    };
    if (!find()) jdataview_patchervis(v->dv, x->view);
    x->component = find();
    toolwindow_adopt(x->view, v->dv, x->component);
  }
  double rect[4];
  jzekwindow_saverect(rect);
  DataViewComponent *c = component_of(x);
  if (c && c->getWidth() == 0) c->setSize((int)rect[2], (int)rect[3]);
  if (!jzekwindow_hasdisplay() || !c) return;
  if (!x->window) {
    x->window = new ConsoleWindow(x);
    x->window->setContentNonOwned(c, false);
    x->window->setBounds((int)rect[0], (int)rect[1], (int)rect[2], (int)rect[3]);
  }
  x->window->setVisible(true);
  x->window->toFront(true);
}

void console_close_window(jzekwindow *x) {
  if (x && x->window && x->window->isVisible()) x->window->closeButtonPressed();
}

void console_release_view(jzekwindow *x) {
  if (x->window) {
    x->window->clearContentComponent();
    delete x->window;
    x->window = nullptr;
  }
  if (x->component) {
    auto *v = (zekviewer *)x->viewer;
    /* by the view it was made for: a console shown before the view classes
       existed made it for none, and a view made later has its own */
    if (v && zek::live(v) && v->dv) jdataview_patcherinvis(v->dv, x->component->getPatcherView());
    delete x->component;
    x->component = nullptr;
  }
}
