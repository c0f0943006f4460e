/* The patcher frame: layout, the find bar's showing, the toolbar's
   visibility and the message bar's clicks. */
#include "view/window/PatcherFrameComponent.h"

#include "kernel/objects/live_objects.h"
#include "view/patcher/PatcherComponent.h"
#include "view/window/PatcherToolbarComponent.h"
#include "view/patcher/PatcherViewport.h"
#include "view/ViewTooltips.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jdataview.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_patcherview.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {

// Stacks the message bar, find bar, patcher component and toolbar, and connects them to the view
// that owns the frame. Whatever changes the height of a row ends in resized, which computes the
// whole stack from the current state. The find bar is made on first use and driven mostly through
// a replaceable table of calls. The message bar is filled from the patcher's first obtrusive
// error, and its clicks come back here to show the object or clear that error.
t_symbol *S(const char *s) { return gensym(s); }

/* the find bar module's calls */
juce::Component *find_make(bool selectAll) { return findcomponent_new(selectAll); }
void find_selectall(juce::Component *c, bool v) { findcomponent_setselectallvisible(c, v); }
void find_activate(juce::Component *c, bool v) { findcomponent_activate(c, v); }
char *find_gettext(juce::Component *c) { return findcomponent_gettext(c); }
void find_settext(juce::Component *c, const char *t) { findcomponent_settext(c, t); }
unsigned long find_getflags(juce::Component *c) { return findcomponent_getflags(c); }
void find_setflags(juce::Component *c, unsigned long f) { findcomponent_setflags(c, f); }
void find_setresult(juce::Component *c, int which, const char *t) { findcomponent_setresulttext(c, which, t); }
void find_setenablement(juce::Component *c, bool on) { findcomponent_setenablement(c, on); }

// Filled by position, so the order must match the fields of FindBarOps.
const FindBarOps kDefaultOps = {find_make,    find_selectall, find_activate,  find_gettext,      find_settext,
                                find_getflags, find_setflags, find_setresult, find_setenablement};
const FindBarOps *s_ops = &kDefaultOps;

juce::String utf8(const char *s) { return s ? zek::fromUTF8(s) : juce::String(); }

}  // namespace

// Only the pointer is kept, so the table must outlive its use.
void setFindBarOps(const FindBarOps *ops) { s_ops = ops ? ops : &kDefaultOps; }
const FindBarOps &findBarOps() { return *s_ops; }

/* the view is the find bar's master; a box that takes the find over is
   told by the view, which relays */
PatcherFrameComponent::PatcherFrameComponent(t_object *owner) : owner_(owner), findMaster_(owner) {
  setWantsKeyboardFocus(false);
  // Stays null when the owner supplies no component; the frame then works without content.
  juce::Component *content = nullptr;
  object_method(owner, S("patchercomponent"), &content);
  content_ = content;
  if (content) addAndMakeVisible(content);
  toolbar_ = std::make_unique<PatcherToolbarComponent>(owner);
  if (toolbar_->getNumItems() > 0) {
    addChildComponent(toolbar_.get());
    if (object_attr_getchar(owner, S("toolbarvisible"))) toolbar_->setVisible(true);
  } else {
    // From here on a null toolbar_ means a toolbar without items, and the other methods test for
    // it. The attribute is cleared so that the view agrees.
    toolbar_.reset();
    object_attr_setchar(owner, S("toolbarvisible"), 0);
  }
  bar_ = std::make_unique<MessageBarComponent>();
  bar_->addListener(this);
  addAndMakeVisible(bar_.get());
  // Needed besides the click listener: when the bar's height changes, componentMovedOrResized lays
  // the frame out again.
  bar_->addComponentListener(this);
  notifyLocked();
}

PatcherFrameComponent::~PatcherFrameComponent() {
  bar_->removeListener(this);
  bar_->removeComponentListener(this);
  /* the view has deleted the patcher component before */
  if (content_ && content_->getParentComponent() == this) removeChildComponent(content_.getComponent());
}

juce::Component *PatcherFrameComponent::getFindComponent() {
  if (!findMade_) {
    // Set before the call, so a make that returns null is not tried again.
    findMade_ = true;
    find_.reset(s_ops->make(true));
    if (find_) {
      addChildComponent(find_.get());
      find_->setVisible(false);
      // A master chosen before the bar existed was kept in findMaster_ and takes effect here.
      findcomponent_setfindmaster(find_.get(), findMaster_);
      resized();
    }
  }
  return find_.get();
}

bool PatcherFrameComponent::findShown() const { return find_ && find_->isVisible(); }

void PatcherFrameComponent::resized() {
  int W = getWidth(), H = getHeight();
  int findH = findShown() ? ROW : 0;
  // The bar's own height is the input, not a constant, so the bar opens and closes by resizing
  // itself.
  int barH = bar_ ? bar_->getHeight() : 0;
  auto *peer = getPeer();
  bool full = peer && peer->isFullScreen();
  if (auto *top = getTopLevelComponent())
    if (auto *rw = dynamic_cast<juce::ResizableWindow *>(top)) full = full || rw->isFullScreen();
  int tbH = isToolbarVisible() && !full ? toolbarHeight_ : 0;
  // A new width calls back through componentMovedOrResized into this method once more; the bounds
  // are then unchanged, which ends the recursion.
  if (bar_) bar_->setBounds(0, 0, W, barH);
  if (find_) find_->setBounds(0, barH, W, findH);
  // In a frame 600 high with find bar and toolbar shown and no error, the content starts at 26 and
  // is 600 - 26 - 26 = 548 high.
  if (content_) content_->setBounds(0, findH + barH, W, H - tbH - findH - barH);
  /* the toolbar's items never take the last pixels: the frame paints them */
  if (toolbar_) toolbar_->setBounds(0, H - tbH, juce::jmax(0, W - PatcherToolbarComponent::OVERFLOW_ROOM), tbH);
}

void PatcherFrameComponent::paint(juce::Graphics &g) {
  if (!toolbar_ || !toolbar_->isVisible() || toolbar_->getHeight() <= 0) return;
  bool active = toolbar_->getActive();
  juce::Colour c = juce::Colour::greyLevel((active ? 202.0f : 232.0f) / 255.0f);
  auto r = toolbar_->getBounds();
  g.setGradientFill(
      juce::ColourGradient(c, 0, (float)r.getY(), c.darker(active ? 0.3f : 0.1f), 0, (float)r.getBottom() - 1, false));
  // Fills the strip that resized leaves free to the right of the toolbar, over the toolbar's
  // height.
  g.fillRect(r.getRight(), r.getY(), getWidth() - r.getRight(), r.getHeight());
}

void PatcherFrameComponent::componentMovedOrResized(juce::Component &c, bool, bool wasResized) {
  // Moves are ignored, as only the bar's size affects the other rows.
  if (&c == bar_.get() && wasResized) resized();
}

void PatcherFrameComponent::setFindMaster(t_object *master) {
  findMaster_ = master;
  if (find_) findcomponent_setfindmaster(find_.get(), master);
}

void PatcherFrameComponent::setFindVisible(bool show, bool selectAll) {
  /* hiding a bar never made makes none */
  if (!show && !find_) return;
  if (!getFindComponent()) return;
  bool before = find_->isVisible();
  auto *pc = dynamic_cast<PatcherComponent *>(content_.getComponent());
  PatcherViewport *vp = pc ? pc->getViewport() : nullptr;
  // Read before the bar is switched and laid out, as both can change the viewport.
  int x = vp ? vp->getViewPositionX() : 0, y = vp ? vp->getViewPositionY() : 0;
  s_ops->setSelectAllVisible(find_.get(), selectAll);
  s_ops->activate(find_.get(), show);
  resized();
  // Scrolls only if the visibility really changed; otherwise showing a bar already shown would
  // shift the view each time.
  if (find_->isVisible() == before || !pc || !vp) return;
  double cx = 0, cy = 0;
  // Showing the bar pushes the content down by 26 pixels, so scrolling 26 further keeps the same
  // canvas point in place on the screen: y 100 becomes 126, and hiding takes 126 back to 100.
  pc->componentPositionToCanvas(vp->getViewedComponent(), x, before ? y - ROW : y + ROW, cx, cy);
  t_pt p = {cx, cy};
  pc->scrollViewportTo(&p, false);
}

void PatcherFrameComponent::setToolbarVisible(bool flag) {
  if (!toolbar_) return;
  toolbar_->setVisible(flag);
  resized();
}

bool PatcherFrameComponent::isToolbarVisible() const { return toolbar_ && toolbar_->isVisible(); }

int PatcherFrameComponent::getCurrentToolbarHeight() const { return isToolbarVisible() ? toolbarHeight_ : 0; }

void PatcherFrameComponent::setActive(bool flag) {
  if (flag == active_) return;
  active_ = flag;
  if (toolbar_) toolbar_->setActive(flag);
  repaint();
}

void PatcherFrameComponent::invalidateToolbar() {
  if (toolbar_) toolbar_->updateToolbar();
}

void PatcherFrameComponent::toolbarChanged() {
  if (toolbar_) toolbar_->toolbarChanged();
}

void PatcherFrameComponent::notifyLocked() {
  if (!toolbar_) return;
  toolbar_->setStyle(juce::Toolbar::iconsOnly);
  resized();
}

void PatcherFrameComponent::updateObtrusiveErrors() {
  t_object *patcher = owner_ ? patcherview_get_patcher(owner_) : nullptr;
  if (!patcher || !bar_) return;
  t_object *obj = nullptr;
  char *text = nullptr;
  jpatcher_get_obtrusiveerror((t_jpatcher *)patcher, 0, &obj, &text, nullptr, nullptr);
  juce::String name;
  // The object can be freed while its error remains, so its class name is read only if it is live.
  // The text is then shown without a name.
  if (obj && zek::live(obj)) name = utf8(object_classname(obj)->s_name);
  // With no error both strings are empty.
  bar_->setMessage(name, utf8(text));
}

void PatcherFrameComponent::messageBarClicked(MessageBarComponent *) {
  t_object *patcher = owner_ ? patcherview_get_patcher(owner_) : nullptr;
  if (!patcher) return;
  t_object *obj = nullptr;
  if (jpatcher_get_obtrusiveerror((t_jpatcher *)patcher, 0, &obj, nullptr, nullptr, nullptr) != 0) return;
  /* the object may have gone since the error was posted */
  if (!obj || !zek::live(obj)) return;
  t_object *home = nullptr;
  // Finds the patcher that holds the object, which need not be the one in this frame.
  object_obex_lookup(obj, S("#P"), &home);
  if (!home || !zek::live(home)) return;
  // An object of this patcher is pointed out in this view; one from elsewhere, such as a
  // subpatcher, is left to object_show.
  if (home == patcher) {
    t_atom a;
    atom_setobj(&a, obj);
    object_method(owner_, S("tinge"), (void *)(t_ptr_int)1, &a, (void *)(t_ptr_int)1, (void *)(t_ptr_int)1,
                  (void *)(t_ptr_int)0);
  } else {
    object_show(1, &obj);
  }
}

void PatcherFrameComponent::messageBarClearButtonClicked(MessageBarComponent *) {
  t_object *patcher = owner_ ? patcherview_get_patcher(owner_) : nullptr;
  // Changes the patcher's error, not the bar; the bar's text is set in updateObtrusiveErrors.
  if (patcher) jpatcher_clear_obtrusiveerror((t_jpatcher *)patcher, 0);
}

}  // namespace zek::view
