/* The bubble windows.  Main thread. */
#include "view/window/MyBubbleComponent.h"

#include <algorithm>
#include <cmath>

#include "graphics/desktop/jdesktop_internal.h"
#include "view/patcher/PatcherComponent.h"
#include "view/ViewClock.h"
#include "zek/zek_preferences.h"

namespace zek::view {

namespace {

// Places, draws and fades speech bubbles. A setPosition overload measures the content through
// getContentSize, picks a side and hands the result to updatePathAndBounds, which builds the
// outline in screen coordinates and then shifts it into the component's own. The message bubble
// supplies text as content, so its text must be laid out before it is positioned, and it must be
// positioned before fadeIn takes a picture of it. While fading, the timer changes the opacity and
// paint draws that picture instead of the live bubble.
juce::Colour colour_of(const t_jrgba &c) {
  return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

/* the work area of the display holding p, or of the nearest one; a
   desktop without displays has no edges to keep off */
juce::Rectangle<int> work_area_at(juce::Point<int> p) {
  std::vector<DisplayArea> list = desktop_displays();
  const DisplayArea *best = nullptr;
  int bestDistance = 0;
  for (const DisplayArea &d : list) {
    // The whole display is tested but its work area returned, so a point on a menu bar still finds
    // its own display.
    if (d.total.contains(p)) return d.work;
    // Distance to the nearest point of the display: for p at (-10, 50) and a display starting at
    // (0, 0) that point is (0, 50), 10 away. On a tie the earlier display stays.
    int distance = d.total.getConstrainedPoint(p).getDistanceFrom(p);
    if (!best || distance < bestDistance) {
      best = &d;
      bestDistance = distance;
    }
  }
  if (best) return best->work;
  // Runs from -2^24 to 2^24 on both axes, large enough to act as no edge while sums with screen
  // positions still fit an int.
  return {-(1 << 24), -(1 << 24), 1 << 25, 1 << 25};
}

}  // namespace

juce::Path bubblePath(juce::Rectangle<float> body, float c, juce::Point<float> tip, int side, float arrowWidth) {
  // Keeps opposite corners from overlapping: a body 20 by 4 with a corner of 3 gets 2.
  c = std::min({c, body.getWidth() / 2, body.getHeight() / 2});
  const float l = body.getX(), t = body.getY(), r = body.getRight(), b = body.getBottom();
  const float hw = arrowWidth / 2, mx = body.getCentreX(), my = body.getCentreY();
  juce::Path p;
  // The outline runs clockwise from the top left. Each arrow's base points follow that direction,
  // so the bottom one goes from mx + hw to mx - hw; swapped, the outline would cross itself.
  p.startNewSubPath(l + c, t);
  if (side == BUBBLE_ARROW_TOP) {
    p.lineTo(mx - hw, t);
    p.lineTo(tip);
    p.lineTo(mx + hw, t);
  }
  p.lineTo(r - c, t);
  p.quadraticTo(r, t, r, t + c);
  if (side == BUBBLE_ARROW_RIGHT) {
    p.lineTo(r, my - hw);
    p.lineTo(tip);
    p.lineTo(r, my + hw);
  }
  p.lineTo(r, b - c);
  p.quadraticTo(r, b, r - c, b);
  if (side == BUBBLE_ARROW_BOTTOM) {
    p.lineTo(mx + hw, b);
    p.lineTo(tip);
    p.lineTo(mx - hw, b);
  }
  p.lineTo(l + c, b);
  p.quadraticTo(l, b, l, b - c);
  if (side == BUBBLE_ARROW_LEFT) {
    p.lineTo(l, my + hw);
    p.lineTo(tip);
    p.lineTo(l, my - hw);
  }
  p.lineTo(l, t + c);
  p.quadraticTo(l, t, l + c, t);
  p.closeSubPath();
  return p;
}

MyBubbleComponent::MyBubbleComponent(PatcherComponent *pc) : patcherComponent(pc) {
  backgroundColour = colour_of(assistanceBackgroundColour());
  outlineColour = getLookAndFeel().findColour(juce::TooltipWindow::textColourId).withAlpha(0.4f);
  setAlwaysOnTop(true);
  setInterceptsMouseClicks(false, false);
}

void MyBubbleComponent::getAvailableSpace(int &left, int &right, int &above, int &below,
                                          const juce::Rectangle<int> &target) {
  juce::Rectangle<int> area = work_area_at(target.getCentre());
  // A value is negative where the target reaches past the work area.
  left = target.getX() - area.getX();
  right = area.getRight() - target.getRight();
  above = target.getY() - area.getY();
  below = area.getBottom() - target.getBottom();
}

void MyBubbleComponent::setPosition(const juce::Rectangle<int> &target) {
  int w = 0, h = 0;
  getContentSize(w, h);
  w += (int)marginX;
  h += (int)marginY;
  if (minimumWidth != 0 && minimumWidth > w) w = (int)minimumWidth;
  // The extra height counts for placement only; the content rectangle passed on has height h, and
  // updatePathAndBounds adds the extra below it.
  const int ph = h + (int)extraHeight;
  int left, right, above, below;
  getAvailableSpace(left, right, above, below, target);
  const int cx = target.getCentreX(), cy = target.getCentreY();
  // The comparisons are strict, so equal left and right give the right side, and a tie between
  // right and below goes to the vertical choice. In a work area of 1920 by 1080, a target at (100,
  // 100) sized 200 by 50 has 100 left, 1620 right, 100 above and 930 below: the bubble goes right,
  // its tip at x 300 and its body from 306.
  if (left > right && left > above && left > below)
    updatePathAndBounds(target.getX(), cy, {target.getX() - w - 6, cy - ph / 2, w, h}, BUBBLE_ARROW_RIGHT);
  else if (right > above && right > below)
    updatePathAndBounds(target.getRight(), cy, {target.getRight() + 6, cy - ph / 2, w, h}, BUBBLE_ARROW_LEFT);
  else if (above > below)
    updatePathAndBounds(cx, target.getY(), {cx - w / 2, target.getY() - ph - 6, w, h}, BUBBLE_ARROW_BOTTOM);
  else
    updatePathAndBounds(cx, target.getBottom(), {cx - w / 2, target.getBottom() + 6, w, h}, BUBBLE_ARROW_TOP);
}

void MyBubbleComponent::setPosition(int tipX, int tipY, const juce::Rectangle<int> &target) {
  int w = 0, h = 0;
  getContentSize(w, h);
  w += (int)marginX;
  h += (int)marginY;
  if (minimumWidth != 0 && minimumWidth > w) w = (int)minimumWidth;
  juce::Rectangle<int> area = work_area_at({tipX, tipY});
  int y;
  const bool fitsAbove = target.getY() - h - 10 > area.getY();
  // Above when the tip is in the target's upper half and there is room, or when the space under
  // the tip is too small. A target from y 100 to 140, a tip at 110 and h 40 give y 50 in a work
  // area starting at 0.
  if ((tipY < target.getCentreY() && fitsAbove) || tipY + h + 10 > area.getBottom()) y = target.getY() - h - 10;
  else y = target.getBottom() + 10;
  int x, side;
  // The same choice sideways, with the body 75 pixels from the tip: w 120 and a tip at 300, left
  // of the target's centre, give x 105 and an arrow on the right.
  if ((tipX < target.getCentreX() && area.getX() + w + 75 < tipX) || tipX + w + 75 > area.getRight()) {
    x = tipX - w - 75;
    side = BUBBLE_ARROW_RIGHT;
  } else {
    x = tipX + 75;
    side = BUBBLE_ARROW_LEFT;
  }
  updatePathAndBounds(tipX, tipY, {x, y, w, h}, side);
}

void MyBubbleComponent::updatePathAndBounds(int tipX, int tipY, const juce::Rectangle<int> &content, int side) {
  contentRect = content;
  arrowSide = side;
  juce::Rectangle<float> body((float)content.getX(), (float)content.getY(), (float)content.getWidth(),
                              (float)(content.getHeight() + extraHeight));
  bubble = bubblePath(body, (float)cornerSize, {(float)tipX, (float)tipY}, side, 6.0f);
  const double zoom = patcherComponent ? patcherComponent->getZoomFactor() : 1.0;
  // The extra 3 pixels, scaled by the zoom, leave room for the outline's stroke, which is centred
  // on the path and would otherwise be clipped.
  juce::Rectangle<int> bounds = bubble.getBounds().toNearestIntEdges().expanded((int)(3 * zoom));
  bubble.applyTransform(juce::AffineTransform::translation((float)-bounds.getX(), (float)-bounds.getY()));
  // Path and content rectangle must move by the same offset. Content at (306, 107) sized 96 by 36
  // with its tip at (300, 125) gives, at zoom 1, bounds at (297, 104) sized 108 by 42 and local
  // content at (9, 3).
  contentRect = contentRect - bounds.getPosition();
  setBounds(bounds);
  repaint();
}

void MyBubbleComponent::paint(juce::Graphics &g) {
  g.setColour(backgroundColour);
  g.fillPath(bubble);
  g.setColour(outlineColour);
  g.strokePath(bubble, juce::PathStrokeType(1.33f));
  // Set before saveState, so restoreState lifts the clip but keeps this origin: paintExtraContent
  // then draws from the content's corner without being clipped to it.
  g.setOrigin(contentRect.getPosition());
  g.saveState();
  g.reduceClipRegion(0, 0, contentRect.getWidth(), contentRect.getHeight());
  paintContent(g, contentRect.getWidth(), contentRect.getHeight());
  g.restoreState();
}

/* ---- the message bubble ---- */

MyBubbleMessageComponent::MyBubbleMessageComponent(PatcherComponent *pc) : MyBubbleComponent(pc) {
  textColour = colour_of(assistanceTextColour());
  t_symbol *name = preferences_getsym("system_fontname");
  font = juce::Font(name && *name->s_name ? name->s_name : juce::Font::getDefaultSansSerifFontName(), 13.0f,
                    juce::Font::bold);
  setVisible(false);
}

MyBubbleMessageComponent::~MyBubbleMessageComponent() {
  stopTimer();
  snapshot.reset();
}

void MyBubbleMessageComponent::addToDesktopIfPossible() {
  /* temporary, ignoring clicks */
  if (desktop_connected()) addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);
}

void MyBubbleMessageComponent::layoutText(const juce::String &t) {
  text = t;
  juce::AttributedString as;
  as.setJustification(juce::Justification::centredLeft);
  as.append(t, font, textColour);
  textLayout.createLayoutWithBalancedLineLengths(as, 250.0f);
}

// Bounds and any fade picture stay as they are; a text of another size needs setPosition again.
void MyBubbleMessageComponent::setText(const juce::String &t) {
  layoutText(t);
  repaint();
}

void MyBubbleMessageComponent::showAt(const juce::Rectangle<int> &target, const juce::String &t) {
  layoutText(t);
  setPosition(target);
  fadeIn();
}

void MyBubbleMessageComponent::showAt(int tipX, int tipY, const juce::Rectangle<int> &target, const juce::String &t) {
  layoutText(t);
  setPosition(tipX, tipY, target);
  fadeIn();
}

void MyBubbleMessageComponent::getContentSize(int &width, int &height) {
  // Rounded up, since a width of 80.2 cut to 80 would clip the text.
  width = (int)std::ceil(textLayout.getWidth());
  height = (int)std::ceil(textLayout.getHeight());
}

void MyBubbleMessageComponent::paintContent(juce::Graphics &g, int w, int h) {
  g.setColour(textColour);
  const float lw = textLayout.getWidth(), lh = textLayout.getHeight();
  textLayout.draw(g, {(w - lw) / 2, (h - lh) / 2, lw, lh});
}

void MyBubbleMessageComponent::fadeIn() {
  // The old picture must go first: createComponentSnapshot calls paint, which draws the live
  // bubble only when there is no picture or the opacity is 1.
  snapshot.reset();
  // Without a fade the opacity is left alone; paint draws live because there is no picture.
  if (fadeInTime < 1) {
    setVisible(true);
    repaint();
    return;
  }
  if (getWidth() > 0 && getHeight() > 0)
    snapshot = std::make_unique<juce::Image>(createComponentSnapshot(getLocalBounds()));
  targetOpacity = 1.0;
  fadeEndTime = millisecondCounter() + (uint32_t)fadeInTime;
  startTimer(timerInterval);
  setVisible(true);
}

// May delete the bubble before returning, so callers must drop their pointer.
void MyBubbleMessageComponent::deleteMe() {
  if (fadeOutTime < 1) {
    delete this;
    return;
  }
  targetOpacity = 0;
  deleteWhenFaded = true;
  fadeEndTime = millisecondCounter() + (uint32_t)fadeOutTime;
  startTimer(timerInterval);
}

void MyBubbleMessageComponent::timerCallback() {
  uint32_t now = millisecondCounter();
  int32_t left = counterDifference(fadeEndTime, now);
  if (left > 0) {
    /* in the last interval the step count would be 0: take one step */
    int steps = std::max(1, (int)(left / timerInterval));
    opacity = juce::jlimit(0.0, 1.0, opacity + (targetOpacity - opacity) / steps);
  } else {
    // Lands exactly on the target, which paint's test for 1.0 relies on to return to live drawing.
    opacity = targetOpacity;
    stopTimer();
    if (deleteWhenFaded) {
      delete this;
      // The object is gone, so the repaint below must not be reached.
      return;
    }
  }
  repaint();
}

void MyBubbleMessageComponent::paint(juce::Graphics &g) {
  if (opacity == 1.0 || !snapshot) {
    MyBubbleComponent::paint(g);
    paintExtraContent(g);
    return;
  }
  g.setOpacity((float)opacity);
  g.drawImageAt(*snapshot, 0, 0);
}

}  // namespace zek::view
