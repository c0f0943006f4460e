/* The web view component (see MyWebComponent.h).  The engine's view is a
   child of this component, which the box's component in the patcher view
   holds over the box; "native window" is the view's window handle, whose
   change makes the engine afresh.  Main thread. */
#include "dialogs/web/MyWebComponent.h"

#include <algorithm>

#include "dialogs/web/jzekweb.h"
#include "view/box/BoxComponent.h"
#include "zek/zek_patcherview.h"

namespace {
t_symbol *S(const char *s) { return gensym(s); }

void *native_window_of(t_object *view) {
  void *w = nullptr;
  if (view) object_method(view, S("nativewindow"), &w);
  return w;
}
/* the part of c on screen, in its own coordinates: clipped by every
   parent, less the visible siblings in front of it or of a parent */
juce::RectangleList<int> visible_area(juce::Component &c) {
  // A box of 300 by 200 whose top 30 rows lie under an opaque bar is left with the rectangle 0,
  // 30, 300, 170. A visible sibling that is not opaque takes nothing away.
  juce::RectangleList<int> area(c.getLocalBounds());
  juce::Component *child = &c;
  for (juce::Component *parent = c.getParentComponent(); parent && !area.isEmpty();
       child = parent, parent = parent->getParentComponent()) {
    area.clipTo(c.getLocalArea(parent, parent->getLocalBounds()));
    // JUCE paints children in index order, so only those after child lie in front of it.
    for (int i = parent->getIndexOfChildComponent(child) + 1; i < parent->getNumChildComponents(); i++) {
      juce::Component *sibling = parent->getChildComponent(i);
      if (sibling->isVisible() && sibling->isOpaque()) area.subtract(c.getLocalArea(parent, sibling->getBounds()));
    }
  }
  return area;
}

}  // namespace

MyWebComponent *MyWebComponent::forView(t_object *view, t_object *box) {
  if (!view || !box) return nullptr;
  juce::Component *c = nullptr;
  object_method(view, S("boxcomponent"), box, &c);
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(c);
  // A box that holds some other kind of contained component gives null here, not a wrongly typed
  // pointer.
  return bc ? dynamic_cast<MyWebComponent *>(bc->getContainedComponent()) : nullptr;
}

t_rect MyWebComponent::autosized(const t_rect &canvas, const t_rect &box, double right, double bottom) {
  t_rect r = box;
  // With a canvas of 800 by 600 at 0, 0, a box at 100, 50 and margins of 20 and 10, the result is
  // 680 by 540. A box at x 750 would get 30 and is held at 80. The corner stays where it was.
  r.width = std::max(80.0, canvas.width - (box.x - canvas.x) - right);
  r.height = std::max(60.0, canvas.height - (box.y - canvas.y) - bottom);
  return r;
}

bool MyWebComponent::holdInView(t_object *view, t_object *box, MyWebComponent *c) {
  juce::Component *holder = nullptr;
  if (view) object_method(view, S("boxcomponent"), box, &holder);
  auto *bc = dynamic_cast<zek::view::BoxComponent *>(holder);
  if (bc) bc->setContainedComponent(c);
  // False means that nobody took c, so it is still the caller's to delete.
  return bc != nullptr;
}

MyWebComponent::MyWebComponent(t_jweb *b, t_object *v, juce::Component *viewComponent)
    : juce::ComponentMovementWatcher(viewComponent), box(b), view(v) {
  // The component itself lets clicks through, while its child, the engine's view, still gets them.
  setInterceptsMouseClicks(false, true);
  makeView();
}

MyWebComponent::~MyWebComponent() { killItAll(); }

// Does nothing while the view has no window yet; nativeWindow then stays null, and
// componentVisibilityChanged tries again.
void MyWebComponent::makeView() {
  void *w = native_window_of(view);
  if (!w) return;
  nativeWindow = w;
  contentView = nullptr;
  createWebViewAndBundle();
  attachViews();
  boxScreenRectChanged();
}

void MyWebComponent::createWebViewAndBundle() {
  killItAll();
  webView = zek::web::webengine_make();
  // The view starts hidden and appears only through showNative, so no empty page flashes over the
  // box.
  if (webView && webView->component()) webView->component()->setVisible(false);
  nativeVisible = false;
  instance = webView ? NewZekWebInstance(webView.get(), box) : nullptr;
  /* without an engine its maker has said so, once */
  if (webView && !instance) error("jweb: no web engine instance: the page cannot be shown");
  SetTitleCallback(instance, jweb_titlecallback);
  SetResourceCallback(instance, jweb_resourcecallback);
  SetHistoryCallback(instance, jweb_historycallback);
  SetErrorCallback(instance, jweb_errorcallback);
  SetZekUrlCallback(instance, jweb_zekurlcallback);
}

// Can be called repeatedly. contentView names the component that holds the engine's view, and null
// makes the next call add it again. A changed window handle first takes the instance out of the
// old host window, so that the last line puts it into the new one.
void MyWebComponent::attachViews() {
  void *w = native_window_of(view);
  if (w != nativeWindow) {
    RemoveFromHostWindow(instance);
    nativeWindow = w;
  }
  if (!webView) return;
  juce::Component *content = this;
  if (juce::Component *c = webView->component()) {
    if (contentView != content) {
      if (auto *parent = c->getParentComponent()) parent->removeChildComponent(c);
      content->addChildComponent(c);
      c->setBounds(getLocalBounds());
    }
  }
  contentView = content;
  if (!IsInHostWindow(instance)) PutInHostWindow(instance, nativeWindow);
}

// Leaves every pointer null, so a second call finds nothing to do. The next engine and the
// destructor both come through here.
void MyWebComponent::killItAll() {
  if (attachedTopView) object_detach_byptr(box, attachedTopView);
  attachedTopView = nullptr;
  if (webView && webView->component() && contentView) {
    contentView->removeChildComponent(webView->component());
    contentView = nullptr;
  }
  // The instance was made from the engine's raw pointer, so it has to go before webView is reset.
  if (instance) {
    RemoveFromHostWindow(instance);
    FreeZekWebInstance(instance);
  }
  instance = nullptr;
  webView.reset();
  nativeVisible = false;
}

void MyWebComponent::showNative(bool show) {
  // Without an engine this stays false, whatever was asked for.
  nativeVisible = show && webView;
  if (webView && webView->component()) webView->component()->setVisible(nativeVisible);
}

// The one place that brings engine, position and visibility into step with the patcher. It runs
// after each move or resize, after makeView and after navigate, and it stops early when a window
// or top view is lacking.
void MyWebComponent::boxScreenRectChanged() {
  void *w = native_window_of(view);
  if (!w) return;
  if (w != nativeWindow) {
    nativeWindow = w;
    createWebViewAndBundle();
    attachViews();
    jbox_redraw(&box->j_box);
  }
  juce::Component *top = getTopLevelComponent();
  t_object *topView = patcherview_get_topview(view);
  if (!top || !topView) return;
  // The box listens to one top view at a time: the old one is let go before the new one is
  // remembered, and killItAll ends the last attachment.
  if (attachedTopView != topView) {
    if (attachedTopView) object_detach_byptr(box, attachedTopView);
    object_attach_byptr(box, topView);
    attachedTopView = topView;
  }
  if (!patcherview_get_visible(topView)) return;
  // The margins stay fixed and the size follows the canvas, so the box's rectangle is set before
  // the visible part is measured.
  if (box->j_autosize) {
    t_rect canvas{}, r{};
    object_method(view, S("getvisiblecanvasrect"), &canvas);
    jbox_get_rect_for_view((t_object *)box, view, &r);
    r = autosized(canvas, r, box->j_rightmargin, box->j_bottommargin);
    jbox_set_rect_for_view((t_object *)box, view, &r);
  }
  juce::RectangleList<int> visible = visible_area(*this);
  if (visible.isEmpty()) {
    showNative(false);
    return;
  }
  /* a native view is not clipped by the components over it (a window's
     toolbar): it takes only the part of the box that shows */
  if (webView && webView->component()) webView->component()->setBounds(visible.getBounds());
  // The two addresses are symbols compared by pointer. They differ while another page is wanted
  // than the one loaded, and the view is then hidden.
  showNative(box->j_url == box->j_loadedurl && patcherview_get_locked(attachedTopView));
}

void MyWebComponent::navigate(t_symbol *url) {
  if (!url) return;
  SetScrollbars(instance, box->j_scrollbars);
  LoadURL(instance, url->s_name);
  boxScreenRectChanged();
}

void MyWebComponent::reload() {
  if (instance) Reload(instance);
}

void MyWebComponent::makeVisible() {
  if (nativeVisible) return;
  // makeInvisible took the view out and cleared contentView, so it has to be added again before it
  // can show.
  attachViews();
  showNative(true);
}

void MyWebComponent::makeInvisible() {
  if (!nativeVisible) return;
  showNative(false);
  if (webView && webView->component() && contentView) contentView->removeChildComponent(webView->component());
  contentView = nullptr;
}

// Tells a fresh search from a step to the next match: "foo" is new, "foo" again is not, "bar" is.
// Both directions share this memory. hasSearched makes even a first empty text count as new, and a
// null text is compared as empty but not remembered.
bool MyWebComponent::searchIsNew(const char *text) {
  bool isNew = !hasSearched || lastSearch != (text ? text : "");
  if (isNew && text) {
    lastSearch = text;
    hasSearched = true;
  }
  return isNew;
}

void MyWebComponent::searchNext(const char *text) {
  bool isNew = searchIsNew(text);
  if (instance && text) SearchForward(instance, text, isNew);
}

void MyWebComponent::searchPrev(const char *text) {
  bool isNew = searchIsNew(text);
  if (instance && text) SearchBackward(instance, text, isNew);
}

void MyWebComponent::copySelected() {
  if (instance) CopySelected(instance);
}

void MyWebComponent::componentVisibilityChanged() {
  if (!nativeWindow) makeView();
}

void MyWebComponent::componentMovedOrResized(bool moved, bool resized) {
  if (moved || resized) boxScreenRectChanged();
}

// Records the margins that autosized later keeps. In a canvas of 800 by 600 at 0, 0, a box at 100,
// 50 of 680 by 540 gives 20 and 10. The component must really be a MyWebComponent, as the cast is
// unchecked.
void jweb_getmargins(void *component, t_jweb *x) {
  auto *c = (MyWebComponent *)component;
  if (!c || !x) return;
  t_rect canvas{}, r{};
  object_method(c->getView(), S("getvisiblecanvasrect"), &canvas);
  jbox_get_rect_for_view((t_object *)x, c->getView(), &r);
  x->j_rightmargin = canvas.width - (r.x + r.width);
  x->j_bottommargin = canvas.height - (r.y + r.height);
}
