/* The content of a patcher's document window: from top to bottom the
   message bar, the find bar, the patcher component and the toolbar.  The
   frame does not own the patcher component (the view deletes it first).
   Main thread. */
#ifndef ZEK_VIEW_PATCHERFRAMECOMPONENT_H
#define ZEK_VIEW_PATCHERFRAMECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "view/window/MessageBarComponent.h"
#include "zek/zek.h"

namespace zek::view {

class PatcherToolbarComponent;

/* The find bar's calls; the default set is the find bar module's, and
   tests install their own. */
struct FindBarOps {
  juce::Component *(*make)(bool selectAll);
  void (*setSelectAllVisible)(juce::Component *, bool);
  void (*activate)(juce::Component *, bool);
  char *(*getText)(juce::Component *);
  void (*setText)(juce::Component *, const char *);
  unsigned long (*getFlags)(juce::Component *);
  void (*setFlags)(juce::Component *, unsigned long);
  void (*setResultText)(juce::Component *, int which, const char *);
  void (*setEnablement)(juce::Component *, bool);
};
/* null goes back to the default */
void setFindBarOps(const FindBarOps *ops);
const FindBarOps &findBarOps();

class PatcherFrameComponent : public juce::Component,
                              public juce::ComponentListener,
                              public MessageBarComponentListener {
 public:
  enum { ROW = 26 };
  explicit PatcherFrameComponent(t_object *owner);
  ~PatcherFrameComponent() override;

  void setFindVisible(bool show, bool selectAll);
  /* the object that receives the bar's messages: the view, or a box that took the find over */
  void setFindMaster(t_object *master);
  void setToolbarVisible(bool flag);
  bool isToolbarVisible() const;
  int getCurrentToolbarHeight() const;
  void setActive(bool flag);
  void invalidateToolbar();
  void toolbarChanged();
  void updateObtrusiveErrors();
  void notifyLocked();
  void setResizableCornerComponentVisible(bool) {}

  /* made on first use: its text editor keeps the desktop polling the
     pointer for as long as it lives */
  juce::Component *getFindComponent();
  PatcherToolbarComponent *getToolbar() const { return toolbar_.get(); }
  MessageBarComponent *getMessageBar() const { return bar_.get(); }
  juce::Component *getContent() const { return content_.getComponent(); }

  void focusGained(FocusChangeType) override {}
  void focusLost(FocusChangeType) override {}
  void resized() override;
  void paint(juce::Graphics &g) override;
  void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;
  void messageBarClicked(MessageBarComponent *bar) override;
  void messageBarClearButtonClicked(MessageBarComponent *bar) override;

 private:
  bool findShown() const;
  t_object *owner_;
  int toolbarHeight_ = ROW;
  juce::Component::SafePointer<juce::Component> content_; /* deleted by the view first */
  std::unique_ptr<juce::Component> find_;
  t_object *findMaster_;
  bool findMade_ = false;
  std::unique_ptr<PatcherToolbarComponent> toolbar_;
  std::unique_ptr<MessageBarComponent> bar_;
  bool active_ = false;
  bool findVisible_ = false;
};

}  // namespace zek::view

#endif
