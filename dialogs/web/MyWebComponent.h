/* The per-view companion of a web view box: owns the engine and its
   bridge instance, keeps the engine's view over the box's place, shows it
   only while the patcher is locked and the page is the current one, and
   forwards navigation and reload.  It paints nothing: the engine's view
   covers the box.  Held by the box's component in the patcher view, which
   deletes it; the box's views list only refers to it.  Main thread. */
#ifndef ZEK_DIALOGS_WEB_MYWEBCOMPONENT_H
#define ZEK_DIALOGS_WEB_MYWEBCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

#include "dialogs/web/jweb.h"
#include "dialogs/web/webengine.h"

class MyWebComponent : public juce::Component, public juce::ComponentMovementWatcher {
public:
  MyWebComponent(t_jweb *box, t_object *view, juce::Component *viewComponent);
  ~MyWebComponent() override;

  void paint(juce::Graphics &) override {}
  using juce::ComponentMovementWatcher::componentMovedOrResized;
  using juce::ComponentMovementWatcher::componentVisibilityChanged;
  void componentMovedOrResized(bool moved, bool resized) override;
  void componentPeerChanged() override {}
  void componentVisibilityChanged() override;

  void makeView();
  void createWebViewAndBundle();
  void attachViews();
  void boxScreenRectChanged();
  void killItAll();
  void navigate(t_symbol *url);
  void reload();
  void makeVisible();
  void makeInvisible();
  void searchNext(const char *text);
  void searchPrev(const char *text);
  void copySelected();
  bool canCut() const { return false; }
  bool canCopy() const { return false; }
  bool canPaste() const { return false; }
  bool canSelectAll() const { return false; }
  void cut() {}
  void copy() {}
  void paste() {}
  void selectAll() {}
  t_object *getView() const { return view; }

  bool hasNativeView() const { return webView != nullptr; }
  bool isNativeVisible() const { return nativeVisible; }
  void *getInstance() const { return instance; }
  zek::web::WebEngine *getEngine() const { return webView.get(); }
  /* the text the last find request carried, and whether it was new */
  const std::string &lastSearchText() const { return lastSearch; }

  /* the contained component a view holds for a box, or null */
  static MyWebComponent *forView(t_object *view, t_object *box);
  /* the box's rectangle grown or shrunk to the canvas less the margins,
     at least 80 by 60 */
  static t_rect autosized(const t_rect &canvas, const t_rect &box, double right, double bottom);
  /* gives c to the box's component in the view, which then owns it */
  static bool holdInView(t_object *view, t_object *box, MyWebComponent *c);

private:
  void showNative(bool show);
  bool searchIsNew(const char *text);

  t_jweb *box;
  t_object *view;
  t_object *attachedTopView = nullptr;
  void *nativeWindow = nullptr;
  juce::Component *contentView = nullptr;
  std::string lastSearch;
  bool hasSearched = false;
  std::unique_ptr<zek::web::WebEngine> webView;
  void *instance = nullptr;
  bool nativeVisible = false;
};

#endif
