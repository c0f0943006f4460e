/* The patcher toolbar at the bottom of a patcher window: buttons made
   from a toolbar definition of the interface files (the view's
   "toolbarid").  While the window is active or the mouse is over it the
   buttons follow their commands, polled every 333 ms only while visible
   and active.  Main thread. */
#ifndef ZEK_VIEW_PATCHERTOOLBARCOMPONENT_H
#define ZEK_VIEW_PATCHERTOOLBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "zek/zek.h"
#include "zek/zek_jmenu.h"

namespace zek::view {

class PatcherToolbarComponent;

/* Makes the buttons; item i of the definition has the id i + 1, and "-",
   " " and "--" stand for the separator, the spacer and the flexible one. */
class PatcherToolbarItemFactory : public juce::ToolbarItemFactory, public juce::Button::Listener {
 public:
  PatcherToolbarItemFactory(PatcherToolbarComponent *toolbar, t_object *owner, t_symbol *toolbarId);
  void getAllToolbarItemIds(juce::Array<int> &ids) override;
  void getDefaultItemSet(juce::Array<int> &ids) override;
  juce::ToolbarItemComponent *createItem(int itemId) override;
  void buttonClicked(juce::Button *b) override;
  void updateToolbar();
  size_t getNumItems() const { return items_.size(); }

 private:
  PatcherToolbarComponent *toolbar_;
  t_object *owner_;
  t_symbol *toolbarId_;
  std::vector<t_jtoolbaritem *> items_;
};

class PatcherToolbarMouseListener : public juce::MouseListener {
 public:
  explicit PatcherToolbarMouseListener(PatcherToolbarComponent *t) : toolbar_(t) {}
  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;

 private:
  PatcherToolbarComponent *toolbar_;
};

class PatcherToolbarComponent : public juce::Toolbar, private juce::Timer {
 public:
  enum { POLL_MS = 333, OVERFLOW_ROOM = 16 };
  explicit PatcherToolbarComponent(t_object *owner);
  ~PatcherToolbarComponent() override;

  void init();
  void toolbarChanged();
  void updateToolbar();
  void setActive(bool flag);
  void setIsMouseInside(bool flag);
  bool getActive() const { return active_; }
  bool getIsMouseInside() const { return mouseInside_; }
  void updateTimer();
  bool isPolling() const { return isTimerRunning(); }
  size_t getNumDefinitionItems() const { return factory_ ? factory_->getNumItems() : 0; }
  /* the room the items may use: the last pixels stay free */
  int getLength() const { return juce::jmax(0, getWidth() - OVERFLOW_ROOM); }

  void visibilityChanged() override;
  void paint(juce::Graphics &g) override;
  void resized() override;
  void timerCallback() override;

 private:
  t_object *owner_;
  std::unique_ptr<PatcherToolbarItemFactory> factory_;
  std::unique_ptr<PatcherToolbarMouseListener> mouse_;
  bool active_ = false, mouseInside_ = false;
};

/* true when the component sits in a patcher toolbar (its overflow menu) */
bool isInPatcherToolbar(const juce::Component *c);

}  // namespace zek::view

#endif
