/* Model-to-view synchronisation: box and cord components come and go
   with their model objects and follow every change the patcher announces.
   Each box layer holds its boxes in the patcher's box order; a bounds
   update is queued, so a burst of notifications costs one.  Main thread. */
#include "patcher/records/jbox_calls.h"
#include "view/box/BoxComponent.h"
#include "view/cords/PatchlineComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/ViewClock.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatchline.h"
#include "kernel/symbols/literal_symbol.h"

namespace zek::view {

namespace {

/* every notification walks a chain of names: each is interned once */
#define S(lit) ZEK_LITERAL_SYMBOL(lit)

/* The toolkit fades the component's last picture by itself, so the
   component may go at once. */
void fade_out(juce::Component *c, int ms) {
  // The fade is announced even when nothing will be animated. The animation needs a visible
  // component that still has its parent, so callers fade before they detach or delete.
  notifyFade(c, false, ms);
  if (ms > 0 && c->isVisible() && c->getParentComponent())
    juce::Desktop::getInstance().getAnimator().fadeOut(c, ms);
}

}  // namespace

PatchlineComponent *PatcherComponent::PatchlineComponentFromPatchline(t_object *line) const {
  return dynamic_cast<PatchlineComponent *>(lineComponentFromLine(line));
}

void PatcherComponent::boxnotify_newobject(t_object *box) {
  // A repeated announcement of the same box stops here, before the selection is cleared.
  if (!box || boxComponentFromBox(box)) return;
  if (boxComponents.empty()) repaint();
  selectedBoxes.deselectAll();
  selectedLines.deselectAll();
  auto *c = new BoxComponent(this, box);
  // The component is entered in the table before the handlers below run, because they look it up
  // by its box. boxnotify_free takes it out of the table and the list again and deletes it.
  boxComponentTable[box] = c;
  boxComponents.push_back(c);
  /* the "canhilite" handler, without walking the selector chain */
  c->notify_canhilite(getLocked());
  // The change handlers are run once to give the new component the box's present state. The
  // z-order comes first, since it puts the component into its layer.
  boxnotify_zorder(box);
  updateBounds(true);
  boxnotify_ignoreclick(box);
  boxnotify_hidden(box);
  boxnotify_presentation(box);
  c->updateComponentBounds();
  if (patcherView)
    jbox_send(box, jbox_msg::newpatcherview, patcherView);
  updateBounds(true);
}

// The component goes directly behind that of the next box in the patcher's order, or to the front
// of its layer when there is none to go behind.
void PatcherComponent::boxnotify_zorder(t_object *box) {
  auto *c = boxComponentFromBox(box);
  const bool hiddenHere = isBoxHiddenHere(box);
  const bool bg = jbox_get_background(box) != 0;
  juce::Component *behind = nullptr;
  // While boxes are made in order, each goes to the front of its layer and the order comes out
  // right without a lookup. boxnotify and linenotify end that mode.
  t_object *next = makingBoxesInOrder ? nullptr : jbox_get_nextobject(box);
  if (next) {
    bool nbg = jbox_get_background(next) != 0;
    if (bg == nbg) {
      behind = boxComponentFromBox(next);
    } else if (!bg) {
      while (next && jbox_get_background(next)) next = jbox_get_nextobject(next);
      // A foreground box skips the background boxes after it: in the order A, B, C with only B in
      // the background, A goes behind C. If no foreground box follows, behind stays null and A
      // goes to the front.
      if (next) behind = boxComponentFromBox(next);
    }
  }
  if (!c) return;
  PatcherLayerComponent *layer = bg ? backgroundLayer : foregroundLayer;
  // Adding to the new layer also takes the component out of its old one. A box that lands in an
  // invisible layer cannot stay selected.
  if (c->getParentComponent() != layer) {
    layer->addChildComponent(c);
    if (!layer->isVisible()) selectedBoxes.deselect(c);
  }
  // Only siblings can be ordered, and the next box's component may not be in this layer yet. The
  // false keeps toFront from taking the keyboard focus.
  if (behind && behind->getParentComponent() == layer) c->toBehind(behind);
  else c->toFront(false);
  // This can show the box but never hides it; hiding is left to boxnotify_hidden.
  if (!hiddenHere) c->setVisible(true);
}

void PatcherComponent::boxnotify_hidden(t_object *box) {
  if (auto *c = boxComponentFromBox(box)) {
    bool shown = !isBoxHiddenHere(box);
    bool was = c->isVisible();
    c->setVisible(shown);
    if (shown && !was) c->repaint();
    if (!shown) selectedBoxes.deselect(c);
  }
  updateBounds(true);
}

void PatcherComponent::boxnotify_presentation(t_object *box) {
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  if (!c) return;
  c->notify_presentation();
  // Visibility is read after notify_presentation, which may have changed it, so a box that drops
  // out of sight leaves the selection.
  if (!c->isVisible()) selectedBoxes.deselect(c);
}

void PatcherComponent::boxnotify_ignoreclick(t_object *box) {
  auto *c = boxComponentFromBox(box);
  // In an unlocked view the attribute changes nothing here, so the box can still be clicked for
  // editing.
  if (!c || !getLocked()) return;
  bool clicks = !jbox_get_ignoreclick(box);
  // The second argument covers the children, which would otherwise go on taking clicks.
  c->setInterceptsMouseClicks(clicks, clicks);
}

void PatcherComponent::boxnotify_free(t_object *box) {
  if (auto *c = boxComponentFromBox(box)) {
    auto *bc = dynamic_cast<BoxComponent *>(c);
    currentBoxes.erase(std::remove_if(currentBoxes.begin(), currentBoxes.end(),
                                      [bc](const juce::Component::SafePointer<BoxComponent> &p) {
                                        return p.getComponent() == bc;
                                      }),
                       currentBoxes.end());
    /* the press on it ends as though the button had come up: no release
       will reach a component that is gone */
    if (mouseIsDown && (mouseDownBox.getComponent() == c || (bc && pressedBox.getComponent() == bc))) {
      // The press position was kept in world coordinates, while the release needs one local to the
      // component.
      const juce::Point<float> at = c->getLocalPoint(worldComponent, juce::Point<int>(mouseDownX, mouseDownY)).toFloat();
      const juce::Time now = juce::Time::getCurrentTime();
      // The modifiers of the press are reused, so a popup press also ends as a popup release.
      juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), at, mouseDownModifiers,
                          juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, c, c, now, at, now, 1, false);
      // This runs before the component leaves the tables, so the listeners and "enddrag" handlers
      // reached from mouseUp still find it whole.
      mouseUp(up, bc);
    }
    // The exit is sent while the component still exists; afterwards mouseNearComponent no longer
    // refers to it.
    if (mouseNearComponent.getComponent() == c) updateMouseNearParameters(0, nullptr, 0);
    fade_out(c, (int)boxFadeTime());
    // The selection must let go of the component before it is deleted below.
    selectedBoxes.deselect(c);
    boxComponentTable.erase(box);
    boxComponents.erase(std::find(boxComponents.begin(), boxComponents.end(), c));
    delete c;
  }
  updateBounds(true);
  if (boxComponents.empty()) repaint();
}

void PatcherComponent::boxnotify(t_symbol *s, t_object *box) {
  // A box notification may move, add or remove a box, so the remembered span is dropped before
  // anything else is done.
  forgetBoxSpan();
  makingBoxesInOrder = false;
  if (!s || !box) return;
  if (s == S("newobject")) return boxnotify_newobject(box);
  if (s == S("outline")) return jbox_redraw((t_jbox *)box);
  // "free" and "hidden" are handled even without a component, since they still queue a bounds
  // update; the names after the null test need one.
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  if (s == S("free")) return boxnotify_free(box);
  if (s == S("patching_rect") || s == S("presentation_rect")) {
    if (c) s == S("patching_rect") ? c->notify_rect() : c->notify_presentation_rect();
    updateBounds(true);
    return;
  }
  if (s == S("hidden")) return boxnotify_hidden(box);
  if (!c) return;
  if (s == S("presentation")) {
    boxnotify_presentation(box);
  } else if (s == S("background")) {
    boxnotify_zorder(box);
    updateBounds(true);
  } else if (s == S("zorder")) {
    boxnotify_zorder(box);
  } else if (s == S("ignoreclick")) {
    boxnotify_ignoreclick(box);
  } else if (s == S("canhilite")) {
    c->notify_canhilite(getLocked());
  } else if (s == S("color")) {
    c->repaint();
  } else if (s == S("redraw")) {
    c->repaintCanvasInset(0);
  } else if (s == S("redrawcontents")) {
    // The struct starts zeroed, so a border thickness the box does not fill in counts as 0 and the
    // repaint equals that of "redraw".
    t_jboxdrawparams p{};
    jbox_getdrawparams((t_jbox *)box, patcherView, &p);
    c->repaintCanvasInset(p.d_borderthickness);
  } else if (s == S("inletoutlet")) {
    c->invalidateFrame();
  } else if (s == S("annotation")) {
    c->invalidateFrame();
    c->repaint();
  } else if (s == S("opaque")) {
    // Only the low byte of the attribute counts: 1 gives opaque, 256 does not.
    c->setOpaque((object_attr_getlong(box, S("opaque")) & 0xff) != 0);
  } else if (s == S("useimagebuffer")) {
    c->updateImageBuffering();
  } else if (s == S("grabfocus")) {
    boxnotify_grabfocus(box);
  } else if (s == S("textchanged")) {
    c->notify_textchanged();
  } else if (s == S("textmargins")) {
    c->notify_textmargins();
  } else if (s == S("editonclick")) {
    c->notify_editonclick();
  } else if (s == S("textcolor") || s == S("readonly") || s == S("wordwrap") || s == S("useellipsis") ||
             s == S("autoscroll") || s == S("wantsreturn") || s == S("wantstab")) {
    c->notify_textcolor();
  } else if (s == S("showcaption")) {
    // The text starts empty and the numbers at 0, so a box that fills in nothing gives an empty
    // caption at the origin. At most 127 characters are shown.
    char text[128] = "";
    int x = 0, y = 0, w = 0, h = 0;
    jbox_send(box, jbox_msg::getcaptioninfo, text, (long)sizeof text, &x, &y, &w, &h);
    /* the box may have filled the buffer to the end */
    text[sizeof text - 1] = 0;
    c->showCaption(text, x, y, w, h);
  } else if (s == S("hidecaption")) {
    BoxComponent::hideCaption();
  }
  /* "fontchanged" changes nothing here; the name changes are not the
     view's */
}

void PatcherComponent::makeLineComponents(bool painting) {
  // Cleared first, so that code reached from the loop below no longer takes the cords as pending.
  linesPending = false;
  if (!patcher) return;
  /* the patcher keeps its cords newest first; oldest first here, so the
     newest cord is in front, as in a view that watched them being made */
  std::vector<t_object *> lines;
  // A patcher list of C, B, A is collected as it stands and walked backwards, so A is made first
  // and C last.
  for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l)) lines.push_back(l);
  // Only the call that began the hold ends it; if a caller already holds the repaints, they stay
  // held on return.
  const bool hold = !layerRepaintsHeld;
  if (hold) holdLayerRepaints(true);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) linenotify_newobject(*it);
  /* made before anything was painted: no kept picture lacks them */
  if (painting && hold) cordsLayer->dropHeldRepaint();
  if (hold) holdLayerRepaints(false);
}

void PatcherComponent::linenotify_newobject(t_object *line) {
  if (!line || lineComponentFromLine(line)) return;
  auto *c = new PatchlineComponent(this, line);
  lineComponentTable[line] = c;
  lineComponents.push_back(c);
  cordsLayer->addAndMakeVisible(c);
  c->updateComponentBounds();
  // The component was just made visible; this corrects it for presentation and hidden cords, and
  // works because the table already knows the line.
  linenotify_hidden(line);
  updateBounds(true);
}

void PatcherComponent::linenotify_hidden(t_object *line) {
  /* a cord whose component is still to be made takes its visibility then */
  if (auto *c = madeLineComponent(line)) {
    // No cord shows in presentation. Otherwise a hidden cord disappears only when the view is
    // locked: with hidden set, it still shows in an unlocked patching view.
    bool shown = !getPresentation() && !(getLocked() && jpatchline_get_hidden(line));
    c->setVisible(shown);
    if (!shown) selectedLines.deselect(c);
  }
  updateBounds(true);
}

void PatcherComponent::linenotify_free(t_object *line) {
  // A cord that never got a component needs none made just to be freed; only the bounds are
  // updated.
  if (auto *c = madeLineComponent(line)) {
    if (mouseNearComponent.getComponent() == c) updateMouseNearParameters(0, nullptr, 0);
    // Listeners hear of it while the component is still complete and in its layer.
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) (*it)->freeingLine(this, c);
    fade_out(c, (int)boxFadeTime());
    // The place is repainted before the component leaves the layer, while its position there is
    // still known.
    c->repaintPlaceWhenOffScreen();
    cordsLayer->removeChildComponent(c);
    selectedLines.deselect(c);
    // The handles must release the cord before the delete, or they would keep a dangling pointer
    // to it.
    releasePatchlineHandleComponentLine(static_cast<PatchlineComponent *>(c));
    lineComponents.erase(std::find(lineComponents.begin(), lineComponents.end(), c));
    lineComponentTable.erase(line);
    delete c;
  }
  updateBounds(true);
}

void PatcherComponent::linenotify(t_symbol *s, t_object *line) {
  forgetBoxSpan();
  makingBoxesInOrder = false;
  if (!s || !line) return;
  if (s == S("newobject")) return linenotify_newobject(line);
  if (s == S("free")) return linenotify_free(line);
  if (s == S("hidden")) return linenotify_hidden(line);
  /* a component still to be made will take the cord's place and colour
     then; the badge and the pulse are its own state */
  const bool keepsState = s == S("addwiretap") || s == S("removewiretap") || s == S("pulsate");
  PatchlineComponent *c = keepsState ? PatchlineComponentFromPatchline(line)
                                     : dynamic_cast<PatchlineComponent *>(madeLineComponent(line));
  if (s == S("linechanged")) {
    if (c) c->notify_linechanged();
    // Handles are drawn for selected cords, so they are moved along when such a cord changes its
    // path.
    if (c && c->isSelected()) updatePatchlineHandleComponents();
    updateBounds(true);
    return;
  }
  if (!c) return;
  if (s == S("color")) c->repaint();
  else if (s == S("addwiretap")) c->addWiretapBadge();
  else if (s == S("removewiretap")) c->removeWiretapBadge();
  else if (s == S("pulsate")) c->updatePulsation();
}

/* ---- box layers ---- */

t_object *PatcherComponent::getBoxLayer(t_object *box, t_symbol *name) {
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  return c ? c->getLayer(name, true) : nullptr;
}
// The result is -1 when this view has no component for the box; otherwise the component's own
// answer is passed on.
long PatcherComponent::invalidateBoxLayer(t_object *box, t_symbol *name) {
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  return c ? c->invalidateLayer(name) : -1;
}
long PatcherComponent::invalidateAllBoxLayers(t_object *box) {
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  if (!c) return -1;
  c->invalidateAllLayers();
  return 0;
}
long PatcherComponent::removeBoxLayer(t_object *box, t_symbol *name) {
  auto *c = dynamic_cast<BoxComponent *>(boxComponentFromBox(box));
  return c ? c->removeLayer(name) : -1;
}

}  // namespace zek::view
