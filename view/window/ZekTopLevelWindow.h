/* The native window of a "jwind": a document window that keeps its look
   in step with the owner (title, modified mark, background), shows the
   menu bar, and re-creates its native window when a style that only a
   new one can carry changes.  "Floating" and "plain border" stay our own
   flags: they reach the peer as always-on-top and a window without a
   title bar, never as style bits.  Main thread. */
#ifndef ZEK_VIEW_ZEKTOPLEVELWINDOW_H
#define ZEK_VIEW_ZEKTOPLEVELWINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "view/window/jwind_record.h"

namespace zek::view {

/* The toolkit's peer writes only WM_NAME; window managers and their tools
   read the title as UTF-8 from _NET_WM_NAME, which this sets. */
void set_net_wm_name(juce::ComponentPeer *peer, const juce::String &title);
/* The server fills the peer's window with c wherever nothing is drawn
   yet, so that a window mapped before its first paint shows its patcher's
   background and never what lay under it. */
void set_window_background(juce::ComponentPeer *peer, juce::Colour c);

class ZekTopLevelWindow : public juce::DocumentWindow, public juce::AsyncUpdater, private juce::KeyListener {
 public:
  enum { NO_CANON = 127, CANON_SLOTS = 6, CANON_STEP = 25 };
  /* the bits the attributes read from the desktop style */
  enum { STYLE_FLOATING = 0x400, STYLE_PLAINBORDER = 0x800 };

  ZekTopLevelWindow(t_jwind *jwind, t_object *owner);
  ~ZekTopLevelWindow() override;

  t_jwind *getJWind() const { return jwind_; }
  t_object *getOwner() const { return owner_; }

  void makeVisible();
  void makeInvisible();
  void updateTitle();
  void updateDirty();
  void updateBackgroundColor();
  void setProxyIcon() {} /* no proxy icon on this desktop */
  void clearCanon();
  int getCanon() const { return canon_; }
  bool shownModified() const { return modified_; }

  /* raises and focuses through the desktop's own calls; keeps the order */
  void bringToFront(bool makeActive);
  void sendToBack();
  void sendBehind(ZekTopLevelWindow *other);

  void setRecreateDisabled(bool flag);
  bool isRecreatePending() const { return recreatePending_; }
  void setFloating(bool flag);
  void setPlainBorder(bool flag);
  bool isFloating() const { return floating_; }
  bool isPlainBorder() const { return plainBorder_; }
  void setHasZoom(bool f) { hasZoom_ = f; }
  void setHasClose(bool f) { hasClose_ = f; }
  void setHasMinimize(bool f) { hasMinimize_ = f; }
  bool hasZoom() const { return hasZoom_; }
  bool hasClose() const { return hasClose_; }
  bool hasMinimize() const { return hasMinimize_; }
  /* the peer has no maximised state here: the window takes its
     display's work area and gives the old bounds back */
  void setMaximised(bool flag);
  bool isMaximised() const { return maximised_; }
  void setMaximize(bool flag) { setMaximised(flag); }
  void setFullScreenMode(bool flag);
  bool isFullScreenMode() const { return fullScreenMode_; }
  void setTopmost(bool flag);
  void moveIfOffDisplay();
  void setClicksBringToFront(bool flag) { clicksBringToFront_ = flag; }
  /* the number of native re-creations so far (tests) */
  int recreations() const { return recreations_; }

  /* the desktop style our attributes read: the toolkit's plus our bits */
  int getStyleBits() const;
  /* our own front-to-back order of the document windows */
  static const std::vector<ZekTopLevelWindow *> &order();

  /* DocumentWindow */
  void paint(juce::Graphics &g) override;
  void focusGained(FocusChangeType) override {}
  void focusLost(FocusChangeType) override {}
  void resized() override;
  void moved() override;
  void activeWindowStatusChanged() override;
  int getDesktopWindowStyleFlags() const override;
  /* hides the toolkit's own (which only re-adds the peer) */
  void recreateDesktopWindow();
  void closeButtonPressed() override;
  void handleAsyncUpdate() override;
  /* A tool window (the inspectors) goes without the application's menu
     bar, as the console does; the menus' shortcuts still work in it. */
  void setToolWindow(bool flag);

 private:
  bool keyPressed(const juce::KeyPress &key, juce::Component *origin) override;
  juce::Colour ownerColour() const;
  bool transparencyAllowed() const { return plainBorder_ || fullScreenMode_; }
  void placeInCascade();
  void applyTitleBar();
  void showMenuBar(bool show);
  void moveToFrontOfOrder();

  t_jwind *jwind_;
  t_object *owner_;
  int canon_ = NO_CANON;
  bool modified_ = false;
  bool floating_ = false, plainBorder_ = false, fullScreenMode_ = false;
  bool hasZoom_ = true, hasClose_ = true, hasMinimize_ = true;
  bool recreatePending_ = false, recreateDisabled_ = false;
  bool clicksBringToFront_ = true;
  int recreations_ = 0;
  bool maximised_ = false;
  juce::Rectangle<int> restoreBounds_;
  bool toolWindow_ = false;
};

}  // namespace zek::view

#endif
