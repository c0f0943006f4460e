/* Grid snapping and the size and move read-outs.  Main thread. */
#include "view/patcher/SizingPatcherComponentListener.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "view/box/BoxComponent.h"
#include "view/window/MyBubbleComponent.h"
#include "view/ViewClock.h"
#include "zek/zek_dialogs.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jgraphics_text.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_preferences.h"
#include "graphics/text/utf8text.h"

namespace zek::view {

namespace {

t_symbol *S(const char *s) { return gensym(s); }

bool layout_bubbles() { return preferences_getlong("layoutbubbles") != 0; }

// Callers pass the present value as the fallback, so a missing component or start property makes
// the measured change 0.
double prop(BoxComponent *c, const juce::Identifier &id, double fallback) {
  const juce::var *v = c ? c->getProperties().getVarPointer(id) : nullptr;
  return v ? (double)*v : fallback;
}

/* the box's "description" attribute */
const char *description(t_object *box) {
  t_symbol *s = jbox_getdescription((t_jbox *)box);
  return s && s->s_name ? s->s_name : "";
}

/* the current boxes of the gesture and their span; false without boxes */
bool current(PatcherComponent *pc, long &n, t_atom *&boxes, t_rect &span) {
  n = 0;
  boxes = nullptr;
  // On false the array has already been freed here; on true the caller owns it and must free it on
  // every way out.
  if (pc->getCurrentBoxes(&n, &boxes) != 0 || n == 0) {
    if (boxes) sysmem_freeptr(boxes);
    return false;
  }
  span = {0, 0, 0, 0};
  jpatcher_boxspan((t_jpatcher *)pc->getPatcher(), pc->getPatcherView(), n, boxes, &span);
  return true;
}

}  // namespace

std::string formatReadout(const char *format, ...) {
  char text[512];
  va_list ap;
  va_start(ap, format);
  // vsnprintf answers the length the full text would have had, so a result above 511 means that
  // the text was cut.
  int n = vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n < 0) return {};
  size_t len = n < (int)sizeof text ? (size_t)n : sizeof text - 1;
  if ((size_t)n > len) {
    /* back off to the start of a cut character */
    size_t i = len;
    while (i > 0 && ((unsigned char)text[i - 1] & 0xC0) == 0x80) i--;
    if (i > 0 && ((unsigned char)text[i - 1] & 0x80)) {
      unsigned char lead = (unsigned char)text[i - 1];
      size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (len - (i - 1) < need) len = i - 1;
    }
  }
  return std::string(text, len);
}

SizingPatcherComponentListener::~SizingPatcherComponentListener() {
  if (bubble) bubble->deleteMe();
}

void SizingPatcherComponentListener::snapBoxesToGrid(PatcherComponent *pc, long count, t_atom *boxes, t_object *ref,
                                                     int flags, bool force) {
  if (count == 0 || !boxes || !ref) return;
  t_object *view = pc->getPatcherView();
  if (!force) {
    bool snap = view && object_attr_getlong(view, S("gridsnap")) != 0;
    // The command key inverts the setting: it snaps while "gridsnap" is off and suspends snapping
    // while it is on.
    if (commandKeyDown()) snap = !snap;
    if (!snap) return;
  }
  t_rect r;
  if (jbox_get_rect_for_view(ref, view, &r) != 0) return;
  double l = r.x, t = r.y, rr = r.x + r.width, b = r.y + r.height;
  // The top left and bottom right corners are snapped separately, and the flags then choose which
  // of the four edge offsets count.
  double sl = l, st = t, sr = rr, sb = b;
  jpatcher_snappointtogrid((t_jpatcher *)pc->getPatcher(), &sl, &st);
  jpatcher_snappointtogrid((t_jpatcher *)pc->getPatcher(), &sr, &sb);
  double dL = flags & SNAP_LEFT ? sl - l : 0, dT = flags & SNAP_TOP ? st - t : 0;
  double dR = flags & SNAP_RIGHT ? sr - rr : 0, dB = flags & SNAP_BOTTOM ? sb - b : 0;
  // A move must shift both opposite edges equally, or the boxes would change size. With left, top
  // and move set, dR starts at 0, so a dL of -3 is copied to dR; dW becomes 0 and the boxes shift
  // by -3 at the same width.
  if (flags & SNAP_MOVE) {
    if (std::fabs(dL) > dR) dR = dL;
    else dL = dR;
    if (std::fabs(dT) > dB) dB = dT;
    else dT = dB;
  }
  // Moving the left edge changes the width the other way: dL of -3 with dR 0 puts x 3 lower and
  // makes the box 3 wider, so the right edge stays in place.
  const double dW = dR - dL;
  for (long i = 0; i < count; i++) {
    t_object *box = atom_gettype(boxes + i) == ATOM_OBJECT ? (t_object *)atom_getobj(boxes + i) : nullptr;
    t_rect br;
    if (!box || jbox_get_rect_for_view(box, view, &br) != 0) continue;
    br.x += dL;
    br.y += dT;
    // A box that may not grow still takes the position offset.
    if (!jbox_get_nogrow(box)) {
      if (jbox_get_growboth(box)) {
        br.width += dW;
        br.height += dB - dT;
      } else if (jbox_get_growy(box)) {
        // The ratio is taken before the width changes: a 100 by 50 box with dW 20 becomes 120 by
        // 60. A height or width of 0 gives ratio 0, which leaves the height alone and avoids a
        // division by zero.
        double ratio = br.height != 0 ? br.width / br.height : 0;
        br.width += dW;
        if (ratio != 0) br.height = br.width / ratio;
      } else {
        br.width += dW;
      }
    }
    jbox_set_rect_for_view(box, view, &br);
  }
}

void SizingPatcherComponentListener::makeAssistanceComponent(PatcherComponent *pc) {
  if (!layout_bubbles()) return;
  // A bubble left from an earlier gesture is released first, so that its pointer is not
  // overwritten and lost.
  freeAssistanceComponent();
  bubble = new MyBubbleMessageComponent(pc ? pc : patcherComponent);
  bubble->setFadeTimes(0, 0);
  bubble->addToDesktopIfPossible();
}

void SizingPatcherComponentListener::freeAssistanceComponent() {
  if (bubble) {
    bubble->deleteMe();
    bubble = nullptr;
  }
  // With bubbles off, the read-out went to the clue window, which is cleared here. The bubble
  // above is released whatever the preference says now, so switching it during a gesture leaves
  // none behind.
  if (!layout_bubbles()) jclue_clear();
}

void SizingPatcherComponentListener::showAt(PatcherComponent *pc, const t_rect *r, const char *text) {
  if (!bubble || !r) return;
  int x0, y0, x1, y1;
  // Both corners are converted, so the size on screen comes from their difference and follows the
  // canvas conversion; 10 more pixels on every side keep a margin round the boxes.
  pc->canvasToScreen(r->x, r->y, x0, y0);
  pc->canvasToScreen(r->x + r->width, r->y + r->height, x1, y1);
  bubble->showAt(juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0).expanded(10), zek::fromUTF8(text));
}

void SizingPatcherComponentListener::show(PatcherComponent *pc, const t_rect &span, const std::string &text,
                                          const char *title) {
  if (layout_bubbles()) {
    showAt(pc, &span, text.c_str());
  } else {
    jclue_writetext(0, title, text.c_str());
  }
}

std::string SizingPatcherComponentListener::sizeText(PatcherComponent *pc, long count, t_object *first) {
  t_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_view(first, pc->getPatcherView(), &r);
  auto *c = dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(first));
  // A box now 120 wide that started at 100 reads 20. Fractions are cut toward zero, so a change of
  // 2.9 reads 2.
  int dw = (int)(r.width - prop(c, PROP_START_WIDTH, r.width));
  int dh = (int)(r.height - prop(c, PROP_START_HEIGHT, r.height));
  // Several boxes can differ in size, so just the changes are shown, without a name or absolute
  // size.
  if (count > 1) return formatReadout("\u0394w: %d \u0394h: %d", dw, dh);
  if (jbox_get_growboth(first))
    return formatReadout("%s: \u0394w: %d \u0394h: %d, w: %d h: %d", description(first), dw, dh, (int)r.width,
                         (int)r.height);
  return formatReadout("%s: \u0394w: %d, w: %d h: %d", description(first), dw, (int)r.width, (int)r.height);
}

std::string SizingPatcherComponentListener::moveText(PatcherComponent *pc, long count, t_object *ref) {
  t_rect r = {0, 0, 0, 0};
  jbox_get_rect_for_view(ref, pc->getPatcherView(), &r);
  auto *c = dynamic_cast<BoxComponent *>(pc->boxComponentFromBox(ref));
  int dx = (int)(r.x - prop(c, PROP_START_X, r.x)), dy = (int)(r.y - prop(c, PROP_START_Y, r.y));
  t_symbol *font = preferences_getsym("system_fontname");
  bool glyph = jgraphics_fontname_hasglyph(font ? font->s_name : nullptr) != 0;
  if (glyph) return formatReadout("\u0394x: %d \u0394y: %d", dx, dy);
  if (count > 1) return formatReadout("dx: %d dy: %d", dx, dy);
  return formatReadout("%s: dx: %d dy: %d, x: %d y: %d", description(ref), dx, dy, (int)r.x, (int)r.y);
}

void SizingPatcherComponentListener::mouseSizedBox(PatcherComponent *pc) {
  long n;
  t_atom *boxes;
  t_rect span;
  if (!current(pc, n, boxes, span)) return;
  if (commandKeyDown()) {
    // The modes run clockwise from the top left corner: 0 is left and top, 1 top, 2 top and right,
    // 3 right, 4 right and bottom, 5 bottom, 6 bottom and left, 7 left. Any other value snaps no
    // edge.
    int m = pc->getSizingMode(), flags = 0;
    if (m == 0 || m == 6 || m == 7) flags |= SNAP_LEFT;
    if (m == 0 || m == 1 || m == 2) flags |= SNAP_TOP;
    if (m == 2 || m == 3 || m == 4) flags |= SNAP_RIGHT;
    if (m == 4 || m == 5 || m == 6) flags |= SNAP_BOTTOM;
    auto *pressed = dynamic_cast<BoxComponent *>(pc->getMouseDownBox());
    // Force is needed because the command key is down here: without it, the key would invert
    // "gridsnap" and turn snapping off where the setting is on.
    snapBoxesToGrid(pc, n, boxes, pressed ? pressed->getBox() : (t_object *)atom_getobj(boxes), flags, true);
  }
  if (t_object *first = (t_object *)atom_getobj(boxes))
    show(pc, span, sizeText(pc, n, first), n > 1 ? "Size Objects" : "Size Object");
  sysmem_freeptr(boxes);
}

void SizingPatcherComponentListener::mouseDraggedBox(PatcherComponent *pc) {
  long n;
  t_atom *boxes;
  t_rect span;
  if (!current(pc, n, boxes, span)) return;
  BoxComponent *near = pc->getMouseNearBox();
  if (!near) {
    sysmem_freeptr(boxes);
    return;
  }
  // The box near the mouse serves as the reference if it is selected. Otherwise the search takes
  // one of the moved boxes, measured from the top left of their span.
  t_object *ref = near->isSelected() ? near->getBox() : nullptr;
  if (!ref)
    jpatcher_nearestbox((t_jpatcher *)pc->getPatcher(), pc->getPatcherView(), span.x, span.y, n, boxes, &ref);
  if (ref) {
    // Snapping comes first and the span is measured again afterwards, so the text and the bubble's
    // place match where the boxes ended up.
    snapBoxesToGrid(pc, n, boxes, ref, SNAP_LEFT | SNAP_TOP | SNAP_MOVE, false);
    jpatcher_boxspan((t_jpatcher *)pc->getPatcher(), pc->getPatcherView(), n, boxes, &span);
    show(pc, span, moveText(pc, n, ref), n > 1 ? "Move Objects" : "Move Object");
  }
  sysmem_freeptr(boxes);
}

}  // namespace zek::view
