/* Moving and sizing boxes from a view: every step sets the rectangles
   from those stored at the start of the gesture as component properties,
   so rounding never accumulates; the whole gesture is one transaction of
   the patcher controller, opened at the start and closed at the release.
   The start properties are removed when the gesture ends.  Main thread. */
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/interface.h"
#include "view/box/BoxComponent.h"
#include "view/box/BoxSizingComponent.h"
#include "view/patcher/PaletteTargetComponent.h"
#include "view/patcher/PatcherComponent.h"
#include "view/ViewClock.h"
#include "zek/zek_jbox.h"
#include "zek/zek_jpatcher_api.h"
#include "zek/zek_jpatcher_query.h"
#include "zek/zek_jpatchercontroller.h"
#include "zek/zek_jpatchline.h"

namespace zek::view {

namespace {

t_symbol *S(const char *s) { return gensym(s); }

// finishMoveOrSizeObjects removes exactly these, so a property added to the gesture belongs in
// this list too. A start font size left behind would make the next sizing put that old size back.
const juce::Identifier *const START_PROPS[] = {&PROP_SIZING_BOX, &PROP_START_X, &PROP_START_Y, &PROP_START_WIDTH,
                                               &PROP_START_HEIGHT, &PROP_START_FONTSIZE};

// A box without the stored value gets the fallback. The callers pass the current coordinate, so
// such a box is treated as starting from where it is now.
double prop(juce::Component *c, const juce::Identifier &id, double fallback) {
  const juce::var *v = c->getProperties().getVarPointer(id);
  return v ? (double)*v : fallback;
}

t_jpatchercontroller *controller(PatcherComponent *pc) { return (t_jpatchercontroller *)pc->getPatcherController(); }

// Tests that the box has the attribute at all, whatever its value.
bool hasFontsize(t_object *box) { return object_attr_get(box, S("fontsize")) != nullptr; }

}  // namespace

// The cast gives null for a component of another kind as well as for none, so callers need a
// single test.
BoxComponent *PatcherComponent::getMouseNearBox() const {
  return dynamic_cast<BoxComponent *>(mouseNearComponent.getComponent());
}

long PatcherComponent::getCurrentBoxes(long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  long total = (long)currentBoxes.size();
  // A count of zero asks for an array allocated here, which the caller releases with
  // sysmem_freeptr. Any other count is the room in the caller's own array, and too little room is
  // refused before anything is written.
  if (*count == 0) {
    *atoms = total > 0 ? (t_atom *)sysmem_newptr(total * (long)sizeof(t_atom)) : nullptr;
    if (total > 0 && !*atoms) return -1;
    *count = total;
  } else if (*count < total) {
    return -1;
  }
  for (long i = 0; i < total; i++) {
    // A box component deleted during the gesture leaves a null object in its place, so the atoms
    // keep the same positions as currentBoxes.
    BoxComponent *c = currentBoxes[(size_t)i].getComponent();
    atom_setobj(*atoms + i, c ? c->getBox() : nullptr);
  }
  return 0;
}

/* stores the start rectangles of the boxes, from the last to the first */
static void track_boxes(PatcherComponent *pc, long n, t_atom *boxes, t_symbol *rectname,
                        std::vector<juce::Component::SafePointer<BoxComponent>> &out) {
  // The front of the list is therefore the last box in the atoms that could be tracked. moveBoxes
  // takes that one as its reference for shifting the cords.
  for (long i = n - 1; i >= 0; i--) {
    t_jbox *b = jpatcher_boxfromatom((t_jpatcher *)pc->getPatcher(), boxes + i);
    auto *c = b ? dynamic_cast<BoxComponent *>(pc->boxComponentFromBox((t_object *)b)) : nullptr;
    if (!c) continue;
    t_rect r;
    // A box whose rectangle can't be read is left out of the gesture, so it gets no start values
    // and never moves with the others.
    if (jbox_get_rect_for_sym((t_object *)b, rectname, &r) != 0) continue;
    auto &p = c->getProperties();
    p.set(PROP_START_X, r.x);
    p.set(PROP_START_Y, r.y);
    p.set(PROP_START_WIDTH, r.width);
    p.set(PROP_START_HEIGHT, r.height);
    p.set(PROP_SIZING_BOX, true);
    out.push_back(c);
  }
}

void PatcherComponent::beginMoveSelectedBoxes() {
  long n = 0;
  t_atom *atoms = nullptr;
  // With nothing selected no transaction is opened and movingBoxes stays false, so a moveBoxes
  // call that follows returns at once.
  if (boxselectcount() == 0 || getSelectedBoxes(&n, &atoms) != 0) return;
  beginMoveBoxes(n, atoms, "Move");
  if (atoms) sysmem_freeptr(atoms);
}

void PatcherComponent::beginMoveBoxes(long n, t_atom *boxes, const char *verb) {
  // A call during a move ends that move and starts no new one, unlike beginSizeBoxes, which ends
  // the old gesture and goes on.
  if (movingBoxes) {
    endMoveBoxes();
    return;
  }
  t_symbol *rectname = S(getPresentation() ? "presentation_rect" : "patching_rect");
  // After an Alt-drag the transaction is already open from altDragWaits. The move then joins it,
  // and one undo takes back both the copies and the move.
  if (!transactionOpen) {
    const char *word = n <= 1 ? "box" : "boxes";
    localize_lookupstring(S("things"), word, &word);
    char title[256];
    snprintf(title, sizeof title, "%s %s", verb ? verb : "", word ? word : "");
    jpatchercontroller_begintransaction(controller(this), title);
    transactionOpen = true;
  }
  // Must come after the transaction is opened and before the first step changes a rectangle, since
  // undo returns to what is saved here.
  jpatchercontroller_saveboxrects(controller(this), rectname, n, boxes);
  /* after an Alt-drag both rectangles move: undo restores both */
  if (duplicatedByDrag)
    jpatchercontroller_saveboxrects(controller(this), S(getPresentation() ? "patching_rect" : "presentation_rect"), n,
                                    boxes);
  track_boxes(this, n, boxes, rectname, currentBoxes);
  movingBoxes = true;
  firstMoveStep = true;
  tellListeners([this](PatcherComponentListener *l) { l->mouseDragBoxBegin(this); });
  if (patcherView) object_notify(patcherView, S("startmoveboxes"), nullptr);
  movingOrSizingObjects = true;
}

// dx and dy are the whole distance from the press, not the distance since the last step.
void PatcherComponent::moveBoxes(double dx, double dy) {
  if (!movingBoxes || currentBoxes.empty()) return;
  const bool presentation = getPresentation();
  const bool movePatching = duplicatedByDrag || !presentation;
  if (shiftKeyDown()) {
    /* the lock holds while the minor axis has moved less than 10 units */
    double ax = std::fabs(std::trunc(dx)), ay = std::fabs(std::trunc(dy));
    // Whole units are compared, and a tie counts as horizontal: (5, 5) becomes (5, 0) and (20, 7)
    // becomes (20, 0), while (20, 12) passes unchanged.
    if (ay > ax) {
      if (ax < 10) dx = 0;
    } else if (ay < 10) {
      dy = 0;
    }
  }
  t_rect before = {0, 0, 0, 0};
  BoxComponent *first = currentBoxes.front().getComponent();
  // Read before the loop moves anything. The cords later shift by the difference between this and
  // the new position, that is, by what the box really moved in this step.
  if (movePatching && first) jbox_get_rect_for_sym(first->getBox(), S("patching_rect"), &before);
  // Nothing between this and jpatcher_finishbulkupdate may return early, or the update would stay
  // open; the loop skips boxes with continue.
  jpatcher_beginbulkupdate((t_jpatcher *)patcher);
  t_symbol *inUse = S(presentation ? "presentation_rect" : "patching_rect");
  t_symbol *other = S(presentation ? "patching_rect" : "presentation_rect");
  for (auto &sp : currentBoxes) {
    BoxComponent *c = sp.getComponent();
    if (!c) continue;
    t_rect r;
    if (jbox_get_rect_for_sym(c->getBox(), inUse, &r) != 0) continue;
    // The step leads from the current place to start plus distance. With a start of 100, a current
    // x of 112 and dx 15 it is 3, and the box lands on 115.
    const double stepX = prop(c, PROP_START_X, r.x) + dx - r.x, stepY = prop(c, PROP_START_Y, r.y) + dy - r.y;
    r.x += stepX;
    r.y += stepY;
    jpatchercontroller_setboxrect(controller(this), inUse, 0, c->getBox(), &r);
    /* the start values belong to the rectangle in use: the other one,
       moved too after an Alt-drag, takes the same step from where it is */
    if (duplicatedByDrag && jbox_get_rect_for_sym(c->getBox(), other, &r) == 0) {
      r.x += stepX;
      r.y += stepY;
      jpatchercontroller_setboxrect(controller(this), other, 0, c->getBox(), &r);
    }
  }
  jpatcher_finishbulkupdate((t_jpatcher *)patcher);
  if (mouseDownPlace == HITTEST_BOX)
    tellListeners([this](PatcherComponentListener *l) { l->mouseDraggedBox(this); });
  // The list is asked again because a listener may have deleted the box; the raw pointer in first
  // would not show that.
  if (movePatching && first && currentBoxes.front().getComponent()) {
    long n = 0, nl = 0;
    t_atom *boxes = nullptr, *lines = nullptr;
    if (getCurrentBoxes(&n, &boxes) == 0 &&
        jpatcher_getfullyconnectedlines((t_jpatcher *)patcher, n, boxes, &nl, &lines) == 0 && nl > 0) {
      // Starting from the old rectangle makes a failed read give a shift of zero.
      t_rect now = before;
      jbox_get_rect_for_sym(first->getBox(), S("patching_rect"), &now);
      if (firstMoveStep) {
        /* saving opens a transaction that is ours to close */
        jpatchercontroller_savelinemidpoints(controller(this), nl, lines);
        controllerTransactions++;
      }
      jpatchercontroller_movelines(controller(this), 0, nl, lines, now.x - before.x, now.y - before.y);
    }
    if (boxes) sysmem_freeptr(boxes);
    if (lines) sysmem_freeptr(lines);
  }
  // Cleared even when no cords were found, so the midpoints are saved on the first step or not at
  // all.
  firstMoveStep = false;
}

void PatcherComponent::endMoveBoxes() {
  if (movingBoxes) {
    // Listeners are told while movingBoxes is still set and currentBoxes still filled, so they can
    // ask which boxes moved.
    tellListeners([this](PatcherComponentListener *l) { l->mouseDragBoxEnd(this); });
    movingBoxes = false;
  }
  if (patcherView) object_notify(patcherView, S("endmoveboxes"), nullptr);
  // Runs even if no move was under way, which also closes a transaction opened without one.
  finishMoveOrSizeObjects();
}

void PatcherComponent::beginSizeSelectedBoxes(SizingMode mode) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (boxselectcount() == 0 || getSelectedBoxes(&n, &atoms) != 0) return;
  beginSizeBoxes(n, atoms, mode);
  if (atoms) sysmem_freeptr(atoms);
}

void PatcherComponent::beginSizeBoxes(long n, t_atom *boxes, SizingMode mode) {
  // Ending the old sizing first empties currentBoxes and resets sizingMode, so this has to precede
  // the tracking and the new mode below.
  if (sizingBoxes) endSizeBoxes();
  t_symbol *rectname = S(getPresentation() ? "presentation_rect" : "patching_rect");
  if (!transactionOpen) {
    jpatchercontroller_begintransaction_localized(controller(this), S(n <= 1 ? "sizebox" : "sizeboxes"));
    transactionOpen = true;
  }
  jpatchercontroller_saveboxrects(controller(this), rectname, n, boxes);
  track_boxes(this, n, boxes, rectname, currentBoxes);
  sizingBoxes = true;
  movingOrSizingObjects = true;
  sizingMode = mode;
  tellListeners([this](PatcherComponentListener *l) { l->mouseSizeBoxBegin(this); });
}

void PatcherComponent::sizeBoxes(double dx, double dy) {
  if (!sizingBoxes) return;
  const bool shift = shiftKeyDown();
  const bool buttonDown = anyMouseButtonDown();
  // Modes run clockwise from the top left corner: 0 moves left and top, 1 top, 2 right and top, 3
  // right, 4 right and bottom, 5 bottom, 6 left and bottom, 7 left. In mode 3, for example, dy has
  // no effect.
  const int m = sizingMode;
  double L = 0, R = 0, T = 0, B = 0;
  if (m == 0 || m == 6 || m == 7) L = dx;
  if (m == 2 || m == 3 || m == 4) R = dx;
  if (m == 0 || m == 1 || m == 2) T = dy;
  if (m == 4 || m == 5 || m == 6) B = dy;
  const bool leftMoves = m == 0 || m == 6 || m == 7, topMoves = m == 0 || m == 1 || m == 2;
  t_symbol *rectname = S(getPresentation() ? "presentation_rect" : "patching_rect");
  jpatcher_beginbulkupdate((t_jpatcher *)patcher);
  for (auto &sp : currentBoxes) {
    BoxComponent *c = sp.getComponent();
    if (!c) continue;
    t_object *box = c->getBox();
    if (jbox_get_nogrow(box)) continue;
    const bool growy = jbox_get_growy(box), growboth = jbox_get_growboth(box);
    // A box with growy but not growboth keeps its proportions even without Shift; one with neither
    // can change its width alone, unless Shift scales its font.
    const bool aspect = shift || (growy && !growboth);
    const bool heightFree = growy || growboth;
    // Each box has its own copy of the offsets, because the size check below corrects them and one
    // box's limits must not hold back the next.
    double l = L, r = R, t = T, b = B;
    t_rect rect = {0, 0, 0, 0}, start;
    bool scaleFont = false, read = true;
    // The first pass tries the size and lets the box correct it. The second computes the rectangle
    // again from the corrected offsets, so proportions and fixed height apply once more, and isn't
    // checked again.
    for (int pass = 0; pass < 2; pass++) {
      t_rect cur;
      if (jbox_get_rect_for_sym(box, rectname, &cur) != 0) {
        read = false;
        break;
      }
      start = {prop(c, PROP_START_X, cur.x), prop(c, PROP_START_Y, cur.y), prop(c, PROP_START_WIDTH, cur.width),
               prop(c, PROP_START_HEIGHT, cur.height)};
      double left = start.x + l, right = start.x + start.width + r;
      double top = start.y + t, bottom = start.y + start.height + b;
      if (aspect) constrainAspectRatio(m, left, top, right, bottom, start);
      rect = {left, top, right - left, bottom - top};
      if (!heightFree) {
        // With Shift, a box of fixed height that has a font size takes the proportional rectangle,
        // and its text is scaled to suit. The size check is skipped for it.
        if (shift && hasFontsize(box)) {
          scaleFont = true;
          break;
        }
        rect.y = start.y;
        rect.height = start.height;
      }
      if (pass == 1) break;
      // The check works on a copy, so comparing the two shows which dimension the box corrected.
      t_rect checked = rect;
      jbox_checksize((t_jbox *)box, rectname, &checked);
      bool wChanged = checked.width != rect.width, hChanged = checked.height != rect.height;
      if (!wChanged && !hChanged) break;
      /* the dragged edge gives way, so the fixed one stays put */
      if (wChanged) {
        // With a start x of 100, a width of 50 and l at 40 the width would be 10. If the box
        // insists on 20, l drops to 30: the left edge lands on 130 and the right one stays at 150.
        if (leftMoves) l -= checked.width - rect.width;
        else r -= rect.width - checked.width;
      }
      if (hChanged) {
        if (topMoves) t -= checked.height - rect.height;
        else b -= rect.height - checked.height;
      }
    }
    if (!read) continue;
    if (scaleFont) {
      // The property doubles as a flag: the font size is saved for undo once in a gesture, before
      // the first scaling changes it.
      if (prop(c, PROP_START_FONTSIZE, 0) == 0) {
        t_atom a;
        atom_setobj(&a, box);
        jpatchercontroller_saveattr(controller(this), jpatchercontroller_toptransaction(controller(this)), 1, &a,
                                    S("fontsize"));
        c->getProperties().set(PROP_START_FONTSIZE, jbox_get_fontsize(box));
      }
      jbox_setrect_scalefontsize((t_jbox *)box, rectname, &rect);
    } else {
      // Set if an earlier step scaled the font. When Shift is released in mid-drag, the text
      // returns to its starting size before the plain rectangle is applied.
      double fs = prop(c, PROP_START_FONTSIZE, 0);
      if (fs > 0) jbox_set_fontsize(box, fs);
      jpatchercontroller_setboxrect(controller(this), rectname, 0, box, &rect);
    }
  }
  jpatcher_finishbulkupdate((t_jpatcher *)patcher);
  if (buttonDown) tellListeners([this](PatcherComponentListener *l) { l->mouseSizedBox(this); });
}

void PatcherComponent::endSizeBoxes() {
  if (sizingBoxes) {
    tellListeners([this](PatcherComponentListener *l) { l->mouseSizeBoxEnd(this); });
    sizingBoxes = false;
    sizingMode = SIZING_NONE;
  }
  finishMoveOrSizeObjects();
}

void PatcherComponent::finishMoveOrSizeObjects() {
  long n = 0;
  t_atom *boxes = nullptr;
  t_rect span = {0, 0, 0, 0};
  // The span has to be taken before the list is cleared below.
  bool haveSpan = getCurrentBoxes(&n, &boxes) == 0 && n > 0 &&
                  jpatcher_boxspan((t_jpatcher *)patcher, patcherView, n, boxes, &span) == 0;
  if (boxes) sysmem_freeptr(boxes);
  for (auto &sp : currentBoxes)
    if (BoxComponent *c = sp.getComponent())
      for (const juce::Identifier *id : START_PROPS) c->getProperties().remove(*id);
  currentBoxes.clear();
  closeGestureTransactions();
  movingOrSizingObjects = false;
  // Without tracked boxes the view stays as it is, but the transactions above are closed all the
  // same.
  if (n == 0) return;
  double l, t, r, b;
  getVisibleCanvasRect(l, t, r, b);
  // Any overlap counts as visible, mere touching doesn't. With r at 400, a span starting at 390
  // needs no scroll, while one starting at 400 does.
  bool visible = haveSpan && span.x < r && span.x + span.width > l && span.y < b && span.y + span.height > t;
  if (haveSpan && !visible) scrollViewportToShow(&span, true);
  else doUpdateBounds();
}

void PatcherComponent::dragBoxesOrHandle(const juce::MouseEvent &e) {
  // The event position is relative to the component that received it, so it is brought into the
  // world's coordinates, like the stored press, before both are converted to canvas units.
  juce::Point<int> w = worldComponent->getLocalPoint(e.eventComponent, e.getPosition());
  double x0, y0, x1, y1;
  worldToCanvas(mouseDownX, mouseDownY, x0, y0);
  worldToCanvas(w.x, w.y, x1, y1);
  if (mouseDownPlace == HITTEST_SIZING) {
    // Sizing begins with the first drag event, so a press alone opens no transaction. A box being
    // edited is sized by itself, whatever is selected.
    if (!sizingBoxes) {
      if (currentEditBox) {
        t_atom a;
        atom_setobj(&a, currentEditBox->getBox());
        beginSizeBoxes(1, &a, (SizingMode)mouseDownIndex);
      } else {
        beginSizeSelectedBoxes((SizingMode)mouseDownIndex);
      }
    }
    sizeBoxes(x1 - x0, y1 - y0);
    return;
  }
  // The test matters: beginning again during a move would end it.
  if (!movingBoxes) beginMoveSelectedBoxes();
  moveBoxes(x1 - x0, y1 - y0);
}

/* an Alt-drag first goes through the duplicate path: nothing within 3
   pixels of the press, then "dup" (no copies in a locked view) */
bool PatcherComponent::altDragWaits(const juce::MouseEvent &e) {
  // False lets the ordinary drag go on; true tells the caller to wait. Once the copies are made,
  // duplicatedByDrag keeps later events from making more.
  if (mouseDownPlace != HITTEST_BOX || !mouseDownModifiers.isAltDown() || duplicatedByDrag) return false;
  if (e.getDistanceFromDragStart() <= 3) return true;
  duplicatedByDrag = true;
  if (!transactionOpen) {
    jpatchercontroller_begintransaction_command(controller(this), S("dup"));
    transactionOpen = true;
  }
  // The former setting is kept and put back after the copy, whichever it was.
  long old = jpatchercontroller_disableoffset(controller(this), 1);
  menu_dup();
  jpatchercontroller_disableoffset(controller(this), old);
  return false;
}

/* ---- the palette target ---- */

void PatcherComponent::showTarget(int x, int y) {
  // Removes an earlier target first, so two never show at once.
  hideTarget();
  paletteTarget = new PaletteTargetComponent(this, x, y);
  toolsLayer->addAndMakeVisible(paletteTarget);
  paletteTarget->updateComponentBounds();
}

void PatcherComponent::hideTarget() {
  // Deleting a component also takes it out of its parent. Clearing the pointer makes a repeated
  // call harmless.
  delete paletteTarget;
  paletteTarget = nullptr;
}

}  // namespace zek::view
